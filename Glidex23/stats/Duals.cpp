/*
 * Pairs tracks that come close to each other, trims and aligns them, measures nearest-neighbour
 * distances of their mean positions, and builds binding-time tables and intensity traces. Pairing
 * walks each selected track against candidates in table order. The first candidate with a long
 * enough run of common frames closer than the limit becomes its partner, and both tracks store
 * each other in doubleInd. Only the examining track keeps the run in its pair fields.
 * FindDualTracks and NearestNeighbourDistances narrow the candidates with a uniform grid, while
 * their …All counterparts check every track. The binding exports copy the flags into a
 * BindingTable and change only the table; ApplyFlags writes it back.
 */
#include "stats/Duals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace glidex {

namespace {

// Saturates instead of wrapping when an int64 frame sum leaves the int range.
int ClampInt(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool HasPoints(const SPOT& s) { return s.len > 0 && s.X && s.Y && s.I; }

void ClearPairFields(SPOT& s) {
    // Called on each track at its turn in the pairing loop, including a partner taken earlier,
    // whose run data are therefore zeroed.
    for (int r = 0; r < kPairFieldsCleared; ++r) s.stopTime[r] = s.firstPoint[r] = 0;
    s.timeBeforeBinding = s.framesBefore = s.framesAfter = 0;
}

// Walks track a (index i) against candidate b (index j): writes iRed of a at its close points, records
// the first qualifying run; true when b becomes the partner (then the pair fields are set).
bool ExamineCandidate(SPOT& a, SPOT& b, double distLimit, int minRunFrames) {
    const int minRun = std::max(minRunFrames, 1);   // a run has at least one close point
    // sh is b's start relative to a, in frames; point p of a and point p − sh of b share a frame.
    // E.g. a.first 100, len 50 and b.first 110, len 100: sh 10, common p 10 … 49, and p = 10 meets
    // b's point 0.
    const std::int64_t sh = std::int64_t(b.first) - a.first;
    int run = 0, m = 0, lastClose = 0;
    a.framesBefore = a.framesAfter = 0;
    if (HasPoints(a) && HasPoints(b)) {
        const std::int64_t from = std::max<std::int64_t>(0, sh);
        const std::int64_t to = std::min<std::int64_t>(a.len, sh + b.len);   // common time: p in [from, to)
        for (std::int64_t p64 = from; p64 < to; ++p64) {
            const int p = int(p64);
            const int q = int(p64 - sh);
            const double dx = double(a.X[p]) - double(b.X[q]);
            const double dy = double(a.Y[p]) - double(b.Y[q]);
            // Euclidean distance in double; a NaN coordinate makes close false.
            const bool close = std::sqrt(dx * dx + dy * dy) < distLimit;
            const float ia = a.I[p], ib = b.I[q];
            // iRed is written at every close point where a is more than twice as bright as b,
            // whether or not b ends up as the partner.
            if (close && ia > 2 * ib && ia > 0 && a.iRed) a.iRed[p] = (ib - kCrosstalk * ia) / ia;
            // Once stopTime[0] is set, no point counts as close any more, so later runs are
            // neither extended nor recorded and at most one run is ever stored.
            if (close && a.stopTime[0] == 0) {
                ++run;
                lastClose = p;
            } else {
                if (run >= minRun && m < kPairRunsRecorded) {
                    a.stopTime[m] = run;
                    // p − run is the run's first close point, since points p − run … p − 1 were
                    // close.
                    a.firstPoint[m] = p - run;
                    ++m;
                }
                run = 0;
            }
        }
    }
    // No recorded run and a trailing run below minRun (always the case when either track lacks
    // points) reject b; a's frame counts were already zeroed above.
    if (m == 0 && run < minRun) return false;
    if (m == 0) {   // the run lasted to the end of the common time: recorded from one point earlier
        // Points 7 … 9 close up to the end (to = 10): lastClose 9, run 3, firstPoint 6 rather than
        // 7.
        a.stopTime[0] = run;
        a.firstPoint[0] = lastClose - run;
    }
    const int fp = a.firstPoint[0];
    // Frames of common time before the run: common time starts at point 0 of a when b started
    // earlier, and at point sh otherwise.
    a.framesBefore = sh < 0 ? fp : ClampInt(fp - sh);
    // Points of a after the run, less one, then less the frames a runs past b's end; e.g. len 50,
    // firstPoint 20, run 10 → 19, or 14 when a ends 5 frames after b.
    std::int64_t after = std::int64_t(a.len) - (std::int64_t(fp) + a.stopTime[0]) - 1;
    const std::int64_t endA = std::int64_t(a.first) + a.len, endB = std::int64_t(b.first) + b.len;
    if (endA > endB) after -= endA - endB;
    a.framesAfter = ClampInt(after);
    // Adds half the start offset, truncated towards zero and taken as positive; e.g. sh −7 → 3.
    a.timeBeforeBinding = ClampInt(std::int64_t(a.framesBefore) + (sh / 2 < 0 ? -(sh / 2) : sh / 2));
    return true;
}

// Frames and bounding box of the finite points of a track.
struct Box {
    double x0, x1, y0, y1;
    std::int64_t f0, f1;   // first and last frame
    bool any = false;      // has a finite point
};

Box BoxOf(const SPOT& s) {
    // Value-initialised, so a track without points yields any = false and a zero box.
    Box b{};
    b.f0 = s.first;
    b.f1 = s.LastFrame();
    if (!HasPoints(s)) return b;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int p = 0; p < s.len; ++p) {
        const float x = s.X[p], y = s.Y[p];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;   // such a point is never close
        if (!b.any) {
            x0 = x1 = x;
            y0 = y1 = y;
            b.any = true;
        } else {
            x0 = std::min(x0, double(x));
            x1 = std::max(x1, double(x));
            y0 = std::min(y0, double(y));
            y1 = std::max(y1, double(y));
        }
    }
    b.x0 = x0, b.x1 = x1, b.y0 = y0, b.y1 = y1;
    return b;
}

// A uniform grid of square cells: cell index of a coordinate, monotone in it and clamped to the grid.
struct Grid {
    double ox = 0, oy = 0, cell = 1;
    int nx = 1, ny = 1;
    int Cx(double x) const { return Cell(x, ox, nx); }
    int Cy(double y) const { return Cell(y, oy, ny); }
    int Cell(double v, double o, int dim) const {
        // Coordinates below the origin, NaN, and values beyond the last cell clamp to the edge
        // cells, so any value maps to a valid cell.
        const double c = std::floor((v - o) / cell);
        if (!(c >= 0)) return 0;   // also NaN
        return c >= dim - 1 ? dim - 1 : int(c);
    }
    // A grid of about `cells` cells over [x0, x1] × [y0, y1], cells at least minCell wide.
    static Grid Over(double x0, double x1, double y0, double y1, double cells, double minCell) {
        Grid g;
        g.ox = x0;
        g.oy = y0;
        const double w = std::max(x1 - x0, 0.0), h = std::max(y1 - y0, 0.0);
        // sqrt(area / cells) gives about one cell per item; e.g. 100 × 50 with 200 items → cell 5,
        // 21 × 11 cells.
        double cell = std::sqrt(std::max(w * h, 0.0) / std::max(cells, 1.0));
        // Cells are never narrower than minCell or than a 2048th of the longer side, which bounds
        // each side at 2048 cells.
        cell = std::max({cell, minCell, std::max(w, h) / 2048.0});
        // A degenerate extent (all points equal, minCell 0) gives cell 0; the fallback then uses
        // the extent itself or 1, giving a single cell.
        if (!(cell > 0) || !std::isfinite(cell))
            cell = std::isfinite(std::max(w, h)) && std::max(w, h) > 0 ? std::max(w, h) : 1.0;
        g.cell = cell;
        g.nx = int(std::min(2048.0, std::floor(w / cell) + 1));
        g.ny = int(std::min(2048.0, std::floor(h / cell) + 1));
        return g;
    }
};

// Walks the candidates js (in table order) of track i until one qualifies; 1 when it became the partner.
int PairWithFirst(SPOT* t, int i, const std::vector<int>& js, double distLimit_um, int minRunFrames) {
    for (int j : js) {
        // Candidates already paired, unselected or equal to i are skipped; the first that passes
        // ExamineCandidate is taken, so js order decides between several possible partners.
        if (j == i || t[j].doubleInd >= 0 || !t[j].selected) continue;
        if (ExamineCandidate(t[i], t[j], distLimit_um, minRunFrames)) {
            t[i].doubleInd = j;
            t[j].doubleInd = i;
            return 1;
        }
    }
    return 0;
}

void DropUnpaired(SPOT* t, int n) {
    // Unpaired tracks lose good; paired ones keep whatever good they had.
    for (int i = 0; i < n; ++i)
        if (t[i].doubleInd < 0) t[i].good = false;
}

// Cell lists in one array: the entries of cell c are items[start[c] .. start[c+1]-1].
struct CellLists {
    std::vector<int> start, items;
};

}   // namespace

