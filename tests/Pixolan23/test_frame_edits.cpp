// The pixel work of the main window's view and edit actions on plain frames: the frame edits, the
// record mean and SD image, the zoom steps, the page of frames, the printed name and the image helpers.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "detection/ImageHelpers.h"
#include "display/ViewSteps.h"
#include "filtering/FrameEdits.h"

namespace {

// Stepping in from 1 goes one at a time up to 4, then jumps to 6 and climbs by two to 50, where it
// holds. Stepping out retraces the same values down to 1, where it also holds.
TEST(ZoomSteps, UpInStepsOfOneThenTwoUpToFiftyAndBackDown) {
    std::vector<int> up;
    // Each result is fed back as the next zoom, so the 27 rounds give 2, 3, 4, then the 23 even
    // values 6..50, and one more 50 that shows the top is held.
    for (int z = 1, i = 0; i < 27; ++i) up.push_back(z = pxview::ZoomInStep(z));
    std::vector<int> expected{2, 3, 4};
    for (int z = 6; z <= 50; z += 2) expected.push_back(z);
    expected.push_back(50);
    EXPECT_EQ(up, expected);

    std::vector<int> down;
    // The loop ends only when a step returns 1, so a zoom out that skipped 1 or stalled above it
    // would fail here or never end.
    for (int z = 50; z > 1;) down.push_back(z = pxview::ZoomOutStep(z));
    std::vector<int> back;
    for (int z = 48; z >= 6; z -= 2) back.push_back(z);
    for (int z : {4, 3, 2, 1}) back.push_back(z);
    EXPECT_EQ(down, back);
    // 1 is the floor: zooming out from it returns 1.
    EXPECT_EQ(pxview::ZoomOutStep(1), 1);
}

// An odd zoom keeps its parity. From 7 it climbs by two to 51, which is held, and falls by two to
// 5. Only 5 rejoins the one-at-a-time range below 6, stepping to 4.
TEST(ZoomSteps, OddZoomMovesInOddSteps) {
    int z = 7;
    for (int want = 9; want <= 51; want += 2) EXPECT_EQ(z = pxview::ZoomInStep(z), want);
    EXPECT_EQ(pxview::ZoomInStep(51), 51);
    for (int want = 49; want >= 5; want -= 2) EXPECT_EQ(z = pxview::ZoomOutStep(z), want);
    EXPECT_EQ(pxview::ZoomOutStep(5), 4);
}

// The first frame holds 65535, and each value v comes back as 65535 − v (5 gives 65530, 100 gives
// 65435). A second inversion restores the original.
TEST(FrameEdits, InversionTwiceRestoresAFrameWithAZero) {
    std::vector<WORD> f{0, 5, 100, 7, 65535, 3};
    const auto original = f;
    pxedit::InvertIntensity(f.data(), 6);
    EXPECT_EQ(f, (std::vector<WORD>{65535, 65530, 65435, 65528, 0, 65532}));
    pxedit::InvertIntensity(f.data(), 6);
    EXPECT_EQ(f, original);
    // A frame of zeros stays all zero after one inversion rather than becoming all 65535.
    std::vector<WORD> zero(4, 0);
    pxedit::InvertIntensity(zero.data(), 4);
    EXPECT_EQ(zero, std::vector<WORD>(4, 0));
}

TEST(FrameEdits, RotationOfThreeByTwoAndFourTurns) {
    // 3 wide, 2 high: rows {1 2 3} {4 5 6}
    const std::vector<WORD> f{1, 2, 3, 4, 5, 6};
    std::vector<WORD> r(6);
    // The output is h wide and w high and goes into a separate buffer; the source frame is only
    // read.
    pxedit::RotateClockwise(f.data(), 3, 2, r.data());
    // 2 wide, 3 high; the top row is the old left column read from the bottom up.
    EXPECT_EQ(r, (std::vector<WORD>{4, 1, 5, 2, 6, 3}));

    // Four quarter turns of a 7 × 5 frame holding 0..34 must give back the same layout.
    std::vector<WORD> a(35), b(35);
    std::iota(a.begin(), a.end(), 0);
    const auto original = a;
    int w = 7, h = 5;
    for (int k = 0; k < 4; ++k) {
        pxedit::RotateClockwise(a.data(), w, h, b.data());
        // Each turn swaps the frame's width and height, and the output buffer becomes the next
        // input.
        std::swap(w, h);
        a.swap(b);
    }
    EXPECT_EQ(a, original);
}

// For the first frame (mean 20, max 60), values at or below the mean come out 0 and the maximum
// comes out 100.
TEST(FrameEdits, PercentRangingOfAFrameAndOfAUniformOne) {
    std::vector<WORD> f{10, 10, 10, 10, 20, 60};   // mean 20, max 60
    // The float work buffer has 16 entries, more than the seven pixels of the largest frame passed
    // here.
    std::vector<float> work(16);
    pxedit::RangeToPercent(f.data(), 6, work.data());
    EXPECT_EQ(f, (std::vector<WORD>{0, 0, 0, 0, 0, 100}));
    std::vector<WORD> g{0, 3, 9, 1000, 4000, 65535, 12};
    // Here the mean is 70559 / 7, about 10080, so pixel 0 lies below it and ends at 0, while 65535
    // is the maximum and ends at 100.
    pxedit::RangeToPercent(g.data(), 7, work.data());
    for (WORD v : g) EXPECT_LE(v, 100);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(g[5], 100);
    // Every pixel equals both the mean and the maximum, and each comes out 0.
    std::vector<WORD> u(5, 777);
    pxedit::RangeToPercent(u.data(), 5, work.data());
    EXPECT_EQ(u, std::vector<WORD>(5, 0));
}

// Subtraction stops at zero: 1 − 30 gives 0, while 65535 − 30 gives 65505. An offset of 70000,
// larger than any WORD, clears the whole frame.
TEST(FrameEdits, OffsetSubtraction) {
    std::vector<WORD> f{0, 1, 50, 65535};
    pxedit::SubtractOffset(f.data(), 4, 0);
    EXPECT_EQ(f, (std::vector<WORD>{0, 1, 50, 65535}));
    pxedit::SubtractOffset(f.data(), 4, 30);
    EXPECT_EQ(f, (std::vector<WORD>{0, 0, 20, 65505}));
    pxedit::SubtractOffset(f.data(), 4, 70000);
    EXPECT_EQ(f, std::vector<WORD>(4, 0));
}

// FrameMean(4) keeps sums for four pixels. Ten and eleven sum to 21 per pixel, and MeanInto with a
// count of 2 gives 10, the integer mean with 10.5 rounded down.
TEST(RecordImages, MeanIsTheIntegerMeanAndFramesAddTheirOwnPixels) {
    pxedit::FrameMean m(4);
    const std::vector<WORD> ten(4, 10), eleven(4, 11), big(9, 1000);
    m.Add(ten.data(), 4);
    m.Add(eleven.data(), 4);
    std::vector<WORD> out(4, 0);
    m.MeanInto(out.data(), 4, 2);
    EXPECT_EQ(out, std::vector<WORD>(4, 10));
    m.Add(big.data(), 9);   // a larger frame adds no more than the sums hold
    // The sums now hold 10 + 11 + 1000 = 1021, and 1021 / 3 rounded down is 340. Only the four
    // pixels the sums cover are expected in the output.
    m.MeanInto(out.data(), 9, 3);
    EXPECT_EQ(out, std::vector<WORD>(4, 340));
}

// One pixel's values over a record, with the three-SD output expected for them.
struct SdCase {
    std::vector<WORD> values;   // of one pixel over the record
    WORD expected;
};

// In the alternating 10 and 20 case, the mean is 15 and each deviation is 5, so 3 × 5 = 15; the
// divisor is n, since n − 1 would give about 16.4. For 0 and 65535, 3 × 32767.5 is held at 65535.
TEST(RecordImages, ThreeTimesTheStandardDeviationHeldAtTheTop) {
    const SdCase cases[] = {{{7, 7, 7, 7}, 0}, {{10, 20, 10, 20, 10, 20}, 15}, {{0, 65535, 0, 65535}, 65535}};
    for (const auto& c : cases) {
        pxedit::FrameSd sd(1);
        for (WORD v : c.values) sd.AddToMean(&v, 1);
        const double n = static_cast<double>(c.values.size());
        // The mean must be finished before any deviation is added, so the two passes over the
        // values keep this order.
        sd.FinishMean(n);
        for (WORD v : c.values) sd.AddDeviation(&v, 1);
        // out starts at 1, so the constant case proves that a 0 is written.
        WORD out = 1;
        sd.WriteSd(&out, 1, n);
        EXPECT_EQ(out, c.expected) << c.values.size();
    }
}

// PageOfFrames(width, height, count) lays frames in rows of eight. Each tile takes its size plus
// 4, with a 4-pixel margin, so 8 × (300 + 4) + 4 = 2436. There are count / 8 + 1 rows, so 8 or 9
// frames of height 50 make 2 × 54 + 4, and 7 make one row.
TEST(PageOfFrames, SizesLimitsAndTiles) {
    EXPECT_EQ(pxview::PageOfFrames(300, 50, 8).width, 2436);
    EXPECT_EQ(pxview::PageOfFrames(20, 50, 8).height, 2 * 54 + 4);   // one row and an empty one
    EXPECT_EQ(pxview::PageOfFrames(20, 50, 9).height, 2 * 54 + 4);
    EXPECT_EQ(pxview::PageOfFrames(20, 50, 7).height, 54 + 4);
    EXPECT_TRUE(pxview::PageOfFrames(300, 50, 8).Fits());
    // 8 × 313 + 4 = 2508 is too wide for Fits, while 2436 fits.
    EXPECT_EQ(pxview::PageOfFrames(309, 50, 8).width, 2508);
    EXPECT_FALSE(pxview::PageOfFrames(309, 50, 8).Fits());
    // 191 frames make 191 / 8 + 1 = 24 rows of 96 + 4, or 2404, which fits. 192 frames add a 25th
    // row, 2504, which does not.
    EXPECT_EQ(pxview::PageOfFrames(100, 96, 191).height, 2404);
    EXPECT_TRUE(pxview::PageOfFrames(100, 96, 191).Fits());
    EXPECT_EQ(pxview::PageOfFrames(100, 96, 192).height, 2504);
    EXPECT_FALSE(pxview::PageOfFrames(100, 96, 192).Fits());
    // TileOrigin(index, width, height) puts tile i at x = 4 + (i % 8) × (width + 4) and y = 4 + (i
    // / 8) × (height + 4). Tile 13 is column 5 of row 1, at (174, 28).
    const pxview::TileCorner t0 = pxview::TileOrigin(0, 30, 20), t7 = pxview::TileOrigin(7, 30, 20),
                             t8 = pxview::TileOrigin(8, 30, 20), t13 = pxview::TileOrigin(13, 30, 20);
    EXPECT_EQ(t0.x, 4);
    EXPECT_EQ(t0.y, 4);
    EXPECT_EQ(t7.x, 4 + 7 * 34);
    EXPECT_EQ(t7.y, 4);
    EXPECT_EQ(t8.x, 4);
    EXPECT_EQ(t8.y, 28);
    EXPECT_EQ(t13.x, 4 + 5 * 34);
    EXPECT_EQ(t13.y, 28);
}

// PrintNameFirstChar(length, width) gives the first character from which the name's tail fits. In
// 300 pixels, a 30-character name fits from 0 and a 50-character name starts at 32.
TEST(PrintedName, TailThatFitsNeverPastTheEnd) {
    EXPECT_EQ(pxview::PrintNameFirstChar(50, 300), 32);
    EXPECT_EQ(pxview::PrintNameFirstChar(30, 300), 0);
    // The result is held at the name's length, so an estimate past the end gives an empty tail
    // instead of an index beyond it.
    EXPECT_EQ(pxview::PrintNameFirstChar(100, 100), 100);   // 144 by the estimate
    EXPECT_EQ(pxview::PrintNameFirstChar(0, 0), 0);
}

// ---- image helpers ----

ROI Whole(std::vector<WORD>& img, int w, int h) { return ROI{img.data(), w, h, 0, 0, w, h}; }

// EnlargeROI doubles both sides: input pixel (x, y) lands at (2x, 2y) of a 2w × 2h output. A 1 × 1
// input writes only its own pixel, and the other three stay 0.
TEST(EnlargeROI, SinglePixelAndUniformImage) {
    std::vector<WORD> one{1234};
    std::vector<WORD> out(4, 0);
    EXPECT_EQ(pximg::EnlargeROI(Whole(one, 1, 1), out.data()), pximg::ImageStatus::Ok);
    EXPECT_EQ(out, (std::vector<WORD>{1234, 0, 0, 0}));

    // A uniform 6 × 5 image goes into a 12 × 10 output. The last row and column are never written,
    // and the cells chosen by inner all get 60000. Other border cells are left unchecked.
    const int w = 6, h = 5, W = 12, H = 10;
    std::vector<WORD> img(w * h, 60000), big(W * H, 0);
    ASSERT_EQ(pximg::EnlargeROI(Whole(img, w, h), big.data()), pximg::ImageStatus::Ok);
    for (int r = 0; r < H; ++r)
        for (int q = 0; q < W; ++q) {
            const WORD v = big[r * W + q];
            const bool inner = (r % 2 == 0 && r < H - 2 && q % 2 == 0) ||
                               (r >= 1 && r < H - 2 && q >= 1 && q < W - 2) ||
                               (r % 2 == 1 && r < H - 1 && q % 2 == 1 && q < W - 1);
            if (r == H - 1 || q == W - 1) {
                EXPECT_EQ(v, 0) << q << "," << r;
            } else if (inner) {
                EXPECT_EQ(v, 60000) << q << "," << r;
            }
        }
    // The odd columns of row 0 stay 0; the input pixels of row 0 keep their values.
    EXPECT_EQ(big[1], 0);
    EXPECT_EQ(big[2], 60000);
}

TEST(EnlargeROI, InterpolationAndSmoothingOfARamp) {
    // 3 x 3 input; T(2,2) is the centre pixel 50, its eight neighbours interpolated.
    std::vector<WORD> img{0, 10, 20, 30, 50, 70, 60, 80, 100};
    std::vector<WORD> out(36, 0);
    ASSERT_EQ(pximg::EnlargeROI(Whole(img, 3, 3), out.data()), pximg::ImageStatus::Ok);
    auto at = [&](int q, int r) { return out[r * 6 + q]; };
    // Centres at odd row and odd column are the truncated mean of their four input pixels: (0 + 10
    // + 30 + 50) / 4 = 22.
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(2, 0), 10);
    EXPECT_EQ(at(1, 1), (0 + 10 + 30 + 50) / 4);     // 22
    EXPECT_EQ(at(3, 1), (10 + 20 + 50 + 70) / 4);    // 37
    EXPECT_EQ(at(1, 3), (30 + 50 + 60 + 80) / 4);    // 55
    EXPECT_EQ(at(3, 3), (50 + 70 + 80 + 100) / 4);   // 75
    // A cell at odd column and even row takes the mean of the input pixels left and right of it
    // and the centres above and below.
    EXPECT_EQ(at(1, 2), (30 + 22 + 50 + 55) / 4);    // 39
    EXPECT_EQ(at(3, 2), (50 + 37 + 70 + 75) / 4);    // 58
    // A cell at even column and odd row takes the centres left and right of it and the input
    // pixels above and below.
    EXPECT_EQ(at(2, 1), (22 + 10 + 37 + 50) / 4);    // 29
    EXPECT_EQ(at(2, 3), (55 + 50 + 75 + 80) / 4);    // 65
    // Smoothing weights the input pixel four times against its eight interpolated neighbours: (200
    // + 380) / 12 = 48.
    EXPECT_EQ(at(2, 2), (4 * 50 + 22 + 29 + 37 + 39 + 58 + 55 + 65 + 75) / 12);
    // Column 5 is the last output column and stays 0.
    EXPECT_EQ(at(5, 0), 0);
}

