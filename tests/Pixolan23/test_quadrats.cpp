// Mobility by region: pieces of tracks inside quadrats, the Dlat fit per quadrat, its image and table,
// the quadrat size dialog, and the radial profile of the mobility map.
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "main.h"
#include "measures/Quadrats.h"
#include "spot.h"

using pxtest::Program;

namespace {

// Lag tables for the quadrat fit, 5000 entries each. tm holds the lag times t × dt in seconds and
// reaches the fit through the settings, not through Tables.
struct Lags {
    std::vector<float> msd = std::vector<float>(5000), dlat = std::vector<float>(5000), av = std::vector<float>(5000),
                       n = std::vector<float>(5000), fit = std::vector<float>(5000), tm = std::vector<float>(5000);
    explicit Lags(float dt = 0.01f) {
        for (int t = 0; t < 5000; ++t) tm[std::size_t(t)] = float(t) * dt;
    }
    pxmeas::QuadratLagTables Tables() { return {msd.data(), dlat.data(), av.data(), n.data(), fit.data()}; }
};

// Tracks of hand-made points (µm), each a pair of position rows.
struct Walks {
    // The x and y rows are kept here so the MapTrack views built by View point into storage that
    // outlives them.
    std::vector<std::vector<float>> xs, ys;
    void Add(std::vector<float> x, std::vector<float> y) {
        xs.push_back(std::move(x));
        ys.push_back(std::move(y));
    }
    // A track of n points zig-zagging by ±d µm around (x0, y0).
    void ZigZag(int n, float x0, float y0, float d) {
        // x alternates between x0 and x0 + d, so odd lags move by d and even lags by 0. y stays
        // fixed.
        std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n), y0);
        for (int i = 0; i < n; ++i) x[std::size_t(i)] = x0 + (i % 2 ? d : 0.0f);
        Add(x, y);
    }
    std::vector<pxmeas::MapTrack> View() const {
        std::vector<pxmeas::MapTrack> v;
        for (std::size_t k = 0; k < xs.size(); ++k)
            v.push_back({0, int(xs[k].size()), xs[k].data(), ys[k].data(), nullptr});
        return v;
    }
};

// Frame size is in pixels. tm_s points into the Lags object, which must outlive the settings.
pxmeas::QuadratSettings Settings(const Lags& l, int minPieces, int w = 512, int h = 512) {
    pxmeas::QuadratSettings s;
    s.minPieces = minPieces;
    s.sizeX = w;
    s.sizeY = h;
    s.tm_s = l.tm.data();
    return s;
}

}   // namespace

// 25 is ⌊51.2 µm / 2 µm⌋ for a 512-pixel frame at 0.1 µm. 21 is one more than 2 / 0.1 = 20.
TEST(Quadrats, GridPiecesAndTheirLimits) {
    const pxmeas::QuadratGrid g = pxmeas::MakeQuadratGrid(512, 512, 0.1, 2);
    EXPECT_EQ(g.side_px, 21);
    EXPECT_EQ(g.cols, 25);
    EXPECT_EQ(g.rows, 25);
    // Quadrat (0, 0) spans 0 .. 2.1 µm. A 10-point run is no piece; an 11-point one is; a track that
    // leaves and comes back gives two pieces; points on an edge are inside no quadrat.
    Walks w;
    w.ZigZag(10, 1, 1, 0.05f);
    w.ZigZag(11, 1, 1, 0.05f);
    // Points 11..13 fall in quadrat (1, 0). The 11 points before and the 16 after make two pieces
    // in quadrat 0, while the 3 between are too few, so quadrat 1 stays empty.
    std::vector<float> x(30, 1.0f), y(30, 1.0f);
    for (int i = 11; i < 14; ++i) x[std::size_t(i)] = 3.0f;   // quadrat (1, 0)
    w.Add(x, y);
    // x = 0 lies on a quadrat edge, so this track gives no piece.
    w.Add(std::vector<float>(20, 0.0f), std::vector<float>(20, 1.0f));
    const auto p = pxmeas::CutPieces(w.View(), g);
    ASSERT_EQ(p[0].size(), 3u);
    EXPECT_EQ(p[0][0].track, 1);
    EXPECT_EQ(p[0][0].len, 11);
    EXPECT_EQ(p[0][1].track, 2);
    EXPECT_EQ(p[0][1].first, 0);
    EXPECT_EQ(p[0][1].len, 11);
    EXPECT_EQ(p[0][2].first, 14);
    EXPECT_EQ(p[0][2].len, 16);
    EXPECT_TRUE(p[1].empty());
}