int FindDualTracksAll(SPOT* t, int n, double distLimit_um, int minRunFrames) {
    // Every index in table order, so each track is tried against all others.
    std::vector<int> all(std::size_t(std::max(n, 0)));
    for (int j = 0; j < n; ++j) all[std::size_t(j)] = j;
    // All partners are reset before any pairing, so a pair made earlier in the loop is never
    // undone.
    for (int i = 0; i < n; ++i) t[i].doubleInd = -1;
    int pairs = 0;
    for (int i = 0; i < n; ++i) {
        SPOT& a = t[i];
        ClearPairFields(a);
        // A track taken as partner by an earlier one is not examined again.
        if (a.doubleInd >= 0 || !a.selected) continue;
        pairs += PairWithFirst(t, i, all, distLimit_um, minRunFrames);
    }
    DropUnpaired(t, n);
    return pairs;
}

int FindDualTracks(SPOT* t, int n, double distLimit_um, int minRunFrames) {
    if (n <= 0) return 0;
    // Widening of a track's box: a candidate whose box stays farther away in X or Y has no close point.
    const double w = distLimit_um > 0 ? distLimit_um * (1 + 1e-9) + 1e-300 : 0;
    std::vector<Box> box(static_cast<std::size_t>(n));
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int indexed = 0;
    for (int i = 0; i < n; ++i) {
        box[std::size_t(i)] = BoxOf(t[i]);
        const Box& b = box[std::size_t(i)];
        if (!b.any) continue;
        if (indexed++ == 0) {
            x0 = b.x0, x1 = b.x1, y0 = b.y0, y1 = b.y1;
        } else {
            x0 = std::min(x0, b.x0), x1 = std::max(x1, b.x1), y0 = std::min(y0, b.y0), y1 = std::max(y1, b.y1);
        }
    }
    // About one cell per track with points, each cell at least w wide, laid over the union of all
    // boxes.
    const Grid g = Grid::Over(x0, x1, y0, y1, double(indexed), w);
    constexpr int kBigCells = 64;   // a box covering more cells is checked by every track
    const std::size_t cells = std::size_t(g.nx) * std::size_t(g.ny);
    CellLists lists;
    lists.start.assign(cells + 1, 0);
    std::vector<int> big;
    auto covered = [&](const Box& b, auto&& fn) {
        const int cx0 = g.Cx(b.x0), cx1 = g.Cx(b.x1), cy0 = g.Cy(b.y0), cy1 = g.Cy(b.y1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) fn(std::size_t(cy) * std::size_t(g.nx) + std::size_t(cx));
    };
    auto isBig = [&](const Box& b) {
        // The cell span is computed in int64 so the product cannot overflow int.
        return std::int64_t(g.Cx(b.x1) - g.Cx(b.x0) + 1) * (g.Cy(b.y1) - g.Cy(b.y0) + 1) > kBigCells;
    };
    for (int i = 0; i < n; ++i) {
        const Box& b = box[std::size_t(i)];
        if (!b.any) continue;
        if (isBig(b)) {
            big.push_back(i);
            continue;
        }
        // Counting pass: each covered cell's count goes into start[c + 1], and the prefix sum
        // below turns counts into offsets.
        covered(b, [&](std::size_t c) { ++lists.start[c + 1]; });
    }
    for (std::size_t c = 0; c < cells; ++c) lists.start[c + 1] += lists.start[c];
    lists.items.resize(std::size_t(lists.start[cells]));
    {
        // fill holds the next free slot of each cell, starting at the cell's offset.
        std::vector<int> fill(lists.start.begin(), lists.start.end() - 1);
        for (int i = 0; i < n; ++i) {
            const Box& b = box[std::size_t(i)];
            if (!b.any || isBig(b)) continue;
            covered(b, [&](std::size_t c) { lists.items[std::size_t(fill[c]++)] = i; });
        }
    }

    for (int i = 0; i < n; ++i) t[i].doubleInd = -1;
    // seen[j] == i marks j as already considered for track i, so a track listed in several query
    // cells is examined once; −1 matches no i.
    std::vector<int> seen(std::size_t(n), -1), cand;
    auto meets = [&](const Box& a, const Box& b) {
        // A candidate must share frames and have a box no farther than w away in X and in Y;
        // otherwise every pair of points differs by more than the limit in one coordinate.
        return b.f0 <= a.f1 && b.f1 >= a.f0 && !(b.x0 - a.x1 > w) && !(a.x0 - b.x1 > w) && !(b.y0 - a.y1 > w) &&
               !(a.y0 - b.y1 > w);
    };
    int pairs = 0;
    for (int i = 0; i < n; ++i) {
        SPOT& a = t[i];
        ClearPairFields(a);
        if (a.doubleInd >= 0 || !a.selected) continue;
        const Box& ba = box[std::size_t(i)];
        // A track without finite points cannot be close to anything.
        if (!ba.any || !(w > 0)) continue;
        cand.clear();
        auto consider = [&](int j) {
            if (j == i || seen[std::size_t(j)] == i) return;
            seen[std::size_t(j)] = i;
            if (meets(ba, box[std::size_t(j)])) cand.push_back(j);
        };
        // The query: the box widened by w and one cell on each side (for rounding of the cell indices).
        const int qx0 = std::max(g.Cx(ba.x0 - w) - 1, 0), qx1 = std::min(g.Cx(ba.x1 + w) + 1, g.nx - 1);
        const int qy0 = std::max(g.Cy(ba.y0 - w) - 1, 0), qy1 = std::min(g.Cy(ba.y1 + w) + 1, g.ny - 1);
        // When the query rectangle has more cells than there are tracks, every track with points
        // is scanned directly, which also covers the big boxes.
        if (std::int64_t(qx1 - qx0 + 1) * (qy1 - qy0 + 1) > std::int64_t(n)) {
            for (int j = 0; j < n; ++j)
                if (box[std::size_t(j)].any) consider(j);
        } else {
            for (int cy = qy0; cy <= qy1; ++cy)
                for (int cx = qx0; cx <= qx1; ++cx) {
                    const std::size_t c = std::size_t(cy) * std::size_t(g.nx) + std::size_t(cx);
                    for (int k = lists.start[c]; k < lists.start[c + 1]; ++k) consider(lists.items[std::size_t(k)]);
                }
            for (int j : big) consider(j);
        }
        // Sorting restores table order, so the partner is the lowest-index qualifying candidate,
        // as in FindDualTracksAll.
        std::sort(cand.begin(), cand.end());
        pairs += PairWithFirst(t, i, cand, distLimit_um, minRunFrames);
    }
    DropUnpaired(t, n);
    return pairs;
}

