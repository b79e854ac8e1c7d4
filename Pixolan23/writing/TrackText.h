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

#include "Decimals.h"
#include "TextTable.h"

namespace pxwrite {

using ::RoundDecimals;
using ::TruncDecimals;
using TextOut = px::TextTable;

enum class TrackQuantities { IntXY = 0, XY = 1, Int = 2 };

struct TrackTextOptions {
    TrackQuantities mode = TrackQuantities::IntXY;
    bool includeTime = false;        // "Time Stamps in TXT file"
    bool columns = false;            // "Data in Columns"
    bool pixels = false;             // "Use Pixel Coordinates"
    double xNmPix = 0, yNmPix = 0;   // pixel size of frame 0, nm
};

// Exported: good and closed, its frames inside the record; the points within the record.
template <class Track>
int ExportedLen(const Track& t, int frames) {
    if (!t.good || !t.closed || !t.cX || !t.cY || !t.spInt || t.first < 0 || t.first >= frames || t.len <= 0) return 0;
    return std::min(t.len, frames - t.first);
}

// Pixel coordinate from µm: µm · 10^6 / nm per pixel cut toward zero (thousandths of a pixel), written
// times 0.001.
inline double PixelUnits(double um, double nmPix) { return std::trunc(um * 1000000.0 / nmPix); }
inline void PixelCoordText(TextOut& out, double um, double nmPix) {
    const double units = PixelUnits(um, nmPix);
    out.NumUnits(units * 0.001, units, 3);
}

template <class Track>
void TrackedDataText(const Track* tr, int n, int frames, const float* time_s, const TrackTextOptions& o, TextOut& out) {
    const bool xy = o.mode != TrackQuantities::Int, inten = o.mode != TrackQuantities::XY;
    auto X = [&](float v) {
        if (o.pixels) PixelCoordText(out, v, o.xNmPix);
        else out.Rounded(v, 3);
    };
    auto Y = [&](float v) {
        if (o.pixels) PixelCoordText(out, v, o.yNmPix);
        else out.Rounded(v, 3);
    };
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
                    out.Rounded(time_s[f], 3);
                    out.Tab();
                }
                if (xy) {
                    X(t.cX[f]);
                    out.Tab();
                    Y(t.cY[f]);
                    out.Tab();
                }
                if (inten) {
                    out.Rounded(t.spInt[f], 1);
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
                value(f);
            }
            out.Line();
        };
        if (o.includeTime) row("Time(s)", [&](int f) { out.Rounded(time_s[f], 3); });
        if (xy) {
            row(o.pixels ? "obj_X(pix)" : "obj_X(um)", [&](int f) { X(t.cX[f]); });
            row(o.pixels ? "obj_Y(pix)" : "obj_Y(um)", [&](int f) { Y(t.cY[f]); });
        }
        if (inten) row("Intens(c/p)", [&](int f) { out.Rounded(t.spInt[f], 1); });
    }
}

template <class Spot>
void CurrentSpotsText(const Spot* sp, int n, TextOut& out) {
    out.Text("Intensity\tX-coor\tY-coor");
    out.Line();
    for (int i = 0; i < n; ++i) {
        out.Truncated(sp[i].greenInt, 1);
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
        const double units = std::trunc(double(t.averVel * 1000.0f));   // product in single precision
        out.NumUnits(units * 0.001, units, 3);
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
        out.Truncated(t.distToEdge, 3);
        out.Tab();
        out.Truncated(t.Dlat, 3);
        out.Line();
    }
}

// Rows 0 (bin positions) and 1 (counts) of both graphs, leftBins and rightBins entries each.
void DistributionsText(const float* leftX, const float* leftY, int leftBins, const float* rightX, const float* rightY,
                       int rightBins, TextOut& out);

}   // namespace pxwrite
