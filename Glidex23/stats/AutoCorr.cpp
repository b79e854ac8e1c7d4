/*
 * Builds histograms of the differences between every pair of values of a series, the complex FFT
 * of the step view, and the four-Gaussian grid fit. The pair loops are quadratic, so above about
 * two million pairs a call splits them over threads. Each worker counts into its own 32-bit lanes
 * and flushes them into its own 64-bit partial counts. The partials are then added in worker
 * order, so the integer results do not depend on the thread count. The fit spreads each level's
 * (s, σs, σn) triplets over workers and merges their best combinations in triplet order, so the
 * chosen parameters match those of a single nested loop.
 */
#include "stats/AutoCorr.h"

#include "measures/Measures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace glidex {

namespace {

// A positive request is used as given; otherwise the machine's thread count is used, with 0
// (unknown) raised to 1 and anything above 8 lowered to 8.
int Workers(int threads) {
    if (threads > 0) return threads;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// fn(worker) on `workers` threads (the calling one included).
template <class Fn>
void RunWorkers(int workers, Fn fn) {
    // Worker 0 always runs on the calling thread, so one worker spawns nothing; the others get
    // their index as argument and are all joined before returning, which lets fn capture locals by
    // reference.
    if (workers <= 1) {
        fn(0);
        return;
    }
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(fn, w);
    fn(0);
    for (std::thread& t : pool) t.join();
}

// Counts of one worker in four lanes (neighbouring pairs often share a bin; separate lanes keep their
// increments independent), 32 bits wide and flushed into the 64-bit counts before they could overflow.
struct Lanes {
    // 4 lanes × 2000 bins × 4 bytes = 32000 bytes per Lanes; the workers hold it through
    // make_unique.
    std::uint32_t c[4][kStepBins] = {};
    long long pending = 0;   // pairs counted since the last flush
    void Flush(std::int64_t* counts) {
        for (auto& lane : c)
            for (int k = 0; k < kStepBins; ++k) {
                counts[k] += lane[k];
                lane[k] = 0;
            }
        pending = 0;
    }
    // Makes room for `more` pairs.
    void Reserve(long long more, std::int64_t* counts) {
        // No single counter can exceed pending, so keeping pending at most 2^31 − 1 keeps every
        // 32-bit counter from wrapping.
        if (pending + more > 0x7fffffffLL) Flush(counts);
        pending += more;
    }
};

// Bin of one difference, or −1.
inline int PairBin(float diff, double bin, int lowestBin) {
    // Dividing in double and adding 1000 puts a difference of 0 at 1000; e.g. bin 5, diff 12 →
    // 1002.4 → bin 1002, diff −12 → 997.6 → bin 997.
    const double v = double(diff) / bin + 1000.0;
    // With lowestBin 0, values in (−1, 0) still pass and truncate to bin 0, so bin 0 spans two
    // units of v; with lowestBin > 0, anything below it is dropped.
    if (!(v < 2000.0) || (lowestBin > 0 ? v < double(lowestBin) : v <= -1.0)) return -1;   // also NaN
    return int(v);
}

// Pairs a < b with a = first, first + stride, …; counts into the lanes (flushed into counts when full).
long long CountRows(const float* d, int n, double bin, int lowestBin, Lanes& lanes, std::int64_t* counts, int first,
                    int stride) {
    long long pairs = 0;
    // Rows are interleaved by stride: worker w of W takes rows w, w + W, …, so the long early rows
    // and the short late ones are spread over all workers.
    for (int a = first; a < n - 1; a += stride) {
        // Row a holds n − 1 − a pairs (n = 5, a = 1: pairs (1,2), (1,3), (1,4)); all are reserved
        // before any is counted, so a flush never falls inside a row.
        lanes.Reserve(n - 1 - a, counts);
        const float da = d[a];
        for (int b = a + 1; b < n; ++b) {
            const int k = PairBin(d[b] - da, bin, lowestBin);
            if (k < 0) continue;
            ++lanes.c[b & 3][k];
            // Only pairs that land in a bin count towards the result.
            ++pairs;
        }
    }
    return pairs;
}

constexpr long long kPairsPerThread = 2000000;   // below this a second thread costs more than it saves

}   // namespace

long long CountPairDifferences(const float* d, int n, double bin, int lowestBin, std::int64_t* counts, int threads) {
    // Null data, fewer than two values, or a zero, NaN or infinite bin width return 0 and leave
    // counts untouched.
    if (!d || n < 2 || !(bin != 0) || !std::isfinite(bin)) return 0;
    // A lowestBin of 2000 therefore counts nothing; a negative one behaves as 0.
    lowestBin = std::clamp(lowestBin, 0, kStepBins);
    const long long work = (long long)n * (n - 1) / 2;
    // One worker per two million pairs, capped by Workers(threads): n = 3000 gives 4498500 pairs →
    // 2 workers.
    const int workers = int(std::clamp<long long>(work / kPairsPerThread, 1, Workers(threads)));
    std::vector<std::vector<std::int64_t>> part(static_cast<std::size_t>(workers),
                                                std::vector<std::int64_t>(kStepBins));
    std::vector<long long> pairs(static_cast<std::size_t>(workers));
    RunWorkers(workers, [&](int w) {
        auto lanes = std::make_unique<Lanes>();
        std::int64_t* out = part[std::size_t(w)].data();
        // Each worker writes only its own part and pairs entries, so the workers share nothing
        // they write.
        pairs[std::size_t(w)] = CountRows(d, n, bin, lowestBin, *lanes, out, w, workers);
        // Counts still held in the lanes are moved out before the worker's partial is read.
        lanes->Flush(out);
    });
    long long total = 0;
    // These are integer additions, so summing the partials in worker order gives the same counts
    // for any number of workers.
    for (int w = 0; w < workers; ++w) {
        total += pairs[std::size_t(w)];
        for (int k = 0; k < kStepBins; ++k) counts[k] += part[std::size_t(w)][std::size_t(k)];
    }
    return total;
}

void StepDistanceHistograms(const SPOT* tracks, int num, double bin, StepHistograms& h, int threads) {
    // The result is cleared first, unlike CountPairDifferences, which adds to its counts.
    std::fill(std::begin(h.p), std::end(h.p), 0);
    std::fill(std::begin(h.q), std::end(h.q), 0);
    h.pairs = 0;
    if (!tracks || num <= 0) return;
    long long work = 0;
    // Work is estimated as n² per selected track (about twice its pairs), with n capped at
    // kStepPoints.
    for (int i = 0; i < num; ++i)
        if (tracks[i].selected) {
            const long long n = std::clamp(tracks[i].len, 0, kStepPoints);
            work += n * n;
        }
    const int workers = int(std::clamp<long long>(work / kPairsPerThread, 1, Workers(threads)));
    std::vector<StepHistograms> part(static_cast<std::size_t>(workers));
    RunWorkers(workers, [&](int w) {
        std::vector<float> ax(kStepPoints), ay(kStepPoints);
        StepHistograms& out = part[std::size_t(w)];
        auto px = std::make_unique<Lanes>(), qx = std::make_unique<Lanes>();
        // Here tracks, not rows, are dealt round robin: worker w takes tracks w, w + workers, …;
        // its lanes persist across its tracks, and Reserve flushes them when needed.
        for (int i = w; i < num; i += workers) {
            const SPOT& t = tracks[i];
            // Tracks with missing coordinates or fewer than two points add nothing.
            if (!t.selected || !t.X || !t.Y || t.len < 2) continue;
            const int n = std::min(t.len, kStepPoints);
            const float x0 = t.X[0], y0 = t.Y[0];
            for (int k = 0; k < n; ++k) {
                // Distances are taken from the first point, so every value is ≥ 0, while a pair
                // difference can still be negative.
                ax[std::size_t(k)] = std::fabs(t.X[k] - x0) * 1000.0f;
                ay[std::size_t(k)] = std::fabs(t.Y[k] - y0) * 1000.0f;
            }
            // X differences skip bin 0 (lowestBin 1) and are the only ones added to pairs; Y
            // differences use bins 0 … 1999.
            out.pairs += CountRows(ax.data(), n, bin, 1, *px, out.p, 0, 1);
            CountRows(ay.data(), n, bin, 0, *qx, out.q, 0, 1);
        }
        px->Flush(out.p);
        qx->Flush(out.q);
    });
    for (const StepHistograms& s : part) {
        h.pairs += s.pairs;
        for (int k = 0; k < kStepBins; ++k) {
            h.p[k] += s.p[k];
            h.q[k] += s.q[k];
        }
    }
}

void FFT(float* a, int nn, int isign) {
    // Rejects null, nn < 1 and non-powers of two (nn & (nn − 1) is 0 only for powers of two).
    if (!a || nn < 1 || (nn & (nn - 1)) != 0) return;
    // n is the count of floats; real parts sit at odd indices 1, 3, …, each imaginary part right
    // after its real part.
    const int n = nn << 1;
    // Bit-reversed order.
    for (int i = 1, j = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(a[j], a[i]);
            std::swap(a[j + 1], a[i + 1]);
        }
        // j steps through the bit-reversed counterpart of i: subtracting halves of nn while j
        // exceeds them clears high bits, then adding m sets the next one; each pair is swapped
        // once, when j > i.
        int m = nn;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Butterflies of doubling span.
    for (int mmax = 2; n > mmax;) {
        const int istep = mmax << 1;
        // Each stage merges transforms of mmax/2 complex values; the sign of theta follows isign.
        const double theta = 6.28318530717959 / double(isign * mmax);
        const double half = std::sin(0.5 * theta);
        // wpr = cos θ − 1, written as −2·sin²(θ/2), so the recurrence w ← w + w·(wpr + i·wpi)
        // multiplies w by e^(iθ) while keeping small angles accurate.
        const double wpr = -2.0 * half * half, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            for (int i = m; i <= n; i += istep) {
                const int j = i + mmax;
                // Twiddle products are formed in double and rounded to float once per value before
                // the butterfly.
                const float tempr = float(wr * a[j] - wi * a[j + 1]);
                const float tempi = float(wr * a[j + 1] + wi * a[j]);
                a[j] = a[i] - tempr;
                a[j + 1] = a[i + 1] - tempi;
                a[i] += tempr;
                a[i + 1] += tempi;
            }
            const double w = wr;
            wr = w * wpr - wi * wpi + wr;
            wi = wi * wpr + w * wpi + wi;
        }
        // nn = 4 (n = 8): stages with mmax 2 and 4 run, then mmax 8 ends the loop.
        mmax = istep;
    }
}

