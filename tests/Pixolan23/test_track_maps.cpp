// Maps from the tracking window's tracks (mobility, velocity, density, spot and track maps), their
// overlay options and the two text exports, on hand-made tracks at 100 nm per pixel.
#include <cmath>
#include <cstring>
#include <random>
#include <fstream>
#include <sstream>

#include "PixolanTestSupport.h"
#include "TestDisk.h"
#include "main.h"
#include "measures/TrackMaps.h"
#include "measures/TrackMeasures.h"
#include "spot.h"

using pxtest::Program;

namespace {

// Every map and buffer in this file covers a 64 × 48 pixel frame.
constexpr int kW = 64, kH = 48;

// Tracks built point by point (µm), frames 0.1 s apart.
struct Tracks {
    // Each track has one vector of x, one of y (in µm) and one of intensity, all the same length.
    std::vector<std::vector<float>> xs, ys, is;
    // A time table of 10000 entries, 0.1 s apart.
    std::vector<float> time = std::vector<float>(10000);
    Tracks() {
        for (int i = 0; i < 10000; ++i) time[std::size_t(i)] = 0.1f * float(i);
    }
    // Unless given, every point of the track gets intensity 100.
    void Add(const std::vector<float>& x, const std::vector<float>& y, float intens = 100) {
        xs.push_back(x);
        ys.push_back(y);
        is.emplace_back(x.size(), intens);
    }
    // Each view starts at frame 0, spans the whole track and points into this object's vectors, so
    // the Tracks object must outlive the views.
    std::vector<pxmeas::MapTrack> View() const {
        std::vector<pxmeas::MapTrack> v;
        for (std::size_t k = 0; k < xs.size(); ++k)
            v.push_back({0, int(xs[k].size()), xs[k].data(), ys[k].data(), is[k].data()});
        return v;
    }
    // 10 pixels per µm, which is 100 nm per pixel: a point at 0.105 µm falls at 1.05 pixels.
    pxmeas::MapFrame Frame() const { return {kW, kH, 10.0, time.data(), 10000}; }
};

// Returns n values starting at x0, each `step` larger than the last.
std::vector<float> Line(int n, float x0, float step) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[std::size_t(i)] = x0 + step * float(i);
    return v;
}

// Two float maps and one 16-bit output image, all indexed row by row as x + y·kW.
struct Buffers {
    std::vector<float> a = std::vector<float>(kW * kH), b = std::vector<float>(kW * kH);
    std::vector<std::uint16_t> out = std::vector<std::uint16_t>(kW * kH);
    float A(int x, int y) const { return a[std::size_t(x + y * kW)]; }
    float B(int x, int y) const { return b[std::size_t(x + y * kW)]; }
    std::uint16_t Out(int x, int y) const { return out[std::size_t(x + y * kW)]; }
};

}   // namespace

// The second parameter is the minimum point count N. Each track lies on the row equal to its
// length, with steps of 0.1 µm, or 0.11 µm for odd lengths.
TEST(TrackMaps, MobilityMapWindowsLengthsAndMinimumCount) {
    // Tracks moving 1 pixel per frame along their own rows (x at pixel centres +0.05 px), N = 1.
    Tracks t;
    for (int len : {8, 9, 10, 11})
        t.Add(Line(len, 0.105f, 0.1f + 0.01f * float(len % 2)),
              std::vector<float>(std::size_t(len), 0.1f * float(len) + 0.005f));
    Buffers m;
    pxmeas::MobilityMap(t.View(), t.Frame(), {0, 1}, m.a.data(), m.b.data());
    // Tracks of 8, 9 and 10 points leave their rows empty.
    for (int len : {8, 9, 10})
        for (int x = 0; x < kW; ++x) EXPECT_EQ(m.B(x, len), 0.0f) << len;
    // 11 points: one window value, D = growth / (12 dT), dT = span / len, for every point.
    const auto& x11 = t.xs[3];
    const auto& y11 = t.ys[3];
    // dT = (1.0 − 0) / 11 ≈ 0.0909 s. The ×1000 scale matches what the map stores.
    const float dT = (t.time[10] - t.time[0]) / 11;
    const float D = pxmeas::MsdGrowth(x11.data(), y11.data(), 10, 4) / (12 * dT) * 1000;
    ASSERT_GT(D, 0.0f);
    int hit = 0;
    for (int x = 0; x < kW; ++x)
        if (m.B(x, 11) > 0) {
            ++hit;
            EXPECT_FLOAT_EQ(m.A(x, 11), D);
        }
    // The single window value reaches each of the 11 pixels the track crosses.
    EXPECT_EQ(hit, 11);

    // N = 3: a pixel with two points shows nothing, one with three shows the mean.
    Tracks u;
    // Row 10 receives two points at pixel 5 (0.505 µm), three at pixel 7 (0.705 µm), and the rest
    // from 2.0 µm onwards, which is pixel 20 and beyond.
    std::vector<float> xs(20), ys(20, 1.005f);
    for (int i = 0; i < 20; ++i)
        xs[std::size_t(i)] = i < 2   ? 0.505f + 0.001f * float(i)
                             : i < 5 ? 0.705f + 0.001f * float(i)
                                     : 1.5f + 0.1f * float(i);
    u.Add(xs, ys);
    pxmeas::MobilityMap(u.View(), u.Frame(), {0, 3}, m.a.data(), m.b.data());
    // B counts the points in a pixel, while A stays 0 wherever the count is below N = 3.
    EXPECT_EQ(m.B(5, 10), 2.0f);
    EXPECT_EQ(m.A(5, 10), 0.0f);
    EXPECT_EQ(m.B(7, 10), 3.0f);
    EXPECT_GT(m.A(7, 10), 0.0f);
}

