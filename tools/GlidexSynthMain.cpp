// glidexsynth: writes synthetic tracks as a PXI file for the track-statistics program.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tracksynth/TrackSynth.h"

namespace {

const char* kUsage =
    "usage: glidexsynth OUT.pxi [options]\n"
    "  --tracks N          number of tracks (default 100)\n"
    "  --len N             points per track, 0 .. 1000000 (default 100; readers keep 10000)\n"
    "  --first F           frame of the first point (default 0)\n"
    "  --dt MS             frame interval in ms (default 30)\n"
    "  --diffusion UM2S    diffusion coefficient in um^2/s (default 0.05)\n"
    "  --velocity UMS      directed speed in um/s (default 0)\n"
    "  --direction DEG     direction of the directed motion, 0 = +x, 90 = +y (default 0)\n"
    "  --stop FIRST,N      N points from FIRST stand still (may be repeated)\n"
    "  --intensity C       intensity in counts per pixel (default 100)\n"
    "  --step P,C          from point P on the intensity is C (default: no step)\n"
    "  --noise SD          intensity noise SD in counts per pixel (default 0)\n"
    "  --layout 2016|2022  record layout (default 2022)\n"
    "  --seed S            random seed (default 1)\n"
    "  --help              this text\n";

int BadArgs(const std::string& msg) {
    std::fprintf(stderr, "glidexsynth: %s\n%s", msg.c_str(), kUsage);
    return 2;
}

bool ParseDouble(const char* s, double& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s, &end);
    return end != s && *end == '\0' && errno == 0 && std::isfinite(v);
}

bool ParseInt(const char* s, long lo, long hi, int& v) {
    char* end = nullptr;
    errno = 0;
    const long l = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || errno != 0 || l < lo || l > hi) return false;
    v = int(l);
    return true;
}

// "A,B" into two parts.
bool Split(const char* s, std::string& a, std::string& b) {
    const std::string t(s);
    const auto comma = t.find(',');
    if (comma == std::string::npos) return false;
    a = t.substr(0, comma);
    b = t.substr(comma + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return BadArgs("no output file");
    std::string out;
    glidex::synth::TrackSpec spec;
    int tracks = 100, seed = 1, layout = 2022;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::printf("%s", kUsage);
            return 0;
        }
        if (a.rfind("--", 0) != 0) {
            if (!out.empty()) return BadArgs("more than one output file");
            out = a;
            continue;
        }
        if (i + 1 >= argc) return BadArgs(a + " needs a value");
        const char* v = argv[++i];
        double d = 0;
        std::string p, q;
        int k = 0;
        if (a == "--tracks") { if (!ParseInt(v, 0, 10000000, tracks)) return BadArgs("bad --tracks"); }
        else if (a == "--len") { if (!ParseInt(v, 0, 1000000, spec.len)) return BadArgs("bad --len"); }
        else if (a == "--first") { if (!ParseInt(v, 0, 1 << 24, spec.first)) return BadArgs("bad --first"); }
        else if (a == "--dt") { if (!ParseDouble(v, d) || d <= 0) return BadArgs("bad --dt"); spec.dTime_s = d * 0.001; }
        else if (a == "--diffusion") { if (!ParseDouble(v, d) || d < 0) return BadArgs("bad --diffusion"); spec.D_um2PerS = d; }
        else if (a == "--velocity") { if (!ParseDouble(v, d)) return BadArgs("bad --velocity"); spec.speed_umPerS = d; }
        else if (a == "--direction") { if (!ParseDouble(v, d)) return BadArgs("bad --direction"); spec.angle_rad = d * M_PI / 180; }
        else if (a == "--intensity") {
            if (!ParseDouble(v, d)) return BadArgs("bad --intensity");
            spec.intensityBefore = spec.intensityAfter = float(d);
        } else if (a == "--noise") { if (!ParseDouble(v, d) || d < 0) return BadArgs("bad --noise"); spec.intensityNoise_SD = float(d); }
        else if (a == "--stop") {
            glidex::synth::Run r;
            if (!Split(v, p, q) || !ParseInt(p.c_str(), 0, 1000000, r.first) ||
                !ParseInt(q.c_str(), 0, 1000000, r.points))
                return BadArgs("bad --stop");
            spec.stops.push_back(r);
        } else if (a == "--step") {
            if (!Split(v, p, q) || !ParseInt(p.c_str(), 0, 1000000, spec.stepPoint) ||
                !ParseDouble(q.c_str(), d))
                return BadArgs("bad --step");
            spec.intensityAfter = float(d);
        } else if (a == "--layout") {
            if (!ParseInt(v, 2016, 2022, layout) || (layout != 2016 && layout != 2022)) return BadArgs("bad --layout");
        } else if (a == "--seed") { if (!ParseInt(v, 0, 2147483647, k)) return BadArgs("bad --seed"); seed = k; }
        else return BadArgs("unknown option " + a);
    }
    if (out.empty()) return BadArgs("no output file");
    const auto l = layout == 2016 ? pxi::Layout::L2016 : pxi::Layout::L2022;
    // One track at a time into the file: memory stays that of one track.
    std::mt19937 rng{unsigned(seed)};
    pxi::FileWriter w;
    pxi::Status st = w.Open(out);
    for (int i = 0; i < tracks && st == pxi::Status::Ok; ++i) st = w.Append(glidex::synth::MakeTrack(spec, rng, l));
    if (st == pxi::Status::Ok) st = w.Commit();
    if (st != pxi::Status::Ok) {
        std::fprintf(stderr, "glidexsynth: %s: %s\n", out.c_str(), pxi::StatusText(st));
        return 1;
    }
    std::printf("%s: %d tracks of %d points\n", out.c_str(), tracks, spec.len);
    return 0;
}
