// The optical table's data model: the component record, the ray segment record,
// degree trigonometry and the saturating double-to-integer conversion.
// Units: millimetres and degrees (angles from +x towards +y, y grows downwards).
#pragma once

#include "Types.h"

#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdint>

// One component on the table; also the 80-byte record of the layout file.
struct OPTICAL_COMPONENT {
    double Xpos;             // centre x, mm
    double Ypos;             // centre y, mm
    double angle;            // orientation, degrees
    double diam;             // length, mm (fan width for a laser)
    double focus;            // focal length of a lens, mm (negative: diverging)
    double type;             // kind code, see OpticType
    double wavelength;       // laser wavelength / dichroic cut-off, nm
    double apert;            // iris opening / black-bar thickness, mm
    std::int32_t beam_num;   // rays of a laser
    std::int32_t next2;      // reserved
    std::int32_t next1;      // reserved
    // Flag bytes: the program stores 0 or 1; a layout file may hold any byte, kept as read.
    std::uint8_t grid;   // lowest bit: snaps to the 5 mm grid
    std::uint8_t ON_OFF;
    std::uint8_t res2;   // reserved
    std::uint8_t res3;   // reserved
};
static_assert(sizeof(OPTICAL_COMPONENT) == 80, "layout-file record must be 80 bytes");
static_assert(offsetof(OPTICAL_COMPONENT, beam_num) == 64 && offsetof(OPTICAL_COMPONENT, grid) == 76);

// The component snaps to the 5 mm grid (only the lowest bit of its flag byte counts).
inline bool SnapsToGrid(const OPTICAL_COMPONENT& c) { return (c.grid & 1) != 0; }

// Kind codes held in OPTICAL_COMPONENT::type (whole numbers, compared exactly).
constexpr double otLaser = 0, otLens = 1, otMirror = 2, otDichroic = 3, otIris = 4, otBlackBar = 5;

// One ray segment while it is traced.
struct BEAM {
    double Xbeg = 0, Ybeg = 0;     // start, mm
    double Xend = 0, Yend = 0;     // hit point, mm
    double Abeam = 0, Bbeam = 0;   // reserved
    double angle = 0;              // back-direction (towards the start), degrees
    double len = 0;                // reserved
    double next_ang = 0;           // back-direction after the hit, degrees in [0, 360)
    bool stop = false;             // the ray ends at the hit
    std::int32_t wavelength = 0;   // nm
};

namespace optics {

constexpr int kMaxComponents = 200;       // components in use at most
constexpr int kTableSlots = 201;          // plus one spare slot
constexpr int kMaxSegments = 200;         // segments per ray
constexpr int kMaxRaysPerLaser = 200;     // rays traced per laser, whatever beam_num holds
constexpr double kFreeSegmentMm = 1500;   // length of a ray that meets nothing
constexpr double kNoHitMm = 100000;       // components this far or farther are never met
constexpr double kMinHitMm = 0.001;       // nearer hits are the component the segment starts on

// Degrees to radians, as the program has always converted (3.14159265359 / 180, not pi/180).
constexpr double kDegToRad = 3.14159265359 / 180.0;

// Cosine and sine of an angle in degrees.
inline double COS(double deg) { return std::cos(deg * kDegToRad); }
inline double SIN(double deg) { return std::sin(deg * kDegToRad); }
// Absolute value.
inline double MOD(double v) { return v < 0 ? -v : v; }
// Direction of (dx, dy) in degrees, [0, 360); the zero vector gives 90.
double Ang_calc(double dx, double dy);

// Doubles become integers only through SaturatingTrunc (Types.h).
// Pixel coordinates stay well inside what the painter handles.
constexpr int kPixelLimit = 1 << 20;
inline int PixelFromDouble(double v) { return SaturatingTrunc(v, -kPixelLimit, kPixelLimit); }

// The value every slot of a fresh table holds (slot index i).
OPTICAL_COMPONENT DefaultSlot(int i);
// Fills slots 0..199 with their defaults and zeroes the spare slot.
void FillDefaultSlots(OPTICAL_COMPONENT (&opt)[kTableSlots]);

}   // namespace optics
