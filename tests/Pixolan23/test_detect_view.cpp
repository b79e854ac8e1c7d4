// The detection window's display side on hand-made objects: the pixel and spot tables, the test
// modes, stepping with one object in the measurements window, the threshold and fit keys, the drop
// threshold dialog, the rise image, the printed graphs, and the files it writes with their failures.
#include <string>
#include <vector>

#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "TestDisk.h"
#include "area.h"
#include "detect.h"
#include "main.h"
#include "sfda/DetectText.h"
#include "spot.h"

using pxtest::Program;

namespace {

// Fixture for the detection window's tests. Each test calls Open first, then fills the tables
// through Pixels or through D() directly, and drives the window by its click handlers and by Key.
class DetectView : public Program {
protected:
    // The window sized for a 16 x 16 record of `frames` frames.
    void Open(int frames = 60) {
        Start();
        // The current record has to be set before AllocBuf, which sizes the window's buffers from
        // it: here 16 x 16 pixels and `frames` frames.
        pxtest::SetCurrentFrame(16, 16, 0, frames);
        // The message is expected before AllocBuf runs so that the scripted host accepts it when
        // it comes. Past 1000 frames only the first 1000 are analysed, as the graph test relies
        // on.
        if (frames > 1000) Host().ExpectMessage("Too many frames");
        ASSERT_EQ(DetectForm->AllocBuf(), TDetectForm::Sizing::Sized);
        MainForm->detectOpen = true;
        // The record's length in seconds at 0.04 s per frame, the same spacing Pixels writes into
        // time[]. For example, 60 frames give 59 × 0.04 = 2.36 s.
        MainForm->Ftime = 0.04 * (frames - 1);   // s
    }
    // Collected pixels as after "Tracking": pixel k at (3 + k, 5), above threshold as `above` says,
    // trace value 10·k + f.
    void Pixels(const std::vector<bool>& above) {
        TDetectForm& d = *DetectForm;
        // The table length alone decides how many objects stepping and saving see. Slots past it
        // keep whatever they held.
        d.collected_pix = int(above.size());
        for (int k = 0; k < d.collected_pix; ++k) {
            PIX& p = d.pix[k];
            p.x = 3 + k;
            p.y = 5;
            p.aboveThr = above[k];
            p.good = true;
            // Every frame slot up to maxFrNum is filled, so a trace read at any index inside the
            // buffer has a known value. For example, pixel 5 at frame 7 holds 57.
            for (int f = 0; f < d.maxFrNum; ++f) p.data[f] = float(10 * k + f);
        }
        for (int f = 0; f < d.maxFrNum; ++f) d.time[f] = 0.04f * float(f);
        // numOFfr is the last frame index, so graphs cover frames 0 to maxFrNum - 1.
        d.numOFfr = d.maxFrNum - 1;
        // A disabled Collect marks the phase after collection. ThresholdKeys enables it to reach
        // the threshold phase, where the arrow keys change dropThresh.
        d.Collect->Enabled = false;
    }
    TDetectForm& D() { return *DetectForm; }
    TMainForm& M() { return *MainForm; }
    void Key(WORD k) {
        // FormKeyDown takes the key by reference, so the constant is copied into a variable the
        // handler may change.
        WORD key = k;
        D().FormKeyDown(nullptr, key, {});
    }
    static std::string Read(const std::string& path) {
        // Turning the bytes into a string lets a test compare a whole file, tabs and newlines
        // included, with one EXPECT_EQ.
        const auto b = pxtest::ReadBytes(path);
        return std::string(b.begin(), b.end());
    }
};

}   // namespace

TEST_F(DetectView, EmptyTables) {
    // With both tables empty, stepping either way opens no measurements window and writes no step
    // text.
    Open();
    D().PrevPixClick(nullptr);
    D().NextPixClick(nullptr);
    EXPECT_FALSE(M().area_open);
    EXPECT_EQ(M().step_str, "");
    // This is expected before the click, which itself shows the message. The table still switches
    // to spots, and a second click switches back to pixels, swapping the menu caption each time.
    Host().ExpectMessage("No spots");
    D().SpotPixClick(nullptr);
    EXPECT_TRUE(D().show_spots);
    EXPECT_EQ(D().obj, D().spot.get());
    EXPECT_EQ(String(D().SpotPix->Caption), "ShowPixs");
    D().SpotPixClick(nullptr);
    EXPECT_EQ(D().obj, D().pix.get());
    EXPECT_EQ(String(D().SpotPix->Caption), "ShowSpots");
}

