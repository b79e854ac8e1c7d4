// Synthetic PXI track files: Brownian tracks of known diffusion coefficient, intensity and bleaching
// step, in either record layout (and as three-dimensional kind-8 records), with the true parameters
// of every track beside them as a tab-separated table.
// Units: positions µm, times s, diffusion coefficients µm²/s, intensities counts per pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PxiFile.h"

namespace tracksynth {

struct Options {
    pxi::Layout layout = pxi::Layout::L2022;
    bool kind3D = false;           // 2022 only: kind 8, the intensity column holds the third coordinate
    int tracks = 100;
    int minPoints = 100;           // each track has minPoints .. maxPoints points (uniform)
    int maxPoints = 100;
    double frameInterval_s = 0.03; // 2022 times first · dt, (first+1) · dt, …; the 2016 head word
    double minD_um2PerS = 0.05;    // each track's D uniform in [minD, maxD]
    double maxD_um2PerS = 0.5;
    double intensity = 120.0;      // counts per pixel before the step
    double intensityNoise = 10.0;  // standard deviation of each point's intensity
    double stepShare = 0.5;        // share of tracks with one intensity step down to half
    int maxFirstFrame = 1000;      // first frame uniform in 0 .. maxFirstFrame
    double field_um = 50.0;        // start positions uniform in [0, field)²
    std::uint32_t seed = 1;
};

// True parameters of one track.
struct Truth {
    int first = 0;
    int len = 0;
    double D_um2PerS = 0;
    double x0_um = 0, y0_um = 0, z0_um = 0;
    double intensity = 0;       // level before the step, counts per pixel
    int stepPoint = -1;         // index of the first point after the step; -1: no step
    double intensityAfter = 0;  // level from the step on (= intensity without a step)
};

struct TrackSet {
    std::vector<pxi::Track> tracks;
    std::vector<Truth> truth;
};

TrackSet Generate(const Options& o);

// The truth table: a heading line, then one line per track, tab-separated.
std::string TruthTable(const TrackSet& set);

// Writes the records to pxiPath and the truth table to tsvPath (empty: no table).
pxi::Status WriteFiles(const TrackSet& set, const std::string& pxiPath, const std::string& tsvPath);

}  // namespace tracksynth
