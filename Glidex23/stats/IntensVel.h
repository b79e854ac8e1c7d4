// Numbers of the intensity, speed and angle distributions: steps of a track, the floating origin of
// a speed histogram, the angle between two steps and the Gaussian of fixed width and area fitted to a
// histogram.
#pragma once

#include "stats/BinnedMeans.h"
#include "stats/Histogram.h"
#include "stats/TrackThreads.h"
#include "tracks/Spot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace glidex {

// Calls f(j, dX, dY) for every step of `velStep` frames of track t, from point j to j + velStep (dX, dY
// in µm). Steps start at j = 0 while j < len - velStep - 1 (the last point never ends a step), advancing
// by `stride` (1, or velStep for independent pairs). Nothing for velStep < 1 or stride < 1.
template <class F>
void ForEachStep(const SPOT& t, int velStep, int stride, F&& f) {
    if (velStep < 1 || stride < 1 || !t.X || !t.Y) return;
    const long long end = (long long)t.len - velStep - 1;
    for (long long j = 0; j < end; j += stride) f(int(j), t.X[j + velStep] - t.X[j], t.Y[j + velStep] - t.Y[j]);
}

// tracks[0 .. n-1] in blocks of consecutive tracks holding about 65,536 selected points each, for work
// shared out over threads: block b is tracks [starts[b], starts[b + 1]); the last start is n.
std::vector<int> TrackBlocks(const SPOT* tracks, int n);

// The histogram of the values each(t, add) gives, by add(v), for the selected tracks among
// tracks[0 .. n-1], as HistogramAccumulator::Add takes them one by one in track order, bit for bit.
// Blocks of tracks are made over threads, each counting into its own bins and keeping the block's
// binned values, which are then summed in track order; no buffer of every value.
template <class Each>
HistogramAccumulator HistogramInTrackOrder(float binSize, float origin, int nBins, const SPOT* tracks, int n,
                                           Each&& each) {
    const std::vector<int> starts = TrackBlocks(tracks, n);
    const int workers = WorkerThreads();
    HistogramAccumulator all(binSize, origin, nBins);
    struct alignas(64) Counted {   // apart from the other workers' counts (no shared cache lines)
        HistogramAccumulator acc;
    };
    std::vector<Counted> counted(std::size_t(workers), Counted{all});
    OrderedBlocks<std::vector<float>>(
        int(starts.size()) - 1, workers,
        [&](int b, int w, std::vector<float>& binned) {
            binned.clear();
            HistogramAccumulator& acc = counted[std::size_t(w)].acc;
            for (int i = starts[std::size_t(b)]; i < starts[std::size_t(b) + 1]; ++i)
                if (tracks[i].selected)
                    each(tracks[i], [&](float v) {
                        if (acc.Count(v)) binned.push_back(v);
                    });
        },
        [&](int, const std::vector<float>& binned) {
            for (float v : binned) all.AddToSum(v);
        });
    for (const Counted& c : counted) all.Merge(c.acc);
    return all;
}

// Speed of a step, µm per unit of dt (dt: the step's duration).
inline float StepSpeed(float dX, float dY, double dt) { return float(std::sqrt(double(dX * dX + dY * dY)) / dt); }

// Origin of a speed histogram: the smallest value, but not above 0, brought down to a multiple of
// binSize (a negative quotient goes one bin further down: -0.25 with bins of 0.1 gives -0.3).
float FloatingOrigin(float smallest, float binSize);

// Slope dY / dX of a step, 1e32 for a vertical step.
float StepSlope(float dX, float dY);
// Change of direction between steps of slopes m1 and m2, rad: atan((m1 - m2) / (1 + m1 m2)), and
// π/2 when m1 m2 is exactly -1.
float AngleChange(float m1, float m2);

// Floats other than NaN as unsigned whole numbers in the same order (-0 just below +0).
inline std::uint32_t OrderKey(float f) {
    const auto u = std::bit_cast<std::uint32_t>(f);
    return u ^ (std::uint32_t(std::int32_t(u) >> 31) | 0x80000000u);
}

