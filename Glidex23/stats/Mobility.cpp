/*
 * Mobility statistics over a table of SPOT tracks, most of them over the tracks whose selected
 * flag is set. The per-lag and per-frame averages run two passes over the tracks: the first sums
 * values to get the means, and the second sums squared deviations from those means. ExpDecayTau
 * and FitDlatToDistance each fit one parameter by stepping a float grid and keeping the first
 * least error. MsdSlopesOfSelected spreads the tracks over workers in chunks, and each worker
 * calls MsdLogLogSlope, whose x side is cached per thread.
 */
#include "stats/Mobility.h"

#include "measures/KeptMsdOps.h"
#include "measures/Measures.h"
#include "stats/TrackThreads.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glidex {

namespace {
constexpr int kLags = 10000;   // lags 0 .. 9999

// Straight-line distance of point k from point 0; k must be below len.
float Distance_um(const SPOT& t, int k) {
    const float dx = t.X[k] - t.X[0], dy = t.Y[k] - t.Y[0];
    return std::sqrt(dx * dx + dy * dy);
}
}   // namespace

double ExpDecayTau(const float* x, const float* y, float* fit, int n) {
    float A = -10000, m = 1e12f;
    int p = 0;
    // The >= moves p to a later equal maximum, so the last peak wins; point n-1 takes part in
    // neither the peak nor the minimum.
    for (int i = 0; i + 1 < n; ++i) {
        if (y[i] >= A) {
            A = y[i];
            p = i;
        }
        m = std::min(m, y[i]);
    }
    // Fewer than 7 points from the peak to the end leave too little decay to fit.
    if (n - p < 7) return 0;
    const float x0 = x[p];
    // half is measured from 0, not from m: a peak of 10 and a minimum of 2 give 4, and h is the
    // first point whose y is nearest 4.
    const float half = (A - m) / 2;
    float best = 1e14f;
    int h = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const float d = std::fabs(half - y[i]);
        if (d < best) {
            best = d;
            h = i;
        }
    }
    const float xh = x[h];
    // xh scales the whole tau grid, so zero, a negative value or NaN would give an empty or
    // backwards grid.
    if (!(xh > 0)) return 0;

    std::vector<float> trial(std::size_t(n), 0.0f);
    double bestErr = 1e17;
    float bestTau = 0;
    // With xh = 2 the grid runs tau = 0.4, 0.42, … up to 6, about 280 trials.
    const float step = 0.01f * xh, end = 3 * xh;
    for (float tau = 0.2f * xh; tau <= end;) {
        for (int k = p; k < n; ++k) trial[std::size_t(k)] = float(A * std::exp(-(x[k] - x0) / tau));
        const double err = LeastSq(y, trial.data(), p, n);
        // The strict < keeps the first tau on ties.
        if (err < bestErr) {
            bestErr = err;
            bestTau = tau;
        }
        const float next = tau + step;
        // Stops the loop if adding step no longer changes tau in single precision, which would
        // otherwise loop forever.
        if (next == tau) break;
        tau = next;
    }
    if (!(bestTau > 0)) return 0;
    for (int k = 0; k < p; ++k) fit[k] = A;
    for (int k = p; k < n; ++k) fit[k] = float(A * std::exp(-(x[k] - x0) / bestTau));
    return bestTau;
}

namespace {
// ln lag and weight 10000 / lag for lags 0 .. kLags-1, formed once.
struct LagTable {
    std::vector<float> ln, weight;
    // Index 0 stays 0 in both tables; lag 1 gets ln 0 and weight 10000, and lag 4 gets weight
    // 2500.
    LagTable() : ln(kLags, 0.0f), weight(kLags, 0.0f) {
        for (int i = 1; i < kLags; ++i) {
            ln[std::size_t(i)] = float(std::log(double(i)));
            weight[std::size_t(i)] = float(10000.0 / i);
        }
    }
};
}   // namespace

