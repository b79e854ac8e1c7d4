// Frame filters on tiny hand-made frames with known answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "filtering/Filters.h"

using namespace pxfilt;

namespace {

using Frame = std::vector<WORD>;

// Frame of sizeX x sizeY pixels given row by row.
Frame Rows(std::initializer_list<std::initializer_list<int>> rows) {
    // Appends the values row after row into one row-major buffer; row lengths are not checked, so
    // each inner list must hold sizeX values for At and Set to index correctly.
    Frame f;
    for (auto r : rows)
        for (int v : r) f.push_back(static_cast<WORD>(v));
    return f;
}
// The size is computed in std::size_t so a large sizeX * sizeY cannot overflow int.
Frame Flat(int sizeX, int sizeY, int v) { return Frame(static_cast<std::size_t>(sizeX) * sizeY, static_cast<WORD>(v)); }
// Row-major lookup: i is the row (y) and j the column (x), so the flat index is i * sizeX + j.
WORD At(const Frame& f, int sizeX, int i, int j) { return f[static_cast<std::size_t>(i) * sizeX + j]; }
void Set(Frame& f, int sizeX, int i, int j, int v) {
    f[static_cast<std::size_t>(i) * sizeX + j] = static_cast<WORD>(v);
}

// A fixed seed makes every call with the same arguments return the same frame, so a failing case
// can be rerun exactly; values are uniform over 0 .. maxValue inclusive.
Frame RandomFrame(int sizeX, int sizeY, int maxValue, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, maxValue);
    Frame f(static_cast<std::size_t>(sizeX) * sizeY);
    for (auto& v : f) v = static_cast<WORD>(d(rng));
    return f;
}

}   // namespace

// By the 0-1 principle a comparator network that picks the median of every 0/1 input picks it for all.
TEST(MedianNetworks, PickTheMiddleOfEveryZeroOneInput) {
    // Every 0/1 input is tried: 32 patterns for five inputs and 128 for seven.
    for (int n : {5, 7}) {
        for (int bits = 0; bits < (1 << n); ++bits) {
            // Seven slots fit both network sizes; only the first n are filled and read.
            WORD v[7];
            for (int k = 0; k < n; ++k) v[k] = static_cast<WORD>((bits >> k) & 1);
            std::vector<WORD> sorted(v, v + n);
            std::sort(sorted.begin(), sorted.end());
            const WORD got = n == 5 ? Median5(v) : Median7(v);
            ASSERT_EQ(got, sorted[n / 2]) << "n=" << n << " bits=" << bits;
        }
    }
    // Duplicates must still give the middle value: (3, 3, 9) gives 3 and (9, 1, 9) gives 9.
    EXPECT_EQ(Median3(7, 3, 5), 5);
    EXPECT_EQ(Median3(3, 3, 9), 3);
    EXPECT_EQ(Median3(9, 1, 9), 9);
}