// The bin that a histogram (acc's bins) gives the angle change AngleChange(m1, m2), found without the
// arctangent: the ratio x = (m1 - m2) / (1 + m1 m2) is placed among precomputed limits in x, and
// std::atan runs only for x whose angle lies within 4 units in the last place of an angle where the bin
// changes (so the single-precision arctangent may err by 2 units of its result; glibc's errs by 1 at
// most). Bit for bit acc.Bin(AngleChange(m1, m2)); acc must outlive it.
class AngleChangeBins {
public:
    explicit AngleChangeBins(const HistogramAccumulator& acc);
    // -1 when the angle falls outside the bins.
    int Bin(float m1, float m2) const {
        const int slot = Slot(m1, m2);
        return slot < outside_ ? slot : -1;
    }
    // Counts the angle changes from slopes[i] to slopes[i + ahead], i = 0 .. n-1, into counts[0 ..
    // nBins-1] (acc's bins), and those outside the bins into counts[nBins].
    void CountPairs(const float* slopes, long long n, long long ahead, std::int64_t* counts) const;

private:
    // Slots: the bin, or outside_ (= nBins) for an angle outside the bins, so that counting needs no branch.
    static constexpr int kNear = -1;          // x near a change of bin: the arctangent decides
    static constexpr int kCoarseShift = 16;   // coarse cells of 2^16 neighbouring floats
    int Slot(float m1, float m2) const {
        const float p = m1 * m2;
        if (p == -1.0f) return rightAngleSlot_;
        const float x = (m1 - m2) / (1 + p);
        const int slot = coarse_[OrderKey(x) >> kCoarseShift];
        return slot != kNear ? slot : Fine(x);
    }
    int SlotOf(int bin) const { return bin >= 0 ? bin : outside_; }
    void FillCoarse();
    int Fine(float x) const;
    const HistogramAccumulator& acc_;
    int outside_, rightAngleSlot_;
    std::vector<float> limits_;   // ascending; x in [limits_[i], limits_[i + 1]) has slot slots_[i]
    std::vector<int> slots_;
    std::vector<std::int32_t> coarse_;   // by OrderKey(x) >> kCoarseShift: the slot of the whole cell, or kNear
};

// Histogram (bins of acc) of the change of direction between the steps of `velStep` frames from point
// j to j + velStep and from j + velStep to j + 2 velStep, rad, for j = 0 while j < len - 2 velStep - 1
// advancing by 1, or by velStep for independent pairs, over the selected tracks among tracks[0 .. n-1].
// Counts and n only: the sum of the binned angles is not formed (Finish's mean is 0). Shared out over
// threads.
HistogramAccumulator AngleChangeHistogram(HistogramAccumulator acc, const SPOT* tracks, int n, int velStep,
                                          bool independentPairs);

// Value cut to 3 decimals (truncated toward zero).
double CutTo3(double v);

// Fits area · Gauss(x - centre, sigma) to hist over the bins x[i]: the peak is the first greatest bin
// of 0 .. peakBins - 1 (none above 0: x 0); centres from xPeak/2 in steps of binSize/2 while below
// 1.5 xPeak, each scored by 1000 / R with R the single-precision residual sum over bins 0 .. sumLast;
// the first best score wins and a zero residual never does. Writes the fitted curve into
// curve[0 .. nBins-1] for bins below curveBins and 0 above. Returns the centre (0 when nothing scored).
double FitGaussCentre(const float* x, const float* hist, int peakBins, int sumLast, double area, double sigma,
                      double binSize, float* curve, int curveBins, int nBins);

// Mean and population standard deviation of values added one by one.
class RunningStats {
public:
    void Add(double v) {
        ++n_;
        const double d = v - mean_;
        mean_ += d / double(n_);
        m2_ += d * (v - mean_);
    }
    long long Count() const { return n_; }
    double Mean() const { return mean_; }
    double SD() const { return n_ > 0 ? std::sqrt(m2_ / double(n_)) : 0.0; }

private:
    long long n_ = 0;
    double mean_ = 0, m2_ = 0;
};

// FloatingOrigin of the least of values[0 .. n-1] (NaN left out).
float FloatingOriginOf(const float* values, int n, float binSize);

// Frames from .. to, both ends included.
struct FrameSpan {
    long long from = 0, to = 0;
};

// The points' intensities of a histogram of every point.
struct PointIntensities {
    double mean = 0;   // the histogram's mean (HistogramAccumulator::Finish), counts per pixel
    double sd = 0;     // population SD about that mean, counts per pixel
    long long n = 0;   // points
};

// Histogram into hist[0 .. nBins-1] (bins of binSize from 0, counts per pixel; percent of n with
// percent) of the intensity of every point of the selected tracks with intensities among tracks[0 ..
// n-1], in track order; with a window only the points in its frames (point j in frame first + j).
PointIntensities PointIntensityHistogram(const SPOT* tracks, int n, const FrameSpan* window, float binSize, int nBins,
                                         bool percent, float* hist);

