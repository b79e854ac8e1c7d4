// Synthetic record generator: reproducibility, headers, truth table, motion, clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reading/PxvFormat.h"
#include "synth/PxvSynth.h"

namespace {

// Options shared by several tests: a 32×24 frame, 8 frames and 3 spots, with every other field at
// its default. Later checks count on these numbers: 8 × 3 = 24 truth rows, and 32 × 24 × 2 = 1536
// pixel bytes in each 16-bit frame.
pxvsynth::Options Small() {
    pxvsynth::Options o;
    o.width = 32;
    o.height = 24;
    o.frames = 8;
    o.spots = 3;
    return o;
}

}   // namespace

// Generate is called afresh for every comparison. Equal bytes and equal tables therefore show that
// the output depends only on the options, and a changed seed must change the record.
TEST(Synth, SameSeedSameRecordOtherSeedOtherRecord) {
    pxvsynth::Options o = Small();
    o.seed = 42;
    const auto a = pxvsynth::EncodeRecord(pxvsynth::Generate(o));
    const auto b = pxvsynth::EncodeRecord(pxvsynth::Generate(o));
    EXPECT_EQ(a, b);
    EXPECT_EQ(pxvsynth::TruthTable(pxvsynth::Generate(o)), pxvsynth::TruthTable(pxvsynth::Generate(o)));
    o.seed = 43;
    EXPECT_NE(pxvsynth::EncodeRecord(pxvsynth::Generate(o)), a);
}

TEST(Synth, HeadersDescribeTheFramesAndReadBack) {
    // The first pass writes pixel-count headers. The second writes the extension instead, and its
    // header must then carry addInfo 1.
    for (bool counts : {true, false}) {
        pxvsynth::Options o = Small();
        o.frameIntervalMs = 33.4;
        o.exposureMs = 30;
        o.nmPerPixel = 160;
        o.pixelCountHeaders = counts;
        o.withExtension = !counts;
        const pxvsynth::SynthRecord rec = pxvsynth::Generate(o);
        const auto bytes = pxvsynth::EncodeRecord(rec);
        // Each frame holds a 48-byte header, plus 40 extension bytes in the second pass, plus 1536
        // pixel bytes. That gives 1584 or 1624 bytes per frame, times 8 frames.
        EXPECT_EQ(bytes.size(), o.frames * (48u + (counts ? 0u : 40u) + 32u * 24u * 2u));
        const pxv::Record back = pxv::ReadRecordBytes(bytes);
        EXPECT_EQ(back.status, pxv::Status::End);
        ASSERT_EQ(back.frames.size(), 8u);
        for (int n = 0; n < 8; ++n) {
            const PRM& h = back.frames[n].prm;
            EXPECT_EQ(h, rec.frames[n].prm);
            EXPECT_EQ(back.frames[n].pixels, rec.frames[n].pixels);
            // Frame times are rounded from n × interval. Frame 3 is 100.2 ms and becomes 100;
            // frame 7 is 233.8 ms and becomes 234.
            EXPECT_EQ(h.frTimeMs, std::lround(n * 33.4));
            EXPECT_EQ(h.exposureMs, 30);
            EXPECT_EQ(h.X_nm_pix, 160.0f);
            EXPECT_EQ(h.Y_nm_pix, 160.0f);
            EXPECT_EQ(h.bitsPix, 16);
            EXPECT_EQ(h.bin, 1);
            EXPECT_EQ((h.params & prmPixelCounts) != 0, counts);
            EXPECT_EQ(h.addInfo, counts ? 0 : 1);
            // The geometry is derived from the header read back, so both header forms must still
            // yield the 32×24 frame that was generated.
            const pxv::FrameGeometry g = pxv::FrameGeometryOf(h);
            EXPECT_EQ(g.sizeX, 32);
            EXPECT_EQ(g.sizeY, 24);
        }
    }
}

TEST(Synth, TruthTableMatchesTheRecord) {
    pxvsynth::Options o = Small();
    o.nmPerPixel = 80;
    const pxvsynth::SynthRecord rec = pxvsynth::Generate(o);
    // The truth table holds one row per frame and spot, ordered by frame and then by spot; the
    // rows / 3 and rows % 3 checks below depend on that order.
    ASSERT_EQ(rec.truth.size(), 8u * 3u);
    std::istringstream in(pxvsynth::TruthTable(rec));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frame\ttime_s\tspot\tx_px\ty_px\tx_um\ty_um\tintensity");
    int rows = 0;
    while (std::getline(in, line)) {
        int frame, spot;
        double t, x, y, xu, yu, inten;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d\t%lf\t%d\t%lf\t%lf\t%lf\t%lf\t%lf", &frame, &t, &spot, &x, &y, &xu, &yu,
                              &inten),
                  8)
            << line;
        EXPECT_EQ(frame, rows / 3);
        EXPECT_EQ(spot, rows % 3);
        // The time column is in seconds, so it equals the header's frTimeMs × 0.001.
        EXPECT_NEAR(t, rec.frames[frame].prm.frTimeMs * 0.001, 1e-9);
        // At 80 nm per pixel, a distance in micrometres is pixels × 0.08; for example, 10 px is
        // 0.8 µm.
        EXPECT_NEAR(xu, x * 0.08, 1e-3);
        EXPECT_NEAR(yu, y * 0.08, 1e-3);
        // Under these options every row carries intensity 1000.
        EXPECT_EQ(inten, 1000.0);
        ++rows;
    }
    EXPECT_EQ(rows, 24);
}

