// Mobility statistics of the selected tracks on plain data: the exponential fit of fixed amplitude, the
// slope of ln MSD over ln lag time of one track, the farthest distance of a track from its first point,
// the mean distance from the first point per lag with its diffusion fit, and the mean local mobility
// per time interval of the record.
// Units: positions µm, MSD µm², times s (or the displayed time unit where named), Dlat µm² per time unit.
#pragma once

#include "stats/BinnedMeans.h"
#include "tracks/Settings.h"
#include "tracks/Spot.h"

#include <optional>
#include <vector>

namespace glidex {

// Fits y ≈ A·exp(-(x - x0)/tau) over points p .. n-1, A and x0 = x[p] at the last peak of y[0 .. n-2];
// tau is searched on the grid 0.2·xh, 0.2·xh + 0.01·xh, … ≤ 3·xh (single precision, the grid ends where
// a step leaves its value unchanged), xh = the x of the first point nearest half of (peak - minimum).
// The first tau of least mean squared error wins. Writes fit[0 .. n-1] (A before p) and returns tau in
// x's units; returns 0 and leaves fit alone when fewer than 7 points run from the peak or xh <= 0.
double ExpDecayTau(const float* x, const float* y, float* fit, int n);

// Slope of ln MSD over ln lag (weights 10000 / lag) over lags 3 .. min(len/2 - 1, w - 1) whose MSD is
// above 0, msd_um2 indexed by lag with w = MsdWindowPoints(len); nothing for fewer than 2 such lags.
// The slope does not depend on the frame interval, which only shifts ln lag.
std::optional<double> MsdLogLogSlope(const float* msd_um2, int len, int w);

// The slopes of the selected tracks among tracks[0 .. n-1] that have one, in table order: MsdLogLogSlope of
// each track's MSD per lag as MsdPerLagOf gives it under s (kept values where current, else computed and
// kept). Shared out over threads.
std::vector<double> MsdSlopesOfSelected(SPOT* tracks, int n, const GlidexSettings& s);

// Largest distance of points 1 .. len-1 from point 0, µm; 0 for one point.
float FarthestFromStart_um(const SPOT& t);
// FarthestFromStart_um of each selected track among tracks[0 .. n-1] in table order into out[0 .. cap-1];
// returns how many were written (at most cap).
int FarthestFromStartOfSelected_um(const SPOT* tracks, int n, float* out, int cap);

// Mean distance from the first point per lag k = 1 .. 9999 over the selected tracks.
struct DistanceFromStart {
    int K = 0;   // last lag reached by any selected track (0 when none)
};
// Fills mean[k] (µm), sd[k] (population SD, for k < K) and count[k] (tracks reaching lag k) for
// k = 1 .. K; index 0 and entries past K are 0. Arrays of at least 10000 floats.
DistanceFromStart MeanDistanceFromStart_um(const SPOT* tracks, int n, float* mean, float* sd, float* count);

// The mean distance of free diffusion after k lag times, sqrt(4·D·k·lagTime): µm for D in µm² per unit
// of lagTime.
float DiffusionDistance_um(double D, int k, double lagTime);
// DiffusionDistance_um for lags k = from .. to-1 into dist[k].
void DiffusionDistancePerLag_um(double D, double lagTime, int from, int to, float* dist);
// Standard errors of means for k = from .. to-1: sem[k] = sd[k] / sqrt(count[k]), in sd's unit (µm of a
// distance, µm² of an MSD).
void SemPerLag(const float* sd, const float* count, int from, int to, float* sem);

// Fitted Dlat of mean distances: D from 0 by 0.02·averDlat while D < 2·averDlat (single precision; the
// grid ends where a step leaves D unchanged) minimising Σ count[k]·(sqrt(4·D·t_k) - mean[k])² over
// k = 3 .. K-1 with t_k = k·lagTime; the first least wins. 0 when averDlat <= 0. Units: averDlat and the
// result µm² per unit of lagTime.
double FitDlatToDistance(const float* mean, const float* count, int K, double lagTime, double averDlat);

// Mean Dlat per bin of intensity or length over the selected tracks among tracks[0 .. n-1], summed in
// single precision with standard errors: bin intens / intBin (counts per pixel) with byIntensity, else
// the track's length in points; bins 0 .. kDlatBins-1 (tracks outside them are left out). Dlat in µm²
// per time unit. topIntensity and longest: the largest intensity and length of the selected tracks
// (0 at least).
constexpr int kDlatBins = 10000;
struct DlatPerBin {
    BinnedMeans<float> bins;
    float topIntensity = 0;
    int longest = 0;
};
DlatPerBin MeanDlatPerBin(const SPOT* tracks, int n, bool byIntensity, double intBin);

// The frame a time (s) was taken in: time_s / dTime_s to the nearest whole number, so a time stored in
// single precision a little below a whole multiple of the frame interval keeps its frame.
double FrameOfTime(double time_s, double dTime_s);
// Frames of the mobility over time: the frame of maxTime_s, within 4 .. 100000.
int MobilityFrames(double maxTime_s, double dTime_s);

// Mean local mobility per frame t = 0 .. T-1 of the record (the last frame T is not counted), each point
// in the frame of its own time (FrameOfTime, s). mean, sem and cnt receive, per frame, the mean, the
// standard error of the mean and the number of points.
struct MobilityOverTime {
    int T = 0;
    int lastBin = 0;   // highest frame with at least two points; 0 when none
};
// Arrays of at least T + 5 floats; T (MobilityFrames) must lie in 4 .. 100000.
MobilityOverTime MeanMobilityPerInterval(const SPOT* tracks, int n, double dTime, int T, float* mean, float* sem,
                                         float* cnt);

}   // namespace glidex
