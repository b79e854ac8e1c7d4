// Numbers of the track window's analysis views on plain data: a track beside its partner frame by
// frame, the MSD over lag, distances for the distance histogram, the end of the recorded drift and the
// fused path of several tracks.
// Units: positions µm, distances of the histogram nm, times s, frames absolute frame numbers.
#pragma once

#include "tracks/Spot.h"

namespace glidex {

constexpr float kMissing = -200000.0f;   // a value the pair view has not got (bars leave it out)

struct PairOptions {
    double dTime_s = 0.03;
    double distLimit_um = 0.2;       // co-localised closer than this
    bool correctCrosstalk = false;   // partner intensity less 9 % of the track's
};

struct PairRows {
    int frames = 0;                     // frames of the range, both ends included (at most the rows' length)
    int start = 0;                      // first frame of the range
    int count = 0;                      // co-localised frames
    double ratioSum = 0;                // sum of the intensity ratios partner/track over them
    double maxY0 = -1e6, minY0 = 1e6;   // extremes of the partner's X and Y (missing values left out of min)
    double maxDist = 0;                 // largest of the running maximum start and row 6
};

// Rows of the pair view over the frames min(first) … max(first + len) of track t and partner p
// (rows[0 .. 7], each rowLen long): 0 time (dTime · frame), 1/2 X/Y of t, 3/4 X/Y of p, 5 1 where
// co-localised (else 0), 6 their distance where co-localised, 7 intensity ratio p/t where co-localised,
// t's intensity where only t exists; kMissing everywhere else. maxDistStart is the running maximum's
// start value for row 6.
PairRows BuildPairRows(const SPOT& t, const SPOT& p, const PairOptions& o, float* const rows[8], int rowLen,
                       double maxDistStart);

// MSD per lag k = 1 … len/2 − 1 (mean over i of the squared 2-D step from point i to i + k) into
// msd_um2[k], and dlat_um2PerS[k] = 0.25 · msd / (dT · k). Result: the mean Dlat over lags 2 … len/2 − 1
// (0 without such lags).
double MsdDlatOverLags(const float* x_um, const float* y_um, float* msd_um2, float* dlat_um2PerS, double dT_s, int len);

// Distance of each of the first n points in nm: from the track's first point with fromFirst, else from
// the coordinate origin.
void PointDistances_nm(const float* x_um, const float* y_um, int n, bool fromFirst, float* d_nm);

// The last frame f in 1 … n − 1 at which both drift values differ from frame f − 1; 0 when none.
int DriftEnd(const double* driftX_um, const double* driftY_um, int n);

// The fused path: over the selected tracks in table order, for each point j ≤ len − 2 the running sums
// x += X[j] − 0.04, y += Y[j] − 0.04 (µm) appended; stops at maxPoints. Result: points written.
int FusedPath(const SPOT* tracks, int num, float* x_um, float* y_um, int maxPoints);

}   // namespace glidex
