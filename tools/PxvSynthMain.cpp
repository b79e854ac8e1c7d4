// pxvsynth: writes a synthetic PXV record and the true spot positions beside it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "args/ToolArgs.h"
#include "synth/PxvSynth.h"

namespace {

// Usage text that CommandLine prints for --help and again after every refusal.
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

// "WxH" in pixels, each side 1 to 100000.
bool ParseSize(const std::string& s, int& w, int& h) {
    // Tries a lowercase then an uppercase x, each cut at its first occurrence, so "64x64x2" leaves
    // "64x2" as the height and ParseWhole refuses it; ParseWhole writes w and h only when they
    // parse.
    std::string a, b;
    return (pxtools::Split(s, 'x', a, b) || pxtools::Split(s, 'X', a, b)) && pxtools::ParseWhole(a, 1, 100000, w) &&
           pxtools::ParseWhole(b, 1, 100000, h);
}

}   // namespace

// Registers every option, parses, checks, generates and then writes the record before the truth
// table. Exit status is 0 after success or --help, 2 for bad arguments and 1 when a file cannot be
// written.
int main(int argc, char** argv) {
    // Starts from the Options defaults. Each option overwrites only its own field, and only when
    // its value parses.
    pxvsynth::Options o;
    std::string truth;
    pxtools::CommandLine args("pxvsynth", kUsage);
    using pxtools::Number, pxtools::Whole;
    args.Option("--frames", Whole(1, pxv::kMaxFrames, o.frames), "--frames must be 1 to 10000");
    args.Option(
        "--size", [&](const std::string& v) { return ParseSize(v, o.width, o.height); },
        "--size must be WxH, e.g. 64x64");
    args.Option("--spots", Whole(0, 100000, o.spots), "--spots must be 0 to 100000");
    args.Option("--fwhm", Number(o.fwhmNm), "--fwhm needs a number");
    args.Option("--nm-per-pixel", Number(o.nmPerPixel), "--nm-per-pixel needs a number");
    args.Option(
        "--dt",
        [&](const std::string& v) {
            // A refused value leaves both frameIntervalMs and exposureMs unchanged.
            if (!pxtools::ParseNumber(v, o.frameIntervalMs)) return false;
            const double d = o.frameIntervalMs;
            // Exposure is the interval truncated to whole ms, or 0 when it is not positive or
            // would not fit an int. For example, 33.7 gives frames 33.7 ms apart with exposureMs
            // 33. A negative interval passes here and is refused later by CheckOptions.
            o.exposureMs = static_cast<int>(d > 0 && d < 2e9 ? d : 0);
            return true;
        },
        "--dt needs a number");
    args.Option(
        "--bits",
        [&](const std::string& v) {
            // The range 8..16 alone would let 9..15 through; the equality test narrows it to
            // exactly 8 or 16, although CheckOptions and Generate accept 1..16.
            return pxtools::ParseWhole(v, 8, 16, o.bitsPix) && (o.bitsPix == 8 || o.bitsPix == 16);
        },
        "--bits must be 8 or 16");
    args.Option("--background", Number(o.backgroundCounts), "--background needs a number");
    args.Option("--peak", Number(o.peakCounts), "--peak needs a number");
    args.Option("--diffusion", Number(o.diffusionUm2PerS), "--diffusion needs a number");
    args.Option("--velocity", Number(o.velocityUmPerS), "--velocity needs a number");
    args.Option("--direction", Number(o.directionDeg), "--direction needs a number");
    args.Option("--bleach", Whole(0, pxv::kMaxFrames, o.bleachFrame), "--bleach must be a frame number 0 to 10000");
    args.Option(
        "--seed",
        [&](const std::string& v) {
            long long n = 0;
            // Parsed as long long so the whole unsigned 32-bit range fits; the cast below keeps
            // the value because n is at most 0xFFFFFFFF.
            if (!pxtools::ParseWhole(v, 0, 0xFFFFFFFFLL, n)) return false;
            o.seed = static_cast<std::uint32_t>(n);
            return true;
        },
        "--seed must be 0 to 4294967295");
    args.Option(
        "--truth",
        [&](const std::string& v) {
            // Any text is accepted, so the empty refusal message is never printed. An empty value
            // falls back to the default path below.
            truth = v;
            return true;
        },
        "");
    // Parse returns -1 when the tool is to run; 0 (help) or 2 (refusal) is returned as the exit
    // status.
    if (const int status = args.Parse(argc, argv); status >= 0) return status;
    const std::string& out = args.Output();
    // Catches what parsing cannot, such as --fwhm 0 or a negative --dt. Refuse prints the reason
    // and the usage and returns 2.
    if (const std::string why = pxvsynth::CheckOptions(o); !why.empty()) return args.Refuse(why);
    // For example, "run/a.pxv" gives "run/a.truth.tsv".
    if (truth.empty()) truth = pxtools::TruthPath(out);

    // The whole record is built in memory before any file is touched.
    const pxvsynth::SynthRecord rec = pxvsynth::Generate(o);
    if (const pxv::Status s = pxvsynth::WriteRecordFile(out, rec); s != pxv::Status::Ok) {
        std::fprintf(stderr, "pxvsynth: cannot write %s: %s\n", out.c_str(), pxv::StatusText(s));
        return 1;
    }
    // The truth file is written only after the record file succeeds. If this write fails, the
    // record file has already been written.
    if (!pxvsynth::WriteTruthFile(truth, rec)) {
        std::fprintf(stderr, "pxvsynth: cannot write %s\n", truth.c_str());
        return 1;
    }
    std::printf("%s: %d frames of %dx%d pixels, %d-bit, %d spots; truth in %s\n", out.c_str(), o.frames, o.width,
                o.height, o.bitsPix, o.spots, truth.c_str());
    return 0;
}
