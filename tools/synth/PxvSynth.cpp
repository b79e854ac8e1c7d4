/*
 * Generate turns Options into in-memory PXV frames and one truth row per spot per frame. Spots
 * start uniformly inside an edge margin. Each frame renders Gaussian spots on the background, adds
 * shot noise and clips counts to the bit depth; the spots then move by drift plus Brownian steps,
 * reflected at the frame edges. A single mt19937 seeded from the options draws starts, noise and
 * steps in a fixed order, so equal options give equal records. WriteRecordFile and WriteTruthFile
 * store the two outputs. QuirkRecordBytes separately builds tiny 4 x 3 records carrying one chosen
 * header fault.
 */
#include "synth/PxvSynth.h"

#include "FileReplace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <sstream>

namespace pxvsynth {

namespace {

// Velocity holds only the directed drift; the random steps are added separately on each move.
struct SpotState {
    double x = 0, y = 0;     // pixels
    double vx = 0, vy = 0;   // pixels per frame
};

// Folds x back into [lo, hi]; flips v at each fold.
void Reflect(double& x, double& v, double lo, double hi) {
    // On a one-pixel axis (hi == lo) the position is pinned to lo.
    if (hi <= lo) {
        x = lo;
        return;
    }
    const double span = hi - lo;
    // Mirrors at each edge and flips v, e.g. on [0, 63] x = -2.5 becomes 2.5 and x = 65 becomes
    // 61. After 64 folds the fmod fallback puts x in range without flipping v.
    for (int guard = 0; guard < 64 && (x < lo || x > hi); ++guard) {
        if (x < lo) x = 2 * lo - x;
        else x = 2 * hi - x;
        v = -v;
    }
    if (x < lo || x > hi) x = lo + std::fmod(std::fabs(x - lo), span);   // steps far beyond the frame
}

PRM FrameHeader(const Options& o, int n) {
    PRM h;
    h.exposureMs = o.exposureMs;
    h.frSize = o.width * o.height;
    // Times are rounded per frame rather than accumulated, e.g. n = 3 with 33.3 ms gives
    // round(99.9) = 100.
    h.frTimeMs = static_cast<std::int32_t>(std::lround(n * o.frameIntervalMs));
    h.X_nm_pix = static_cast<float>(o.nmPerPixel);
    h.Y_nm_pix = static_cast<float>(o.nmPerPixel);
    h.bitsPix = static_cast<std::uint8_t>(o.bitsPix);
    h.bin = 1;
    h.params = prmLaser1On;
    if (o.pixelCountHeaders) h.params |= prmPixelCounts;
    h.width = o.width;   // pixel count, or right edge with left 0 and bin 1
    h.height = o.height;
    // addInfo 1 announces an ADD_PRM after the header; FrameExtension gives stage values that
    // change by 1 nm per frame.
    h.addInfo = o.withExtension ? 1 : 0;
    return h;
}

ADD_PRM FrameExtension(const Options& o, int n) {
    ADD_PRM a;
    a.stageXnm = 1000 + n;
    a.stageYnm = 2000 + n;
    a.focusZnm = 300;
    a.TIRangle = 65.0f;
    a.BeamZoom = 1.0f;
    (void)o;
    return a;
}

pxv::Status WriteWholeFile(const std::string& path, const void* data, std::size_t n) {
    switch (px::ReplaceFileContents(path, data, n)) {
    case px::ReplaceStatus::Ok: return pxv::Status::Ok;
    case px::ReplaceStatus::WriteError: return pxv::Status::WriteError;
    // Any replace status other than Ok or WriteError is reported as OpenFailed.
    default: return pxv::Status::OpenFailed;
    }
}

}   // namespace

std::string CheckOptions(const Options& o) {
    if (o.width < 1 || o.height < 1) return "frame size must be at least 1x1 pixels";
    // Multiplied in 64 bits because 100000 x 100000 does not fit in an int.
    if (std::int64_t{o.width} * o.height > pxv::kMaxFramePixels) return "frame has more than 5000000 pixels";
    if (o.frames < 1 || o.frames > pxv::kMaxFrames) return "frames must be 1 to 10000";
    if (o.spots < 0) return "spots must not be negative";
    // The negated form also refuses NaN, which fails every comparison.
    if (!(o.fwhmNm > 0)) return "FWHM must be positive";
    if (!(o.nmPerPixel > 0)) return "nm per pixel must be positive";
    // Bounds the last frame's time so frTimeMs stays within int32.
    if (!(o.frameIntervalMs >= 0) || o.frameIntervalMs * o.frames > 2.0e9) return "frame interval out of range";
    if (o.bitsPix < 1 || o.bitsPix > 16) return "bits per pixel must be 1 to 16";
    if (!(o.backgroundCounts >= 0) || !(o.peakCounts >= 0)) return "counts must not be negative";
    if (!(o.diffusionUm2PerS >= 0)) return "diffusion coefficient must not be negative";
    if (!std::isfinite(o.velocityUmPerS) || !std::isfinite(o.directionDeg)) return "velocity out of range";
    return {};
}

SynthRecord Generate(const Options& o) {
    SynthRecord rec;
    rec.nmPerPixel = o.nmPerPixel;
    std::mt19937 rng(o.seed);
    const double umPerPixel = o.nmPerPixel * 0.001;
    // FWHM = 2*sqrt(2 ln 2)*sigma, about 2.3548 sigma. 300 nm at 100 nm per pixel is 3 px, so
    // sigma is about 1.274 px.
    const double sigmaPx = o.fwhmNm / o.nmPerPixel / (2.0 * std::sqrt(2.0 * std::numbers::ln2));
    const double dtS = o.frameIntervalMs * 0.001;
    // With D = 0.1 µm²/s and dt = 0.05 s, sqrt(0.01) = 0.1 µm, or 1 px per axis per frame at 100
    // nm per pixel.
    const double stepSdPx = std::sqrt(2.0 * o.diffusionUm2PerS * dtS) / umPerPixel;   // per axis, per frame
    const double dirRad = o.directionDeg * std::numbers::pi / 180.0;
    // Drift per frame in pixels, e.g. 1 µm/s * 0.05 s / 0.1 µm = 0.5 px.
    const double stepPx = o.velocityUmPerS * dtS / umPerPixel;
    const double xHi = o.width - 1.0, yHi = o.height - 1.0;
    // Start margin of 2 sigma, capped at a quarter of the span so that lo <= hi. For 64 px and
    // sigma 1.274, starts fall in [2.548, 60.452]; a 1-pixel frame gives [0, 0].
    const double mx = std::min(2.0 * sigmaPx, xHi / 4.0), my = std::min(2.0 * sigmaPx, yHi / 4.0);

    std::vector<SpotState> spots(static_cast<std::size_t>(o.spots));
    std::uniform_real_distribution<double> ux(mx, xHi - mx), uy(my, yHi - my);
    for (auto& s : spots) {
        s.x = ux(rng);
        s.y = uy(rng);
        s.vx = stepPx * std::cos(dirRad);
        s.vy = stepPx * std::sin(dirRad);
    }
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::poisson_distribution<int> poisson;
    // Largest count for the bit depth: 65535 for 16 bits, 255 for 8.
    const double maxCount = static_cast<double>((1u << o.bitsPix) - 1u);
    // Spots are drawn out to 4 sigma plus one pixel, e.g. ceil(5.096) + 1 = 7 for sigma 1.274;
    // beyond that the Gaussian falls below exp(-8) of the peak.
    const int radius = static_cast<int>(std::ceil(4.0 * sigmaPx)) + 1;
    const double inv2s2 = 1.0 / (2.0 * sigmaPx * sigmaPx);
    const std::size_t npx = static_cast<std::size_t>(o.width) * o.height;
    std::vector<double> image(npx);

    rec.frames.resize(static_cast<std::size_t>(o.frames));
    rec.truth.reserve(static_cast<std::size_t>(o.frames) * spots.size());
    for (int n = 0; n < o.frames; ++n) {
        pxv::Frame& fr = rec.frames[static_cast<std::size_t>(n)];
        fr.prm = FrameHeader(o, n);
        if (o.withExtension) fr.addPrm = FrameExtension(o, n);
        // With the default bleachFrame of -1 no frame is dark; with 40, frames 40 onward are dark.
        const bool dark = o.bleachFrame >= 0 && n >= o.bleachFrame;
        const double amp = dark ? 0.0 : o.peakCounts;

        std::fill(image.begin(), image.end(), o.backgroundCounts);
        for (std::size_t k = 0; k < spots.size(); ++k) {
            const SpotState& s = spots[k];
            double spotAmp = amp;
            // spotOnOff overrides bleaching for spots whose index is below its size, e.g. {5, 20}
            // lights a spot in frames 5 to 19 only.
            if (k < o.spotOnOff.size())
                spotAmp = n >= o.spotOnOff[k].first && n < o.spotOnOff[k].second ? o.peakCounts : 0.0;
            // Records the position rendered in this frame, before the move, and the time from the
            // rounded frTimeMs. Dark spots still get a row, with intensity 0.
            rec.truth.push_back({n, fr.prm.frTimeMs * 0.001, static_cast<int>(k), s.x, s.y, spotAmp});
            if (spotAmp <= 0) continue;
            const int cx = static_cast<int>(std::lround(s.x)), cy = static_cast<int>(std::lround(s.y));
            // The window around the rounded centre is clipped to the frame, so a spot near an edge
            // draws only its visible part.
            const int x0 = std::max(0, cx - radius), x1 = std::min(o.width - 1, cx + radius);
            const int y0 = std::max(0, cy - radius), y1 = std::min(o.height - 1, cy + radius);
            for (int y = y0; y <= y1; ++y) {
                const double dy2 = (y - s.y) * (y - s.y);
                double* row = image.data() + static_cast<std::size_t>(y) * o.width;
                // Adds to the image, so overlapping spots sum.
                for (int x = x0; x <= x1; ++x) row[x] += spotAmp * std::exp(-((x - s.x) * (x - s.x) + dy2) * inv2s2);
            }
        }
        fr.pixels.resize(npx);
        for (std::size_t i = 0; i < npx; ++i) {
            double v = image[i];
            if (o.poissonNoise) {
                // Below 30 counts a true Poisson draw is used; from 30 up, a normal draw with mean
                // v and SD sqrt(v). A mean of 0 or less stays 0.
                if (v < 30.0) v = v > 0 ? poisson(rng, std::poisson_distribution<int>::param_type(v)) : 0.0;
                else v = std::round(v + std::sqrt(v) * gauss(rng));
            }
            // Clamping turns negative noise into 0 and saturates overflow, e.g. 70000 becomes
            // 65535 at 16 bits.
            fr.pixels[i] = static_cast<WORD>(std::clamp(std::round(v), 0.0, maxCount));
        }
        // Move to the next frame's positions.
        for (auto& s : spots) {
            // Moving after rendering means frame 0 shows the start positions. Reflect flips only
            // the drift velocity, not the random part.
            s.x += s.vx + stepSdPx * gauss(rng);
            s.y += s.vy + stepSdPx * gauss(rng);
            Reflect(s.x, s.vx, 0.0, xHi);
            Reflect(s.y, s.vy, 0.0, yHi);
        }
    }
    return rec;
}

std::vector<std::uint8_t> EncodeRecord(const SynthRecord& rec) {
    std::vector<std::uint8_t> out;
    std::size_t total = 0;
    for (const auto& f : rec.frames) total += static_cast<std::size_t>(pxv::FrameBytes(f.prm));
    // Reserving the summed FrameBytes lets each AppendFrame extend the buffer without
    // reallocating.
    out.reserve(total);
    for (const auto& f : rec.frames) pxv::AppendFrame(out, f.prm, f.addPrm, f.pixels);
    return out;
}

pxv::Status WriteRecordFile(const std::string& path, const SynthRecord& rec) {
    px::FileReplacer out;
    if (out.Open(path) != px::ReplaceStatus::Ok) return pxv::Status::OpenFailed;
    for (const auto& fr : rec.frames) {
        const pxv::Status s = pxv::WriteFrame(out.File(), fr.prm, fr.addPrm, fr.pixels);
        // The first failing frame returns before Commit is called.
        if (s != pxv::Status::Ok) return s;
    }
    return out.Commit() == px::ReplaceStatus::Ok ? pxv::Status::Ok : pxv::Status::WriteError;
}

std::string TruthTable(const SynthRecord& rec) {
    std::string out = "frame\ttime_s\tspot\tx_px\ty_px\tx_um\ty_um\tintensity\n";
    const double umPerPixel = rec.nmPerPixel * 0.001;
    char line[256];
    for (const auto& t : rec.truth) {
        // The µm columns are pixels * nmPerPixel / 1000, e.g. 12.345 px at 100 nm gives 1.2345.
        std::snprintf(line, sizeof line, "%d\t%.3f\t%d\t%.3f\t%.3f\t%.4f\t%.4f\t%.1f\n", t.frame, t.timeS, t.spot,
                      t.xPx, t.yPx, t.xPx * umPerPixel, t.yPx * umPerPixel, t.intensity);
        out += line;
    }
    return out;
}

bool WriteTruthFile(const std::string& path, const SynthRecord& rec) {
    const std::string text = TruthTable(rec);
    return WriteWholeFile(path, text.data(), text.size()) == pxv::Status::Ok;
}

WORD QuirkPixel(int frame, int index, int bitsPix) {
    // Values wrap modulo 2^bitsPix (65536 for 16 bits or more). For example, frame 1, index 2 at 8
    // bits gives (1000 + 8198 + 7) % 256 = 245.
    const std::uint32_t limit = bitsPix >= 16 ? 65536u : (1u << std::max(bitsPix, 1));
    return static_cast<WORD>(
        (static_cast<std::uint32_t>(frame) * 1000u + static_cast<std::uint32_t>(index) * 4099u + 7u) % limit);
}

// Each frame is a header, an extension when addInfo is 1, then its pixels. A fault marked for the
// last frame changes only frame frames - 1.
std::vector<std::uint8_t> QuirkRecordBytes(Quirk q, int frames) {
    std::vector<std::uint8_t> out;
    const int npx = kQuirkWidth * kQuirkHeight;
    for (int n = 0; n < frames; ++n) {
        const bool last = n == frames - 1;
        PRM h;
        h.width = kQuirkWidth;
        h.height = kQuirkHeight;
        h.frSize = npx;
        h.frTimeMs = 40 * n;
        h.exposureMs = 40;
        h.X_nm_pix = h.Y_nm_pix = 100.0f;
        h.bitsPix = 16;
        h.bin = 1;
        h.params = prmPixelCounts;
        ADD_PRM a;
        a.stageXnm = 10 * n;
        a.TIRangle = 63.5f;
        // Kept apart from frSize so that FrSizeMismatch can claim and write 11 pixels.
        int written = npx;   // pixels written after the header
        switch (q) {
        case Quirk::None: break;
        case Quirk::EdgeCoordinates:
            h.params = 0;
            h.left = 100;
            h.top = 50;
            // In the edge form width and height are right and bottom edges: 100 + 8 = 108 and 50 +
            // 6 = 56.
            h.width = 100 + 2 * kQuirkWidth;
            h.height = 50 + 2 * kQuirkHeight;
            h.bin = 2;
            break;
        case Quirk::Extension: h.addInfo = 1; break;
        case Quirk::AddInfoTwo: h.addInfo = 2; break;
        case Quirk::Bits8: h.bitsPix = 8; break;
        case Quirk::Bits12: h.bitsPix = 12; break;
        case Quirk::FrSizeMismatch:
            if (last) h.frSize = written = npx - 1;
            break;
        case Quirk::ZeroBin:
            if (last) {
                h.params = 0;
                h.bin = 0;
            }
            break;
        case Quirk::NegativeWidth:
            if (last) h.width = -kQuirkWidth;
            break;
        case Quirk::HugeSize:
            if (last) {
                h.width = h.height = 100000;
                h.frSize = 0x7fffffff;
            }
            break;
        case Quirk::BitsPix32:
            if (last) h.bitsPix = 32;
            break;
        case Quirk::TruncatedPixels: break;
        case Quirk::TruncatedExtension:
            if (last) h.addInfo = 1;
            break;
        case Quirk::PartialHeader: break;
        }
        // The pixel count comes from written, so HugeSize still writes only 12 pixels despite its
        // claimed size.
        std::vector<WORD> px(static_cast<std::size_t>(written));
        for (int i = 0; i < written; ++i) px[static_cast<std::size_t>(i)] = QuirkPixel(n, i, h.bitsPix);
        const auto hb = pxv::EncodeHeader(h);
        out.insert(out.end(), hb.begin(), hb.end());
        if (h.addInfo == 1) {
            const auto eb = pxv::EncodeExtension(a);
            out.insert(out.end(), eb.begin(), eb.end());
        }
        if (last && q == Quirk::TruncatedExtension) {
            // Drops the last 10 bytes written, which end with this frame's extension. The break
            // leaves the frame loop, not the switch, so no pixels follow.
            out.resize(out.size() - 10);
            break;
        }
        pxv::EncodePixels(px, pxv::BytesPerPixel(h.bitsPix), out);
        // Three bytes removed is one and a half 16-bit pixels.
        if (last && q == Quirk::TruncatedPixels) out.resize(out.size() - 3);
    }
    // The 20 stray bytes come after every frame, including the last.
    if (q == Quirk::PartialHeader) out.resize(out.size() + 20, 0xAB);
    return out;
}

pxv::Status WriteQuirkRecordFile(const std::string& path, Quirk q, int frames) {
    const std::vector<std::uint8_t> bytes = QuirkRecordBytes(q, frames);
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

}   // namespace pxvsynth
