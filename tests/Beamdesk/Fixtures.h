// Small helpers shared by the optical-table tests.
#pragma once

#include "optics/Optics.h"

#include <filesystem>

namespace beamtest {

// A component of one kind at (x, y) mm, its other fields from a fresh slot.
inline OPTICAL_COMPONENT Comp(double type, double x, double y, double angle, double diam) {
    OPTICAL_COMPONENT c = optics::DefaultSlot(0);
    c.type = type;
    c.Xpos = x;
    c.Ypos = y;
    c.angle = angle;
    c.diam = diam;
    return c;
}

// A path in the test build's scratch folder.
inline String TmpPath(const char* name) {
    std::filesystem::create_directories(PX_TEST_TMP);
    return String(PX_TEST_TMP) + "/" + name;
}

}   // namespace beamtest
