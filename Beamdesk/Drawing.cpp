/*
 * Renders the table into a bitmap in a fixed order: white background, grids, components, selection
 * marks, and then the rays on top. TablePainter converts table millimetres to pixels through the
 * ViewState for every shape, and it picks one drawing routine per component type. The rays come
 * from a RayCache and pass through CanvasRaySink, which skips segments already drawn in the
 * current colour run.
 */
#include "Drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace optics {

namespace {
constexpr TColor kGridGrey = RGB(200, 200, 200);
constexpr double kLaserHalfMm = 10;       // laser square: corners this far from the centre
constexpr double kLaserFrameMm = 12;      // half-size of a laser's selection square
// Caps the hatch loop at about 2e5 / 3 strokes, some 66,700, which keeps its int counter small.
constexpr double kMaxHatchSpanMm = 1e5;   // hatching of longer mirrors is limited to this half-length
// Whole millimetres toward zero (as the pictures place their ends).
double Whole(double mm) { return std::trunc(mm); }
}   // namespace

void TablePainter::Move(double x, double y) { c_->MoveTo(v_.PxX(x), v_.PxY(y)); }

void TablePainter::DrawLine(double x, double y) { c_->LineTo(v_.PxX(x), v_.PxY(y)); }

void TablePainter::DrawRect(double x1, double y1, double x2, double y2) {
    c_->Rectangle(v_.PxX(x1), v_.PxY(y1), v_.PxX(x2), v_.PxY(y2));
}

void TablePainter::Chain(std::initializer_list<P> pts) {
    std::vector<TPoint> v;
    v.reserve(pts.size());
    for (const P& p : pts) v.push_back(Px(p));
    c_->Polyline(v);
}

// The grids are drawn 25, 50 and then 100 mm, so where lines coincide the later style shows. The
// pen is left solid for the components.
void TablePainter::Grid(const GridChecks& checks, int w, int h) {
    c_->Pen->Color = kGridGrey;
    c_->Font->Color = kGridGrey;
    if (checks.grid25) {
        c_->Pen->Style = psDot;
        DrawGrid(25, w, h);
    }
    if (checks.grid50) {
        c_->Pen->Style = psDash;
        DrawGrid(50, w, h);
    }
    if (checks.grid100) {
        c_->Pen->Style = psSolid;
        DrawGrid(100, w, h);
    }
    c_->Pen->Style = psSolid;
}

void TablePainter::DrawGrid(int step, int w, int h) {
    // Each line runs from table 0 to the planned end. The labels sit at pixel row or column 0, the
    // picture's edge, whatever the scroll.
    GridPlan g = PlanGrid(step, w, h, v_);
    for (const GridLine& l : g.xs) {
        Move(l.mm, 0);
        DrawLine(l.mm, g.yEndMm);
        if (l.labelled) c_->TextOut(v_.PxX(l.mm), 0, IntToStr(l.mm));
    }
    for (const GridLine& l : g.ys) {
        Move(0, l.mm);
        DrawLine(g.xEndMm, l.mm);
        if (l.labelled) c_->TextOut(0, v_.PxY(l.mm), IntToStr(l.mm));
    }
}

void TablePainter::Draw_obj(const OPTICAL_COMPONENT& k) {
    if (k.type == otLaser) DrawLaser(k);
    else if (k.type == otLens) DrawLens(k);
    else if (k.type == otMirror) DrawMirror(k);
    else if (k.type == otDichroic) DrawDichroic(k);
    else if (k.type == otIris) DrawIris(k);
    else if (k.type == otBlackBar) DrawBlackBar(k);
    // A 2 x 2 mm square round the position, drawn for every type, unknown types included.
    DrawRect(k.Xpos - 1, k.Ypos - 1, k.Xpos + 1, k.Ypos + 1);
}

void TablePainter::DrawLaser(const OPTICAL_COMPONENT& k) {
    // The corners lie 10 mm out at 45, 135, 225 and 315 degrees past the angle, giving a square
    // with sides of about 14.1 mm that turns with the component.
    auto corner = [&](double a) {
        return P{k.Xpos + kLaserHalfMm * COS(k.angle + a), k.Ypos + kLaserHalfMm * SIN(k.angle + a)};
    };
    Chain({corner(45), corner(135), corner(225), corner(315), corner(45)});
}