void LeaveDualsPartsOnly(SPOT* t, int n) {
    for (int i = 0; i < n; ++i) {
        SPOT& s = t[i];
        // Tracks without a run lose good and keep their points.
        if (s.stopTime[0] == 0) {
            s.good = false;
            continue;
        }
        // A run that covered the common time from point 0 is recorded from point -1.
        const int from = std::clamp(s.firstPoint[0], 0, std::max(s.len, 0));
        // count is capped at the points left after from; e.g. len 50, firstPoint 20, stopTime 10
        // keeps points 20 … 29 and moves first forward by 20.
        const int count = std::clamp(s.stopTime[0], 0, std::max(s.len, 0) - from);
        // Only I, X and Y are moved; a null array is skipped.
        for (float* a : {s.I.get(), s.X.get(), s.Y.get()})
            if (a) std::copy(a + from, a + from + count, a);
        s.len = count;
        // first moves by the number of points dropped, so the kept points keep their frames.
        s.first = ClampInt(std::int64_t(s.first) + from);
    }
}

void DynamicBinding(SPOT* t, int n) {
    for (int i = 0; i < n; ++i) {
        SPOT& s = t[i];
        // Good tracks with fewer than 3 frames before or after their run lose good, selected and
        // their run; a still-good partner whose pair fields were cleared has both counts at 0 and
        // is caught here too.
        if (s.good && (s.framesBefore < 3 || s.framesAfter < 3)) {
            s.good = false;
            s.selected = false;
            s.stopTime[0] = 0;
        }
    }
    // Each track that is still good then hands good back to its partner, whose selected flag is
    // not restored.
    for (int i = 0; i < n; ++i)
        if (t[i].good && t[i].doubleInd >= 0 && t[i].doubleInd < n) t[t[i].doubleInd].good = true;
}