// Mean intensity (counts per pixel) per frame 0 .. nFrames-1 with standard errors, over the points of
// the selected tracks with intensities: point j of a track in frame first + j, or in frame j with
// fromZero (the tracks aligned at their first point); points of other frames are left out.
BinnedMeans<double> IntensityPerFrame(const SPOT* tracks, int n, bool fromZero, int nFrames);

// The step speeds of the speed histograms: steps of velStep frames (ForEachStep; stride velStep with
// independentPairs, else 1), StepSpeed over dt (the step's duration in the time unit shown); with
// signedX a step towards smaller X counts negative.
struct StepSpeedRule {
    int velStep = 1;
    double dt = 1;
    bool independentPairs = false;
    bool signedX = false;
};

// Calls use(v) for the speed v of each step of track t, µm per unit of rule.dt.
template <class F>
void ForEachStepSpeed(const SPOT& t, const StepSpeedRule& rule, F&& use) {
    const int stride = rule.independentPairs ? rule.velStep : 1;
    ForEachStep(t, rule.velStep, stride, [&](int, float dX, float dY) {
        float v = StepSpeed(dX, dY, rule.dt);
        if (rule.signedX && dX < 0) v = -v;
        use(v);
    });
}

// Origin of the histogram of the step speeds of the selected tracks among tracks[0 .. n-1]:
// FloatingOrigin of the least speed (speeds are only negative with signedX). Shared out over threads.
float StepSpeedOrigin(const SPOT* tracks, int n, const StepSpeedRule& rule, float binSize);

// Histogram (bins of binSize from origin) of the step speeds of the selected tracks, as one pass in
// track order makes it (HistogramInTrackOrder), shared out over threads.
HistogramAccumulator StepSpeedHistogram(const SPOT* tracks, int n, const StepSpeedRule& rule, float binSize,
                                        float origin, int nBins);

// The same histogram in one pass, calling onStep(t, v) for every step in track order as it is counted.
template <class OnStep>
HistogramAccumulator StepSpeedHistogramInOrder(const SPOT* tracks, int n, const StepSpeedRule& rule, float binSize,
                                               float origin, int nBins, OnStep&& onStep) {
    HistogramAccumulator acc(binSize, origin, nBins);
    for (int i = 0; i < n; ++i) {
        const SPOT& t = tracks[i];
        if (!t.selected) continue;
        ForEachStepSpeed(t, rule, [&](float v) {
            acc.Add(v);
            onStep(t, v);
        });
    }
    return acc;
}

// Mean step speed per frame 0 .. nFrames-1 (µm per unit of dt; no standard errors) over the steps of
// velStep frames (stride 1, unsigned) of the selected tracks: the step from point j in frame first + j,
// or j with fromZero; steps of other frames are left out. all: every step that was binned.
struct SpeedsOverTime {
    BinnedMeans<double> perFrame;
    RunningStats all;
};
SpeedsOverTime SpeedPerFrame(const SPOT* tracks, int n, int velStep, double dt, bool fromZero, int nFrames);

// Mean track speed (SPOT::vel, µm per time unit) per intensity bin intens / binSize (counts per pixel)
// with standard errors, over the selected tracks among tracks[0 .. n-1]. speeds: the speeds binned, in
// track order; topIntensity: the largest intensity of the selected tracks, 0 at least.
struct SpeedsByIntensity {
    BinnedMeans<double> perBin;
    RunningStats speeds;
    float topIntensity = 0;
};
SpeedsByIntensity SpeedPerIntensityBin(const SPOT* tracks, int n, double binSize, int nBins);

// Mean red intensity ratio (iRed over the step's velStep points, averaged in single precision) per bin
// v / binSize of step speed v (µm per unit of dt; no standard errors), over the steps of velStep frames
// (stride 1, unsigned) of the selected tracks with red intensities. Steps with a point without red
// (iRed below -10) or faster than 0.5 are left out. speeds: the speeds binned, in track order;
// redSteps: the steps with a red intensity at any speed.
struct RatiosBySpeed {
    BinnedMeans<double> perBin;
    RunningStats speeds;
    long long redSteps = 0;
};
RatiosBySpeed RedRatioPerSpeedBin(const SPOT* tracks, int n, int velStep, double dt, double binSize, int nBins);

}   // namespace glidex
