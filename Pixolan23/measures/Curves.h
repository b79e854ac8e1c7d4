// Helpers on one curve of values: range widening, whole-number extremes with mean and spread, and
// histograms of fixed bin width. Units are those of the values given.
#pragma once

// Widens [*minV, *maxV] so that it holds values[0 .. n-1]; n <= 0 changes nothing.
void WidenRange(int n, const float* values, double* minV, double* maxV);

// Statistics of a curve as the measurements window prints them: extremes kept as whole numbers
// (max starts at 0, min at 100000; a value beyond the current extreme sets it to the value cut toward
// zero), the mean and the spread sqrt(sum (mean - v)² / n).
struct CurveStats {
    int minInt = 100000, maxInt = 0;
    double mean = 0, sd = 0;
};
CurveStats IntExtremes(const float* values, int n);    // extremes only
CurveStats StatsOfCurve(const float* values, int n);   // extremes, mean and spread

enum class HistStatus { Ok, NoPositive, NegativeValue, TooManyBins };

// Histogram of limD values into limO bins of width stepSz: xVals[i] = i·stepSz, yVals[i] = count.
// Returns the largest value (from 0). When no value is above 0 the bins are untouched and 0 returned
// (NoPositive). A value of -stepSz or less (NegativeValue) or one beyond the last bin (TooManyBins)
// stops the counting and returns 0; bins counted so far stay counted. Values between -stepSz and 0
// count in bin 0. A value that is not a number is not counted; huge and infinite ones are beyond the
// last bin (or -stepSz or less).
float FillHistogram(const float* data, float* xVals, float* yVals, int limD, int limO, float stepSz,
                    HistStatus* status = nullptr);