TEST(Synth, BrightestPixelSitsOnTheTruePosition) {
    // One bright spot over a dim background: each frame's maximum is within a pixel of the truth.
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        pxvsynth::Options o;
        o.width = 40;
        o.height = 30;
        o.frames = 20;
        o.spots = 1;
        o.backgroundCounts = 10;
        o.peakCounts = 5000;
        o.diffusionUm2PerS = 0.5;
        o.seed = seed;
        const pxvsynth::SynthRecord rec = pxvsynth::Generate(o);
        for (int n = 0; n < o.frames; ++n) {
            const auto& px = rec.frames[n].pixels;
            // The flat index of the maximum splits into column best % width and row best / width.
            // In a 40-wide frame, index 85 is x = 5, y = 2.
            const auto best = std::max_element(px.begin(), px.end()) - px.begin();
            const double bx = static_cast<double>(best % o.width), by = static_cast<double>(best / o.width);
            EXPECT_LE(std::hypot(bx - rec.truth[n].xPx, by - rec.truth[n].yPx), 1.0)
                << "seed " << seed << " frame " << n;
        }
    }
}

// A tiny 12×7 frame with large diffusion and drift over 300 frames. Every true position must stay
// within 0..11 by 0..6, the range of pixel centres.
TEST(Synth, SpotsStayInsideTheFrame) {
    pxvsynth::Options o;
    o.width = 12;
    o.height = 7;
    o.frames = 300;
    o.spots = 5;
    o.diffusionUm2PerS = 20;   // steps of several pixels
    o.velocityUmPerS = 30;
    o.directionDeg = 33;
    for (const auto& t : pxvsynth::Generate(o).truth) {
        ASSERT_GE(t.xPx, 0.0);
        ASSERT_LE(t.xPx, 11.0);
        ASSERT_GE(t.yPx, 0.0);
        ASSERT_LE(t.yPx, 6.0);
    }
}

TEST(Synth, DirectedAndBrownianStepsHaveTheirSize) {
    // Directed: 1 µm/s x 50 ms / 0.1 µm per pixel = 0.5 pixel per frame along +x.
    pxvsynth::Options o;
    o.width = 512;
    o.height = 64;
    o.frames = 20;
    o.spots = 10;
    o.diffusionUm2PerS = 0;
    o.velocityUmPerS = 1.0;
    const auto dir = pxvsynth::Generate(o).truth;
    int straight = 0;
    // Truth holds 10 entries per frame, so entry i and entry i − 10 are the same spot one frame
    // apart. That gives 190 step pairs (19 steps × 10 spots).
    for (std::size_t i = 10; i < dir.size(); ++i) {
        const double dx = dir[i].xPx - dir[i - 10].xPx, dy = dir[i].yPx - dir[i - 10].yPx;
        // With no diffusion, no step may exceed 0.5 px along x, and no step may move in y.
        EXPECT_LE(std::fabs(dx), 0.5 + 1e-9);
        EXPECT_EQ(dy, 0.0);
        // Counts only the full 0.5 px steps. More than 150 of the 190 must be full, so fewer than
        // 40 may come out shortened.
        straight += std::fabs(dx - 0.5) < 1e-9;
    }
    EXPECT_GT(straight, 150);

    // Brownian: mean squared step = 4 D dt = 0.02 µm² = 2 px².
    o.velocityUmPerS = 0;
    o.diffusionUm2PerS = 0.1;
    o.height = 512;
    o.spots = 50;
    o.frames = 100;
    const auto br = pxvsynth::Generate(o).truth;
    double sum = 0;
    int steps = 0;
    // With 50 spots per frame, entry i − 50 is the same spot one frame earlier; this yields 99 ×
    // 50 = 4950 steps.
    for (std::size_t i = 50; i < br.size(); ++i) {
        sum += std::pow(br[i].xPx - br[i - 50].xPx, 2) + std::pow(br[i].yPx - br[i - 50].yPx, 2);
        ++steps;
    }
    EXPECT_NEAR(sum / steps, 2.0, 0.15);
}