TEST(EnlargeROI, ARectangleInsideALargerImageByHand) {
    // 3 x 2 rectangle at (1, 2) of a 5 x 4 image; the pixels around it must not leak in.
    std::vector<WORD> img(20, 9999);
    const WORD rect[2][3] = {{100, 300, 700}, {1100, 1900, 2300}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img[(2 + y) * 5 + 1 + x] = rect[y][x];
    std::vector<WORD> out(24, 0);
    // As Whole builds it, the ROI holds the image, its width and height, then left, top, right and
    // bottom, with right and bottom exclusive. This one covers columns 1..3 and rows 2..3, and no
    // 9999 from outside may appear.
    ASSERT_EQ(pximg::EnlargeROI(ROI{img.data(), 5, 4, 1, 2, 4, 4}, out.data()), pximg::ImageStatus::Ok);
    // Input pixels on even positions; centres (1,1) = 3400/4, (3,1) = 5200/4; between the column
    // pixels (2,1) = (850 + 300 + 1300 + 1900)/4 = 1087 (rounded down); no row step and no smoothing
    // fit a height of 4; row 3, column 5 and the odd positions of the border rows and columns stay 0.
    const std::vector<WORD> want{
        100,  0,   300,  0,    700,  0,   //
        0,    850, 1087, 1300, 0,    0,   //
        1100, 0,   1900, 0,    2300, 0,   //
        0,    0,   0,    0,    0,    0,
    };
    EXPECT_EQ(out, want);
}

// A 650 × 500 rectangle is accepted into a 1300 × 1000 output. A rectangle 651 wide or 501 high
// gives TooBigEnlargement, and a right edge of 652 past the image's 651 columns gives
// BadRectangle.
TEST(EnlargeROI, LimitsLeaveTheOutputUntouched) {
    std::vector<WORD> img(651 * 501, 7);
    std::vector<WORD> out(1300 * 1000, 0);
    EXPECT_EQ(pximg::EnlargeROI(ROI{img.data(), 651, 500, 0, 0, 650, 500}, out.data()), pximg::ImageStatus::Ok);
    std::vector<WORD> small(4, 9);
    EXPECT_EQ(pximg::EnlargeROI(Whole(img, 651, 500), small.data()), pximg::ImageStatus::TooBigEnlargement);
    EXPECT_EQ(pximg::EnlargeROI(ROI{img.data(), 651, 501, 0, 0, 10, 501}, small.data()),
              pximg::ImageStatus::TooBigEnlargement);
    EXPECT_EQ(pximg::EnlargeROI(ROI{img.data(), 651, 500, 600, 0, 652, 10}, small.data()),
              pximg::ImageStatus::BadRectangle);
    // None of the refusals touched the output, so the checks come before any write.
    EXPECT_EQ(small, std::vector<WORD>(4, 9));
    EXPECT_STREQ(pximg::ImageStatusText(pximg::ImageStatus::TooBigEnlargement), "Too big enlargement");
}

// CentreRound returns a 5 × 5 image unchanged.
TEST(CentreRound, FiveBySevenAndRefusals) {
    std::vector<WORD> img(25);
    std::iota(img.begin(), img.end(), 100);
    std::vector<WORD> out(25, 0);
    ASSERT_EQ(pximg::CentreRound(Whole(img, 5, 5), out.data()), pximg::ImageStatus::Ok);
    EXPECT_EQ(out, img);

    std::vector<WORD> s(49);
    // The values (i × 37) mod 101 vary from pixel to pixel, so an average taken where none is
    // expected shows up.
    for (int i = 0; i < 49; ++i) s[i] = static_cast<WORD>(i * 37 % 101);
    std::vector<WORD> o(49, 0);
    // On 7 × 7, four groups are each replaced by their integer mean: the axis neighbours, the
    // diagonals, the eight at (±1, ±2) and (±2, ±1), and the eight at (±1, ±3) and (±3, ±1). The
    // other pixels checked keep their values.
    ASSERT_EQ(pximg::CentreRound(Whole(s, 7, 7), o.data()), pximg::ImageStatus::Ok);
    auto in = [&](int x, int y) { return int(s[y * 7 + x]); };
    auto at = [&](int x, int y) { return int(o[y * 7 + x]); };
    const int axis = (in(2, 3) + in(3, 2) + in(4, 3) + in(3, 4)) / 4;
    for (auto [x, y] : {std::pair{2, 3}, {3, 2}, {4, 3}, {3, 4}}) EXPECT_EQ(at(x, y), axis);
    const int diag = (in(2, 2) + in(4, 2) + in(4, 4) + in(2, 4)) / 4;
    for (auto [x, y] : {std::pair{2, 2}, {4, 2}, {4, 4}, {2, 4}}) EXPECT_EQ(at(x, y), diag);
    int ring = 0;
    const std::pair<int, int> r2[] = {{1, 2}, {5, 2}, {1, 4}, {5, 4}, {2, 1}, {4, 1}, {2, 5}, {4, 5}};
    for (auto [x, y] : r2) ring += in(x, y);
    for (auto [x, y] : r2) EXPECT_EQ(at(x, y), ring / 8);
    int ring3 = 0;
    const std::pair<int, int> r3[] = {{0, 2}, {6, 2}, {0, 4}, {6, 4}, {2, 0}, {4, 0}, {2, 6}, {4, 6}};
    for (auto [x, y] : r3) ring3 += in(x, y);
    for (auto [x, y] : r3) EXPECT_EQ(at(x, y), ring3 / 8);
    for (auto [x, y] : {std::pair{3, 3}, {1, 3}, {0, 3}, {3, 0}, {1, 1}, {0, 0}, {6, 6}, {0, 1}})
        EXPECT_EQ(at(x, y), in(x, y)) << x << "," << y;

    std::vector<WORD> z(81, 0);
    // A 6 × 6 image (even) and a 7 × 9 image (not square) are refused with NotSquareOdd, and z is
    // left all zero.
    EXPECT_EQ(pximg::CentreRound(Whole(s, 6, 6), z.data()), pximg::ImageStatus::NotSquareOdd);
    EXPECT_EQ(pximg::CentreRound(Whole(s, 7, 9), z.data()), pximg::ImageStatus::NotSquareOdd);
    EXPECT_EQ(z, std::vector<WORD>(81, 0));
    EXPECT_STREQ(pximg::ImageStatusText(pximg::ImageStatus::NotSquareOdd), "Not a square and even image");
}

// Eight values from 60000 up sum to at least 480000, far past 65535. Results that stay within
// 60000..60006 show the sums are not held in a WORD.
TEST(CentreRound, HighValuesDoNotOverflow) {
    std::vector<WORD> img(101 * 101);
    for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<WORD>(60000 + i % 7);
    std::vector<WORD> out(img.size(), 0);
    ASSERT_EQ(pximg::CentreRound(Whole(img, 101, 101), out.data()), pximg::ImageStatus::Ok);
    for (WORD v : out) {
        EXPECT_GE(v, 60000);
        EXPECT_LE(v, 60006);
    }
}

}   // namespace