void StepTransformInput(const float* p, float* buf) {
    // Reads p[500 … 999]; floats 1000 … 1029 stay zero.
    std::fill_n(buf, kStepFftBuffer, 0.0f);
    for (int m = 0; m < 500; ++m) buf[2 * m] = buf[2 * m + 1] = p[500 + m];
}

// ---------------------------------------------------------------------------------------------
// Four-Gaussian fit

namespace {

constexpr double kFitEndNm = 300;   // the error sum ends at the first point beyond this

// Trial values from `from` in steps of `step` while below `below`, held as floats (at most 64).
std::vector<float> Trials(double from, double step, double below) {
    std::vector<float> v;
    const float s = float(step);
    // Steps accumulate in float, so later trials can drift from from + k·step; e.g. from 65, step
    // 5, below 90 gives 65, 70, 75, 80, 85.
    for (float t = float(from); t < below && v.size() < 64; t += s) v.push_back(t);
    return v;
}

// The points the error sums: x ≥ 0, up to (not including) the first x > 300.
std::vector<int> FitPoints(const float* x, int n) {
    std::vector<int> pts;
    for (int i = 0; i < n; ++i) {
        // Because the loop stops at the first x > 300, points after it are left out even when
        // their x is smaller.
        if (x[i] > kFitEndNm) break;
        if (x[i] < 0) continue;
        pts.push_back(i);
    }
    return pts;
}

}   // namespace

