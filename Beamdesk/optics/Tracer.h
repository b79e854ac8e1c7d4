// Ray tracing through the components of the table. Pure functions on the component
// table; the rays go to a sink in table millimetres.
#pragma once

#include "optics/Optics.h"

#include <vector>

namespace optics {

// Receives traced rays as polylines in table millimetres.
class RaySink {
public:
    virtual ~RaySink() = default;
    virtual void SetColor(TColor c) = 0;               // colour of the rays that follow
    virtual void MoveTo(double xMm, double yMm) = 0;   // start of a ray
    virtual void LineTo(double xMm, double yMm) = 0;   // one segment from the last point
};

// Where a segment meets a component and how the ray goes on.
struct Hit {
    double dist = -1;            // mm from the segment start; -1: passes unaffected
    double Xend = 0, Yend = 0;   // hit point, mm
    bool stop = false;           // the ray ends there
    double next_ang = 0;         // back-direction of the next segment, degrees in [0, 360)
};

// Ray colour of a wavelength in nm: blue below 500, green below 570, else red.
TColor RayColor(int wavelengthNm);

// Hit point and continuation of segment `seg` on component `k` (no test whether it is met).
Hit Coor_calc(const BEAM& seg, const OPTICAL_COMPONENT& k);
// Distance in mm at which `seg` meets `k` and is affected by it, or -1.
double Targeting(const BEAM& seg, const OPTICAL_COMPONENT& k);
// Index of the component among opt[0..count-1] that `seg` meets first, or -1.
int Closest(const BEAM& seg, const OPTICAL_COMPONENT* opt, int count);
// Traces every ray of one laser through opt[0..count-1].
void Draw_ray(const OPTICAL_COMPONENT& laser, const OPTICAL_COMPONENT* opt, int count, RaySink& sink);
// Traces the rays of every laser among opt[0..count-1], in table order.
void Beaming(const OPTICAL_COMPONENT* opt, int count, RaySink& sink);

// The rays of a table traced once and kept, so a repaint draws them again without tracing.
// The rays depend on the table alone (not on the view): Rays() traces again only when the
// components opt[0..count-1] differ in any byte from those of the last trace.
class RayCache {
public:
    // The rays of opt[0..count-1] as Beaming gives them.
    const RayCache& Rays(const OPTICAL_COMPONENT* opt, int count);
    // Sends the kept rays to sink, call for call as Beaming sent them.
    void Replay(RaySink& sink) const;
    // Traces run so far.
    long Traces() const { return traces_; }

private:
    struct Step {
        enum Kind : std::uint8_t { Color, Move, Line } kind;
        TColor color;
        double x, y;
    };
    class Recorder;
    std::vector<OPTICAL_COMPONENT> table_;
    std::vector<Step> steps_;
    bool valid_ = false;
    long traces_ = 0;
};

}   // namespace optics
