// Manual tracking: the measures, number text, tables and PXI records on plain data, and the window
// driven through the scripted host (opening, buttons, objects, timer, closing, files).
#include "PixolanTestSupport.h"
#include "../Pxi/PxiWords.h"
#include "PxgraphClass.h"
#include "TestDisk.h"
#include "measures/ManualTracks.h"
#include "tracking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using pxtest::TmpPath;
namespace t = px::test;

// Objects with their own tables of n frames, all -1.
struct Objects {
    // Gives each of count objects four tables of n floats (x, y, ang, spInt, in that order inside
    // tables), all -1, which these tests read as no point in that frame. Each object is active and
    // numbered by its index. The OBJ pointers aim into the inner vectors of tables, which are
    // never resized after this, so the pointers stay valid for the life of the Objects value.
    explicit Objects(int count, int n) : frames(n), tables(4 * count, std::vector<float>(n, -1.0f)), obj(count) {
        for (int i = 0; i < count; ++i) {
            obj[i].x = tables[4 * i].data();
            obj[i].y = tables[4 * i + 1].data();
            obj[i].ang = tables[4 * i + 2].data();
            obj[i].spInt = tables[4 * i + 3].data();
            obj[i].active = true;
            obj[i].num = i;
        }
    }
    // Sets one point in nanometres. Frame f must be below n, since nothing here checks it. A step
    // from 1000 to 2000 reads as 1 µm in the velocity tests.
    void Point(int i, int f, float xNm, float yNm) {
        obj[i].x[f] = xNm;
        obj[i].y[f] = yNm;
    }
    // The frame count n each table was built with.
    int frames;
    // Four tables per object: entries 4i to 4i+3 belong to object i.
    std::vector<std::vector<float>> tables;
    std::vector<OBJ> obj;
};

// Frame i is at i * dt seconds, so Times(4, 0.5) gives 0, 0.5, 1, 1.5.
std::vector<float> Times(int n, double dt = 1.0) {
    std::vector<float> t(n);
    for (int i = 0; i < n; ++i) t[i] = static_cast<float>(i * dt);
    return t;
}

}   // namespace

TEST(ManualMeasures, StepVelocitiesAveragesAndSpread) {
    Objects o(2, 10);
    const auto time = Times(10);
    // Object 0: steps of 1, 2 and 6 µm in 1 s; a point in column 0 in frame 5 breaks the next steps.
    o.Point(0, 0, 1000, 1000);
    o.Point(0, 1, 2000, 1000);
    o.Point(0, 2, 4000, 1000);
    o.Point(0, 3, 10000, 1000);
    o.Point(0, 5, 0, 3000);
    o.Point(0, 6, 2000, 3000);
    // Object 1, inactive: 4 µm/s into frame 1.
    o.Point(1, 0, 1000, 1000);
    o.Point(1, 1, 1000, 5000);
    o.obj[1].active = false;
    // Velocities go in rows of 10 frames, one row per object: vel[10 + 1] is object 1 at frame 1.
    std::vector<float> vel(103 * 10, 0.0f);
    // Object 0 steps 1, 2 and 6 µm in 1 s: mean 3, deviations 2, 1 and 3, so the mean absolute
    // deviation is 2. The inactive object still writes its 4 µm/s into its row but stays out of
    // the totals.
    const ManualTotals t = CalcManualVelocities(o.obj, time.data(), 6, vel.data(), 10);
    EXPECT_EQ(o.obj[0].numOfMes, 3);
    EXPECT_DOUBLE_EQ(o.obj[0].avVel, 3.0);
    EXPECT_DOUBLE_EQ(o.obj[0].velSD, 2.0);   // mean absolute deviation, not 2.16
    // Frame 4 of object 0 has no point, so no velocity ends there.
    EXPECT_EQ(vel[4], -1.0f);
    EXPECT_EQ(vel[6], -1.0f);   // from the point in column 0
    EXPECT_EQ(t.activeObjects, 1);
    EXPECT_EQ(t.measurements, 3);
    EXPECT_DOUBLE_EQ(t.averVel, 3.0);
    EXPECT_DOUBLE_EQ(t.averSD, 2.0);
    EXPECT_EQ(vel[10 + 1], 4.0f);

    // The inactive object's step counts only in the measurements row.
    std::vector<float> dist(5 * 10000, 0.0f);
    // Rows of 10000 bins: row 1 counts objects and row 2 counts steps. Only the active object
    // counts as an object, while all four steps, the inactive one's included, count as
    // measurements.
    const ManualDistribution d =
        CalcManualDistribution(o.obj, vel.data(), 10, 6, dist.data(), 10000, &TPxgraph::RoundTickDist);
    ASSERT_TRUE(d.ready);
    double objs = 0, steps = 0;
    for (int i = 0; i < d.bins; ++i) objs += dist[10000 + i], steps += dist[20000 + i];
    EXPECT_EQ(objs, 1);
    EXPECT_EQ(steps, 4);

    // Equal frame times give no velocity; points in frames 0, 1, 2 give two.
    Objects p(1, 5);
    // Frames 1 and 2 share time 1 here, so the step between them has no time to divide by and is
    // not counted.
    std::vector<float> same = {0, 1, 1, 2, 3};
    p.Point(0, 0, 1000, 1000);
    p.Point(0, 1, 2000, 1000);
    p.Point(0, 2, 3000, 1000);
    std::vector<float> v2(103 * 5);
    CalcManualVelocities(p.obj, time.data(), 3, v2.data(), 5);
    EXPECT_EQ(p.obj[0].numOfMes, 2);
    // The same points as the call above, against equal frame times, which leaves only the step
    // from frame 0 to frame 1.
    CalcManualVelocities(p.obj, same.data(), 3, v2.data(), 5);
    EXPECT_EQ(p.obj[0].numOfMes, 1);
}

