/*
 * Direction of a vector in degrees and the contents of a fresh table.
 */
#include "optics/Optics.h"

#include <cstring>

namespace optics {

double Ang_calc(double dx, double dy) {
    if (dx == 0) return dy >= 0 ? 90 : 270;
    double a = std::atan2(dy, dx) / kDegToRad;
    // atan2 gives (-180, 180]; example: (1, -1) gives -45, shifted to 315.
    if (a < 0) a += 360;
    return a;
}

OPTICAL_COMPONENT DefaultSlot(int i) {
    OPTICAL_COMPONENT c;
    std::memset(&c, 0, sizeof c);
    // Example: slot 5 sits at (105, 105) mm.
    c.Xpos = c.Ypos = i + 100;
    c.angle = 0;
    c.diam = 1;
    c.focus = 100;
    c.type = otLens;
    c.wavelength = 500;
    c.apert = 0;
    c.beam_num = 2;
    c.grid = 1;
    c.ON_OFF = 1;
    return c;
}

void FillDefaultSlots(OPTICAL_COMPONENT (&opt)[kTableSlots]) {
    for (int i = 0; i < kMaxComponents; ++i) opt[i] = DefaultSlot(i);
    std::memset(&opt[kMaxComponents], 0, sizeof(OPTICAL_COMPONENT));
}

}   // namespace optics
