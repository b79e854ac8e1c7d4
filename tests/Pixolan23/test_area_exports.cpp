// The measurements window's exports (curve and event tables, picture, print) and its links: the track
// cut, the drift reference and the bead time course.
#include <filesystem>
#include <vector>

#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "TestDisk.h"
#include "area.h"
#include "measures/MeasureTables.h"
#include "spot.h"

using pxtest::Program;

namespace {

// Copies the file's bytes one for one into a string, so non-ASCII text such as the "µ" in the
// record name compares byte for byte with the expected strings.
std::string ReadText(const std::string& path) {
    const auto b = pxtest::ReadBytes(path);
    return std::string(b.begin(), b.end());
}
// Writes the string's bytes unchanged; used to plant a file whose content a failing save must
// leave as it was.
void WriteText(const std::string& path, const std::string& text) {
    pxtest::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// ---- tables on plain rows ----

struct Rows {
    // One 100-point row per curve-table row: row 0 holds the X values and the other rows hold
    // curves. View points the table view straight at these buffers, so changes to `r` after View
    // show up in the view.
    std::vector<std::vector<float>> r = std::vector<std::vector<float>>(kCurveTableRows, std::vector<float>(100));
    // `last` is the index of the last point (-1 for none), `from` and `to` bound the X values
    // written, and `count` is the number of curves; a curve above it is skipped even when marked
    // shown.
    CurveTableView View(int last, double from, double to, int count) {
        CurveTableView v;
        for (int k = 0; k < kCurveTableRows; ++k) v.rows[k] = r[k].data();
        v.points = 100;
        v.lastXval = last;
        v.firstXaxVal = from;
        v.lastXaxVal = to;
        v.numOfGraphs = count;
        return v;
    }
};

// Row 0 is X = 0.5·i, so the range 2 .. 5 takes points 4 .. 10, which gives the seven rows 2, 2.5,
// ... 5. Curve 2 is hidden and curve 7 lies above the count of 6, so each row holds X and curve 1
// only.
TEST(CurveTable, ShownRangeShownCurvesAndTruncation) {
    Rows d;
    for (int i = 0; i < 100; ++i) {
        d.r[0][i] = 0.5f * i;
        d.r[1][i] = 1;
        d.r[2][i] = 2;
        d.r[7][i] = 7;
    }
    CurveTableView v = d.View(20, 2.0, 5.0, 6);
    v.shown[1] = true;    // written
    v.shown[2] = false;   // hidden
    v.shown[7] = true;    // above the curve count
    EXPECT_EQ(CurveTableText("rec.pxv", "x1=1", v),
              "rec.pxv\nx1=1\n\n2\t1\n2.5\t1\n3\t1\n3.5\t1\n4\t1\n4.5\t1\n5\t1\n");

    // Truncated toward zero; a value the 32-bit cut cannot hold written truly; curve 9 with a count of 9.
    d.r[0][0] = 1.23456f;
    d.r[1][0] = -7.98765f;
    d.r[9][0] = 300000.5f;
    // A last index of 0 writes point 0 alone. Curves 1 and 9 are shown, and with a count of 9
    // curve 9 is still written.
    v = d.View(0, 0, 10, 9);
    v.shown[1] = v.shown[9] = true;
    EXPECT_EQ(CurveTableText("f", "n", v), "f\nn\n\n1.234\t-7.9876\t300000.5\n");
    // 3e6 · 1000 passes the 32-bit limit, so this X is written whole instead of cut.
    d.r[0][0] = 3e6f;   // X beyond 2147483.648
    EXPECT_EQ(CurveTableText("f", "n", v), "f\nn\n\n3000000\t-7.9876\t300000.5\n");

    // No points: the three head lines only.
    EXPECT_EQ(CurveTableText("f", "n", d.View(-1, 0, 1, 6)), "f\nn\n\n");
}

// Four 400-point channels: time 0.1·i, green 1000 + i, and constant fit and red values that the
// expected lines show as 500 and 20.3.
struct EventRows {
    static constexpr int kN = 400;
    std::vector<float> t = std::vector<float>(kN), g = std::vector<float>(kN), fit = std::vector<float>(kN),
                       red = std::vector<float>(kN);
    EventRows() {
        for (int i = 0; i < kN; ++i) {
            t[i] = 0.1f * i;
            g[i] = 1000 + i;
            fit[i] = 500.04f;
            red[i] = 20.26f;
        }
    }
    // `first` is the first index, `last` is the drop index, and `recLen` may be set shorter than
    // the buffers. dT gives the times of rows outside the record, for example -10 · 0.1001 =
    // -1.001.
    EventTableView View(int first, int last, int recLen = kN) {
        EventTableView v;
        v.time = t.data();
        v.green = g.data();
        v.fit = fit.data();
        v.red = red.data();
        v.recLen = recLen;
        v.firstIndex = first;
        v.lastIndex = last;
        v.dT = 0.1001;
        return v;
    }
};

// Splits at each '\n' and drops any text after the last one; every table line ends in '\n', so
// each line becomes exactly one entry.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    std::size_t p = 0;
    for (std::size_t q; (q = s.find('\n', p)) != std::string::npos; p = q + 1) out.push_back(s.substr(p, q - p));
    return out;
}

TEST(EventTable, HeadRowsAndDropWindow) {
    EventRows d;
    const auto lines = Lines(EventTableText("rec.pxv", "n0", "min=1", "BeginTime=2", d.View(30, 150)));
    // Rows run over a = first - 40 .. last + 39, which is last - first + 80 rows: -10 .. 189 here,
    // 200 rows after the six head lines.
    ASSERT_EQ(lines.size(), 6u + 200u);   // a = -10 .. 189
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"rec.pxv", "n0", "min=1", "BeginTime=2", "",
                                        "Time\trelGreenInt\tFitSlope\tDropIntensity\tDropTime\trelRedIntens"}));
    // Ten rows before the record: negative times and zero data (the drop index is negative too).
    EXPECT_EQ(lines[6], "-1.001\t0\t0\t0\t0\t0");
    EXPECT_EQ(lines[15], "-0.1\t0\t0\t0\t0\t0");
    // Row u = 10 is a = 0; the drop window d = u - 50 is still negative up to row 49.
    EXPECT_EQ(lines[16], "0\t1000\t500\t0\t0\t20.3");
    EXPECT_EQ(lines[6 + 49], "3.9\t1039\t500\t0\t0\t20.3");
    // The drop window index is d = u + last - 200, here u - 50. Row u = 50 has d = 0, so the drop
    // cells take green[0] = 1000 and time[0] = 0.
    EXPECT_EQ(lines[6 + 50], "4\t1040\t500\t1000\t0\t20.3");
    EXPECT_EQ(lines[6 + 51], "4.1\t1041\t500\t1001\t0.1\t20.3");
    // The last row: u = 199, d = 149.
    EXPECT_EQ(lines.back(), "18.9\t1189\t500\t1149\t14.9\t20.3");
}

