// Pixel and header work of the derived-record writers on plain frames.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "writing/RecordWriting.h"

using namespace pxwrite;

namespace {

std::vector<WORD> Ramp(int n, int step = 1, int offset = 0) {
    std::vector<WORD> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[i] = static_cast<WORD>(offset + i * step);
    return v;
}

}   // namespace

TEST(RecordWriting, BinningKeepsWholeBlocksAndCapsAt60000) {
    // 512 x 512 in 3 x 3 blocks: 170 x 170, the last two columns and rows dropped.
    const Geometry g{512, 512};
    std::vector<WORD> in(g.Pixels(), 1);
    for (int y = 0; y < 512; ++y) in[y * 512 + 511] = in[y * 512 + 510] = 1000;   // dropped columns
    in[0] = 7000 * 9;                                                             // block (0, 0) sums to 63,000 + 8
    std::vector<WORD> out(g.Pixels(), 0xBEEF);
    BinSum(in.data(), g, 3, out.data());
    const Geometry o = BinnedGeometry(g, 3);
    EXPECT_EQ(o.sizeX, 170);
    EXPECT_EQ(o.sizeY, 170);
    EXPECT_EQ(out[0], kBinCap);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(out[169], 9);   // last output column: input columns 507 .. 509 only
    EXPECT_EQ(out[170 * 170 - 1], 9);
    EXPECT_EQ(out[170 * 170], 0xBEEF);   // nothing written past the binned frame

    // Mean of the non-zero pixels of each 2 x 2 block; an odd size loses its last column.
    const std::vector<WORD> blocks{0, 6, 0, 0, 65535, 65535, 0, 9, 0, 0, 65535, 65535};
    std::vector<WORD> mean(3, 0xBEEF);
    MeanNonZero2x2(blocks.data(), {6, 2}, mean.data());
    EXPECT_EQ(mean, (std::vector<WORD>{7, 0, 60000}));   // (6 + 9) / 2; all zero; capped
    std::vector<WORD> odd(2, 0xBEEF);
    MeanNonZero2x2(Ramp(15, 1, 1).data(), {5, 3}, odd.data());
    EXPECT_EQ(odd, (std::vector<WORD>{4, 6}));   // (1 + 2 + 6 + 7) / 4, (3 + 4 + 8 + 9) / 4

    // Expansion: each pixel a 3 x 3 block, capped.
    const std::vector<WORD> small{1, 65000};
    std::vector<WORD> big(18);
    Expand(small.data(), {2, 1}, 3, big.data());
    EXPECT_EQ(BinnedGeometry({2, 1}, -3).sizeX, 6);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(big[y * 6 + x], x < 3 ? 1 : kBinCap) << x << "," << y;
}

TEST(RecordWriting, HeadersOfBinnedAndExpandedFrames) {
    PRM h;
    h.params = prmPixelCounts;
    h.left = 10;
    h.top = 11;
    h.bin = 100;
    h.X_nm_pix = 100.0f;
    h.Y_nm_pix = 90.0f;
    h.frTimeMs = 77;
    const PRM b = BinnedHeader(h, 3, {170, 160});
    EXPECT_EQ(b.left, 3);
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.bin, 300 % 256);   // the 8-bit field keeps the product modulo 256
    EXPECT_EQ(b.width, 170);
    EXPECT_EQ(b.height, 160);
    EXPECT_EQ(b.frSize, 170 * 160);
    EXPECT_FLOAT_EQ(b.X_nm_pix, 300.0f);
    EXPECT_FLOAT_EQ(b.Y_nm_pix, 270.0f);
    EXPECT_EQ(b.frTimeMs, 77);
    const PRM e = ExpandedHeader(h, 3, {300, 240});
    EXPECT_EQ(e.left, 10);
    EXPECT_EQ(e.frSize, 300 * 240);
    EXPECT_EQ(e.bin, 100);
    EXPECT_FLOAT_EQ(e.X_nm_pix, 100.0f / 3);

    PRM last = h;
    last.exposureMs = 40;
    last.frTimeMs = 1120;
    const PRM s = SumHeader(last, 2, 1000);
    EXPECT_EQ(s.exposureMs, 80);
    EXPECT_EQ(s.frTimeMs, 120);
}