TEST(MaskModes, PerPixelTable) {
    // Each of the six pixels is a separate case: mask 0, mask below, equal to and above the pixel,
    // a small mask, and a full-scale pixel.
    const Frame mask = {0, 50, 100, 200, 10, 3};
    const Frame data = {70, 70, 100, 150, 150, 65535};

    Frame b = data;
    // A zero mask pixel clears the data pixel; any non-zero mask pixel leaves it unchanged.
    BooleanMask(b.data(), mask.data(), 6);
    EXPECT_EQ(b, (Frame{0, 70, 100, 150, 150, 65535}));

    Frame s = data;
    // Pixel minus mask, clamped at zero: 70 - 50 = 20, 100 - 100 = 0, 150 - 200 gives 0 rather
    // than wrapping, 65535 - 3 = 65532.
    SubtractMask(s.data(), mask.data(), 6);
    EXPECT_EQ(s, (Frame{70, 20, 0, 0, 140, 65532}));   // mask >= pixel gives 0

    Frame r = data;
    // A zero mask pixel also gives 0 here, the same as an integer quotient below one.
    RatioMask(r.data(), mask.data(), 6);
    // 70/50 -> 1 * 70; 100/100 -> 100; 150/200 -> 0; 150/10 -> 15 * 150 = 2250; 65535/3 -> too large
    EXPECT_EQ(r, (Frame{0, 70, 100, 0, 2250, 0}));

    std::vector<float> eq(6);
    // Expected factors equal the largest mask value (200) divided by each mask value: 200 / 50 =
    // 4, 200 / 100 = 2, 200 / 10 = 20, 200 / 3 = 66.67; a zero mask gets 1 instead of a division
    // by zero.
    EqualizerFactors(mask.data(), 6, eq.data());
    EXPECT_FLOAT_EQ(eq[0], 1.0f);   // mask 0
    EXPECT_FLOAT_EQ(eq[1], 4.0f);
    EXPECT_FLOAT_EQ(eq[2], 2.0f);
    EXPECT_FLOAT_EQ(eq[3], 1.0f);
    Frame e = data;
    // Each pixel is multiplied by its factor: 70 * 4 = 280, 100 * 2 = 200, 150 * 1 = 150.
    EqualizerMask(e.data(), eq.data(), 6);
    // 150 * 20 = 3000; 65535 * 66.67 saturates instead of keeping the low 16 bits
    EXPECT_EQ(e, (Frame{70, 280, 200, 150, 3000, 65535}));
}

TEST(PixelArithmetic, CrossTalkAndPreviousFrame) {
    // The factor times the other channel is truncated before the subtraction (59 * 0.1 = 5.9
    // becomes 5), and results below zero clamp to 0: 1000 - 2000 and 0 - 10 both give 0.
    Frame green = {1000, 1000, 5, 0};
    const Frame red = {500, 20000, 59, 100};
    SubtractCrossTalk(green.data(), red.data(), 4, 0.1);   // d = 50, 2000, 5, 10
    EXPECT_EQ(green, (Frame{950, 0, 0, 0}));

    // The same call with the roles swapped removes green from red: 150 - 100 = 50, 80 - 100 clamps
    // to 0.
    Frame red2 = {150, 80};
    const Frame green2 = {1000, 1000};
    SubtractCrossTalk(red2.data(), green2.data(), 2, 0.1);
    EXPECT_EQ(red2, (Frame{50, 0}));

    // The result is current minus previous, clamped at zero, and the previous buffer is
    // overwritten with the raw current frame, so the next call subtracts this frame and not its
    // difference.
    Frame prev = {10, 10, 10};
    Frame cur = {15, 10, 3};
    SubtractPrevFrame(cur.data(), prev.data(), 3);
    EXPECT_EQ(cur, (Frame{5, 0, 0}));
    EXPECT_EQ(prev, (Frame{15, 10, 3}));   // the values before the subtraction
}

TEST(SpatMedian, ThreeByThreeWorksInPlaceAndKeepsTheBorder) {
    // (1,1) becomes 9; with that new value the window of (1,2) holds five 9s.
    Frame f = Rows({{9, 9, 9, 0}, {9, 0, 9, 0}, {9, 9, 0, 0}});
    // Radius 1 rewrites only the single interior row; row 0, row 2 and columns 0 and 3 are never
    // touched.
    SpatMedian(f.data(), 4, 3, 1);
    EXPECT_EQ(f, Rows({{9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 0, 0}}));
}

