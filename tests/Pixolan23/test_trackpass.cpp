// Tracking pass on plain track tables and frames rendered in the test; detection, linking and
// tracking end to end on generated records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "detection/SpotDetect.h"
#include "fitting/GaussFit.h"
#include "fitting/SpotModel.h"
#include "linking/TrackPasses.h"
#include "synth/PxvSynth.h"
#include "test_linking_table.h"

namespace {

// Width and height in pixels of every frame rendered by Render and Track.
constexpr int kSize = 64;
using Image = std::vector<WORD>;
using Path = std::function<std::pair<double, double>(int)>;   // frame -> spot centre, pixels

using Table = LinkTestTable;

// A closed track as the detection pass leaves it: whole pixels of the path, len in links.
void Put(Table& t, int i, int first, int len, const Path& p) {
    // Put marks slot i as a closed track and fills it with whole-pixel positions and an intensity
    // of 1. It also records the frames as written and raises mSpotNum and numOfClosed, as the
    // detection pass would.
    SPOT& s = t.slot[i];
    s.closed = true;
    s.first = first;
    s.len = len;
    // The len value counts links, so the loop is inclusive. For example, first 0 and len 9 fill
    // frames 0..9, which is ten points.
    for (int f = first; f <= first + len; ++f) {
        s.cX[f] = static_cast<float>(std::lround(p(f).first));
        s.cY[f] = static_cast<float>(std::lround(p(f).second));
        s.spInt[f] = 1;
    }
    t.st.written.Mark(pxlink::WrittenFrames::Main, i, first, first + len);
    // mSpotNum stays one past the highest slot in use, so the pass visits every slot filled so
    // far.
    t.mSpotNum = std::max(t.mSpotNum, i + 1);
    ++t.numOfClosed;
}

// These are the common settings: jumps are limited to 5 pixels, tracks need 20 points, and the
// cluster threshold is 300 counts. Positions are scaled at 0.1 µm per pixel, and the fit uses a
// 250 nm FWHM at 100 nm per pixel.
pxlink::TrackingSettings Settings() {
    pxlink::TrackingSettings s;
    s.maxRad = 5;
    s.minTrackLen = 20;
    s.clustThr = 300;
    s.scaleUm = 0.1;
    s.fit.fwhmNm = 250;
    s.fit.nmPerPixel = 100;
    return s;
}

Image Render(const std::vector<std::pair<double, double>>& spots, double peak = 200, double bg = 100, int w = kSize,
             int h = kSize) {
    // FWHM is 2.355·sigma, so 250 nm at 100 nm per pixel is 2.5 pixels and sigma is about 1.06
    // pixels.
    const double sigma = 250.0 / (2.355 * 100.0);
    Image im(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each pixel is the background plus a Gaussian of height peak for every spot, rounded
            // to a whole count.
            double v = bg;
            for (auto [cx, cy] : spots)
                v += peak * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * sigma * sigma));
            im[static_cast<std::size_t>(y) * w + x] = static_cast<WORD>(std::lround(v));
        }
    return im;
}

// Runs the tracking pass over frames [from, to] with the spots of every path rendered.
pxlink::TrackingEnd Track(Table& t, const std::vector<Path>& paths, int from, int to, const pxlink::TrackingSettings& s,
                          const std::function<Image(int)>& red = nullptr, int redSize = kSize) {
    // The pass runs BeginTracking, then one TrackFrame per frame from..to, then EndTracking. Each
    // frame is rendered with the spot of every path at that frame.
    pxlink::BeginTracking(t.st, t.View(), s);
    for (int f = from; f <= to; ++f) {
        std::vector<std::pair<double, double>> c;
        for (const Path& p : paths) c.push_back(p(f));
        const Image g = Render(c);
        // r is declared outside the if so that the red pixels img.red points to stay alive until
        // TrackFrame has used them.
        Image r;
        pxlink::TrackFrameImages img{g.data(), kSize, kSize};
        if (red) {
            r = red(f);
            img.red = r.data();
            img.redSizeX = img.redSizeY = redSize;
        }
        pxlink::TrackFrame(t.st, t.View(), f, img, s);
    }
    return pxlink::EndTracking(t.st, t.View(), s);
}

