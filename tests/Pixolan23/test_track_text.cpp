// Text tables of the tracking window as plain data, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "writing/TrackText.h"

namespace {

// Track record with the fields these tests set: good and closed flags, first frame and length,
// pointers to per-frame intensity and position arrays indexed by absolute frame, and per-track
// values for the velocity and edge-distance tables.
struct Tr {
    bool good = true, closed = true;
    int first = 0, len = 0;
    float *spInt = nullptr, *cX = nullptr, *cY = nullptr;
    float averVel = 0, distToEdge = 0, Dlat = 0;
};
// Spot given to CurrentSpotsText, with a float intensity and whole-pixel coordinates.
struct Sp {
    float greenInt = 0;
    int x = 0, y = 0;
};

constexpr int kFrames = 10;

// Three tracks over per-frame arrays the fixture owns. The tracks in t point into this object's
// own g, x and y, so a copy of a Fixture would still point at the original's arrays.
struct Fixture {
    float g[3][kFrames]{}, x[3][kFrames]{}, y[3][kFrames]{};
    float time[kFrames]{};
    std::vector<Tr> t;
    Fixture() {
        for (int i = 0; i < kFrames; ++i) time[i] = 0.1f * float(i);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kFrames; ++i) {
                // Intensity is 100·(k+1) plus the frame: track 0 at frame 1 reads 101, and track 2
                // at frame 2 reads 302.
                g[k][i] = 100.0f * float(k + 1) + float(i);
                // Track 2 at frame 2 has x = 2 + 0.5·2 = 3 µm and y = 0.5 µm, as in the second
                // column group's first row.
                x[k][i] = float(k) + 0.5f * float(i);
                y[k][i] = 0.25f * float(i);
            }
        t.resize(3);
        for (int k = 0; k < 3; ++k) {
            t[k].spInt = g[k];
            t[k].cX = x[k];
            t[k].cY = y[k];
        }
        // Track 0 covers frames 1..3 and track 2 covers frames 2..6, so the columns below have 3
        // and 5 rows.
        t[0].first = 1;
        t[0].len = 3;
        t[1].first = 0;
        t[1].len = 8;
        t[1].closed = false;   // left out everywhere
        t[2].first = 2;
        t[2].len = 5;
    }
    std::string Text(pxwrite::TrackTextOptions o) {
        pxwrite::TextOut out;
        pxwrite::TrackedDataText(t.data(), int(t.size()), kFrames, time, o, out);
        return out.str();
    }
};

TEST(TrackText, ColumnsWithEveryOptionPadShorterTracks) {
    Fixture f;
    pxwrite::TrackTextOptions o;
    o.includeTime = o.columns = true;
    // There are two header groups because track 1 is not closed and only tracks 0 and 2 are
    // written.
    const std::string group = "Time(s)\tObj_X(um)\tobj_Y(um)\tIntens(c/p)\t";
    // Track 0 runs out after 3 rows, so its four cells are written as " \t" for the last two rows
    // of track 2.
    const std::string expected = group + group + "\n" +
                                 "0.1\t0.5\t0.25\t101\t0.2\t3\t0.5\t302\t\n"
                                 "0.2\t1\t0.5\t102\t0.3\t3.5\t0.75\t303\t\n"
                                 "0.3\t1.5\t0.75\t103\t0.4\t4\t1\t304\t\n"
                                 " \t \t \t \t0.5\t4.5\t1.25\t305\t\n"
                                 " \t \t \t \t0.6\t5\t1.5\t306\t\n";
    EXPECT_EQ(f.Text(o), expected);
    o.mode = pxwrite::TrackQuantities::Int;
    o.includeTime = false;
    EXPECT_EQ(f.Text(o), "Intens(c/p)\tIntens(c/p)\t\n101\t302\t\n102\t303\t\n103\t304\t\n \t305\t\n \t306\t\n");
}