// Reference: gather the window from the frame being rewritten, sort, take the middle.
TEST(SpatMedian, MatchesTheInPlaceDefinitionOnRandomFrames) {
    // The widths 300 and 517 span more than one run of a row, while 2x9 with r1 and 4x9 with r2
    // have no interior column at all and must come back unchanged.
    struct Size {
        int x, y, r;
    } sizes[] = {{3, 3, 1},   {300, 5, 1}, {517, 4, 1},  {40, 33, 1}, {5, 5, 2},
                 {37, 23, 2}, {2, 9, 1},   {300, 40, 2}, {4, 9, 2}};
    for (const Size& s : sizes) {
        for (int maxValue : {1, 3, 65535}) {   // 0/1 frames exercise the comparator networks fully
            // The seed depends on size and value range so each case draws a different but
            // repeatable frame.
            Frame f = RandomFrame(s.x, s.y, maxValue, static_cast<unsigned>(s.x * 31 + s.y + maxValue));
            // The reference is rewritten in place, so a later window reads pixels that were
            // already replaced, exactly as the in-place filter does.
            Frame ref = f;
            // The window holds 9 or 25 values, and n / 2 (4 or 12) is the index of the middle one
            // after sorting.
            const int n = (2 * s.r + 1) * (2 * s.r + 1);
            // Rows go top to bottom and columns left to right; because of the in-place rewrite the
            // order of visits changes the result, so the filter must use the same order.
            for (int i = s.r; i < s.y - s.r; ++i)
                for (int j = s.r; j < s.x - s.r; ++j) {
                    std::vector<WORD> v;
                    for (int dy = -s.r; dy <= s.r; ++dy)
                        for (int dx = -s.r; dx <= s.r; ++dx) v.push_back(At(ref, s.x, i + dy, j + dx));
                    std::sort(v.begin(), v.end());
                    Set(ref, s.x, i, j, v[n / 2]);
                }
            SpatMedian(f.data(), s.x, s.y, s.r);
            EXPECT_EQ(f, ref) << s.x << "x" << s.y << " r" << s.r << " max " << maxValue;
        }
    }
}

// Pixels closer than r to an edge are outside the filtered region and keep even an extreme value.
TEST(SpatMedian, ImpulsesRemovedInsideKeptAtTheBorder) {
    for (int r : {1, 2}) {
        Frame f = Flat(7, 7, 10);
        Set(f, 7, 3, 3, 1000);       // inside
        Set(f, 7, 0, 0, 1000);       // corner
        Set(f, 7, r - 1, 4, 1000);   // within r of the top border
        // The interior columns are r .. 6 - r, so column 7 - r is the first border column on the
        // right.
        Set(f, 7, 4, 7 - r, 0);      // within r of the right border
        SpatMedian(f.data(), 7, 7, r);
        EXPECT_EQ(At(f, 7, 3, 3), 10) << r;
        EXPECT_EQ(At(f, 7, 0, 0), 1000) << r;
        EXPECT_EQ(At(f, 7, r - 1, 4), 1000) << r;
        EXPECT_EQ(At(f, 7, 4, 7 - r), 0) << r;
    }
    // 5x5: a 3x3 bright block is 9 of 25 and vanishes; the 3x3 median keeps its centre.
    Frame a = Flat(7, 7, 0), b;
    for (int i = 2; i <= 4; ++i)
        for (int j = 2; j <= 4; ++j) Set(a, 7, i, j, 100);
    b = a;
    SpatMedian(a.data(), 7, 7, 2);
    SpatMedian(b.data(), 7, 7, 1);
    EXPECT_EQ(At(a, 7, 3, 3), 0);
    EXPECT_EQ(At(b, 7, 3, 3), 100);
}

// Smoothing, sharpening and the edge filter leave rows and columns 0, 1 and the last three alone.
TEST(SpatialFilters, FiveByFiveReach) {
    // With 9 columns and 8 rows the filtered region is rows 2 .. 4 and columns 2 .. 5.
    const int sx = 9, sy = 8;
    const Frame in = RandomFrame(sx, sy, 4000, 7);
    for (int which = 0; which < 3; ++which) {
        Frame out(in.size(), 0);
        if (which == 0) SmoothFilter(in.data(), out.data(), sx, sy);
        if (which == 1) SharpFilter(in.data(), out.data(), sx, sy, 8.0);
        if (which == 2) SobelFilter(in.data(), out.data(), sx, sy);
        int changed = 0;
        for (int i = 0; i < sy; ++i)
            for (int j = 0; j < sx; ++j) {
                // The region is asymmetric: two rows or columns are left at the top and left,
                // three at the bottom and right.
                const bool inside = i >= 2 && i <= sy - 4 && j >= 2 && j <= sx - 4;
                if (!inside) {
                    EXPECT_EQ(At(out, sx, i, j), At(in, sx, i, j)) << which << " " << i << "," << j;
                }
                changed += inside && At(out, sx, i, j) != At(in, sx, i, j);
            }
        // More than ten changed interior pixels show each filter really ran rather than copying
        // its input.
        EXPECT_GT(changed, 10) << which;
    }
    // Frames too small for any interior pixel are copied.
    const Frame small = RandomFrame(5, 5, 100, 3);
    // A 5x5 frame needs i >= 2 and i <= 1, so no pixel is inside and the output must equal the
    // input.
    Frame out(25);
    SmoothFilter(small.data(), out.data(), 5, 5);
    EXPECT_EQ(out, small);
}