TEST(TrackMaps, VelocityMapLeavesRowAndColumnZeroAndDensityStopsAt50000) {
    Tracks t;
    t.Add(Line(12, 0.105f, 0.1f), std::vector<float>(12, 0.005f));   // along row 0
    t.Add(std::vector<float>(12, 0.005f), Line(12, 0.105f, 0.1f));   // along column 0
    t.Add(Line(12, 0.505f, 0.1f), std::vector<float>(12, 2.005f));   // row 20
    Buffers m;
    // The third track runs from pixel 5 to pixel 16 on row 20 at 0.1 µm per 0.1 s, which is 1
    // µm/s.
    pxmeas::VelocityMap(t.View(), t.Frame(), {0, 1}, 1, m.a.data(), m.b.data(), m.out.data());
    for (int x = 0; x < kW; ++x) EXPECT_EQ(m.Out(x, 0), 0) << x;
    for (int y = 0; y < kH; ++y) EXPECT_EQ(m.Out(0, y), 0) << y;
    EXPECT_NEAR(m.Out(5, 20), 100, 1);   // 1 µm/s × 100, truncated
    EXPECT_GT(m.Out(15, 20), 0);
    EXPECT_EQ(m.Out(16, 20), 0);   // the last point starts no step

    // Five tracks of 10000 points all on pixel (10, 10), plus one 9999-point track on (20, 10).
    Tracks d;
    for (int k = 0; k < 5; ++k) d.Add(std::vector<float>(10000, 1.005f), std::vector<float>(10000, 1.005f));
    d.Add(std::vector<float>(9999, 2.005f), std::vector<float>(9999, 1.005f));
    std::vector<pxmeas::MapTrack> v = d.View();
    // The copies share the last track's vectors.
    for (int k = 1; k < 5; ++k) v.push_back(v[5]);   // 5 × 9999 = 49,995 points at (20, 10)
    pxmeas::DensityMap(v, d.Frame(), 0, m.a.data(), m.b.data(), m.out.data());
    // At 50000 points the output pixel is 0, while 49995 is still shown.
    EXPECT_EQ(m.A(10, 10), 50000.0f);
    EXPECT_EQ(m.Out(10, 10), 0);
    EXPECT_EQ(m.Out(20, 10), 49995);
    // The track map shows the counts of the last map.
    pxmeas::TrackMapImage(m.b.data(), kW * kH, m.out.data());
    EXPECT_EQ(m.Out(10, 10), 50000);
    EXPECT_EQ(m.Out(20, 10), 49995);
}

