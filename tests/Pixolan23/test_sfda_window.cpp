// The single-fluorophore detection window: its menus and defaults, the tables sized per record and
// their failures, the settings dialogs, and the drop and rise pass through the main window's frame
// loop with its result image, counts, the rise subtraction and the guards of the tables.
#include <cmath>
#include <functional>
#include <vector>

#include "PixolanTestSupport.h"
#include "SfdaTables.h"
#include "synth/PxvSynth.h"
#include "PxgraphClass.h"
#include "detect.h"

using pxtest::Program;

namespace {

// One frame of a record to write: its size and pixels.
struct RecFrame {
    // Each frame carries its own size, so one record can mix sizes, as
    // FramesOfAnotherSizeArePassedOver does with 24 x 20 frames among 16 x 16 ones.
    int w, h;
    // Row by row, w * h values; pixel (x, y) sits at y * w + x.
    std::vector<WORD> px;
};

// n frames of w x h, pixel (x, y) of frame f = value(f, x, y).
std::vector<RecFrame> Uniform(int n, int w, int h, const std::function<int(int, int, int)>& value) {
    std::vector<RecFrame> out;
    for (int f = 0; f < n; ++f) {
        // The value is cast to WORD as it is stored, so value() must stay within WORD's range; the
        // tests here stay far below it.
        RecFrame r{w, h, std::vector<WORD>(std::size_t(w) * h)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) r.px[y * w + x] = WORD(value(f, x, y));
        out.push_back(std::move(r));
    }
    return out;
}

// The maps of a pass over the frames [first, end) that pass(f) lets through, as the plain functions
// give them.
struct Expected : pxtest::SfdaTables {
    // The tables are built at the record's size and filled at once, so an Expected can be compared
    // as soon as it is constructed.
    Expected(const std::vector<RecFrame>& frames, int w, int h, pxsfda::PassSettings s, int areaSize,
             const std::function<bool(int)>& pass = {}, int first = 0, int end = -1)
        : SfdaTables(w, h) {
        // Run can be called again on the same object to lay a later pass over the tables the first
        // one left, as the window does with its own tables.
        Run(frames, s, areaSize, pass, first, end);
    }
    void Run(const std::vector<RecFrame>& frames, pxsfda::PassSettings s, int areaSize,
             const std::function<bool(int)>& pass = {}, int first = 0, int end = -1) {
        // The reader hands the pass a pointer into the stored frame, with no copy. A negative end
        // stands for the record's frame count; first, areaSize and pass are handed on unchanged.
        Pass([&](int f) { return frames[f].px.data(); }, end < 0 ? int(frames.size()) : end, s, first, areaSize, pass);
    }
};

// Fixture for the detection window: it writes a record, opens it in the main form and exposes
// atFrame so a test can act in the middle of a pass.
class SfdaWindow : public Program {
protected:
    // Opens a record written from frames and the detection window on it; atFrame(f) runs when the
    // frame reader has read frame f (where the loop handles commands), before the pass sees it.
    void OpenRecord(const std::vector<RecFrame>& frames, bool openWindow = true) {
        Start();
        std::vector<pxv::Frame> out;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            pxv::Frame fr;
            // Consecutive frames are 40 apart in the header's last argument, and the tests below
            // read frame times as multiples of 0.04 s.
            fr.prm = pxtest::CountsHeader(frames[f].w, frames[f].h, 16, 40 * int(f));
            fr.pixels = frames[f].px;
            out.push_back(std::move(fr));
        }
        const std::string path = pxtest::TmpPath("sfda.pxv");
        pxtest::WriteBytes(path, pxtest::EncodeFrames(out));
        OpenNamed(path);
        // ASSERT_TRUE inside a void helper leaves only the helper; the test goes on, so the
        // failure it records is the one to read.
        ASSERT_TRUE(MainForm->fileLoaded);
        MainForm->OpenTimer->Enabled = false;
        TTrackBar* bar = MainForm->FrameTrackBar;
        // The handler is replaced by one that calls atFrame first and then the form's own
        // FrameTrackBarChange, so the frame loop still advances.
        bar->OnChange = [this, bar](TObject* s) {
            // Only a change whose position equals frNum counts as the reader having reached that
            // frame; an empty atFrame is skipped.
            if (bar->Position == MainForm->frNum && atFrame) atFrame(MainForm->frNum);
            MainForm->FrameTrackBarChange(s);
        };
        // Tests that must set allocLimit first pass false and open the window themselves.
        if (openWindow) {
            ASSERT_TRUE(px::test::ClickMenu(MainForm->Detecting));
        }
    }
    void Detect() { ASSERT_TRUE(px::test::ClickMenu(DetectForm->StartTr)); }
    void UsePart(int from, int to) {
        // Clicked only while unchecked, so a second UsePart in the same test does not click the
        // item again.
        if (!MainForm->UsePartOfRecord->Checked) {
            ASSERT_TRUE(px::test::ClickMenu(MainForm->UsePartOfRecord));
        }
        // The tests pass the record's frame count as `to`, matching the exclusive end an Expected
        // uses.
        MainForm->playFromFrame = from;
        MainForm->playToFrame = to;
    }
    // The window's maps against the expected ones, pixel by pixel.
    void ExpectMaps(const Expected& e) {
        const TDetectForm& d = *DetectForm;
        // The sizes are checked before the loop so it cannot read past either table.
        ASSERT_EQ(d.sizeX, e.ring.sizeX);
        ASSERT_EQ(d.sizeY, e.ring.sizeY);
        const std::size_t n = std::size_t(d.sizeX) * d.sizeY;
        // Compared in the order drop, rise, dr_tm, rs_tm; the map index in a failure message
        // follows this order.
        const std::int32_t* got[4] = {d.drop, d.rise, d.dr_tm, d.rs_tm};
        const std::int32_t* want[4] = {e.maps.drop, e.maps.rise, e.maps.dr_tm, e.maps.rs_tm};
        for (int m = 0; m < 4; ++m)
            for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(got[m][i], want[m][i]) << "map " << m << " pixel " << i;
    }
    // Every slot holds 0 outside the area a pass with span sums.
    void ExpectRingBorderClear(int span) {
        const TDetectForm& d = *DetectForm;
        // The area's bounds are inclusive, which is why only x < x0 or x > x1, and the same for y,
        // count as outside.
        const auto a = pxsfda::AreaOf(d.sizeX, d.sizeY, span);
        for (int s = 0; s < pxsfda::kRingSlots; ++s)
            for (int y = 0; y < d.sizeY; ++y)
                for (int x = 0; x < d.sizeX; ++x)
                    if (x < a.x0 || x > a.x1 || y < a.y0 || y > a.y1) {
                        // buf holds the slots one after another, each a full sizeX * sizeY plane.
                        ASSERT_EQ(d.buf[std::size_t(s) * d.sizeX * d.sizeY + y * d.sizeX + x], 0)
                            << s << " " << x << "," << y;
                    }
    }
    // Empty by default; tests set it back to nullptr before a later pass that must run
    // undisturbed.
    std::function<void(int)> atFrame;
};

