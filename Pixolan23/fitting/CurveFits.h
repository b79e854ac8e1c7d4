// Kinetic fits of the measurements window on plain rows: the steepest rise and drop of a trace,
// recovery after photobleaching (FRAP), bleaching decay, decay of spot intensities, and the bleaching
// correction. Times `t` are in s, intensities in counts; indices are point indices; `recLen` is the
// number of valid points.
//
// Costs of the grid searches: every model value is formed in the precisions stated at each fit, the
// squared deviations are summed in double in point order. The fast searches compute each exponential
// once per rate (or tau) and evaluate several inner grid values side by side, every lane summing its
// own points in order, so each cost is bit-identical to the plain search (…Plain), which the tests
// and benchmarks keep as the reference. The smallest cost strictly below the start value wins; of
// equal costs the first in grid order.
#pragma once

#include <string>

// FRAP model in per cent of the bleached level: 100 + (1 - c) * 100 * (1 - exp(-t / tau)).
// -t/tau in float, exp in double, (1 - e) * 100 stored as float, the rest in float.
float CalcFunction(float t, float tau, float c);

namespace pxfit {

// ---- rise and drop: sliding line fits of `fitLen` points ----
struct RiseDrop {
    double riseRate = 0, dropRate = 0;     // counts/s: steepest rising and falling slope
    double riseTime0 = 0, dropTime0 = 0;   // s: where the fitted lines cross zero, absolute
    int firstIndex = 0, lastIndex = 0;     // point indices of those crossings, 0 .. recLen + 10000
    int riseStart = 0, dropStart = 0;      // window starts of the two fits
};
constexpr int kCrossingReach = 10000;   // points past the record a crossing index may lie

// Every window start i < recLen - fitLen fits y[i .. i+fitLen-1] against t[0 .. fitLen-1] (the first
// fitLen times for every window). `row3` (recLen points) gets 0 and the two fitted lines between
// firstIndex and lastIndex. `dT` is the mean frame interval in s. With no window (recLen <= fitLen),
// no spread of the times, or no finite fit, everything is 0.
RiseDrop FitRiseAndDrop(const float* t, const float* y, int recLen, int fitLen, double dT, float* row3);
// The same, one line fit per window (reference of the tests and benchmarks).
RiseDrop FitRiseAndDropPlain(const float* t, const float* y, int recLen, int fitLen, double dT, float* row3);

// ---- FRAP ----
struct FrapFit {
    bool found = false;
    float tau = 0, c = 0;              // winner (s, fraction); 0 without winner
    int iMin = 0, iMax = 0;            // recovery section [iMin, iMax)
    double tauShown = 0, cShown = 0;   // truncated to 3 decimals after the factor 1000.001
};
// Normalises `row1` to per cent of its minimum (0 taken as 0.001), fits tau (1 .. <100 by 0.2) and
// c (0.1 .. <1 by 0.02) over the section from the minimum to the following maximum, and writes the
// model into `row2` (100 outside the section and without winner).
FrapFit FitFrap(const float* t, float* row1, float* row2, int recLen);
FrapFit FitFrapPlain(const float* t, float* row1, float* row2, int recLen);

// ---- bleaching: y = B + (A - B) exp(-k t) ----
struct BleachFit {
    bool found = false;
    double A = 0;
    float B = 0, k = 0;   // k in 1/s
    double kShown = 0;    // truncated to 3 decimals (factor 1000.001; 1000.01 in build L)
};
// Grid: A from 0.9 I0 by I0/10 below 1.1 I0 (double), B from 0 by I0/100 below I0 (float), k from 0
// below 5 (float; steps 0.005, 0.01 beyond 0.1, 0.06 beyond 1; fixed 0.01 when buildL). I0 = y[0].
// Cost: ((A - B) * exp(double(float(-k * t))) - double(float(y - B)))², summed, divided by recLen.
// `row2` gets the model, 0 everywhere without winner.
BleachFit FitBleaching(const float* t, const float* y, int recLen, bool buildL, float* row2);
BleachFit FitBleachingPlain(const float* t, const float* y, int recLen, bool buildL, float* row2);

// ---- spot intensities: y = Off + (Max - Off) exp(-k t) ----
struct SpotsFit {
    bool found = false;
    float Max = 0, Off = 0, k = 0;   // counts, counts, 1/s
    double kShown = 0, maxShown = 0, offShown = 0;
};
// M0 = mean of y[2..4]. Grid (float): Max from 0.5 M0 by 0.05 M0 below 1.5 M0, Off from 0 by 0.01 M0
// below M0/4, k from 0 by 0.005 below 1. Cost: (double(float(Max - Off)) * exp(double(float(-k * t)))
// - double(float(y - Off)))², summed, divided by recLen. `row2` gets the model, 0 without winner.
SpotsFit FitSpotsCurve(const float* t, const float* y, int recLen, float* row2);
SpotsFit FitSpotsCurvePlain(const float* t, const float* y, int recLen, float* row2);

// row2 = row1 + I0 - I0 exp(-rate t), I0 = row1[0], rate in 1/s.
void CorrectBleaching(const float* t, const float* row1, float* row2, int recLen, double rate);

// The grids as the searches step them (float accumulation), for tests and benchmarks.
int FrapGridSize(bool tauAxis);
float FrapGridValue(bool tauAxis, int index);

}   // namespace pxfit