TEST(TrackMaps, SpotMapRendersGaussiansAndSkipsPointsWithoutIntensity) {
    Tracks t;
    t.Add({2.05f}, {1.05f}, 4);
    t.Add({4.05f}, {1.05f}, 0);
    t.Add({5.05f}, {1.05f}, -3);
    Buffers m;
    // 2400 / 240 = 10 pixels. Each point's width is sigma / √I, so intensity 4 gives a width of 5.
    const double sigma = 2400.0 / (100 * 2.4);   // 10 pixels
    pxmeas::SpotMapImage(t.View(), t.Frame(), sigma, m.a.data(), m.b.data(), m.out.data());
    const double w = sigma / 2;
    // The centre pixel (20, 10) has offset 0, giving 0.2 × 4 = 0.8. Pixel (23, 12) is at offsets 3
    // and 2.
    EXPECT_NEAR(m.A(20, 10), 0.8, 1e-6);
    EXPECT_NEAR(m.A(23, 12), 0.8 * std::exp(-(9.0 + 4.0) / (2 * w * w)), 1e-6);
    EXPECT_EQ(m.A(30, 10), 0.0f);   // outside the ±10 box
    EXPECT_EQ(m.A(41, 10), 0.0f);   // the points of intensity 0 and below add nothing
    EXPECT_EQ(m.A(50, 10), 0.0f);
    for (float v : m.a) EXPECT_TRUE(std::isfinite(v));

    Tracks b;
    // Intensity 10000 gives a width of 0.1 pixel, so only the centre is lit, with 0.2 × 10000 =
    // 2000.
    b.Add({2.05f}, {1.05f}, 10000);   // width 0.1 px: the centre pixel only
    pxmeas::SpotMapImage(b.View(), b.Frame(), sigma, m.a.data(), m.b.data(), m.out.data());
    EXPECT_EQ(m.Out(20, 10), 2000);
}

// Every term goes into the map as the float nearest 0.2 I exp(-(dx² + dy²) / (2 w²)): the map equals the
// literal sum over each point's box taken in long double, point by point, bit for bit. Narrow and wide
// spots, repeated and changing intensities, points inside and near the edges of the frame.
TEST(TrackMaps, SpotMapTermsAreTheNearestFloats) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    // Widths from well below one pixel up to 12. Positions range from −5 to 70 pixels, so some
    // boxes are clipped at the frame edges.
    for (double sigma : {0.3, 250.0 / 240, 3.0, 12.0}) {
        Tracks t;
        for (int k = 0; k < 40; ++k) {
            std::vector<float> x, y, in;
            // Intensities are spread evenly on a log scale between 1 and 5000.
            double px = -0.5 + 7.5 * u(rng), py = -0.5 + 5.5 * u(rng), I = std::exp(u(rng) * std::log(5000.0));
            for (int i = 0; i < 120; ++i) {
                x.push_back(float(px));
                y.push_back(float(py));
                in.push_back(float(I));
                px += 0.05 * (u(rng) - 0.5);
                py += 0.05 * (u(rng) - 0.5);
                if (u(rng) < 0.3) I = std::exp(u(rng) * std::log(5000.0));   // else the same intensity again
            }
            t.Add(x, y);
            // Replaces the constant intensities from Add with the per-point values.
            t.is.back() = in;
        }
        Buffers m;
        pxmeas::SpotMapImage(t.View(), t.Frame(), sigma, m.a.data(), m.b.data(), m.out.data());
        std::vector<float> ref(kW * kH, 0.0f);
        for (std::size_t k = 0; k < t.xs.size(); ++k)
            for (std::size_t i = 0; i < t.xs[k].size(); ++i) {
                const double cx = double(t.xs[k][i]) * 10, cy = double(t.ys[k][i]) * 10, I = t.is[k][i];
                const long double w = sigma / std::sqrt(I);
                // The box runs from int(c − 10), raised to 0, up to int(c + 10) exclusive, lowered
                // to the frame size.
                for (int y = std::max(int(cy - 10), 0); y < std::min(int(cy + 10), kH); ++y)
                    for (int x = std::max(int(cx - 10), 0); x < std::min(int(cx + 10), kW); ++x) {
                        const long double dx = x - cx + 0.5L, dy = y - cy + 0.5L;
                        // Each term is rounded to float before it is added, in point order, so the
                        // bitwise comparison below can hold.
                        ref[std::size_t(x + y * kW)] += float(0.2L * I * std::exp(-(dx * dx + dy * dy) / (2 * w * w)));
                    }
            }
        int differ = 0, lit = 0;
        for (std::size_t i = 0; i < ref.size(); ++i) {
            differ += std::memcmp(&ref[i], &m.a[i], sizeof(float)) != 0;
            lit += m.out[i] > 0;
            // The output image is the truncated map value wherever it lies strictly between 0 and
            // 60000, and 0 elsewhere.
            EXPECT_EQ(m.out[i], ref[i] > 0 && ref[i] < 60000 ? std::uint16_t(ref[i]) : 0);
        }
        EXPECT_EQ(differ, 0) << "sigma " << sigma;
        EXPECT_GT(lit, 50);
    }
}