// Path that stays at one point in every frame.
Path Still(double x, double y) {
    return [=](int) { return std::pair{x, y}; };
}

}   // namespace

TEST(TrackPass, EdgeTestRejectsSixPixelsInside) {
    struct Case {
        int x, y;
        bool kept;
    };
    // In a 64-pixel frame, a spot at 5 or at 58 on either axis is rejected, while 6 and 57 are
    // kept.
    const Case cases[] = {{5, 30, false}, {6, 30, true},   {30, 5, false},
                          {57, 30, true}, {58, 30, false}, {30, 58, false}};
    for (const Case& c : cases) {
        Table t(4, 10);
        // Fine everywhere but at frame 4.
        const Path p = [&](int f) {
            return f == 4 ? std::pair<double, double>{c.x, c.y} : std::pair<double, double>{30, 30};
        };
        auto s = Settings();
        // The largest jump from (30,30) to the frame-4 position is 25 pixels. Raising maxRad to 30
        // keeps the jump test from rejecting the track, so only the edge test decides.
        s.maxRad = 30;
        Put(t, 0, 0, 9, p);
        Track(t, {p}, 0, 9, s);
        EXPECT_EQ(t.slot[0].closed, c.kept) << c.x << "," << c.y;
        EXPECT_EQ(t.st.counters.closeToEdge, c.kept ? 0 : 1);
    }
}

TEST(TrackPass, ClusterThresholdKeepsEqualRejectsAbove) {
    for (int amp : {300, 301}) {
        Table t(2, 3);
        Put(t, 0, 0, 2, Still(30, 30));
        Image im(kSize * kSize, 100);
        // The pixels where kMask11 is at least 3 are raised by amp over the 100 background, in a
        // window whose corner is at (25,25). An amp of 300 equals clustThr and the track is kept,
        // while 301 is rejected as too bright.
        for (int i = 0; i < pxfit::kWin; ++i)
            for (int j = 0; j < pxfit::kWin; ++j)
                if (pxfit::kMask11[i][j] >= 3) im[(30 - 5 + j) * kSize + 30 - 5 + i] = static_cast<WORD>(100 + amp);
        const auto s = Settings();
        pxlink::BeginTracking(t.st, t.View(), s);
        pxlink::TrackFrame(t.st, t.View(), 0, pxlink::TrackFrameImages{im.data(), kSize, kSize}, s);
        EXPECT_EQ(t.slot[0].closed, amp == 300);
        EXPECT_EQ(t.st.counters.rejectInt, amp == 300 ? 0 : 1);
        EXPECT_EQ(t.numOfClosed, amp == 300 ? 1 : 0);
    }
}