TEST(RecordWriting, PerPixelChanges) {
    std::vector<WORD> v{0, 5, 6, 255, 300, 65535};
    SubtractThreshold(v.data(), 6, 5);
    EXPECT_EQ(v, (std::vector<WORD>{0, 0, 1, 250, 295, 65530}));
    std::vector<WORD> inv{0, 255, 256, 300};
    InvertIntensity(inv.data(), 4, 256);
    EXPECT_EQ(inv, (std::vector<WORD>{256, 1, 0, 65492}));   // above palSize wraps modulo 65,536

    std::vector<std::int32_t> sum(3, 0);
    for (const std::vector<WORD>& f : {std::vector<WORD>{1, 40000, 65535}, std::vector<WORD>{2, 25535, 1}})
        AddToSum(sum.data(), f.data(), 3);
    std::vector<WORD> out(3);
    SumToFrame(sum.data(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<WORD>{3, 65535, 65535}));

    // Median of five slots with a stride longer than the frame.
    const std::vector<WORD> ring{9, 1, 0, 3, 2, 0, 7, 3, 0, 1, 4, 0, 5, 5, 0};
    std::vector<WORD> med(2);
    MedianOfFive(ring.data(), 3, 2, med.data());
    EXPECT_EQ(med, (std::vector<WORD>{5, 3}));
}

TEST(RecordWriting, BilinearShiftByHalfAPixelAveragesNeighbours) {
    const Geometry g{6, 2};
    std::vector<float> src(12);
    const std::vector<WORD> pix{10, 21, 40, 7, 0, 65535, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 12; ++i) src[i] = pix[i];
    std::vector<WORD> out(12, 0xBEEF);
    ShiftBilinear(src.data(), g, 0.5, 0.0, out.data());
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(out[y * 6], 0) << "column 0 comes from outside";
        for (int x = 1; x < 6; ++x) EXPECT_EQ(out[y * 6 + x], (pix[y * 6 + x - 1] + pix[y * 6 + x]) / 2) << x;
    }
    // Whole-pixel shifts move the picture right and down; outside is 0; no shift is the identity.
    ShiftBilinear(src.data(), g, 0.0, 0.0, out.data());
    EXPECT_EQ(out, pix);
    ShiftBilinear(src.data(), g, -2.0, 1.0, out.data());
    EXPECT_EQ(out, (std::vector<WORD>{0, 0, 0, 0, 0, 0, 40, 7, 0, 65535, 0, 0}));
    ShiftBilinear(src.data(), g, std::nan(""), 0.0, out.data());
    EXPECT_EQ(out, std::vector<WORD>(12, 0));
}

namespace {

// The ten-times-finer copy as written out: each pixel repeated in a 10 x 10 block, the 10 x 10 box around
// (10 x - 10 shiftX + 5, 10 y - 10 shiftY + 5) summed, samples outside 0, times 0.01 truncated.
std::vector<WORD> FineCopyShift(const std::vector<WORD>& in, Geometry g, double sx, double sy) {
    const int fx = 10 * g.sizeX, fy = 10 * g.sizeY;
    std::vector<int> fine(static_cast<std::size_t>(fx) * fy);
    for (int r = 0; r < fy; ++r)
        for (int c = 0; c < fx; ++c) fine[r * fx + c] = in[(r / 10) * g.sizeX + c / 10];
    std::vector<WORD> out(in.size());
    for (int y = 0; y < g.sizeY; ++y)
        for (int x = 0; x < g.sizeX; ++x) {
            const int c = static_cast<int>(10.0 * x - 10.0 * sx + 5.0),
                      r = static_cast<int>(10.0 * y - 10.0 * sy + 5.0);
            long long s = 0;
            for (int rr = r - 5; rr <= r + 4; ++rr)
                for (int cc = c - 5; cc <= c + 4; ++cc)
                    if (rr >= 0 && rr < fy && cc >= 0 && cc < fx) s += fine[rr * fx + cc];
            out[y * g.sizeX + x] = static_cast<WORD>(static_cast<long long>(0.01 * s));
        }
    return out;
}

}   // namespace