TEST_F(DetectView, SteppingShowsObjectsAboveThreshold) {
    Open();
    // Only pixels 0 and 5 are above threshold, at x = 3 and x = 8.
    Pixels({true, false, false, false, false, true});
    D().cur_rec = 5;
    // From object 5 the previous object above threshold is 0, so pixels 1 to 4 are passed over.
    Key(VK_NEXT);   // PageDown: previous
    EXPECT_EQ(D().cur_rec, 0);
    EXPECT_TRUE(M().area_open);
    EXPECT_EQ(M().step_str.substr(0, 15), "pixX=3 pixY=5 d");
    EXPECT_EQ(M().crossX, 3);
    EXPECT_TRUE(M().CrossTimer->Enabled);
    M().step_str = "";
    // Nothing comes before the first object, so the step text cleared just above stays empty.
    Key(VK_NEXT);
    EXPECT_EQ(M().step_str, "");
    Key(VK_PRIOR);   // PageUp: next
    EXPECT_EQ(D().cur_rec, 5);
    EXPECT_EQ(M().crossX, 8);
    // The trace and the drop line of frames 0 .. numOFfr.
    EXPECT_EQ(M().Carea[1][7], 57.0f);
    // The time column is filled as well: frame 59 sits at 0.04 × 59 s.
    EXPECT_EQ(M().Carea[0][59], D().time[59]);
}

TEST_F(DetectView, EnterTogglesGoodAndTheBadMark) {
    Open();
    Pixels({true, true});
    // Enter flips the current object's good flag and marks the result in three places: the main
    // window's coordinate text, the measurements window and its graph. A second Enter undoes all
    // three.
    Key(VK_RETURN);
    EXPECT_FALSE(D().pix[0].good);
    EXPECT_EQ(M().coor_str, " Stest=0, Ptest=0 BAD");
    EXPECT_TRUE(AreaForm->badObject);
    EXPECT_TRUE(AreaForm->Pxgraph->bad);
    Key(VK_RETURN);
    EXPECT_TRUE(D().pix[0].good);
    EXPECT_EQ(M().coor_str, " Stest=0, Ptest=0 GOOD");
    EXPECT_FALSE(AreaForm->Pxgraph->bad);
}

TEST_F(DetectView, ModeAndTableSwitchesStartAgainAtTheFirstObject) {
    Open();
    Pixels({true, true, true});
    // Both controls are enabled as after a collection, and each mode switch must leave SpotPix
    // enabled.
    D().SpotPix->Enabled = D().ShowTests->Enabled = true;
    struct Cmd {
        TMenuItem* item;
        const char* caption;
    };
    // Lets any messages the switches raise be answered without scripting each one.
    Host().AutoAnswerMessages = true;
    // Each mode menu, clicked while on object 2, checks itself, names itself on ShowTests and
    // starts again at object 0.
    for (Cmd c : {Cmd{D().ShowStest, "S-test"}, Cmd{D().ShowPtest, "P-test"}, Cmd{D().ShowDrop, "Drops"}}) {
        D().cur_rec = 2;
        ASSERT_TRUE(px::test::ClickMenu(c.item));
        EXPECT_TRUE(c.item->Checked);
        EXPECT_EQ(String(D().ShowTests->Caption), c.caption);
        EXPECT_TRUE(D().SpotPix->Enabled);
        EXPECT_EQ(D().cur_rec, 0);
    }
    D().cur_rec = 2;
    // The table switch also restarts at object 0. With no collected spots it reports "No spots".
    ASSERT_TRUE(px::test::ClickMenu(D().SpotPix));
    EXPECT_EQ(D().cur_rec, 0);
    EXPECT_EQ(Messages().back(), "No spots");
}

