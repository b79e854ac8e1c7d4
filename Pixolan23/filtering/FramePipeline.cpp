/*
 * Runs one frame through the processing chain on plain buffers. CheckFrame validates the header
 * geometry against the buffer capacity. RunPipeline (green) or RunRedChain (red) then copies the
 * frame into out and applies each switched-on step in place. PipelineState keeps what persists
 * between frames: a ring per channel in ChannelState, the SD ring, the previous frame, and a work
 * frame shared by the spatial filters and de-zeroing. Until AllocateRings or AllocateSdRing
 * succeeds, the temporal or SD steps are skipped; frame 0 or a changed ring use restarts a ring.
 */
#include "filtering/FramePipeline.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pxfilt {

namespace {

constexpr int kUseNone = 0, kUseMedian = 1, kUseSum = 2, kUseAverage = 3, kUseSd = 4;

// Clears before resizing so no old contents are moved. On std::bad_alloc the storage is released
// and the buffer left empty, so HasRing or HasSdRing reports it missing.
template <class V>
bool TryResize(V& v, std::size_t n) {
    try {
        v.clear();
        v.resize(n);   // FrameBuffer: pages are not touched
        return true;
    } catch (const std::bad_alloc&) {
        v.clear();
        v.shrink_to_fit();
        return false;
    }
}

void CopyFrame(const WORD* from, WORD* to, int pixels) { std::memcpy(to, from, sizeof(WORD) * pixels); }

// Median, smoothing, sharpening, edge filter and local background, in that order, each when on.
void SpatialFilters(const PipelineOptions& o, WORD* data, WORD* work, int sizeX, int sizeY) {
    const int n = sizeX * sizeY;
    // Out-of-place filters read a copy of the frame and write the frame.
    auto fromCopy = [&](auto filter) {
        CopyFrame(data, work, n);
        filter(static_cast<const WORD*>(work), data);
    };
    if (o.SpatMed3 || o.SpatMed5) SpatMedian(data, sizeX, sizeY, o.SpatMed5 ? 2 : 1);
    if (o.Smoothing) fromCopy([&](const WORD* in, WORD* out) { SmoothFilter(in, out, sizeX, sizeY); });
    if (o.Sharpening) fromCopy([&](const WORD* in, WORD* out) { SharpFilter(in, out, sizeX, sizeY, o.sharpStrength); });
    if (o.Sobel) fromCopy([&](const WORD* in, WORD* out) { SobelFilter(in, out, sizeX, sizeY); });
    if (o.SubtractLocalBackground)
        fromCopy([&](const WORD* in, WORD* out) { LocalBackgroundSubtraction(in, out, sizeX, sizeY, o.localBkgrRad); });
}

// Temporal median, running sum or running average on the channel's ring (the first that is on).
// Returns the largest pixel of a running sum, or -1 when no sum was formed.
int TemporalFilters(const PipelineOptions& o, ChannelState& ch, int frNum, WORD* data, int pixels) {
    if (!ch.HasRing()) return -1;
    const int runningNum = std::clamp(o.runningNum, 1, kRunningSlots);
    if (o.tempFilterSize != 0) {
        const int length = std::clamp(o.tempFilterSize, 1, kRunningSlots);
        // Use restarts the position and averaging state only when kind, length or pixel count
        // differ from the last call; for example, moving the median from 5 to 7 frames refills the
        // ring.
        ch.Use({kUseMedian, length, pixels});
        TempMedian(data, pixels, ch.ring.data(), length, ch.pos);
    } else if (o.RunningSum) {
        ch.Use({kUseSum, runningNum, pixels});
        return RunningSumCalc(data, pixels, ch.ring.data(), runningNum, ch.pos);
    } else if (o.RunningAverage) {
        ch.Use({kUseAverage, runningNum, pixels});
        RunningAverageCalc(data, pixels, ch.ring.data(), runningNum, frNum, ch.average, ch.runSum.data(),
                           ch.runBuf.data(), o.SubtractRunAv);
    } else {
        // Recording the empty use makes a filter switched on later start from a fresh ring.
        ch.Use({kUseNone, 0, 0});
    }
    return -1;
}

void FinishResult(PipelineResult& r, const PRM& prm) {
    // Example: bitsPix 12 gives 4096 levels; a bitsPix above 16 is cut to 16.
    r.paletteLevels = 1 << std::min<int>(prm.bitsPix, 16);
    r.frameTimeS = prm.frTimeMs * 0.001;
    r.umPerPixel = prm.X_nm_pix * 0.001;
}

}   // namespace

