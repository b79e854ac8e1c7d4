// glidexsynth: writes synthetic tracks as a PXI file for the track-statistics program, and their true
// parameters beside it as a tab-separated table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "FileReplace.h"
#include "args/ToolArgs.h"
#include "tracksynth/TrackSynth.h"

namespace {

const char* kUsage =
    "usage: glidexsynth OUT.pxi [options]\n"
    "  --tracks N          number of tracks (default 100)\n"
    "  --len N             points per track, 0 .. 1000000 (default 100; readers keep 10000)\n"
    "  --first F           frame of the first point (default 0)\n"
    "  --dt MS             frame interval in ms (default 30)\n"
    "  --diffusion D[:E]   diffusion coefficient in um^2/s, or each track's drawn uniformly from D to E\n"
    "                      (default 0.05)\n"
    "  --velocity UMS      directed speed in um/s (default 0)\n"
    "  --direction DEG     direction of the directed motion, 0 = +x, 90 = +y (default 0)\n"
    "  --field W[xH]       each track starts at a point drawn uniformly over W x H um, up to 1e6\n"
    "                      (H = W when omitted; default 50x50)\n"
    "  --stop FIRST,N      N points from FIRST stand still (may be repeated)\n"
    "  --intensity C       intensity in counts per pixel (default 100)\n"
    "  --step P,C          from point P on the intensity is C (default: no step)\n"
    "  --noise SD          intensity noise SD in counts per pixel (default 0)\n"
    "  --layout 2016|2022  record layout (default 2022)\n"
    "  --kind8             three-dimensional 2022 records: the intensity column holds Z in um\n"
    "  --truth FILE.tsv    table of the true parameters (default OUT.truth.tsv; - for none)\n"
    "  --seed S            random seed (default 1)\n"
    "  --help              this text\n";

}   // namespace

