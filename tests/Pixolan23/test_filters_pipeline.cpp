// The frame pipeline: geometry and header conversion, refusals, step order, per-channel rings and
// the temporal filters over short synthetic records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filtering/FramePipeline.h"
#include "synth/PxvSynth.h"

using namespace pxfilt;

namespace {

using Frame = std::vector<WORD>;
// Every Rig state is built for this many pixels, so a frame above it must be refused.
constexpr int kCap = 64 * 64;   // frame capacity of the test states, pixels

// Builds a header already in pixel-count form (prmPixelCounts set, bin 1), so width and height are
// used as the frame size directly.
PRM Header(int sizeX, int sizeY, int bitsPix = 16) {
    PRM p;
    p.width = sizeX;
    p.height = sizeY;
    p.frSize = sizeX * sizeY;
    p.bin = 1;
    p.bitsPix = static_cast<std::uint8_t>(bitsPix);
    p.params = prmPixelCounts;
    p.frTimeMs = 50;
    p.X_nm_pix = 160.0f;
    return p;
}

// Pairs a pipeline state with an output buffer prefilled with 0xBEEF, so pixels the pipeline never
// writes are easy to spot.
struct Rig {
    PipelineState st{kCap};
    Frame out = Frame(kCap, 0xBEEF);
    // The rings must be allocated before any temporal step can run.
    Rig() {
        EXPECT_TRUE(st.AllocateRings());
        EXPECT_TRUE(st.AllocateSdRing());
    }
    // The inputs are taken by value so the frame number can be set per call without touching the
    // caller's copy.
    PipelineResult Run(const PipelineOptions& o, int frNum, const Frame& frame, PRM& prm, FrameInputs in = {}) {
        in.frNum = frNum;
        return RunPipeline(o, st, in, frame.data(), prm, out.data());
    }
    Frame Out(int n) const { return Frame(out.begin(), out.begin() + n); }
};

// An 8x6 record of 48 pixels per frame, repeatable for a given seed.
pxvsynth::SynthRecord SmallRecord(int frames, unsigned seed = 3) {
    pxvsynth::Options o;
    o.width = 8;
    o.height = 6;
    o.frames = frames;
    o.spots = 2;
    o.seed = seed;
    return pxvsynth::Generate(o);
}

// Per-pixel median of frames first .. last of a record.
Frame MedianOf(const pxvsynth::SynthRecord& rec, int first, int last) {
    const std::size_t n = rec.frames[0].pixels.size();
    Frame m(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<WORD> v;
        for (int k = first; k <= last; ++k) v.push_back(rec.frames[k].pixels[i]);
        std::sort(v.begin(), v.end());
        m[i] = v[v.size() / 2];
    }
    return m;
}

}   // namespace

TEST(Pipeline, NoSwitchGivesTheStoredFrame) {
    Rig rig;
    auto rec = SmallRecord(3);
    for (int k = 0; k < 3; ++k) {
        PRM prm = rec.frames[k].prm;
        const PRM before = prm;
        // Default options enable no step, so the output must equal the stored frame and the header
        // must be left alone.
        const PipelineResult r = rig.Run(PipelineOptions{}, k, rec.frames[k].pixels, prm);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.sizeX, 8);
        EXPECT_EQ(r.sizeY, 6);
        EXPECT_EQ(r.sizeXY, 48);
        EXPECT_EQ(rig.Out(48), rec.frames[k].pixels);
        EXPECT_EQ(prm, before);
        EXPECT_EQ(r.paletteLevels, 65536);
        // The frame time is reported in seconds, the header's milliseconds times 0.001.
        EXPECT_DOUBLE_EQ(r.frameTimeS, before.frTimeMs * 0.001);
        EXPECT_NEAR(r.umPerPixel, 0.1, 1e-6);
    }
}