std::optional<double> MsdLogLogSlope(const float* msd_um2, int len, int w) {
    static const LagTable lags;
    // The x side of the fit over every lag 3 .. last, by last: the same for every track with all its
    // MSD above 0, so each thread forms it once per last.
    thread_local std::vector<std::optional<WeightedX>> allLags;
    // With len 40 and w 30, last = min(19, 29) = 19, so lags 3 .. 19 are tried.
    const int last = std::min(len / 2 - 1, w - 1);
    float lx[kLags], ly[kLags], wt[kLags];
    int m = 0;
    for (int i = 3; i <= last && i < kLags; ++i) {
        // A lag whose MSD is 0 or less, or NaN, is left out because its log is undefined.
        if (!(msd_um2[i] > 0)) continue;
        lx[m] = lags.ln[std::size_t(i)];
        ly[m] = float(std::log(double(msd_um2[i])));
        wt[m] = lags.weight[std::size_t(i)];
        ++m;
    }
    if (m < 2) return std::nullopt;
    // A skipped lag changes the x side, so it is formed fresh: in the example above, any m other
    // than 17. When last reaches kLags the loop stops early and m never equals last - 2.
    if (m != last - 2) return LinRegWeightY(LinRegWeightX(lx, wt, m), lx, ly, wt, nullptr, m).slope;
    // The slot for a given last is filled by the first track with no skipped lags and is reused
    // after that.
    if (allLags.size() <= std::size_t(last)) allLags.resize(std::size_t(last) + 1);
    std::optional<WeightedX>& wx = allLags[std::size_t(last)];
    if (!wx) wx = LinRegWeightX(lx, wt, m);
    return LinRegWeightY(*wx, lx, ly, wt, nullptr, m).slope;
}

float FarthestFromStart_um(const SPOT& t) {
    float far = 0;
    for (int k = 1; k < t.len; ++k) far = std::max(far, Distance_um(t, k));
    return far;
}

DistanceFromStart MeanDistanceFromStart_um(const SPOT* tracks, int n, float* mean, float* sd, float* count) {
    std::fill(mean, mean + kLags, 0.0f);
    std::fill(sd, sd + kLags, 0.0f);
    std::fill(count, count + kLags, 0.0f);
    std::vector<double> sum(kLags, 0.0), dev(kLags, 0.0);
    for (int i = 0; i < n; ++i) {
        const SPOT& t = tracks[i];
        if (!t.selected) continue;
        const int end = std::min(t.len, kLags);
        for (int k = 1; k < end; ++k) {
            sum[std::size_t(k)] += Distance_um(t, k);
            count[k] += 1;
        }
    }
    DistanceFromStart r;
    // A track reaching lag k also reaches every smaller lag, so K is the last lag with a count and
    // every count below K is above 0, which the sd division relies on.
    for (int k = 1; k < kLags; ++k)
        if (count[k] > 0) {
            mean[k] = float(sum[std::size_t(k)] / count[k]);
            r.K = k;
        }
    for (int i = 0; i < n; ++i) {
        const SPOT& t = tracks[i];
        if (!t.selected) continue;
        const int end = std::min(t.len, kLags);
        for (int k = 1; k < end; ++k) {
            const double d = Distance_um(t, k) - mean[k];
            dev[std::size_t(k)] += d * d;
        }
    }
    for (int k = 1; k < r.K; ++k) sd[k] = float(std::sqrt(dev[std::size_t(k)] / count[k]));
    return r;
}

float DiffusionDistance_um(double D, int k, double lagTime) { return float(std::sqrt(4.0 * D * k * lagTime)); }

void DiffusionDistancePerLag_um(double D, double lagTime, int from, int to, float* dist) {
    for (int k = from; k < to; ++k) dist[k] = DiffusionDistance_um(D, k, lagTime);
}

void SemPerLag(const float* sd, const float* count, int from, int to, float* sem) {
    for (int k = from; k < to; ++k) sem[k] = float(sd[k] / std::sqrt(double(count[k])));
}

double FitDlatToDistance(const float* mean, const float* count, int K, double lagTime, double averDlat) {
    float best = 0;
    double bestErr = 1e9;
    // With averDlat 0.5, D = 0, 0.01, … below 1, about 100 trials; averDlat <= 0 makes end <= 0,
    // so no trial runs and 0 is returned.
    const float step = float(0.02 * averDlat), end = float(2 * averDlat);
    for (float D = 0; D < end;) {
        float err = 0;
        // Lags below 3 do not count, and each lag's squared miss is weighted by the number of
        // tracks that reached it.
        for (int k = 3; k < K; ++k) {
            const float d = DiffusionDistance_um(D, k, lagTime) - mean[k];
            err += count[k] * d * d;
        }
        if (err < bestErr) {
            bestErr = err;
            best = D;
        }
        const float next = D + step;
        if (next == D) break;
        D = next;
    }
    return best;
}

// 0.2999999 s at 0.1 s per frame rounds to frame 3 instead of truncating to 2.
double FrameOfTime(double time_s, double dTime_s) { return std::round(time_s / dTime_s); }