TEST(ManualMeasures, OnePointPerObjectLeavesTheDistributionNotReady) {
    Objects o(2, 5);
    o.Point(0, 0, 1000, 1000);
    o.Point(1, 2, 1000, 1000);
    std::vector<float> vel(103 * 5), dist(5 * 10000);
    // With one point per object there is no step, hence no measurement and no distribution to
    // build.
    const ManualTotals t = CalcManualVelocities(o.obj, Times(5).data(), 2, vel.data(), 5);
    EXPECT_EQ(t.measurements, 0);
    EXPECT_FALSE(CalcManualDistribution(o.obj, vel.data(), 5, 2, dist.data(), 10000, &TPxgraph::RoundTickDist).ready);
}

TEST(ManualMeasures, NumberTextLabelsAndStatusLine) {
    // Rounding examples: 12.3456 becomes 12.35 and 1234.56 becomes 1235, while below 1 a single
    // digit is kept (0.456 becomes 0.5 and 0.0456 becomes 0.05). Large values switch to exponent
    // form.
    const std::vector<std::pair<double, String>> cases = {{0.00000005, "0"},    {0.96, "1"},        {-2.5, "-2.5"},
                                                          {123456, "1.235E+5"}, {12.3456, "12.35"}, {1234.56, "1235"},
                                                          {0.456, "0.5"},       {0.0456, "0.05"},   {1, "1"}};
    for (const auto& [v, s] : cases) EXPECT_EQ(FvalToStr(v), s) << v;
    // Labels truncate rather than round: 23.97 gives 23, not 24.
    EXPECT_EQ(ManualLabelValue(23.97), 23);
    EXPECT_DOUBLE_EQ(ManualLabelValue(12.345), 12.3);
    EXPECT_DOUBLE_EQ(ManualLabelValue(3.4567), 3.45);
    EXPECT_DOUBLE_EQ(ManualLabelValue(0.34567), 0.345);
    EXPECT_DOUBLE_EQ(ManualLabelValue(0.034567), 0.0345);
    // Aggregate order: 2 active objects, 7 measurements, averVel 1.23456 and SD 0.5. The line
    // shows averVel as 1.234, cut rather than rounded, and the current object 1 as cur=2.
    ManualTotals t{2, 7, 1.23456, 0.5};
    EXPECT_EQ(ManualStatusLine(1, t, 3), "cur=2 (2 selected of 3 objects) averVel.=1.234 µm/s SD=0.5 (7 measurements)");
    // Values beyond the int range and NaN stay in floating point.
    EXPECT_EQ(ManualLabelValue(1e30), 1e30);
    EXPECT_TRUE(std::isnan(ManualLabelValue(std::nan(""))));
    t.averVel = 1e30;
    t.averSD = std::nan("");
    EXPECT_NE(ManualStatusLine(0, t, 1).find("averVel.=1E30"), String::npos) << ManualStatusLine(0, t, 1);
    // 183 pixels hold 2 buttons of width 80 and 330 pixels hold 4. The window test below sizes its
    // client width from the same two numbers.
    EXPECT_EQ(ManualButtonsInRow(183, 80, 1), 2);
    EXPECT_EQ(ManualButtonsInRow(330, 80, 1), 4);
}