void TablePainter::DrawLens(const OPTICAL_COMPONENT& k) {
    const double x = k.Xpos, y = k.Ypos, f = k.focus, r = k.diam / 2;
    const double th = k.angle + 90;   // optical axis
    const double ux = COS(th), uy = SIN(th);
    // A circle of radius |focus| through both lens ends has its centre on the axis, h = sqrt(f^2 -
    // r^2) from the lens line. For f = 50 and diam = 60, r = 30, hh = 1600 and h = 40.
    const double hh = f * f - r * r;
    // Written as a negation, so a NaN focus or diameter also lands here.
    if (!(hh >= 0)) {
        // No circle of radius |focus| reaches both ends (only from a layout file): the lens line
        // and its flat back, without the curved face.
        P a1{x - r * COS(k.angle), y - r * SIN(k.angle)}, a2{x + r * COS(k.angle), y + r * SIN(k.angle)};
        Chain({a1, a2, {a2.x - 2 * ux, a2.y - 2 * uy}, {a1.x - 2 * ux, a1.y - 2 * uy}, a1});
        return;
    }
    const double h = std::sqrt(hh);
    const double beta = Ang_calc(h, r);
    // The centre m lies h behind the lens line (along -u) when f > 0, and |f| ahead along +u when
    // f < 0. Both offsets are truncated to whole mm.
    const double ax = f > 0 ? Whole(h * ux) : Whole(f * ux), ay = f > 0 ? Whole(h * uy) : Whole(f * uy);
    const P m{x - ax, y - ay};
    const P a1{m.x + Whole(f * COS(th + beta)), m.y + Whole(f * SIN(th + beta))};
    const P a2{m.x + Whole(f * COS(th - beta)), m.y + Whole(f * SIN(th - beta))};
    if (f > 0) {
        Chain({a1, a2, {a2.x - 2 * ux, a2.y - 2 * uy}, {a1.x - 2 * ux, a1.y - 2 * uy}, a1});
    } else {
        // Diverging lens: for f = -50 and r = 30, h = 40 and kk = -12, so the back edge lies 12 mm
        // toward -u.
        const double kk = f + h - 2;
        Chain({a2, {a2.x + kk * ux, a2.y + kk * uy}, {a1.x + kk * ux, a1.y + kk * uy}, a1});
    }
    // With f < 0 the two box corners trade places but still bound the circle round m. The arc runs
    // between the pixels of a1 and a2.
    TPoint tl = Px({m.x - f + 1, m.y - f + 1}), br = Px({m.x + f, m.y + f}), s = Px(a1), e = Px(a2);
    c_->Arc(tl.x, tl.y, br.x, br.y, s.x, s.y, e.x, e.y);
}

// A line diam long along the angle, with 5 mm hatch strokes every 3 mm pointing toward the +90
// side.
void TablePainter::DrawMirror(const OPTICAL_COMPONENT& k) {
    const double x = k.Xpos, y = k.Ypos, r = k.diam / 2;
    const double cx = COS(k.angle), cy = SIN(k.angle);
    const double ax = Whole(r * cx), ay = Whole(r * cy);
    Move(x + ax, y + ay);
    DrawLine(x - ax, y - ay);
    // Hatching on the side that does not reflect.
    const double nx = Whole(5 * COS(k.angle + 90)), ny = Whole(5 * SIN(k.angle + 90));
    const double span = std::min(MOD(r), kMaxHatchSpanMm);
    // Also returns on a NaN span, for which every comparison fails.
    if (!(span >= 0)) return;
    for (int i = SaturatingTrunc(-span); i <= span; i += 3) {
        const double px = x + Whole(i * cx), py = y + Whole(i * cy);
        Move(px, py);
        DrawLine(px + nx, py + ny);
    }
}

