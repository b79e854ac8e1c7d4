/*
 * Pure helpers for the editing commands: they take the component table, one slot or a view and
 * return indices, counts, angles or window pixels without touching any control, so the form's
 * handlers decide what to apply. Removal goes through CopyProperties, so the reserved fields stay
 * with their slots.
 */
#include "optics/Editing.h"

#include <cmath>

namespace optics {

namespace {
constexpr double kLaserHitMm = 10;   // half-side of a laser's hit square
constexpr double kMaxFocusMm = 10000;
constexpr double kMaxWavelengthNm = 2000;
constexpr int kMinRays = 2, kMaxRays = 200;
}   // namespace

int HitTest(const OPTICAL_COMPONENT* opt, int count, int mx, int my) {
    // The loop never stops early, so among overlapping components the last one checked, the
    // highest index, is kept. Example: a lens of diam 25 at (100, 100) is hit for mx and my
    // strictly between 87.5 and 112.5, and a laser there between 90 and 110.
    int hit = -1;
    for (int i = 0; i < count; ++i) {
        const OPTICAL_COMPONENT& k = opt[i];
        const double r = k.type == otLaser ? kLaserHitMm : k.diam / 2;
        if (mx > k.Xpos - r && mx < k.Xpos + r && my > k.Ypos - r && my < k.Ypos + r) hit = i;
    }
    return hit;
}

int InsertLimit(NewKind kind) { return kind == NewKind::Laser ? kMaxComponents - 1 : kMaxComponents; }

void WriteInsertDefaults(OPTICAL_COMPONENT& s, NewKind kind) {
    s.grid = 1;
    switch (kind) {
    case NewKind::Laser: s.type = otLaser, s.angle = 0, s.diam = 1, s.focus = 100, s.wavelength = 488; break;
    case NewKind::Lens: s.type = otLens, s.angle = 90, s.diam = 25, s.focus = 50; break;
    case NewKind::Mirror: s.type = otMirror, s.angle = 45, s.diam = 25, s.focus = 500; break;
    case NewKind::Dichroic: s.type = otDichroic, s.angle = 45, s.diam = 25, s.focus = 500, s.wavelength = 500; break;
    case NewKind::Diaphragm:
        s.type = otIris, s.angle = 90, s.diam = 25, s.focus = 500, s.wavelength = 500, s.apert = 10;
        break;
    case NewKind::BlackBar:
        s.type = otBlackBar, s.angle = 90, s.diam = 50, s.focus = 500, s.wavelength = 500, s.apert = 10;
        break;
    }
}

void CopyProperties(OPTICAL_COMPONENT& d, const OPTICAL_COMPONENT& s) {
    d.Xpos = s.Xpos;
    d.Ypos = s.Ypos;
    d.angle = s.angle;
    d.diam = s.diam;
    d.focus = s.focus;
    d.type = s.type;
    d.wavelength = s.wavelength;
    d.apert = s.apert;
    d.beam_num = s.beam_num;
    d.ON_OFF = s.ON_OFF;
    d.grid = s.grid;
}

int RemoveComponent(OPTICAL_COMPONENT* opt, int count, int j) {
    // An index outside the table changes nothing; removing the last component copies it onto
    // itself and only the count drops.
    if (j < 0 || j >= count) return count;
    CopyProperties(opt[j], opt[count - 1]);
    return count - 1;
}

int NextSelection(int selected, int count) {
    if (count <= 0) return -1;
    int next = selected + 1;
    // Example with count 3: 0 gives 1, 2 wraps to 0, and -1 (no selection) gives 0.
    return next >= count || next < 0 ? 0 : next;
}

double TurnedAngle(double a, int delta) {
    a += delta > 0 ? 1 : -1;
    // Example: 359 turned up becomes 360, then 0; 0 turned down becomes -1, then 359.
    if (a < 0) a += 360;
    else if (a >= 360) a -= 360;
    return a;
}

TPoint NudgeTargetPx(const OPTICAL_COMPONENT& c, WORD key, const ViewState& v) {
    // Whole mm, kept far from integer overflow.
    double x = SaturatingTrunc(c.Xpos, -kPixelLimit, kPixelLimit);
    double y = SaturatingTrunc(c.Ypos, -kPixelLimit, kPixelLimit);
    const bool grid = SnapsToGrid(c);
    const double step = grid ? 5 : 1;
    if (key == VK_LEFT) x -= step;
    else if (key == VK_RIGHT) x += step;
    else if (key == VK_UP) y -= step;
    else if (key == VK_DOWN) y += step;
    // Example at zoom 0.5, Xpos 12.7, grid flag clear, VK_RIGHT: x truncates to 12 and steps to
    // 13, and 13 * 0.5 = 6.5 gives pixel 6, which the extra pixel makes 7.
    int X = PixelFromDouble(x * v.zoom), Y = PixelFromDouble(y * v.zoom);
    if (v.zoom < 1) {
        if (key == VK_RIGHT || grid) ++X;
        if (key == VK_DOWN || grid) ++Y;
    }
    return TPoint(X - v.Xscr, Y - v.Yscr);
}

bool PropValueAccepted(PropField f, double v, const OPTICAL_COMPONENT& w, double xSize, double ySize) {
    switch (f) {
    case PropField::X: return v >= 0 && v <= xSize;
    case PropField::Y: return v >= 0 && v <= ySize;
    // Diam and Focus check one rule from both sides: the diameter may not exceed twice the size of
    // the focal length. Example: focus -30 allows a diameter up to 60, and diameter 60 allows a
    // focus of size 30 to 10000, either sign.
    case PropField::Diam: return v > 0 && v <= 2 * MOD(w.focus);
    case PropField::Angle: return v >= 0 && v < 360;
    case PropField::Focus: return MOD(v) >= w.diam / 2 && MOD(v) <= kMaxFocusMm;
    case PropField::Apert: return v >= 0 && v < w.diam;
    case PropField::Wave: return v >= 0 && v < kMaxWavelengthNm;
    case PropField::Num: return v >= kMinRays && v <= kMaxRays;
    }
    return false;
}

const char* PropRefusal(PropField f) {
    switch (f) {
    case PropField::X: return "Wrong X value";
    case PropField::Y: return "Wrong Y value";
    case PropField::Diam: return "Wrong diameter";
    case PropField::Angle: return "Wrong angle";
    case PropField::Focus: return "Wrong focus length";
    case PropField::Apert: return "Wrong aperture value";
    case PropField::Wave: return "Wrong wavelength";
    case PropField::Num: return "Wrong beams number";
    }
    return "";
}

bool OnGrid5(double mm) {
    // Example: 15 and -10 pass, 12.5 fails as not whole, and 12 fails on the remainder.
    if (mm != std::trunc(mm)) return false;
    return std::fmod(mm, 5) == 0;
}

}   // namespace optics
