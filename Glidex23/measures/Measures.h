// Per-track measures of the track-statistics program on plain data: MSD and lateral diffusion
// coefficient, mean speed, single-step intensity test, local mobility, straight-line fits, a mean
// squared difference and a normal density. Nothing here draws, shows a message or allocates.
// Units: positions µm, times in the settings' time unit (s, or min with timeMult 0.01666666666),
// MSD µm², Dlat µm²/s (µm²/min), speeds µm/s (µm/min), intensities counts per pixel.
// Point and per-lag values are single precision; the sums of the fits and of the Dlat mean are double.
#pragma once

#include "tracks/Settings.h"
#include "tracks/Spot.h"

namespace glidex {

// MSD window of a track of len points: W = trunc(0.6 · len); lags 1 .. W - 1 over points 0 .. W - 1.
int MsdWindowPoints(int len);

// MSD per lag of the first W points into msd_um2[1 .. W-1] and Dlat per lag into dl_um2PerS[1 .. W-1]
// (index 0 of both set to 0). Stride per lag L: L with s.IndependentPairs, else 1. With s.useZ the
// displacements include Z and the dimension factor is 1/6 (else 1/4). dT is the lag interval in the
// time unit (dTime · timeMult as a float). Result: the mean of the per-lag Dlat over lags 2 .. W-1, or
// with s.UseMSDslope the slope of msd[1 .. N] over s.time[1 .. N] times the factor, N = min(fitMSDupTo,
// W-1). A track of fewer than 5 points (W <= 2) and a slope over fewer than 2 lags give 0.
double SpotMsdDlat_um2PerT(const SPOT& t, float* msd_um2, float* dl_um2PerT, float dT, const GlidexSettings& s);

// The second half of SpotMsdDlat_um2PerT: Dlat per lag into dl_um2PerT[1 .. w-1] from msd_um2[1 .. w-1]
// of a window of w points (threeD: factor 1/6, else 1/4) and the track's Dlat by the same rules.
double DlatFromMsd_um2PerT(const float* msd_um2, int w, bool threeD, float* dl_um2PerT, float dT,
                           const GlidexSettings& s);

// MSD per lag over all n points into msd_um2[1 .. n-1], always two-dimensional, with the same stride
// rule (independentPairs).
void MsdOverTrack_um2(const float* x_um, const float* y_um, float* msd_um2, int n, bool independentPairs);
// The same for the lags 1 .. lastLag only (msd_um2[1 .. min(lastLag, n-1)]).
void MsdOverTrackLags_um2(const float* x_um, const float* y_um, float* msd_um2, int n, int lastLag,
                          bool independentPairs);

// Mean speed over velStep frames, two-dimensional: samples j = 0, s, 2s, … while j < len - velStep - 1
// (s = velStep with IndependentPairs, else 1); with AbsoluteXspeed a sample moving towards smaller X
// counts negative. 0 when no sample is taken.
float MeanSpeed_umPerT(const SPOT& t, const GlidexSettings& s);

// Best single intensity drop of a trace with windows of w points on each side (candidates k = w ..
// n-w-1, strict improvement over a best that starts at 0, so the earliest of equal drops wins).
struct StepTest {
    float S = 0;         // drop / sqrt(spread before + spread after); 0 when the spread is 0
    float up = 0;        // mean of the w points before the step, counts per pixel
    float down = 0;      // mean of the w points from the step on
    int stepPoint = 1;   // index of the first point after the drop; 1 when no drop qualifies
};
// A trace of fewer than 2 points gives S 0, up 0, down 0, step point 1.
StepTest SingleStepTest(const float* I, int n, int w);

// Local mobility of a window of n points at lag L: mean d² at lag L over j = 0 .. n-L-2 minus the
// mean one-step d² over i = 0 .. n-2, µm² (two-dimensional). An empty mean counts 0.
float LocalMobility_um2(const float* x_um, const float* y_um, int n, int L);

// Mobility profile: every mob[i] = Dlat; for len >= 10 the points 5 .. len-5 get
// LocalMobility_um2(window of 10 from k = i - 5, lag 4) / (12 · dTime_s), negatives set to 0.
void MobilityProfile_um2PerS(SPOT& t, double dTime_s);

// The measure pass of one track: Dlat (keeping the MSD per lag in keptMsd), vel, Stest with upInt, dnInt
// and drTm, and (withMobility) mob.
// msd_um2 and dl_um2PerT are per-lag work arrays of at least kTimeTable floats.
void MeasureTrack(SPOT& t, const GlidexSettings& s, float* msd_um2, float* dl_um2PerT, bool withMobility);

// Straight line y = intercept + slope · x.
struct Line {
    float intercept = 0;
    double slope = 0;
};
// Least squares over n points. No spread of x (n <= 1 or equal x): slope 0, intercept mean y (0 for n 0).
Line LinReg(const float* x, const float* y, int n);
// Weighted least squares: means weighted by w; in Sxy and Sxx a point counts ceil(w) times (not at all
// for w <= 0). fit[i] = intercept + slope · x[i] for i < n. No spread: slope 0, intercept the weighted
// mean of y; no weight at all: slope 0 and intercept 0.
Line LinRegWeight(const float* x, const float* y, const float* w, float* fit, int n);
// LinRegWeight in two halves, for fits whose x and w stay while y changes: the x side (weight sum,
// weighted mean of x, Sxx) formed once, then each y's line from it, bit for bit LinRegWeight's; fit may
// be null.
struct WeightedX {
    double ws = 0, mx = 0, sxx = 0;
    bool usable = false;   // weights with a finite, non-zero sum
};
WeightedX LinRegWeightX(const float* x, const float* w, int n);
Line LinRegWeightY(const WeightedX& wx, const float* x, const float* y, const float* w, float* fit, int n);
// s after `times` additions of d in double precision, each rounded: the result of
// for (k = 0; k < times; ++k) s += d; bit for bit, in far fewer steps.
double RepeatedSum(double s, double d, long long times);

// Mean of (a[i] - b[i])² over i = from .. to-1; 0 for an empty range.
double LeastSq(const float* a, const float* b, int from, int to);

// Normal density with mean 0 and standard deviation sigma; 0 when sigma is 0.
double Gauss(double x, double sigma);

}   // namespace glidex
