/*
 * Builds synthetic tracks from TrackSpecs. MakeTrack walks the points, adding per-point drift and
 * Gaussian steps except at still points, and stores an intensity level with noise, or z for 3D
 * tracks in the L2022 layout. MakeTracks runs several specs through one shared generator, so each
 * track's draws depend on the tracks before it. TruthTable and WriteTrackFiles write the specs as
 * the truth beside the track file, and FillSpot copies a track into a SPOT.
 */
#include "tracksynth/TrackSynth.h"

#include "FileReplace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace glidex::synth {

pxi::Track MakeTrack(const TrackSpec& spec, std::mt19937& rng, pxi::Layout layout) {
    // A negative len gives an empty track.
    const int n = std::max(0, spec.len);
    pxi::Track t;
    t.layout = layout;
    t.len = n;
    t.first = spec.first;
    // 3D applies only in the L2022 layout; addInfo 8 marks it, and the intensity slots then carry
    // z.
    const bool threeD = spec.threeD && layout == pxi::Layout::L2022;
    t.addInfo = threeD ? 8 : 0;
    t.tagCopy = pxi::kTagCopyNone;
    // L2016 keeps one frame interval per track, while L2022 keeps a time per point instead.
    t.frameInterval = layout == pxi::Layout::L2016 ? float(spec.dTime_s) : 0.0f;
    t.x.resize(size_t(n));
    t.y.resize(size_t(n));
    t.intensity.resize(size_t(n));
    if (layout == pxi::Layout::L2022) t.time.resize(size_t(n));

    std::vector<bool> still(size_t(n), false);
    for (const Run& r : spec.stops)
        for (int p = std::max(0, r.first); p < std::min(n, r.first + r.points); ++p) still[size_t(p)] = true;

    // Step SD is sqrt(2 D dt) µm per axis, e.g. D 0.05 and dt 0.1 give 0.1 µm. Steps are drawn
    // only when D > 0, so D = 0 consumes no random numbers.
    std::normal_distribution<double> step(0.0, std::sqrt(2 * std::max(0.0, spec.D_um2PerS) * spec.dTime_s));
    std::normal_distribution<double> noise(0.0, std::max(0.0f, spec.intensityNoise_SD));
    const double vx = spec.speed_umPerS * spec.dTime_s * std::cos(spec.angle_rad);
    const double vy = spec.speed_umPerS * spec.dTime_s * std::sin(spec.angle_rad);
    double x = spec.x0_um, y = spec.y0_um, z = spec.z0_um;
    for (int p = 0; p < n; ++p) {
        // Point 0 sits at the start. A still point repeats the previous position, with the drift
        // paused as well.
        if (p > 0 && !still[size_t(p)]) {
            x += vx + (spec.D_um2PerS > 0 ? step(rng) : 0.0);
            y += vy + (spec.D_um2PerS > 0 ? step(rng) : 0.0);
            if (threeD && spec.D_um2PerS > 0) z += step(rng);
        }
        t.x[size_t(p)] = float(x);
        t.y[size_t(p)] = float(y);
        // A stepPoint of -1 never switches; otherwise points from stepPoint on use intensityAfter.
        const bool after = spec.stepPoint >= 0 && p >= spec.stepPoint;
        const double level = after ? spec.intensityAfter : spec.intensityBefore;
        t.intensity[size_t(p)] = threeD ? float(z) : float(level + (spec.intensityNoise_SD > 0 ? noise(rng) : 0.0));
        // For example, first 10, dt 0.05 and p 2 give 0.6 s.
        if (!t.time.empty()) t.time[size_t(p)] = float(spec.dTime_s * (double(spec.first) + p));
    }
    return t;
}

StartPositions::StartPositions(const Field& field, unsigned seed)
    : rng_(seed ^ 0x5BD1E995u), x_(0.0, field.width_um), y_(0.0, field.height_um) {}

void StartPositions::Place(TrackSpec& spec) {
    spec.x0_um = x_(rng_);
    spec.y0_um = y_(rng_);
}

