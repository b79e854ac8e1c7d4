// Filters and the step finder of the measurements window, on rows of one curve held as floats (values
// in the curve's own units, counts for intensities; positions are point indices). `recLen` is the
// number of valid points of every row given.
#pragma once

namespace pxcurve {

// Running median of n points (n odd, 3 to 7): dst[i] = median of src[i - n/2 .. i + n/2] for every
// centre n/2 <= i < recLen - n/2 - 1; other entries of dst are not written.
void Median(const float* src, float* dst, int n, int recLen);

// Median filter of one row in place through `scratch` (recLen values): the centres Median writes are
// copied back, the first and last points keep their values.
void MedianRow(float* row, float* scratch, int n, int recLen);

// Spike smoothing: every inner point whose neighbours' mean (of the unfiltered row) lies more than
// `threshold` away (the distance cut to a whole number) becomes that mean. Ends unchanged.
void SmoothSpikes(float* row, int recLen, int threshold);

// Local spread: out = 0 at every point; for centres 5 .. recLen - 6, out[c] = sqrt(sum over
// k = c-5 .. c+4 of (row[k] - row[c])² / 10), measured from the centre value.
void LocalSpread(const float* row, float* out, int recLen);

constexpr int kMaxSteps = 200;

struct StepFit {
    double ratio = -100;   // mean step height over the residual spread; -100 without steps or spread
    int steps = 0;         // steps found and used (at most kMaxSteps)
};

// Step finder on `row` (a drop gives a positive peak):
//  deriv = mean of the 10 points before c less the mean of the 10 after (c = 10 .. recLen - 12, else 0);
//  a step is a point where deriv rises strictly over the 10 points before and falls strictly over
//  the 10 after; the first kMaxSteps are marked in `marks` (their deriv value; 0 at the other points
//  10 .. recLen - 12) and used, later ones are neither marked nor used;
//  `stairs` = 0 everywhere, then the staircase of the level means when steps were found.
StepFit FindSteps(const float* row, float* deriv, float* stairs, float* marks, int recLen);

}   // namespace pxcurve