// In edge form width and height are right and bottom edges: (612 - 100) / 1 = 512 columns, and
// with bin 2, (108 - 100) / 2 = 4 and (56 - 50) / 2 = 3.
TEST(Pipeline, EdgeFormHeaderIsConvertedOnceAndReadTheSameLater) {
    struct Case {
        int left, width, top, height, bin, sizeX, sizeY;
    } cases[] = {{100, 612, 0, 3, 1, 512, 3}, {100, 108, 50, 56, 2, 4, 3}};
    for (const Case& c : cases) {
        Rig rig;
        PRM prm;
        prm.left = c.left;
        prm.width = c.width;
        prm.top = c.top;
        prm.height = c.height;
        prm.bin = static_cast<std::uint8_t>(c.bin);
        prm.frSize = c.sizeX * c.sizeY;
        prm.bitsPix = 12;
        Frame frame(prm.frSize, 7);
        // The second visit reads the header already converted to pixel counts and must give the
        // same geometry, with left and top divided by bin only once.
        for (int visit = 0; visit < 2; ++visit) {
            const PipelineResult r = rig.Run(PipelineOptions{}, 0, frame, prm);
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(r.sizeX, c.sizeX);
            EXPECT_EQ(r.sizeY, c.sizeY);
            EXPECT_EQ(prm.params & prmPixelCounts, prmPixelCounts);
            EXPECT_EQ(prm.width, c.sizeX);
            EXPECT_EQ(prm.height, c.sizeY);
            EXPECT_EQ(prm.left, c.left / c.bin);
            EXPECT_EQ(prm.top, c.top / c.bin);
        }
    }
}

TEST(Pipeline, RefusedFramesChangeNothing) {
    struct Case {
        const char* what;
        PRM prm;
        PipelineStatus status;
    };
    // An edge-form header whose width edge is 8 from left 0; bin 0 gives no usable geometry.
    auto edge = [](int bin) {
        PRM p = Header(4, 4);
        p.params = 0;
        p.left = 0;
        p.width = 8;
        p.bin = static_cast<std::uint8_t>(bin);
        return p;
    };
    PRM wide = Header(64, 64);
    wide.width = 65;
    // 65 * 64 = 4160 pixels, above the 4096 the Rig buffers hold.
    wide.frSize = 65 * 64;   // one row more than the state's buffers hold
    PRM shortBlock = Header(8, 8);
    shortBlock.frSize = 63;
    PRM zeroW = Header(8, 8);
    zeroW.width = 0;
    PRM negH = Header(8, 8);
    negH.height = -3;
    PRM huge = Header(1, 1);
    huge.width = 5'000'001;
    huge.frSize = 5'000'001;
    const Case cases[] = {
        {"more pixels than the buffers", wide, PipelineStatus::TooLarge},
        {"above 5,000,000 pixels", huge, PipelineStatus::TooLarge},
        {"bin 0", edge(0), PipelineStatus::BadGeometry},
        {"width 0", zeroW, PipelineStatus::BadGeometry},
        {"negative height", negH, PipelineStatus::BadGeometry},
        {"frSize below the geometry", shortBlock, PipelineStatus::BadGeometry},
    };
    for (const Case& c : cases) {
        Rig rig;
        // A temporal median part-way through its ring, and the previous-frame buffer filled.
        PipelineOptions o;
        o.tempFilterSize = 3;
        o.SubtrPrevFrame = true;
        PRM good = Header(8, 8);
        const Frame f(64, 100);
        ASSERT_TRUE(rig.Run(o, 5, f, good).ok());
        const Frame outBefore = rig.out;
        const RingPosition posBefore = rig.st.green.pos;
        const Frame prevBefore = rig.st.pFrame;

        PRM prm = c.prm;
        const PRM before = prm;
        // At least one element so data() points at storage even when frSize is not positive.
        Frame frame(std::max(prm.frSize, 1), 500);
        const PipelineResult r = rig.Run(o, 0, frame, prm);
        EXPECT_EQ(r.status, c.status) << c.what;
        // Both refusal statuses map to the same message text, while Ok maps to the empty string.
        EXPECT_STREQ(PipelineStatusText(r.status), "Too large frame size") << c.what;
        EXPECT_EQ(prm, before) << c.what;
        EXPECT_EQ(rig.out, outBefore) << c.what;
        EXPECT_EQ(rig.st.green.pos.curMfr, posBefore.curMfr) << c.what;
        EXPECT_EQ(rig.st.green.pos.Mloaded, posBefore.Mloaded) << c.what;
        EXPECT_EQ(rig.st.pFrame, prevBefore) << c.what;
    }
    EXPECT_STREQ(PipelineStatusText(PipelineStatus::Ok), "");
}