// 16 x 16 x 80 frames at `before` counts up to frame 49, `after` from 50 on.
std::vector<RecFrame> Step(int before, int after, int n = 80) {
    // With n at 50 or less every frame holds `before`, so there is no step at all, as the 20- and
    // 30-frame records below use.
    return Uniform(n, 16, 16, [=](int f, int, int) { return f < 50 ? before : after; });
}

TEST_F(SfdaWindow, FreshWindowHasItsMenusDialogsAndDefaults) {
    Start();
    TDetectForm& d = *DetectForm;
    EXPECT_EQ(String(d.Caption), "Pixolan - Single Fluorophore Detection (SFDA)");
    EXPECT_EQ(d.HelpContext, 10076);
    EXPECT_EQ(d.FormStyle, fsStayOnTop);
    EXPECT_EQ(d.BorderStyle, bsToolWindow);
    EXPECT_FALSE(d.Visible);
    // The window opens flush with the screen's right edge.
    EXPECT_EQ(d.Left + d.Width, Screen->Width);
    ASSERT_EQ(d.StBar->Panels->Count, 1);
    EXPECT_EQ(d.StBar->Panels->Items[0]->Width, 50);
    EXPECT_EQ(d.SaveDlg->DefaultExt, "txt");
    EXPECT_EQ(d.SaveDlg->Filter, "DATA asTXT|*.txt");
    EXPECT_TRUE(d.SaveDlg->Options.Contains(ofOverwritePrompt));
    EXPECT_TRUE(d.SaveDlg->Options.Contains(ofHideReadOnly));
    EXPECT_TRUE(d.SaveDlg->Options.Contains(ofEnableSizing));
    EXPECT_EQ(d.SaveBmpDlg->DefaultExt, ".bmp");
    EXPECT_EQ(d.SaveBmpDlg->Filter, "Bitmaps (*.bmp)|*.bmp");
    EXPECT_TRUE(d.SaveBmpDlg->Options.Contains(ofOverwritePrompt));

    EXPECT_EQ(px::test::MenuBarTexts(&d), (std::vector<String>{"Detect", "Action", "Tracking", "SpotSize(5X5)",
                                                               "Window=10fr", "ShowSpots", "Drops"}));
    auto captions = [](TMenuItem* parent) {
        std::vector<String> out;
        for (int i = 0; i < parent->Count; ++i) out.push_back(parent->Items[i]->Caption);
        return out;
    };
    EXPECT_EQ(captions(d.Actions),
              (std::vector<String>{"Subtruct Max Rise ", "Add Max Rise", "Save X,Y,Intesity (TXT) ",
                                   "Save Statistics as TXT", "Save Graphs as BMP", "Print Graphs", "Show Prev. Object",
                                   "Show Next Object", "No Backgr Subtr"}));
    EXPECT_EQ(captions(d.Spat), (std::vector<String>{"1X1 pixel", "3X3 pixels ", "5X5 pixels"}));
    EXPECT_EQ(captions(d.ShowTests), (std::vector<String>{"Show Drops", "Show S-test", "Show P-test", "Show MS-test"}));
    EXPECT_EQ(
        captions(d.PopupMenu1->Items),
        (std::vector<String>{"Set Graph", "Save \"XY+Intens\" as TXT", "Save Statistics As TXT",
                             "Save Distributions as TXT", "Set Time Bin", "Set Intensity Bin", "Set Drop Threshold",
                             "Show Rise Image", "Show Crosses", "Limit N of Steps (9)", "M-Steps in Separate Files"}));
    EXPECT_EQ(d.PrintBmp->ShortCut, ShortCut('P', TShiftState(ssCtrl)));
    EXPECT_EQ(d.InpThr->ShortCut, ShortCut('I', TShiftState(ssCtrl)));
    EXPECT_EQ(d.ShowCrosses->ShortCut, ShortCut('C', TShiftState(ssCtrl)));
    EXPECT_TRUE(d.StartTr->Enabled);
    EXPECT_FALSE(d.Collect->Enabled);
    EXPECT_FALSE(d.SpotPix->Enabled);
    EXPECT_FALSE(d.ShowTests->Enabled);
    EXPECT_FALSE(d.PrevPix->Enabled);
    EXPECT_FALSE(d.NextPix->Enabled);
    EXPECT_TRUE(d.Aver5X5->Checked && d.Aver5X5->RadioItem);
    EXPECT_TRUE(d.ShowDrop->Checked && d.ShowDrop->RadioItem);
    EXPECT_FALSE(d.ShowCrosses->Checked);

    EXPECT_EQ(d.sizeX, 1300);
    EXPECT_EQ(d.sizeY, 1030);
    EXPECT_EQ(d.span, 2);
    EXPECT_EQ(d.areaSize, 25);
    EXPECT_EQ(d.windLen, 10);
    EXPECT_EQ(d.numOfSteps, 9);
    EXPECT_EQ(d.dropThresh, 10);
    EXPECT_EQ(d.stepThresh + d.pedThresh + d.twoSthresh, 45);
    EXPECT_DOUBLE_EQ(d.timeBin, 1.0);
    EXPECT_DOUBLE_EQ(d.intBin, 2.0);
    // obj starts on the pixel table; spot display switches it to the spot table.
    EXPECT_EQ(d.obj, d.pix.get());
    EXPECT_FALSE(d.show_spots || d.data_ready);
    EXPECT_EQ(d.PxgraphInt->axXlab, "Intensity drop(counts/pix)");
    EXPECT_EQ(d.PxgraphTm->axXlab, "Time (s)");
    EXPECT_EQ(d.PxgraphInt->numOfGraphs, 2);
    EXPECT_EQ(d.PxgraphTm->data, &d.tmDist[0][0]);
    // No tables exist until the window is opened from the main form.
    EXPECT_FALSE(d.TablesReady());
}