const char* PipelineStatusText(PipelineStatus s) { return s == PipelineStatus::Ok ? "" : "Too large frame size"; }

ChannelState::ChannelState(int maxFramePixels) : maxFramePixels_(std::max(maxFramePixels, 1)) {}

// The three buffers exist only together. A failure part way empties them, so HasRing is false and
// the channel's temporal filters are skipped.
bool ChannelState::AllocateRing() {
    const auto n = static_cast<std::size_t>(maxFramePixels_);
    if (TryResize(ring, n * kRunningSlots) && TryResize(runSum, n) && TryResize(runBuf, n)) return true;
    ring.clear();
    ring.shrink_to_fit();
    runSum.clear();
    runBuf.clear();
    return false;
}

// Only the ring position resets; the running-average state and the recorded use persist unless Use
// sees a change.
void ChannelState::Restart() { pos = RingPosition{}; }

void ChannelState::Use(const RingUse& u) {
    if (u == use) return;
    use = u;
    pos = RingPosition{};
    average = RunningAverageState{};
}

PipelineState::PipelineState(int maxFramePixels)
    : green(maxFramePixels),
      red(maxFramePixels),
      inbuf(static_cast<std::size_t>(std::max(maxFramePixels, 1))),
      pFrame(static_cast<std::size_t>(std::max(maxFramePixels, 1))),
      maxFramePixels_(std::max(maxFramePixels, 1)) {}

bool PipelineState::AllocateRings() { return green.AllocateRing() && red.AllocateRing(); }

bool PipelineState::AllocateSdRing() {
    if (HasSdRing()) return true;
    return TryResize(sdRing, static_cast<std::size_t>(maxFramePixels_) * kSdSlots);
}

void PipelineState::RestartSd() {
    curSDfr = 0;
    SDloaded = false;
}

// Checks run in this order: the geometry helper's too-large verdict, any other geometry failure,
// then pixels against capacity (TooLarge), then pixels against the stored frame (BadGeometry).
// Example: 1024 x 1024 = 1,048,576 pixels is TooLarge with a capacity of 1,000,000.
PipelineResult CheckFrame(const PRM& prm, int maxFramePixels) {
    PipelineResult r;
    const pxv::FrameGeometry g = pxv::FrameGeometryOf(prm);
    if (g.status == pxv::Status::FrameTooLarge) {
        r.status = PipelineStatus::TooLarge;
        return r;
    }
    if (!g.ok()) {
        r.status = PipelineStatus::BadGeometry;
        return r;
    }
    const std::int64_t n = std::int64_t{g.sizeX} * g.sizeY;
    if (n > maxFramePixels) {
        r.status = PipelineStatus::TooLarge;
        return r;
    }
    if (n > prm.frSize) {
        r.status = PipelineStatus::BadGeometry;
        return r;
    }
    r.sizeX = g.sizeX;
    r.sizeY = g.sizeY;
    r.sizeXY = static_cast<int>(n);
    FinishResult(r, prm);
    return r;
}