// Pixel-by-pixel definitions of the 5x5 filters and the local background, compared with the
// row-run implementations on random frames wider than one run.
TEST(SpatialFilters, MatchPixelByPixelDefinitions) {
    // The 5x5 kernel with its four corners at 0 has 21 ones, which is why the sum below is divided
    // by 21.
    const int mean[25] = {0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0};
    // Weights for the horizontal-edge gradient, row by row; the vertical gradient reads the same
    // table transposed.
    const int horz[25] = {0, -4, -4, -4, 0, -1, -2, -2, -2, -1, 0, 0, 0, 0, 0, 1, 2, 2, 2, 1, 0, 4, 4, 4, 0};
    struct Size {
        int x, y;
    } sizes[] = {{300, 7}, {6, 6}, {530, 9}};
    for (const Size& z : sizes) {
        const Frame in = RandomFrame(z.x, z.y, 65535, static_cast<unsigned>(z.x + z.y));
        Frame smooth = in, sharp = in, sobel = in, bkg = in, out(in.size());
        // The sixteen outer-ring cells share -3.5 in total against +3.5 at the centre, so a flat
        // area sums to zero; the eight inner cells have weight 0. The 3.5 matches the strength
        // passed to SharpFilter below.
        const float ring = static_cast<float>(-3.5 / 16.0);
        for (int i = 2; i <= z.y - 4; ++i)
            for (int j = 2; j <= z.x - 4; ++j) {
                int sm = 0, gV = 0, gH = 0;
                float sh = 0.0f;
                for (int k = 0; k < 25; ++k) {
                    const int dy = k / 5 - 2, dx = k % 5 - 2;
                    const int v = At(in, z.x, i + dy, j + dx);
                    sm += v * mean[k];
                    gH += v * horz[k];
                    // Swapping dy and dx in the table index transposes the kernel.
                    gV += v * horz[(dx + 2) * 5 + dy + 2];   // the transpose
                    if (k == 12) sh += static_cast<float>(v) * 3.5f;
                    else if (dy == -2 || dy == 2 || dx == -2 || dx == 2) sh += static_cast<float>(v) * ring;
                }
                // Integer division truncates toward zero, so the mean is rounded down.
                Set(smooth, z.x, i, j, sm / 21);
                // A negative sum becomes 0 and a sum above 65535 saturates instead of wrapping.
                Set(sharp, z.x, i, j, sh > 0 ? std::min(65535, static_cast<int>(sh)) : 0);
                // The squares are taken in double because two gradients near 65535 * 20 overflow
                // int when squared.
                const int m = static_cast<int>(std::sqrt(double(gV) * gV + double(gH) * gH));
                Set(sobel, z.x, i, j, std::min(65535, static_cast<int>(m * 0.2)));
            }
        const int r = 2;
        // Background is the minimum over the 2r x 2r window from (i - r, j - r) to (i + r - 1, j +
        // r - 1), which excludes row i + r and column j + r; pixels closer than r to an edge keep
        // their input value.
        for (int i = r; i < z.y - r; ++i)
            for (int j = r; j < z.x - r; ++j) {
                // Starts above any 16-bit value so the first pixel read becomes the minimum.
                int lo = 100000;
                for (int y = i - r; y < i + r; ++y)
                    for (int x = j - r; x < j + r; ++x) lo = std::min<int>(lo, At(in, z.x, y, x));
                // The window always holds (i, j) itself, so the minimum never exceeds the pixel
                // and the difference cannot go negative.
                Set(bkg, z.x, i, j, At(in, z.x, i, j) - lo);
            }
        // The same out buffer is reused for all four filters and compared in full, so each filter
        // must write every pixel, border copies included.
        SmoothFilter(in.data(), out.data(), z.x, z.y);
        EXPECT_EQ(out, smooth) << z.x;
        SharpFilter(in.data(), out.data(), z.x, z.y, 3.5);
        EXPECT_EQ(out, sharp) << z.x;
        SobelFilter(in.data(), out.data(), z.x, z.y);
        EXPECT_EQ(out, sobel) << z.x;
        LocalBackgroundSubtraction(in.data(), out.data(), z.x, z.y, r);
        EXPECT_EQ(out, bkg) << z.x;
    }
}

