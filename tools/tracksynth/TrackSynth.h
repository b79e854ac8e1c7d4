// Synthetic tracks for tests and benchmarks of the track-statistics program: Brownian motion with a
// given diffusion coefficient, directed motion with a given speed, runs of points that stand still,
// chosen lengths and first frames, and intensity traces with one step. Units: µm, s, µm²/s, µm/s,
// counts per pixel. Deterministic for a given generator state.
#pragma once

#include "PxiFile.h"
#include "tracks/Spot.h"

#include <random>
#include <string>
#include <vector>

namespace glidex::synth {

// Points [first, first + points) of a track that stand still (the position of the point before).
struct Run {
    int first = 0;
    int points = 0;
};

struct TrackSpec {
    int len = 100;                 // points
    int first = 0;                 // frame of point 0
    double dTime_s = 0.03;         // frame interval
    double D_um2PerS = 0.05;       // Brownian part: per-axis step SD sqrt(2 D dTime)
    double speed_umPerS = 0;       // directed part: constant speed along angle_rad
    double angle_rad = 0;          // 0 = towards larger X
    double x0_um = 5, y0_um = 5;   // position of point 0
    std::vector<Run> stops;        // runs without movement
    float intensityBefore = 100;   // counts per pixel before the step
    float intensityAfter = 100;    // from stepPoint on
    int stepPoint = -1;            // first point at intensityAfter; -1 = no step
    float intensityNoise_SD = 0;   // Gaussian noise of the intensity
    bool threeD = false;           // 2022 only: a kind-8 record whose intensity column holds Z (µm)
    double z0_um = 0;              // Z of point 0; Z moves like X and Y (Brownian part only)
};

// The field the tracks start in: point 0 of each track uniform over [0, width) x [0, height) µm.
struct Field {
    double width_um = 50;
    double height_um = 50;
};

// Start positions over a field, drawn from a generator of their own (seeded from `seed`): the tracks
// of a seed keep their steps, times and intensities whatever the field.
class StartPositions {
public:
    StartPositions(const Field& field, unsigned seed);
    // Sets spec.x0_um and spec.y0_um to the next start.
    void Place(TrackSpec& spec);

private:
    std::mt19937 rng_;
    std::uniform_real_distribution<double> x_, y_;
};

// One track as a PXI record: 2022 with the time column dTime · (first + p), or 2016 with the frame
// interval in its head.
pxi::Track MakeTrack(const TrackSpec& spec, std::mt19937& rng, pxi::Layout layout = pxi::Layout::L2022);

// `count` tracks of one spec, each from the same generator in turn.
std::vector<pxi::Track> MakeTracks(const TrackSpec& spec, int count, unsigned seed,
                                   pxi::Layout layout = pxi::Layout::L2022);

// Tracks of the given specs, one after another from one generator seeded with `seed` (the same
// tracks as MakeTracks for equal specs).
std::vector<pxi::Track> MakeTracks(const std::vector<TrackSpec>& specs, unsigned seed,
                                   pxi::Layout layout = pxi::Layout::L2022);

// The true parameters of each track, tab-separated: a heading line, then one line per track.
std::string TruthTable(const std::vector<TrackSpec>& specs, pxi::Layout layout);
std::string TruthHeading();
std::string TruthLine(std::size_t index, const TrackSpec& spec, pxi::Layout layout);

// The tracks of the specs written as a PXI file to pxiPath and, unless tsvPath is empty, their true
// parameters to tsvPath.
pxi::Status WriteTrackFiles(const std::string& pxiPath, const std::string& tsvPath, const std::vector<TrackSpec>& specs,
                            unsigned seed, pxi::Layout layout);

// A table record holding the track as a reader leaves it before the measures: len (at most
// kMaxPoints), first, the seven point arrays (time dTime · (first + p) for 2016), iRed -1000, intens,
// good, doubleInd -1, intRatio 85. False when memory fails.
bool FillSpot(SPOT& s, const pxi::Track& t, double dTime_s = 0.03);

}   // namespace glidex::synth