TEST(TrackText, RowsLayoutAndPixelCoordinates) {
    Fixture f;
    f.t[2].good = false;
    f.x[0][1] = 1.23456f;
    pxwrite::TrackTextOptions o;
    o.mode = pxwrite::TrackQuantities::XY;
    o.pixels = true;
    o.xNmPix = 100;
    o.yNmPix = 50;
    // Pixel values are µm·1000 over nm per pixel. Track 0 frame 2 has x = 1 µm at 100 nm per
    // pixel, giving 10, and y = 0.5 µm at 50 nm per pixel, also giving 10. Track 2 is left out
    // because it is not good.
    EXPECT_EQ(f.Text(o), "obj_X(pix)\t12.345\t10\t15\nobj_Y(pix)\t5\t10\t15\n");
    o.pixels = false;
    o.includeTime = true;
    o.mode = pxwrite::TrackQuantities::IntXY;
    EXPECT_EQ(f.Text(o),
              "Time(s)\t0.1\t0.2\t0.3\nobj_X(um)\t1.235\t1\t1.5\nobj_Y(um)\t0.25\t0.5\t0.75\n"
              "Intens(c/p)\t101\t102\t103\n");
    // a position far outside the frame is written as it is
    f.x[0][1] = 3e7f;
    o.pixels = true;
    o.includeTime = false;
    o.mode = pxwrite::TrackQuantities::XY;
    EXPECT_EQ(f.Text(o).substr(0, 21), "obj_X(pix)\t300000000\t");
}

TEST(TrackText, NoTrackGivesAnEmptyLineOrAnEmptyFile) {
    Fixture f;
    for (auto& t : f.t) t.good = false;
    pxwrite::TrackTextOptions o;
    EXPECT_EQ(f.Text(o), "");
    o.columns = true;
    // With no track written, the rows layout writes nothing, while the columns layout still ends
    // its empty header line.
    EXPECT_EQ(f.Text(o), "\n");
    pxwrite::TextOut v, d;
    pxwrite::VelocityText(f.t.data(), 3, kFrames, v);
    pxwrite::EdgeDistanceDlatText(f.t.data(), 3, kFrames, d);
    EXPECT_EQ(v.str(), "Velocity(µm/s)\tTrack_Length\n");
    EXPECT_EQ(d.str(), "DistanceToEdge\tMobility(Dlat(µm2/s)\n");
}

TEST(TrackText, RoundingAndTruncation) {
    EXPECT_DOUBLE_EQ(pxwrite::RoundDecimals(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(pxwrite::RoundDecimals(-0.125, 2), -0.12);
    EXPECT_DOUBLE_EQ(pxwrite::RoundDecimals(-1.23456, 3), -1.235);
    Fixture f;
    f.t[0].averVel = 1.23456f;
    f.t[0].distToEdge = -2.0009f;
    f.t[0].Dlat = 0.0456789f;
    f.t[2].averVel = 7;
    pxwrite::TextOut v, d, s, dist;
    pxwrite::VelocityText(f.t.data(), 3, kFrames, v);
    // Only closed, good tracks get a row: track 1 is skipped. The velocity 1.23456 is written as
    // 1.234, and each row carries the track length.
    EXPECT_EQ(v.str(), "Velocity(µm/s)\tTrack_Length\n1.234\t3\n7\t5\n");
    // A count of 1 limits the table to track 0.
    pxwrite::EdgeDistanceDlatText(f.t.data(), 1, kFrames, d);
    EXPECT_EQ(d.str(), "DistanceToEdge\tMobility(Dlat(µm2/s)\n-2\t0.045\n");
    const Sp spots[2] = {{12.37f, 3, 4}, {-0.99f, -1, 200}};
    pxwrite::CurrentSpotsText(spots, 2, s);
    // Spot intensities keep one decimal: 12.37 gives 12.3 and -0.99 gives -0.9.
    EXPECT_EQ(s.str(), "Intensity\tX-coor\tY-coor\n12.3\t3\t4\n-0.9\t-1\t200\n");
    const float lx[2] = {12.37f, 5}, ly[2] = {3, 0.99f}, rx[1] = {0.1234f}, ry[1] = {17};
    // The first list is written as rows of (x, y) pairs, then a blank line, then the second list
    // under its own header.
    pxwrite::DistributionsText(lx, ly, 2, rx, ry, 1, dist);
    EXPECT_EQ(dist.str(),
              "Intensity_Distribution\n12.3\t3\n5\t0.9\n\nDistance/Dlat/velocity_Distributoin\n0.123\t17\n");
}

}   // namespace