namespace {

// Translates track s by its mean offset from ref over s's points (double sums; ref at least as long).
void AlignOnto(SPOT& s, const SPOT& ref) {
    if (s.len <= 0 || !s.X || !s.Y || !ref.X || !ref.Y) return;
    const int m = std::min(s.len, ref.len);   // ref is never shorter (it was chosen as the longest)
    double sx = 0, sy = 0;
    for (int k = 0; k < m; ++k) {
        sx += double(s.X[k]) - double(ref.X[k]);
        sy += double(s.Y[k]) - double(ref.Y[k]);
    }
    // Divides by s.len; with ref at least as long, m equals s.len, so this is the mean offset.
    const double ox = sx / s.len, oy = sy / s.len;
    // Every point of s is moved, computed in double and stored as float.
    for (int k = 0; k < s.len; ++k) {
        s.X[k] = float(s.X[k] - ox);
        s.Y[k] = float(s.Y[k] - oy);
    }
}

}   // namespace

int ShiftTrack(SPOT* t, int n) {
    int ref = -1;
    for (int i = 0; i < n; ++i)
        if (!t[i].red && t[i].len > 0 && (ref < 0 || t[i].len > t[ref].len)) ref = i;
    // With no candidate, index 0 becomes the reference; an empty table returns it without touching
    // anything.
    if (ref < 0) ref = 0;
    if (n <= 0) return ref;
    // Marked red, so the next call picks the next-longest track and this one no longer moves.
    t[ref].red = true;
    for (int i = 0; i < n; ++i)
        if (!t[i].red) AlignOnto(t[i], t[ref]);
    return ref;
}

