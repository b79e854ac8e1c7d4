// The drop and rise pass on plain frames: box sums, masks, maxima and their frames, normalisation,
// the rise subtraction, the images and counts, and the optimised pass against a plain reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "SfdaTables.h"
#include "sfda/DropRise.h"

namespace {

using Frame = std::vector<std::uint16_t>;

// The window's tables over frames held in memory.
struct Tables : pxtest::SfdaTables {
    using SfdaTables::SfdaTables;
    // Tests the SFDA drop and rise pass on synthetic frames held in memory; `Tables` feeds frames
    // by index to the fixture's pass, starting at `first` and normalising by `areaSize` when it is
    // non-zero. For each frame the pass stores box sums of the summed area in a ring of slots and
    // marks the slots by their frame numbers. Once enough frames have passed, it compares windLen
    // frames, scaled by 10/windLen, with ten frames, keeping per-pixel maxima of drop and rise and
    // the frames they came from. `RefFrame` restates the pass plainly, and the last test requires
    // its maps, slots and masks to match bit for bit.
    void Pass(const std::vector<Frame>& frames, pxsfda::PassSettings s, int first = 0, int areaSize = 0) {
        SfdaTables::Pass([&](int f) { return frames[f].data(); }, int(frames.size()), s, first, areaSize);
    }
};

// n frames of w x h pixels, pixel (x, y) of frame f = value(f, x, y).
std::vector<Frame> Frames(int n, int w, int h, const std::function<int(int, int, int)>& value) {
    // Row-major frames: pixel (x, y) is at index y * w + x.
    std::vector<Frame> out(n, Frame(std::size_t(w) * h));
    for (int f = 0; f < n; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out[f][y * w + x] = std::uint16_t(value(f, x, y));
    return out;
}

// Steps of a uniform frame: `before` counts per pixel up to frame at - 1, `after` from frame at on.
std::vector<Frame> Step(int n, int at, int before, int after) {
    return Frames(n, 16, 16, [=](int f, int, int) { return f < at ? before : after; });
}

TEST(SfdaPass, StepDownAndUpGiveTheirAmplitudeAndFrame) {
    const struct {
        int before, after, windLen;
        int drop, drTm, rise, rsTm;
    } cases[] = {
        {100, 0, 10, 100, 50, 0, 0},   // the drop is largest when the newest 10 frames are 50 to 59
        {0, 100, 10, 0, 0, 100, 48},   // the rise's frame is two before the first of the newest windLen
        {100, 0, 5, 100, 50, 0, 0},    // 5 frames scaled by 2 against 10
        {0, 100, 5, 0, 0, 100, 48},  {100, 0, 1, 100, 50, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << "->" << c.after << " windLen " << c.windLen);
        Tables t(16, 16);
        // With areaSize 25 matching the 5 x 5 box of span 2, ten frames at 100 give 25000, which
        // the pass reports as 100 per pixel per frame.
        t.Pass(Step(80, 50, c.before, c.after), {c.windLen, 2, 0}, 0, 25);
        EXPECT_EQ(t.At(t.maps.drop, 8, 8), c.drop);
        EXPECT_EQ(t.At(t.maps.dr_tm, 8, 8), c.drTm);
        EXPECT_EQ(t.At(t.maps.rise, 8, 8), c.rise);
        EXPECT_EQ(t.At(t.maps.rs_tm, 8, 8), c.rsTm);
        // Pixels nearer the edge than span + 2 get nothing; the first and last summed ones do.
        for (int x : {0, 1, 2, 3, 12, 13, 14, 15}) {
            EXPECT_EQ(t.At(t.maps.drop, x, 8) + t.At(t.maps.rise, x, 8), 0) << x;
            EXPECT_EQ(t.At(t.maps.drop, 8, x) + t.At(t.maps.rise, 8, x), 0) << x;
        }
        EXPECT_EQ(t.At(t.maps.drop, 4, 11) + t.At(t.maps.rise, 4, 11), 100);
    }
}

TEST(SfdaPass, WindowFiveComparesFiveFramesScaledByTwoWithTen) {
    // 1 x 1 box: the 5 frames before the newest 10 count twice against those 10.
    Tables t(16, 16);
    const auto frames = Step(40, 30, 100, 0);
    // areaSize 0 leaves the sums unnormalised, which is why the drop reads 1000 rather than 100.
    t.Pass(frames, {5, 0, 0});
    // At f = 39: frames 25..29 (100 each) scaled by 2 = 1000 against frames 30..39 (0).
    EXPECT_EQ(t.At(t.maps.drop, 8, 8), 1000);
    EXPECT_EQ(t.At(t.maps.dr_tm, 8, 8), 30);
}

// DetectFrame starts evaluating at frame windLen + 10 + filter, so frame 20 with no filter or
// frame 23 with filter 3. Before that it only fills the ring and returns false.
TEST(SfdaPass, NothingIsEvaluatedBeforeTheRingHoldsFilteredFrames) {
    for (int filter : {0, 3}) {
        SCOPED_TRACE(filter);
        Tables t(16, 16);
        const auto frames = Step(30, 0, 7, 7);
        // The maps are zeroed so that any evaluation, even of a flat record, would be visible.
        std::fill(t.store.begin(), t.store.end(), 0);
        for (int f = 0; f < 30; ++f)
            EXPECT_EQ(pxsfda::DetectFrame(t.ring, t.maps, frames[f].data(), f, {10, 2, filter}), f >= 20 + filter) << f;
    }
    // A record of windLen + 10 frames leaves both maps 0.
    Tables t(16, 16);
    // The last frame is 19, one short of 20, so no frame is evaluated and every map value stays 0
    // despite the step.
    t.Pass(Step(20, 10, 100, 0), {10, 2, 0}, 0, 25);
    for (std::int32_t v : t.store) EXPECT_EQ(v, 0);
}

TEST(SfdaPass, EqualMaximaKeepTheEarlierFrame) {
    Tables t(16, 16);
    // Two equal drops of 100, at frames 30 and 80. The strict comparison keeps frame 30. The one
    // rise, at frame 60, is first seen at f = 69 and recorded as 69 - 10 - 1 = 58. A 3 x 3 box of
    // span 1 uses areaSize 9.
    t.Pass(Frames(100, 16, 16, [](int f, int, int) { return (f < 30 || (f >= 60 && f < 80)) ? 100 : 0; }), {10, 1, 0},
           0, 9);
    EXPECT_EQ(t.At(t.maps.drop, 8, 8), 100);
    EXPECT_EQ(t.At(t.maps.dr_tm, 8, 8), 30);
    EXPECT_EQ(t.At(t.maps.rise, 8, 8), 100);
    EXPECT_EQ(t.At(t.maps.rs_tm, 8, 8), 58);
}

TEST(SfdaPass, MasksFollowTheFrameNumbersOfTheSlots) {
    Tables t(16, 16);
    const auto frames = Step(25, 0, 1, 1);
    t.Pass(frames, {10, 2, 0});
    // Frame 24 went into slot 4: slots 0..4 hold 20..24, slots 5..19 hold 5..19.
    EXPECT_EQ(std::string(t.ring.drMask, 20), "00000111111111100000");
    EXPECT_EQ(std::string(t.ring.rsMask, 20), "11111000000000011111");
    EXPECT_EQ(t.ring.current, 5);
}

TEST(SfdaPass, ClearingTheBorderLeavesTheSummedAreaAlone) {
    Tables t(12, 10);
    // Each slot is 12 * 10 = 120 values. After clearing, only the area AreaOf returns for span 1
    // keeps its 7s in every slot.
    std::fill(t.slots.begin(), t.slots.end(), 7);
    pxsfda::ClearRingBorder(t.ring, 1);
    const auto a = pxsfda::AreaOf(12, 10, 1);
    for (int s = 0; s < pxsfda::kRingSlots; ++s)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1;
                ASSERT_EQ(t.slots[std::size_t(s) * 120 + y * 12 + x], inside ? 7 : 0) << s << " " << x << "," << y;
            }
}

TEST(SfdaPass, SubtractingAndAddingTheRise) {
    std::int32_t drop[3] = {30, 50, 40};
    const std::int32_t rise[3] = {40, 20, 40};
    // The drop becomes drop - rise, floored at 0: 30 - 40 gives 0 and 50 - 20 gives 30.
    pxsfda::SubtractRise(drop, rise, 3);
    EXPECT_EQ(drop[0], 0);
    EXPECT_EQ(drop[1], 30);
    EXPECT_EQ(drop[2], 0);   // equal: 0
    pxsfda::AddRise(drop, rise, 3);
    EXPECT_EQ(drop[0], 40);   // the rise comes back, not the former drop
    EXPECT_EQ(drop[1], 50);
}

TEST(SfdaPass, ImagesClampToSixteenBitsAndCountsKeepOffTheEdge) {
    const struct {
        double v;
        std::uint16_t px;
    } values[] = {{-3, 0}, {0, 0}, {12.9, 12}, {65535, 65535}, {65540, 65535}, {131070, 65535}, {1e30, 65535}};
    // Truncates toward zero and clamps to 0..65535, so 12.9 gives 12 and anything above 65535
    // saturates.
    for (const auto& c : values) EXPECT_EQ(pxsfda::ToPixel(c.v), c.px) << c.v;

    const std::int32_t drop[4] = {10, 11, 131070, 65540};
    std::uint16_t img[4];
    // Only values above the threshold 10 are drawn, so 10 gives 0 and 11 stays 11.
    pxsfda::DropImage(drop, 4, 10, img);
    EXPECT_EQ(std::vector<int>(img, img + 4), (std::vector<int>{0, 11, 65535, 65535}));

    PIX objs[4];
    objs[0].x = 1, objs[0].y = 1, objs[0].Stest = 70000.5f;
    objs[1].x = 2, objs[1].y = 0, objs[1].Stest = 16.9f;
    objs[2].x = 0, objs[2].y = 0, objs[2].Stest = 15;   // not above 15
    objs[3].x = 9, objs[3].y = 9, objs[3].Stest = 99;   // outside the image
    std::uint16_t im[12];
    std::fill_n(im, 12, 5);
    pxsfda::ObjectImage(objs, 4, pxsfda::Mode::Stest, 15, im, 4, 3);
    // Every pixel is cleared first. Objects above 15 are written at y * 4 + x: 70000.5 clamps to
    // 65535 at index 5, and 16.9 becomes 16 at index 2.
    EXPECT_EQ(std::vector<int>(im, im + 12), (std::vector<int>{0, 0, 16, 0, 0, 65535, 0, 0, 0, 0, 0, 0}));
    // The count is 3 because the object outside the image is still above 15 and is marked, even
    // though it is not drawn.
    EXPECT_EQ(pxsfda::MarkAbove(objs, 4, pxsfda::Mode::Stest, 15), 3);
    EXPECT_FALSE(objs[2].aboveThr);

    // 8 x 7 image of 11: only pixels 2 .. size - 3 of both axes count.
    std::vector<std::uint16_t> count(56, 11);
    // Columns 2..5 give 4 pixels and rows 2..4 give 3; the test is strictly above, so a threshold
    // of 11 counts none.
    EXPECT_EQ(pxsfda::CountAbove(count.data(), 8, 7, 10), 4 * 3);
    EXPECT_EQ(pxsfda::CountAbove(count.data(), 8, 7, 11), 0);
}

// ---- the pass written straight from its description, for comparison ----

struct RefRing {
    // The slots are laid out as slot * n + pixel; bufNum holds the frame number stored in each
    // slot.
    std::vector<std::int32_t> buf;
    int bufNum[32] = {};
    int current = 0;
    char drMask[52] = {}, rsMask[32] = {};
};

void RefFrame(RefRing& r, std::vector<std::int32_t>& drop, std::vector<std::int32_t>& rise,
              std::vector<std::int32_t>& drTm, std::vector<std::int32_t>& rsTm, const Frame& frame, int f, int w, int h,
              int windLen, int span, int tempFilterSize) {
    const int n = w * h;
    const double scale = 10.0 / windLen;
    // The slot index restarts only at frame 0. A pass starting later relies on its caller to reset
    // it, as refPass does.
    if (f == 0) r.current = 0;
    // Only the summed area, span + 2 to size - span - 3, is written; the other slot cells keep the
    // zeros from assign.
    for (int y = span + 2; y <= h - span - 3; ++y)
        for (int x = span + 2; x <= w - span - 3; ++x) {
            int sum = 0;
            for (int yy = y - span; yy <= y + span; ++yy)
                for (int xx = x - span; xx <= x + span; ++xx) sum += frame[yy * w + xx];
            r.buf[r.current * n + y * w + x] = sum;
        }
    r.bufNum[r.current] = f;
    r.current++;
    // The ring has windLen + 10 slots, so with windLen 10, slot 19 is followed by slot 0.
    if (r.current > windLen + 9) r.current = 0;
    for (int s = 0; s <= windLen + 9; ++s) {
        r.rsMask[s] = r.bufNum[s] >= f - windLen + 1 ? '1' : '0';
        r.drMask[s] = r.bufNum[s] < f - 9 ? '1' : '0';
    }
    // Every frame is stored, but maxima are only taken from frame tempFilterSize + windLen + 10
    // onward.
    if (f < tempFilterSize + windLen + 10) return;
    // Pixels 1..size - 2 are evaluated, including cells outside the summed area, which hold 0 in
    // every slot and so never gain a drop or rise.
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            const int i = y * w + x;
            int D1 = 0, D0 = 0, R1 = 0, R0 = 0;
            for (int s = 0; s < windLen + 10; ++s) {
                const int v = r.buf[s * n + i];
                if (r.drMask[s] == '1') D1 += v;
                else D0 += v;
                if (r.rsMask[s] == '1') R1 += v;
                else R0 += v;
            }
            // int() truncates the scaled sum, and the optimised pass has to truncate the same way
            // to match bit for bit.
            D1 = int(D1 * scale);
            R1 = int(R1 * scale);
            // The strict > keeps the earliest frame among equal maxima; drTm records f - 9, the
            // oldest of the newest ten frames.
            if (D1 - D0 > drop[i]) {
                drop[i] = D1 - D0;
                drTm[i] = f - 9;
            }
            if (R1 - R0 > rise[i]) {
                rise[i] = R1 - R0;
                rsTm[i] = f - windLen - 1;
            }
        }
}