TEST_F(SfdaWindow, OpeningSizesTheTablesAndReportsTheMemory) {
    const struct {
        int w, h, frames;
        bool message;
        int maxFrNum;
        const char* status;
    } cases[] = {
        {512, 512, 1000, false, 1000, "973Mb allocated - Click 'Detect'"},
        {512, 512, 1001, true, 1000, "973Mb allocated - Click 'Detect'"},
        {512, 512, 200, false, 200, "218Mb allocated - Click 'Detect'"},
        {16, 8, 3, false, 3, "2Mb allocated - Click 'Detect'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        Start();
        pxtest::SetCurrentFrame(c.w, c.h, 0, c.frames);
        // A record over 1000 frames is cut to 1000 with this message, so 1001 frames size the
        // tables like 1000.
        if (c.message) Host().ExpectMessage("Too many frames in record - analysis will be limited to 1000 frames");
        MainForm->DetectingClick(nullptr);
        TDetectForm& d = *DetectForm;
        EXPECT_EQ(d.maxFrNum, c.maxFrNum);
        EXPECT_EQ(px::test::PanelText(d.StBar, 0), c.status);
        EXPECT_TRUE(d.TablesReady());
        EXPECT_TRUE(d.Visible);
        EXPECT_TRUE(MainForm->detectOpen);
        EXPECT_FALSE(MainForm->Spoting->Enabled || MainForm->Detecting->Enabled);
        // Each pixel record owns maxFrNum floats of one contiguous block, so record 1's trace
        // starts where record 0's ends.
        EXPECT_EQ(d.pix[0].data + c.maxFrNum, d.pix[1].data);
        // The last usable records of both tables have full, zeroed traces.
        EXPECT_EQ(d.pix[199999].data[c.maxFrNum - 1], 0.0f);
        EXPECT_EQ(d.spot[11999].data[c.maxFrNum - 1], 0.0f);
        // The records just past 200000 pixels and 12000 spots get no trace at all.
        EXPECT_EQ(d.pix[200000].data, nullptr);
        EXPECT_EQ(d.spot[12000].data, nullptr);
        EXPECT_TRUE(d.pix[5].good && d.spot[5].good);
        // Closing frees the tables and gives the main form its two menu items back.
        d.Close();
        EXPECT_FALSE(d.TablesReady());
        EXPECT_EQ(d.pix[0].data, nullptr);
        EXPECT_TRUE(MainForm->Spoting->Enabled && MainForm->Detecting->Enabled);
        // Forms and scripted answers are cleared between cases, so each Start builds a fresh
        // window.
        DestroyPixolanForms();
        Host().Clear();
    }
}

TEST_F(SfdaWindow, OpeningAgainGivesFreshTablesAndKeepsTheSettings) {
    OpenRecord(Step(100, 0, 30));
    TDetectForm& d = *DetectForm;
    d.pix[3].data[5] = 7.0f;
    d.pix[3].drop = 9;
    d.pix[3].good = false;
    d.spot[2].Mtest = 4;
    d.collected_pix = 12;
    d.show_spots = true;
    d.obj = d.spot.get();
    d.ShowStest->Checked = true;
    d.Close();
    // The setting read here survives the reopening while every table and display choice returns to
    // its default.
    MainForm->ReadParam("DetectWindow 7");
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Detecting));
    EXPECT_EQ(d.pix[3].data[5], 0.0f);
    EXPECT_EQ(d.pix[3].drop, 0.0f);
    EXPECT_TRUE(d.pix[3].good);
    EXPECT_EQ(d.spot[2].Mtest, 0.0f);
    EXPECT_EQ(d.collected_pix, 0);
    EXPECT_FALSE(d.show_spots);
    EXPECT_EQ(d.obj, d.pix.get());
    EXPECT_TRUE(d.ShowDrop->Checked);
    EXPECT_EQ(d.windLen, 7);
    EXPECT_EQ(d.WindLen->Caption(), "Window=7fr");
}