TEST(Pipeline, FrameLimitIsFiveMillionPixels) {
    // 2500 * 2000 is exactly 5,000,000 pixels and is accepted; one more row, 5,002,500 pixels, is
    // refused.
    PipelineState st;   // full-size buffers, no rings
    Frame out(pxv::kMaxFramePixels);
    PRM prm = Header(2500, 2000);
    const Frame frame(static_cast<std::size_t>(prm.frSize), 9);
    FrameInputs in;
    EXPECT_TRUE(RunPipeline(PipelineOptions{}, st, in, frame.data(), prm, out.data()).ok());
    EXPECT_EQ(out.back(), 9);
    PRM over = Header(2500, 2000);
    over.height = 2001;
    over.frSize = 2500 * 2001;
    // CheckFrame can be called on its own to test a header against a capacity without running any
    // step.
    EXPECT_EQ(CheckFrame(over, st.MaxFramePixels()).status, PipelineStatus::TooLarge);
}

TEST(Pipeline, MaskStepsBeforeSpatialFilters) {
    // A masked-out centre inside a flat frame: the 3x3 median then restores it.
    Rig rig;
    const Frame frame(9, 100);
    Frame mask(9, 1);
    // A zero mask pixel at the centre clears it under the Boolean mask.
    mask[4] = 0;
    FrameInputs in;
    in.maskLoaded = true;
    in.maskBuf = mask.data();
    in.maskSize = 9;
    PipelineOptions o;
    o.BooleanMask = true;
    PRM prm = Header(3, 3);
    ASSERT_TRUE(rig.Run(o, 0, frame, prm, in).ok());
    EXPECT_EQ(rig.out[4], 0);
    o.SpatMed3 = true;
    // The median runs after the mask: eight 100s and the cleared 0 give 100.
    ASSERT_TRUE(rig.Run(o, 0, frame, prm, in).ok());
    EXPECT_EQ(rig.out[4], 100);
    // A mask of another pixel count is not applied.
    in.maskSize = 8;
    o.SpatMed3 = false;
    ASSERT_TRUE(rig.Run(o, 0, frame, prm, in).ok());
    EXPECT_EQ(rig.out[4], 100);
}

TEST(Pipeline, SpatialFiltersBeforeTemporalFilters) {
    // Smoothing then a saturating running sum of 2: 60000 / 21 = 2857, twice 5714.
    // (Summing first would saturate at 65,535 and smooth to 3120.)
    Rig rig;
    // On 6x6 the 5x5 filters reach only pixel (2, 2), index 14.
    Frame frame(36, 0);
    frame[2 * 6 + 2] = 60000;
    PipelineOptions o;
    o.Smoothing = true;
    o.RunningSum = true;
    o.runningNum = 2;
    PRM prm = Header(6, 6, 16);
    ASSERT_TRUE(rig.Run(o, 0, frame, prm).ok());
    EXPECT_EQ(rig.out[14], 2857);
    // Frame 0 passes the running sum unchanged, and frame 1 adds the two smoothed frames.
    ASSERT_TRUE(rig.Run(o, 1, frame, prm).ok());
    EXPECT_EQ(rig.out[14], 5714);
}

