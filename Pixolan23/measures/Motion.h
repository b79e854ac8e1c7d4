// Motion measures of one track on plain arrays: velocity over a frame step, one-step and per-lag mean
// square displacement, lateral diffusion coefficient, ordinary and weighted least-squares lines and the
// coefficient of determination of a line. Units: positions µm, times s, velocities µm/s, MSD µm²,
// Dlat µm²/s. Nothing here allocates or keeps a pointer.
#pragma once

// Mean velocity (µm/s) over steps of `stepFrames` points: for i = 0 while i < n - stepFrames,
// v = |p[i+step] - p[i]| / (t[i+step] - t[i]) when that time is above 0 (else the step is skipped).
// Each velocity is stored into velRow[i], the index where its step starts. With clearRow, velRow[0..n-1]
// is cleared first; without it only the start index of each step is written (0 for a skipped step).
// Returns the mean over the used steps, 0 when none was used.
float MeanStepVelocity_umPerS(const float* t_s, const float* x_um, const float* y_um, int n, int stepFrames,
                              float* velRow, bool clearRow);

// Speed of each step of `stepFrames` points, µm/s, in single precision (as the track's speed curve in
// the measurements window shows it): out[i] = |p[i+step] - p[i]| / (t[i+step] - t[i]) for i = begin
// while i + step < end, where that time is above 0; other entries are left alone, and so is every
// entry for stepFrames < 0. (MeanStepVelocity_umPerS divides in double and so differs in the last bit.)
void StepSpeeds_umPerS(const float* t_s, const float* x_um, const float* y_um, int begin, int end, int stepFrames,
                       float* out);

// Mean squared one-step displacement (µm²) over points first .. last (last read): the float terms summed
// in double and divided by last - first. 0 when last <= first.
double OneStepMsd_um2(const float* x_um, const float* y_um, int first, int last);

// MSD for every lag L = 1 .. n-1 into msd_um2[L] (mean of the n-L float terms, float sum taken in order
// of i) and Dlat for L = 1 .. h-1 (h = n/2) into dlat_um2PerS[L] = msd[L] / 4 / (dT·L). Index 0 of the
// tables is not written. Returns the mean Dlat over lags 2 .. h-1 (0 when that range is empty, n < 6).
double MsdAndDlat(const float* x_um, const float* y_um, float* msd_um2, float* dlat_um2PerS, float dT_s, int n);

// Length of each step of a path, µm: out[i] = |p[i] - p[i-1]| in single precision for i = from .. to-1.
void StepLengths_um(const float* x_um, const float* y_um, int from, int to, float* out);

// Distance of a track's later points from its point `first`, µm, in single precision: table[k] for
// the point k frames on, k = 1 .. lags-1, while first + k < first + len and < frames (later entries of
// the table are left alone).
void DistancesFromFirst_um(const float* x_um, const float* y_um, int first, int len, int frames, float* table,
                           int lags);

// A least-squares line y = intercept + slope·x.
struct LineFit {
    bool ok = false;   // false when all X are equal (no spread): slope and output left alone
    double slope = 0;
    float intercept = 0;
};

// Ordinary least squares over n points; writes the fitted line into out[0..n-1] when ok.
LineFit FitLine(const float* x, const float* y, float* out, int n);

// Weighted least squares: means weighted by w, while point i enters Sxy and Sxx ceil(w[i]) times
// (not at all for w[i] <= 0). Writes the fitted line into out[0..n-1] when ok.
LineFit FitLineWeighted(const float* x, const float* y, const float* w, float* out, int n);

// Coefficient of determination of the straight-line fit of y over x for points first .. last-1;
// 0 for an empty range, no spread of x, or no spread of y.
double LineR2(int first, int last, const float* x, const float* y);