std::vector<pxi::Track> MakeTracks(const TrackSpec& spec, int count, unsigned seed, pxi::Layout layout) {
    std::mt19937 rng(seed);
    std::vector<pxi::Track> v;
    v.reserve(size_t(std::max(0, count)));
    // Tracks made from one spec share its start position and differ only by their random draws.
    for (int i = 0; i < count; ++i) v.push_back(MakeTrack(spec, rng, layout));
    return v;
}

std::vector<pxi::Track> MakeTracks(const std::vector<TrackSpec>& specs, unsigned seed, pxi::Layout layout) {
    std::mt19937 rng(seed);
    std::vector<pxi::Track> v;
    v.reserve(specs.size());
    for (const TrackSpec& s : specs) v.push_back(MakeTrack(s, rng, layout));
    return v;
}

std::string TruthHeading() {
    return "track\tlen\tfirst\tdT_s\tD_um2_per_s\tspeed_um_per_s\tangle_rad\tx0_um\ty0_um\tz0_um\tkind\t"
           "intensity_before\tintensity_after\tstep_point\tintensity_noise_SD\tstill_points\n";
}

std::string TruthLine(std::size_t index, const TrackSpec& s, pxi::Layout layout) {
    int still = 0;
    // Sums run lengths as given, without clipping them to len.
    for (const Run& r : s.stops) still += std::max(0, r.points);
    // z0 and kind 8 are written only when MakeTrack would make the track 3D.
    const bool threeD = s.threeD && layout == pxi::Layout::L2022;
    char line[512];
    std::snprintf(line, sizeof line,
                  "%zu\t%d\t%d\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%d\t%.9g\t%.9g\t%d\t%.9g\t%d\n", index,
                  std::max(0, s.len), s.first, s.dTime_s, s.D_um2PerS, s.speed_umPerS, s.angle_rad, s.x0_um, s.y0_um,
                  threeD ? s.z0_um : 0.0, threeD ? 8 : 0, double(s.intensityBefore), double(s.intensityAfter),
                  s.stepPoint, double(s.intensityNoise_SD), still);
    return line;
}

std::string TruthTable(const std::vector<TrackSpec>& specs, pxi::Layout layout) {
    std::string out = TruthHeading();
    for (std::size_t k = 0; k < specs.size(); ++k) out += TruthLine(k, specs[k], layout);
    return out;
}

pxi::Status WriteTrackFiles(const std::string& pxiPath, const std::string& tsvPath, const std::vector<TrackSpec>& specs,
                            unsigned seed, pxi::Layout layout) {
    // Tracks are regenerated from specs and seed. The truth file is written only after the track
    // file succeeds, and only when a path is given.
    const pxi::Status s = pxi::WriteFile(pxiPath, MakeTracks(specs, seed, layout));
    if (s != pxi::Status::Ok) return s;
    if (!tsvPath.empty() && px::ReplaceFileContents(tsvPath, TruthTable(specs, layout)) != px::ReplaceStatus::Ok)
        return pxi::Status::WriteError;
    return pxi::Status::Ok;
}

bool FillSpot(SPOT& s, const pxi::Track& t, double dTime_s) {
    // Points beyond kMaxPoints are dropped.
    const int n = int(std::min<size_t>(t.x.size(), size_t(kMaxPoints)));
    if (!s.AllocatePoints(n)) return false;
    s.len = n;
    s.first = t.first;
    float sum = 0;
    for (int p = 0; p < n; ++p) {
        s.I[p] = p < int(t.intensity.size()) ? t.intensity[size_t(p)] : 0.0f;
        s.X[p] = t.x[size_t(p)];
        s.Y[p] = p < int(t.y.size()) ? t.y[size_t(p)] : 0.0f;
        // Where a track has fewer entries, intensity and y default to 0 and time is dt * (first +
        // p).
        s.time[p] = p < int(t.time.size()) ? t.time[size_t(p)] : float(dTime_s * (double(t.first) + p));
        s.iRed[p] = -1000.0f;
        sum += s.I[p];
    }
    // intens is the mean of the stored intensities, or 0 for an empty track.
    s.intens = n > 0 ? sum / float(n) : 0.0f;
    s.good = true;
    s.red = false;
    s.fastMoving = false;
    s.doubleInd = -1;
    s.intRatio = 85.0f;
    return true;
}

}   // namespace glidex::synth