int main(int argc, char** argv) {
    glidex::synth::TrackSpec spec;
    int tracks = 100, seed = 1, layout = 2022;
    double maxD = -1;   // with a range: each track's D uniform in [spec.D_um2PerS, maxD]
    glidex::synth::Field field;
    std::string truth;
    pxtools::CommandLine args("glidexsynth", kUsage);
    using pxtools::Number, pxtools::Whole;
    // Each Option pairs a name with a parser that stores into its target. A parser that returns
    // false refuses the argument with the message given.
    args.Option("--tracks", Whole(0, 10000000, tracks), "bad --tracks");
    args.Option("--len", Whole(0, 1000000, spec.len), "bad --len");
    args.Option("--first", Whole(0, 1 << 24, spec.first), "bad --first");
    args.Option(
        "--dt",
        [&](const std::string& v) {
            double d = 0;
            if (!pxtools::ParseNumber(v, d) || d <= 0) return false;
            // Milliseconds become seconds, so --dt 30 gives 0.03 s. Zero and negative intervals
            // are refused.
            spec.dTime_s = d * 0.001;
            return true;
        },
        "bad --dt");
    args.Option(
        "--diffusion",
        [&](const std::string& v) {
            std::string p, q;
            double d = 0, e = 0;
            // "D:E" stores D in spec and E in maxD and requires 0 ≤ D ≤ E. A single D leaves maxD
            // at −1, so every track uses D.
            if (pxtools::Split(v, ':', p, q)) {
                if (!pxtools::ParseNumber(p, d) || !pxtools::ParseNumber(q, e) || d < 0 || e < d) return false;
                maxD = e;
            } else if (!pxtools::ParseNumber(v, d) || d < 0) {
                return false;
            }
            spec.D_um2PerS = d;
            return true;
        },
        "bad --diffusion");
    args.Option(
        "--truth",
        [&](const std::string& v) {
            // This parser accepts any text, so it never needs a refusal message.
            truth = v;
            return true;
        },
        "");
    args.Option("--velocity", Number(spec.speed_umPerS), "bad --velocity");
    args.Option(
        "--direction",
        [&](const std::string& v) {
            double d = 0;
            if (!pxtools::ParseNumber(v, d)) return false;
            // Degrees become radians: 90 gives π/2, which is +y.
            spec.angle_rad = d * M_PI / 180;
            return true;
        },
        "bad --direction");
    args.Option(
        "--field",
        [&](const std::string& v) {
            std::string w = v, h = v;
            // Without an 'x', both sides take the whole text, so "--field 20" gives a 20×20 µm
            // field. Each side must lie in (0, 1e6].
            if (!pxtools::Split(v, 'x', w, h)) h = w = v;
            return pxtools::ParseNumber(w, field.width_um) && pxtools::ParseNumber(h, field.height_um) &&
                   field.width_um > 0 && field.height_um > 0 && field.width_um <= 1e6 && field.height_um <= 1e6;
        },
        "bad --field");
    args.Option(
        "--intensity",
        [&](const std::string& v) {
            double d = 0;
            if (!pxtools::ParseNumber(v, d)) return false;
            // Sets both the before and after intensities, so a track without a step keeps one
            // constant level.
            spec.intensityBefore = spec.intensityAfter = float(d);
            return true;
        },
        "bad --intensity");
    args.Option(
        "--noise",
        [&](const std::string& v) {
            double d = 0;
            if (!pxtools::ParseNumber(v, d) || d < 0) return false;
            spec.intensityNoise_SD = float(d);
            return true;
        },
        "bad --noise");
    args.Option(
        "--stop",
        [&](const std::string& v) {
            // Each "FIRST,N" appends one Run, so repeating --stop accumulates standstills.
            glidex::synth::Run r;
            std::string p, q;
            if (!pxtools::Split(v, ',', p, q) || !pxtools::ParseWhole(p, 0, 1000000, r.first) ||
                !pxtools::ParseWhole(q, 0, 1000000, r.points))
                return false;
            spec.stops.push_back(r);
            return true;
        },
        "bad --stop");
    args.Option(
        "--step",
        [&](const std::string& v) {
            std::string p, q;
            double d = 0;
            // Sets only the point and the level after the step; the level before comes from
            // --intensity or the default.
            if (!pxtools::Split(v, ',', p, q) || !pxtools::ParseWhole(p, 0, 1000000, spec.stepPoint) ||
                !pxtools::ParseNumber(q, d))
                return false;
            spec.intensityAfter = float(d);
            return true;
        },
        "bad --step");
    args.Option(
        "--layout",
        [&](const std::string& v) {
            // ParseWhole limits the value to 2016..2022, and only the two endpoints then pass.
            return pxtools::ParseWhole(v, 2016, 2022, layout) && (layout == 2016 || layout == 2022);
        },
        "bad --layout");
    args.Option("--seed", Whole(0, 2147483647, seed), "bad --seed");
    args.Flag("--kind8", [&] { spec.threeD = true; });
    // A status of 0 or more means parsing has ended, through help or a refusal, and main returns
    // it; −1 means go on.
    if (const int status = args.Parse(argc, argv); status >= 0) return status;
    const std::string& out = args.Output();
    // Checked after parsing, since --layout may come after --kind8 on the command line.
    if (spec.threeD && layout != 2022) return args.Refuse("--kind8 needs --layout 2022");
    // With no --truth the table goes beside the output; "-" clears the path, and an empty path
    // disables the table below.
    if (truth.empty()) truth = pxtools::TruthPath(out);
    else if (truth == "-") truth.clear();
    const auto l = layout == 2016 ? pxi::Layout::L2016 : pxi::Layout::L2022;
    // One track at a time into the file and its line into the table: memory stays that of one track.
    std::mt19937 rng{unsigned(seed)};
    // A second generator, seeded differently from rng, draws each track's D. This keeps the motion
    // stream in rng separate from the D draws.
    std::mt19937 pick(unsigned(seed) ^ 0x9E3779B9u);
    // std::max keeps the bounds ordered when maxD is −1; in that case drawD is never used.
    std::uniform_real_distribution<double> drawD(spec.D_um2PerS, std::max(spec.D_um2PerS, maxD));
    glidex::synth::StartPositions starts(field, unsigned(seed));
    pxi::FileWriter w;
    px::FileReplacer table;
    pxi::Status st = w.Open(out);
    // The table and its heading are opened only after the output file has opened. A failure in
    // either becomes WriteError, and the loop then does not run.
    if (st == pxi::Status::Ok && !truth.empty()) {
        const std::string heading = glidex::synth::TruthHeading();
        if (table.Open(truth) != px::ReplaceStatus::Ok || !table.Write(heading.data(), heading.size()))
            st = pxi::Status::WriteError;
    }
    for (int i = 0; i < tracks && st == pxi::Status::Ok; ++i) {
        // Each track works on a copy, so its drawn D and start position never change spec for the
        // tracks after it.
        glidex::synth::TrackSpec s = spec;
        if (maxD >= 0) s.D_um2PerS = drawD(pick);
        starts.Place(s);
        st = w.Append(glidex::synth::MakeTrack(s, rng, l));
        // After a failure the loop condition ends the run; with no table, only the record is
        // appended.
        if (st != pxi::Status::Ok || truth.empty()) continue;
        const std::string line = glidex::synth::TruthLine(std::size_t(i), s, l);
        if (!table.Write(line.data(), line.size())) st = pxi::Status::WriteError;
    }
    // The output is committed only after every track has been appended, and the table only after
    // the output has committed.
    if (st == pxi::Status::Ok) st = w.Commit();
    if (st == pxi::Status::Ok && !truth.empty() && table.Commit() != px::ReplaceStatus::Ok)
        st = pxi::Status::WriteError;
    // Any failure prints the output path with the status text and exits with 1.
    if (st != pxi::Status::Ok) {
        std::fprintf(stderr, "glidexsynth: %s: %s\n", out.c_str(), pxi::StatusText(st));
        return 1;
    }
    std::printf("%s: %d tracks of %d points%s%s%s\n", out.c_str(), tracks, spec.len, spec.threeD ? ", kind 8" : "",
                truth.empty() ? "" : "; true parameters in ", truth.c_str());
    return 0;
}
