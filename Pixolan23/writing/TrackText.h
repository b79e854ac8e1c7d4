// Tab-separated text tables of the tracking window: tracked time, X, Y and intensity (columns or rows,
// µm or pixels), the current frame's spots, per-track velocities, distance to the edge with Dlat, and
// the two distributions. Lines are composed whole in memory and written in large blocks through a
// file that replaces its target only when every write and the close succeeded. µ is UTF-8, lines end
// with '\n'. Numbers are written as FloatToStr does (15 significant digits, no trailing zeros).
//
// The table walks are templates over the track record (fields of SPOT: bool good, closed; int first,
// len; float* spInt, cX, cY per frame in counts per pixel and µm; float averVel µm/s, distToEdge µm,
// Dlat µm²/s; for spots float greenInt, int x, y pixels).
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "FileReplace.h"
#include "SysUtils.h"

namespace pxwrite {

// Rounding to d decimals: an exact half rounds toward zero.
double RoundDecimals(double v, int d);
// v · 10^d cut toward zero, then divided by 10^d (in double, so large values stay true).
inline double TruncDecimals(double v, int d) {
    const double p = std::pow(10.0, d);
    return std::trunc(v * p) / p;
}

// Text collected in memory; with a file attached it is written in blocks as it grows.
class TextOut {
public:
    // False when the file cannot be created.
    bool Open(const std::string& path) { return file_.Open(path) == px::ReplaceStatus::Ok && (open_ = true); }
    void Num(double v) { AppendFloatToStr(buf_, v); }
    void Int(long long v) { buf_ += std::to_string(v); }
    void Text(const char* t) { buf_ += t; }
    void Tab() { buf_.push_back('\t'); }
    void Line() {
        buf_.push_back('\n');
        if (open_ && buf_.size() >= kBlock) Flush();
    }
    // Writes the rest and replaces the target; false when any write or the close failed.
    bool Commit() {
        if (!open_) return false;
        Flush();
        open_ = false;
        return ok_ && file_.Commit() == px::ReplaceStatus::Ok;
    }
    const std::string& str() const { return buf_; }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    void Flush() {
        if (!buf_.empty() && !file_.Write(buf_.data(), buf_.size())) ok_ = false;
        buf_.clear();
    }
    px::FileReplacer file_;
    std::string buf_;
    bool open_ = false, ok_ = true;
};

enum class TrackQuantities { IntXY = 0, XY = 1, Int = 2 };

struct TrackTextOptions {
    TrackQuantities mode = TrackQuantities::IntXY;
    bool includeTime = false;   // "Time Stamps in TXT file"
    bool columns = false;       // "Data in Columns"
    bool pixels = false;        // "Use Pixel Coordinates"
    double xNmPix = 0, yNmPix = 0;   // pixel size of frame 0, nm
};

// Exported: good and closed, its frames inside the record; the points within the record.
template <class Track>
int ExportedLen(const Track& t, int frames) {
    if (!t.good || !t.closed || !t.cX || !t.cY || !t.spInt || t.first < 0 || t.first >= frames || t.len <= 0) return 0;
    return std::min(t.len, frames - t.first);
}

// Pixel coordinate from µm: µm · 10^6 / nm per pixel cut toward zero, times 0.001.
inline double PixelCoord(double um, double nmPix) { return std::trunc(um * 1000000.0 / nmPix) * 0.001; }

template <class Track>
void TrackedDataText(const Track* tr, int n, int frames, const float* time_s, const TrackTextOptions& o, TextOut& out) {
    const bool xy = o.mode != TrackQuantities::Int, inten = o.mode != TrackQuantities::XY;
    auto X = [&](float v) { return o.pixels ? PixelCoord(v, o.xNmPix) : RoundDecimals(v, 3); };
    auto Y = [&](float v) { return o.pixels ? PixelCoord(v, o.yNmPix) : RoundDecimals(v, 3); };
    if (o.columns) {
        int maxLen = 0;
        for (int k = 0; k < n; ++k) {
            const int len = ExportedLen(tr[k], frames);
            if (len == 0) continue;
            maxLen = std::max(maxLen, len);
            if (o.includeTime) out.Text("Time(s)\t");
            if (xy) out.Text(o.pixels ? "Obj_X(pix)\tobj_Y(pix)\t" : "Obj_X(um)\tobj_Y(um)\t");
            if (inten) out.Text("Intens(c/p)\t");
        }
        out.Line();
        for (int j = 0; j < maxLen; ++j) {
            for (int k = 0; k < n; ++k) {
                const Track& t = tr[k];
                const int len = ExportedLen(t, frames);
                if (len == 0) continue;
                const int f = t.first + j;
                if (j >= len) {
                    if (o.includeTime) out.Text(" \t");
                    if (xy) out.Text(" \t \t");
                    if (inten) out.Text(" \t");
                    continue;
                }
                if (o.includeTime) {
                    out.Num(RoundDecimals(time_s[f], 3));
                    out.Tab();
                }
                if (xy) {
                    out.Num(X(t.cX[f]));
                    out.Tab();
                    out.Num(Y(t.cY[f]));
                    out.Tab();
                }
                if (inten) {
                    out.Num(RoundDecimals(t.spInt[f], 1));
                    out.Tab();
                }
            }
            out.Line();
        }
        return;
    }
    for (int k = 0; k < n; ++k) {
        const Track& t = tr[k];
        const int len = ExportedLen(t, frames);
        if (len == 0) continue;
        auto row = [&](const char* head, auto value) {
            out.Text(head);
            for (int f = t.first; f < t.first + len; ++f) {
                out.Tab();
                out.Num(value(f));
            }
            out.Line();
        };
        if (o.includeTime) row("Time(s)", [&](int f) { return RoundDecimals(time_s[f], 3); });
        if (xy) {
            row(o.pixels ? "obj_X(pix)" : "obj_X(um)", [&](int f) { return X(t.cX[f]); });
            row(o.pixels ? "obj_Y(pix)" : "obj_Y(um)", [&](int f) { return Y(t.cY[f]); });
        }
        if (inten) row("Intens(c/p)", [&](int f) { return RoundDecimals(t.spInt[f], 1); });
    }
}

template <class Spot>
void CurrentSpotsText(const Spot* sp, int n, TextOut& out) {
    out.Text("Intensity\tX-coor\tY-coor");
    out.Line();
    for (int i = 0; i < n; ++i) {
        out.Num(TruncDecimals(sp[i].greenInt, 1));
        out.Tab();
        out.Int(sp[i].x);
        out.Tab();
        out.Int(sp[i].y);
        out.Line();
    }
}

template <class Track>
void VelocityText(const Track* tr, int n, int frames, TextOut& out) {
    out.Text("Velocity(µm/s)\tTrack_Length");
    out.Line();
    for (int k = 0; k < n; ++k) {
        const Track& t = tr[k];
        if (ExportedLen(t, frames) == 0) continue;
        out.Num(std::trunc(double(t.averVel * 1000.0f)) * 0.001);   // product in single precision
        out.Tab();
        out.Int(t.len);
        out.Line();
    }
}

template <class Track>
void EdgeDistanceDlatText(const Track* tr, int n, int frames, TextOut& out) {
    out.Text("DistanceToEdge\tMobility(Dlat(µm2/s)");
    out.Line();
    for (int k = 0; k < n; ++k) {
        const Track& t = tr[k];
        if (ExportedLen(t, frames) == 0) continue;
        out.Num(TruncDecimals(t.distToEdge, 3));
        out.Tab();
        out.Num(TruncDecimals(t.Dlat, 3));
        out.Line();
    }
}

// Rows 0 (bin positions) and 1 (counts) of both graphs, leftBins and rightBins entries each.
void DistributionsText(const float* leftX, const float* leftY, int leftBins, const float* rightX,
                       const float* rightY, int rightBins, TextOut& out);

}  // namespace pxwrite
