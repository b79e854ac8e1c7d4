// The per-frame pipeline of the main window without the window: mask modes, red cross-talk,
// de-zeroing, previous-frame subtraction, spatial filters, SD imaging, temporal filters and the
// non-linear accumulator, in that order, on plain frames. The window's frame reader calls
// RunPipeline, commits the geometry it returns, then grows the palette, writes the status bar,
// lets messages run, hands the geometry to the tracking window and moves the track bar.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Types.h"
#include "filtering/Filters.h"
#include "reading/PxvFormat.h"

namespace pxfilt {

// Allocator whose resize leaves new elements uninitialised: large frame rings are obtained without
// touching their pages (fresh pages read as zero), so start-up stays fast and memory grows with use.
template <class T>
struct UninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
template <class T>
using FrameBuffer = std::vector<T, UninitAllocator<T>>;

// Filter switches: one field per menu item's Checked state (same names), and the settings the
// filters read. Radio groups of the menus keep the modes exclusive; when several temporal ring
// users are on anyway, only the first of median, running sum, running average runs.
struct PipelineOptions {
    // Mask menu (apply only while a mask of the frame's pixel count is loaded)
    bool BooleanMask = false;
    bool SubtractMask = false;
    bool Equalizer = false;
    bool RatioMask = false;
    bool SubtractRunAv = false;   // running average: show frame - average instead of the average
    // SpatFilter menu
    bool SubtractRedCT = false;
    bool DeZeroing = false;
    bool SpatMed3 = false;
    bool SpatMed5 = false;   // wins over SpatMed3 when both are set
    bool Smoothing = false;
    bool Sharpening = false;
    bool Sobel = false;
    bool SubtractLocalBackground = false;
    // TempFilter menu
    bool SubtrPrevFrame = false;
    bool RunningSum = false;
    bool RunningAverage = false;
    bool NLAccumulator = false;
    int tempFilterSize = 0;   // temporal median length in frames: 0 (off), 3, 5 or 7
    // SDimaging menu
    bool SDimON = false;
    int SDnum = 5;   // SD ring length in frames (3, 5 or 7)
    // RED_REC menu (red chain only)
    bool RedON = true;            // "DO Filters/Actions": filter the red frame
    bool SubtractGreen = false;   // remove green cross-talk from the red frame
    // Numeric settings
    double crossTalk = 0.1;   // fraction of the other channel subtracted
    double sharpStrength = 8.0;
    int localBkgrRad = 3;   // pixels
    int runningNum = 3;     // running sum/average length in frames; used clamped to 1 .. kRunningSlots
};

enum class PipelineStatus {
    Ok,
    TooLarge,      // more pixels than the frame buffers hold
    BadGeometry,   // bin 0, a size below one pixel, or more pixels than the stored frame holds
};
// Message box text of a refusal ("Too large frame size" for every refusal); empty for Ok.
const char* PipelineStatusText(PipelineStatus s);

// What one use of a ring depends on; a change restarts the ring.
struct RingUse {
    int kind = 0;     // 0 none, 1 median, 2 running sum, 3 running average, 4 SD
    int length = 0;   // frames
    int pixels = 0;   // slot size
    bool operator==(const RingUse&) const = default;
};

// Temporal state of one channel (green or red): the ring of frames shared by the temporal
// median, running sum and running average, their positions, and the running-average buffers.
class ChannelState {
public:
    explicit ChannelState(int maxFramePixels = static_cast<int>(pxv::kMaxFramePixels));

    // Allocates the ring (kRunningSlots frames) and running-average buffers; false when memory
    // is short (the temporal filters are then skipped). Called once by the owner.
    bool AllocateRing();
    bool HasRing() const { return !ring.empty(); }
    // Frame 0: the ring fills again before the median and running sum filter.
    void Restart();
    // Restarts when the ring is put to another use, length or frame size.
    void Use(const RingUse& use);
    int MaxFramePixels() const { return maxFramePixels_; }

