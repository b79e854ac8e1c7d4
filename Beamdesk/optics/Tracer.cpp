/*
 * Traces laser rays across a table of optical components and sends them to a RaySink as polylines.
 * Each component is first reduced to a Prepared record holding the unit direction along its face
 * and both end points. For each segment, ClosestPrepared asks TargetingPrepared whether the ray
 * meets each component, and CoorCalc gives the hit point and how the ray goes on. DrawRayPrepared
 * fans a laser's rays across its width and follows each ray from hit to hit. RayCache records one
 * Beaming pass through a Recorder sink and replays it until the component bytes change. A ray's
 * angle points back along its travel, so the ray moves toward angle + 180.
 */
#include "optics/Tracer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace optics {
namespace {

// A component with the geometry every segment needs, computed once per trace.
struct Prepared {
    // Non-owning pointer into the caller's table, which must outlive the Prepared records.
    const OPTICAL_COMPONENT* k = nullptr;
    double ux = 0, uy = 0;                       // u(angle)
    double e1x = 0, e1y = 0, e2x = 0, e2y = 0;   // ends, mm
    // False for lasers and for components with diam ≤ 0; the geometry then stays zero and the
    // tracing functions skip the component.
    bool traceable = false;
};

// The face runs through the centre along angle, half of diam to each side: diam 10 at angle 0
// centred at (50, 20) gives ends (55, 20) and (45, 20).
Prepared Prepare(const OPTICAL_COMPONENT& k) {
    Prepared p;
    p.k = &k;
    // Lasers are transparent; a component without a positive length would be met behind the start.
    p.traceable = k.type != otLaser && k.diam > 0;
    if (!p.traceable) return p;
    double h = k.diam / 2;
    p.ux = COS(k.angle);
    p.uy = SIN(k.angle);
    p.e1x = k.Xpos + h * p.ux;
    p.e1y = k.Ypos + h * p.uy;
    p.e2x = k.Xpos - h * p.ux;
    p.e2y = k.Ypos - h * p.uy;
    return p;
}

std::vector<Prepared> PrepareAll(const OPTICAL_COMPONENT* opt, int count) {
    std::vector<Prepared> v;
    v.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i) v.push_back(Prepare(opt[i]));
    return v;
}

// Folds by one turn only, so input must lie in [-360, 720). With both angles in [0, 360), the
// mirror formula 2k − s stays in that range: k 90 and s 200 give −20, which becomes 340.
double Normalized360(double a) {
    if (a >= 360) a -= 360;
    if (a < 0) a += 360;
    return a;
}

// Intersects the ray's line with the component's line. The law of sines in the triangle of centre,
// start and hit gives t, the signed distance from the centre along u(angle). A parallel ray
// (sinCross 0) lands on the centre.
Hit CoorCalc(const BEAM& s, const Prepared& p) {
    const OPTICAL_COMPONENT& k = *p.k;
    Hit hit;
    double dx = s.Xbeg - k.Xpos, dy = s.Ybeg - k.Ypos;
    double phi = Ang_calc(dx, dy);
    double sinCross = SIN(s.angle - k.angle);
    double t = sinCross == 0 ? 0 : std::sqrt(dx * dx + dy * dy) * SIN(s.angle - phi) / sinCross;
    hit.Xend = k.Xpos + t * p.ux;
    hit.Yend = k.Ypos + t * p.uy;
    double next = 0;
    if (k.type == otLens) {
        // The focal point lies one focus length past the centre in the travel direction; the new
        // back-direction is the bearing from it to the hit, turned half a turn for a negative
        // focus.
        double fx = k.Xpos - k.focus * COS(s.angle), fy = k.Ypos - k.focus * SIN(s.angle);
        next = Ang_calc(hit.Xend - fx, hit.Yend - fy);
        if (k.focus < 0) next += 180;
    } else if (k.type == otMirror) {
        next = 2 * k.angle - s.angle;
        // The mirror reflects only when the back-direction is outside [angle, angle + 180] taken
        // round the circle; a ray from the other side stops at the hit.
        bool reflects = k.angle < 180 ? (s.angle < k.angle || s.angle > k.angle + 180)
                                      : (s.angle > k.angle - 180 && s.angle < k.angle);
        if (!reflects) hit.stop = true;
    } else if (k.type == otDichroic) {
        // Reflects only wavelengths below its own and passes the rest, with no back side.
        if (!(k.wavelength > double(s.wavelength))) return Hit{};
        next = 2 * k.angle - s.angle;
    } else if (k.type == otIris) {
        if (MOD(t) < k.apert / 2) return Hit{};
        hit.stop = true;
    } else if (k.type == otBlackBar) {
        hit.stop = true;
    } else {
        return Hit{};   // lasers and unknown kinds let rays pass
    }
    // Stopping kinds leave next ang at 0, which the tracer never follows.
    hit.next_ang = Normalized360(next);
    double hx = s.Xbeg - hit.Xend, hy = s.Ybeg - hit.Yend;
    hit.dist = std::sqrt(hx * hx + hy * hy);
    return hit;
}