TEST_F(SfdaWindow, RefusedTablesLeaveNoPassToRun) {
    // The limits below are one byte short of the running total of each allocation: 4 maps of n
    // int32, then 22 more, then 200000 traces of 30 floats, then 12000 more. For n = 256, the
    // first limit is 4 * 256 * 4 - 1 = 4095 bytes.
    const std::size_t n = 16 * 16, frames = 30;
    const struct {
        std::size_t limit;
        const char* message;
        bool open;
    } cases[] = {
        {4 * n * 4 - 1, "Can not allocate memory for image buffers", false},
        {4 * n * 4 + 22 * n * 4 - 1, "Can not allocate memory for detection buffers", true},
        {26 * n * 4 + 200000 * frames * 4 - 1, "Pixel Data can not be allocated", false},
        {26 * n * 4 + 212000 * frames * 4 - 1, "Spot Data can not be allocated", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        OpenRecord(Step(100, 0, int(frames)), false);
        TDetectForm& d = *DetectForm;
        d.allocLimit = c.limit;
        Host().ExpectMessage(c.message);
        ASSERT_TRUE(px::test::ClickMenu(MainForm->Detecting));
        EXPECT_FALSE(d.TablesReady());
        EXPECT_EQ(d.Visible, c.open);
        EXPECT_EQ(MainForm->detectOpen, c.open);
        EXPECT_EQ(MainForm->Spoting->Enabled, !c.open);
        EXPECT_EQ(MainForm->Detecting->Enabled, !c.open);
        EXPECT_EQ(d.pix[0].data, nullptr);
        // Only a failure of the detection buffers leaves the window open, and only then does the
        // main form keep its menu items off.
        if (c.open) {
            // No ring: "Detect" and "Tracking" stay off, and the pass does not run by any other way.
            EXPECT_FALSE(d.StartTr->Enabled);
            EXPECT_FALSE(d.Collect->Enabled);
            // Calling the handler directly and forcing detecting before Play show that neither
            // route starts a pass without the tables.
            d.StartTrClick(nullptr);
            EXPECT_FALSE(MainForm->detecting);
            MainForm->detecting = true;
            MainForm->PlayClick(nullptr);
            EXPECT_FALSE(MainForm->detecting);
            // Opening again with memory enough gives them back.
            d.Close();
            d.allocLimit = SIZE_MAX;
            ASSERT_TRUE(px::test::ClickMenu(MainForm->Detecting));
            EXPECT_TRUE(d.StartTr->Enabled);
            EXPECT_TRUE(d.TablesReady());
        }
        DestroyPixolanForms();
        Host().Clear();
    }
}

TEST_F(SfdaWindow, SettingsDialogsCheckTheirRanges) {
    Start();
    TDetectForm& d = *DetectForm;
    struct Case {
        const char* answer;
        const char* message;   // null: accepted
    };
    // Zero, eleven and a non-number all give the same range message; only 7 is stored.
    for (const Case& c : {Case{"0", "Value out of Order (1-10)"}, Case{"11", "Value out of Order (1-10)"},
                          Case{"x", "Value out of Order (1-10)"}, Case{"7", nullptr}}) {
        Host().ExpectInput(c.answer);
        if (c.message) Host().ExpectMessage(c.message);
        d.WindLenClick(nullptr);
        EXPECT_EQ(d.windLen, c.message ? 10 : 7) << c.answer;
    }
    EXPECT_EQ(d.WindLen->Caption(), "Window=7fr");
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Input)[0].title, "Set Filter Size (window)");
    // A cancelled box leaves the window length as it was.
    Host().ExpectInputCancel();
    d.WindLenClick(nullptr);
    EXPECT_EQ(d.windLen, 7);

    const struct {
        bool intensity;
        const char* answer;
        double stored;   // 0: refused
    } bins[] = {{true, "0.05", 0}, {true, "0.1", 0.1},      {true, "2.00004", 2.0}, {true, "1000", 1000},
                {true, "1001", 0}, {false, "0.001", 0.001}, {false, "150", 0},      {false, "2.71828", 2.7182}};
    for (const auto& b : bins) {
        SCOPED_TRACE(b.answer);
        double& bin = b.intensity ? d.intBin : d.timeBin;
        // The bin is first set to 5 so a refused answer is seen to leave it untouched.
        const double before = bin = 5.0;
        Host().ExpectInput(b.answer);
        if (b.stored == 0) Host().ExpectMessage("Time/Dlat bin size Out of Order");
        if (b.intensity) d.SetIntesBinClick(nullptr);
        else d.SetTimeBinClick(nullptr);
        EXPECT_DOUBLE_EQ(bin, b.stored == 0 ? before : b.stored);
    }
    // No number at all: the conversion error in the standard box, nothing changed.
    d.intBin = 3.0;
    // A non-number here does not reach the range check; the conversion throws and the bin stays 3.
    Host().ExpectInput("abc").ExpectException("not a valid");
    ASSERT_TRUE(px::test::ClickMenu(d.SetIntesBin));
    EXPECT_DOUBLE_EQ(d.intBin, 3.0);

    // Only 2 to 9 steps are accepted; the two refusals keep the default until "2" is given.
    for (const Case& c : {Case{"1", "Steps Number must be between 2 and 9"},
                          Case{"10", "Steps Number must be between 2 and 9"}, Case{"2", nullptr}}) {
        Host().ExpectInput(c.answer);
        if (c.message) Host().ExpectMessage(c.message);
        d.LimitNofStepsClick(nullptr);
    }
    EXPECT_EQ(d.numOfSteps, 2);
    EXPECT_EQ(d.LimitNofSteps->Caption(), "Limit N of Steps (2)");

    ASSERT_TRUE(px::test::ClickMenu(d.Aver1X1));
    EXPECT_EQ(d.Spat->Caption(), "SpotSize(1X1)");
    EXPECT_TRUE(d.Aver1X1->Checked);
    EXPECT_FALSE(d.Aver5X5->Checked);
    EXPECT_EQ(d.span, 0);
    EXPECT_EQ(d.areaSize, 1);
    ASSERT_TRUE(px::test::ClickMenu(d.Aver3X3));
    EXPECT_EQ(d.Spat->Caption(), "SpotSize(3X3)");
    // span 1 and areaSize 9 for 3X3, read as 1 * 100 + 9.
    EXPECT_EQ(d.span * 100 + d.areaSize, 109);

    ASSERT_TRUE(px::test::ClickMenu(d.SaveStepsSeparately));
    EXPECT_TRUE(d.SaveStepsSeparately->Checked);
    ASSERT_TRUE(px::test::ClickMenu(d.SaveStepsSeparately));
    EXPECT_FALSE(d.SaveStepsSeparately->Checked);
}

TEST_F(SfdaWindow, DetectFindsTheDropAndShowsItsImage) {
    // A 6 x 6 box of 100 on a zero field until frame 49, then all zero.
    const auto frames = Uniform(80, 16, 16, [](int f, int x, int y) {
        const bool box = x >= 5 && x <= 10 && y >= 5 && y <= 10;
        return box && f < 50 ? 100 : 0;
    });
    OpenRecord(frames);
    TDetectForm& d = *DetectForm;
    MainForm->CrossTimer->Enabled = true;
    Detect();
    EXPECT_FALSE(MainForm->detecting);
    EXPECT_FALSE(MainForm->CrossTimer->Enabled);
    EXPECT_TRUE(d.StartTr->Enabled);
    EXPECT_TRUE(d.Collect->Enabled);
    EXPECT_TRUE(d.ShowDrop->Checked);
    EXPECT_EQ(d.ShowTests->Caption(), "Drops");
    EXPECT_TRUE(d.SubtrMaxRise->Enabled && d.AddMaxRise->Enabled);
    // The settings {10, 2, 0} with areaSize 25 are what the 5X5 default gives; the 1X1 passes
    // below use {10, 0, 0} with 1.
    ExpectMaps(Expected(frames, 16, 16, {10, 2, 0}, 25));
    // The box's centre: a full 5 x 5 box of 100.
    EXPECT_EQ(d.drop[8 * 16 + 8], 100);
    // In the maps the drop time is a frame index, not seconds.
    EXPECT_EQ(d.dr_tm[8 * 16 + 8], 50);
    EXPECT_EQ(d.rise[8 * 16 + 8], 0);
    // After a pass the shown image is the drop map, pixel for pixel.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(MainForm->greenOutBuf[i], d.drop[i]) << i;
    int above = 0;
    // The status counts only pixels at least 2 from each edge of the 16 x 16 frame.
    for (int y = 2; y <= 13; ++y)
        for (int x = 2; x <= 13; ++x) above += d.drop[y * 16 + x] > 10;
    EXPECT_EQ(px::test::PanelText(d.StBar, 0),
              "" + std::to_string(above) + " pixs above Thresh(10) (up to 200000 pixs)");
}