TEST(ManualTables, TextExportsByteForByte) {
    Objects o(3, 4);
    const auto time = Times(4, 0.5);
    o.Point(0, 0, 1000, 1000);
    o.Point(0, 1, 2000, 1000);
    o.Point(0, 2, 4000, 1000);
    o.Point(2, 1, 1000, 1000);
    o.Point(2, 2, 1000, 1500);
    o.obj[1].active = false;
    std::vector<float> vel(103 * 4);
    // Object 0 moves 1 µm and then 2 µm per 0.5 s, giving 2 and 4 µm/s, average 3 and SD 1. Object
    // 2 moves 0.5 µm in 0.5 s, giving 1. Three measurements in all.
    const ManualTotals t = CalcManualVelocities(o.obj, time.data(), 3, vel.data(), 4);
    // The inactive object 1 has no column, and columns carry 1-based numbers (Obj1, Obj3). The
    // last-frame argument 3 gives rows for the frames 1 to 3 at 0.5, 1 and 1.5 s. Frame 3 has no
    // velocity, so its row holds blanks.
    EXPECT_EQ(ManualVelocityTable(o.obj, vel.data(), 4, time.data(), 3, t),
              "Time Obj1\tObj3\t\n"
              "0.5 2  \n"
              "1 4 1 \n"
              "1.5   \n"
              "AverVel 3\t1\t\n"
              "SD 1\t0\t\n"
              "NofPoints 2\t1\t\n"
              "AverVelocity 2.333\n"
              "SD 0.7\n"
              "NumOfMeas 3\n");
    EXPECT_EQ(ManualObjectSummary(o.obj, t),
              "Time Obj1\tObj3\t\nAverVel 3\t1\t\nSD 1\t0\t\nNofPoints 2\t1\t\nSD 0.7\nNumOfMeas 3\n");
    // Positions are in µm, and a missing point shows as a single space. The argument 2 yields the
    // frames 0 to 2.
    EXPECT_EQ(ManualPositionsTable(o.obj, time.data(), 2),
              "Time;X1;Y1;X3;Y3;\n"
              "0;1;1; ; ;\n"
              "0.5;2;1;1;1;\n"
              "1;4;1;1;1.5;\n");
    // Three rows of stride 2: velocities, then object counts, then measurement counts.
    std::vector<float> dist = {0.5f, 1.5f, 1, 0, 2, 1};
    EXPECT_EQ(ManualDistributionTable(dist.data(), 2, 2),
              "Velocity NumOfObj NumOfMeasurements\n0.5\t1\t2\n1.5\t0\t1\n");
}

namespace {

using W = pxitest::Words;

// A 2016 record of manual tracks as the test builds it.
W& Rec2016(W& w, float sx, float sy, int first, const std::vector<float>& in, const std::vector<float>& x,
           const std::vector<float>& y) {
    // One record: the int 2016, then six floats (0, 0, sx, sy, the track length and the first
    // frame), then the in, x and y columns. A record of one point thus takes 4 + 24 + 12 = 40
    // bytes.
    w.I(2016).F(0).F(0).F(sx).F(sy).F(static_cast<float>(x.size())).F(static_cast<float>(first));
    for (float v : in) w.F(v);
    for (float v : x) w.F(v);
    for (float v : y) w.F(v);
    return w;
}

}   // namespace

TEST(ManualPxi, FirstRunOfEachActiveObjectInThe2016Layout) {
    Objects o(5, 15);
    // Object 4 has two runs, frames 3 to 7 and frames 10 to 12. Only the first run is encoded, and
    // the expected bytes below hold just those 5 points.
    for (int f = 3; f <= 7; ++f) o.Point(4, f, 1000.0f * f, 2000);
    for (int f = 10; f <= 12; ++f) o.Point(4, f, 500, 500);
    o.obj[4].spInt[5] = 77;
    // With objects 0, 2 and 3 inactive, only objects 1 and 4 give tracks. Object 1 gives an empty
    // track of length 0.
    o.obj[0].active = o.obj[2].active = o.obj[3].active = false;
    const auto tracks = ManualPxiTracks(o.obj, 15, 100, 200);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].len, 0);   // object 1: no point
    EXPECT_EQ(tracks[1].first, 3);
    EXPECT_EQ(tracks[1].len, 5);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(pxi::EncodeTracks(tracks, bytes), pxi::Status::Ok);
    W w;
    Rec2016(w, -0.01f, -0.005f, 0, {}, {}, {});
    // The x column is object 4's x in µm (3000 nm becomes 3). The in column carries the 77 set in
    // spInt[5] at the third position, frame 5.
    Rec2016(w, 30, 10, 3, {54, 54, 77, 54, 54}, {3, 4, 5, 6, 7}, {2, 2, 2, 2, 2});
    EXPECT_EQ(bytes, w.b);
}

