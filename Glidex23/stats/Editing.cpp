/*
 * Edits the track table in place: drift averaged over all tracks is subtracted, points are
 * trimmed, filtered, rotated and rescaled, and tracks are dropped only by clearing `good` (and
 * sometimes `selected`). Most functions walk the tracks one at a time. RemeasureDlatAndSpeed and
 * RotateAllLeftToRight split the table into blocks through SharedOut, each worker with its own
 * scratch, and all workers are joined before they return. RemoveDuplicates works on local copies
 * of `good` and `intens`, finds pairs through a sorted grid of first points, and writes the flags
 * back only at the end.
 */
#include "stats/Editing.h"

#include "measures/KeptMsdOps.h"
#include "measures/Measures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace glidex {

void CorrectForDrift(SPOT* tracks, int n, double* driftX_um, double* driftY_um, float* count) {
    // The sums below add into these arrays, so earlier contents must be cleared first.
    std::fill(driftX_um, driftX_um + kDriftSteps, 0.0);
    std::fill(driftY_um, driftY_um + kDriftSteps, 0.0);
    std::fill(count, count + kDriftSteps, 0.0f);
    // Points j of a track that lie at frames from .. to - 1: j from max(0, from - first) to
    // min(len, to - first).
    auto within = [](const SPOT& t, std::int64_t from, std::int64_t to, std::int64_t len) {
        const std::int64_t f = t.first;
        return std::pair<std::int64_t, std::int64_t>(std::max<std::int64_t>(0, from - f), std::min(len, to - f));
    };
    for (int i = 0; i < n; ++i) {
        const SPOT& t = tracks[i];
        // The step count is len - 1 and start frames are clipped to 0 .. 9999: first = 9998 and
        // len = 5 give steps j = 0 and 1 only.
        const auto [j0, j1] = within(t, 0, kDriftSteps, std::int64_t(t.len) - 1);   // step j: j -> j + 1
        for (std::int64_t j = j0; j < j1; ++j) {
            const std::int64_t f = t.first + j;
            driftX_um[f] += double(float(t.X[j + 1] - t.X[j]));
            driftY_um[f] += double(float(t.Y[j + 1] - t.Y[j]));
            count[f] += 1;
        }
    }
    // Mean step of each frame, then cumulated: frame 0 has no drift.
    double cx = 0, cy = 0;
    // Example: mean steps of 0.2 at frame 0 and 0.1 at frame 1 give drift 0, 0.2 and 0.3 at frames
    // 0, 1 and 2. A frame with no steps has a sum of 0 and adds nothing.
    for (int f = 0; f < kDriftSteps; ++f) {
        double sx = driftX_um[f], sy = driftY_um[f];
        if (count[f] > 0) {
            sx /= count[f];
            sy /= count[f];
        }
        driftX_um[f] = cx;
        driftY_um[f] = cy;
        cx += sx;
        cy += sy;
    }
    driftX_um[kDriftSteps] = cx;
    driftY_um[kDriftSteps] = cy;

    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[i];
        // Here the full len is used and frames run to kDriftFrames, so the point that ends a step
        // from frame 9999 is corrected too.
        const auto [j0, j1] = within(t, 0, kDriftFrames, t.len);
        for (std::int64_t j = j0; j < j1; ++j) {
            t.X[j] = float(double(t.X[j]) - driftX_um[t.first + j]);
            t.Y[j] = float(double(t.Y[j]) - driftY_um[t.first + j]);
        }
    }
}

bool RemoveEnds(SPOT& t) {
    if (t.len < 3) return false;
    // Example: first = 4 and len = 5 become first = 5 and len = 3, with old points 1 .. 3 moved to
    // 0 .. 2. The guard keeps the increment from overflowing int.
    if (t.first < INT_MAX) ++t.first;
    t.len -= 2;
    for (int j = 0; j < t.len; ++j) {
        t.X[j] = t.X[j + 1];
        t.Y[j] = t.Y[j + 1];
        t.I[j] = t.I[j + 1];
    }
    return true;
}

namespace {

// work(begin, end) over tracks 0 .. n-1, shared out over up to 8 threads (one for small tables).
template <class Work>
void SharedOut(int n, Work work) {
    // Tables of fewer than 256 tracks run on the calling thread. Otherwise the hardware count is
    // held to 1 .. 8, so a reported 0 also means the calling thread.
    const int threads = n < 256 ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (threads == 1) {
        work(0, n);
        return;
    }
    std::vector<std::thread> pool;
    // Blocks of ceil(n / threads) tracks: 1000 tracks over 8 threads give blocks of 125.
    const int per = (n + threads - 1) / threads;
    int begin = 0;
    try {
        // A failed thread start throws before begin advances, so the block that did not start is
        // done in the catch.
        for (; begin < n; begin += per) pool.emplace_back(work, begin, std::min(n, begin + per));
    } catch (const std::exception&) {
        work(begin, n);   // no more threads: the rest here
    }
    for (std::thread& t : pool) t.join();
}

}   // namespace