TEST_F(DetectView, MultiStepModeSwitchesToSpotsAndTestsEverySpot) {
    Open();
    Pixels({true});
    TDetectForm& d = D();
    // Two spots with identical three-level traces: 90 for frames 0 to 19, 50 up to frame 39, then
    // 10. Any drop search therefore finds the same drops in both.
    d.collected_spots = 2;
    for (int k = 0; k < 2; ++k) {
        PIX& s = d.spot[k];
        s.good = s.aboveThr = true;
        for (int f = 0; f < d.maxFrNum; ++f) s.data[f] = f < 20 ? 90.0f : f < 40 ? 50.0f : 10.0f;
    }
    d.cur_rec = 1;
    // The multi-step test switches to the spot table and disables the table switch. It also gives
    // spot 1 drops even though it starts stepping again at 0.
    d.ShowMStestClick(nullptr);
    EXPECT_TRUE(d.show_spots);
    EXPECT_EQ(d.obj, d.spot.get());
    EXPECT_FALSE(d.SpotPix->Enabled);
    EXPECT_EQ(String(d.ShowTests->Caption), "MS-test");
    EXPECT_GT(d.spot[1].drNum, 0);
    EXPECT_EQ(d.spot[1].drNum, d.spot[0].drNum);
    EXPECT_EQ(d.cur_rec, 0);
}

TEST_F(DetectView, GraphOutLeavesShowOneVersusTwoAndStaysInsideTheTrace) {
    Open(1200);   // analysed: the first 1000 frames
    Pixels({true});
    TDetectForm& d = D();
    // With 1000 frames analysed, the last index is 999.
    d.numOFfr = 999;
    // A marker just past the analysed frames: GraphOut has to stop at index 999 and leave it.
    M().Carea[1][1000] = -5;
    // With Show1ver2 checked, GraphOut turns ShowIntens on, as checked below.
    AreaForm->Show1ver2->Checked = true;
    d.GraphOut();
    EXPECT_TRUE(AreaForm->ShowIntens->Checked);
    // Pixel 0's trace value at frame 999 is 10 × 0 + 999.
    EXPECT_EQ(M().Carea[1][999], 999.0f);
    EXPECT_EQ(M().Carea[1][1000], -5.0f);
}

TEST_F(DetectView, EnterBeforeTrackingReadsNothingPastAShorterTrace) {
    Open(200);
    Pixels({true});
    D().numOFfr = 199;   // the collection of the longer record
    // The collection was made on the 200-frame record. The record is then replaced by a 50-frame
    // one and the buffers are sized again, while numOFfr stays 199.
    pxtest::SetCurrentFrame(16, 16, 0, 50);
    ASSERT_EQ(D().AllocBuf(), TDetectForm::Sizing::Sized);
    // The last spot's trace ends its block: a read past it leaves the allocation.
    D().show_spots = true;
    D().obj = D().spot.get();
    // The last spot slot, whose trace ends the spot block.
    D().cur_rec = pxsfda::kSpotsInit - 1;
    M().Carea[1][50] = -5;
    Key(VK_RETURN);
    // Only the new record's 50 frames, indexes 0 to 49, are copied, and the marker at 50 survives.
    EXPECT_EQ(M().Carea[1][49], 0.0f);
    EXPECT_EQ(M().Carea[1][50], -5.0f);
}

TEST_F(DetectView, ThresholdKeys) {
    Open();
    TDetectForm& d = D();
    // With Collect enabled, the arrow keys change dropThresh and report it in the status bar's
    // first panel.
    d.Collect->Enabled = true;   // the threshold phase
    d.dropThresh = 0;
    d.StBar->Panels->Items[0]->Text = "unchanged";
    // dropThresh goes no lower than 0: Down at 0 neither changes it nor touches the status bar.
    Key(VK_DOWN);
    EXPECT_EQ(d.dropThresh, 0);
    EXPECT_EQ(String(d.StBar->Panels->Items[0]->Text), "unchanged");
    Key(VK_UP);
    EXPECT_EQ(d.dropThresh, 1);
    EXPECT_NE(String(d.StBar->Panels->Items[0]->Text), "unchanged");
    Key(VK_DOWN);
    EXPECT_EQ(d.dropThresh, 0);
    // Afterwards: the checked mode's threshold, also never passed to the main window.
    Pixels({true, true, true, true});
    // With S-test checked, each arrow key moves stepThresh by one: one Up gives 16, and two Downs
    // then give 14.
    d.ShowStest->Checked = true;
    M().line = TRect(5, 5, 9, 9);
    Host().AutoAnswerMessages = true;
    Key(VK_UP);
    EXPECT_EQ(d.stepThresh, 16);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(d.stepThresh, 14);
    EXPECT_EQ(d.dropThresh, 0);
    // The main window's line is unchanged, so the arrows were not passed on to it.
    EXPECT_EQ(M().line, TRect(5, 5, 9, 9));
}

