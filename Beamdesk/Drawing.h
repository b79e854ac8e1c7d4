// Drawing of the table onto a canvas: grid, components, selection marks and rays, and the
// status-bar description of a component. Positions are table mm converted through a ViewState.
#pragma once

#include "Graphics.h"
#include "optics/Tracer.h"
#include "optics/View.h"

#include <array>
#include <optional>
#include <set>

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
    // The drawing-area pixel of a table position.
    TPoint Pixel(double xMm, double yMm) const { return Px({xMm, yMm}); }

    // The grids checked, over a picture of wPx x hPx.
    void Grid(const GridChecks& checks, int wPx, int hPx);
    void DrawGrid(int stepMm, int wPx, int hPx);
    // The picture of one component, then its centre square.
    void Draw_obj(const OPTICAL_COMPONENT& k);
    // The eight selection marks round a component.
    void Draw_frame(const OPTICAL_COMPONENT& k);

private:
    struct P {
        double x, y;
    };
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

// Rays onto a canvas in their colours. A segment whose pixel end points were drawn before in the
// same run of one colour (copy mode) is not drawn again: it would set the same pixels to the colour
// they already have. Rays between facing mirrors run the same segments up to 200 times.
class CanvasRaySink : public RaySink {
public:
    explicit CanvasRaySink(TablePainter& painter, TCanvas* canvas) : p_(painter), c_(canvas) {}
    void SetColor(TColor c) override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;

private:
    TablePainter& p_;
    TCanvas* c_;
    TPoint at_;
    bool coloured_ = false;
    TColor color_ = 0;
    std::set<std::array<int, 4>> drawn_;   // segments of the current colour run, pixel end points
};

// Rebuilds the whole picture: white background, grids, components opt[0..count-1] in table
// order, the selection marks of opt[selected] (none when selected < 0), then the rays.
void PaintTable(TBitmap* bmp, const ViewState& view, const GridChecks& grids, const OPTICAL_COMPONENT* opt, int count,
                int selected);
// The same, the rays taken from `rays`, which traces only when the table changed since its last trace.
void PaintTable(TBitmap* bmp, const ViewState& view, const GridChecks& grids, const OPTICAL_COMPONENT* opt, int count,
                int selected, RayCache& rays);

// Status-bar text of a component; nullopt for an unknown kind.
std::optional<String> DescribeComponent(const OPTICAL_COMPONENT& k);

}   // namespace optics