void RemeasureDlatAndSpeed(SPOT* tracks, int n, const GlidexSettings& s, float* msd_um2, float* dl_um2PerT) {
    // The last track is index n - 1, so an empty table has to return here.
    if (n <= 0) return;
    auto measure = [](SPOT& t, const GlidexSettings& st, float* msd, float* dl) {
        t.Dlat = float(SpotMsdDlat_um2PerT(t, msd, dl, st.MsdInterval(), st));
        KeepMsd(t, msd, st);
        t.vel = MeanSpeed_umPerT(t, st);
    };
    SharedOut(n - 1, [&](int begin, int end) {
        // Each worker has its own copy of s and its own MSD and Dlat arrays, so no settings object
        // or work array is shared between workers. The last track is measured into the caller's
        // arrays only after SharedOut has joined every worker.
        auto own = std::make_unique<GlidexSettings>(s);
        std::vector<float> msd(kTimeTable), dl(kTimeTable);
        for (int i = begin; i < end; ++i) measure(tracks[i], *own, msd.data(), dl.data());
    });
    measure(tracks[n - 1], s, msd_um2, dl_um2PerT);
}

void RotateAllLeftToRight(SPOT* tracks, int n, const GlidexSettings& s) {
    SharedOut(n, [&](int begin, int end) {
        // RotateLeftToRight needs len floats of scratch, so every track here must have at most
        // kMaxPoints points.
        std::vector<float> bufX(kMaxPoints), bufY(kMaxPoints);
        for (int i = begin; i < end; ++i) {
            RotateLeftToRight(tracks[i], bufX.data(), bufY.data());
            tracks[i].vel = MeanSpeed_umPerT(tracks[i], s);
        }
    });
}

namespace {

// a[j] for j = w .. len-w-1 becomes the sum of a[j-w .. j+w] (added from the left) / n.
void RunningMean(float* a, int len, int n, float* filter) {
    const int w = n / 2;
    if (len <= 2 * w) return;
    const int end = len - w;
    // The sums are built in filter and a is written only afterwards, so every window sums the
    // values from before the pass. With n = 3, a[j] becomes (a[j-1] + a[j] + a[j+1]) / 3 for j = 1
    // .. len-2.
    for (int j = w; j < end; ++j) filter[j] = a[j - w];
    for (int k = 1; k <= 2 * w; ++k)
        for (int j = w; j < end; ++j) filter[j] += a[j - w + k];
    const float div = float(n);
    for (int j = w; j < end; ++j) a[j] = filter[j] / div;
}

inline void Order(float& a, float& b) {
    const float lo = std::min(a, b), hi = std::max(a, b);
    a = lo;
    b = hi;
}

}   // namespace

void RunningAverage(SPOT& t, int n, float* filter) {
    // RunningMean divides by n, so a window of less than one point is rejected.
    if (t.len <= 0 || n < 1) return;
    RunningMean(t.I, t.len, n, filter);
    RunningMean(t.X, t.len, n, filter);
    RunningMean(t.Y, t.len, n, filter);
}

void MedianFilter(const float* in, float* out, int n, int m) {
    // h is 0 .. 5, so the window 2h + 1 fits in win[11]. An m of 0 or 1 writes nothing, and an
    // even m uses the window m + 1 (m = 4 gives 5 values).
    const int h = std::clamp(m, 0, 10) / 2;
    if (h == 0) return;
    if (h == 1) {
        // The first two Order steps move the largest value into c, and the third puts the smaller
        // of the other two in a, which leaves the median in b.
        for (int j = 1; j < n - 1; ++j) {
            float a = in[j - 1], b = in[j], c = in[j + 1];
            Order(a, b);
            Order(b, c);
            Order(a, b);
            out[j] = b;
        }
        return;
    }
    if (h == 2) {
        // Sorting network of five values.
        for (int j = 2; j < n - 2; ++j) {
            float v0 = in[j - 2], v1 = in[j - 1], v2 = in[j], v3 = in[j + 1], v4 = in[j + 2];
            Order(v0, v1);
            Order(v3, v4);
            Order(v2, v4);
            Order(v2, v3);
            Order(v0, v3);
            Order(v0, v2);
            Order(v1, v4);
            Order(v1, v3);
            Order(v1, v2);
            out[j] = v2;
        }
        return;
    }
    float win[11];
    // Each j rebuilds win by insertion sort of its 2h + 1 values, so win[h] is the middle one.
    for (int j = h; j < n - h; ++j) {
        const int size = 2 * h + 1;
        for (int k = 0; k < size; ++k) {
            const float v = in[j - h + k];
            int p = k;
            while (p > 0 && v < win[p - 1]) {
                win[p] = win[p - 1];
                --p;
            }
            win[p] = v;
        }
        out[j] = win[h];
    }
}