TEST(TrackPass, LongJumpCutsOrRejects) {
    struct Case {
        int len, jumpAt;     // links; frame of the jump after first
        int first, points;   // expected, -1 points: rejected
    };
    // The path jumps 8 pixels, more than maxRad 5. With 49 links from frame 5 and a jump at 30,
    // the part before the jump is 30 points and is kept. With the jump at 10, the 40 points from
    // frame 15 on are kept. With 30 links and a jump at 15, the parts are 15 and 16 points, both
    // under minTrackLen 20, so the track is rejected.
    const Case cases[] = {{49, 30, 5, 30}, {49, 10, 15, 40}, {30, 15, 5, -1}};
    for (const Case& c : cases) {
        Table t(2, 60);
        const int first = 5;
        const Path p = [&](int f) { return std::pair<double, double>{f < first + c.jumpAt ? 20.0 : 28.0, 30.0}; };
        Put(t, 0, first, c.len, p);
        const auto end = Track(t, {p}, 0, 59, Settings());
        const SPOT& s = t.slot[0];
        if (c.points < 0) {
            EXPECT_FALSE(s.closed);
            EXPECT_EQ(t.st.counters.rejectRad, 1);
        } else {
            EXPECT_TRUE(s.closed);
            EXPECT_EQ(s.first, c.first) << c.jumpAt;
            EXPECT_EQ(s.len, c.points) << c.jumpAt;
            EXPECT_EQ(t.st.counters.shortenTracks, 1);
        }
        // A single closed track is too few to measure, as TooFewClosedTracksAreNotMeasured also
        // shows.
        EXPECT_FALSE(end.measure);
    }
    // The counts come in the order edge, bright, radius, truncated but are printed as bright,
    // radius, edge, truncated. So {1, 2, 3, 4} reads 2, 3, 1, 4.
    EXPECT_EQ(pxlink::TrackingStatus(7, {1, 2, 3, 4}),
              "7 completed tracks (2 - too bright, 3 - too big radius, 1 - too close to edge, 4 - truncated)");
}

TEST(TrackPass, FittedPositionsInUmAndIntensityWithAndWithoutBackground) {
    for (bool bkgr : {true, false}) {
        Table t(2, 5);
        const Path p = [](int f) { return std::pair<double, double>{30.3 + 0.2 * f, 25.6}; };
        Put(t, 0, 0, 4, p);
        auto s = Settings();
        s.subtractBkgr = bkgr;
        Track(t, {p}, 0, 4, s);
        const SPOT& tr = t.slot[0];
        ASSERT_TRUE(tr.closed);
        EXPECT_EQ(tr.len, 5);
        for (int f = 0; f < 5; ++f) {
            // Fitted pixel centres times scaleUm 0.1 give µm. The tolerance of 0.0065 µm is 0.065
            // pixel.
            EXPECT_NEAR(tr.cX[f], (30.3 + 0.2 * f) * 0.1, 0.0065) << f;
            EXPECT_NEAR(tr.cY[f], 25.6 * 0.1, 0.0065) << f;
            const Image im = Render({p(f)});
            // cy is 26 because 25.6 rounds to 26. cx rounds the moving x in the same way.
            const int cx = static_cast<int>(std::lround(p(f).first)), cy = 26;
            const auto fit = pxfit::FitSpotInFrame(im.data(), kSize, kSize, cx, cy, s.fit);
            ASSERT_TRUE(fit.fitted());
            EXPECT_EQ(tr.cX[f], static_cast<float>(fit.x * 0.1));
            // With background subtraction the intensity is the fit amplitude. Without it, the
            // intensity is SpotAmplitude at the rounded pixel with both flags false.
            const float expected =
                bkgr ? fit.spAmp : pxdet::SpotAmplitude(im.data(), cx, cy, kSize, kSize, false, false);
            EXPECT_EQ(tr.spInt[f], expected) << bkgr;
            // No red frame was given, so the red intensity stays 0.
            EXPECT_EQ(tr.redInt[f], 0.0f);
        }
    }
}

TEST(TrackPass, RedIntensityOnlyFromARedFrameOfTheSameSize) {
    const Path p = Still(30, 30);
    const auto redSpot = [](int) { return Render({{30, 30}}, 150, 50); };
    for (int redSize : {kSize, 48}) {
        Table t(2, 3);
        Put(t, 0, 0, 2, p);
        Track(
            t, {p}, 0, 2, Settings(),
            [&](int f) {
                // A 48×48 red frame does not match the 64×64 green frame, and the expected red
                // intensity is then 0.
                return redSize == kSize ? redSpot(f) : Render({{30, 30}}, 150, 50, 48, 48);
            },
            redSize);
        const Image red = redSpot(0);
        const float want =
            redSize == kSize ? pxdet::SpotAmplitude(red.data(), 30, 30, kSize, kSize, true, false) : 0.0f;
        if (redSize == kSize) {
            // The red spot has a peak of 150 over a background of 50, so a measured amplitude
            // above 30 shows the red frame was read.
            EXPECT_GT(want, 30.0f);
        }
        for (int f = 0; f < 3; ++f) EXPECT_EQ(t.slot[0].redInt[f], want) << redSize;
    }
}