void FitTracksTogether(SPOT* t, int n) {
    // References in the order ShiftTrack chooses them: longest first, table order among equals. Each
    // track's last alignment is onto the reference chosen just before it, and alignments replace each
    // other, so aligning each once onto its predecessor gives the same positions.
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        t[i].red = false;
        if (t[i].len > 0) order.push_back(i);
    }
    // Stable sort keeps table order among equal lengths, matching ShiftTrack's strict >.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return t[a].len > t[b].len; });
    // k ascends, so each reference is already in its final place when the next track is aligned
    // onto it.
    for (std::size_t k = 1; k < order.size(); ++k) AlignOnto(t[order[k]], t[order[k - 1]]);
    for (int i = 0; i < n; ++i) {
        SPOT& s = t[i];
        s.red = true;
        // Every track, including empty ones, ends red, and every Y is raised by 1.0.
        if (s.Y)
            for (int k = 0; k < s.len; ++k) s.Y[k] = float(s.Y[k] + 1.0);
    }
}

// ---- nearest neighbours ----

void MeanPositions(const SPOT* t, int n, float* meanX, float* meanY) {
    // Four tracks at a time, each summed in its own order: the sums of different tracks overlap in time.
    constexpr int kGroup = 4;
    // A track missing X or Y contributes no points but is still divided by its len, giving a mean
    // of 0.
    auto lenOf = [&](int i) { return t[i].X && t[i].Y ? std::max(t[i].len, 0) : 0; };
    int i = 0;
    for (; i < n; i += kGroup) {
        const int g = std::min(kGroup, n - i);
        float sx[kGroup] = {}, sy[kGroup] = {};
        const float* X[kGroup] = {};
        const float* Y[kGroup] = {};
        int len[kGroup] = {};
        int common = std::numeric_limits<int>::max();
        for (int q = 0; q < g; ++q) {
            len[q] = lenOf(i + q);
            X[q] = t[i + q].X;
            Y[q] = t[i + q].Y;
            common = std::min(common, len[q]);
        }
        // In a full group, the first common points of all four tracks are summed side by side,
        // each sum still in its own point order; the rest of each track, and any partial group,
        // are summed one track at a time.
        if (g == kGroup)
            for (int k = 0; k < common; ++k)
                for (int q = 0; q < kGroup; ++q) {
                    sx[q] += X[q][k];
                    sy[q] += Y[q][k];
                }
        else common = 0;
        for (int q = 0; q < g; ++q) {
            for (int k = common; k < len[q]; ++k) {
                sx[q] += X[q][k];
                sy[q] += Y[q][k];
            }
            const float l = float(std::max(t[i + q].len, 0));
            // A track with len 0 gets 0/0, a NaN mean, which NearestNeighbourDistances leaves out
            // of the grid.
            meanX[i + q] = sx[q] / l;
            meanY[i + q] = sy[q] / l;
        }
    }
}