TEST(RecordWriting, FineShiftEqualsTheTenTimesFinerCopy) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(0, 65535);
    const Geometry g{13, 9};
    std::vector<WORD> in(g.Pixels());
    for (WORD& v : in) v = static_cast<WORD>(value(rng));
    std::vector<float> src(in.begin(), in.end());
    std::vector<WORD> out(in.size());
    for (const auto& [sx, sy] : std::vector<std::pair<double, double>>{{0.5, 0.0},
                                                                       {0.0, 0.0},
                                                                       {-0.37, 1.26},
                                                                       {2.04, -3.91},
                                                                       {-0.55, -0.05},
                                                                       {12.6, 0.3},
                                                                       {-20.0, 0.0},
                                                                       {0.96, 8.7}}) {
        ShiftFine(src.data(), g, sx, sy, out.data());
        EXPECT_EQ(out, FineCopyShift(in, g, sx, sy)) << sx << ", " << sy;
    }
    // By half a pixel: the mean of x - 1 and x; column 0 gets half of its own value (half of its box
    // lies outside the frame).
    ShiftFine(src.data(), g, 0.5, 0.0, out.data());
    EXPECT_EQ(out[0], in[0] / 2);
    EXPECT_EQ(out[5], (in[4] + in[5]) / 2);
}

TEST(RecordWriting, CompositeLimitsAndLayout) {
    EXPECT_TRUE(SideBySideFits({100, 100}, {50, 100}));
    EXPECT_FALSE(SideBySideFits({100, 100}, {100, 99}));        // red one row short
    EXPECT_FALSE(SideBySideFits({2500, 1000}, {2500, 1000}));   // exactly 5,000,000 pixels
    EXPECT_TRUE(SideBySideFits({2500, 1000}, {2499, 1000}));
    EXPECT_FALSE(SideBySideFits({10, 10}, {0, 10}));
    EXPECT_TRUE(TopDownFits({100, 100}, {100, 1}));
    EXPECT_FALSE(TopDownFits({100, 100}, {99, 100}));
    EXPECT_FALSE(TopDownFits({1000, 2500}, {1000, 2500}));

    const std::vector<WORD> g{1, 2, 3, 4}, r{5, 6, 7, 8, 9, 10};
    std::vector<WORD> out(10);
    SideBySide(g.data(), {2, 2}, r.data(), {3, 2}, out.data());
    EXPECT_EQ(out, (std::vector<WORD>{1, 2, 5, 6, 7, 3, 4, 8, 9, 10}));
    std::vector<WORD> td(8);
    TopDown(g.data(), {2, 2}, r.data(), {2, 2}, td.data());
    EXPECT_EQ(td, (std::vector<WORD>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(RecordWriting, KymographStackAndProfileFrame) {
    EXPECT_EQ(KymographFramesThatFit(100, 5, 20000), 10000);
    EXPECT_EQ(KymographFramesThatFit(100, 5, 9999), 9999);
    EXPECT_EQ(KymographFramesThatFit(100, 5, 10000), 10000);   // exactly full: 5,000,000 / 500

    // Row 1 of a 4-column frame from column 2 on, 5 points: two run past the row's end and are 0.
    const std::vector<WORD> src = Ramp(12, 1, 1);
    const Geometry o = KymoProfileGeometry(5);
    ASSERT_EQ(o.sizeX, 27);
    ASSERT_EQ(o.sizeY, 15);
    std::vector<WORD> out(o.Pixels(), 0xBEEF);
    KymoProfileFrame(src.data(), {4, 3}, 2, 1, 5, out.data());
    const WORD points[5] = {7, 8, 0, 0, 0};
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 27; ++x) {
            const bool band = y >= 6 && y <= 8 && x >= 6 && x < 21;
            EXPECT_EQ(out[y * 27 + x], band ? points[(x - 6) / 3] : 0) << x << "," << y;
        }
}