int MobilityFrames(double maxTime_s, double dTime_s) {
    const double T = FrameOfTime(maxTime_s, dTime_s);
    // 12 s at 0.5 s gives 24; 1 s at 0.5 s gives 2, which is raised to 4.
    return T >= 4 && T <= 100000 ? int(T) : T > 100000 ? 100000 : 4;
}

MobilityOverTime MeanMobilityPerInterval(const SPOT* tracks, int n, double dTime, int T, float* mean, float* sem,
                                         float* cnt) {
    std::vector<double> sum(std::size_t(T) + 5, 0.0), dev(std::size_t(T) + 5, 0.0);
    std::fill(mean, mean + T + 5, 0.0f);
    std::fill(sem, sem + T + 5, 0.0f);
    std::fill(cnt, cnt + T + 5, 0.0f);
    // A point whose frame falls outside 0 .. T-1 gives -1 and is skipped in both passes.
    auto indexOf = [&](const SPOT& t, int j) {
        const double q = FrameOfTime(t.time[j], dTime);
        return q >= 0 && q < T ? int(q) : -1;
    };
    for (int i = 0; i < n; ++i) {
        const SPOT& t = tracks[i];
        if (!t.selected) continue;
        for (int j = 0; j < t.len; ++j)
            if (const int k = indexOf(t, j); k >= 0) {
                sum[std::size_t(k)] += t.mob[j];
                cnt[k] += 1;
            }
    }
    MobilityOverTime r;
    r.T = T;
    for (int k = 0; k < T; ++k) {
        if (cnt[k] > 0) mean[k] = float(sum[std::size_t(k)] / cnt[k]);
        if (cnt[k] > 1) r.lastBin = k;
    }
    for (int i = 0; i < n; ++i) {
        const SPOT& t = tracks[i];
        if (!t.selected) continue;
        for (int j = 0; j < t.len; ++j)
            if (const int k = indexOf(t, j); k >= 0) {
                const double d = double(mean[k]) - t.mob[j];
                dev[std::size_t(k)] += d * d;
            }
    }
    for (int k = 0; k < T; ++k)
        if (cnt[k] > 0) sem[k] = float(std::sqrt(dev[std::size_t(k)] / cnt[k]) / std::sqrt(double(cnt[k])));
    return r;
}

DlatPerBin MeanDlatPerBin(const SPOT* tracks, int n, bool byIntensity, double intBin) {
    DlatPerBin r;
    auto binOf = [&](const SPOT& t) {
        // By intensity, intens 250 with intBin 100 gives 2.5 and goes to bin 2; by length, a
        // 37-point track goes to bin 37.
        const double q = byIntensity ? double(t.intens) / intBin : double(t.len);
        return q >= 0 && q < kDlatBins ? int(q) : -1;
    };
    for (int i = 0; i < n; ++i)
        if (tracks[i].selected) {
            r.topIntensity = std::max(r.topIntensity, tracks[i].intens);
            r.longest = std::max(r.longest, tracks[i].len);
        }
    r.bins = MeansPerBin<float>(kDlatBins, true, [&](auto&& add) {
        for (int i = 0; i < n; ++i)
            if (tracks[i].selected)
                if (const int k = binOf(tracks[i]); k >= 0) add(k, tracks[i].Dlat);
    });
    return r;
}

std::vector<double> MsdSlopesOfSelected(SPOT* tracks, int n, const GlidexSettings& s) {
    const std::vector<std::vector<double>> parts =
        MapRanges(0, n, 2048, std::vector<double>(), [&](int begin, int end, std::vector<double>& out) {
            std::vector<float> scratchMsd(kTimeTable), scratchDl(kTimeTable);
            for (int i = begin; i < end; ++i) {
                SPOT& t = tracks[i];
                if (!t.selected) continue;
                // The length is capped before MsdLogLogSlope halves it, while the window is still
                // taken from the full length.
                const int L = std::min(t.len, 9999);
                const float* m = MsdPerLagOf(t, s, scratchMsd.data(), scratchDl.data());
                if (!m) continue;
                if (const auto slope = MsdLogLogSlope(m, L, MsdWindowPoints(t.len))) out.push_back(*slope);
            }
        });
    std::vector<double> slopes;
    for (const std::vector<double>& part : parts) slopes.insert(slopes.end(), part.begin(), part.end());
    return slopes;
}

int FarthestFromStartOfSelected_um(const SPOT* tracks, int n, float* out, int cap) {
    int k = 0;
    // Stops once cap values are written, so later selected tracks are dropped.
    for (int i = 0; i < n && k < cap; ++i)
        if (tracks[i].selected) out[k++] = FarthestFromStart_um(tracks[i]);
    return k;
}

}   // namespace glidex