namespace {

constexpr float kNoNeighbour2 = 1e15f;   // squared distance (µm²) when there is no other track

inline float Dist2(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

}   // namespace

int NearestNeighbourDistancesAll(const SPOT* t, int n, const float* meanX, const float* meanY, float* dist) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!t[i].selected) continue;
        // The start value is 1e15 µm², so a selected track with no selected neighbour reports
        // sqrt(1e15), about 3.16e7 µm.
        float best = kNoNeighbour2;
        for (int j = 0; j < n; ++j) {
            if (j == i || !t[j].selected) continue;
            const float d2 = Dist2(meanX[i], meanY[i], meanX[j], meanY[j]);
            // A NaN distance never passes <, so non-finite means are ignored.
            if (d2 < best) best = d2;
        }
        // dist is filled compactly, one entry per selected track in table order.
        dist[count++] = std::sqrt(best);
    }
    return count;
}

int NearestNeighbourDistances(const SPOT* t, int n, const float* meanX, const float* meanY, float* dist) {
    // Tracks whose mean is not finite are nobody's neighbour and have none (their distances are never
    // below the start value); the others go into the grid.
    std::vector<int> pts;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int i = 0; i < n; ++i) {
        if (!t[i].selected || !std::isfinite(meanX[i]) || !std::isfinite(meanY[i])) continue;
        if (pts.empty()) {
            x0 = x1 = meanX[i], y0 = y1 = meanY[i];
        } else {
            x0 = std::min(x0, double(meanX[i])), x1 = std::max(x1, double(meanX[i]));
            y0 = std::min(y0, double(meanY[i])), y1 = std::max(y1, double(meanY[i]));
        }
        pts.push_back(i);
    }
    // With minCell 0, only about one mean per cell decides the size; with no finite mean the box
    // is all zeros, and the fallback gives a single cell.
    const Grid g = Grid::Over(x0, x1, y0, y1, double(pts.size()), 0);
    const std::size_t cells = std::size_t(g.nx) * std::size_t(g.ny);
    // The positions in cell order, each cell's entries together.
    struct Entry {
        float x, y;
        int index;
    };
    std::vector<int> start(cells + 1, 0);
    std::vector<std::uint32_t> cellOf(pts.size());
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const int i = pts[k];
        // Cell index y·nx + x, the same row-major order the rings use below.
        cellOf[k] = std::uint32_t(std::size_t(g.Cy(meanY[i])) * std::size_t(g.nx) + std::size_t(g.Cx(meanX[i])));
        ++start[cellOf[k] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    std::vector<Entry> entries(pts.size());
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (std::size_t k = 0; k < pts.size(); ++k)
            entries[std::size_t(fill[cellOf[k]]++)] = {meanX[pts[k]], meanY[pts[k]], pts[k]};
    }

    std::vector<float> best2(std::size_t(std::max(n, 0)), kNoNeighbour2);   // per track, µm²
    // A ring of radius max(nx, ny) covers the whole grid, so the scan ends there at the latest.
    const int maxR = std::max(g.nx, g.ny);
    for (int cy = 0; cy < g.ny; ++cy)
        for (int cx = 0; cx < g.nx; ++cx) {
            const std::size_t c0 = std::size_t(cy) * std::size_t(g.nx) + std::size_t(cx);
            for (int e = start[c0]; e < start[c0 + 1]; ++e) {
                const Entry a = entries[std::size_t(e)];
                float best = kNoNeighbour2;
                auto scanCell = [&](int x, int y) {
                    if (x < 0 || y < 0 || x >= g.nx || y >= g.ny) return;
                    const std::size_t c = std::size_t(y) * std::size_t(g.nx) + std::size_t(x);
                    for (int k = start[c]; k < start[c + 1]; ++k) {
                        const Entry& b = entries[std::size_t(k)];
                        if (b.index == a.index) continue;
                        const float d2 = Dist2(a.x, a.y, b.x, b.y);
                        if (d2 < best) best = d2;
                    }
                };
                // Rings of growing Chebyshev radius around the entry's cell; radius 0 is the cell
                // itself.
                for (int r = 0; r <= maxR; ++r) {
                    if (r == 0) {
                        scanCell(cx, cy);
                    } else {
                        // The ring's top and bottom rows first, then its left and right columns
                        // without the corners; cells outside the grid are skipped in scanCell.
                        for (int x = cx - r; x <= cx + r; ++x) {
                            scanCell(x, cy - r);
                            scanCell(x, cy + r);
                        }
                        for (int y = cy - r + 1; y <= cy + r - 1; ++y) {
                            scanCell(cx - r, y);
                            scanCell(cx + r, y);
                        }
                    }
                    // Every track not scanned yet lies at least r cells away in X or in Y.
                    const double reach = double(r) * g.cell * (1 - 1e-6);
                    // The scan stops once the best found is closer than any unscanned track could
                    // be, and the small factors keep float rounding from stopping it early; at r =
                    // 0 reach is 0, so ring 1 is always scanned.
                    if (double(best) < reach * reach * (1 - 1e-5)) break;
                }
                best2[std::size_t(a.index)] = best;
            }
        }
    int count = 0;
    // Output in the same order, and with the same start value, as NearestNeighbourDistancesAll.
    for (int i = 0; i < n; ++i)
        if (t[i].selected) dist[count++] = std::sqrt(best2[std::size_t(i)]);
    return count;
}