// ux, uy: u(segment angle).
Hit TargetingPrepared(const BEAM& s, double ux, double uy, const Prepared& p) {
    if (!p.traceable) return Hit{};
    double v1x = s.Xbeg - p.e1x, v1y = s.Ybeg - p.e1y;
    double v2x = s.Xbeg - p.e2x, v2y = s.Ybeg - p.e2y;
    // Quick rejection of clear misses (both ends on one side of the ray's line, or both behind
    // its start); the margin leaves every borderline case to the angle test below.
    double margin = 1e-9 * (std::fabs(v1x) + std::fabs(v1y) + std::fabs(v2x) + std::fabs(v2y));
    // The signs of the cross products tell which side of the ray's line each end lies on.
    double c1 = ux * v1y - uy * v1x, c2 = ux * v2y - uy * v2x;
    if ((c1 > margin && c2 > margin) || (c1 < -margin && c2 < -margin)) return Hit{};
    // These are positive for an end ahead of the start, because u points back and v runs from the
    // end to the start.
    double d1 = ux * v1x + uy * v1y, d2 = ux * v2x + uy * v2y;
    if (d1 < -margin && d2 < -margin) return Hit{};

    // These are the bearings from each end and from the centre back to the start. The ray meets
    // the face when its back-direction lies in the arc between the end bearings that contains the
    // centre bearing.
    double a1 = Ang_calc(v1x, v1y);
    double a2 = Ang_calc(v2x, v2y);
    double ac = Ang_calc(s.Xbeg - p.k->Xpos, s.Ybeg - p.k->Ypos);
    if (a1 > ac && ac > a2) std::swap(a1, a2);
    double a = s.angle;
    bool met;
    if (a1 < ac && ac < a2) {
        met = a1 < a && a < a2;
    } else {
        // The arc wraps through 0°. Ends at 350° and 10° with the centre at 0° give met for 355°
        // or 5°.
        double hi = std::max(a1, a2), lo = std::min(a1, a2);
        met = a > hi || a < lo;
    }
    if (!met) return Hit{};
    return CoorCalc(s, p);
}

int ClosestPrepared(const BEAM& s, const std::vector<Prepared>& prep, Hit* best) {
    int bestIndex = -1;
    // Components farther than kNoHitMm are never reported.
    double bestDist = kNoHitMm;
    double ux = COS(s.angle), uy = SIN(s.angle);
    for (int i = 0; i < int(prep.size()); ++i) {
        const Prepared& p = prep[i];
        if (!p.traceable) continue;
        // Every point of the component's line is at least this far from the start.
        double lineDist = std::fabs(p.ux * (s.Ybeg - p.k->Ypos) - p.uy * (s.Xbeg - p.k->Xpos));
        if (lineDist > bestDist * (1 + 1e-9) + 1e-9) continue;
        Hit h = TargetingPrepared(s, ux, uy, p);
        // This drops misses (−1) and the component the segment starts on. With strict <, the lower
        // index wins equal distances.
        if (h.dist > kMinHitMm && h.dist < bestDist) {
            bestIndex = i;
            bestDist = h.dist;
            if (best) *best = h;
        }
    }
    return bestIndex;
}