// 210 / 21 = 10 at every pixel whose kernel has a non-zero weight on the impulse.
TEST(SpatialFilters, SmoothingIsTheMeanOverTheRoundedWindow) {
    Frame in = Flat(9, 9, 0);
    Set(in, 9, 4, 4, 210);
    Frame out(in.size());
    SmoothFilter(in.data(), out.data(), 9, 9);
    EXPECT_EQ(At(out, 9, 4, 4), 10);
    EXPECT_EQ(At(out, 9, 2, 3), 10);   // kernel cell (2, 1)
    EXPECT_EQ(At(out, 9, 2, 2), 0);    // corner cell of the kernel is 0
    EXPECT_EQ(At(out, 9, 5, 5), 10);
    // A flat frame gives 21 * 1234 / 21 = 1234, so smoothing keeps constant areas exact.
    Frame flat = Flat(9, 9, 1234), o2(flat.size());
    SmoothFilter(flat.data(), o2.data(), 9, 9);
    EXPECT_EQ(o2, flat);
}

TEST(SpatialFilters, SharpeningStrength) {
    struct Case {
        double s;
        int impulse;
        int centre;
    } cases[] = {{0.5, 1000, 500}, {8.0, 1000, 8000}, {20.0, 1000, 20000}, {8.0, 10000, 65535}};
    for (const Case& c : cases) {
        Frame in = Flat(9, 9, 0);
        Set(in, 9, 4, 4, c.impulse);
        Frame out(in.size());
        SharpFilter(in.data(), out.data(), 9, 9, c.s);
        EXPECT_EQ(At(out, 9, 4, 4), c.centre) << c.s;   // 80,000 saturates, not 14,464
        // Two rows above the impulse, the impulse falls on that pixel's outer ring with a negative
        // weight.
        EXPECT_EQ(At(out, 9, 2, 4), 0) << c.s;          // ring cell: negative sum
        EXPECT_EQ(At(out, 9, 3, 4), 0) << c.s;          // inner cell weight 0, ring sum 0
    }
    // On a flat frame the centre weight and the ring weights cancel, so every pixel in rows and
    // columns 2 .. 5 becomes 0 while the border keeps 3000.
    Frame flat = Flat(9, 9, 3000), out(flat.size());
    SharpFilter(flat.data(), out.data(), 9, 9, 8.0);
    for (int i = 2; i <= 5; ++i)
        for (int j = 2; j <= 5; ++j) EXPECT_EQ(At(out, 9, i, j), 0);
    EXPECT_EQ(At(out, 9, 1, 1), 3000);
}