TEST(Pipeline, CrossTalkDeZeroingAndPreviousFrameInOrder) {
    // Red cross-talk leaves a zero hole that de-zeroing fills; the previous frame then subtracts.
    Rig rig;
    Frame green(25, 100), red(25, 0);
    red[12] = 1000;   // 0.1 * 1000 = 100 removes the centre
    FrameInputs in;
    in.redLoaded = true;
    in.redOutBuf = red.data();
    in.redXYsz = 25;
    PipelineOptions o;
    o.SubtractRedCT = true;
    PRM prm = Header(5, 5);
    ASSERT_TRUE(rig.Run(o, 0, green, prm, in).ok());
    EXPECT_EQ(rig.out[12], 0);
    o.DeZeroing = true;
    // The centre hole is surrounded by eight 100s, so de-zeroing fills it with their mean, 100.
    ASSERT_TRUE(rig.Run(o, 0, green, prm, in).ok());
    EXPECT_EQ(rig.out[12], 100);
    o.SubtrPrevFrame = true;
    ASSERT_TRUE(rig.Run(o, 0, green, prm, in).ok());   // frame 0: stored only
    EXPECT_EQ(rig.out[12], 100);
    Frame brighter(25, 130);
    // Frame 0 stored 100 everywhere after de-zeroing, so border pixel 0 becomes 130 - 100 = 30.
    ASSERT_TRUE(rig.Run(o, 1, brighter, prm, in).ok());
    EXPECT_EQ(rig.out[0], 30);
    EXPECT_EQ(rig.out[12], 0);   // 130 - 100 cross-talk = 30 (not a hole), below the previous 100
    // The red frame must match the green pixel count.
    in.redXYsz = 24;
    o = PipelineOptions{};
    o.SubtractRedCT = true;
    ASSERT_TRUE(rig.Run(o, 0, green, prm, in).ok());
    EXPECT_EQ(rig.out[12], 100);
}

// With length 5, frames 0 .. 3 pass unchanged and frame k >= 4 is the median of frames k - 4 .. k.
TEST(Pipeline, TemporalMedianRestartsAtFrameZero) {
    auto rec = SmallRecord(7);
    Rig rig;
    PipelineOptions o;
    o.tempFilterSize = 5;
    // The second pass starts again at frame 0; it must match the first, so no frame of the first
    // pass may remain in the ring.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 7; ++k) {
            PRM prm = rec.frames[k].prm;
            ASSERT_TRUE(rig.Run(o, k, rec.frames[k].pixels, prm).ok());
            const Frame expected = k < 4 ? rec.frames[k].pixels : MedianOf(rec, k - 4, k);
            EXPECT_EQ(rig.Out(48), expected) << "pass " << pass << " frame " << k;
        }
    }
}

TEST(Pipeline, GreenAndRedKeepTheirOwnRings) {
    auto green = SmallRecord(4, 11), red = SmallRecord(4, 12);
    Rig rig;
    Frame redOut(kCap);
    PipelineOptions o;
    o.tempFilterSize = 3;
    for (int k = 0; k < 4; ++k) {
        PRM gp = green.frames[k].prm, rp = red.frames[k].prm;
        ASSERT_TRUE(rig.Run(o, k, green.frames[k].pixels, gp).ok());
        // The red chain gets the previous red frame (none for frame 0) and the green output with
        // its pixel count as cross-talk source.
        const PipelineResult r =
            RunRedChain(o, rig.st, k, red.frames[k].pixels.data(), rp,
                        k > 0 ? red.frames[k - 1].pixels.data() : nullptr, 48, rig.out.data(), 48, redOut.data());
        ASSERT_TRUE(r.ok());
        // From frame 2 each channel must be the median of its own three frames only, which fails
        // if the channels share a ring.
        if (k >= 2) {
            EXPECT_EQ(rig.Out(48), MedianOf(green, k - 2, k)) << k;
            EXPECT_EQ(Frame(redOut.begin(), redOut.begin() + 48), MedianOf(red, k - 2, k)) << k;
        }
    }
}