TEST_F(SfdaWindow, ShortRecordLeavesTheMapsEmptyAndTrackingOn) {
    OpenRecord(Step(100, 0, 20));
    Detect();
    TDetectForm& d = *DetectForm;
    // Twenty frames of a constant 100 give no drop, rise or time anywhere.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(d.drop[i] + d.rise[i] + d.dr_tm[i] + d.rs_tm[i], 0);
    EXPECT_TRUE(d.Collect->Enabled);
    EXPECT_EQ(px::test::PanelText(d.StBar, 0), "0 pixs above Thresh(10) (up to 200000 pixs)");
}

TEST_F(SfdaWindow, EscStopsThePassWithTheMaximaSoFar) {
    // Column x drops at frame 30 + x, so the drops sweep across the frame as the pass goes on.
    const auto frames = Uniform(80, 16, 16, [](int f, int x, int) { return f < 30 + x ? 100 : 0; });
    OpenRecord(frames);
    atFrame = [](int f) {
        if (f == 45 && MainForm->detecting) {
            WORD key = VK_ESCAPE;
            MainForm->FormKeyDown(MainForm, key, TShiftState());
        }
    };
    Detect();
    EXPECT_EQ(MainForm->frNum, 45);
    // Esc at frame 45 still lets that frame through, so the maps match a pass over frames 0 to 45.
    ExpectMaps(Expected(frames, 16, 16, {10, 2, 0}, 25, {}, 0, 46));
    EXPECT_GT(DetectForm->drop[8 * 16 + 5], 0);
    EXPECT_EQ(DetectForm->drop[8 * 16 + 12], 0);   // its drop comes after frame 45
}

TEST_F(SfdaWindow, PartOfTheRecordEvaluatesOverSlotsOfTheEarlierPass) {
    // A fixed pattern below 97 plus 400 in frames 0..8, 23..31, 46..54 and 69..77, giving several
    // drops and rises per pixel.
    const auto frames =
        Uniform(80, 16, 16, [](int f, int x, int y) { return (f * 7 + x * 13 + y * 5) % 97 + (f % 23 < 9 ? 400 : 0); });
    OpenRecord(frames);
    Detect();
    Expected e(frames, 16, 16, {10, 2, 0}, 25);
    ExpectMaps(e);
    UsePart(40, 80);
    Detect();
    // Run again from frame 40 over the same tables, so the expected maps also carry what the first
    // pass left in its slots.
    e.Run(frames, {10, 2, 0}, 25, {}, 40);
    ExpectMaps(e);
    // Slots 1 .. 19 still held frames 61 .. 79 of the first pass when frame 40 went into slot 0.
    EXPECT_NE(DetectForm->dr_tm[8 * 16 + 8], 0);
}

TEST_F(SfdaWindow, SubtractingAndAddingTheRiseAlternate) {
    OpenRecord(Step(100, 0, 30));
    TDetectForm& d = *DetectForm;
    Detect();
    const int i = 8 * 16 + 8;
    // The centre gets a rise larger than its drop; its right neighbour gets a drop above the
    // image's range.
    d.drop[i] = 30;
    d.rise[i] = 40;
    d.drop[i + 1] = 65540;
    d.rise[i + 1] = 0;
    ASSERT_TRUE(px::test::ClickMenu(d.SubtrMaxRise));
    // 30 minus 40 gives 0, not a negative value.
    EXPECT_EQ(d.drop[i], 0);
    EXPECT_FALSE(d.SubtrMaxRise->Enabled);
    EXPECT_TRUE(d.AddMaxRise->Enabled);
    EXPECT_EQ(MainForm->greenOutBuf[i], 0);
    ASSERT_TRUE(px::test::ClickMenu(d.AddMaxRise));
    // Adding the rise back works on the current drop of 0, giving 40, not the old 30.
    EXPECT_EQ(d.drop[i], 40);
    EXPECT_TRUE(d.SubtrMaxRise->Enabled);
    EXPECT_FALSE(d.AddMaxRise->Enabled);
    EXPECT_EQ(MainForm->greenOutBuf[i], 40);
    // 65540 is shown capped at 65535 rather than wrapped.
    EXPECT_EQ(MainForm->greenOutBuf[i + 1], 65535);   // not 4
    EXPECT_EQ(px::test::PanelText(d.StBar, 0), "2 pixs above Thresh(10) (up to 200000 pixs)");
}

TEST_F(SfdaWindow, ImageOfEachModeFromTheObjects) {
    OpenRecord(Step(100, 0, 30));
    TDetectForm& d = *DetectForm;
    Detect();
    // With Collect off, the image is built from the object records instead of the maps.
    d.Collect->Enabled = false;   // as after a collection
    d.collected_pix = 3;
    const int xs[3] = {3, 4, 5};
    // One value above every threshold after truncation, one above the image range, one below: 12.5
    // shows as 12, 70000 as 65535, 9 as 0.
    const float values[3] = {12.5f, 70000.0f, 9.0f};
    for (int k = 0; k < 3; ++k) {
        d.pix[k].x = xs[k];
        d.pix[k].y = 2;
        d.pix[k].drop = d.pix[k].Stest = d.pix[k].Ptest = d.pix[k].Mtest = values[k];
    }
    d.stepThresh = 10;
    d.pedThresh = d.twoSthresh = 12;
    const struct {
        TMenuItem* mode;
        int thresh;
        std::vector<int> row;   // pixels 3..5 of row 2
        int count;
    } cases[] = {{d.ShowDrop, 10, {12, 65535, 0}, 2},
                 {d.ShowStest, 10, {12, 65535, 0}, 2},
                 {d.ShowPtest, 12, {12, 65535, 0}, 2},
                 {d.ShowMStest, 12, {12, 65535, 0}, 2}};
    for (const auto& c : cases) {
        c.mode->Checked = true;
        // The buffer is filled with 7 first, so every pixel the refresh leaves at 0 is seen to be
        // written.
        std::fill_n(MainForm->greenOutBuf.get(), 256, 7);
        d.RefreshImage();
        EXPECT_EQ((std::vector<int>{MainForm->greenOutBuf[2 * 16 + 3], MainForm->greenOutBuf[2 * 16 + 4],
                                    MainForm->greenOutBuf[2 * 16 + 5]}),
                  c.row);
        EXPECT_EQ(MainForm->greenOutBuf[0], 0);
        EXPECT_EQ(px::test::PanelText(d.StBar, 0),
                  std::to_string(c.count) + " pixs above Thresh(" + std::to_string(c.thresh) + ") (up to 200000 pixs)");
        EXPECT_TRUE(d.pix[1].aboveThr);
        EXPECT_FALSE(d.pix[2].aboveThr);
    }
    d.ShowStest->Checked = true;
    // Switching obj to the spot table makes the count speak of spots and their 12000 limit.
    d.show_spots = true;
    d.obj = d.spot.get();
    d.collected_spots = 1;
    d.spot[0].Stest = 50;
    d.CheckPixNum();
    EXPECT_EQ(px::test::PanelText(d.StBar, 0), "1 spots above Thresh(10) (up to 12000 spots)");
}