// Columns 5 .. 8 are 100 and columns 0 .. 4 are 0, so only the vertical gradient is non-zero.
TEST(SpatialFilters, SobelOnAVerticalStep) {
    Frame in = Flat(9, 9, 0);
    for (int i = 0; i < 9; ++i)
        for (int j = 5; j < 9; ++j) Set(in, 9, i, j, 100);
    Frame out(in.size());
    SobelFilter(in.data(), out.data(), 9, 9);
    // gV = 1200 next to the step (m * 0.2 = 240), 2000 on it (400); column 6 is outside the reach.
    const int expected[9] = {0, 0, 0, 240, 400, 400, 100, 100, 100};
    // Column 4 sees the step at dx = +1 and +2, whose transposed rows weigh 8 and 12: 20 * 100 =
    // 2000, and 2000 * 0.2 = 400.
    for (int j = 0; j < 9; ++j) EXPECT_EQ(At(out, 9, 4, j), expected[j]) << j;

    // The same step at full scale gives 20 * 65535 * 0.2, far above the 16-bit range.
    for (int i = 0; i < 9; ++i)
        for (int j = 5; j < 9; ++j) Set(in, 9, i, j, 65535);
    SobelFilter(in.data(), out.data(), 9, 9);
    EXPECT_EQ(At(out, 9, 4, 4), 65535);   // 262,140 saturates
}

TEST(SpatialFilters, LocalBackgroundUsesTheTwoRByTwoRWindowAboveLeft) {
    // Interior is rows and columns 1 .. 2; for example (2, 2) = 12 with window 9, 3, 8, 12 gives
    // 12 - 3 = 9, and (1, 2) = 3 is its own minimum, giving 0.
    const Frame in = Rows({{5, 6, 7, 8}, {4, 9, 3, 10}, {2, 8, 12, 1}, {0, 0, 0, 0}});
    Frame out(in.size());
    LocalBackgroundSubtraction(in.data(), out.data(), 4, 4, 1);
    EXPECT_EQ(out, Rows({{5, 6, 7, 8}, {4, 5, 0, 10}, {2, 6, 9, 1}, {0, 0, 0, 0}}));

    const Frame big = RandomFrame(12, 10, 1000, 5);
    Frame o3(big.size());
    // With r = 3 on 12x10 the rewritten pixels are rows 3 .. 6 and columns 3 .. 8; all others must
    // be copies.
    LocalBackgroundSubtraction(big.data(), o3.data(), 12, 10, 3);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 12; ++j)
            if (i < 3 || i > 6 || j < 3 || j > 8) {
                EXPECT_EQ(At(o3, 12, i, j), At(big, 12, i, j));
            }
    // Radius 0 must leave the frame as it came.
    LocalBackgroundSubtraction(big.data(), o3.data(), 12, 10, 0);   // no radius: unchanged
    EXPECT_EQ(o3, big);
}

TEST(SpatialFilters, DeZeroing) {
    Frame in = Flat(6, 6, 0);
    Set(in, 6, 2, 2, 50);   // isolated speck
    Set(in, 6, 2, 3, 40);   // its neighbour: two non-zero pixels, both go
    Set(in, 6, 0, 0, 70);   // border speck stays
    Frame out(in.size());
    // A non-zero pixel with only one non-zero neighbour is cleared; the frame border is left as it
    // came.
    RemoveSpecks(in.data(), out.data(), 6, 6);
    EXPECT_EQ(At(out, 6, 2, 2), 0);
    EXPECT_EQ(At(out, 6, 2, 3), 0);
    EXPECT_EQ(At(out, 6, 0, 0), 70);

    // Zero holes: 8 bright neighbours -> their mean; exactly 4 -> stays 0; 5 -> filled.
    Frame h = Rows({{10, 20, 30, 0, 0, 0},
                    {40, 0, 50, 0, 0, 0},
                    {60, 70, 80, 0, 0, 0},
                    {9, 9, 0, 0, 0, 0},
                    {9, 0, 0, 9, 9, 9},
                    {9, 9, 0, 9, 0, 9}});
    Frame ho(h.size());
    // A zero pixel is filled with the mean of its non-zero 3x3 neighbours only when more than four
    // are non-zero: eight bright neighbours sum 360, giving 45.
    RemoveSpecks(h.data(), ho.data(), 6, 6);
    EXPECT_EQ(At(ho, 6, 1, 1), 45);   // 360 / 8
    EXPECT_EQ(At(ho, 6, 3, 2), 0);    // four non-zero pixels in its block: stays 0
    EXPECT_EQ(At(ho, 6, 1, 3), 0);    // three non-zero pixels: stays 0
    EXPECT_EQ(At(ho, 6, 4, 1), 9);    // five nines around a zero centre
    EXPECT_EQ(At(ho, 6, 4, 4), 9);    // non-zero centre among five: kept
    EXPECT_EQ(At(ho, 6, 5, 4), 0);    // border row
}