double StepFitError(const float* y, const float* x, int n, float a0, float a1, float a2, float a3, float s,
                    float sigmaS, float sigmaN) {
    double err = 0;
    // Each squared residual is weighted by y, so a point with y = 0 adds nothing.
    for (int i : FitPoints(x, n)) {
        const float xi = x[i];
        const double f = a0 * Gauss(xi, sigmaN) + a1 * Gauss(s - xi, sigmaS) + a2 * Gauss(2.0f * s - xi, sigmaS) +
                         a3 * Gauss(3.0f * s - xi, sigmaS);
        const double d = y[i] - f;
        err += d * d * y[i];
    }
    return err;
}

StepFit MultiGaussFit(const float* y, const float* x, int n, const std::function<void(double)>& onLevel, int threads) {
    StepFit best;
    best.a0 = best.a1 = best.a2 = best.a3 = 50;
    best.s = 70;
    best.sigmaN = 30;
    best.sigmaS = 40;
    best.error = 1e12;
    // Null input or no points in range leave m = 0. Every error is then 0, so the first level
    // replaces the start values with its lowest trials, and later levels, unable to beat 0, keep
    // them.
    const std::vector<int> pts = (y && x && n > 0) ? FitPoints(x, n) : std::vector<int>{};
    const std::size_t m = pts.size();
    std::vector<double> yv(m);
    for (std::size_t i = 0; i < m; ++i) yv[i] = y[pts[i]];

    for (double h = 20; h > 1.01;) {
        h /= 2;
        if (onLevel) onLevel(h);
        // A copy, so the merge at the end of the level, which updates best, cannot move this
        // level's grids.
        const StepFit c = best;   // centres of this level
        // At h = 10: s trials run s − 10 … s + 15 in steps of 5 (6 values), each σ gets 5 trials
        // and each amplitude 9, giving 150 triplets of 6561 combinations each.
        const std::vector<float> sT = Trials(c.s - h, h / 2, c.s + 2 * h);
        const std::vector<float> ssT = Trials(c.sigmaS - 2 * h, h, c.sigmaS + 3 * h);
        const std::vector<float> snT = Trials(c.sigmaN - 2 * h, h, c.sigmaN + 3 * h);
        const std::vector<float> a0T = Trials(c.a0 - 4 * h, h, c.a0 + 5 * h);
        const std::vector<float> a1T = Trials(c.a1 - 4 * h, h, c.a1 + 5 * h);
        const std::vector<float> a2T = Trials(c.a2 - 4 * h, h, c.a2 + 5 * h);
        const std::vector<float> a3T = Trials(c.a3 - 4 * h, h, c.a3 + 5 * h);
        const std::size_t nS = sT.size(), nSs = ssT.size(), nSn = snT.size(), nA3 = a3T.size();
        // Triplet t encodes the (s, σs, σn) indices as (is·nSs + iss)·nSn + isn; e.g. nSs = nSn =
        // 5, t = 37 → is 1, iss 2, isn 2.
        const std::size_t triplets = nS * nSs * nSn;

        // Per (s, σs, σn), in loop order: the smallest error and the first combination reaching it.
        struct Local {
            double err = INFINITY;
            float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
            bool found = false;
        };
        // One entry per triplet, written only by the worker that owns t, so workers need no
        // locking.
        std::vector<Local> local(triplets);
        // Never more workers than triplets; unlike the histograms, there is no work threshold.
        const int workers = int(std::clamp<std::size_t>(triplets, 1, std::size_t(Workers(threads))));
        RunWorkers(workers, [&](int w) {
            std::vector<double> g0(m), g1(m), g2(m), g3(m), p1(m), p2(m), p0(m);
            std::vector<double> err(nA3);
            for (std::size_t t = std::size_t(w); t < triplets; t += std::size_t(workers)) {
                const float s = sT[t / (nSs * nSn)], ss = ssT[t / nSn % nSs], sn = snT[t % nSn];
                // The four Gaussians depend only on the triplet, so they are computed once and
                // reused for all amplitude combinations.
                for (std::size_t i = 0; i < m; ++i) {
                    const float xi = x[pts[i]];
                    g0[i] = Gauss(xi, sn);
                    g1[i] = Gauss(s - xi, ss);
                    g2[i] = Gauss(2.0f * s - xi, ss);
                    g3[i] = Gauss(3.0f * s - xi, ss);
                }
                Local& L = local[t];
                for (float a0 : a0T) {
                    // p0, p1 and p2 hold the running model without the a3 term, so each deeper
                    // loop adds one term instead of recomputing the sum.
                    for (std::size_t i = 0; i < m; ++i) p0[i] = a0 * g0[i];
                    for (float a1 : a1T) {
                        for (std::size_t i = 0; i < m; ++i) p1[i] = p0[i] + a1 * g1[i];
                        for (float a2 : a2T) {
                            for (std::size_t i = 0; i < m; ++i) p2[i] = p1[i] + a2 * g2[i];
                            std::fill(err.begin(), err.end(), 0.0);
                            // Points form the outer loop and a3 trials the inner one, so err[q]
                            // sums the points in the same order StepFitError uses for that a3.
                            for (std::size_t i = 0; i < m; ++i) {
                                const double yi = yv[i], pi = p2[i], gi = g3[i];
                                for (std::size_t q = 0; q < nA3; ++q) {
                                    const double d = yi - (pi + a3T[q] * gi);
                                    err[q] += d * d * yi;
                                }
                            }
                            for (std::size_t q = 0; q < nA3; ++q)
                                if (err[q] < L.err) {
                                    L.err = err[q];
                                    L.a0 = a0;
                                    L.a1 = a1;
                                    L.a2 = a2;
                                    L.a3 = a3T[q];
                                    L.found = true;
                                }
                        }
                    }
                }
            }
        });
        for (std::size_t t = 0; t < triplets; ++t) {
            const Local& L = local[t];
            // Triplets are merged in ascending t with strict <, so a tie goes to the earliest
            // triplet, as in one sequential loop; the best of earlier levels must be beaten, and a
            // NaN error never wins.
            if (!L.found || !(L.err < best.error)) continue;
            best.error = L.err;
            best.s = sT[t / (nSs * nSn)];
            best.sigmaS = ssT[t / nSn % nSs];
            best.sigmaN = snT[t % nSn];
            best.a0 = L.a0;
            best.a1 = L.a1;
            best.a2 = L.a2;
            best.a3 = L.a3;
        }
    }
    return best;
}

}   // namespace glidex