TEST_F(DetectView, FitKeys) {
    Open();
    TDetectForm& d = D();
    d.PxgraphTm->lastXval = 5;
    for (int i = 0; i < 5; ++i) {
        // Five bins, with bin positions 0 to 4 in row 0 and counts 50, 40, 30, 20 and 10 in row 1.
        d.tmDist[0][i] = float(i);
        d.tmDist[1][i] = float(50 - 10 * i);
    }
    d.firstCol = -1;   // no bin above 10 counts
    // The fit starts from tau 0.3 and a scale of 10. Row 2 receives the fitted curve tauScale ·
    // exp(-x / tau).
    d.tau = 0.3;
    d.tauScale = 10;
    // Numeric-pad minus at 0.2 and D at 10 go to the main window (here: the region shrinks).
    M().dr_rect = true;
    // The region shows when a key reaches the main window: there its corner moves from (2, 2) to
    // (3, 3).
    M().area = TRect(2, 2, 12, 12);
    // Minus lowers tau by 0.1 to 0.2 and refits. Bin 1 becomes 10 · exp(-1 / 0.2) ≈ 0.067, and R2
    // is taken over bins 0 to 5.
    Key(VK_SUBTRACT);
    EXPECT_NEAR(d.tau, 0.2, 1e-12);
    EXPECT_FLOAT_EQ(d.tmDist[2][1], float(10 * std::exp(-1.0 / d.tau)));
    EXPECT_DOUBLE_EQ(d.R2, pxsfda::R2calc(d.tmDist, 0, 5));
    // The window handled this minus itself, so the region is unchanged.
    EXPECT_EQ(M().area, TRect(2, 2, 12, 12));
    // At 0.2 tau goes no lower, and this minus reaches the main window.
    Key(VK_SUBTRACT);
    EXPECT_NEAR(d.tau, 0.2, 1e-12);
    EXPECT_EQ(M().area, TRect(3, 3, 12, 12));
    Key('D');
    EXPECT_EQ(d.tauScale, 10);
    Key('I');
    EXPECT_EQ(d.tauScale, 20);
    EXPECT_FLOAT_EQ(d.tmDist[2][0], 20.0f);
    // Plus raises tau back to 0.3, and D then lowers the scale to 10 again.
    Key(VK_ADD);
    EXPECT_NEAR(d.tau, 0.3, 1e-12);
    Key('D');
    EXPECT_EQ(d.tauScale, 10);
}

TEST_F(DetectView, DropThresholdDialog) {
    Open();
    TDetectForm& d = D();
    struct Case {
        const char* text;
        bool refused;
        int want;
    };
    // -1 and 65201 are refused with a message and leave the old 10. 65200 is taken, and text that
    // is not a number gives 0.
    const Case cases[] = {{"-1", true, 10}, {"65201", true, 10}, {"65200", false, 65200}, {"abc", false, 0}};
    for (const Case& c : cases) {
        d.dropThresh = 10;
        Host().ExpectInput(c.text);
        if (c.refused) Host().ExpectMessage("Drop Threshold Out of Range");
        d.InpThrClick(nullptr);
        EXPECT_EQ(d.dropThresh, c.want) << c.text;
    }
    // The title and the preset text are checked in the host's log of the first prompt.
    const auto inputs = Host().LogOf(TScriptedHost::Kind::Input);
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs[0].title, "Input Drop Threshold");
    EXPECT_EQ(inputs[0].text, "=");
    // Cancelling after the last case, which left 0, keeps 0.
    Host().ExpectInputCancel();
    d.InpThrClick(nullptr);
    EXPECT_EQ(d.dropThresh, 0);
}

TEST_F(DetectView, RiseImageKeepsTheLow16Bits) {
    Open();
    TDetectForm& d = D();
    // 65536 + 7 has 7 in its low 16 bits, which is all the green output buffer keeps.
    d.rise[0] = 65536 + 7;
    d.rise[17] = 300;
    M().sizeX = 40;   // another frame size in the main window: the window keeps its own
    d.ShowRiseClick(nullptr);
    EXPECT_EQ(M().greenOutBuf[0], 7);
    EXPECT_EQ(M().greenOutBuf[17], 300);
    // The window keeps the width its buffers were allocated for.
    EXPECT_EQ(d.sizeX, 16);
}