// Quadrat 1 has 2 pieces against a minimum of 3. Quadrat 2 sits at x = 5 µm, which is column 2
// because 5 / 2.1 is 2.38.
TEST(Quadrats, DlatNeedsPiecesLagsAndASpreadOfLagTimes) {
    const pxmeas::QuadratGrid g = pxmeas::MakeQuadratGrid(512, 512, 0.1, 2);
    Lags l;
    Walks w;
    for (int k = 0; k < 3; ++k) {   // quadrat 0: 3 pieces of a straight walk, MSD grows as lag²
        std::vector<float> x(11), y(11, 1.0f);
        for (int i = 0; i < 11; ++i) x[std::size_t(i)] = 0.5f + 0.01f * float(i);
        w.Add(x, y);
    }
    for (int k = 0; k < 2; ++k) w.ZigZag(40, 3, 1, 0.1f);   // quadrat 1: 2 pieces, L = 0
    for (int k = 0; k < 3; ++k) w.ZigZag(11, 5, 1, 0.1f);   // quadrat 2: falling MSD, negative slope
    const auto tracks = w.View();
    pxmeas::QuadratResult r = pxmeas::QuadratMobility(tracks, g, Settings(l, 3), l.Tables());
    EXPECT_EQ(r.pieces[0], 3);
    EXPECT_GT(r.dlat[0], 0.0f);
    EXPECT_EQ(r.pieces[1], 2);
    EXPECT_EQ(r.dlat[1], 0.0f);
    EXPECT_EQ(r.dlat[2], pxmeas::kNegativeDlat);
    EXPECT_EQ(l.n[4], 0.0f);   // the last quadrat's (empty) tables stay

    // The image is seeded with 9 so that every pixel must be written. Quadrat values become ⌊1000
    // × Dlat⌋.
    std::vector<std::uint16_t> img(512 * 512, 9);
    pxmeas::QuadratImage(r, 512, 512, img.data());
    EXPECT_EQ(img[0], std::uint16_t(std::floor(1000.0 * r.dlat[0])));
    EXPECT_EQ(img[2 * 21 + 5], 0);   // 0.00001 µm²/s
    EXPECT_EQ(img[511 + 511 * 512], 0);
    // A line is written for each quadrat with enough pieces. It starts with Dlat cut to four
    // decimals and its piece count, and ends with 0 0 or 2 0, matching the column and row of
    // quadrats 0 and 2. Quadrat 2's negative marker prints as 0, and quadrat 1 gets no line. The
    // arguments 5 and 3 appear in the header.
    const std::string t = pxmeas::QuadratTableText(r, 5, 3);
    const std::string d0 = FloatToStr(std::floor(double(r.dlat[0]) * 10000) / 10000);
    EXPECT_EQ(t, "Fitted Dlat (areaSize 5X5um2), min N tracks >=3\n" + d0 +
                     "\t3\t0.0\t3\t0.0\t0.0\t0.0\t10.0\t10.0\t0\t0\n0\t3\t0.0\t3\t0.0\t0.0\t0.0\t10.0\t10.0\t2\t0\n");

    // Fewer pieces than the minimum: 0 and no line.
    r = pxmeas::QuadratMobility(tracks, g, Settings(l, 4), l.Tables());
    EXPECT_EQ(r.dlat[0], 0.0f);
    EXPECT_EQ(pxmeas::QuadratTableText(r, 5, 4), "Fitted Dlat (areaSize 5X5um2), min N tracks >=4\n");

    // Lag times without spread (a record whose frame times are all 0): every quadrat 0.
    std::vector<float> zero(100, 0.0f);
    // Rewrites l.tm from frame times that are all zero. The minimum of 1 piece rules out too few
    // pieces as the cause of the zeros that follow.
    pxmeas::MeanIntervalLagTimes(zero.data(), 100, l.tm.data());
    r = pxmeas::QuadratMobility(tracks, g, Settings(l, 1), l.Tables());
    for (float d : r.dlat) EXPECT_EQ(d, 0.0f);
}