void RunningMedian(SPOT& t, int m, float* copy) {
    if (t.len <= 0) return;
    for (float* a : {t.I.get(), t.X.get(), t.Y.get()}) {
        // The copy is the input, which meets MedianFilter's rule that in and out must not overlap.
        // The h points at each end are not written and keep their values.
        std::copy(a, a + t.len, copy);
        MedianFilter(copy, a, t.len, m);
    }
}

namespace {

// Grid cell of a first point: floor of the coordinate, held within ±2^62 (coordinates that far out lie
// more than 1 µm apart unless equal, so clamping keeps every duplicate pair in neighbouring cells).
std::int64_t CellOf(float v) {
    constexpr double kLimit = 4611686018427387904.0;   // 2^62
    // Examples: 2.7 gives cell 2 and -0.3 gives cell -1. The clamp keeps the double inside int64
    // range before the conversion and leaves room for the ±1 offsets of neighbouring cells.
    return std::int64_t(std::clamp(std::floor(double(v)), -kLimit, kLimit));
}

inline bool FirstPointsClose(float xa, float ya, float xb, float yb) {
    // Example: X values of 3.2 and 4.1 differ by 0.9 and pass, while 3.0 and 4.0 differ by exactly
    // 1 and fail.
    const float dx = xa - xb;
    const float dy = ya - yb;
    return std::fabs(dx) < 1.0f && std::fabs(dy) < 1.0f;   // false for a difference that is not a number
}

}   // namespace

int RemoveDuplicates(SPOT* tracks, int n) {
    if (n <= 0) return 0;
    // Tracks with a finite first point, sorted by cell (column, row) and then table order: the tracks
    // of three neighbouring rows of one column then lie together. Each entry carries its first point.
    struct Entry {
        std::int64_t cx, cy;
        int index;
        float x, y;
    };
    std::vector<Entry> grid;
    grid.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const SPOT& t = tracks[i];
        // Tracks without points or with a non-finite first point keep slot -1: they are never a
        // and never found as b, so their flags stay unchanged.
        if (t.len <= 0 || !std::isfinite(t.X[0]) || !std::isfinite(t.Y[0])) continue;
        grid.push_back({CellOf(t.X[0]), CellOf(t.Y[0]), i, t.X[0], t.Y[0]});
    }
    auto before = [](const Entry& a, const Entry& b) {
        return std::tie(a.cx, a.cy, a.index) < std::tie(b.cx, b.cy, b.index);
    };
    std::sort(grid.begin(), grid.end(), before);
    std::vector<int> slot(std::size_t(n), -1);   // track -> its place in grid
    for (std::size_t k = 0; k < grid.size(); ++k) slot[std::size_t(grid[k].index)] = int(k);

    // The duplicates of track a (whatever their flags), in table order.
    auto duplicatesOf = [&](int a, std::vector<int>& out) {
        out.clear();
        const Entry& e = grid[std::size_t(slot[std::size_t(a)])];
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            // Coordinates less than 1 apart have floors at most 1 apart. With the sort on (column,
            // row, index), rows cy-1 .. cy+1 of one column form a single range, bounded by INT_MIN
            // and INT_MAX indices.
            const Entry lo{e.cx + dx, e.cy - 1, INT_MIN, 0, 0}, hi{e.cx + dx, e.cy + 1, INT_MAX, 0, 0};
            const auto b = std::lower_bound(grid.begin(), grid.end(), lo, before);
            const auto en = std::upper_bound(b, grid.end(), hi, before);
            for (auto it = b; it != en; ++it)
                if (it->index != a && FirstPointsClose(e.x, e.y, it->x, it->y)) out.push_back(it->index);
        }
        // The three columns are searched one after another, so this sort restores table order.
        std::sort(out.begin(), out.end());
    };

    // The duplicate lists do not change between passes: kept from the first pass unless they grow too
    // large (tracks crowded into a few cells), then found again in every pass.
    constexpr std::size_t kKeptLimit = std::size_t(16) << 20;
    // kept holds, for each track, its duplicate count followed by its indices. keptAt[a] points at
    // the first index, so the count sits at keptAt[a] - 1.
    std::vector<int> kept;
    std::vector<std::int64_t> keptAt(std::size_t(n), -1);
    bool keeping = true;
    std::vector<int> found;
    const std::size_t records = std::size_t(n);
    std::vector<char> good(records);
    std::vector<float> intens(records);
    for (int i = 0; i < n; ++i) {
        good[std::size_t(i)] = tracks[i].good;
        intens[std::size_t(i)] = tracks[i].intens;
    }

    int removed = 0;
    bool first = true;
    for (bool changed = true; changed; first = false) {
        changed = false;
        for (int a = 0; a < n; ++a) {
            if (!good[std::size_t(a)] || slot[std::size_t(a)] < 0) continue;
            const int* dup;
            std::size_t count;
            // Flags are only ever cleared, so a track that is good in a later pass was good when
            // the first pass visited it. Its keptAt entry is therefore set.
            if (keeping && !first) {
                const std::int64_t at = keptAt[std::size_t(a)];
                dup = kept.data() + at;
                count = std::size_t(kept[std::size_t(at) - 1]);
            } else {
                duplicatesOf(a, found);
                dup = found.data();
                count = found.size();
                if (keeping && first) {
                    // Past the limit, kept is freed and every later lookup goes through
                    // duplicatesOf.
                    if (kept.size() + found.size() + 1 > kKeptLimit) {
                        keeping = false;
                        std::vector<int>().swap(kept);
                    } else {
                        kept.push_back(int(found.size()));
                        keptAt[std::size_t(a)] = std::int64_t(kept.size());
                        kept.insert(kept.end(), found.begin(), found.end());
                    }
                }
            }
            const float ia = intens[std::size_t(a)];
            for (std::size_t k = 0; k < count; ++k) {
                const int b = dup[k];
                if (!good[std::size_t(b)]) continue;
                // Ties go against a: intens 5 against 7, or 5 against 5, clears a, while 7 against
                // 5 clears b.
                const int loser = ia > intens[std::size_t(b)] ? b : a;
                // b is known to be good, but a may already have lost its flag, so only flags that
                // really change are counted.
                if (good[std::size_t(loser)]) {
                    good[std::size_t(loser)] = 0;
                    changed = true;
                    ++removed;
                }
            }
        }
    }
    for (int i = 0; i < n; ++i) tracks[i].good = good[std::size_t(i)] != 0;
    return removed;
}

