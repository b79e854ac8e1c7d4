// The view of the table: millimetre-to-pixel conversion, zoom steps, the drawing area and
// scroll bars for a window size, grid lines, 5 mm snapping and the table-size checks.
#pragma once

#include "optics/Optics.h"

#include <vector>

namespace optics {

// Zoom (pixels per mm) and scroll offsets (pixels).
struct ViewState {
    double zoom = 1;
    int Xscr = 0, Yscr = 0;
    // Table mm to drawing-area pixels.
    int PxX(double xMm) const { return PixelFromDouble(xMm * zoom - Xscr); }
    int PxY(double yMm) const { return PixelFromDouble(yMm * zoom - Yscr); }
    // Drawing-area pixels to whole table mm.
    int MmX(int px) const { return SaturatingTrunc((px + Xscr) / zoom); }
    int MmY(int py) const { return SaturatingTrunc((py + Yscr) / zoom); }
};

// Next zoom step in (up to 8) and out (down to 0.25); the same zoom at the limits.
double ZoomInStep(double zoom);
double ZoomOutStep(double zoom);

// One scroll bar: shown when the zoomed table is longer than the room for it.
struct ScrollBarLayout {
    bool visible = false;
    int max = 0;   // range 0..max pixels
    int pageSize = 0;
};
// Drawing area and scroll bars for a table of xSizeMm x ySizeMm at `zoom` in a client area
// of clientW x clientH pixels whose status bar is statusH high.
struct AreaLayout {
    int windX = 1, windY = 1;   // drawing area, pixels, at least 1 x 1
    ScrollBarLayout horz, vert;
};
constexpr int kScrollMargin = 20;   // pixels kept for a scroll bar, shown or not
AreaLayout LayoutArea(double xSizeMm, double ySizeMm, double zoom, int clientW, int clientH, int statusH);

// Grid of step `stepMm` over a picture of wPx x hPx pixels.
// Each line is drawn, then its label (at the top edge for x, the left edge for y).
struct GridLine {
    int mm;
    bool labelled;
};
struct GridPlan {
    double xEndMm = 0, yEndMm = 0;   // visible end of the table
    std::vector<GridLine> xs, ys;    // vertical lines at x, then horizontal lines at y
};
GridPlan PlanGrid(int stepMm, int wPx, int hPx, const ViewState& view);

// A coordinate in whole mm snapped to the 5 mm grid toward zero.
inline int SnapTo5(int mm) { return mm / 5 * 5; }
// A position snapped to the 5 mm grid: truncated to whole mm, then to the multiple of 5.
inline int AlignTo5(double mm) { return SnapTo5(SaturatingTrunc(mm)); }

// Table size in whole mm.
constexpr int kMinTableMm = 10, kMaxTableMm = 5000;
enum class SizeCheck { Ok, OutOfRange, ComponentsOutside };
// Checks a new table width (axisX) or height against its range and the centres of
// opt[0..count-1] (only the far edge counts).
SizeCheck CheckTableSize(int sizeMm, bool axisX, const OPTICAL_COMPONENT* opt, int count);

}   // namespace optics