TEST(SpatialFilters, MaskFilterContrast) {
    // Flat frame: 21 * v - 24 * v < 0 -> 0 inside rows/columns 3 .. size-5.
    Frame flat = Flat(10, 9, 100), out(flat.size());
    // On 10x9 the rewritten region is rows 3 .. 4 and columns 3 .. 5; every other pixel keeps 100.
    MaskFilter(flat.data(), out.data(), 10, 9);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 10; ++j) {
            const bool inside = i >= 3 && i <= 4 && j >= 3 && j <= 5;
            EXPECT_EQ(At(out, 10, i, j), inside ? 0 : 100) << i << "," << j;
        }
    Frame spot = Flat(10, 9, 0);
    Set(spot, 10, 4, 4, 2100);
    // A lone 2100 among zeros comes out as 100, which is 2100 / 21.
    MaskFilter(spot.data(), out.data(), 10, 9);
    EXPECT_EQ(At(out, 10, 4, 4), 100);
}

// ---- Temporal filters over a short record of one-pixel-wide frames ----------------------------------

TEST(TemporalFilters, MedianFillsTheRingThenFilters) {
    // The values are not sorted, so each window's median differs from its newest value.
    const int values[] = {10, 50, 20, 40, 30, 0, 60};
    for (int length : {3, 5, 7}) {
        // Ten ring slots of two pixels each; the ring must hold at least length frames.
        Frame ring(10 * 2);
        RingPosition pos;
        std::vector<int> shown;
        for (int v : values) {
            Frame f = {static_cast<WORD>(v), static_cast<WORD>(2 * v)};
            // The frame is filtered in place; until length frames are loaded it passes through
            // unchanged.
            TempMedian(f.data(), 2, ring.data(), length, pos);
            shown.push_back(f[0]);
            // The second pixel is always twice the first, so its median must stay twice the first
            // pixel's, which fails if pixels are mixed between slots.
            EXPECT_EQ(f[1], 2 * f[0]);
        }
        std::vector<int> expected(values, values + 7);
        // From the frame that fills the ring, the expected value is the median of the newest
        // length frames, at sorted index length / 2.
        for (int k = length - 1; k < 7; ++k) {
            std::vector<int> w(values + k - length + 1, values + k + 1);
            std::sort(w.begin(), w.end());
            expected[k] = w[length / 2];
        }
        EXPECT_EQ(shown, expected) << length;
    }
}

TEST(TemporalFilters, RunningSumSaturatesAndRaisesTheDepth) {
    Frame ring(10);
    RingPosition pos;
    Frame f = {30000};
    // While fewer than length frames are loaded the call returns -1 and leaves the frame as it is.
    EXPECT_EQ(RunningSumCalc(f.data(), 1, ring.data(), 3, pos), -1);
    f = {30000};
    EXPECT_EQ(RunningSumCalc(f.data(), 1, ring.data(), 3, pos), -1);
    EXPECT_EQ(f[0], 30000);   // ring not yet full
    f = {30000};
    // Three frames of 30000 sum to 90000, which saturates to 65535 both in the frame and in the
    // returned value.
    EXPECT_EQ(RunningSumCalc(f.data(), 1, ring.data(), 3, pos), 65535);
    EXPECT_EQ(f[0], 65535);

    EXPECT_EQ(RaisedBitsPix(10, 3000), 12);
    EXPECT_EQ(RaisedBitsPix(10, 100), 11);
    // The last two cases show the result is capped at 16 bits.
    EXPECT_EQ(RaisedBitsPix(16, 65535), 16);
    EXPECT_EQ(RaisedBitsPix(15, 65535), 16);
}