TEST(SfdaPass, OptimisedPassMatchesThePlainOneBitForBit) {
    const int w = 23, h = 17, n = w * h, frames = 70;
    std::mt19937 rng(5);
    // Bright blinking spots over noise, some at full scale.
    const auto record = Frames(frames, w, h, [&](int f, int x, int y) {
        // rng is drawn in frame, row, column order, once for noise and once more for a lit pixel,
        // so the record is fixed for seed 5.
        const int noise = int(rng() % 200);
        const bool on = ((x * 7 + y * 3) % 11) < 4 && ((f / (5 + (x + y) % 9)) % 2 == 0);
        // One pixel at full scale exercises the largest box sums the 16-bit input can give.
        return (x == 11 && y == 8) ? 65535 : noise + (on ? 3000 + int(rng() % 50) : 0);
    });
    for (int windLen : {1, 3, 5, 10})
        for (int span : {0, 1, 2})
            for (int filter : {0, 7})
                for (bool part : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "windLen " << windLen << " span " << span << " filter " << filter
                                                    << " part " << part);
                    Tables t(w, h);
                    RefRing r;
                    r.buf.assign(std::size_t(pxsfda::kRingSlots) * n, 0);
                    std::vector<std::int32_t> drop(n), rise(n), drTm(n), rsTm(n);
                    auto refPass = [&](int first) {
                        std::fill(drop.begin(), drop.end(), 0);
                        std::fill(rise.begin(), rise.end(), 0);
                        std::fill(drTm.begin(), drTm.end(), 0);
                        std::fill(rsTm.begin(), rsTm.end(), 0);
                        r.current = 0;
                        for (int f = first; f < frames; ++f)
                            RefFrame(r, drop, rise, drTm, rsTm, record[f], f, w, h, windLen, span, filter);
                    };
                    // Under "Use Part of Record" a full pass comes first and leaves its slots.
                    if (part) {
                        refPass(0);
                        t.Pass(record, {windLen, span, filter});
                    }
                    // refPass resets the maps and the slot index but not buf or bufNum, so a
                    // partial pass starts on the slots the full pass left behind.
                    refPass(part ? 33 : 0);
                    t.Pass(record, {windLen, span, filter}, part ? 33 : 0);
                    // The store holds the four maps back to back, each n long, in the order drop,
                    // rise, dr_tm, rs_tm.
                    const std::size_t off[4] = {0, std::size_t(n), 2 * std::size_t(n), 3 * std::size_t(n)};
                    const std::vector<std::int32_t>* ref[4] = {&drop, &rise, &drTm, &rsTm};
                    for (int m = 0; m < 4; ++m)
                        ASSERT_TRUE(std::equal(ref[m]->begin(), ref[m]->end(), t.store.begin() + off[m]))
                            << "map " << m;
                    ASSERT_TRUE(std::equal(r.buf.begin(), r.buf.end(), t.slots.begin()));
                    EXPECT_EQ(std::string(r.drMask, windLen + 10), std::string(t.ring.drMask, windLen + 10));
                    EXPECT_EQ(std::string(r.rsMask, windLen + 10), std::string(t.ring.rsMask, windLen + 10));
                    int nonZero = 0;
                    for (int i = 0; i < n; ++i) nonZero += drop[i] > 0;
                    // Requires real drops in more than 20 pixels, so that the match above is not
                    // just two sets of zeros.
                    EXPECT_GT(nonZero, 20);
                }
}

}   // namespace