TEST(Synth, BleachedSpotsLeaveOnlyBackground) {
    pxvsynth::Options o = Small();
    // Noise is off, so pixel values are exact. After bleaching at frame 5, every pixel must equal
    // the background 100, and the truth intensity must be 0.
    o.bleachFrame = 5;
    o.poissonNoise = false;
    const pxvsynth::SynthRecord rec = pxvsynth::Generate(o);
    for (const auto& t : rec.truth) EXPECT_EQ(t.intensity, t.frame < 5 ? 1000.0 : 0.0);
    // Frame 4 is the last frame before bleaching, so a spot must still rise above the background
    // there.
    EXPECT_GT(*std::max_element(rec.frames[4].pixels.begin(), rec.frames[4].pixels.end()), 100);
    for (int n = 5; n < o.frames; ++n)
        for (WORD v : rec.frames[n].pixels) ASSERT_EQ(v, 100);
}

TEST(Synth, EightBitRecordsClipAt255AndUseOneBytePerPixel) {
    pxvsynth::Options o = Small();
    o.bitsPix = 8;
    o.spots = 1;
    // A 1000-count peak exceeds the 8-bit range, so each frame's maximum must read back as exactly
    // 255. Each frame is 48 header bytes plus 768 one-byte pixels, 816 bytes in all.
    o.peakCounts = 1000;
    o.backgroundCounts = 100;
    const pxvsynth::SynthRecord rec = pxvsynth::Generate(o);
    const auto bytes = pxvsynth::EncodeRecord(rec);
    EXPECT_EQ(bytes.size(), 8u * (48u + 32u * 24u));
    const pxv::Record back = pxv::ReadRecordBytes(bytes);
    ASSERT_EQ(back.frames.size(), 8u);
    for (const auto& f : back.frames) {
        EXPECT_EQ(f.prm.bitsPix, 8);
        EXPECT_EQ(*std::max_element(f.pixels.begin(), f.pixels.end()), 255);
    }
}

TEST(Synth, RecordAndTruthFilesOnDisk) {
    const std::string dir = PX_TEST_TMP;
    const pxvsynth::SynthRecord rec = pxvsynth::Generate(Small());
    ASSERT_EQ(pxvsynth::WriteRecordFile(dir + "/synth.pxv", rec), pxv::Status::Ok);
    ASSERT_TRUE(pxvsynth::WriteTruthFile(dir + "/synth.truth.tsv", rec));
    const pxv::Record back = pxv::ReadRecordFile(dir + "/synth.pxv");
    EXPECT_EQ(back.status, pxv::Status::End);
    EXPECT_EQ(back.frames.size(), 8u);
    // The reader must consume exactly the encoded bytes, which shows the file holds what
    // EncodeRecord produces.
    EXPECT_EQ(back.bytesRead, static_cast<std::int64_t>(pxvsynth::EncodeRecord(rec).size()));
    std::ifstream t(dir + "/synth.truth.tsv");
    std::stringstream ss;
    ss << t.rdbuf();
    EXPECT_EQ(ss.str(), pxvsynth::TruthTable(rec));
    // A path inside a missing directory must fail to open rather than create anything.
    EXPECT_EQ(pxvsynth::WriteRecordFile(dir + "/no-such-dir/x.pxv", rec), pxv::Status::OpenFailed);
}

TEST(Synth, OptionsOutOfRangeAreRefused) {
    EXPECT_EQ(pxvsynth::CheckOptions(pxvsynth::Options{}), "");
    // Starts from the default options, which pass with an empty message. It then breaks a single
    // field, and any non-empty message counts as a refusal.
    auto bad = [](auto change) {
        pxvsynth::Options o;
        change(o);
        return !pxvsynth::CheckOptions(o).empty();
    };
    EXPECT_TRUE(bad([](auto& o) { o.width = 0; }));
    EXPECT_TRUE(bad([](auto& o) { o.width = 3000, o.height = 2000; }));
    EXPECT_TRUE(bad([](auto& o) { o.frames = 10001; }));
    EXPECT_TRUE(bad([](auto& o) { o.fwhmNm = 0; }));
    EXPECT_TRUE(bad([](auto& o) { o.nmPerPixel = -1; }));
    EXPECT_TRUE(bad([](auto& o) { o.bitsPix = 17; }));
    // NaN must be refused, even though every ordered comparison with NaN is false.
    EXPECT_TRUE(bad([](auto& o) { o.diffusionUm2PerS = NAN; }));
    EXPECT_TRUE(bad([](auto& o) { o.spots = -1; }));
}