TEST(ManualPxi, ReaderChecksTheWholeFileFirst) {
    const std::string path = TmpPath("manual_read.pxi");
    // The second argument is the record length in frames that each track's timing is checked
    // against. It defaults to 20.
    auto read = [&](const std::vector<std::uint8_t>& b, int lim = 20) {
        pxtest::WriteBytes(path, b);
        return ReadManualPxi(path, lim);
    };
    W ok;
    Rec2016(ok, 0, 0, 2, {5}, {1}, {1});
    Rec2016(ok, 0, 0, 0, {5, 6}, {1, 2}, {1, 2});
    ManualPxiFile r = read(ok.b);
    EXPECT_EQ(r.outcome, ManualPxiFile::Outcome::Read);
    EXPECT_EQ(r.tracks.size(), 2u);
    EXPECT_FALSE(r.truncated);
    // An empty file is read as a file with no tracks, not refused.
    EXPECT_EQ(read({}).outcome, ManualPxiFile::Outcome::Read);   // empty: no objects

    // A cut tail is dropped, the records before it kept.
    W cut = ok;
    Rec2016(cut, 0, 0, 0, {5, 6}, {1, 2}, {1, 2});
    // The third record loses its last 3 bytes. It is dropped and the two whole records before it
    // are kept.
    cut.b.resize(cut.b.size() - 3);
    EXPECT_EQ(read(cut.b).tracks.size(), 2u);

    // Refusals: 2022, foreign first word, out of range, hostile heads.
    EXPECT_EQ(read(W{}.I(2022).I(0).I(0).I(0).b).message, "Old type PXI file - Aborting");
    EXPECT_EQ(read(W{}.I(7).I(0).b).message, "Old type PXI file - Aborting");
    W far = ok;
    // First frame 18 plus 3 points runs past the 20 frames. The caption names the record by its
    // 0-based index 2. The tracks list is empty because nothing is kept once any record is
    // refused.
    Rec2016(far, 0, 0, 18, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    r = read(far.b);
    EXPECT_EQ(r.outcome, ManualPxiFile::Outcome::Refused);
    EXPECT_EQ(r.message, "ERROR track timing is outside record length - ABORT");
    EXPECT_EQ(r.caption, "2  first=18 len=3");
    EXPECT_TRUE(r.tracks.empty());
    // Each bad value is tried both as the length and as the first frame of an extra record after
    // two good ones.
    for (float bad : {std::nanf(""), 1e30f, -1.0f, static_cast<float>(0x7fffffff)}) {
        W h = ok;
        h.I(2016).F(0).F(0).F(0).F(0).F(bad).F(0);
        EXPECT_EQ(read(h.b).outcome, ManualPxiFile::Outcome::Refused) << bad;
        W g = ok;
        g.I(2016).F(0).F(0).F(0).F(0).F(1).F(bad);
        EXPECT_EQ(read(g.b).outcome, ManualPxiFile::Outcome::Refused) << bad;
    }

    // 101 tracks: the first 100 and the message; exactly 100 shows it too.
    W many;
    // Each record has one point and so takes 40 bytes.
    for (int i = 0; i < 101; ++i) Rec2016(many, 0, 0, 0, {1}, {1}, {1});
    r = read(many.b);
    EXPECT_EQ(r.tracks.size(), 100u);
    EXPECT_TRUE(r.truncated);
    // Cutting 40 bytes leaves exactly 100 whole records, which still sets truncated.
    many.b.resize(many.b.size() - 40);
    EXPECT_TRUE(read(many.b).truncated);

    // Older layout: refused per record above 0, timing message of its own.
    W old;
    // A file whose first word is not 2016 and whose first float is 0 is read in the older layout.
    old.F(0).F(0).F(0).F(12).F(7).F(1).F(2).F(9).F(0.05f).F(-0.05f);
    r = read(old.b);
    ASSERT_EQ(r.tracks.size(), 1u);
    float x, y;
    // With 100 and 100 as the last two numbers the point becomes (1300, 700), as the expectations
    // below state.
    ManualPointFromPxi(r.tracks[0], 0, 100, 100, x, y);
    EXPECT_FLOAT_EQ(x, 1250 + 50);
    EXPECT_FLOAT_EQ(y, 750 - 50);
    W oldFar;
    oldFar.F(-1).F(0).F(0).F(1).F(1).F(5).F(18);
    EXPECT_EQ(read(oldFar.b).message, "ERROR timing outside record length - ABORT");
}

namespace {

class ManualWindow : public pxtest::Program {
protected:
    // The program with a record of n frames (16 x 8 pixels, 100 nm, 40 ms apart) and the window open.
    void Open(int n = 6) {
        // The record has n frames of 16 x 8 pixels, and TrackingClick then opens the tracking
        // window on it.
        Start();
        OpenNamed(pxtest::WriteRecord("manual.pxv", n, 16, 8));
        MainForm->TrackingClick(nullptr);
    }
    TTrackForm& T() { return *TrackForm; }
    // A point of the current object clicked on the main image at image pixel (px, py), zoom 1.
    void ClickImage(int px, int py, TMouseButton b = mbLeft) {
        // Zoom 1 and no shift make window coordinates equal image pixels. As the velocity test
        // shows, each left click stores a point of the current object and moves to the next frame.
        MainForm->zoom = 1;
        MainForm->shX = MainForm->shY = 0;
        t::MouseDown(MainForm, px, py, b);
        t::MouseUp(MainForm, px, py, b);
    }
    void AddObjects(int n) {
        for (int i = 0; i < n; ++i) T().NewObjectClick(nullptr);
    }
};

}   // namespace

TEST_F(ManualWindow, OpeningALongRecordLimitsTheTablesTo2000Frames) {
    // The message is queued before opening, since the limit is reported while the window opens.
    Host().ExpectMessage("Too many frames in record - analysis will be limited to 2000 frames");
    Open(2500);
    EXPECT_EQ(T().frNumLim, 2000);
    // Row 0 of velData holds frame times, 40 ms apart, up to frame 1999 and 0 past the limit.
    EXPECT_FLOAT_EQ(T().velData[0][1999], 1999 * 0.04f);
    EXPECT_EQ(T().velData[0][2000], 0.0f);
    EXPECT_TRUE(MainForm->tracking);
    EXPECT_FALSE(MainForm->Tracking->Enabled);
    EXPECT_EQ(T().Caption(), "Pixolan - Manual Tracking");
    EXPECT_EQ(T().HelpContext, 10092);
    // A click on a frame beyond the tables stores nothing.
    AddObjects(1);
    // Frame 2100 lies beyond the 2000-frame tables, so the click must not store a point there.
    MainForm->frNum = 2100;
    const int before = T().lastFrame;
    ClickImage(3, 3);
    EXPECT_EQ(T().lastFrame, before);
}

// Laid out before it is first shown: 400 x 400 with the button panel and the two graph places, no
// scroll bar while the buttons fit.
TEST_F(ManualWindow, OpensLaidOut) {
    Start();
    EXPECT_FALSE(T().Visible);
    EXPECT_EQ(T().ClientWidth(), 400);
    EXPECT_EQ(T().ClientHeight(), 400);
    EXPECT_FALSE(T().ScrBar->Visible);
    OpenNamed(pxtest::WriteRecord("manual.pxv", 6, 16, 8));
    MainForm->TrackingClick(nullptr);
    px::test::ProcessMessages();
    EXPECT_TRUE(T().Visible);
    EXPECT_EQ(T().ClientWidth(), 400);
    EXPECT_FALSE(T().ScrBar->Visible);
    // The panel and the velocity graph take the upper half of the height left above the status
    // bar. The distribution graph starts at x 200, and the scroll bar sits at the right edge of
    // the left half.
    const int half = (400 - T().StBar->Height) / 2;
    EXPECT_EQ(T().panelHeight, half);
    EXPECT_EQ(T().PxgraphVel->bmpTop, half);
    EXPECT_EQ(T().PxgraphDist->bmpLeft, 200);
    EXPECT_EQ(T().ScrBar->Left, 200 - T().ScrBar->Width);
}

TEST_F(ManualWindow, ObjectsButtonsAndSelection) {
    Open();
    AddObjects(99);
    EXPECT_EQ(T().numOfObjects, 99);
    EXPECT_EQ(T().curObj, 98);
    // 99 objects is the limit here, so the 100th is refused with the message and the count stays
    // at 99.
    Host().ExpectMessage("Too many objects to track");
    T().NewObjectClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 99);

    // Graph selection with 12 objects.
    T().numOfObjects = 12;
    // Ten objects are graphed at a time, from firstToGraph to firstToGraph + 9. Current object 11
    // of 12 gives 2 to 11, and current object 3 gives 0 to 9.
    for (auto [cur, first] : std::vector<std::pair<int, int>>{{11, 2}, {3, 0}, {7, 2}}) {
        T().curObj = cur;
        T().SelectGraphs();
        EXPECT_EQ(T().firstToGraph, first) << cur;
        EXPECT_EQ(T().lastToGraph, first + 9) << cur;
    }

    // Rows: 5 objects need 3 rows at 2 a row, 7 need 2 at 4 a row.
    T().numOfObjects = 5;
    // This width gives 2 buttons a row, and 5 objects then need 3 rows. The 330 width gives 4 a
    // row, so 7 objects need 2 rows.
    T().ClientWidth = 2 * (183 + T().ScrBar->Width);
    T().FormResize(nullptr);
    EXPECT_EQ(T().btInRow, 2);
    EXPECT_EQ(T().numOfRows, 3);
    T().numOfObjects = 7;
    T().ClientWidth = 2 * (330 + T().ScrBar->Width);
    T().FormResize(nullptr);
    EXPECT_EQ(T().btInRow, 4);
    EXPECT_EQ(T().numOfRows, 2);
}