TEST_F(DetectView, PrintedGraphsSideBySide) {
    Open();
    TDetectForm& d = D();
    d.data_ready = true;
    for (int w : {400, 401}) {
        // Both an even and an odd width are tried. Each graph bitmap is w / 2 wide, so at 401 the
        // halves fall one column short of the client width.
        px::test::ResizeClient(&d, w, 220);
        const int h = 220 - d.StBar->Height;
        d.PxgraphInt->Bmp->SetSize(w / 2, h);
        d.PxgraphTm->Bmp->SetSize(w / 2, h);
        d.PxgraphInt->Bmp->Canvas->Brush->Color = clRed;
        d.PxgraphInt->Bmp->Canvas->FillRect(TRect(0, 0, w / 2, h));
        d.PxgraphTm->Bmp->Canvas->Brush->Color = clBlue;
        d.PxgraphTm->Bmp->Canvas->FillRect(TRect(0, 0, w / 2, h));
        // The picture is w wide and as tall as the client area above the status bar, with the red
        // graph on the left half and the blue one on the right.
        std::unique_ptr<TBitmap> b = d.GraphsPicture();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetWidth(), w);
        EXPECT_EQ(b->GetHeight(), h);
        EXPECT_EQ(b->Canvas->Pixels[w / 2 - 1][h / 2], clRed);
        EXPECT_EQ(b->Canvas->Pixels[w / 2][h / 2], clBlue);
        EXPECT_EQ(b->Canvas->Pixels[w - 1][h - 1], clBlue);   // stretched by a column when w is odd
        // Each print accepts the dialog, so after both widths two jobs are queued.
        Host().ExpectPrintDialog(true);
        d.PrintBmpClick(nullptr);
    }
    EXPECT_EQ(Host().PrintJobs().size(), 2u);
}

TEST_F(DetectView, TogglesAndMouse) {
    Open();
    TDetectForm& d = D();
    // The time graph starts at the middle of the client area from the start.
    EXPECT_EQ(d.PxgraphTm->bmpLeft, d.ClientWidth / 2);   // the right half from the start
    d.ShowCrossesClick(nullptr);
    EXPECT_TRUE(d.ShowCrosses->Checked);
    d.NoBackgrSubtrClick(nullptr);
    EXPECT_TRUE(d.NoBackgrSubtr->Checked);
    d.NoBackgrSubtrClick(nullptr);
    EXPECT_FALSE(d.NoBackgrSubtr->Checked);
    // The stored position is what SaveAsBmpClick uses to pick a graph, as the last test shows.
    d.FormMouseMove(nullptr, {}, 123, 45);
    EXPECT_EQ(d.Xpos, 123);
    EXPECT_EQ(d.Ypos, 45);
}

// ---- files ----

TEST_F(DetectView, StatisticsInBatchAndItsFailures) {
    Open();
    // Only pixel 0 is above threshold, so only it gets a statistics line.
    Pixels({true, false});
    TDetectForm& d = D();
    d.pix[0].dr_tm = 1.5f;
    // In batch mode the save goes straight to SaveDlg->FileName.
    M().doManyFiles = true;
    const std::string path = pxtest::TmpPath("detect_stats.txt");
    d.SaveDlg->FileName = path;
    d.SaveTXTClick(nullptr);   // no dialog
    EXPECT_FALSE(d.exportFailed);
    // The line holds pixel 0's dr_tm, eight zero columns, then its x and y, 3 and 5.
    EXPECT_EQ(Read(path), std::string(pxsfda::kStatisticsHeader) + "1.5\t0\t0\t0\t0\t0\t0\t0\t0\t3\t5\n");

    // A path in a folder that does not exist cannot be opened, so the message is shown and
    // exportFailed is set.
    d.SaveDlg->FileName = pxtest::TmpPath("no_such_folder/stats.txt");
    Host().ExpectMessage("Can not open file for writing");
    d.SaveTXTClick(nullptr);
    EXPECT_TRUE(d.exportFailed);

    // A full disk: the message, the old file kept whole.
    d.SaveDlg->FileName = path;
    // 3000 objects make a file larger than the 4096-byte limit, so the write fails part way.
    Pixels(std::vector<bool>(3000, true));
    {
        px::test::FileSizeLimit limit(4096);
        Host().ExpectMessage("File Writing Error");
        d.SaveTXTClick(nullptr);
    }
    EXPECT_TRUE(d.exportFailed);
    // The earlier file reads back unchanged, so the failed write did not replace it.
    EXPECT_EQ(Read(path), std::string(pxsfda::kStatisticsHeader) + "1.5\t0\t0\t0\t0\t0\t0\t0\t0\t3\t5\n");
    // No objects: nothing at all.
    d.collected_pix = 0;
    M().doManyFiles = false;
    d.SaveTXTClick(nullptr);
    EXPECT_FALSE(d.exportFailed);
}

