// pxvsynth: writes a synthetic PXV record and the true spot positions beside it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "synth/PxvSynth.h"

namespace {

const char* kUsage =
    "usage: pxvsynth OUT.pxv [options]\n"
    "  --frames N          number of frames (default 100)\n"
    "  --size WxH          frame size in pixels (default 64x64)\n"
    "  --spots N           number of spots (default 10)\n"
    "  --fwhm NM           spot FWHM in nm (default 300)\n"
    "  --nm-per-pixel NM   pixel size in nm (default 100)\n"
    "  --dt MS             frame interval in ms (default 50)\n"
    "  --bits 8|16         bits per pixel (default 16)\n"
    "  --background C      background in counts (default 100)\n"
    "  --peak C            spot peak above background in counts (default 1000)\n"
    "  --diffusion UM2S    diffusion coefficient in um^2/s (default 0.1)\n"
    "  --velocity UMS      directed speed in um/s (default 0)\n"
    "  --direction DEG     direction of the directed motion, 0 = +x, 90 = +y (default 0)\n"
    "  --bleach FRAME      all spots go dark from this frame on (default: never)\n"
    "  --seed S            random seed (default 1)\n"
    "  --truth FILE.tsv    truth table (default OUT.truth.tsv)\n"
    "  --help              this text\n";

int BadArgs(const std::string& msg) {
    std::fprintf(stderr, "pxvsynth: %s\n%s", msg.c_str(), kUsage);
    return 2;
}

bool ParseDouble(const char* s, double& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s, &end);
    return end != s && *end == '\0' && errno == 0;
}

bool ParseInt(const char* s, long long lo, long long hi, long long& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtoll(s, &end, 10);
    return end != s && *end == '\0' && errno == 0 && v >= lo && v <= hi;
}

bool ParseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a, b;
    if (!ParseInt(s.substr(0, x).c_str(), 1, 100000, a) || !ParseInt(s.substr(x + 1).c_str(), 1, 100000, b))
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    pxvsynth::Options o;
    std::string out, truth;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a.rfind("--", 0) != 0) {
            if (!out.empty()) return BadArgs("more than one output file: " + a);
            out = a;
            continue;
        }
        if (i + 1 >= argc) return BadArgs("missing value for " + a);
        const char* v = argv[++i];
        long long n = 0;
        double d = 0;
        if (a == "--frames") {
            if (!ParseInt(v, 1, pxv::kMaxFrames, n)) return BadArgs("--frames must be 1 to 10000");
            o.frames = static_cast<int>(n);
        } else if (a == "--size") {
            if (!ParseSize(v, o.width, o.height)) return BadArgs("--size must be WxH, e.g. 64x64");
        } else if (a == "--spots") {
            if (!ParseInt(v, 0, 100000, n)) return BadArgs("--spots must be 0 to 100000");
            o.spots = static_cast<int>(n);
        } else if (a == "--fwhm") {
            if (!ParseDouble(v, d)) return BadArgs("--fwhm needs a number");
            o.fwhmNm = d;
        } else if (a == "--nm-per-pixel") {
            if (!ParseDouble(v, d)) return BadArgs("--nm-per-pixel needs a number");
            o.nmPerPixel = d;
        } else if (a == "--dt") {
            if (!ParseDouble(v, d)) return BadArgs("--dt needs a number");
            o.frameIntervalMs = d;
            o.exposureMs = static_cast<int>(d > 0 && d < 2e9 ? d : 0);
        } else if (a == "--bits") {
            if (!ParseInt(v, 8, 16, n) || (n != 8 && n != 16)) return BadArgs("--bits must be 8 or 16");
            o.bitsPix = static_cast<int>(n);
        } else if (a == "--background") {
            if (!ParseDouble(v, d)) return BadArgs("--background needs a number");
            o.backgroundCounts = d;
        } else if (a == "--peak") {
            if (!ParseDouble(v, d)) return BadArgs("--peak needs a number");
            o.peakCounts = d;
        } else if (a == "--diffusion") {
            if (!ParseDouble(v, d)) return BadArgs("--diffusion needs a number");
            o.diffusionUm2PerS = d;
        } else if (a == "--velocity") {
            if (!ParseDouble(v, d)) return BadArgs("--velocity needs a number");
            o.velocityUmPerS = d;
        } else if (a == "--direction") {
            if (!ParseDouble(v, d)) return BadArgs("--direction needs a number");
            o.directionDeg = d;
        } else if (a == "--bleach") {
            if (!ParseInt(v, 0, pxv::kMaxFrames, n)) return BadArgs("--bleach must be a frame number 0 to 10000");
            o.bleachFrame = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!ParseInt(v, 0, 0xFFFFFFFFLL, n)) return BadArgs("--seed must be 0 to 4294967295");
            o.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--truth") {
            truth = v;
        } else {
            return BadArgs("unknown option " + a);
        }
    }
    if (out.empty()) return BadArgs("no output file given");
    if (const std::string why = pxvsynth::CheckOptions(o); !why.empty()) return BadArgs(why);
    if (truth.empty()) {
        truth = out;
        const auto dot = truth.find_last_of('.');
        const auto slash = truth.find_last_of('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) truth.resize(dot);
        truth += ".truth.tsv";
    }

    const pxvsynth::SynthRecord rec = pxvsynth::Generate(o);
    if (const pxv::Status s = pxvsynth::WriteRecordFile(out, rec); s != pxv::Status::Ok) {
        std::fprintf(stderr, "pxvsynth: cannot write %s: %s\n", out.c_str(), pxv::StatusText(s));
        return 1;
    }
    if (!pxvsynth::WriteTruthFile(truth, rec)) {
        std::fprintf(stderr, "pxvsynth: cannot write %s\n", truth.c_str());
        return 1;
    }
    std::printf("%s: %d frames of %dx%d pixels, %d-bit, %d spots; truth in %s\n", out.c_str(), o.frames, o.width,
                o.height, o.bitsPix, o.spots, truth.c_str());
    return 0;
}