// Three of the 30 points are bad: an x that is NaN, an x of 1e30 and a y of −1e30.
TEST(TrackMaps, PointsThatAreNotFiniteOrFarOutsideAddNothing) {
    Tracks t;
    std::vector<float> x = Line(30, 1.005f, 0.1f), y(30, 1.005f);
    x[5] = NAN;
    x[12] = 1e30f;
    y[20] = -1e30f;
    t.Add(x, y, 50);
    Buffers m;
    const auto frame = t.Frame();
    pxmeas::DensityMap(t.View(), frame, 0, m.a.data(), m.b.data(), m.out.data());
    float sum = 0;
    for (float v : m.b) sum += v;
    // Only the 27 good points are counted.
    EXPECT_EQ(sum, 27.0f);
    for (int R : {0, 3}) {
        pxmeas::MobilityMap(t.View(), frame, {R, 1}, m.a.data(), m.b.data());
        for (float v : m.a) EXPECT_TRUE(std::isfinite(v));
        pxmeas::VelocityMap(t.View(), frame, {R, 1}, 1, m.a.data(), m.b.data(), m.out.data());
        for (float v : m.a) EXPECT_TRUE(std::isfinite(v));
    }
    pxmeas::SpotMapImage(t.View(), frame, 1.0, m.a.data(), m.b.data(), m.out.data());
    for (float v : m.a) EXPECT_TRUE(std::isfinite(v));
}

TEST(TrackMaps, ExportTextsByteForByte) {
    const pxmeas::SpotMapEntry dots[] = {{3, 123.456f, 1.23456f, -0.98765f}, {4, 7.0f, 0.5f, 2.0f}};
    // Values are cut, not rounded: 123.456 is written as 123.4, 1.23456 as 1.234 and −0.98765 as
    // −0.987.
    EXPECT_EQ(pxmeas::SpotMapText(dots, 2), "FrNum\tInt(c/pix)\tX(µm)\tY(µm)\n3\t123.4\t1.234\t-0.987\n4\t7\t0.5\t2\n");
    std::vector<float> h(300, 0.0f);
    h[0] = 5.55f;
    h[1] = 2.0f;
    h[2] = 7.0f;   // highest bin: not written
    h[100] = 1e-8f;
    h[200] = 3.0f;
    h[250] = 0.5f;
    // The histogram is read as 3 rows of 100 bins. Row 1 holds only 1e-8 and is written as its
    // number alone, while row 2 carries 3 followed by 49 zeros.
    std::string want = "Intensity_Distribution\n0\t5.5\t2\n1\n2\t3";
    for (int b = 1; b < 50; ++b) want += "\t0";
    want += "\n";
    EXPECT_EQ(pxmeas::IntensityHistogramText(h.data(), 3), want);
}

// ---- the window ----