void TablePainter::DrawDichroic(const OPTICAL_COMPONENT& k) {
    const double x = k.Xpos, y = k.Ypos, r = k.diam / 2;
    const double ex = r * COS(k.angle), ey = r * SIN(k.angle);
    const double tx = 3 * COS(k.angle + 90), ty = 3 * SIN(k.angle + 90);
    Chain({{x + ex + tx, y + ey + ty},
           {x - ex + tx, y - ey + ty},
           {x - ex - tx, y - ey - ty},
           {x + ex - tx, y + ey - ty},
           {x + ex + tx, y + ey + ty}});
    Move(x + ex, y + ey);
    DrawLine(x - ex, y - ey);
    Move(x + ex + tx / 2, y + ey + ty / 2);
    DrawLine(x - ex + tx / 2, y - ey + ty / 2);
}

// Two jaws, each 2 mm thick, run from the ends at diam/2 in to the aperture edge at apert/2. Each
// chain outlines one jaw and then draws its midline.
void TablePainter::DrawIris(const OPTICAL_COMPONENT& k) {
    const double x = k.Xpos, y = k.Ypos, r = k.diam / 2, q = k.apert / 2;
    const double cx = COS(k.angle), cy = SIN(k.angle);
    const double nx = COS(k.angle + 90), ny = SIN(k.angle + 90);
    const double qx = q * cx, qy = q * cy, ex = r * cx, ey = r * cy;
    Chain({{x + ex + nx, y + ey + ny},
           {x + qx + nx, y + qy + ny},
           {x + qx - nx, y + qy - ny},
           {x + ex - nx, y + ey - ny},
           {x + ex, y + ey},
           {x + qx, y + qy}});
    Chain({{x - ex - nx, y - ey - ny},
           {x - qx - nx, y - qy - ny},
           {x - qx + nx, y - qy + ny},
           {x - ex + nx, y - ey + ny},
           {x - ex, y - ey},
           {x - qx, y - qy}});
}

void TablePainter::DrawBlackBar(const OPTICAL_COMPONENT& k) {
    const double x = k.Xpos, y = k.Ypos, r = k.diam / 2, t = k.apert / 2;
    c_->Brush->Color = clBlack;
    c_->Brush->Style = bsSolid;
    // Exact multiples of 90 degrees use a plain rectangle; any other angle draws the four rotated
    // corners as a polygon.
    if (k.angle == 0 || k.angle == 180) {
        DrawRect(x - r, y - t, x + r, y + t);
    } else if (k.angle == 90 || k.angle == 270) {
        DrawRect(x - t, y - r, x + t, y + r);
    } else {
        const double ex = r * COS(k.angle), ey = r * SIN(k.angle);
        const double sx = t * COS(k.angle + 90), sy = t * SIN(k.angle + 90);
        std::vector<TPoint> pts = {Px({x - ex - sx, y - ey - sy}), Px({x - ex + sx, y - ey + sy}),
                                   Px({x + ex + sx, y + ey + sy}), Px({x + ex - sx, y + ey - sy})};
        c_->Polygon(pts);
    }
    // The brush is left clear, so rectangles drawn later, such as centre squares and selection
    // marks, are outlines only.
    c_->Brush->Style = bsClear;
}

void TablePainter::Draw_frame(const OPTICAL_COMPONENT& k) {
    const double x = k.Xpos, y = k.Ypos;
    // The laser picture ignores diam, so its marks use a fixed 12 mm half-size.
    const double r = k.type == otLaser ? kLaserFrameMm : k.diam / 2;
    // Eight 3 mm squares sit at the corners and edge middles, 2 to 5 mm outside the half-size.
    // With diam 40 the top-left one spans x - 25 to x - 22.
    DrawRect(x - r - 5, y - r - 5, x - r - 2, y - r - 2);
    DrawRect(x - 1, y - r - 5, x + 1, y - r - 2);
    DrawRect(x + r + 5, y - r - 5, x + r + 2, y - r - 2);
    DrawRect(x + r + 5, y - 1, x + r + 2, y + 1);
    DrawRect(x + r + 5, y + r + 5, x + r + 2, y + r + 2);
    DrawRect(x - 1, y + r + 5, x + 1, y + r + 2);
    DrawRect(x - r - 5, y + r + 5, x - r - 2, y + r + 2);
    DrawRect(x - r - 5, y - 1, x - r - 2, y + 1);
}