TEST_F(ManualWindow, APressInTheSquareTogglesActiveElsewhereOnlySelects) {
    Open();
    AddObjects(3);
    T().FormResize(nullptr);
    ASSERT_GE(T().btInRow, 2);
    T().newData = false;
    // Button rows start at x 0, 80 pixels per object, so x 130 falls on object 1 outside its
    // square. That press only selects, leaving active and newData as they were.
    t::MouseDown(&T(), 80 + 50, 10);   // object 1, outside its square
    t::MouseUp(&T(), 80 + 50, 10);
    EXPECT_EQ(T().curObj, 1);
    EXPECT_TRUE(T().obj[1].active);
    EXPECT_FALSE(T().newData);
    t::MouseDown(&T(), 80 + 10, 10);   // inside the square
    t::MouseUp(&T(), 80 + 10, 10);
    EXPECT_FALSE(T().obj[1].active);
    EXPECT_TRUE(T().newData);
    // The toggle removes object 1 from the active count, leaving 2 of 3.
    EXPECT_EQ(T().activeObjects, 2);
    T().TimerTimer(nullptr);
    // The timer writes the status, with the current object counted from 1.
    EXPECT_EQ(T().StBar->Panels->Items[0]->Text(),
              "cur=2 (2 selected of 3 objects)\naverVel.=0 µm/s SD=0 (0 measurements)");
}