PipelineResult RunPipeline(const PipelineOptions& o, PipelineState& st, const FrameInputs& in, const WORD* frame,
                           PRM& prm, WORD* out) {
    // Every refusal returns before prm, out or the state are written.
    PipelineResult r = CheckFrame(prm, st.MaxFramePixels());
    if (!r.ok()) return r;
    if (!frame || !out) {
        r.status = PipelineStatus::BadGeometry;
        return r;
    }
    const int sx = r.sizeX, sy = r.sizeY, n = r.sizeXY;

    // Only the green and SD rings restart here; the red ring restarts in RunRedChain.
    if (in.frNum == 0) {   // the temporal rings restart with the first frame
        st.green.Restart();
        st.RestartSd();
    }
    prm = pxv::ToPixelCountForm(prm);
    CopyFrame(frame, out, n);

    if (in.maskLoaded && in.maskBuf && n == in.maskSize) {
        if (o.BooleanMask) BooleanMask(out, in.maskBuf, n);
        if (o.SubtractMask) SubtractMask(out, in.maskBuf, n);
        if (o.Equalizer && in.equalizerBuf) EqualizerMask(out, in.equalizerBuf, n);
        if (o.RatioMask) RatioMask(out, in.maskBuf, n);
    }
    if (o.SubtractRedCT && in.redLoaded && in.redOutBuf && n == in.redXYsz)
        SubtractCrossTalk(out, in.redOutBuf, n, o.crossTalk);
    if (o.DeZeroing) {
        // RemoveSpecks must not read pixels it has already written, so the untouched frame goes to
        // inbuf first.
        CopyFrame(out, st.inbuf.data(), n);
        RemoveSpecks(st.inbuf.data(), out, sx, sy);   // reads the unchanged frame, writes the result
    }
    // Frame 0 has nothing to subtract; it is only stored in pFrame as the reference for frame 1.
    if (o.SubtrPrevFrame) {
        if (in.frNum > 0) SubtractPrevFrame(out, st.pFrame.data(), n);
        else CopyFrame(out, st.pFrame.data(), n);
    }
    SpatialFilters(o, out, st.inbuf.data(), sx, sy);

    if (o.SDimON && st.HasSdRing()) {
        const int count = std::clamp(o.SDnum, 1, PipelineState::kSdSlots);
        const RingUse use{kUseSd, count, n};
        if (!(use == st.sdUse)) {
            st.sdUse = use;
            st.RestartSd();
        }
        if (st.curSDfr < 0 || st.curSDfr >= count) st.curSDfr = 0;
        CopyFrame(out, st.sdRing.data() + static_cast<std::size_t>(st.curSDfr) * n, n);
        // Example with count 5: frames fill slots 0..4. After the fifth, SDloaded turns true and
        // writing wraps to slot 0, so each later frame overwrites the oldest slot and out becomes
        // the SD image of the last five frames.
        if (++st.curSDfr > count - 1) {
            st.SDloaded = true;
            st.curSDfr = 0;
        }
        if (st.SDloaded) SDimage(st.sdRing.data(), n, count, out);
    }

    // Only a running sum returns a maximum. Its pixels can exceed the header's depth, so bitsPix
    // is raised to cover sumMax.
    const int sumMax = TemporalFilters(o, st.green, in.frNum, out, n);
    if (sumMax >= 0) prm.bitsPix = RaisedBitsPix(prm.bitsPix, sumMax);

    if (o.NLAccumulator && in.greenSum) NLAccumulation(out, n, in.greenSum);

    // Run again so paletteLevels follows a bitsPix raised by the running sum.
    FinishResult(r, prm);
    return r;
}

PipelineResult RunRedChain(const PipelineOptions& o, PipelineState& st, int frNum, const WORD* redFrame, PRM& redPrm,
                           const WORD* previousRed, int previousPixels, const WORD* greenOut, int greenPixels,
                           WORD* out) {
    PipelineResult r = CheckFrame(redPrm, st.MaxFramePixels());
    if (!r.ok()) return r;
    if (!redFrame || !out) {
        r.status = PipelineStatus::BadGeometry;
        return r;
    }
    const int sx = r.sizeX, sy = r.sizeY, n = r.sizeXY;
    if (frNum == 0) st.red.Restart();
    CopyFrame(redFrame, out, n);
    if (o.SubtractGreen && greenOut && greenPixels == n) SubtractCrossTalk(out, greenOut, n, o.crossTalk);
    // With RedON off, the frame leaves after green cross-talk removal, with the palette of its
    // stored header.
    if (!o.RedON) return r;
    if (o.SubtrPrevFrame && frNum > 0 && previousRed && previousPixels == n) SubtractMask(out, previousRed, n);
    SpatialFilters(o, out, st.inbuf.data(), sx, sy);
    const int sumMax = TemporalFilters(o, st.red, frNum, out, n);
    if (sumMax >= 0) redPrm.bitsPix = RaisedBitsPix(redPrm.bitsPix, sumMax);
    FinishResult(r, redPrm);
    return r;
}

}   // namespace pxfilt
