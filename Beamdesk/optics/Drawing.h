// Drawing of the table onto a canvas: grid, components, selection marks and rays, and the
// status-bar description of a component. Positions are table mm converted through a ViewState.
#pragma once

#include "Graphics.h"
#include "optics/Tracer.h"
#include "optics/View.h"

#include <optional>

namespace optics {

// Which of the three grids are shown.
struct GridChecks {
    bool grid100 = true, grid50 = true, grid25 = true;
};

// Draws table millimetres onto one canvas through one view.
class TablePainter {
public:
    TablePainter(TCanvas* canvas, const ViewState& view) : c_(canvas), v_(view) {}

    void Move(double xMm, double yMm);
    void DrawLine(double xMm, double yMm);
    void DrawRect(double x1Mm, double y1Mm, double x2Mm, double y2Mm);

    // The grids checked, over a picture of wPx x hPx.
    void Grid(const GridChecks& checks, int wPx, int hPx);
    void DrawGrid(int stepMm, int wPx, int hPx);
    // The picture of one component, then its centre square.
    void Draw_obj(const OPTICAL_COMPONENT& k);
    // The eight selection marks round a component.
    void Draw_frame(const OPTICAL_COMPONENT& k);

private:
    struct P { double x, y; };
    TPoint Px(P p) const { return TPoint(v_.PxX(p.x), v_.PxY(p.y)); }
    void Chain(std::initializer_list<P> pts);
    void DrawLaser(const OPTICAL_COMPONENT& k);
    void DrawLens(const OPTICAL_COMPONENT& k);
    void DrawMirror(const OPTICAL_COMPONENT& k);
    void DrawDichroic(const OPTICAL_COMPONENT& k);
    void DrawIris(const OPTICAL_COMPONENT& k);
    void DrawBlackBar(const OPTICAL_COMPONENT& k);

    TCanvas* c_;
    ViewState v_;
};

// Rays onto a canvas in their colours.
class CanvasRaySink : public RaySink {
public:
    explicit CanvasRaySink(TablePainter& painter, TCanvas* canvas) : p_(painter), c_(canvas) {}
    void SetColor(TColor c) override { c_->Pen->Color = c; }
    void MoveTo(double x, double y) override { p_.Move(x, y); }
    void LineTo(double x, double y) override { p_.DrawLine(x, y); }

private:
    TablePainter& p_;
    TCanvas* c_;
};

// Rebuilds the whole picture: white background, grids, components opt[0..count-1] in table
// order, the selection marks of opt[selected] (none when selected < 0), then the rays.
void PaintTable(TBitmap* bmp, const ViewState& view, const GridChecks& grids, const OPTICAL_COMPONENT* opt,
                int count, int selected);
// The same, the rays taken from `rays`, which traces only when the table changed since its last trace.
void PaintTable(TBitmap* bmp, const ViewState& view, const GridChecks& grids, const OPTICAL_COMPONENT* opt,
                int count, int selected, RayCache& rays);

// Status-bar text of a component; nullopt for an unknown kind.
std::optional<String> DescribeComponent(const OPTICAL_COMPONENT& k);

}  // namespace optics
