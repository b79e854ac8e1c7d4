// Ensemble work on the tracking window's track table: the per-frame stage drift and its subtraction,
// green-red pairs and their offsets, the resampled left image half, the cut of tracks to a region,
// the mean distance from the origin with its diffusion fit and curves, and the map of displacements
// after t frames.
// Units: positions µm, times s, drift µm per frame index, frames and pixels as whole numbers.
//
// The table walks are templates over the track record, so the window passes its SPOT table as it is.
// A Track has: bool good, closed; int first, len (points); float* spInt, cX, cY, redInt (per-frame
// arrays indexed by frame).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "measures/Nearest.h"

namespace pxmeas {

// A track that the table commands use: closed, good, with its frames inside 0 .. frames - 1.
template <class Track>
bool UsableTrack(const Track& t, int frames) {
    return t.closed && t.good && t.cX && t.cY && t.first >= 0 && t.len > 0 && t.first < frames;
}
inline int LastFrame(int first, int len, int frames) { return std::min(first + len, frames) - 1; }

// ---- drift ----

// Frames (1 .. frames - 1) covered by fewer than two tracks after their first frame; their entries
// are left as they were.
struct DriftRun {
    std::vector<int> tooFewFrames;
};

// corrX, corrY[i] (µm, i < frames) = mean over the usable tracks with first < i < first + len of
// cX[i] - cX[first] (cY likewise); entry 0 becomes 0. Sums per frame are taken in track order.
template <class Track>
DriftRun CalcDrift(const Track* tr, int n, int frames, float* corrX, float* corrY) {
    DriftRun run;
    if (frames <= 0) return run;
    corrX[0] = corrY[0] = 0;
    std::vector<double> sx(std::size_t(frames), 0.0), sy(std::size_t(frames), 0.0);
    std::vector<int> cnt(std::size_t(frames), 0);
    for (int k = 0; k < n; ++k) {
        const Track& t = tr[k];
        if (!UsableTrack(t, frames)) continue;
        const int f = t.first, last = LastFrame(f, t.len, frames);
        const float x0 = t.cX[f], y0 = t.cY[f];
        for (int i = f + 1; i <= last; ++i) {
            sx[i] += t.cX[i] - x0;
            sy[i] += t.cY[i] - y0;
            ++cnt[i];
        }
    }
    for (int i = 1; i < frames; ++i) {
        if (cnt[i] < 2) {
            run.tooFewFrames.push_back(i);
            continue;
        }
        corrX[i] = static_cast<float>(sx[i] / cnt[i]);
        corrY[i] = static_cast<float>(sy[i] / cnt[i]);
    }
    return run;
}

// Subtracts the drift from every frame of every usable track (twice subtracts twice).
template <class Track>
void CorrectDrift(Track* tr, int n, int frames, const float* corrX, const float* corrY) {
    for (int k = 0; k < n; ++k) {
        Track& t = tr[k];
        if (!UsableTrack(t, frames)) continue;
        for (int f = t.first, last = LastFrame(t.first, t.len, frames); f <= last; ++f) {
            t.cX[f] -= corrX[f];
            t.cY[f] -= corrY[f];
        }
    }
}

// ---- two cameras ----

// Mean green-minus-red offset (µm) of the pairs that count.
struct PairShift {
    int pairs = 0;
    double shiftX_um = 0, shiftY_um = 0;
};
// Pairs whose offsets (dx, dy, µm; 1000 = no partner) lie within ±0.5 µm on both axes.
PairShift MeanPairShift(const std::vector<float>& dx_um, const std::vector<float>& dy_um);
// Pairs whose distance (µm) is at most 5 µm (the second build's rule).
PairShift MeanPairShiftWithin5(const std::vector<float>& dx_um, const std::vector<float>& dy_um,
                               const std::vector<float>& dist_um);

// Pairs each green spot with its nearest red spot (absX, absY µm, as "Current Spots" fits them):
// Pixolan23 (buildL false) sets dX, dY = green - red (µm) and redInd of a spot that has a red spot
// nearer than 10,000 µm and leaves the others alone; Pixolan23-L sets dist to that red spot (µm;
// 10,000 without one) and redInd (-1 without one).
template <class Green, class Red>
void PairWithNearestRed(Green* green, int n, const Red* red, int nRed, bool buildL) {
    for (int i = 0; i < n; ++i) {
        Green& s = green[i];
        const Nearest r = NearestUm(s.absX, s.absY, red, nRed);
        if (buildL) {
            s.dist = std::sqrt(r.d2_um2);
            s.redInd = r.index;
        } else if (r.index >= 0) {
            s.dX = s.absX - red[r.index].absX;
            s.dY = s.absY - red[r.index].absY;
            s.redInd = r.index;
        }
    }
}

// A pair's offset as the image labels it (Pixolan23): dX, dY (µm) in whole nm toward zero, from the
// single-precision product with 1000 (NaN gives -1,000,000,000; beyond ±1,000,000,000 stops there);
// shown when neither |dX| nor |dY| is above 0.5 µm.
struct PairOffsetNm {
    bool shown = false;
    int dX_nm = 0, dY_nm = 0;
};
PairOffsetNm PairOffsetOnImage(float dX_um, float dY_um);

// Means of the shown offsets (PairOffsetOnImage) of the spots that are not closed tracks, nm: the
// status line of the pair display. Means 0 without a pair.
struct PairOffsetStats {
    int pairs = 0;
    double meanX_nm = 0, meanY_nm = 0, meanAbsX_nm = 0, meanAbsY_nm = 0;
};
template <class Spot>
PairOffsetStats PairOffsetMeans(const Spot* spots, int n) {
    PairOffsetStats p;
    double sumX = 0, sumY = 0, sumAbsX = 0, sumAbsY = 0;   // nm, summed in table order
    for (int i = 0; i < n; ++i) {
        if (spots[i].closed) continue;
        const PairOffsetNm o = PairOffsetOnImage(spots[i].dX, spots[i].dY);
        if (!o.shown) continue;
        sumX += o.dX_nm;
        sumY += o.dY_nm;
        sumAbsX += std::abs(o.dX_nm);
        sumAbsY += std::abs(o.dY_nm);
        ++p.pairs;
    }
    if (p.pairs > 0) {
        p.meanX_nm = sumX / p.pairs;
        p.meanY_nm = sumY / p.pairs;
        p.meanAbsX_nm = sumAbsX / p.pairs;
        p.meanAbsY_nm = sumAbsY / p.pairs;
    }
    return p;
}

// ---- left half ----

// Shift of the left half in pixels from µm: 0 when the pixel size (nm) is not above 0 or the
// result is not finite.
double ShiftPixels(double shift_um, double nm_per_pixel);

// Resamples the left half (columns < half, half = w / 2) of a w x h frame: output pixel (j, i) is
// the mean of the 10-fold supersampled source box from (j / scaleX + sx, i / scaleY + sy), size
// scaleX x scaleY pixels (sums over 100 cells, integer-divided by 100, kept within 0 .. 65535); a
// box that leaves the half or the frame gives 0. The sums come from the source pixels weighted by
// their cells in the box, as a 100-fold buffer would give them. The right half is not touched.
void ShiftLeftHalf(std::uint16_t* frame, int w, int h, double sx_pix, double sy_pix, double scaleX, double scaleY);
// The same through an explicit 100-fold supersampled buffer (reference for small frames).
void ShiftLeftHalfSupersampled(std::uint16_t* frame, int w, int h, double sx_pix, double sy_pix, double scaleX,
                               double scaleY);

// ---- region cut ----

constexpr int kMaxPieces = 5000;
constexpr int kTruncatedAbove = 4998;   // more pieces than this: "Too many tacks - Data Truncated"
constexpr int kMinPiecePoints = 11;     // a run is kept when it holds more than 10 points

struct Piece {
    int track = 0;   // index of the track it was cut from
    int first = 0;   // first frame
    int len = 0;     // points
};
// Region in µm; inside is strict on every edge. Edges may come in any order.
struct RegionUm {
    double left = 0, top = 0, right = 0, bottom = 0;
};
struct CutRun {
    std::vector<Piece> pieces;   // at most kMaxPieces, in table and frame order
    bool truncated() const { return int(pieces.size()) > kTruncatedAbove; }
};

template <class Track>
CutRun CutToRegion(const Track* tr, int n, int frames, RegionUm r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    CutRun run;
    for (int k = 0; k < n && int(run.pieces.size()) < kMaxPieces; ++k) {
        const Track& t = tr[k];
        if (!UsableTrack(t, frames)) continue;
        int start = -1;
        auto close = [&](int end) {   // the run start .. end - 1
            if (start >= 0 && end - start >= kMinPiecePoints && int(run.pieces.size()) < kMaxPieces)
                run.pieces.push_back({k, start, end - start});
            start = -1;
        };
        const int last = LastFrame(t.first, t.len, frames);
        for (int f = t.first; f <= last; ++f) {
            const double x = t.cX[f], y = t.cY[f];
            const bool inside = r.left < x && x < r.right && r.top < y && y < r.bottom;
            if (inside) {
                if (start < 0) start = f;
            } else {
                close(f);
            }
        }
        close(last + 1);
    }
    return run;
}

// ---- distance from the origin ----

constexpr int kOriginLags = 500;   // lags 1 .. 499

struct OriginDistance {
    int L = 0;                     // largest lag with a count; 0: nothing to show
    double rad[kOriginLags]{};     // mean distance by lag, µm
    double radSD[kOriginLags]{};   // spread by lag (1 .. L - 1), µm
    double num[kOriginLags]{};     // distances by lag
    double dt_s = 0;               // frame interval
    double D = 0, offset = 0;      // fitted µm²/s and µm; 0 when the grid is empty
};

// The model of the mean distance from the origin after `lag` frames of dt_s seconds:
// sqrt(pi D dt lag) + offset, µm (D µm²/s).
inline double OriginModel_um(double D_um2PerS, double dt_s, int lag, double offset_um) {
    return std::sqrt(M_PI * D_um2PerS * dt_s * lag) + offset_um;
}

// The grid fit of o.rad[1 .. L - 1] (weighted by o.num) into o.D and o.offset; the first pair with a
// smaller error wins. An empty grid (averDist or rad[1] not above 0) leaves both 0.
void FitOriginDistance(OriginDistance& o, double averDist);

// Mean distance of the closed tracks from their first point by lag, and the fit of
// sqrt(pi D dt n) + offset by the grid D = 0, 0.02 averDist .. < 2 averDist, offset = 0, 0.1 rad[1] .. < rad[1].
template <class Track>
OriginDistance DistFromOrigin(const Track* tr, int n, int frames, const float* time_s, double averDist) {
    OriginDistance o;
    auto walk = [&](auto&& fn) {
        for (int k = 0; k < n; ++k) {
            const Track& t = tr[k];
            if (!t.closed || !t.cX || !t.cY || t.first < 0 || t.first >= frames) continue;
            const int f = t.first;
            for (int lag = 1; lag < kOriginLags && lag < t.len && f + lag < frames; ++lag) {
                const double dx = double(t.cX[f]) - t.cX[f + lag], dy = double(t.cY[f]) - t.cY[f + lag];
                fn(lag, std::sqrt(dx * dx + dy * dy));
            }
        }
    };
    walk([&](int lag, double d) {
        o.rad[lag] += d;
        o.num[lag] += 1;
    });
    for (int lag = 1; lag < kOriginLags; ++lag)
        if (o.num[lag] > 0) {
            o.L = lag;
            o.rad[lag] /= o.num[lag];
        }
    if (o.L == 0) return o;
    walk([&](int lag, double d) { o.radSD[lag] += (d - o.rad[lag]) * (d - o.rad[lag]); });
    for (int lag = 1; lag < o.L; ++lag) o.radSD[lag] = o.num[lag] > 0 ? std::sqrt(o.radSD[lag] / o.num[lag]) : 0;
    o.dt_s = (double(time_s[o.L]) - time_s[0]) / o.L;
    FitOriginDistance(o, averDist);
    return o;
}
// The curves of the distance-from-origin view for lags 1 .. rows - 1 (index = lag, rows <= o.L;
// index 0 is not written): lag time (s), standard error of the mean distance (µm), mean distance
// (µm), the fitted model (µm) and the number of distances. Returns the largest mean distance over
// those lags, µm (0 when none is above 0).
double OriginCurves(const OriginDistance& o, int rows, float* time_s, float* sem_um, float* mean_um, float* model_um,
                    float* count);

// ---- spread ----

// Adds 1 at (w/2 + dx s, h/2 + dy s) (truncated) for every usable track longer than t points, dx, dy
// its displacement (µm) t frames after its first point, s pixels per µm. Points outside the frame,
// or not finite, are not counted. Returns the number counted.
template <class Track>
int SpreadMap(const Track* tr, int n, int frames, int t, double s, std::uint16_t* buf, int w, int h) {
    int counted = 0;
    for (int k = 0; k < n; ++k) {
        const Track& tk = tr[k];
        if (!UsableTrack(tk, frames) || tk.len <= t || t < 0 || tk.first + t >= frames) continue;
        const int f = tk.first;
        const double x = w / 2 + (double(tk.cX[f + t]) - tk.cX[f]) * s;
        const double y = h / 2 + (double(tk.cY[f + t]) - tk.cY[f]) * s;
        if (!(x > -1 && x < w && y > -1 && y < h)) continue;   // also NaN
        std::uint16_t& p = buf[std::size_t(int(y)) * std::size_t(w) + std::size_t(int(x))];
        if (p < 65535) ++p;
        ++counted;
    }
    return counted;
}

}   // namespace pxmeas