// At its smallest (400 x 400) the window shows its status whole, in two lines, and the whole right
// axis title of the distribution graph ("Number of Measurements", longer than the plot is high).
TEST_F(ManualWindow, StatusAndRightAxisTitleAreWhole) {
    Open();
    AddObjects(2);
    ClickImage(2, 2);
    ClickImage(13, 7);
    T().FormResize(nullptr);
    ASSERT_EQ(T().ClientWidth, 400);
    T().TimerTimer(nullptr);
    const String status = T().StBar->Panels->Items[0]->Text();
    TBitmap probe;
    TCanvas* pc = probe.Canvas;
    pc->Font->Assign(T().StBar->Font);
    std::size_t from = 0;
    int lines = 0;
    // Splits the status at each newline. The test from <= size keeps the part after the last
    // newline, and end + 1 moves past the text so the loop ends.
    for (; from <= status.size(); ++lines) {
        const std::size_t end = std::min(status.find('\n', from), status.size());
        const String line = status.substr(from, end - from);
        EXPECT_LE(pc->TextWidth(line), T().StBar->Width - 8) << line;   // the panel's frame and margins
        from = end + 1;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_GE(T().StBar->Height, lines * pc->TextHeight("Hy") + 2);

    // Inside the picture's frame the right title's columns hold nothing but the title: its pixels lie
    // within the plot's rows, not cut at the picture's top.
    const TPxgraph& d = *T().PxgraphDist;
    TCanvas* c = d.Bmp->Canvas;
    // The right title occupies textH columns ending at the plot width plus the left axis width.
    // Only its middle textH - 3 columns are scanned for pixels that differ from the panel colour.
    const int from0 = d.lenX + d.widthY1 - d.textH + 1;
    int top = d.Bmp->Height, bottom = -1;
    for (int y = 1; y + 1 < d.Bmp->Height; ++y)
        for (int x = from0; x < from0 + d.textH - 3; ++x)
            if (TColor(c->Pixels[x][y]) != d.panelColor) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0) << "the title is drawn";
    EXPECT_GT(top, 1);
    // The title's pixels must start below the picture's top row and end above lenY, inside the
    // plot's height.
    EXPECT_LT(bottom, d.lenY);
}

TEST_F(ManualWindow, ClicksOnTheImageMakeVelocities) {
    Open();
    AddObjects(1);
    ASSERT_EQ(MainForm->frNum, 0);
    ClickImage(2, 2);
    ClickImage(3, 2);
    ClickImage(5, 2);
    EXPECT_EQ(MainForm->frNum, 3);
    EXPECT_EQ(T().lastFrame, 2);
    EXPECT_EQ(T().measurements, 2);
    // Pixels are 100 nm and frames 40 ms apart. Steps of 1 and 2 pixels give 2.5 and 5 µm/s, mean
    // 3.75.
    EXPECT_NEAR(T().averVel, (0.1 / 0.04 + 0.2 / 0.04) / 2, 1e-4);
    EXPECT_TRUE(T().newData);
    // A right click erases the previous frame's point; lastFrame stays.
    ClickImage(5, 2, mbRight);
    EXPECT_EQ(T().obj[0].x[2], -1.0f);
    EXPECT_EQ(T().lastFrame, 2);
    EXPECT_EQ(T().measurements, 1);
}

TEST_F(ManualWindow, DeletingMovesTheLaterObjectsDown) {
    Open();
    AddObjects(3);
    // The confirmation text is queued with the expected answer, and OK deletes the current object
    // 2.
    Host().ExpectConfirm(mrOk, "Current object will be permanently deleted");
    T().DeleteObjClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 2);
    EXPECT_EQ(T().curObj, 1);
    Host().ExpectConfirm(mrCancel);
    T().DeleteObjClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 2);

    // Object 0 of two takes object 1's tables' values and keeps its colour.
    T().obj[1].x[2] = 500;
    T().obj[1].ang[2] = 7;
    T().obj[1].spInt[2] = 9;
    T().obj[1].active = false;
    T().curObj = 0;
    Host().ExpectConfirm(mrOk);
    T().DeleteObjClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 1);
    EXPECT_EQ(T().obj[0].x[2], 500.0f);
    EXPECT_EQ(T().obj[0].ang[2], 7.0f);
    EXPECT_EQ(T().obj[0].spInt[2], 9.0f);
    EXPECT_FALSE(T().obj[0].active);
    // Object 0 keeps its own colour while taking the data of the object that moved down.
    EXPECT_EQ(T().obj[0].color, 0x0000FF);
    EXPECT_EQ(T().obj[1].x[2], -1.0f);   // the freed entry holds no point
    // After the move the two objects still use separate tables.
    EXPECT_NE(T().obj[0].x, T().obj[1].x);
    Host().ExpectConfirm(mrOk);
    T().DeleteObjClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 0);
    EXPECT_EQ(T().curObj, -1);
}