TEST(Pipeline, RunningSumRaisesTheStoredDepth) {
    Rig rig;
    PipelineOptions o;
    o.RunningSum = true;   // runningNum 3
    const Frame f(4, 1000);
    PRM prm = Header(2, 2, 10);
    ASSERT_TRUE(rig.Run(o, 0, f, prm).ok());
    ASSERT_TRUE(rig.Run(o, 1, f, prm).ok());
    EXPECT_EQ(prm.bitsPix, 10);
    // 3000 needs more than 10 bits, so the header depth becomes 12 and the palette has 2^12 = 4096
    // levels.
    const PipelineResult r = rig.Run(o, 2, f, prm);
    EXPECT_EQ(rig.out[0], 3000);
    EXPECT_EQ(prm.bitsPix, 12);
    EXPECT_EQ(r.paletteLevels, 4096);

    // A running length beyond the ring is used as 10 frames.
    o.runningNum = 50;
    for (int k = 0; k < 12; ++k) {
        const Frame g(4, static_cast<WORD>(k + 1));
        ASSERT_TRUE(rig.Run(o, k, g, prm).ok());
        if (k >= 9) {
            // Frame k holds k + 1, so the sum of the ten newest frames is 1 + .. + (k + 1) minus 1
            // + .. + (k - 9): 55 at k = 9 and 75 at k = 11.
            EXPECT_EQ(rig.out[0], (k + 1) * (k + 2) / 2 - (k - 9) * (k - 8) / 2) << k;
        }
    }
}

TEST(Pipeline, RunningAverageFromFrameZero) {
    Rig rig;
    PipelineOptions o;
    o.RunningAverage = true;   // runningNum 3
    const int values[] = {30, 60, 90, 120, 0};
    // The first three frames pass unchanged; frame 3 is (60 + 90 + 120) / 3 = 90 and frame 4 is
    // (90 + 120 + 0) / 3 = 70.
    const int shown[] = {30, 60, 90, 90, 70};
    for (int k = 0; k < 5; ++k) {
        PRM prm = Header(2, 2);
        ASSERT_TRUE(rig.Run(o, k, Frame(4, static_cast<WORD>(values[k])), prm).ok());
        EXPECT_EQ(rig.out[3], shown[k]) << k;
    }
}

TEST(Pipeline, SdImagingOverTheRing) {
    Rig rig;
    PipelineOptions o;
    o.SDimON = true;   // SDnum 5
    const Frame f(4, 321);
    for (int k = 0; k < 5; ++k) {
        PRM prm = Header(2, 2);
        ASSERT_TRUE(rig.Run(o, k, f, prm).ok());
        // Identical frames pass unchanged until five are loaded, then have standard deviation 0.
        EXPECT_EQ(rig.out[0], k < 4 ? 321 : 0) << k;
    }
    // Another ring length starts the ring again instead of reading stale slots.
    o.SDnum = 3;
    const int values[] = {0, 3, 6};
    for (int k = 0; k < 3; ++k) {
        PRM prm = Header(2, 2);
        // The frame numbers go on from 5, so the restart comes from the new length, not from frame
        // 0; the first two frames pass through.
        ASSERT_TRUE(rig.Run(o, 5 + k, Frame(4, static_cast<WORD>(values[k])), prm).ok());
        EXPECT_EQ(rig.out[0], k < 2 ? values[k] : 2) << k;   // sqrt(6)
    }
}