TEST(TrackPass, TooFewClosedTracksAreNotMeasured) {
    for (int n : {2, 3}) {
        Table t(4, 3);
        std::vector<Path> paths;
        for (int i = 0; i < n; ++i) {
            // Spots are placed 15 pixels apart at x = 15, 30, 45. Two closed tracks do not set
            // measure, while three do.
            paths.push_back(Still(15 + 15 * i, 30));
            Put(t, i, 0, 2, paths.back());
        }
        EXPECT_EQ(Track(t, paths, 0, 2, Settings()).measure, n == 3);
        EXPECT_EQ(t.numOfClosed, n);
    }
}

// Esc at frame k: no track keeps values from frames after k.
TEST(TrackPass, StoppedPassCutsTracksToTheFramesProcessed) {
    for (bool extended : {false, true}) {
        Table t(4, 50);
        const Path a = [](int f) { return std::pair<double, double>{20 + 0.1 * f, 20}; };
        const Path b = Still(40, 40);
        Put(t, 0, 0, 49, a);
        // This track starts at frame 30, after the last processed frame 20, so the end of the pass
        // drops it.
        Put(t, 1, 30, 19, b);   // starts after the stop
        Put(t, 2, 5, 10, Still(20, 45));
        auto s = Settings();
        s.extended = extended;
        const auto end = Track(t, {a, b, Still(20, 45)}, 0, 20, s);
        EXPECT_FALSE(t.slot[1].closed);
        EXPECT_EQ(end.dropped, 1);
        EXPECT_EQ(t.numOfClosed, 2);
        for (int i : {0, 2}) {
            const SPOT& tr = t.slot[i];
            ASSERT_TRUE(tr.closed);
            EXPECT_LE(tr.first + tr.len - 1, 20) << i;
            // Put stored raw pixel values of 20 and above. A value under 6.4, the frame width in
            // µm, shows that each kept frame was refitted and converted to µm.
            for (int f = tr.first; f < tr.first + tr.len; ++f) EXPECT_LT(tr.cX[f], 6.4f) << "µm, frame " << f;
        }
        if (extended) {
            EXPECT_EQ(t.slot[0].first, 0);
            // With Extended Tracking, track 2 covers frames 0..20 as well. Without it, track 2
            // keeps frames 5..15 (11 points), and track 0 is cut to frames 0..20 (21 points).
            EXPECT_EQ(t.slot[0].len, 21);
            EXPECT_EQ(t.slot[2].len, 21);
        } else {
            EXPECT_EQ(t.slot[0].len, 21);
            EXPECT_EQ(t.slot[2].first, 5);
            EXPECT_EQ(t.slot[2].len, 11);
        }
    }
}

// A pass over part of the record does not compare its first frame with an unfitted one.
TEST(TrackPass, PartOfRecordStartsTracksAtTheFirstProcessedFrame) {
    Table t(2, 50);
    const Path p = Still(30.2, 30);
    Put(t, 0, 0, 49, p);
    // Only frames 10..49 are processed, so the track starts at 10 with 40 points, and neither a
    // cut nor a rejection is counted.
    Track(t, {p}, 10, 49, Settings());
    const SPOT& s = t.slot[0];
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(t.st.counters.shortenTracks + t.st.counters.rejectRad, 0);
    EXPECT_EQ(s.first, 10);
    EXPECT_EQ(s.len, 40);
}