TEST(TemporalFilters, RunningSumLongerThanTheRingIsClamped) {
    // A length of 50 sums the last 10 frames and never leaves the 10-slot ring.
    const int pixels = 3;
    // The extra last element sits just past the ten slots and must survive every call.
    Frame ring(10 * pixels + 1, 0);
    ring.back() = 7777;   // guard after the ring
    RingPosition pos;
    int last = -1;
    for (int k = 1; k <= 12; ++k) {
        Frame f(pixels, static_cast<WORD>(k));
        last = RunningSumCalc(f.data(), pixels, ring.data(), 50, pos);
        if (k == 12) {
            // With 12 frames loaded the ten newest are frames 3 .. 12, which sum to 75.
            EXPECT_EQ(f[0], 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12);
        }
    }
    // The returned value here equals the summed pixel value, 75.
    EXPECT_EQ(last, 75);
    EXPECT_EQ(ring.back(), 7777);
}

TEST(TemporalFilters, RunningAverageWaitsForTheRingAndCanSubtract) {
    for (bool subtract : {false, true}) {
        Frame ring(10), avg(1);
        // Per-pixel window sums in 32 bits, so a window of 16-bit frames cannot overflow.
        std::vector<std::int32_t> sums(1);
        RunningAverageState st;
        const int values[] = {10, 20, 40, 70, 10};
        std::vector<int> shown;
        for (int n = 0; n < 5; ++n) {
            Frame f = {static_cast<WORD>(values[n])};
            // The frame number is passed in so the state can tell the first frame of a record.
            RunningAverageCalc(f.data(), 1, ring.data(), 3, n, st, sums.data(), avg.data(), subtract);
            shown.push_back(f[0]);
        }
        // frame 3: (20 + 40 + 70) / 3 = 43; frame 4: (40 + 70 + 10) / 3 = 40
        if (!subtract) EXPECT_EQ(shown, (std::vector<int>{10, 20, 40, 43, 40}));
        else EXPECT_EQ(shown, (std::vector<int>{10, 20, 40, 27, 0}));
        // After five frames the window holds 40, 70 and 10, whose sum is 120 in both modes.
        EXPECT_EQ(sums[0], 120);
    }
}

TEST(TemporalFilters, StandardDeviationOverTheRing) {
    // Slot-major layout: slot s, pixel p sits at s * 3 + p.
    const Frame ring = {0, 7, 7, 3, 7, 7, 6, 7, 7};   // three slots of three pixels
    Frame out(3);
    // Pixel 0 holds 0, 3, 6 with mean 3; the population variance is (9 + 0 + 9) / 3 = 6 and its
    // root 2.449 is truncated to 2.
    SDimage(ring.data(), 3, 3, out.data());
    // pixel 0: 0, 3, 6 -> sqrt(6) = 2.449; pixels 1 and 2 identical values -> 0
    EXPECT_EQ(out, (Frame{2, 0, 0}));
}

TEST(TemporalFilters, NonLinearAccumulator) {
    // The accumulator carries state from call to call, so three identical input frames give
    // different outputs; the pixel starting at -5 gives the same outputs as the one starting at 0.
    std::vector<std::int32_t> acc = {0, 0, 999, -5};
    std::vector<Frame> shown;
    for (int k = 0; k < 3; ++k) {
        Frame f = {0, 1000, 65535, 0};
        NLAccumulation(f.data(), 4, acc.data());
        shown.push_back(f);
    }
    EXPECT_EQ(shown[0], (Frame{1, 101, 1000, 1}));
    EXPECT_EQ(shown[1], (Frame{2, 110, 1000, 2}));
    EXPECT_EQ(shown[2], (Frame{2, 118, 1000, 2}));
}