TEST(Pipeline, NonLinearAccumulatorUsesTheWindowSum) {
    Rig rig;
    std::vector<std::int32_t> greenSum(4, 0);
    FrameInputs in;
    // The window-sum buffer from the inputs serves as the accumulator and ends holding the last
    // output, 118.
    in.greenSum = greenSum.data();
    PipelineOptions o;
    o.NLAccumulator = true;
    const Frame f = {0, 1000, 0, 1000};
    const int shown[][2] = {{1, 101}, {2, 110}, {2, 118}};
    for (int k = 0; k < 3; ++k) {
        PRM prm = Header(2, 2);
        ASSERT_TRUE(rig.Run(o, k, f, prm, in).ok());
        EXPECT_EQ(rig.out[0], shown[k][0]);
        EXPECT_EQ(rig.out[1], shown[k][1]);
    }
    EXPECT_EQ(greenSum[1], 118);
}

TEST(RedChain, CrossTalkFiltersAndOwnGeometry) {
    Rig rig;
    const Frame green(16, 1000);
    Frame red(16, 150);
    red[5] = 80;
    Frame out(kCap);
    PipelineOptions o;
    // Red minus 0.1 of green: 150 - 100 = 50, and 80 - 100 clamps to 0.
    o.SubtractGreen = true;
    PRM rp = Header(4, 4);
    ASSERT_TRUE(RunRedChain(o, rig.st, 0, red.data(), rp, nullptr, 0, green.data(), 16, out.data()).ok());
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(out[5], 0);

    // A 6x6 red frame beside a smaller green frame is smoothed with its own geometry.
    Frame red6(36, 0);
    // 2100 / 21 = 100 at (2, 2) only if the 6x6 red geometry is used, not the 16-pixel green one.
    red6[2 * 6 + 2] = 2100;
    PRM rp6 = Header(6, 6);
    o = PipelineOptions{};
    o.Smoothing = true;
    ASSERT_TRUE(RunRedChain(o, rig.st, 1, red6.data(), rp6, nullptr, 0, green.data(), 16, out.data()).ok());
    EXPECT_EQ(out[2 * 6 + 2], 100);
    o.RedON = false;   // copy only
    ASSERT_TRUE(RunRedChain(o, rig.st, 1, red6.data(), rp6, nullptr, 0, green.data(), 16, out.data()).ok());
    EXPECT_EQ(out[2 * 6 + 2], 2100);

    // Previous stored red frame subtraction, and a refused red header.
    o = PipelineOptions{};
    o.SubtrPrevFrame = true;
    const Frame prev(36, 500);
    // With the stored previous red frame of 500: 2100 - 500 = 1600, and 0 - 500 clamps to 0.
    ASSERT_TRUE(RunRedChain(o, rig.st, 1, red6.data(), rp6, prev.data(), 36, green.data(), 16, out.data()).ok());
    EXPECT_EQ(out[2 * 6 + 2], 1600);
    EXPECT_EQ(out[0], 0);
    PRM bad = Header(6, 6);
    // frSize 10 is below the 36 pixels the 6x6 geometry needs, so the header is refused and the
    // output keeps its marker 4321.
    bad.frSize = 10;
    out[0] = 4321;
    EXPECT_EQ(RunRedChain(o, rig.st, 1, red6.data(), bad, nullptr, 0, green.data(), 16, out.data()).status,
              PipelineStatus::BadGeometry);
    EXPECT_EQ(out[0], 4321);
}