// ---- binding-time exports ----

namespace {

BindingLine LineOf(const SPOT& s, double lead) {
    BindingLine l;
    l.lead = lead;
    // Intensity and first position are truncated towards zero; a track without points reports 0,
    // 0.
    l.intens = std::trunc(double(s.intens));
    const bool hasPoint = s.len > 0 && s.X && s.Y;
    l.x0_um = hasPoint ? std::trunc(double(s.X[0])) : 0;
    l.y0_um = hasPoint ? std::trunc(double(s.Y[0])) : 0;
    return l;
}

BindingTable FlagsOf(const SPOT* t, int n) {
    BindingTable b;
    b.good.resize(std::size_t(std::max(n, 0)));
    b.selected.resize(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        b.good[std::size_t(i)] = t[i].good;
        b.selected[std::size_t(i)] = t[i].selected;
    }
    return b;
}

bool HasPartner(const SPOT& s, int n) { return s.doubleInd >= 0 && s.doubleInd < n; }

}   // namespace

BindingTable TimeBeforeBinding(const SPOT* t, int n, double dTime_s) {
    BindingTable b = FlagsOf(t, n);
    for (int i = 0; i < n; ++i) {
        // Reads the table's flags, which this loop changes, so a partner unflagged earlier is
        // skipped and each pair yields at most one line.
        if (!b.good[std::size_t(i)]) continue;
        const SPOT& s = t[i];
        if (HasPartner(s, n)) b.good[std::size_t(s.doubleInd)] = false;
        // The track is unflagged, then flagged again with a line only when it has a run with at
        // least 3 frames before it.
        b.good[std::size_t(i)] = b.selected[std::size_t(i)] = false;
        if (s.stopTime[0] != 0 && s.framesBefore >= 3) {
            b.good[std::size_t(i)] = b.selected[std::size_t(i)] = true;
            // timeBeforeBinding frames × dTime_s, truncated to thousandths; e.g. 5 frames × 0.05 →
            // 250 → 0.25.
            b.lines.push_back(LineOf(s, std::trunc(s.timeBeforeBinding * dTime_s * 1000) * 0.001));
        }
    }
    return b;
}

