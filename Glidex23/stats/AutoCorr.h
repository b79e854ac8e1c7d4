// Distance autocorrelation of tracks: histograms of the differences of a distance between every pair
// of points of a track, the complex FFT of part of such a histogram, and the four-Gaussian step fit.
// Units: distances nm, bin widths nm; bin 1000 of a histogram is the difference 0 and bin k covers
// differences from (k − 1000) · bin upwards (the bin is int(difference / bin + 1000), truncated towards 0).
#pragma once

#include "tracks/Spot.h"

#include <cstdint>
#include <functional>

namespace glidex {

constexpr int kStepBins = 2000;      // bins of a pair-difference histogram
constexpr int kStepZeroBin = 1000;   // bin of the difference 0
constexpr int kStepPoints = 10000;   // points of a track that take part

// For every pair a < b of d_nm[0 .. n-1]: bin = int((d[b] − d[a]) / bin_nm + 1000); counts[bin] + 1 when
// lowestBin ≤ bin < 2000 (differences the float subtraction gives, divided in double). counts are added
// to, not cleared. Work is spread over `threads` threads (0: the machine's, at most 8) when it is large;
// the counts do not depend on it. Result: the pairs counted.
long long CountPairDifferences(const float* d_nm, int n, double bin_nm, int lowestBin, std::int64_t* counts,
                               int threads = 0);

// The main window's histograms over the selected tracks: per track ax[k] = |X[k] − X[0]| · 1000 and ay
// likewise (nm, first min(len, 10000) points); P counts X differences in bins 1 … 1999, Q Y differences
// in bins 0 … 1999. Counts are whole numbers (exact at any size) and the same for any thread count.
struct StepHistograms {
    std::int64_t p[kStepBins] = {};
    std::int64_t q[kStepBins] = {};
    long long pairs = 0;   // X differences counted in P
};
void StepDistanceHistograms(const SPOT* tracks, int num, double bin_nm, StepHistograms& h, int threads = 0);

// In-place radix-2 complex FFT of nn complex values held in a[1 .. 2nn] (a[0] unused): isign 1 gives
// H(n) = Σ h(k) e^(+2πi·k·n/nn), −1 nn times the inverse. Twiddles by recurrence in double. An nn that is
// not a power of 2 (or below 1) leaves a unchanged.
void FFT(float* a, int nn, int isign);

// The transform input of the step view: buf[0 .. 1029] cleared, buf[2m] = buf[2m+1] = p[500 + m] for
// m = 0 … 499, so complex value c (from index 1) is p[499 + c] + i·p[500 + c].
constexpr int kStepFftBuffer = 1030;
void StepTransformInput(const float* p, float* buf);

// Parameters of the four-Gaussian model f(x) = a0·G(x, σn) + a1·G(s − x, σs) + a2·G(2s − x, σs) +
// a3·G(3s − x, σs) (G the normal density, Gauss), x and s in nm.
struct StepFit {
    double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    double s = 0;        // step length, nm
    double sigmaS = 0;   // width of the step peaks, nm
    double sigmaN = 0;   // width of the noise peak at 0, nm
    double error = 0;    // best weighted error
};

// Shrinking-grid fit of y over x_nm[0 .. n-1] (points with x < 0 skipped, the sum stops at the first x >
// 300): start a = 50, s = 70, σn = 30, σs = 40, error 1e12, h = 20; five levels h = 10 … 0.625 each
// trying s − h … (step h/2, < s + 2h), σs and σn − 2h … (step h, < + 3h), amplitudes a − 4h … (step h,
// < a + 5h) around the level's start values, nested s, σs, σn, a0 … a3 (trial values floats); error
// Σ (y − f)² · y; a strictly smaller error replaces the best. onLevel(h) runs at the start of each level.
StepFit MultiGaussFit(const float* y, const float* x_nm, int n, const std::function<void(double h)>& onLevel = {},
                      int threads = 0);

// Error of one parameter set by the fit's rule (the reference the fit's fast path must equal).
double StepFitError(const float* y, const float* x_nm, int n, float a0, float a1, float a2, float a3, float s,
                    float sigmaS, float sigmaN);

}   // namespace glidex