TEST(EventTable, DropPastTheRecord) {
    EventRows d;
    // A record of 100 points with the drop 300 points past it: times a·dT past the record, zero data,
    // the drop window ends 40 points after the drop.
    const auto lines = Lines(EventTableText("f", "", "", "", d.View(50, 400, 100)));
    // a = 50 - 40 .. 400 + 39, which gives 430 rows.
    ASSERT_EQ(lines.size(), 6u + 430u);   // a = 10 .. 439
    EXPECT_EQ(lines[6], "1\t1010\t500\t0\t0\t20.3");
    // a = 100 equals the record length of 100, so this row lies past the record: the time is 100 ·
    // 0.1001 = 10.01 and the data cells are zero.
    EXPECT_EQ(lines[6 + 90], "10.01\t0\t0\t0\t0\t0");   // a = 100
    // u = 200 + k gives d = 400 - 200 + u = 200 + u, beyond the 100 points: every drop cell is zero.
    for (std::size_t k = 6; k < lines.size(); ++k) {
        const auto& l = lines[k];
        // Finds the third tab, so the four characters after it are the DropIntensity and DropTime
        // cells.
        const std::size_t c3 = l.find('\t', l.find('\t', l.find('\t') + 1) + 1);
        EXPECT_EQ(l.substr(c3 + 1, 4), "0\t0\t") << k;
    }
    // A drop within the record: the window ends with the drop + 40.
    // A drop at 250: d = 50 + u runs up to 289 (row 239), then the drop cells are zero.
    const auto inside = Lines(EventTableText("f", "", "", "", d.View(10, 250)));
    ASSERT_EQ(inside.size(), 6u + 320u);
    EXPECT_EQ(inside[6 + 239], "20.9\t1209\t500\t1289\t28.9\t20.3");
    EXPECT_EQ(inside[6 + 240], "21\t1210\t500\t0\t0\t20.3");
}