void CanvasRaySink::SetColor(TColor c) {
    // Matching starts afresh on the first colour and on each change of colour, so segments are
    // only compared within one colour run.
    if (!coloured_ || c != color_) drawn_.clear();
    coloured_ = true;
    color_ = c;
    c_->Pen->Color = c;
}

void CanvasRaySink::MoveTo(double x, double y) {
    at_ = p_.Pixel(x, y);
    c_->MoveTo(at_.x, at_.y);
}

void CanvasRaySink::LineTo(double x, double y) {
    const TPoint to = p_.Pixel(x, y);
    // Segments are stored with their direction, so the same pixels drawn in reverse count as new.
    const bool again = !drawn_.insert({at_.x, at_.y, to.x, to.y}).second;
    // A repeat is skipped only in copy mode, where it would change no pixel. The pen still moves
    // to the end point, ready for the next segment.
    if (again && c_->Pen->Mode == pmCopy) c_->MoveTo(to.x, to.y);
    else c_->LineTo(to.x, to.y);
    at_ = to;
}

void PaintTable(TBitmap* bmp, const ViewState& view, const GridChecks& grids, const OPTICAL_COMPONENT* opt, int count,
                int selected) {
    // A fresh cache, so this overload traces on every call.
    RayCache rays;
    PaintTable(bmp, view, grids, opt, count, selected, rays);
}

void PaintTable(TBitmap* bmp, const ViewState& view, const GridChecks& grids, const OPTICAL_COMPONENT* opt, int count,
                int selected, RayCache& rays) {
    TCanvas* c = bmp->Canvas;
    const int w = bmp->GetWidth(), h = bmp->GetHeight();
    c->Pen->Width = 1;
    c->Pen->Style = psSolid;
    // Copy mode is set here because it is the only mode in which the sink skips repeats.
    c->Pen->Mode = pmCopy;
    c->Brush->Color = clWhite;
    c->Brush->Style = bsSolid;
    c->FillRect(TRect(0, 0, w, h));
    TablePainter painter(c, view);
    painter.Grid(grids, w, h);
    c->Pen->Color = clBlack;
    for (int i = 0; i < count; ++i) painter.Draw_obj(opt[i]);
    if (selected >= 0 && selected < count) {
        c->Pen->Color = RGB(255, 0, 0);
        painter.Draw_frame(opt[selected]);
    }
    CanvasRaySink sink(painter, c);
    rays.Rays(opt, count).Replay(sink);
}

std::optional<String> DescribeComponent(const OPTICAL_COMPONENT& k) {
    static const char* const kNames[] = {"Laser", "Lens", "Solid Mirror", "Diachroic Mirror", "Diaphragm", "Black Bar"};
    // kind is the index 0..5 that equals the type, and it also picks the name; any other type
    // gives nullopt.
    int kind = -1;
    for (int i = 0; i < 6; ++i)
        if (k.type == i) kind = i;
    if (kind < 0) return std::nullopt;
    // Positions are shown as whole numbers and the other values in full. A mirror gives, for
    // example, 'Solid Mirror, Xpos=100, Ypos=50, Diam=25, Angle=45 ', with a trailing space and no
    // extra field.
    String s = String(kNames[kind]) + ", Xpos=" + IntToStr(SaturatingTrunc(k.Xpos)) +
               ", Ypos=" + IntToStr(SaturatingTrunc(k.Ypos)) + ", Diam=" + FloatToStr(k.diam) +
               ", Angle=" + FloatToStr(k.angle) + (kind == otMirror ? " " : ", ");
    if (kind == otLaser) s += "Wavelength=" + FloatToStr(k.wavelength) + ", Num of Rays=" + IntToStr(k.beam_num);
    else if (kind == otLens) s += "focus=" + FloatToStr(k.focus);
    else if (kind == otDichroic) s += "Wavelength=" + FloatToStr(k.wavelength);
    else if (kind == otIris) s += "Aperture=" + FloatToStr(k.apert);
    else if (kind == otBlackBar) s += "Thickness=" + FloatToStr(k.apert);
    return s;
}

}   // namespace optics