// ---- the tables' guards ----

TEST_F(SfdaWindow, ClosingDuringDetectStopsTheLoopFirst) {
    OpenRecord(Step(100, 0, 60));
    TDetectForm& d = *DetectForm;
    atFrame = [&](int f) {
        // Closing from inside the loop stops it at this frame, sets cancel and frees the tables
        // before the pass can read them.
        if (f == 25 && MainForm->detecting) d.Close();
    };
    Detect();
    EXPECT_EQ(MainForm->frNum, 25);
    EXPECT_TRUE(MainForm->cancel);
    EXPECT_FALSE(MainForm->detecting);
    EXPECT_FALSE(MainForm->detectOpen);
    EXPECT_FALSE(d.TablesReady());
    EXPECT_EQ(d.drop, nullptr);
    EXPECT_TRUE(d.StartTr->Enabled);
    EXPECT_TRUE(MainForm->Detecting->Enabled);
    // Opened again, the window runs a whole pass.
    atFrame = nullptr;
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Detecting));
    Detect();
    // The reopened window gets fresh tables and a full pass reaches the drop at frame 50.
    EXPECT_EQ(d.drop[8 * 16 + 8], 100);
}

TEST_F(SfdaWindow, FramesOfAnotherSizeArePassedOver) {
    auto frames = Uniform(80, 16, 16, [](int f, int x, int) { return f < 35 + x ? 100 : 0; });
    // Frames 30 to 39 become 24 x 20 frames of 5000; the expected maps come from a pass that skips
    // them.
    for (int f = 30; f < 40; ++f) frames[f] = Uniform(1, 24, 20, [](int, int, int) { return 5000; })[0];
    OpenRecord(frames);
    Detect();
    ExpectMaps(Expected(frames, 16, 16, {10, 2, 0}, 25, [](int f) { return f < 30 || f >= 40; }));
}

TEST_F(SfdaWindow, EnlargedOrRotatedFramesArePassedOver) {
    // The drop of pixel (x, y) falls at frame 30 + (x + y) % 20, from 300 to 10.
    const auto frames = Uniform(60, 64, 32, [](int f, int x, int y) { return f < 30 + (x + y) % 20 ? 300 : 10; });
    OpenRecord(frames);
    TDetectForm& d = *DetectForm;
    TMainForm& m = *MainForm;
    // As "Enlarge Image" (frame 24) and "Rotate Frame Clockwise" (frame 41) act between the frame
    // read and the pass.
    atFrame = [&](int f) {
        if (!m.detecting) return;
        if (f == 24) {
            m.sizeX = 128;
            m.sizeY = 64;
            // A buffer of 9000 of the new size shows that such a frame's contents never reach the
            // maps.
            m.sizeXY = 128 * 64;
            std::fill_n(m.greenOutBuf.get(), 128 * 64, 9000);
        } else if (f == 41) {
            // sizeXY stays as it was, since 32 * 64 equals 64 * 32.
            m.sizeX = 32;
            m.sizeY = 64;
            std::fill_n(m.greenOutBuf.get(), 64 * 32, 9000);
        }
    };
    Detect();
    ExpectMaps(Expected(frames, 64, 32, {10, 2, 0}, 25, [](int f) { return f != 24 && f != 41; }));
    // A threshold key on a rotated frame: image and count of the window's own size.
    m.sizeX = 32;
    m.sizeY = 64;
    // The main form is still in its rotated size; the refresh must use the window's 64 x 32.
    d.RefreshImage();
    int above = 0;
    for (int y = 2; y <= 29; ++y)
        for (int x = 2; x <= 61; ++x) above += d.drop[y * 64 + x] > 10;
    EXPECT_GT(above, 0);
    EXPECT_EQ(px::test::PanelText(d.StBar, 0), std::to_string(above) + " pixs above Thresh(10) (up to 200000 pixs)");
}

TEST_F(SfdaWindow, ALargerSpotSizeAfterASmallerOneLeavesNoBorderSums) {
    const auto frames = Uniform(
        70, 20, 18, [](int f, int x, int y) { return (x * 31 + y * 17 + f * 3) % 50 + (f < 25 + x ? 600 : 0); });
    OpenRecord(frames);
    TDetectForm& d = *DetectForm;
    ASSERT_TRUE(px::test::ClickMenu(d.Aver1X1));
    Detect();
    ExpectMaps(Expected(frames, 20, 18, {10, 0, 0}, 1));
    ASSERT_TRUE(px::test::ClickMenu(d.Aver5X5));
    Detect();
    ExpectMaps(Expected(frames, 20, 18, {10, 2, 0}, 25));
    ExpectRingBorderClear(2);

    // From a later frame: the border of every slot is clear whatever the 1X1 pass left.
    ASSERT_TRUE(px::test::ClickMenu(d.Aver1X1));
    Detect();
    ASSERT_TRUE(px::test::ClickMenu(d.Aver5X5));
    UsePart(30, 70);
    Detect();
    ExpectRingBorderClear(2);
    // With span 2 the margin is span + 2 = 4, so on 20 x 18 only x 4..15 and y 4..13 can hold
    // drops or rises.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 20; ++x)
            if (x < 4 || x > 15 || y < 4 || y > 13) {
                ASSERT_EQ(d.drop[y * 20 + x] + d.rise[y * 20 + x], 0) << x << "," << y;
            }
}