namespace {

class TrackMapsWindow : public Program {
protected:
    // Builds a 64 × 48 frame of 40 frames, allocates the spot arrays, steps time by 0.1 s and sets
    // the print and velocity scales to 1.
    void SetUp() override {
        Start();
        pxtest::SetCurrentFrame(kW, kH, 7, 40);
        SpotForm->AllocBuf();
        ASSERT_TRUE(SpotForm->FrameArraysHeld());
        for (int i = 0; i < 40; ++i) SpotForm->time[i] = 0.1f * float(i);
        MainForm->profWidth = 1;
        MainForm->printZoom = 1;
        MainForm->velStep = 1;
    }
    // Fills slot k as a closed, good track with intensity 100 on a straight path from frame
    // `first`, and extends mSpotNum to cover k.
    SPOT& Put(int k, int first, int len, float x0, float y0, float vx, float vy) {
        SPOT& s = SpotForm->mSpot[std::size_t(k)];
        s.closed = s.good = true;
        s.first = first;
        s.len = len;
        for (int i = 0; i < len; ++i) {
            s.spInt[first + i] = 100;
            s.cX[first + i] = x0 + vx * float(i);
            s.cY[first + i] = y0 + vy * float(i);
        }
        SpotForm->mSpotNum = std::max(SpotForm->mSpotNum, k + 1);
        return s;
    }
    // The maps are drawn into the main window's output buffer.
    WORD Pix(int x, int y) { return MainForm->greenOutBuf[std::size_t(x + y * kW)]; }
    std::string Read(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

}   // namespace

TEST_F(TrackMapsWindow, MobilityMapClipsLargeValuesAndShowsTheArea) {
    TSpotForm& s = *SpotForm;
    Put(0, 0, 11, 1.005f, 2.005f, 0.1f, 0);   // pixels 10 .. 20 of row 20
    // Time steps of 0.0001 s push D × 1000 to 137,500, which is clipped to 65535.
    for (int i = 0; i < 11; ++i) s.time[i] = 0.0001f * float(i);
    EXPECT_FALSE(s.diffMapReady);
    s.ShowDiffMapClick(nullptr);
    EXPECT_TRUE(s.diffMapReady);
    EXPECT_EQ(Pix(10, 20), 65535);   // D × 1000 = 137,500
    EXPECT_EQ(Pix(20, 20), 65535);
    EXPECT_EQ(Pix(0, 0), 0);
    EXPECT_EQ(std::string(s.StatBar->Panels->Items[0]->Text), "TracksArea=0.1µm2");   // 10 pixels of 0.01 µm²
    // The track map shows one point per pixel.
    s.TrackMapClick(nullptr);
    EXPECT_EQ(Pix(10, 20), 1);

    s.ShowDensityMapClick(nullptr);
    EXPECT_EQ(Pix(10, 20), 1);
    s.mSpot[0].good = false;   // only closed and good tracks count
    s.ShowDensityMapClick(nullptr);
    EXPECT_EQ(Pix(10, 20), 0);
}

// Switching one track view on switches the other off. Clicking the active view again leaves both
// off.
TEST_F(TrackMapsWindow, StaticTracksAndTracksInTimeExcludeEachOther) {
    TSpotForm& s = *SpotForm;
    s.ShowTracksClick(nullptr);
    EXPECT_TRUE(s.ShowTracks->Checked);
    s.TracksInTimeClick(nullptr);
    EXPECT_TRUE(s.TracksInTime->Checked);
    EXPECT_FALSE(s.ShowTracks->Checked);
    s.TracksInTimeClick(nullptr);
    EXPECT_FALSE(s.TracksInTime->Checked);
    EXPECT_FALSE(s.ShowTracks->Checked);
    s.ShowTracksClick(nullptr);
    s.ShowTracksClick(nullptr);
    EXPECT_FALSE(s.ShowTracks->Checked);
    EXPECT_FALSE(s.TracksInTime->Checked);
    for (TMenuItem* it : {s.TrackNumbers, s.SpotMap, s.TwoColorTracks, s.IntensDistr}) {
        const bool was = it->Checked;
        it->Click();
        EXPECT_NE(bool(it->Checked), was);
    }
}

TEST_F(TrackMapsWindow, ExportsWriteTheirTablesAndReportAFullDisk) {
    TSpotForm& s = *SpotForm;
    const std::string dir = ::testing::TempDir();
    // 55.55 is written as 55.5 and 1.0009 as 1.
    s.dot[0] = {true, 2, 55.55f, 1.0009f, 2.5f};
    s.spotsInMap = 1;
    Host().ExpectSave(dir + "spots.txt");
    s.SaveSpotsInMapClick(nullptr);
    EXPECT_EQ(Read(dir + "spots.txt"), "FrNum\tInt(c/pix)\tX(µm)\tY(µm)\n2\t55.5\t1\t2.5\n");

    s.intensDistr[0] = 3;
    s.intensDistr[1] = 1;
    Host().ExpectSave(dir + "hist.txt");
    s.SaveIntensityDistributionInRecordClick(nullptr);
    const std::string h = Read(dir + "hist.txt");
    EXPECT_EQ(h.substr(0, 28), "Intensity_Distribution\n0\t3\n1");

    // A file in a folder that does not exist cannot be opened, so the only effect is that message.
    Host().ExpectSave(dir + "nodir/hist.txt").ExpectMessage("Can not open file for writing");
    s.SaveIntensityDistributionInRecordClick(nullptr);
    {
        // While the size limit is in place, writes past 10 bytes fail and both exports report it.
        px::test::FileSizeLimit full(10);
        Host().ExpectSave(dir + "full1.txt").ExpectMessage("File Writing Error");
        s.SaveSpotsInMapClick(nullptr);
        Host().ExpectSave(dir + "full2.txt").ExpectMessage("File Writing Error");
        s.SaveIntensityDistributionInRecordClick(nullptr);
    }
    // Cancelling the save writes nothing. No scripted host answer may be left over.
    Host().ExpectSaveCancel();
    s.SaveSpotsInMapClick(nullptr);
    EXPECT_EQ(Host().Pending(), 0u);
}