// Every step on at once equals the filters applied one after another in the pipeline's order.
TEST(Pipeline, AllStepsInTheirOrder) {
    const int sx = 12, sy = 10, n = sx * sy;
    auto rec = SmallRecord(6, 21);
    for (auto& f : rec.frames) {   // bigger frames with a few zero pixels
        f.prm.width = sx;
        f.prm.height = sy;
        f.prm.frSize = n;
        f.pixels.assign(n, 0);
    }
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> val(0, 3000);
    for (auto& f : rec.frames)
        for (auto& v : f.pixels) v = static_cast<WORD>(val(rng) < 150 ? 0 : val(rng));
    Frame mask(n), red(n);
    // Mask values fall in 0 .. 100, small beside the pixel values.
    for (auto& v : mask) v = static_cast<WORD>(val(rng) / 30);
    for (auto& v : red) v = static_cast<WORD>(val(rng));

    PipelineOptions a;   // steps 5 to 13, 15 and 18
    a.SubtractMask = a.SubtractRedCT = a.DeZeroing = a.SubtrPrevFrame = a.SpatMed3 = a.Smoothing = true;
    a.tempFilterSize = 3;
    a.NLAccumulator = true;
    PipelineOptions b;   // steps 11 to 14 and 17
    b.Sharpening = b.Sobel = b.SubtractLocalBackground = b.SDimON = b.RunningAverage = true;
    b.sharpStrength = 3.0;
    b.localBkgrRad = 1;
    b.SDnum = 3;
    b.runningNum = 2;

    for (const PipelineOptions* o : {&a, &b}) {
        Rig rig;
        std::vector<std::int32_t> greenSum(n, 0), acc(n, 0), sums(n);
        FrameInputs in;
        in.maskLoaded = true;
        in.maskBuf = mask.data();
        in.maskSize = n;
        in.redLoaded = true;
        in.redOutBuf = red.data();
        in.redXYsz = n;
        in.greenSum = greenSum.data();
        // The reference keeps its own copies of the state the pipeline holds; ring serves the
        // temporal median in set a and the running average in set b.
        Frame prev(n), work(n), ring(10 * n), sdRing(3 * n), avg(n);
        RingPosition pos;
        RunningAverageState ra;
        int sdPos = 0;
        bool sdFull = false;
        int distinct = 0;
        for (int k = 0; k < 6; ++k) {
            Frame f = rec.frames[k].pixels;
            // Filters that read one buffer and write another get a copy of the current frame in
            // work and write back into f.
            const auto viaWork = [&](auto filter) {
                work = f;
                filter(work.data(), f.data());
            };
            if (o == &a) {
                SubtractMask(f.data(), mask.data(), n);
                SubtractCrossTalk(f.data(), red.data(), n, a.crossTalk);
                viaWork([&](const WORD* i, WORD* out) { RemoveSpecks(i, out, sx, sy); });
                // Frame 0 is only stored; later frames subtract, and the call itself stores the
                // raw frame for the next one.
                if (k > 0) SubtractPrevFrame(f.data(), prev.data(), n);
                else prev = f;
                SpatMedian(f.data(), sx, sy, 1);
                viaWork([&](const WORD* i, WORD* out) { SmoothFilter(i, out, sx, sy); });
                TempMedian(f.data(), n, ring.data(), 3, pos);
                NLAccumulation(f.data(), n, acc.data());
            } else {
                viaWork([&](const WORD* i, WORD* out) { SharpFilter(i, out, sx, sy, 3.0); });
                viaWork([&](const WORD* i, WORD* out) { SobelFilter(i, out, sx, sy); });
                viaWork([&](const WORD* i, WORD* out) { LocalBackgroundSubtraction(i, out, sx, sy, 1); });
                std::copy(f.begin(), f.end(), sdRing.begin() + sdPos * n);
                // Three SD slots are used in turn; the deviation replaces the frame only once all
                // three are filled.
                if (++sdPos > 2) sdFull = true, sdPos = 0;
                if (sdFull) SDimage(sdRing.data(), n, 3, f.data());
                RunningAverageCalc(f.data(), n, ring.data(), 2, k, ra, sums.data(), avg.data(), false);
            }
            PRM prm = rec.frames[k].prm;
            ASSERT_TRUE(rig.Run(*o, k, rec.frames[k].pixels, prm, in).ok());
            EXPECT_EQ(rig.Out(n), f) << (o == &a ? "a" : "b") << " frame " << k;
            std::sort(f.begin(), f.end());
            // Counts the distinct values of the latest output, sorted after the comparison has
            // been done.
            distinct = static_cast<int>(std::unique(f.begin(), f.end()) - f.begin());
        }
        EXPECT_GT(distinct, 5);   // the chains leave real images, not a constant
    }
}