TEST_F(DetectView, StepFilesOfABatchMultiStepTest) {
    Open();
    TDetectForm& d = D();
    d.collected_spots = 2;
    d.show_spots = true;
    d.obj = d.spot.get();
    for (int k = 0; k < 2; ++k) {
        PIX& s = d.spot[k];
        s.good = s.aboveThr = true;
        // Spot 0 has 3 drops and spot 1 has 2, with the drops at times 10, 20 and 30.
        s.drNum = 3 - k;
        s.drTm[0] = 10;
        s.drTm[1] = 20;
        s.drTm[2] = 30;
        s.x = k;
    }
    d.ShowMStest->Checked = true;
    d.SaveStepsSeparately->Checked = true;
    d.numOfSteps = 3;
    M().doManyFiles = true;
    const std::string base = pxtest::TmpPath("detect_steps");
    // Removed first, so that a file left by an earlier run cannot be read here.
    std::remove((base + ".txt").c_str());
    d.SaveDlg->FileName = base + ".txt";
    d.SaveTXTClick(nullptr);
    EXPECT_FALSE(d.exportFailed);
    auto lines = [&](int n) {
        const std::string s = Read(base + "-Dr" + std::to_string(n) + ".txt");
        return std::count(s.begin(), s.end(), '\n');
    };
    // Each step file has one line more than the spots that reach that step, which are 2, 2 and 1.
    EXPECT_EQ(lines(1), 3);
    EXPECT_EQ(lines(2), 3);
    EXPECT_EQ(lines(3), 2);
    // The base file itself stays empty, and the dialog is left on the last step file's name.
    EXPECT_TRUE(pxtest::ReadBytes(base + ".txt").empty());
    EXPECT_EQ(d.SaveDlg->FileName, base + "-Dr3.txt");
}

TEST_F(DetectView, DistributionsTracesAndGraphPicture) {
    // Three frames, so every saved row has three values.
    Open(3);
    TDetectForm& d = D();
    Pixels({true});
    d.PxgraphTm->lastXval = 2;
    d.PxgraphInt->lastXval = 2;
    // With lastXval 2 each distribution row has bins 0 to 2. The time distribution's row comes
    // first, then the intensity one.
    d.tmDist[0][1] = 1.5f;
    d.intDist[0][1] = 4;
    const std::string dist = pxtest::TmpPath("detect_dist.txt");
    Host().ExpectSave(dist);
    d.SaveTmDistAsTXTClick(nullptr);
    EXPECT_EQ(Read(dist), "1.5\t0\t0\n4\t0\t0\n");

    SpotForm->time[1] = 0.25f;
    SpotForm->time[2] = 0.0409f;   // cut, not rounded
    const std::string traces = pxtest::TmpPath("detect_traces.txt");
    Host().ExpectSave(traces);
    ASSERT_TRUE(px::test::ClickMenu(d.SaveXYIntData));
    // The header lists X, Y/Time and the three times, ending in a tab. Pixel 0's row gives x 3, y
    // 5 and its trace values 0, 1 and 2.
    EXPECT_EQ(Read(traces), "X\tY/Time\t0\t0.25\t0.04\t\n3\t5\t0\t1\t2\n");
    Host().ExpectSaveCancel();
    d.SaveXYIntDataClick(nullptr);

    // The graph under the mouse's last position.
    d.data_ready = true;
    px::test::ResizeClient(&d, 400, 220);
    d.PxgraphInt->Bmp->SetSize(200, 200);
    d.PxgraphTm->Bmp->SetSize(150, 100);
    // Xpos 300 lies in the right half of the 400-wide client, so the 150-wide time graph is saved.
    // Xpos 10 picks the 200-wide intensity graph.
    d.Xpos = 300;
    const std::string bmp = pxtest::TmpPath("detect_graph.bmp");
    Host().ExpectSave(bmp);
    d.SaveAsBmpClick(nullptr);
    TBitmap loaded;
    loaded.LoadFromFile(bmp);
    EXPECT_EQ(loaded.GetWidth(), 150);
    d.Xpos = 10;
    Host().ExpectSave(bmp);
    d.SaveAsBmpClick(nullptr);
    loaded.LoadFromFile(bmp);
    EXPECT_EQ(loaded.GetWidth(), 200);
}