void RemoveLandings(SPOT* tracks, int n, double intThresh_counts) {
    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[i];
        for (int j = 0; j + 1 < t.len; ++j)
            if (t.I[j]<intThresh_counts&& float(t.I[j + 1] - t.I[j])> intThresh_counts) {
                t.good = false;
                break;
            }
    }
}

void RemoveStaticSpots(SPOT* tracks, int n, double intThresh_counts, int minPoints) {
    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[i];
        if (t.len <= minPoints || minPoints < 0) continue;
        double s = 0;   // a whole number
        for (int j = 0; j < minPoints; ++j) s = std::trunc(s + double(t.I[j]));
        if (s > intThresh_counts * minPoints) t.good = false;
    }
}

void ShiftOneFrame(SPOT* tracks, int n) {
    // The guard keeps the increment from overflowing int.
    for (int i = 0; i < n; ++i)
        if (tracks[i].first < INT_MAX) ++tracks[i].first;
}

void RotateLeftToRight(SPOT& t, float* bufX, float* bufY) {
    const int len = t.len;
    if (len <= 0) return;
    if (t.X[0] > t.X[len - 1])
        for (int j = 0; j < len; ++j) t.X[j] = -t.X[j];
    const Line line = LinReg(t.X, t.Y, len);
    if (line.slope == 0) return;
    // Example: a slope of 1 gives θ = 45°, and the point (1, a + 1) maps to (√2, 0), so the fitted
    // line ends up on Y = 0.
    const double theta = std::atan(line.slope);
    const double c = std::cos(theta), s = std::sin(theta);
    for (int j = 0; j < len; ++j) {
        const double x = t.X[j];
        const double y = double(t.Y[j]) - double(line.intercept);
        bufX[j] = float(x * c + y * s);
        bufY[j] = float(-x * s + y * c);
    }
    std::copy(bufX, bufX + len, t.X.get());
    std::copy(bufY, bufY + len, t.Y.get());
}

void NormIntensityAt(SPOT* tracks, int n, int startFrame) {
    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[i];
        // The offset is 64-bit, so startFrame - first cannot overflow. With startFrame 12 and
        // first 10, k = 2, and I[2] = 50 doubles every intensity.
        const std::int64_t k = std::int64_t(startFrame) - t.first;
        if (k < 0 || k >= t.len || t.I[k] == 0) {
            t.good = false;
            t.selected = false;
            continue;
        }
        const double ref = t.I[k];
        for (int j = 0; j < t.len; ++j) t.I[j] = float(double(t.I[j]) * 100 / ref);
    }
}

void NormIntensityBy(SPOT* tracks, int n, double intThresh_counts) {
    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[i];
        // Without points the mean would be 0 / 0.
        if (t.len <= 0) continue;
        float sum = 0;
        for (int j = 0; j < t.len; ++j) {
            t.I[j] = float(double(t.I[j]) / intThresh_counts);
            sum += t.I[j];
        }
        t.intens = sum / float(t.len);
    }
}

}   // namespace glidex