// Row 0 is the time in ms divided by 1000. Row 1 is the mean of width and height, for example (3-1
// + 6-5)/2 = 1.5. Rows 2 and 3 copy the left and top edges. minY0/maxY0 span row 1, and
// minY1/maxY1 span rows 2 and 3 together.
TEST(BeadCourse, DiameterEdgesAndRanges) {
    const int t[] = {0, 40, 80};
    const float left[] = {1, 2, 3}, right[] = {3, 4, 9}, top[] = {5, -1, 0}, bot[] = {6, 0, 2};
    std::vector<float> r0(3), r1(3), r2(3), r3(3);
    float* const rows[4] = {r0.data(), r1.data(), r2.data(), r3.data()};
    const BeadRanges r = BeadCourse(t, left, right, top, bot, 3, rows);
    EXPECT_EQ(r0, (std::vector<float>{0, 0.04f, 0.08f}));
    EXPECT_EQ(r1, (std::vector<float>{1.5f, 1.5f, 4}));   // 2 wide and 1 high: 1.5
    EXPECT_EQ(r2, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(r3, (std::vector<float>{5, -1, 0}));
    EXPECT_EQ(r.minY0, 1.5);
    EXPECT_EQ(r.maxY0, 4);
    EXPECT_EQ(r.minY1, -1);   // rows 2 and 3 together
    EXPECT_EQ(r.maxY1, 5);
}

// ---- the window ----

class AreaExports : public Program {
protected:
    // With automatic answers off, each message box is matched against the expectations queued
    // through ExpectMessage.
    void SetUp() override {
        Start();
        Host().AutoAnswerMessages = false;
    }
    // A record of n frames, 0.1 s apart, shown in the intensity mode.
    void Show(int n) {
        TMainForm& m = *MainForm;
        m.maxFrNum = n;
        m.filename = "/data/rec µ.pxv";
        for (int i = 0; i < n; ++i) {
            m.Carea[0][i] = 0.1f * i;
            m.Carea[1][i] = 1.23456f;
            m.Carea[2][i] = 100 + (i >= 20 && i < 60 ? 400 : 0);
            m.Carea[3][i] = 7;
            m.Carea[4][i] = 0.01f * i;
            m.Carea[5][i] = -0.02f * i;
        }
        m.Ftime = 0.1 * (n - 1);
        m.dT = 0.1001;
        m.ShowArea();
        AreaForm->FormPaint(AreaForm);
    }
    TAreaForm& A() { return *AreaForm; }
    // Only this folder is created, so the paths below "/no/such/folder" cannot be opened and drive
    // the open-error branches.
    std::string Dir() {
        const std::string d = pxtest::TmpPath("area_exports");
        std::filesystem::create_directories(d);
        return d;
    }
};

TEST_F(AreaExports, DialogsAndMenuWiring) {
    TAreaForm& a = A();
    EXPECT_EQ(String(a.SaveDlg->Title), "Save Data as TXT file ");
    EXPECT_EQ(String(a.SaveDlg->DefaultExt), ".txt");
    EXPECT_EQ(String(a.SaveDlg->Filter), "Data as txt|*.txt");
    EXPECT_TRUE(a.SaveDlg->Options.Contains(ofOverwritePrompt));
    EXPECT_EQ(String(a.SaveBmpDlg->DefaultExt), ".bmp");
    EXPECT_EQ(String(a.SaveBmpDlg->Filter), "Bitmaps (*.bmp)|*.bmp");
    EXPECT_TRUE(a.SaveBmpDlg->Options.Contains(ofOverwritePrompt));
    EXPECT_TRUE(a.SaveBmpDlg->Options.Contains(ofHideReadOnly));
    // Every export and link command in the menu must have a click handler.
    for (TMenuItem* it : {a.SaveTXT, a.SaveEventTXT, a.SaveBmp, a.Print, a.CutTrack, a.SaveXYasRef})
        EXPECT_TRUE(bool(it->OnClick)) << String(it->Caption);
}

// The X range 2.0 .. 2.25 takes frames 20, 21 and 22, where curve 2 is 500. Curve 3 is hidden, so
// only curves 1 and 2 follow X, with curve 1 cut to 1.2345.
TEST_F(AreaExports, CurveTableOfTheShownCurves) {
    Show(50);
    TAreaForm& a = A();
    TPxgraph& g = *a.Pxgraph;
    g.firstXaxVal = 2.0;
    g.lastXaxVal = 2.25;
    g.graphAttr[3].show = false;
    const std::string p = Dir() + "/curves.txt";
    Host().ExpectSave(p);
    a.SaveTXTClick(nullptr);
    EXPECT_TRUE(Messages().empty());
    const std::string text = ReadText(p);
    EXPECT_EQ(text, "/data/rec µ.pxv\n" + g.Note0 + "\n\n2\t1.2345\t500\n2.1\t1.2345\t500\n2.2\t1.2345\t500\n");

    // A cancelled dialog writes nothing and shows no message. Pending() of 0 confirms that every
    // queued dialog and message was used.
    Host().ExpectSaveCancel();
    a.SaveTXTClick(nullptr);
    Host().ExpectSave(Dir() + "/no/such/folder/c.txt").ExpectMessage("Can not open file for writing TXT");
    a.SaveTXTClick(nullptr);
    EXPECT_EQ(Host().Pending(), 0u);
}

// The first refusal comes before any save dialog, because no ExpectSave is queued. RiseDrop
// checked while the XY display is chosen is still refused.
TEST_F(AreaExports, EventTableNeedsTheIntensityModeWithRiseAndDrop) {
    Show(100);
    TAreaForm& a = A();
    Host().ExpectMessage("Wrong mode -> Check Intensity and RiseDrop");   // no dialog
    a.SaveEventTXTClick(nullptr);
    EXPECT_EQ(Host().Pending(), 0u);
    a.RiseDropClick(nullptr);
    a.ShowXYClick(nullptr);
    Host().ExpectMessage("Wrong mode -> Check Intensity and RiseDrop");
    a.SaveEventTXTClick(nullptr);
    EXPECT_EQ(Host().Pending(), 0u);

    a.ShowIntensClick(nullptr);
    const std::string p = Dir() + "/event.txt";
    Host().ExpectSave(p);
    a.SaveEventTXTClick(nullptr);
    EXPECT_EQ(Host().Pending(), 0u);
    // The view is built from the window's own rows 0, 2, 3 and 4 and its indices, so the saved
    // file must equal the table built from them.
    EventTableView v;
    v.time = a.data[0];
    v.green = a.data[2];
    v.fit = a.data[3];
    v.red = a.data[4];
    v.recLen = a.recLen;
    v.firstIndex = a.firstIndex;
    v.lastIndex = a.lastIndex;
    v.dT = MainForm->dT;
    const TPxgraph& g = *a.Pxgraph;
    EXPECT_EQ(ReadText(p), EventTableText("/data/rec µ.pxv", g.Note0, g.Note1, g.Note2, v));
    EXPECT_EQ(g.Note2.rfind("BeginTime=", 0), 0u);

    // The event export opens its file with its own message text, unlike the curve export's.
    Host().ExpectSave(Dir() + "/no/such/folder/e.txt").ExpectMessage("Can not open TXT file");
    a.SaveEventTXTClick(nullptr);
    EXPECT_EQ(Host().Pending(), 0u);
}

// RiseDrop is checked so that the event export passes its mode check. A 64-byte size limit makes
// both writes fail, and the earlier content "old" must still be there after both failures.
TEST_F(AreaExports, FullDiskGivesAWritingErrorAndKeepsTheOldFile) {
    Show(100);
    TAreaForm& a = A();
    a.RiseDropClick(nullptr);
    const std::string p = Dir() + "/full.txt";
    WriteText(p, "old");
    {
        px::test::FileSizeLimit limit(64);
        Host().ExpectSave(p).ExpectMessage("File Writing Error");
        a.SaveTXTClick(nullptr);
        Host().ExpectSave(p).ExpectMessage("File Writing Error");
        a.SaveEventTXTClick(nullptr);
    }
    EXPECT_EQ(Host().Pending(), 0u);
    EXPECT_EQ(ReadText(p), "old");
}

// The saved picture must reload at the graph bitmap's size. An accepted print dialog must give
// exactly one print job.
TEST_F(AreaExports, PictureAndPrint) {
    Show(50);
    TAreaForm& a = A();
    const std::string p = Dir() + "/graph.bmp";
    Host().ExpectSave(p);
    a.SaveBmpClick(nullptr);
    TBitmap back;
    back.LoadFromFile(p);
    EXPECT_EQ(back.Width, a.Pxgraph->Bmp->Width);
    EXPECT_EQ(back.Height, a.Pxgraph->Bmp->Height);
    Host().ExpectPrintDialog(true);
    a.PrintClick(nullptr);
    EXPECT_EQ(Host().Pending(), 0u);
    EXPECT_EQ(Host().PrintJobs().size(), 1u);
    EXPECT_EQ(TShortCut(a.Print->ShortCut), ShortCut('P', ssCtrl));
}

// ---- links ----

class AreaLinks : public AreaExports {
protected:
    static constexpr int kFrames = 40;
    // The tracking window with track 0 over frames 2 .. 31, shown in the XY display.
    void TrackShown() {
        MainForm->maxFrNum = kFrames;
        SpotForm->AllocBuf();
        SPOT& s = SpotForm->mSpot[0];
        s.closed = s.good = true;
        s.first = 2;
        s.len = 30;
        s.Dlat = 0.25f;
        for (int i = 0; i < kFrames; ++i) {
            s.spInt[i] = 100 + i;
            s.redInt[i] = 50;
            s.cX[i] = 0.1f * i;
            s.cY[i] = 0.2f * i;
        }
        SpotForm->mSpotNum = 1;
        SpotForm->curObj = 0;
        SpotForm->SavePXIfile->Enabled = true;
        MainForm->spotOpen = true;
        MainForm->Ftime = 0.1 * (kFrames - 1);
        A().ShowXY->Checked = true;
    }
    // Sets both ends as given, without ordering them.
    void Select(int first, int last) {
        A().firstSelected = first;
        A().lastSelected = last;
    }
};

TEST_F(AreaLinks, CutKeepsTheSelectionAndTheMeasures) {
    Show(kFrames);
    TrackShown();
    TAreaForm& a = A();
    SPOT& s = SpotForm->mSpot[0];
    // (10,14) is 4 frames long and (15,10) is reversed; both are refused and the track stays as it
    // was.
    for (auto [first, last] : {std::pair{10, 14}, std::pair{15, 10}}) {
        Select(first, last);
        Host().ExpectMessage("Track section is too short (<5)");
        a.CutTrackClick(nullptr);
        EXPECT_EQ(Host().Pending(), 0u);
        EXPECT_EQ(s.first, 2);
        EXPECT_EQ(s.len, 30);
    }
    // The cut keeps first = 10 and len = last - first = 5, which is frames 10 .. 14.
    Select(10, 15);
    a.CutTrackClick(nullptr);
    EXPECT_EQ(Messages().size(), 2u);   // the two refusals only
    EXPECT_EQ(s.first, 10);
    EXPECT_EQ(s.len, 5);
    EXPECT_EQ(s.Dlat, 0.25f);   // not recomputed
    // The window shows the shortened track: the intensity over frames 10 .. 14 only.
    EXPECT_EQ(MainForm->Carea[1][9], 0);
    EXPECT_EQ(MainForm->Carea[1][10], 110);
    EXPECT_EQ(MainForm->Carea[1][14], 114);
    EXPECT_EQ(MainForm->Carea[1][15], 0);

    // A PXI file saved afterwards holds the five frames.
    const std::string p = Dir() + "/cut.pxi";
    Host().ExpectSave(p);
    SpotForm->SavePXIfileClick(nullptr);
    const auto bytes = pxtest::ReadBytes(p);
    ASSERT_GE(bytes.size(), 8u);
    // The byte at offset 4 of the saved file holds the cut length of 5.
    EXPECT_EQ(bytes[4], 5);
}

TEST_F(AreaLinks, CutRefusedWhenTheDataIsNotReady) {
    Show(kFrames);
    TrackShown();
    TAreaForm& a = A();
    Select(10, 20);
    // Each entry breaks one of the three conditions. TrackShown restores all three before the next
    // one.
    const std::function<void()> unready[] = {
        [] { MainForm->spotOpen = false; },
        [&] {
            a.ShowXY->Checked = false;
            a.ShowIntens->Checked = true;
        },
        [] { SpotForm->SavePXIfile->Enabled = false; },
    };
    for (const auto& make : unready) {
        TrackShown();
        make();
        Host().ExpectMessage("Data is not ready or 'Show XY' is not selected");
        a.CutTrackClick(nullptr);
        EXPECT_EQ(Host().Pending(), 0u);
        EXPECT_EQ(SpotForm->mSpot[0].first, 2);
        EXPECT_EQ(SpotForm->mSpot[0].len, 30);
    }
}

// Works in the intensity display too: data rows 1 and 2 become the X and Y corrections, and the
// entry past the record length stays 0.
TEST_F(AreaLinks, KeepXYAsRefCopiesCurvesOneAndTwoInAnyDisplay) {
    Show(kFrames);
    TAreaForm& a = A();
    ASSERT_TRUE(a.ShowIntens->Checked);
    a.SaveXYasRefClick(nullptr);
    for (int i : {0, 17, kFrames - 1}) {
        EXPECT_EQ(SpotForm->corrX[i], a.data[1][i]);
        EXPECT_EQ(SpotForm->corrX[i], 1.23456f);   // the intensity as X correction
        EXPECT_EQ(SpotForm->corrY[i], a.data[2][i]);
    }
    EXPECT_EQ(SpotForm->corrX[kFrames], 0);
}

class AreaBead : public AreaExports {
protected:
    // Each bead is 2 wide and 1 high, so its diameter is 1.5. The current bead's top[0] = -4 and
    // left[1] = 9 set the extremes of the right-axis range. beadTime is in ms, 40 apart.
    void Beads(int frames, int cur) {
        TMainForm& m = *MainForm;
        m.bead.assign(10, BEAD{});
        for (auto& b : m.bead) {
            b.left.assign(frames, 1);
            b.right.assign(frames, 3);   // 2 wide
            b.top.assign(frames, 2);
            b.bot.assign(frames, 3);   // 1 high
        }
        m.bead[cur].top[0] = -4;
        m.bead[cur].left[1] = 9;
        m.beadTime.resize(frames);
        for (int i = 0; i < frames; ++i) m.beadTime[i] = 40 * i;
        m.beadTrackLen = frames;
        m.beadNum = 10;
        m.curBead = cur;
        m.ShowBeads->Checked = true;
    }
};

TEST_F(AreaBead, BeadTimeCourseReplacesTheCurves) {
    Show(50);
    Beads(20, 7);
    TAreaForm& a = A();
    a.SetData();
    const TPxgraph& g = *a.Pxgraph;
    EXPECT_EQ(a.recLen, 20);
    // The time of the last bead frame: 40 · 19 / 1000 = 0.76 s.
    EXPECT_DOUBLE_EQ(MainForm->Ftime, 0.76);
    EXPECT_FLOAT_EQ(a.data[0][19], 0.76f);
    EXPECT_EQ(a.data[1][5], 1.5f);
    EXPECT_EQ(String(g.Caption), "BeadNum 7");
    EXPECT_EQ(String(g.axY0lab), "Bead Diameter (µm)");
    EXPECT_EQ(String(g.axY1lab), "Bead XY (µm)");
    EXPECT_EQ(String(g.axXlab), "Time (s)");
    EXPECT_TRUE(g.graphAttr[2].useY1);
    EXPECT_TRUE(g.graphAttr[3].useY1);
    // Right range over the left and top edges together (-4 .. 9), before the margins.
    EXPECT_EQ(g.firstY1axVal, -4);
    // The upper end is the largest edge value, 9, times 1.3 plus 0.01, which is 11.71.
    EXPECT_DOUBLE_EQ(g.lastY1axVal, 9 * 1.3 + 0.01);
}

TEST_F(AreaBead, FullCourseStaysInsideTheRowsAndAnEmptyOneShowsNothing) {
    Show(50);
    Beads(10000, 0);
    TAreaForm& a = A();
    a.SetData();
    // 10000 bead frames are limited to kAreaMaxRecLen rows, and Ftime follows from that count.
    EXPECT_EQ(a.recLen, kAreaMaxRecLen);
    EXPECT_DOUBLE_EQ(MainForm->Ftime, 40 * (kAreaMaxRecLen - 1) * 0.001);

    // With no bead frames, no data is ready, Ftime keeps its earlier 4.9, and the paint runs
    // without data.
    Beads(0, 0);
    MainForm->Ftime = 4.9;
    a.SetData();
    EXPECT_EQ(a.recLen, 0);
    EXPECT_FALSE(a.Pxgraph->dataReady);
    EXPECT_DOUBLE_EQ(MainForm->Ftime, 4.9);
    a.FormPaint(nullptr);
}

}   // namespace