TEST(TrackPass, DimFrameInsideATrackKeepsItsPixelCentre) {
    Table t(2, 12);
    const Path p = Still(30.3, 24.7);
    Put(t, 0, 0, 11, p);
    auto s = Settings();
    pxlink::BeginTracking(t.st, t.View(), s);
    for (int f = 0; f < 12; ++f) {
        // Frame 6 is background only, so nothing can be fitted there.
        const Image im = f == 6 ? Image(kSize * kSize, 100) : Render({p(f)});
        pxlink::TrackFrame(t.st, t.View(), f, pxlink::TrackFrameImages{im.data(), kSize, kSize}, s);
    }
    pxlink::EndTracking(t.st, t.View(), s);
    const SPOT& tr = t.slot[0];
    ASSERT_TRUE(tr.closed);
    EXPECT_EQ(tr.len, 12);
    // The blank frame keeps the rounded pixel centre (30, 25) scaled by 0.1 µm, with intensity 0.
    // The frames on either side are still fitted.
    EXPECT_EQ(tr.cX[6], static_cast<float>(30 * 0.1));
    EXPECT_EQ(tr.cY[6], static_cast<float>(25 * 0.1));
    EXPECT_EQ(tr.spInt[6], 0.0f);
    EXPECT_NEAR(tr.cX[5], 3.03f, 0.0065f);
    EXPECT_NEAR(tr.cY[7], 2.47f, 0.0065f);
}

// Extended Tracking touches closed tracks only; the last linked frame takes the position before it.
TEST(TrackPass, ExtendedTrackingExtendsClosedTracksOnly) {
    Table t(3, 20);
    // x is 27.5 pixels up to frame 5 and then grows by 0.5 per frame, so frame 12 is at 31 pixels,
    // which is 3.1 µm.
    const Path p = [](int f) { return std::pair<double, double>{25 + 0.5 * std::max(f, 5), 30}; };
    // Len 8 counts links, so slot 1 covers frames 5..13.
    Put(t, 1, 5, 8, p);   // frames 5..13
    t.mSpotNum = 3;       // slot 0 free (first 0, len 0), slot 2 free
    t.slot[2].first = 7;
    t.slot[2].len = 4;   // a stale slot that was never closed
    auto s = Settings();
    s.extended = true;
    Track(t, {p}, 0, 19, s);
    // Slots 0 and 2 are not closed, so their positions stay 0 after the pass.
    for (int i : {0, 2})
        for (int f = 0; f < 20; ++f) EXPECT_EQ(t.slot[i].cX[f], 0.0f) << i;
    const SPOT& tr = t.slot[1];
    ASSERT_TRUE(tr.closed);
    EXPECT_EQ(tr.first, 0);
    EXPECT_EQ(tr.len, 20);
    for (int f = 0; f < 5; ++f) EXPECT_EQ(tr.cX[f], tr.cX[5]);
    // Frames after the last linked frame 13, and frame 13 itself, take the position of frame 12.
    for (int f = 13; f < 20; ++f) EXPECT_EQ(tr.cX[f], tr.cX[12]);
    EXPECT_NEAR(tr.cX[12], (25 + 6.0) * 0.1, 0.0065);
    EXPECT_GT(tr.spInt[0], 30.0f);   // measured at the extended pixel positions
}

