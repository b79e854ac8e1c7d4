/*
 * Computes the view geometry of the table from its arguments alone: the zoom steps, the drawing
 * area and scroll bars for a client size, the grid lines and their labels, and the check of a new
 * table size.
 */
#include "optics/View.h"

#include <cmath>

namespace optics {

// From 0.25 the steps are 0.5, 1, 2, 4, 8. Truncation at or above 1 turns 0.75 into 1, and
// anything above 7 stays.
double ZoomInStep(double zoom) {
    if (zoom > 7) return zoom;
    zoom *= 2;
    if (zoom >= 1) zoom = std::trunc(zoom);
    return zoom;
}

double ZoomOutStep(double zoom) {
    // Halves down to 0.25, which is below 0.3 and stays.
    if (zoom < 0.3) return zoom;
    return zoom / 2;
}

namespace {
// One axis: the area length and the bar for a zoomed table length against the room there is.
int LayoutAxis(double sizeMm, double zoom, int room, ScrollBarLayout& bar) {
    // Example: 1000 mm at zoom 2 with 780 px of room gives a 780 px area and a bar with max 2000
    // and a page of about 780. The page is never below 10.
    double zoomed = sizeMm * zoom;
    int len = SaturatingTrunc(zoomed);
    bar = ScrollBarLayout{};
    if (len > room) {
        len = room;
        bar.visible = true;
        bar.max = SaturatingTrunc(zoomed);
        float ratio = float(len) / float(zoomed);
        bar.pageSize = SaturatingTrunc(double(ratio * float(zoomed)));
        if (bar.pageSize <= 9) bar.pageSize = 10;
    }
    return len < 1 ? 1 : len;
}
}   // namespace

AreaLayout LayoutArea(double xSizeMm, double ySizeMm, double zoom, int clientW, int clientH, int statusH) {
    AreaLayout l;
    // Height loses the status bar and the margin; width loses only the margin.
    l.windY = LayoutAxis(ySizeMm, zoom, clientH - statusH - kScrollMargin, l.vert);
    l.windX = LayoutAxis(xSizeMm, zoom, clientW - kScrollMargin, l.horz);
    return l;
}

GridPlan PlanGrid(int stepMm, int wPx, int hPx, const ViewState& view) {
    GridPlan g;
    // A non-positive step or zoom (NaN too) gives an empty plan, which also keeps the loops
    // finite.
    if (stepMm <= 0 || !(view.zoom > 0)) return g;
    g.xEndMm = (wPx + view.Xscr) / view.zoom;
    g.yEndMm = (hPx + view.Yscr) / view.zoom;
    // At zoom 0.5 or less, only multiples of 100 mm get labels: with step 50, the labels are at 0,
    // 100 and 200.
    bool allLabels = view.zoom > 0.5;
    for (int x = 0; x < g.xEndMm; x += stepMm) {
        g.xs.push_back({x, allLabels || x % 100 == 0});
    }
    for (int y = 0; y < g.yEndMm; y += stepMm) {
        g.ys.push_back({y, allLabels || y % 100 == 0});
    }
    return g;
}

SizeCheck CheckTableSize(int sizeMm, bool axisX, const OPTICAL_COMPONENT* opt, int count) {
    // The range is tested first, then any centre beyond the new far edge.
    if (sizeMm < kMinTableMm || sizeMm > kMaxTableMm) return SizeCheck::OutOfRange;
    for (int i = 0; i < count; ++i)
        if ((axisX ? opt[i].Xpos : opt[i].Ypos) > sizeMm) return SizeCheck::ComponentsOutside;
    return SizeCheck::Ok;
}

}   // namespace optics
