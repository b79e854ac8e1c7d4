#include "tracksynth/TrackSynth.h"

#include "FileReplace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace tracksynth {

TrackSet Generate(const Options& o) {
    TrackSet set;
    const int n = std::max(0, o.tracks);
    set.tracks.resize(std::size_t(n));
    set.truth.resize(std::size_t(n));
    std::mt19937 rng(o.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> normal(0.0, 1.0);
    const int minLen = std::max(0, std::min(o.minPoints, o.maxPoints));
    const int maxLen = std::max(minLen, o.maxPoints);
    const bool is2022 = o.layout == pxi::Layout::L2022;
    const bool threeD = is2022 && o.kind3D;
    for (int k = 0; k < n; ++k) {
        Truth& tr = set.truth[std::size_t(k)];
        pxi::Track& t = set.tracks[std::size_t(k)];
        tr.len = minLen + int(unit(rng) * double(maxLen - minLen + 1));
        tr.len = std::min(tr.len, maxLen);
        tr.first = int(unit(rng) * double(std::max(0, o.maxFirstFrame) + 1));
        tr.D_um2PerS = o.minD_um2PerS + unit(rng) * (o.maxD_um2PerS - o.minD_um2PerS);
        tr.x0_um = unit(rng) * o.field_um;
        tr.y0_um = unit(rng) * o.field_um;
        tr.z0_um = threeD ? unit(rng) * 2.0 : 0.0;
        tr.intensity = o.intensity;
        tr.intensityAfter = o.intensity;
        if (tr.len >= 4 && unit(rng) < o.stepShare) {
            tr.stepPoint = 2 + int(unit(rng) * double(tr.len - 3));
            tr.intensityAfter = o.intensity / 2;
        }

        t.layout = o.layout;
        t.len = tr.len;
        t.first = tr.first;
        t.addInfo = threeD ? 8 : 0;
        t.tagCopy = pxi::kTagCopyTracking;
        t.frameInterval = float(o.frameInterval_s);
        t.startX = t.startY = 0.0f;
        const std::size_t len = std::size_t(tr.len);
        t.intensity.resize(len);
        t.x.resize(len);
        t.y.resize(len);
        if (is2022) t.time.resize(len);
        const double sigma = std::sqrt(2.0 * tr.D_um2PerS * o.frameInterval_s);  // per axis and step, µm
        double x = tr.x0_um, y = tr.y0_um, z = tr.z0_um;
        for (std::size_t p = 0; p < len; ++p) {
            if (p > 0) {
                x += sigma * normal(rng);
                y += sigma * normal(rng);
                if (threeD) z += sigma * normal(rng);
            }
            t.x[p] = float(x);
            t.y[p] = float(y);
            if (is2022) t.time[p] = float(o.frameInterval_s * double(tr.first + std::int64_t(p)));
            const double level = tr.stepPoint >= 0 && int(p) >= tr.stepPoint ? tr.intensityAfter : tr.intensity;
            t.intensity[p] = threeD ? float(z) : float(level + o.intensityNoise * normal(rng));
        }
    }
    return set;
}

std::string TruthTable(const TrackSet& set) {
    std::string s = "track\tfirst\tlen\tD_um2_per_s\tx0_um\ty0_um\tz0_um\tintensity\tstep_point\tintensity_after\n";
    char line[256];
    for (std::size_t k = 0; k < set.truth.size(); ++k) {
        const Truth& t = set.truth[k];
        std::snprintf(line, sizeof line, "%zu\t%d\t%d\t%.6g\t%.6g\t%.6g\t%.6g\t%.6g\t%d\t%.6g\n", k, t.first, t.len,
                      t.D_um2PerS, t.x0_um, t.y0_um, t.z0_um, t.intensity, t.stepPoint, t.intensityAfter);
        s += line;
    }
    return s;
}

pxi::Status WriteFiles(const TrackSet& set, const std::string& pxiPath, const std::string& tsvPath) {
    const pxi::Status s = pxi::WriteFile(pxiPath, set.tracks);
    if (s != pxi::Status::Ok) return s;
    if (!tsvPath.empty() && px::ReplaceFileContents(tsvPath, TruthTable(set)) != px::ReplaceStatus::Ok)
        return pxi::Status::WriteError;
    return pxi::Status::Ok;
}

}  // namespace tracksynth