    FrameBuffer<WORD> ring;             // kRunningSlots * maxFramePixels
    RingPosition pos;                   // median and running sum
    RunningAverageState average;        // running average
    FrameBuffer<std::int32_t> runSum;   // running-average sums, maxFramePixels
    FrameBuffer<WORD> runBuf;           // running-average image, maxFramePixels
    RingUse use;

private:
    int maxFramePixels_;
};

// Everything the pipeline keeps between frames, besides the window's accumulator.
class PipelineState {
public:
    // Buffers for frames of up to maxFramePixels pixels; the work frame and previous frame are
    // allocated here (std::bad_alloc on failure), the rings by their Allocate calls.
    explicit PipelineState(int maxFramePixels = static_cast<int>(pxv::kMaxFramePixels));

    // Green and red rings; false when memory is short (temporal filters then skipped).
    bool AllocateRings();
    // SD ring of 7 frames, allocated on first use of SD imaging; false when memory is short.
    bool AllocateSdRing();
    bool HasSdRing() const { return !sdRing.empty(); }
    // SD imaging switched on or off: the SD ring fills again.
    void RestartSd();
    int MaxFramePixels() const { return maxFramePixels_; }

    ChannelState green;
    ChannelState red;
    std::vector<WORD> inbuf;    // work frame of the spatial filters
    std::vector<WORD> pFrame;   // frame last handled by the previous-frame subtraction
    FrameBuffer<WORD> sdRing;   // kSdSlots * maxFramePixels
    int curSDfr = 0;
    bool SDloaded = false;
    RingUse sdUse;

    static constexpr int kSdSlots = 7;

private:
    int maxFramePixels_;
};

// What the pipeline reads of the window's state besides the stored frame.
struct FrameInputs {
    int frNum = 0;   // index of the frame; 0 restarts the temporal rings
    bool maskLoaded = false;
    const WORD* maskBuf = nullptr;         // maskSize pixels
    const float* equalizerBuf = nullptr;   // maskSize factors
    int maskSize = 0;
    bool redLoaded = false;
    const WORD* redOutBuf = nullptr;   // current processed red frame, redXYsz pixels
    int redXYsz = 0;
    std::int32_t* greenSum = nullptr;   // non-linear accumulator, at least sizeXY values; null: step skipped
};

struct PipelineResult {
    PipelineStatus status = PipelineStatus::Ok;
    int sizeX = 0;             // pixels; meaningful for Ok only
    int sizeY = 0;             // pixels
    int sizeXY = 0;            // pixels
    int paletteLevels = 0;     // 1 << bitsPix of the frame header after the pipeline
    double frameTimeS = 0.0;   // frTimeMs * 0.001
    double umPerPixel = 0.0;   // X_nm_pix * 0.001
    bool ok() const { return status == PipelineStatus::Ok; }
};

// Builds the processed frame into out (capacity state.MaxFramePixels() pixels) from the stored
// frame (prm.frSize pixels) and its stored header. On Ok the header is kept in pixel-count form
// (params bit 7) and a running sum may raise its bitsPix. On a refusal nothing is touched: not
// out, not the header, not the state.
PipelineResult RunPipeline(const PipelineOptions& opt, PipelineState& state, const FrameInputs& in, const WORD* frame,
                           PRM& prm, WORD* out);

// The red frame's chain: green cross-talk removal (SubtractGreen, against the processed green
// frame of greenPixels pixels), then with RedON: previous-frame subtraction of the stored previous
// red frame (previousRed of previousPixels pixels, null at frame 0; skipped unless it has the red
// frame's pixel count), the spatial filters, the temporal median, running sum and running average
// on the red channel's own ring. The red frame uses its own geometry. Refusals as RunPipeline; the header is read, and on Ok a running sum
// raises its bitsPix.
PipelineResult RunRedChain(const PipelineOptions& opt, PipelineState& state, int frNum, const WORD* redFrame,
                           PRM& redPrm, const WORD* previousRed, int previousPixels, const WORD* greenOut,
                           int greenPixels, WORD* out);

// Geometry of a stored frame as the pipeline accepts it (status and sizes; nothing changed).
PipelineResult CheckFrame(const PRM& prm, int maxFramePixels);

}   // namespace pxfilt