// Detection, linking and tracking of generated records: every well-separated spot that stays 7
// pixels inside the frame gives one track over the whole record, fitted within 0.1 pixel RMS.
TEST(TrackPass, GeneratedRecordsEndToEnd) {
    int checked = 0;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        pxvsynth::Options o;
        o.width = 192;
        o.height = 160;
        o.frames = 40;
        o.spots = 12;
        o.fwhmNm = 250;
        o.nmPerPixel = 100;
        o.backgroundCounts = 100;
        o.peakCounts = 3000;
        o.diffusionUm2PerS = 0.02;
        o.seed = seed;
        const auto rec = pxvsynth::Generate(o);
        // minTrackLen of 10 is used by both linking and tracking, so each track must last at least
        // 10 frames.
        const int frames = o.frames, minTrackLen = 10;

        Table t(200, frames);
        pxdet::DetectSettings ds;
        ds.fwhmNm = 250;
        ds.nmPerPixel = 100;
        pxdet::Detection det;
        std::vector<std::uint16_t> curMap(static_cast<std::size_t>(o.width) * o.height);
        std::vector<float> spMap(curMap.size());
        pxlink::BeginDetection(t.st, t.View());
        for (int f = 0; f < frames; ++f) {
            const auto& px = rec.frames[f].pixels;
            pxdet::DetectGaussSpots(px.data(), o.width, o.height, 0, o.width, 0, o.height, ds, det, px.data(),
                                    curMap.data());
            pxlink::LinkFrame(t.st, t.View(), f, std::span(det.spots), curMap.data(), spMap.data(), o.width, o.height,
                              pxlink::LinkSettings{5, minTrackLen});
        }
        pxlink::EndDetection(t.st, t.View(), minTrackLen);

        auto s = Settings();
        s.minTrackLen = minTrackLen;
        // The cluster threshold is raised far above the 3000-count peaks, so the cluster test does
        // not reject these spots.
        s.clustThr = 100000;
        pxlink::BeginTracking(t.st, t.View(), s);
        for (int f = 0; f < frames; ++f)
            pxlink::TrackFrame(t.st, t.View(), f,
                               pxlink::TrackFrameImages{rec.frames[f].pixels.data(), o.width, o.height}, s);
        pxlink::EndTracking(t.st, t.View(), s);

        auto truth = [&](int f, int k) { return rec.truth[static_cast<std::size_t>(f) * o.spots + k]; };
        for (int k = 0; k < o.spots; ++k) {
            bool good = true;
            for (int f = 0; f < frames && good; ++f) {
                const auto a = truth(f, k);
                // A spot counts only if it stays 7 pixels inside the frame in every frame.
                good = a.xPx >= 7 && a.yPx >= 7 && a.xPx <= o.width - 8 && a.yPx <= o.height - 8;
                for (int m = 0; m < o.spots && good; ++m) {
                    const auto b = truth(f, m);
                    // A spot counts only if every other spot is more than 16 pixels away in every
                    // frame.
                    if (m != k) good = std::hypot(a.xPx - b.xPx, a.yPx - b.yPx) > 16;
                }
            }
            if (!good) continue;
            ++checked;
            int found = 0;
            double se = 0;
            for (int i = 0; i < t.mSpotNum; ++i) {
                const SPOT& tr = t.slot[i];
                if (!tr.closed) continue;
                const auto a = truth(tr.first, k);
                // A closed track is taken as spot k's when its first position, converted back to
                // pixels by dividing by 0.1, lies within 2 pixels of the true position.
                if (std::hypot(tr.cX[tr.first] / 0.1 - a.xPx, tr.cY[tr.first] / 0.1 - a.yPx) > 2) continue;
                ++found;
                EXPECT_EQ(tr.first, 0);
                EXPECT_EQ(tr.len, frames);
                for (int f = tr.first; f < tr.first + tr.len; ++f) {
                    const auto b = truth(f, k);
                    se += std::pow(tr.cX[f] / 0.1 - b.xPx, 2) + std::pow(tr.cY[f] / 0.1 - b.yPx, 2);
                }
                // The squared error is summed over x and y, so it is divided by 2·len to give the
                // RMS per axis in pixels.
                EXPECT_LT(std::sqrt(se / (2.0 * tr.len)), 0.1) << "seed " << seed << " spot " << k;
            }
            EXPECT_EQ(found, 1) << "seed " << seed << " spot " << k;
        }
    }
    // Across the three seeds, at least 20 of the 36 generated spots must pass the margin and
    // separation filters.
    EXPECT_GE(checked, 20);
}