TEST_F(SfdaWindow, ASpotSizeChosenDuringThePassServesTheNextOne) {
    // Column x drops from 200 at frame 25 + x.
    const auto frames = Uniform(60, 16, 16, [](int f, int x, int) { return f < 25 + x ? 200 : 0; });
    OpenRecord(frames);
    TDetectForm& d = *DetectForm;
    atFrame = [&](int f) {
        if (f == 22 && MainForm->detecting) {
            // The choice made during the pass changes nothing in that pass's maps, only in the
            // next one's.
            ASSERT_TRUE(px::test::ClickMenu(d.Aver1X1));
        }
    };
    Detect();
    ExpectMaps(Expected(frames, 16, 16, {10, 2, 0}, 25));
    atFrame = nullptr;
    Detect();
    ExpectMaps(Expected(frames, 16, 16, {10, 0, 0}, 1));
}

// ---- the tracking pass ----

// The record of the collected pixel at (x, y), null when it was not collected.
PIX* Collected(int x, int y) {
    TDetectForm& d = *DetectForm;
    for (int i = 0; i < d.collected_pix; ++i)
        if (d.pix[i].x == x && d.pix[i].y == y) return &d.pix[i];
    return nullptr;
}

TEST_F(SfdaWindow, TrackingGathersBoxMinusRingTraces) {
    // A 5 x 5 box of 100 over a ring of 20 up to frame 49, then 0.
    const auto frames = Uniform(80, 16, 16, [](int f, int x, int y) {
        // Chebyshev distance from (8, 8): a 5 x 5 box of 100 inside a ring of 20.
        const int d = std::max(std::abs(x - 8), std::abs(y - 8));
        return f >= 50 ? 0 : d <= 2 ? 100 : d <= 4 ? 20 : 0;
    });
    OpenRecord(frames);
    // Messages from the tests are answered by the host, so the collection runs to its end.
    Host().AutoAnswerMessages = true;
    TDetectForm& d = *DetectForm;
    for (bool noBackgr : {false, true}) {
        d.NoBackgrSubtr->Checked = noBackgr;
        // A new pass first, since a collection leaves Collect off and a pass turns it on again.
        Detect();
        ASSERT_TRUE(px::test::ClickMenu(d.Collect));
        EXPECT_FALSE(d.Collect->Enabled);
        EXPECT_FALSE(MainForm->intTracing);
        // 80 frames give a last frame index of 79.
        EXPECT_EQ(d.numOFfr, 79);
        EXPECT_FLOAT_EQ(d.time[79], 79 * 0.04f);
        const PIX* p = Collected(8, 8);
        ASSERT_NE(p, nullptr);
        // 100 minus the ring's 20 is 80, or 100 when the ring is not subtracted.
        EXPECT_EQ(p->data[10], noBackgr ? 100 : 80);
        EXPECT_EQ(p->data[60], 0);
        // Unlike the map, the trace record holds its drop time in seconds: frame 50 at 0.04 s.
        EXPECT_EQ(p->dr_tm, 50 * 0.04f);
        EXPECT_EQ(p->spot_num, -1);
        // The pass's end: spots, distributions, navigation.
        EXPECT_TRUE(d.SpotPix->Enabled && d.PrevPix->Enabled && d.NextPix->Enabled && d.ShowTests->Enabled);
    }
}

TEST_F(SfdaWindow, TrackingKeepsItsSpotSizeToItsEnd) {
    // Uniform 100 up to frame 49: under 1X1 every pixel 2 .. 13 has a drop, also those 2 from the edge.
    const auto frames = Uniform(80, 16, 16, [](int f, int, int) { return f < 50 ? 100 : 0; });
    OpenRecord(frames);
    Host().AutoAnswerMessages = true;
    TDetectForm& d = *DetectForm;
    ASSERT_TRUE(px::test::ClickMenu(d.Aver1X1));
    Detect();
    atFrame = [&](int f) {
        if (f == 5 && MainForm->intTracing) {
            ASSERT_TRUE(px::test::ClickMenu(d.Aver5X5));
        }
    };
    ASSERT_TRUE(px::test::ClickMenu(d.Collect));
    // 144 is 12 x 12, the pixels 2 to 13 on each axis.
    EXPECT_EQ(d.collected_pix, 144);
    for (int i = 0; i < d.collected_pix; ++i) ASSERT_EQ(d.pix[i].data[20], 0) << i;   // 100 minus a ring of 100
    EXPECT_EQ(d.span, 2);
}

TEST_F(SfdaWindow, ClosingDuringTrackingSkipsTheTests) {
    OpenRecord(Step(100, 0, 80));
    TDetectForm& d = *DetectForm;
    Detect();
    atFrame = [&](int f) {
        if (f == 30 && MainForm->intTracing) d.Close();
    };
    ASSERT_TRUE(px::test::ClickMenu(d.Collect));
    EXPECT_FALSE(d.TablesReady());
    EXPECT_FALSE(MainForm->intTracing);
    // The tests are skipped, so no message is raised.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SfdaWindow, EachTestMessageOncePerTracking) {
    OpenRecord(Step(100, 0, 80));
    TDetectForm& d = *DetectForm;
    Detect();
    ASSERT_GT(d.drop[8 * 16 + 8], 10);
    // No record to play: every pixel fails the timing, one box says so and counts them.
    MainForm->Play->Enabled = false;
    Host().ExpectMessage("wrong timing in S-test");
    ASSERT_TRUE(px::test::ClickMenu(d.Collect));
    EXPECT_GT(d.collected_pix, 3);
    EXPECT_EQ(Messages(),
              std::vector<String>{"wrong timing in S-test (" + std::to_string(d.collected_pix) + " pixels)"});
    MainForm->Play->Enabled = true;
}