void DrawRayPrepared(const OPTICAL_COMPONENT& laser, const std::vector<Prepared>& prep, RaySink& sink) {
    int w = SaturatingTrunc(laser.wavelength);
    sink.SetColor(RayColor(w));
    // A layout file may hold any count; at most the dialog's limit of rays is traced.
    int rays = std::min<std::int32_t>(laser.beam_num, kMaxRaysPerLaser);
    if (rays <= 0) return;
    // Rays are spread evenly across the beam: diam 4 with 3 rays gives offsets −2, 0 and 2 mm,
    // while a single ray sits at −diam/2.
    double step = rays > 1 ? laser.diam / double(rays - 1) : 0;
    double offset = -laser.diam / 2;
    double cx = COS(laser.angle + 90), cy = SIN(laser.angle + 90);
    for (int r = 0; r < rays; ++r, offset += step) {
        BEAM s;
        s.Xbeg = laser.Xpos + offset * cx;
        s.Ybeg = laser.Ypos + offset * cy;
        s.angle = laser.angle;
        s.wavelength = w;
        sink.MoveTo(s.Xbeg, s.Ybeg);
        // A ray ends at a stopping hit, after a free segment when nothing is met, or after
        // kMaxSegments segments.
        for (int seg = 0; seg < kMaxSegments; ++seg) {
            Hit h;
            if (ClosestPrepared(s, prep, &h) < 0) {
                sink.LineTo(s.Xbeg + kFreeSegmentMm * COS(s.angle + 180), s.Ybeg + kFreeSegmentMm * SIN(s.angle + 180));
                break;
            }
            sink.LineTo(h.Xend, h.Yend);
            if (h.stop) break;
            s.Xbeg = h.Xend;
            s.Ybeg = h.Yend;
            s.angle = h.next_ang;
        }
    }
}

}   // namespace

TColor RayColor(int wavelengthNm) {
    if (wavelengthNm < 500) return RGB(0, 0, 255);
    if (wavelengthNm < 570) return RGB(0, 210, 0);
    return RGB(255, 0, 0);
}

Hit Coor_calc(const BEAM& seg, const OPTICAL_COMPONENT& k) {
    // Untraceable components give an empty Hit, since their geometry is unset.
    Prepared p = Prepare(k);
    if (!p.traceable) return Hit{};
    return CoorCalc(seg, p);
}

double Targeting(const BEAM& seg, const OPTICAL_COMPONENT& k) {
    return TargetingPrepared(seg, COS(seg.angle), SIN(seg.angle), Prepare(k)).dist;
}

int Closest(const BEAM& seg, const OPTICAL_COMPONENT* opt, int count) {
    return ClosestPrepared(seg, PrepareAll(opt, count), nullptr);
}

void Draw_ray(const OPTICAL_COMPONENT& laser, const OPTICAL_COMPONENT* opt, int count, RaySink& sink) {
    DrawRayPrepared(laser, PrepareAll(opt, count), sink);
}

void Beaming(const OPTICAL_COMPONENT* opt, int count, RaySink& sink) {
    // Prepared once for every laser. Lasers stay in it as untraceable entries, so rays pass
    // through them.
    std::vector<Prepared> prep = PrepareAll(opt, count);
    for (int i = 0; i < count; ++i)
        if (opt[i].type == otLaser) DrawRayPrepared(opt[i], prep, sink);
}

class RayCache::Recorder : public RaySink {
public:
    explicit Recorder(std::vector<Step>& steps) : s_(steps) {}
    void SetColor(TColor c) override { s_.push_back({Step::Color, c, 0, 0}); }
    void MoveTo(double x, double y) override { s_.push_back({Step::Move, TColor(0), x, y}); }
    void LineTo(double x, double y) override { s_.push_back({Step::Line, TColor(0), x, y}); }

private:
    std::vector<Step>& s_;
};

const RayCache& RayCache::Rays(const OPTICAL_COMPONENT* opt, int count) {
    const std::size_t n = count > 0 ? std::size_t(count) : 0;
    // A trace is reused only if the last one finished and the components match byte for byte; with
    // count 0, opt is not read.
    if (valid_ && table_.size() == n && (n == 0 || std::memcmp(table_.data(), opt, n * sizeof(OPTICAL_COMPONENT)) == 0))
        return *this;
    // Cleared first, so a throwing trace makes the next call trace again instead of keeping
    // partial steps.
    valid_ = false;
    table_.assign(opt, opt + n);
    steps_.clear();
    Recorder rec(steps_);
    // Traces the cache's own copy, so the steps always match table_.
    Beaming(table_.data(), count, rec);
    ++traces_;
    valid_ = true;
    return *this;
}

void RayCache::Replay(RaySink& sink) const {
    for (const Step& s : steps_) {
        switch (s.kind) {
        case Step::Color: sink.SetColor(s.color); break;
        case Step::Move: sink.MoveTo(s.x, s.y); break;
        case Step::Line: sink.LineTo(s.x, s.y); break;
        }
    }
}

}   // namespace optics