TEST_F(ManualWindow, ClosingAsksToSaveAndReopeningStartsEmpty) {
    Open();
    AddObjects(1);
    ClickImage(2, 2);
    ASSERT_TRUE(T().newData);
    const std::string pxi = TmpPath("manual_close.pxi");
    // Yes leads to the save dialog. The file then holds one record with one point: a 28-byte head
    // and 12 bytes of columns.
    Host().ExpectConfirm(mrYes, "There is some new data generated. Would you like to save it?").ExpectSave(pxi);
    T().Close();
    EXPECT_EQ(Host().Pending(), 0u);
    EXPECT_FALSE(MainForm->tracking);
    EXPECT_TRUE(MainForm->Tracking->Enabled);
    EXPECT_FALSE(T().Timer->Enabled);
    // Closing frees the objects, which is why a click on the image afterwards finds nothing to
    // store.
    EXPECT_TRUE(T().obj.empty());
    EXPECT_EQ(pxtest::ReadBytes(pxi).size(), 28u + 12u);
    // newData stays over the close: the next close asks again.
    MainForm->TrackingClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 0);
    // On reopening, the tables are built again with -1 and no object is counted.
    EXPECT_EQ(T().obj[0].x[0], -1.0f);
    Host().ExpectConfirm(mrNo);
    T().Close();
    MainForm->TrackingClick(nullptr);
    Host().ExpectConfirm(mrNo);
    T().Close();
}

TEST_F(ManualWindow, AFailedAllocationLeavesTheWindowClosed) {
    Start();
    OpenNamed(pxtest::WriteRecord("manual.pxv", 4, 16, 8));
    for (auto [which, text] :
         std::vector<std::pair<int, String>>{{1, "Memory alloc. Error"}, {2, "Memory alloc. Error (arr (X Y ang)"}}) {
        // A value of 1 or 2 makes the matching allocation fail on the next opening, each with its
        // own message.
        TrackForm->failNextAlloc = which;
        Host().ExpectMessage(text);
        MainForm->TrackingClick(nullptr);
        EXPECT_FALSE(TrackForm->Visible);
        EXPECT_FALSE(MainForm->tracking);
        EXPECT_FALSE(TrackForm->Timer->Enabled);
        EXPECT_TRUE(MainForm->Tracking->Enabled);
        // After the failure both a new object and an image click are ignored, so nothing is
        // written into tables that do not exist.
        TrackForm->NewObjectClick(nullptr);
        EXPECT_EQ(TrackForm->numOfObjects, 0);
        MainForm->zoom = 1;
        t::MouseDown(MainForm, 3, 3);
        t::MouseUp(MainForm, 3, 3);
        EXPECT_TRUE(TrackForm->obj.empty());
    }
    // The failure applies to one opening only, so the next opening succeeds.
    MainForm->TrackingClick(nullptr);
    EXPECT_TRUE(MainForm->tracking);
}

TEST_F(ManualWindow, ExportsGatesAndAFullDisk) {
    Open();
    AddObjects(2);
    ClickImage(2, 2);
    T().curObj = 1;
    // The first point moved the record to frame 1, so this returns to frame 0 before object 1's
    // first point.
    MainForm->FirstFrameClick(nullptr);
    ClickImage(2, 2);
    // One point per object: no velocity, nothing to save.
    for (auto h : {&TTrackForm::SaveVelClick, &TTrackForm::SaveObjClick, &TTrackForm::SaveDistClick,
                   &TTrackForm::SaveXYpointsClick}) {
        Host().ExpectMessage("NO Data to Save");
        (T().*h)(nullptr);
    }
    ClickImage(3, 2);
    ClickImage(4, 2);
    ASSERT_EQ(T().measurements, 2);
    T().newData = true;
    const std::string txt = TmpPath("manual_vel.txt");
    Host().ExpectSave(txt);
    T().SaveVelClick(nullptr);
    EXPECT_FALSE(T().newData);
    const auto table = pxtest::ReadBytes(txt);
    // One row per frame from 1 to lastFrame, plus the header and six summary lines, as in the
    // table test above.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), T().lastFrame + 7);

    // A full disk: the message, the earlier file kept, newData still set.
    T().newData = true;
    const auto earlier = pxtest::ReadBytes(txt);
    const std::string pxi = TmpPath("manual_full.pxi");
    pxtest::WriteBytes(pxi, {1, 2, 3});
    {
        // Writes beyond 10 bytes fail while disk is in scope. Each export must report the error
        // and leave the older file as it was.
        t::FileSizeLimit disk(10);
        for (auto h : {&TTrackForm::SaveVelClick, &TTrackForm::SaveObjClick, &TTrackForm::SaveXYpointsClick}) {
            Host().ExpectSave(txt).ExpectMessage("File Writing Error");
            (T().*h)(nullptr);
        }
        Host().ExpectSave(pxi).ExpectMessage("File Writing Error");
        T().SavePXIfileClick(nullptr);
    }
    // A failed save leaves newData set, so the data still counts as unsaved.
    EXPECT_TRUE(T().newData);
    EXPECT_EQ(pxtest::ReadBytes(txt), earlier);
    EXPECT_EQ(pxtest::ReadBytes(pxi), (std::vector<std::uint8_t>{1, 2, 3}));

    // The closing prompt comes back after a failed save and lets go only after No.
    {
        t::FileSizeLimit disk(10);
        // The prompt repeats after the failed save. The second answer, No, lets the window close.
        Host().ExpectConfirm(mrYes).ExpectSave(pxi).ExpectMessage("File Writing Error").ExpectConfirm(mrNo);
        T().Close();
    }
    EXPECT_EQ(Host().Pending(), 0u);
    EXPECT_FALSE(MainForm->tracking);
}