TEST_F(SfdaWindow, TrackingFindsBleachingSpots) {
    // 40 x 40 x 150 frames over 100 counts with a fixed noise pattern; Gaussian spots of 400 counts:
    // one bleaching at frame 60, one appearing at 20 and bleaching at 100, one that stays.
    struct Blob {
        int x, y, on, off;
    } blobs[] = {{10, 10, 0, 60}, {28, 22, 20, 100}, {12, 30, 0, 1000}};
    const auto frames = Uniform(150, 40, 40, [&](int f, int x, int y) {
        // A fixed noise pattern from -5 to +5 around 100.
        double v = 100 + ((f * 7 + x * 13 + y * 17) % 11) - 5;
        for (const Blob& b : blobs)
            if (f >= b.on && f < b.off) v += 400 * std::exp(-((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / 4.5);
        return int(v);
    });
    OpenRecord(frames);
    Host().AutoAnswerMessages = true;
    TDetectForm& d = *DetectForm;
    Detect();
    ASSERT_TRUE(px::test::ClickMenu(d.Collect));
    EXPECT_TRUE(Messages().empty());
    auto spotNear = [&](const Blob& b) -> const PIX* {
        for (int i = 0; i < d.collected_spots; ++i)
            if (std::abs(d.spot[i].x - b.x) <= 1 && std::abs(d.spot[i].y - b.y) <= 1) return &d.spot[i];
        return nullptr;
    };
    for (int k = 0; k < 2; ++k) {
        const PIX* s = spotNear(blobs[k]);
        ASSERT_NE(s, nullptr) << k;
        // Within 0.041 s of the off frame's time, about one frame either side.
        EXPECT_NEAR(s->dr_tm, blobs[k].off * 0.04f, 0.041f) << k;
        EXPECT_GT(s->Stest, d.stepThresh) << k;
        EXPECT_GT(s->drop, d.dropThresh) << k;
    }
    // A spot that never changes has no drop and is not found.
    EXPECT_EQ(spotNear(blobs[2]), nullptr);
    // The distributions of the pixels and their texts.
    EXPECT_TRUE(d.data_ready);
    EXPECT_GE(d.numOFgood, 3);
    EXPECT_EQ(d.PxgraphInt->Note1, "  Drop Thr=10, 5X5, Wind=10");
    EXPECT_EQ(d.PxgraphInt->Note0.rfind("Aver drop=", 0), 0u);
    EXPECT_NE(d.PxgraphInt->Note0.find(" pixels)"), String::npos);
    EXPECT_EQ(d.PxgraphTm->Note2.substr(0, 32), String(23, ' ') + "aver.S/N=");
    EXPECT_EQ(d.PxgraphInt->OutputCanvas, d.Canvas);
    d.ShowStest->Checked = true;
    d.CalcDist(d.obj);
    EXPECT_EQ(d.PxgraphTm->Note1, "  S-test Thr=1.5, 5X5, Wind=10");
    // A bin too small: a message, and no graph drawn until the next complete calculation.
    d.intBin = 0.1;
    Host().AutoAnswerMessages = false;
    Host().ExpectMessage("Too small intensity bin, resize");
    d.CalcDist(d.obj);
    EXPECT_EQ(d.PxgraphInt->OutputCanvas, nullptr);
    d.intBin = 2;
    d.CalcDist(d.obj);
    EXPECT_EQ(d.PxgraphInt->OutputCanvas, d.Canvas);
}

TEST_F(SfdaWindow, TrackingFindsGeneratedSpotsAtTheirSteps) {
    // Still, bright spots: bleaching at 60 and 90, lit from 20 to 100, and one that never changes.
    pxvsynth::Options o;
    o.width = o.height = 96;
    o.frames = 150;
    o.spots = 4;
    o.fwhmNm = 300;
    o.frameIntervalMs = 40;
    o.peakCounts = 1500;
    // Zero diffusion keeps each spot still, so its drop lands on the same pixels throughout.
    o.diffusionUm2PerS = 0;
    o.seed = 3;
    o.spotOnOff = {{0, 60}, {20, 100}, {0, 90}, {0, 1000}};
    const pxvsynth::SynthRecord rec = pxvsynth::Generate(o);
    const std::string path = pxtest::TmpPath("sfda_synth.pxv");
    ASSERT_EQ(pxvsynth::WriteRecordFile(path, rec), pxv::Status::Ok);
    Start();
    OpenNamed(path);
    ASSERT_TRUE(MainForm->fileLoaded);
    MainForm->OpenTimer->Enabled = false;
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Detecting));
    Host().AutoAnswerMessages = true;
    TDetectForm& d = *DetectForm;
    Detect();
    ASSERT_TRUE(px::test::ClickMenu(d.Collect));
    auto nearest = [&](double x, double y) -> const PIX* {
        const PIX* best = nullptr;
        double bd = 1e9;
        for (int i = 0; i < d.collected_spots; ++i) {
            const double dd = std::hypot(d.spot[i].x - x, d.spot[i].y - y);
            if (dd < bd) bd = dd, best = &d.spot[i];
        }
        // Only a spot within 1.5 pixels of the true centre counts as found.
        return bd <= 1.5 ? best : nullptr;
    };
    int checked = 0;
    bool steadyChecked = false;
    for (int k = 0; k < o.spots; ++k) {
        const pxvsynth::SpotTruth& t = rec.truth[k];
        // Spots near another or near the edge are left out.
        bool alone = t.xPx > 6 && t.yPx > 6 && t.xPx < 89 && t.yPx < 89;
        for (int j = 0; j < o.spots; ++j)
            if (j != k && std::hypot(rec.truth[j].xPx - t.xPx, rec.truth[j].yPx - t.yPx) < 8) alone = false;
        if (!alone) continue;
        ++checked;
        const PIX* s = nearest(t.xPx, t.yPx);
        // A spot whose off frame is past the record's end never bleaches and must not be found.
        if (o.spotOnOff[k].second > o.frames) {
            steadyChecked = true;
            EXPECT_EQ(s, nullptr) << k;
            continue;
        }
        ASSERT_NE(s, nullptr) << k;
        EXPECT_GT(s->Stest, d.stepThresh) << k;
        EXPECT_GT(s->drop, d.dropThresh) << k;
        EXPECT_NEAR(s->dr_tm, o.spotOnOff[k].second * 0.04, 0.041) << k;
    }
    // At least three isolated spots, one of them steady, must have been checked for the test to
    // mean anything.
    EXPECT_GE(checked, 3);
    EXPECT_TRUE(steadyChecked);
}

}   // namespace
