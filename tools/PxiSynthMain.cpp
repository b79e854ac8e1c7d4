// pxisynth: writes synthetic tracks as a PXI file and their true parameters beside it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tracksynth/TrackSynth.h"

namespace {

const char* kUsage =
    "usage: pxisynth OUT.pxi [options]\n"
    "  --layout 2016|2022  record layout (default 2022)\n"
    "  --kind8             2022 three-dimensional tracks: the intensity column holds Z in um\n"
    "  --tracks N          number of tracks (default 100)\n"
    "  --points N[:M]      points per track, or a range N to M (default 100)\n"
    "  --dt S              frame interval in s (default 0.03)\n"
    "  --diffusion D[:E]   diffusion coefficient in um^2/s, or a range D to E (default 0.05:0.5)\n"
    "  --intensity C       intensity before the step in counts per pixel (default 120)\n"
    "  --noise C           intensity noise, standard deviation (default 10)\n"
    "  --steps SHARE       share of tracks with one step down to half the intensity (default 0.5)\n"
    "  --seed S            random seed (default 1)\n"
    "  --truth FILE.tsv    truth table (default OUT.truth.tsv)\n"
    "  --help              this text\n";

// Writes the message and then the usage to stderr, and returns 2, which main passes on as the exit
// status.
int BadArgs(const std::string& msg) {
    std::fprintf(stderr, "pxisynth: %s\n%s", msg.c_str(), kUsage);
    return 2;
}

// Succeeds only when strtod consumed the whole, non-empty text without setting errno. "1.5x" is
// refused, and so is an out-of-range "1e999".
bool ParseDouble(const std::string& s, double& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && *end == '\0' && errno == 0;
}

// Follows the same whole-text and errno rules using base-10 strtoll, and also requires lo ≤ v ≤
// hi.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtoll(s.c_str(), &end, 10);
    return end != s.c_str() && *end == '\0' && errno == 0 && v >= lo && v <= hi;
}

// "A" or "A:B" into a and b.
template <class Parse>
bool ParseRange(const std::string& s, Parse parse) {
    // Without a colon, both bounds receive the same text, so "5" means 5:5.
    const auto colon = s.find(':');
    if (colon == std::string::npos) return parse(s, s);
    return parse(s.substr(0, colon), s.substr(colon + 1));
}

}  // namespace

int main(int argc, char** argv) {
    tracksynth::Options o;
    std::string out, truth;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Help is checked first and ends the run at once. "-h" needs this early test because it
        // does not start with "--".
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--kind8") {
            o.kind3D = true;
            continue;
        }
        // Any word not starting with "--" is the output file, and a second such word is refused.
        if (a.rfind("--", 0) != 0) {
            if (!out.empty()) return BadArgs("more than one output file: " + a);
            out = a;
            continue;
        }
        // Every option other than --kind8 takes the next word as its value; ++i consumes that
        // word.
        if (i + 1 >= argc) return BadArgs("missing value for " + a);
        const std::string v = argv[++i];
        long long n = 0;
        double d = 0;
        if (a == "--layout") {
            if (v == "2016") o.layout = pxi::Layout::L2016;
            else if (v == "2022") o.layout = pxi::Layout::L2022;
            else return BadArgs("--layout must be 2016 or 2022");
        } else if (a == "--tracks") {
            if (!ParseInt(v, 0, 10'000'000, n)) return BadArgs("--tracks must be 0 to 10000000");
            o.tracks = static_cast<int>(n);
        } else if (a == "--points") {
            const bool ok = ParseRange(v, [&](const std::string& lo, const std::string& hi) {
                long long p, q;
                // The upper bound is parsed with p as its minimum, which enforces N ≤ M.
                if (!ParseInt(lo, 0, 1'000'000, p) || !ParseInt(hi, p, 1'000'000, q)) return false;
                o.minPoints = static_cast<int>(p);
                o.maxPoints = static_cast<int>(q);
                return true;
            });
            if (!ok) return BadArgs("--points must be N or N:M, 0 <= N <= M <= 1000000");
        } else if (a == "--dt") {
            // The negated test also refuses NaN, since every comparison with NaN is false.
            if (!ParseDouble(v, d) || !(d > 0 && d < 1e6)) return BadArgs("--dt must be a positive number of seconds");
            o.frameInterval_s = d;
        } else if (a == "--diffusion") {
            const bool ok = ParseRange(v, [&](const std::string& lo, const std::string& hi) {
                double p, q;
                if (!ParseDouble(lo, p) || !ParseDouble(hi, q) || !(p >= 0) || !(q >= p) || q > 1e6) return false;
                o.minD_um2PerS = p;
                o.maxD_um2PerS = q;
                return true;
            });
            if (!ok) return BadArgs("--diffusion must be D or D:E, 0 <= D <= E");
        } else if (a == "--intensity") {
            if (!ParseDouble(v, d)) return BadArgs("--intensity needs a number");
            o.intensity = d;
        } else if (a == "--noise") {
            if (!ParseDouble(v, d) || !(d >= 0)) return BadArgs("--noise must be 0 or more");
            o.intensityNoise = d;
        } else if (a == "--steps") {
            if (!ParseDouble(v, d) || !(d >= 0 && d <= 1)) return BadArgs("--steps must be 0 to 1");
            o.stepShare = d;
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
    // Checked after the loop, since --layout may follow --kind8.
    if (o.kind3D && o.layout != pxi::Layout::L2022) return BadArgs("--kind8 needs --layout 2022");
    // Removes an extension found after the last slash and then appends ".truth.tsv". "/tmp/a.pxi"
    // becomes "/tmp/a.truth.tsv", and "d.d/rec" becomes "d.d/rec.truth.tsv".
    if (truth.empty()) {
        truth = out;
        const auto dot = truth.find_last_of('.');
        const auto slash = truth.find_last_of('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) truth.resize(dot);
        truth += ".truth.tsv";
    }
    // The whole track set is generated before either file is written.
    const tracksynth::TrackSet set = tracksynth::Generate(o);
    if (const pxi::Status s = tracksynth::WriteFiles(set, out, truth); s != pxi::Status::Ok) {
        std::fprintf(stderr, "pxisynth: cannot write %s or %s: %s\n", out.c_str(), truth.c_str(), pxi::StatusText(s));
        return 1;
    }
    std::printf("%s: %d tracks of %d to %d points, layout %d%s; truth in %s\n", out.c_str(), o.tracks, o.minPoints,
                o.maxPoints, static_cast<int>(o.layout), o.kind3D ? " kind 8" : "", truth.c_str());
    return 0;
}
