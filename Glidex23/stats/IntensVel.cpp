/*
 * Computes the intensity, speed and angle-change distributions of the selected tracks, and the
 * helpers for floating histogram origins and for fitting a Gaussian centre. Step-based measures
 * walk each track through ForEachStep. Histograms are counted with HistogramAccumulator, either
 * over thread blocks cut by TrackBlocks or in one ordered pass. For the angle-change histogram,
 * AngleChangeBins precomputes the limits in the arctangent's argument where the bin changes, so
 * most pairs are binned by a table lookup and std::atan runs only near a bin edge. Per-frame and
 * per-bin means pass each value and its bin to the add callback that MeansPerBin hands them.
 */
#include "stats/IntensVel.h"

#include "measures/Measures.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numbers>

namespace glidex {

float FloatingOrigin(float smallest, float binSize) {
    const float v = std::min(smallest, 0.0f);
    // A zero, negative or NaN bin size, or a minimum that is infinite or NaN, gives origin 0.
    if (!(binSize > 0) || !std::isfinite(v)) return 0;
    float q = std::trunc(v / binSize);
    // Any negative quotient drops one more bin, even a whole one, so the smallest value lies
    // strictly above the origin. Example: -0.25 with bins of 0.1 gives trunc(-2.5) = -2, then -3,
    // so the origin is -0.3.
    if (q < 0) q -= 1;
    return q * binSize;
}

// A vertical step (dX exactly 0) gets slope 1e32.
float StepSlope(float dX, float dY) { return dX == 0 ? 1e32f : dY / dX; }

float AngleChange(float m1, float m2) {
    const float p = m1 * m2;
    // Perpendicular slopes make the denominator zero, so the angle is taken as π/2 rounded up to
    // float instead of dividing.
    if (p == -1.0f) return 1.5707964f;
    return std::atan((m1 - m2) / (1 + p));
}

std::vector<int> TrackBlocks(const SPOT* tracks, int n) {
    constexpr long long kBlockPoints = 1 << 16;
    std::vector<int> starts;
    // A block takes tracks until its selected points reach 65,536, so it can overshoot by one
    // track's length. Unselected tracks add no points but still join the block, and a negative len
    // counts as 0.
    for (int i = 0; i < n;) {
        starts.push_back(i);
        for (long long points = 0; i < n && points < kBlockPoints; ++i)
            if (tracks[i].selected) points += std::max(tracks[i].len, 0);
    }
    // The closing start n lets block b always read starts[b + 1]. With n = 0 the result is {0},
    // which holds no blocks.
    starts.push_back(n);
    return starts;
}

namespace {

// The float of OrderKey k.
float FromOrderKey(std::uint32_t k) { return std::bit_cast<float>((k & 0x80000000u) ? (k & 0x7fffffffu) : ~k); }

// The smallest float f in [lo, hi] for which holds(f), where holds is false below some float and true
// from it on, and holds(hi). Widens its steps from a guess, so a close guess costs a few calls.
template <class Holds>
float FirstHolding(float lo, float hi, float guess, Holds&& holds) {
    // The search runs over OrderKey positions, where neighbouring floats are neighbouring
    // integers, so it bisects over floats rather than real values. The keys are held in 64 bits so
    // that key + step cannot overflow.
    const std::uint64_t a = OrderKey(lo), b = OrderKey(hi);
    // A NaN guess starts from hi; any other guess is clamped into [lo, hi].
    const std::uint64_t g = guess != guess ? b : std::clamp<std::uint64_t>(OrderKey(guess), a, b);
    auto at = [](std::uint64_t k) { return FromOrderKey(std::uint32_t(k)); };
    std::uint64_t no, yes;   // holds(at(yes)); not holds(at(no)) unless no + 1 == a
    // From the guess the steps double (1, 2, 4, ...), downward while holds stays true or upward
    // while it is false, until the boundary is bracketed. If lo is reached while holds is true, lo
    // is returned.
    if (holds(at(g))) {
        yes = g;
        for (std::uint64_t step = 1;; step *= 2) {
            if (yes == a) return at(a);
            const std::uint64_t k = yes - std::min(step, yes - a);
            if (!holds(at(k))) {
                no = k;
                break;
            }
            yes = k;
        }
    } else {
        no = g;
        for (std::uint64_t step = 1;; step *= 2) {
            // The min with b - no keeps k at or below hi, and since holds(hi) is true the upward
            // walk ends there at the latest.
            const std::uint64_t k = no + std::min(step, b - no);
            if (holds(at(k))) {
                yes = k;
                break;
            }
            no = k;
        }
    }
    // Bisection narrows the bracket until the keys are adjacent, and yes is then the first float
    // that holds.
    while (yes - no > 1) {
        const std::uint64_t mid = no + (yes - no) / 2;
        (holds(at(mid)) ? yes : no) = mid;
    }
    return at(yes);
}

}   // namespace

// limits_ starts with -inf in slot kNear, so every non-NaN x falls in some interval. outside_ is
// the slot for angles beyond the bins.
AngleChangeBins::AngleChangeBins(const HistogramAccumulator& acc)
    : acc_(acc), outside_(std::max(acc.Bins(), 0)), limits_{-std::numeric_limits<float>::infinity()}, slots_{kNear} {
    // The right-angle case never forms x, so its slot is taken once, here, from acc.Bin.
    rightAngleSlot_ = SlotOf(acc.Bin(1.5707964f));
    const float size = acc.BinSize(), origin = acc.Origin();
    const int nBins = acc.Bins();
    // With unusable bins only the table is filled. The single -inf limit is kNear, so Fine
    // resolves every x with the arctangent.
    if (!(size > 0) || !std::isfinite(size) || !std::isfinite(origin) || nBins <= 0) {
        FillCoarse();   // every x goes to the arctangent
        return;
    }
    // The angles' ranks: -1 below the bins, the bin, nBins above; they never fall as the angle grows.
    const float top = 1.5707964f;   // the greatest angle the arctangent gives (π/2 rounded up)
    const float inf = std::numeric_limits<float>::infinity();
    // Ranks never fall as the angle grows, which the search in FirstHolding requires.
    auto rank = [&](float a) {
        const int bin = acc.Bin(a);
        return bin >= 0 ? bin : a - origin < 0 ? -1 : nBins;
    };
    auto slotOf = [&](int r) { return r >= 0 && r < nBins ? r : outside_; };
    // Only the ranks from that of -π/2 to that of π/2 can occur, so each change of rank in that
    // span is visited once.
    const int first = rank(-top), last = rank(top);
    slots_[0] = slotOf(first);
    for (int r = first + 1; r <= last; ++r) {
        // The smallest angle of rank r.
        const double guess = r == 0 ? double(origin) - size : double(origin) + double(r) * size;
        // The search calls acc.Bin itself, so the float angle where rank r begins carries the
        // rounding of Bin.
        const float angle = FirstHolding(-top, top, float(std::clamp(guess, -double(top), double(top))),
                                         [&](float a) { return rank(a) >= r; });
        // Below x = lower, the arctangent lies more than 4 units in the last place below that angle, from
        // x = upper on more than 4 above it: a result within 4 units falls below, or reaches, that angle.
        const double margin = 4.0 * (double(std::nextafter(std::fabs(angle), inf)) - std::fabs(angle));
        const double below = double(angle) - margin, above = double(angle) + margin;
        auto xGuess = [](double a) {
            return float(std::tan(std::clamp(a, -std::numbers::pi / 2, std::numbers::pi / 2)));
        };
        // lower is the first x whose double-precision arctangent reaches angle - margin; the near
        // zone starts there.
        const float lower =
            FirstHolding(-inf, inf, xGuess(below), [&](float x) { return std::atan(double(x)) >= below; });
        // A new kNear interval opens at lower, unless lower falls before the last limit because
        // the previous zone has not yet ended.
        if (lower >= limits_.back()) limits_.push_back(lower), slots_.push_back(kNear);
        else slots_.back() = kNear;                  // the zones of two angles meet: one zone
        // Every later rank's angle would lie inside this zone, which runs to +inf, so the loop
        // stops.
        if (std::atan(double(inf)) < above) break;   // no x beyond the zone: near up to +inf
        const float upper =
            FirstHolding(-inf, inf, xGuess(above), [&](float x) { return std::atan(double(x)) >= above; });
        // From upper up to the next zone, x certainly has rank r, so the interval takes r's slot
        // (outside_ beyond the bins).
        limits_.push_back(upper), slots_.push_back(slotOf(r));
    }
    // The cells are classified by the finished limits, so the table is filled last.
    FillCoarse();
}

void AngleChangeBins::FillCoarse() {
    // Cells in ascending order, the limits walked alongside: a cell inside one interval of a bin takes it.
    coarse_.assign(std::size_t(1) << (32 - kCoarseShift), kNear);
    // Keys below this and above most are NaNs; clamping each cell to the range skips them.
    const std::uint32_t least = OrderKey(-std::numeric_limits<float>::infinity());
    const std::uint32_t most = OrderKey(std::numeric_limits<float>::infinity());
    std::size_t i = 0;
    for (std::size_t c = 0; c < coarse_.size(); ++c) {
        const std::uint32_t from = std::max(std::uint32_t(c << kCoarseShift), least);
        const std::uint32_t to = std::min(std::uint32_t(((c + 1) << kCoarseShift) - 1), most);
        if (from > to) continue;   // NaN only
        const float lo = FromOrderKey(from), hi = FromOrderKey(to);
        while (i + 1 < limits_.size() && limits_[i + 1] <= lo) ++i;
        std::size_t j = i;
        while (j + 1 < limits_.size() && limits_[j + 1] <= hi) ++j;
        // A cell that crosses any limit stays kNear, and Fine resolves each of its x one by one.
        if (i == j) coarse_[c] = slots_[i];
    }
}

int AngleChangeBins::Fine(float x) const {
    if (x != x) return outside_;   // NaN angle: in no bin
    // upper_bound minus one gives the last limit at or below x. limits_[0] = -inf keeps the index
    // at 0 or above for every non-NaN x.
    const std::size_t i = std::size_t(std::upper_bound(limits_.begin(), limits_.end(), x) - limits_.begin()) - 1;
    // In a near interval the angle comes from the same float std::atan that AngleChange uses,
    // binned by acc.
    return slots_[i] == kNear ? SlotOf(acc_.Bin(std::atan(x))) : slots_[i];
}

// These are the steps of Slot, with the table and the right-angle slot held in locals. slopes must
// hold n + ahead entries, and counts must hold nBins + 1.
void AngleChangeBins::CountPairs(const float* slopes, long long n, long long ahead, std::int64_t* counts) const {
    const std::int32_t* const coarse = coarse_.data();   // held apart from the counts written
    const int rightAngle = rightAngleSlot_;
    for (long long i = 0; i < n; ++i) {
        const float m1 = slopes[i], m2 = slopes[i + ahead];
        const float p = m1 * m2;
        int slot;
        if (p == -1.0f) {
            slot = rightAngle;
        } else {
            const float x = (m1 - m2) / (1 + p);
            slot = coarse[OrderKey(x) >> kCoarseShift];
            if (slot == kNear) slot = Fine(x);
        }
        // Angles beyond the bins land in counts[nBins], so no branch is needed.
        ++counts[slot];
    }
}

HistogramAccumulator AngleChangeHistogram(HistogramAccumulator acc, const SPOT* tracks, int n, int velStep,
                                          bool independentPairs) {
    if (velStep < 1) return acc;
    // Example: velStep 3 with independent pairs gives stride 3 and ahead 1, so slopes k and k + 1
    // are the steps from j and j + 3. Without independent pairs it gives stride 1 and ahead 3.
    const long long stride = independentPairs ? velStep : 1, ahead = velStep / stride;
    const AngleChangeBins bins(acc);
    const std::vector<int> starts = TrackBlocks(tracks, n);
    struct alignas(64) Worker {   // apart from the other workers' counts (no shared cache lines)
        std::vector<std::int64_t> counts;
        long long n = 0;
        std::vector<float> slopes;
    };
    // Each worker gets nBins + 1 counters. AddCounts never reads the extra one, but its angles
    // still count in n.
    std::vector<Worker> workers(std::size_t(WorkerThreads()),
                                Worker{std::vector<std::int64_t>(std::size_t(acc.Bins()) + 1, 0), 0, {}});
    ForBlocks(int(starts.size()) - 1, int(workers.size()), [&](int b, int w) {
        Worker& own = workers[std::size_t(w)];
        for (int i = starts[std::size_t(b)]; i < starts[std::size_t(b) + 1]; ++i) {
            const SPOT& t = tracks[i];
            // Example: len 10 and velStep 3 give end 3, so stride 1 yields 3 angles (j = 0, 1, 2)
            // and stride 3 yields (3 - 1) / 3 + 1 = 1.
            const long long end = (long long)t.len - 2LL * velStep - 1;   // angles from points j < end
            if (!t.selected || !t.X || !t.Y || end <= 0) continue;
            // The slope of each step starting at a multiple of the stride, formed once: angle k is
            // the change from step k to step k + ahead.
            const long long angles = (end - 1) / stride + 1;
            // angles + ahead slopes make the last pair's later slope exist. Each worker reuses one
            // buffer for all its tracks.
            own.slopes.resize(std::size_t(angles + ahead));
            for (long long k = 0; k < angles + ahead; ++k) {
                const long long j = k * stride;
                own.slopes[std::size_t(k)] = StepSlope(t.X[j + velStep] - t.X[j], t.Y[j + velStep] - t.Y[j]);
            }
            bins.CountPairs(own.slopes.data(), angles, ahead, own.counts.data());
            own.n += angles;
        }
    });
    // Counts are combined only after every block is done, and no sum is added.
    for (const Worker& w : workers) acc.AddCounts(w.counts.data(), w.n);
    return acc;
}

// Example: 2.71828 gives 2718.28, truncated to 2718, which is 2.718; -1.2349 gives -1.234.
double CutTo3(double v) { return std::trunc(v * 1000) * 0.001; }

float FloatingOriginOf(const float* values, int n, float binSize) {
    // Starting at 0 gives origin 0 for data with no negative values. std::min(least, NaN) returns
    // least, so NaN values are skipped.
    float least = 0;
    for (int i = 0; i < n; ++i) least = std::min(least, values[i]);
    return FloatingOrigin(least, binSize);
}

namespace {

// Frame k lies among frames 0 .. frames-1.
bool InFrames(long long k, int frames) { return k >= 0 && k < frames; }

}   // namespace

PointIntensities PointIntensityHistogram(const SPOT* tracks, int n, const FrameSpan* window, float binSize, int nBins,
                                         bool percent, float* hist) {
    // The walk is one lambda, so the second pass for the SD visits the same points in the same
    // order as the histogram.
    auto forEachPoint = [&](auto&& use) {
        for (int i = 0; i < n; ++i) {
            const SPOT& t = tracks[i];
            if (!t.selected || !t.I) continue;
            for (int j = 0; j < t.len; ++j) {
                const long long frame = (long long)t.first + j;
                // The window includes both ends. frame is a long long, so first + j cannot
                // overflow int.
                if (window && (frame < window->from || frame > window->to)) continue;
                use(t.I[j]);
            }
        }
    };
    HistogramAccumulator acc(binSize, 0, nBins);
    forEachPoint([&](float v) { acc.Add(v); });
    PointIntensities r;
    r.n = acc.Count();
    r.mean = acc.Finish(hist, percent);
    double dev = 0;
    // The deviations are taken about the histogram's mean, which sums only binned values but
    // divides by every point.
    forEachPoint([&](float v) { dev += (r.mean - v) * (r.mean - v); });
    r.sd = r.n > 0 ? std::sqrt(dev / double(r.n)) : 0.0;
    return r;
}

BinnedMeans<double> IntensityPerFrame(const SPOT* tracks, int n, bool fromZero, int nFrames) {
    return MeansPerBin<double>(nFrames, true, [&](auto&& add) {
        for (int i = 0; i < n; ++i) {
            const SPOT& t = tracks[i];
            if (!t.selected || !t.I) continue;
            // fromZero puts the first point of every track in frame 0; InFrames drops points
            // before frame 0 or at nFrames and beyond.
            const long long s = fromZero ? 0 : t.first;
            for (int j = 0; j < t.len; ++j)
                if (InFrames(s + j, nFrames)) add(int(s + j), t.I[j]);
        }
    });
}

float StepSpeedOrigin(const SPOT* tracks, int n, const StepSpeedRule& rule, float binSize) {
    float smallest = 0;
    // Unsigned speeds are never negative, so the pass is skipped and FloatingOrigin(0) gives 0.
    if (rule.signedX) {
        // Each range of up to 1024 tracks keeps its own least, starting at 0, and these are merged
        // below.
        const auto mins = MapRanges(0, n, 1024, 0.0f, [&](int from, int to, float& least) {
            for (int i = from; i < to; ++i)
                if (tracks[i].selected) ForEachStepSpeed(tracks[i], rule, [&](float v) { least = std::min(least, v); });
        });
        for (float m : mins) smallest = std::min(smallest, m);
    }
    return FloatingOrigin(smallest, binSize);
}

HistogramAccumulator StepSpeedHistogram(const SPOT* tracks, int n, const StepSpeedRule& rule, float binSize,
                                        float origin, int nBins) {
    return HistogramInTrackOrder(binSize, origin, nBins, tracks, n,
                                 [&](const SPOT& t, auto&& use) { ForEachStepSpeed(t, rule, use); });
}

SpeedsOverTime SpeedPerFrame(const SPOT* tracks, int n, int velStep, double dt, bool fromZero, int nFrames) {
    SpeedsOverTime r;
    r.perFrame = MeansPerBin<double>(nFrames, false, [&](auto&& add) {   // one pass
        for (int i = 0; i < n; ++i) {
            const SPOT& t = tracks[i];
            if (!t.selected) continue;
            const long long s = fromZero ? 0 : t.first;
            // With stride 1, the step starting at point j belongs to frame s + j.
            ForEachStep(t, velStep, 1, [&](int j, float dX, float dY) {
                if (!InFrames(s + j, nFrames)) return;
                const float v = StepSpeed(dX, dY, dt);
                add(int(s + j), v);
                // all sees only the steps that pass the frame check.
                r.all.Add(v);
            });
        }
    });
    return r;
}

SpeedsByIntensity SpeedPerIntensityBin(const SPOT* tracks, int n, double binSize, int nBins) {
    SpeedsByIntensity r;
    for (int i = 0; i < n; ++i)
        if (tracks[i].selected) r.topIntensity = std::max(r.topIntensity, tracks[i].intens);
    auto binOf = [&](const SPOT& t) { return BinIndex(double(t.intens) / binSize, nBins); };
    r.perBin = MeansPerBin<double>(nBins, true, [&](auto&& add) {
        for (int i = 0; i < n; ++i) {
            const SPOT& t = tracks[i];
            if (!t.selected) continue;
            // The bin is intens / binSize; tracks whose intensity falls outside the bins add
            // nothing.
            if (const auto k = binOf(t)) add(*k, t.vel);
        }
    });
    // A second pass in track order fills speeds with exactly the tracks that were binned.
    for (int i = 0; i < n; ++i)
        if (tracks[i].selected && binOf(tracks[i])) r.speeds.Add(tracks[i].vel);
    return r;
}

RatiosBySpeed RedRatioPerSpeedBin(const SPOT* tracks, int n, int velStep, double dt, double binSize, int nBins) {
    RatiosBySpeed r;
    r.perBin = MeansPerBin<double>(nBins, false, [&](auto&& add) {   // one pass
        for (int i = 0; i < n; ++i) {
            const SPOT& t = tracks[i];
            if (!t.selected || !t.iRed) continue;
            ForEachStep(t, velStep, 1, [&](int j, float dX, float dY) {
                const float v = StepSpeed(dX, dY, dt);
                float ratio = 0;
                for (int p = j; p < j + velStep; ++p) {
                    // A single point below -10 drops the whole step before it is counted in
                    // redSteps.
                    if (t.iRed[p] < -10) return;
                    ratio += t.iRed[p];
                }
                ratio /= float(velStep);
                // redSteps counts every step with red at all its points, before the speed limit
                // and the bin check.
                ++r.redSteps;
                if (v > 0.5f) return;
                const auto k = BinIndex(double(v) / binSize, nBins);
                if (!k) return;
                add(*k, ratio);
                r.speeds.Add(v);
            });
        }
    });
    return r;
}

double FitGaussCentre(const float* x, const float* hist, int peakBins, int sumLast, double area, double sigma,
                      double binSize, float* curve, int curveBins, int nBins) {
    // Bounds are clamped to nBins so the loops stay inside x, hist and curve. A negative sumLast
    // leaves every residual 0, so nothing scores.
    peakBins = std::clamp(peakBins, 0, nBins);
    sumLast = std::min(sumLast, nBins - 1);
    curveBins = std::clamp(curveBins, 0, nBins);
    float peak = 0, xPeak = 0;
    // Strict > keeps the first of equal peaks. With no bin above 0, xPeak stays 0 and the range
    // below is empty.
    for (int i = 0; i < peakBins; ++i)
        if (hist[i] > peak) {
            peak = hist[i];
            xPeak = x[i];
        }
    double best = 0;
    float bestScore = 0;
    // Example: xPeak 4 tries centres 2, 2 + binSize/2, and so on, while they stay below 6.
    const double from = double(xPeak) - double(xPeak) / 2, to = double(xPeak) + double(xPeak) / 2;
    if (binSize > 0 && std::isfinite(from) && std::isfinite(to)) {
        // Candidates by index, so a step below float resolution cannot stall the search.
        for (long long c = 0;; ++c) {
            const double x0 = from + double(c) * binSize / 2;
            if (!(x0 < to)) break;
            float r = 0;
            for (int i = 0; i <= sumLast; ++i) {
                const float d = float(hist[i] - area * Gauss(double(x[i]) - x0, sigma));
                r += d * d;
            }
            if (r > 0) {
                // A smaller residual scores higher, and strict > keeps the first of equal scores.
                const float score = 1000 / r;
                if (score > bestScore) {
                    bestScore = score;
                    best = x0;
                }
            }
        }
    }
    // When nothing scored, best stays 0 and the curve is centred at 0.
    for (int i = 0; i < nBins; ++i) curve[i] = i < curveBins ? float(area * Gauss(double(x[i]) - best, sigma)) : 0.0f;
    return best;
}

}   // namespace glidex
