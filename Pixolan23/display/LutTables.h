// Look-up tables that turn a pixel count into a palette index, the steps the LUT window changes
// their parameters by, and the statistics its picture shows. Plain data only.
// Every table entry and every offset is in counts; n is the number of count levels the table covers.
#pragma once

#include <cstdint>
#include <span>

#include "Types.h"

namespace pxlut {

// Linear table: entries below the offset d are 0; from max(d, 0) on the value rises by `slope` per
// entry, starting from trunc(-d * slope) for a negative d, limited to 0 .. n - 1; entries below
// `thresh` are 0. Only entries 0 .. n - 1 are written (n is limited to the table).
void BuildLinear(std::span<int> table, int n, int d, double slope, int thresh);

// Gamma table: trunc((i / (n - 1))^gamma * (n - 1)) moved right by d (left for a negative d, the top
// value filling the end); entries below `thresh` or d are 0. A negative gamma is used as 0. Only
// entries 0 .. n - 1 are written; nothing for n < 2.
void BuildGamma(std::span<int> table, int n, int d, double gamma, int thresh);

// Sigmoid table: entry i (1 .. n - 1) = trunc((n - 1) / (1 + exp(-sigK * (i - ((n - 1) / 2 + d)))));
// entry 0 keeps its value; entries below `thresh` or d are 0. Nothing for n < 2.
void BuildSigmoid(std::span<int> table, int n, int d, double sigK, int thresh);

// Step of the offset and threshold keys: n / 1024, at least 1 (counts).
int KeyStep(int n);
// Step of a mouse click on the offset: n / 64, at least 1 (counts).
int ClickStep(int n);

// Slope after one notch of the wheel: up adds 0.2, then 0.2, 0.4 and 1 more above 2, 4 and 10;
// down takes 0.2 while above 0.21, then 0.2, 0.4 and 1 more above 2, 4 and 10.
double WheelSlope(double slope, bool up);

// val truncated to `digits` decimals (123.46 with 1 gives 123.4, -1.29 gives -1.2).
double RoundVal(double val, int digits);

// Statistics of a frame of `pixels` counts: histogram[v] for v < n (entries 0 .. n - 1 written),
// the mean and population standard deviation in counts over every pixel, and the pixels at or above
// `thresh` (counted only when thresh is not 0).
struct FrameStats {
    double mean = 0;   // counts
    double sd = 0;     // counts
    int pixAboveThresh = 0;
    int hmax = 0;   // largest histogram entry
};
FrameStats FrameStatistics(const WORD* frame, int pixels, int n, int thresh, std::span<int> histogram);

}   // namespace pxlut