// The last column's centre is 24 × 21 + 10 = 514. The tracks at 50.5 µm by 51 µm fall in the last
// quadrat. It fits without a mask but must give 0 under a mask of all ones.
TEST(Quadrats, MaskAtTheGridEdgeAndSmallQuadrats) {
    // 2 µm quadrats at 0.1 µm: the last column's centre (514) lies outside the 512-pixel frame.
    const pxmeas::QuadratGrid g = pxmeas::MakeQuadratGrid(512, 512, 0.1, 2);
    Lags l;
    Walks w;
    for (int k = 0; k < 3; ++k) {
        std::vector<float> x(11), y(11, 51.0f);
        for (int i = 0; i < 11; ++i) x[std::size_t(i)] = 50.5f + 0.01f * float(i * i);
        w.Add(x, y);
    }
    std::vector<std::uint16_t> mask(512 * 512, 1);
    pxmeas::QuadratSettings s = Settings(l, 1);
    pxmeas::QuadratResult r = pxmeas::QuadratMobility(w.View(), g, s, l.Tables());
    const int last = g.Count() - 1;
    EXPECT_EQ(r.pieces[std::size_t(last)], 3);
    EXPECT_GT(r.dlat[std::size_t(last)], 0.0f);
    s.mask = mask.data();
    r = pxmeas::QuadratMobility(w.View(), g, s, l.Tables());
    EXPECT_EQ(r.dlat[std::size_t(last)], 0.0f);

    // 0.5 µm quadrats: 102 × 102 quadrats, more than the 2001 of a fixed table.
    const pxmeas::QuadratGrid small = pxmeas::MakeQuadratGrid(512, 512, 0.1, 0.5);
    // 102 is ⌊51.2 / 0.5⌋. Quadrat 84 spans 50.4 to 51.0 µm, so the tracks at 50.45..50.55 by 50.8
    // µm fall in quadrat (84, 84).
    EXPECT_EQ(small.cols, 102);
    Walks v;
    for (int k = 0; k < 3; ++k) {
        std::vector<float> x(11), y(11, 50.8f);
        for (int i = 0; i < 11; ++i) x[std::size_t(i)] = 50.45f + 0.01f * float(i);
        v.Add(x, y);
    }
    r = pxmeas::QuadratMobility(v.View(), small, Settings(l, 1), l.Tables());
    EXPECT_GT(r.dlat[std::size_t(84 + 84 * 102)], 0.0f);   // 50.4 .. 51.0 µm
}

// Each axis steps with variance 2 D dt, so the MSD grows as 4 D t. The fixed seed 7 repeats the
// walks. Odd k start in quadrat 0 and even k in quadrat 1, 1.05 µm from its left edge. A step SD
// of 0.02 µm keeps the walks near their start.
TEST(Quadrats, RandomWalksOfKnownDiffusionGiveTheirDlat) {
    const double D = 0.02, dt = 0.01;   // µm²/s, s
    const pxmeas::QuadratGrid g = pxmeas::MakeQuadratGrid(512, 512, 0.1, 2);
    Lags l{float(dt)};
    Walks w;
    std::mt19937 rng(7);
    std::normal_distribution<double> step(0, std::sqrt(2 * D * dt));
    for (int k = 0; k < 2000; ++k) {
        const double cx = k % 2 ? 1.05 : 3.15;   // quadrats 0 and 1
        std::vector<float> x(100), y(100);
        double px = cx, py = 1.05;
        for (int i = 0; i < 100; ++i) {
            x[std::size_t(i)] = float(px);
            y[std::size_t(i)] = float(py);
            px += step(rng);
            py += step(rng);
        }
        w.Add(x, y);
    }
    const pxmeas::QuadratResult r = pxmeas::QuadratMobility(w.View(), g, Settings(l, 20), l.Tables());
    EXPECT_NEAR(r.dlat[0], D, 0.05 * D);
    EXPECT_NEAR(r.dlat[1], D, 0.05 * D);
}

// Radii are measured from (5, 5) with R = 7. Zero pixels are not counted: radius 3 averages only
// 2000 and 4000. Means come out in thousandths, so 1000 gives 1.0. lastRadius is the largest
// radius holding data.
TEST(Quadrats, RadialProfileLeavesOutTheCorners) {
    std::vector<float> map(10 * 10, 0.0f);
    map[5 + 5 * 10] = 1000;   // radius 0
    map[8 + 5 * 10] = 2000;   // radius 3
    map[5 + 8 * 10] = 4000;   // radius 3
    map[0] = 7000;            // ⌊7.07⌋ = 7 = R: past the tables
    const pxmeas::RadialProfile p = pxmeas::MobilityFromCenter(map.data(), 10, 10);
    ASSERT_EQ(p.R, 7);
    EXPECT_DOUBLE_EQ(p.meanDlat[0], 1.0);
    EXPECT_EQ(p.count[3], 2);
    EXPECT_DOUBLE_EQ(p.meanDlat[3], 3.0);
    EXPECT_EQ(p.lastRadius, 3);
}

// ---- the window ----

namespace {

class QuadratWindow : public Program {
protected:
    void SetUp() override { Start(); }
};

}   // namespace