BindingTable BoundTime(const SPOT* t, int n) {
    BindingTable b = FlagsOf(t, n);
    for (int i = 0; i < n; ++i) {
        const SPOT& s = t[i];
        // Only good tracks with intRatio ≤ 0.8 give a line (NaN fails the test); their own flags
        // stay, while their partner's good is cleared.
        if (!b.good[std::size_t(i)] || !(s.intRatio <= 0.8f)) continue;
        if (HasPartner(s, n)) b.good[std::size_t(s.doubleInd)] = false;
        // Truncated to four decimals: 0.56789 → 5678 → 0.5678.
        b.lines.push_back(LineOf(s, std::trunc(double(s.intRatio) * 10000) * 0.0001));
    }
    return b;
}

void ApplyFlags(SPOT* t, int n, const BindingTable& table) {
    // Stops at the shorter of n and the table, so a table built for fewer tracks changes only
    // those tracks.
    for (int i = 0; i < n && std::size_t(i) < table.good.size(); ++i) {
        t[i].good = table.good[std::size_t(i)];
        t[i].selected = table.selected[std::size_t(i)];
    }
}

namespace {

Trace TraceOf(const SPOT& s, int at) {
    // Cells default to NaN; cell k shows point k − kTraceAlign + at, so point at lands in cell
    // kTraceAlign, with intensities truncated to two decimals.
    Trace c(kTraceCells, std::numeric_limits<double>::quiet_NaN());
    for (int k = 0; k < kTraceCells; ++k) {
        const std::int64_t p = std::int64_t(k) - kTraceAlign + at;
        // Points outside the track, or a missing I, leave the cell NaN.
        if (p >= 0 && p < s.len && s.I) c[std::size_t(k)] = std::trunc(double(s.I[p]) * 100) / 100;
    }
    return c;
}

}   // namespace

std::vector<Trace> BindingTraces(const SPOT* t, int n) {
    std::vector<Trace> out;
    for (int i = 0; i < n; ++i)
        if (t[i].good && !t[i].red && t[i].framesBefore >= 3) out.push_back(TraceOf(t[i], t[i].firstPoint[0]));
    return out;
}

int SplitPoint(const SPOT& s) {
    int e = -1;
    for (int r = 0; r < kPairFieldsCleared; ++r)
        if (s.firstPoint[r] > 0) e = ClampInt(std::int64_t(s.firstPoint[r]) + s.stopTime[r]);
    return e;
}

std::vector<Trace> SplittingTraces(const SPOT* t, int n) {
    std::vector<Trace> out;
    for (int i = 0; i < n; ++i) {
        const SPOT& s = t[i];
        if (!s.good || s.red) continue;
        const int e = SplitPoint(s);
        // At least 5 points must follow the split point.
        if (e < 0 || std::int64_t(s.len) - e < 5) continue;
        out.push_back(TraceOf(s, e));
    }
    return out;
}

}   // namespace glidex