TEST_F(ManualWindow, ReadingAPxiFile) {
    Open(20);
    const std::string path = TmpPath("manual_win.pxi");
    W w;
    // Three tracks on a 20-frame record: frames 2 and 3, frame 0, and frame 4. That sets lastFrame
    // to 4 and gives object 0 one measurement.
    Rec2016(w, 0, 0, 2, {5, 5}, {0.2f, 0.3f}, {0.2f, 0.2f});
    Rec2016(w, 0, 0, 0, {5}, {0.4f}, {0.4f});
    Rec2016(w, 0, 0, 4, {5}, {0.4f}, {0.4f});
    pxtest::WriteBytes(path, w.b);
    MainForm->frNum = 5;
    Host().ExpectOpen(path);
    T().ReadPXIfileClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 3);
    EXPECT_EQ(T().curObj, 2);
    EXPECT_EQ(T().lastFrame, 4);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(T().obj[i].active);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(T().PxgraphVel->graphAttr[k].show);
    EXPECT_EQ(MainForm->frNum, 0);
    // PXI x in µm is stored in nm: 0.3 at frame 3 becomes 300.
    EXPECT_FLOAT_EQ(T().obj[0].x[3], 300);
    EXPECT_EQ(T().obj[0].spInt[2], 5.0f);
    EXPECT_EQ(T().measurements, 1);

    // Refused files leave the objects as they were.
    const std::string bad = TmpPath("manual_bad.pxi");
    pxtest::WriteBytes(bad, W{}.I(2022).I(1).I(0).I(0).F(0).F(1).F(1).F(1).b);
    Host().ExpectOpen(bad).ExpectMessage("Old type PXI file - Aborting");
    T().ReadPXIfileClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 3);
    EXPECT_FLOAT_EQ(T().obj[0].x[3], 300);
    W far;
    // First frame 19 with 2 points passes frame 19 of the 20. The caption names the refused record
    // by index 0.
    Rec2016(far, 0, 0, 19, {1, 1}, {1, 1}, {1, 1});
    pxtest::WriteBytes(bad, far.b);
    Host().ExpectOpen(bad).ExpectMessage("ERROR track timing is outside record length - ABORT");
    T().ReadPXIfileClick(nullptr);
    EXPECT_EQ(T().Caption(), "0  first=19 len=2");
    EXPECT_EQ(T().numOfObjects, 3);
    EXPECT_EQ(T().lastFrame, 4);

    // Hostile columns: NaN and 1e30 reach labels, status line and marker without undefined conversions.
    W wild;
    // NaN and 1e30 in the x and y columns must get through the timer's status and labels and the
    // hover hint without an undefined integer conversion.
    Rec2016(wild, 0, 0, 0, {1, 1, 1}, {std::nanf(""), 1e30f, 2e30f}, {1, 1e30f, 1});
    pxtest::WriteBytes(path, wild.b);
    Host().ExpectOpen(path);
    T().ReadPXIfileClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 1);
    MainForm->frNum = 1;
    T().TimerTimer(nullptr);
    T().TimerTimer(nullptr);
    t::MouseMove(&T(), 10, 10);
    EXPECT_FALSE(T().Hint().empty());

    // An empty file: no objects.
    pxtest::WriteBytes(path, {});
    Host().ExpectOpen(path);
    T().ReadPXIfileClick(nullptr);
    EXPECT_EQ(T().numOfObjects, 0);
    EXPECT_EQ(T().curObj, -1);
    EXPECT_EQ(T().lastFrame, -1);
    // Cleared so that no later close of the window asks to save, as the close test shows it would.
    T().newData = false;
}