// Sizes below 0.1 µm, above 100 µm or not a number are refused with a message and keep the default
// 2 µm. Both limits are accepted, and a cancelled input keeps the last, 100. Pending 0 confirms
// each queued message was used.
TEST_F(QuadratWindow, QuadratSizeDialogAndMessages) {
    TSpotForm& s = *SpotForm;
    for (const char* bad : {"0.05", "200", "x"}) {
        Host().ExpectInput(bad).ExpectMessage("Quadrat Size Out of Order (0.1-100µm)");
        s.QuadratSizeEditClick(nullptr);
    }
    EXPECT_EQ(s.quadratSizeUm, 2.0);
    EXPECT_EQ(std::string(s.QuadratSizeEdit->Caption), "Quadrat Size=2µm");
    for (const char* good : {"0.1", "100"}) {
        Host().ExpectInput(good);
        s.QuadratSizeEditClick(nullptr);
        EXPECT_EQ(std::string(s.QuadratSizeEdit->Caption), std::string("Quadrat Size=") + good + "µm");
    }
    Host().ExpectInputCancel();
    s.QuadratSizeEditClick(nullptr);
    EXPECT_EQ(s.quadratSizeUm, 100.0);
    s.UseMSDfitClick(nullptr);
    EXPECT_TRUE(s.UseMSDfit->Checked);

    Host().ExpectMessage("Data is NOT ready");
    s.CalcGridMobilityClick(nullptr);
    Host().ExpectMessage("Data in not Ready - Kdiff Map");
    s.MobilityFromCenterClick(nullptr);
    EXPECT_EQ(Host().Pending(), 0u);
}

// Three straight 11-point tracks at 0.5..0.6 µm by 1.0 µm lie in quadrat 0. minTrackLen 3 becomes
// the minimum in the header.
TEST_F(QuadratWindow, QuadratsIntoTheFrameAndTableWithASmallMask) {
    TSpotForm& s = *SpotForm;
    pxtest::SetCurrentFrame(64, 64, 5, 40);
    s.AllocBuf();
    ASSERT_TRUE(s.FrameArraysHeld());
    s.scaleUm = 0.1;
    s.minTrackLen = 3;
    for (int i = 0; i < 40; ++i) s.time[i] = 0.01f * float(i);
    for (int k = 0; k < 3; ++k) {
        SPOT& t = s.mSpot[std::size_t(k)];
        t.closed = t.good = true;
        t.first = 0;
        t.len = 11;
        for (int i = 0; i < 11; ++i) {
            t.cX[i] = 0.5f + 0.01f * float(i);
            t.cY[i] = 1.0f;
        }
    }
    s.mSpotNum = 3;
    s.tracksReady = true;
    // A mask loaded for another frame size is not in force.
    MainForm->maskLoaded = true;
    MainForm->BooleanMask->Checked = true;
    MainForm->maskSize = 16;
    MainForm->maskBuf = std::make_unique<WORD[]>(16);
    MainForm->scaleBarSize = 5;
    const std::string path = ::testing::TempDir() + "quadrats.txt";
    Host().ExpectSave(path);
    s.CalcGridMobilityClick(nullptr);
    // Pixels 0 and (20, 20) share quadrat 0, which is 21 pixels wide. Pixel 21 starts quadrat 1,
    // which holds no tracks.
    EXPECT_GT(MainForm->greenOutBuf[0], 0);
    EXPECT_EQ(MainForm->greenOutBuf[0], MainForm->greenOutBuf[20 + 20 * 64]);
    EXPECT_EQ(MainForm->greenOutBuf[21], 0);
    std::ifstream f(path);
    std::string header, line;
    std::getline(f, header);
    std::getline(f, line);
    EXPECT_EQ(header, "Fitted Dlat (areaSize 5X5um2), min N tracks >=3");
    EXPECT_NE(line.find("\t3\t0.0\t3\t0.0\t0.0\t0.0\t10.0\t10.0\t0\t0"), std::string::npos) << line;

    // The mobility map, then its profile in the left graph.
    MainForm->profWidth = 1;
    MainForm->printZoom = 1;
    s.ShowDiffMapClick(nullptr);
    s.MobilityFromCenterClick(nullptr);
    EXPECT_EQ(std::string(s.PxgraphLeft->axXlab), "Distance from the center (µm)");
    EXPECT_EQ(std::string(s.PxgraphLeft->axY1lab), "Data Points");
    EXPECT_TRUE(s.data_ready);
    // Point 3 of the profile lies at radius 3 pixels × 0.1 µm = 0.3 µm.
    EXPECT_FLOAT_EQ(s.leftData[0][3], 0.3f);
}
