// The track-statistics program: start-up, the main window's layout, menus, dialogs, graphs and
// settings, painting and resizing, the start-up timer and the frame-interval command.
#include "Graph.h"
#include "Graphics.h"
#include "Program.h"
#include "PxgraphDlg.h"
#include "TestDriver.h"
#include "main.h"

#include <gtest/gtest.h>

namespace {

// Fixture that builds the program's forms as start-up does before each test and destroys them
// afterward, so every test starts from fresh defaults.
class Glidex : public testing::Test {
protected:
    void SetUp() override {
        // The application is set up before the forms are created, the same order as at start-up.
        Application->Initialize();
        CreateGlidexForms();
    }
    // Destroying the forms here keeps one test's window state out of the next.
    void TearDown() override { DestroyGlidexForms(); }
};

TEST_F(Glidex, CreatesItsWindowsInOrder) {
    EXPECT_EQ(Application->Title, "Glidex23");
    // Three forms, created in this order; the first one created becomes the application's main
    // form.
    ASSERT_EQ(Screen->FormCount(), 3);
    EXPECT_EQ(Screen->Forms(0), MainForm);
    EXPECT_EQ(Screen->Forms(1), GraphForm);
    EXPECT_EQ(Screen->Forms(2), PxgraphDlgForm);
    EXPECT_EQ(Application->MainForm(), MainForm);
    EXPECT_EQ(MainForm->Caption(), "Glidex Statistics");
    EXPECT_EQ(MainForm->ClientWidth(), 778);
    EXPECT_EQ(MainForm->ClientHeight(), 405);
    EXPECT_EQ(MainForm->Left(), 126);
    EXPECT_EQ(MainForm->Top(), 142);
    EXPECT_EQ(MainForm->StatBar->Height(), 24);
    ASSERT_EQ(MainForm->StatBar->Panels->Count(), 1);
    EXPECT_EQ(MainForm->StatBar->Panels->Items[0]->Width(), 500);
    EXPECT_EQ(GraphForm->Caption(), "Glidex - Graph");
    EXPECT_FALSE(GraphForm->Visible());
    // The graph window's plot draws from that window's own data array, starting at its first
    // element.
    EXPECT_EQ(GraphForm->Pxgraph->data, &GraphForm->data[0][0]);
}

TEST_F(Glidex, ClosingTheMainWindowEndsTheProgram) {
    MainForm->Show();
    px::test::ProcessMessages();
    MainForm->Close();
    // Closing the main window before Run ends the program, so Run sees that and returns.
    Application->Run();   // returns at once: the main window is closed
    EXPECT_TRUE(Application->Terminated());
}

// The track table is allocated up front and zero-filled; point arrays are created per track only
// when asked for.
TEST_F(Glidex, TrackTableIsZeroFilledWithNoPointArrays) {
    TMainForm& m = *MainForm;
    ASSERT_NE(m.spot, nullptr);
    EXPECT_EQ(m.objNum, 0);
    // Checks the first two records, the one at kMaxTracks and the table's last record.
    for (int i : {0, 1, glidex::kMaxTracks, glidex::kTableRecords - 1}) {
        const SPOT& s = m.spot[i];
        EXPECT_FALSE(s.good || s.selected || s.red);
        EXPECT_EQ(s.len, 0);
        EXPECT_EQ(s.doubleInd, 0);
        EXPECT_EQ(s.Dlat, 0.0f);
        EXPECT_EQ(s.stopTime[0], 0);
        // Every per-point array starts empty.
        for (float* p : {s.I.get(), s.X.get(), s.Y.get(), s.Z.get(), s.iRed.get(), s.mob.get(), s.time.get()})
            EXPECT_EQ(p, nullptr);
    }
    SPOT& s = m.spot[3];
    ASSERT_TRUE(s.AllocatePoints(7));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.time[i], 0.0f);   // len + 5 zeroed floats
    s.X[11] = 4;
    // AllocatePoints can be called again on a track that already has arrays.
    ASSERT_TRUE(s.AllocatePoints(2));   // the old arrays are released and new ones taken
    // Two points give 2 + 5 = 7 zeroed floats, so index 6 is the last and holds 0, not the 4
    // written to the old array.
    EXPECT_EQ(s.X[6], 0.0f);
}

// Default frame interval, units, thresholds, bins and the time table before any dialog.
TEST_F(Glidex, SettingsStartAtTheirDefaults) {
    const TMainForm& m = *MainForm;
    EXPECT_EQ(m.dTime, 0.03);
    EXPECT_EQ(m.timeMult, 1.0);
    EXPECT_EQ(m.timeUnit, "s");
    EXPECT_EQ(m.DlatUnit, "µm2/s");
    const struct {
        double value, expect;
    } numbers[] = {{double(m.pointThresh), 100},
                   {m.intThresh, 50},
                   {m.DlatSet, 0.05},
                   {m.velThresh, 0.5},
                   {m.StestThresh, 1.5},
                   {m.lowVelThresh, 1},
                   {m.highVelThresh, 2},
                   {double(m.minNumDataPoints), 10},
                   {double(m.velStep), 3},
                   {double(m.filterLen), 10},
                   {double(m.fitMSDupTo), 50},
                   {double(m.startFrame), 0},
                   {m.distLimit, 0.2},
                   {m.intBin, 5},
                   {m.DlatBin, 0.02},
                   {m.velBin, 0.1},
                   {m.distanceBin, 7.2},
                   {double(m.printZoom), 2}};
    // The index in the failure message points to the row of the table above.
    for (size_t i = 0; i < std::size(numbers); ++i) EXPECT_EQ(numbers[i].value, numbers[i].expect) << i;
    EXPECT_EQ(m.time[1], 0.03f);
    // The time table runs to index 10002, each entry being the frame number times 0.03 s.
    EXPECT_EQ(m.time[10002], float(0.03 * 10002));
    // Entries past index 10002 stay zero.
    EXPECT_EQ(m.time[10003], 0.0f);
    EXPECT_FALSE(m.useZ);
    EXPECT_FALSE(m.dataReady);
}

// Each graph plots from the main window's array, has a curve count, common axes and a per-curve
// style table.
TEST_F(Glidex, GraphsGetTheirAttributes) {
    TPxgraph& L = *MainForm->LeftGraph;
    TPxgraph& R = *MainForm->RightGraph;
    EXPECT_EQ(L.data, &MainForm->leftData[0][0]);
    EXPECT_EQ(R.data, &MainForm->rightData[0][0]);
    // The left graph has one curve and the right graph five.
    EXPECT_EQ(L.numOfGraphs, 1);
    EXPECT_EQ(R.numOfGraphs, 5);
    for (TPxgraph* g : {&L, &R}) {
        EXPECT_EQ(g->sizeX, 10000);
        EXPECT_EQ(g->lastXval, 10);
        EXPECT_EQ(g->fontSize, 10);
        EXPECT_TRUE(g->dataReady);
        EXPECT_FALSE(g->selected);
        EXPECT_EQ(g->axY0lab, "Number of objects");
        EXPECT_EQ(g->OutputCanvas, nullptr);
        EXPECT_EQ(g->Caption, "NO DATA");
    }
    EXPECT_EQ(L.axXlab, "Intensity drop(counts/pix)");
    EXPECT_EQ(R.axXlab, "Dlat (µm2/s)");

    struct Attr {
        bool show;
        TColor color;
        int width, figSize;
        TGraphType type;
    };
    // Rows give show, color, width, figure size and type for curves 1 to 5; graphAttr starts at 1,
    // so row k - 1 belongs to curve k.
    const Attr left[] = {{true, 0xFF0000, 4, 2, gtLine},
                         {true, 0x0000FF, 2, 4, gtLine},
                         {true, 0x008000, 2, 4, gtLineDot},
                         {false, 0x008000, 2, 4, gtLine},
                         {false, 0x0000FF, 4, 4, gtLine}};
    const Attr right[] = {{true, 0xFF0000, 2, 4, gtLine},
                          {true, 0x0000FF, 4, 6, gtLineDot},
                          {true, 0x008000, 4, 4, gtLineDot},
                          {false, 0x008000, 2, 4, gtLineDot},
                          {false, 0x008000, 4, 4, gtLine}};
    for (int k = 1; k <= 5; ++k) {
        // Each curve number is checked on both graphs in one pass, each against its own table.
        for (auto [g, a] : {std::pair{&L, left[k - 1]}, std::pair{&R, right[k - 1]}}) {
            const auto& c = g->graphAttr[k];
            EXPECT_EQ(c.show, a.show) << k;
            EXPECT_EQ(c.color, a.color) << k;
            EXPECT_EQ(c.width, a.width) << k;
            EXPECT_EQ(c.figSize, a.figSize) << k;
            EXPECT_EQ(c.grType, a.type) << k;
        }
    }
    EXPECT_EQ(L.graphAttr[1].last, 0);
    EXPECT_EQ(L.graphAttr[1].varValInd, 2);
    // The right graph's first curve ends at 10000, the graphs' sizeX; the left's ends at 0.
    EXPECT_EQ(R.graphAttr[1].last, 10000);
}

// The menu bar's entries and their order, the starting check marks, the radio groups and the
// shortcuts.
TEST_F(Glidex, MenusStandInTheirOrderWithTheirMarks) {
    TMenuItem* bar = MainForm->MainMenu->Items;
    const char* tops[] = {"File",   "Left-D_lat", "Right-MSD-dT", "ShowFreq",      "Settings(dT=30ms)", "Action",
                          "FILTER", "RunFilter",  "LenSet(All)",  "intThrsh(All)", "DlatSet(All)",      "VelSet(All)"};
    // 12 entries in the bar, no more and no fewer.
    ASSERT_EQ(bar->Count(), int(std::size(tops)));
    for (int i = 0; i < bar->Count(); ++i) EXPECT_EQ(bar->Items[i]->Caption(), tops[i]);
    EXPECT_EQ(MainForm->ShowFreq->Count(), 0);   // a command in the menu bar itself
    EXPECT_TRUE(bool(MainForm->ShowFreq->OnClick));
    // The whole bar shows at the window's 778 pixels, "DlatSet" and "VelSet" included, and the track
    // window's bar at its own width.
    EXPECT_EQ(MainForm->ClientWidth(), 778);
    // An empty list means no bar entry is pushed out of sight.
    EXPECT_EQ(px::test::MenuBarHiddenTexts(MainForm), std::vector<String>());
    EXPECT_EQ(px::test::MenuBarHiddenTexts(GraphForm), std::vector<String>());

    TMainForm& m = *MainForm;
    for (TMenuItem* on :
         {m.L_ShowDlat, m.R_ShowMSD, m.AutoScaling, m.ShowAll, m.All_Int, m.SelectAllDlat, m.AllVelocities})
        EXPECT_TRUE(on->Checked()) << on->Caption();
    // These options start unchecked.
    for (TMenuItem* off : {m.IndependentPairs, m.AbsoluteXspeed, m.UseMSDslope, m.TimeMinutes, m.ShowFreq})
        EXPECT_FALSE(off->Checked()) << off->Caption();
    EXPECT_EQ(m.LeftMenu->Count(), 12);
    EXPECT_EQ(m.Right->Count(), 13);
    EXPECT_EQ(m.RemeberLeftGraph->Caption(), "Remember Graph");
    EXPECT_EQ(m.IndependentPairs->Caption(), "Independent  Pairs Only");
    // The SetGraph item lies in the popup menu.
    EXPECT_EQ(m.PopupMenu, m.SetGraph->GetParent()->GetParentMenu());
    EXPECT_EQ(m.PopupMenu->Items->Count(), 16);

    // Radio groups: choosing one item of a group unchecks the others of that group only.
    m.R_ShowDlat->Checked = true;
    EXPECT_FALSE(m.R_ShowMSD->Checked());
    EXPECT_TRUE(m.L_ShowDlat->Checked());
    // ShowLong and ShowAll share a radio group, so checking ShowLong unchecks ShowAll.
    m.ShowLong->Checked = true;
    EXPECT_FALSE(m.ShowAll->Checked());

    const struct {
        TMenuItem* item;
        const char* keys;
    } shortcuts[] = {{m.OpenNewFile, "Ctrl+O"}, {m.AddDataFile, "Ctrl+A"}, {m.PrintGraphs, "Ctrl+P"},
                     {m.SaveAsBMP, "F2"},       {m.RunningMed3, "F3"},     {m.RunningMed5, "F5"},
                     {m.RunningAverage7, "F7"}, {m.DecrDlatLim, "Ctrl+D"}, {m.IncrDlatLim, "Ctrl+I"},
                     {m.NextSpot, "PgUp"},      {m.PrevSpot, "PgDn"},      {m.DeltaTime, ""}};
    // An empty text means the item has no shortcut, as for DeltaTime.
    for (auto s : shortcuts) EXPECT_EQ(ShortCutToText(s.item->ShortCut()), s.keys) << s.item->Caption();
}

// The bar's captions grow with the views and filters chosen. In every state, the longest caption of
// each entry at once included, every entry stays in sight at the window's 778 pixels (the bar wraps
// into rows) and the client area keeps its size and lies under the bar; so does the track window's.
TEST_F(Glidex, MenuBarsKeepEveryEntryInTheirLongestCaptions) {
    // Checks the bar with the longest captions in use and the client area below it.
    TMainForm& m = *MainForm;
    m.Show();
    px::test::Host().AutoAnswerMessages = true;   // views of an empty table may say so
    // Bar height at start, a single row, used to see the bar wrap later.
    const int row = m.MenuBarHeight();
    struct State {
        const char* name;
        std::vector<TMenuItem*> clicks;
    };
    const State states[] = {
        {"Abs. Track Length with Show Intens", {m.L_ShowAbsTrackLenDistr, m.R_ShowIntens}},
        {"Instant Intens. with Aver Velocity", {m.L_ShowInstIntens, m.R_ShowVelDist}},
        {"longest",
         {m.L_ShowAbsTrackLenDistr, m.R_DistanceToNeighbDistrib, m.IndependentPairs, m.AbsoluteXspeed, m.TwoStepsOnly,
          m.StoppingSpots, m.FastMovingSpots, m.NonStopSpots, m.ShowShort, m.BrightInt, m.SelectHighDlat,
          m.HighVelocities}},
    };
    // States are applied one after another on the same window, so each keeps what the earlier ones
    // set.
    for (const State& s : states) {
        for (TMenuItem* item : s.clicks) ASSERT_TRUE(px::test::ClickMenu(item)) << item->Caption();
        if (String(s.name) == "longest") {
            // Only the longest state also sets dT to a million ms, which widens the Settings
            // caption to its largest.
            px::test::Host().ExpectInput("1000000");
            m.DeltaTimeClick(&m);
            EXPECT_EQ(m.Settings->Caption(), "Settings(dT=1000000ms)");
            EXPECT_EQ(m.FILTER->Caption(), "FILTER(IP)(absX)(2st)(St)(F+)(NS+)");
            // Captions this long no longer fit one row, so the bar must wrap.
            EXPECT_GT(m.MenuBarHeight(), row);
        }
        EXPECT_EQ(px::test::MenuBarHiddenTexts(&m), std::vector<String>()) << s.name;
        EXPECT_EQ(m.ClientWidth(), 778) << s.name;
        EXPECT_EQ(m.ClientHeight(), 405) << s.name;
        const int bar = m.MenuBarHeight();
        // The shown client area begins right under the bar, whatever its height, and is still 778
        // by 405.
        EXPECT_EQ(px::test::ShownClientArea(&m), TRect(0, bar, 778, bar + 405)) << s.name;
        // The window grows by the bar's extra rows instead of taking room from the client area.
        EXPECT_EQ(m.Height(), bar + 405) << s.name;
    }

    TGraphForm& g = *GraphForm;
    g.Show();
    // Client height before the clicks, to show the track window keeps it.
    const int client = g.ClientHeight();
    ASSERT_TRUE(px::test::ClickMenu(g.ShowVelocity));
    ASSERT_TRUE(px::test::ClickMenu(g.ShowYverIntens));
    // After the click the item's caption reads ShowIntensity.
    EXPECT_EQ(g.ShowVelocity->Caption(), "ShowIntensity");
    EXPECT_EQ(px::test::MenuBarHiddenTexts(&g), std::vector<String>());
    EXPECT_EQ(g.ClientHeight(), client);
}

// File dialogs: filters, multi-select on the data open box only, and the save boxes' titles,
// default extensions and overwrite prompt.
TEST_F(Glidex, DialogsCarryTheirTitlesFiltersAndOptions) {
    TMainForm& m = *MainForm;
    EXPECT_EQ(m.OpenDlg->Filter, "Pixolan  XYI output (PXI)|*.pxi");
    EXPECT_TRUE(m.OpenDlg->Options.Contains(ofAllowMultiSelect));
    EXPECT_TRUE(m.OpenDlg->Options.Contains(ofHideReadOnly));
    EXPECT_EQ(m.OpenTXTdlg->Filter, "TXT file|*.txt");
    EXPECT_FALSE(m.OpenTXTdlg->Options.Contains(ofAllowMultiSelect));
    const struct {
        TOpenDialog* d;
        const char *title, *filter, *ext;
    } saves[] = {{m.SavePXIdlg, "Save data in PXI file", "PXI data file|*.pxi", "pxi"},
                 {m.SaveDlg, "Save Distributions as TXT", "Data as TXT (for Excel) |*.txt", "txt"},
                 {m.SaveBmpDlg, "", "Bitmaps (*.bmp)|*.bmp", "bmp"}};
    for (auto s : saves) {
        EXPECT_EQ(s.d->Title, s.title);
        EXPECT_EQ(s.d->Filter, s.filter);
        EXPECT_EQ(s.d->DefaultExt, s.ext);
        // Every save box asks before it overwrites a file.
        EXPECT_TRUE(s.d->Options.Contains(ofOverwritePrompt)) << s.filter;
    }
    EXPECT_NE(m.PrintDialog, nullptr);
}

TEST_F(Glidex, ResizeSharesTheClientAreaBetweenTheGraphs) {
    // Each graph gets half of the 778-pixel client width, 389, and the full height less the
    // 24-pixel status bar, 381.
    EXPECT_EQ(MainForm->LeftGraph->Bmp->Width(), 389);   // from the start
    EXPECT_EQ(MainForm->RightGraph->Bmp->Height(), 405 - 24);
    EXPECT_EQ(MainForm->RightGraph->bmpLeft, 389);
    // A width of 779 still gives each graph 389 pixels, since the half is taken in whole pixels.
    px::test::ResizeClient(MainForm, 779, 405);
    for (TPxgraph* g : {MainForm->LeftGraph, MainForm->RightGraph}) {
        EXPECT_EQ(g->Bmp->Width(), 389);
        EXPECT_EQ(g->Bmp->Height(), 405 - 24);
    }
    EXPECT_EQ(MainForm->LeftGraph->bmpLeft, 0);
    EXPECT_EQ(MainForm->RightGraph->bmpLeft, 389);
}

// Painting fills only the background until data is ready; after that each graph paints its own
// panel.
TEST_F(Glidex, PaintsTheGraphsOnlyOnceDataIsReady) {
    MainForm->Show();
    px::test::ProcessMessages();
    // At 600 pixels wide the right graph begins at x = 300, so x = 310 falls in it and x = 10 in
    // the left one.
    px::test::ResizeClient(MainForm, 600, 300);
    px::test::ProcessMessages();
    // Nothing but the button face color before data is ready.
    EXPECT_EQ(px::test::BackingPixel(MainForm, 10, 10), clBtnFace);   // background only
    EXPECT_EQ(px::test::BackingPixel(MainForm, 310, 10), clBtnFace);

    // With data ready, a direct FormPaint call paints the left panel in its own color and the
    // right one in the yellow set here.
    MainForm->dataReady = true;
    MainForm->RightGraph->panelColor = clYellow;
    MainForm->FormPaint(MainForm);
    EXPECT_EQ(px::test::BackingPixel(MainForm, 10, 10), TColor(0xF0FBFF));
    EXPECT_EQ(px::test::BackingPixel(MainForm, 310, 10), clYellow);
    EXPECT_EQ(MainForm->LeftGraph->OutputCanvas, nullptr);   // set only while painting
    EXPECT_EQ(MainForm->RightGraph->OutputCanvas, nullptr);
}

// ---- start-up timer and frame interval ----

class GlidexFrameInterval : public Glidex {
protected:
    // Reference to the scripted host, taken when the fixture is built.
    TScriptedHost& host = px::test::Host();
    // Latest input dialog the host recorded; tests call it only after an input has been asked.
    TScriptedHost::Entry LastInput() { return host.LogOf(TScriptedHost::Kind::Input).back(); }
};

// A one-shot start-up timer asks for the frame interval after 500 ms, filling the box with 30, the
// current value.
TEST_F(GlidexFrameInterval, AskedHalfASecondAfterStartWithTheCurrentValue) {
    host.ExpectInput("30");
    MainForm->Show();
    px::test::AdvanceTime(499);
    EXPECT_EQ(host.Pending(), 1u);
    // The 500th millisecond fires the timer and uses up the scripted answer.
    px::test::AdvanceTime(1);
    ASSERT_EQ(host.Pending(), 0u);
    EXPECT_EQ(LastInput().title, "Set Time Interval (ms)");
    EXPECT_EQ(LastInput().text, "dT(ms)=");
    EXPECT_EQ(LastInput().fileName, "30");
    EXPECT_EQ(MainForm->dTime, 0.03);
    EXPECT_EQ(MainForm->DeltaTime->Caption(), "Time Interval=30ms");
    EXPECT_EQ(MainForm->Settings->Caption(), "Settings(dT=30ms)");
    // Five more seconds ask nothing again: the timer has switched itself off.
    px::test::AdvanceTime(5000);   // one shot
    EXPECT_FALSE(MainForm->Timer->Enabled());
}

// Accepted range 1 to 1,000,000 ms; text that is not a number counts as 1 ms. Each value updates
// the two captions and the time table.
TEST_F(GlidexFrameInterval, AcceptsOneToAMillionMillisecondsAndTakesTextAsOne) {
    const struct {
        const char* text;
        double dTime;
        const char* ms;
    } cases[] = {{"1", 0.001, "1"}, {"1000000", 1000, "1000000"}, {"abc", 0.001, "1"}, {"250", 0.25, "250"}};
    for (auto c : cases) {
        host.ExpectInput(c.text);
        MainForm->DeltaTimeClick(MainForm);
        EXPECT_DOUBLE_EQ(MainForm->dTime, c.dTime) << c.text;
        EXPECT_EQ(MainForm->DeltaTime->Caption(), String("Time Interval=") + c.ms + "ms");
        EXPECT_EQ(MainForm->Settings->Caption(), String("Settings(dT=") + c.ms + "ms)");
        // The time table is rebuilt from the new interval: entry 2 is twice dTime.
        EXPECT_EQ(MainForm->time[2], float(c.dTime * 2));
    }
    // After "abc" the interval in force is 1 ms, and that is what the next box shows.
    EXPECT_EQ(LastInput().fileName, "1");   // the box shows the interval in force: 1 ms after "abc"
    host.ExpectInputCancel();
    MainForm->DeltaTimeClick(MainForm);
    EXPECT_EQ(LastInput().fileName, "250");
}

// Values outside the range bring the "interval out of order" message and keep the old interval; a
// cancel keeps it too.
TEST_F(GlidexFrameInterval, OutOfRangeOrCancelChangesNothing) {
    for (const char* text : {"0", "-5", "1000001"}) {
        host.ExpectInput(text).ExpectMessage("interval out of order");
        MainForm->DeltaTimeClick(MainForm);
    }
    host.ExpectInputCancel();
    MainForm->DeltaTimeClick(MainForm);
    // Still the default 30 ms, and the time table, checked on entry 1, has not changed either.
    EXPECT_EQ(MainForm->dTime, 0.03);
    EXPECT_EQ(MainForm->time[1], 0.03f);
    EXPECT_EQ(MainForm->DeltaTime->Caption(), "Time Interval=30ms");
    EXPECT_EQ(MainForm->Settings->Caption(), "Settings(dT=30ms)");
}

// With more than one track loaded, a new interval brings a reload message, and the measures
// already taken stay as they were.
TEST_F(GlidexFrameInterval, AsksForReloadWithMoreThanOneTrackAndKeepsTheMeasures) {
    MainForm->objNum = 1;
    host.ExpectInput("40");
    // With one track the interval changes without a message.
    MainForm->DeltaTimeClick(MainForm);   // no message with one track

    // A second track brings the reload message with the next interval.
    MainForm->objNum = 2;
    for (int i = 0; i < 2; ++i) {
        MainForm->spot[i].Dlat = 0.25f;
        MainForm->spot[i].vel = 1.5f;
    }
    host.ExpectInput("50").ExpectMessage("Need to reload data for new Dlat, V and ...");
    MainForm->DeltaTimeClick(MainForm);
    EXPECT_EQ(MainForm->dTime, 0.05);
    // The stored Dlat and speed are not measured again for the new interval.
    EXPECT_EQ(MainForm->spot[1].Dlat, 0.25f);
    EXPECT_EQ(MainForm->spot[1].vel, 1.5f);
}

// ---- the track table cannot be allocated ----

TEST(GlidexMemory, WithoutTrackTableTheProgramSaysSoAndEnds) {
    // Plain TEST with no fixture: the forms are removed first, so creating them below starts from
    // none.
    DestroyGlidexForms();
    // An allocator that always fails stands in for the track table while the forms are created.
    glidex::SetSpotTableAllocator([](std::size_t) -> SPOT* { return nullptr; });
    px::test::Host().ExpectMessage("Can not allocate memory for SPOT data");
    Application->Initialize();
    CreateGlidexForms();
    // The failing allocator is taken out again once the forms are created.
    glidex::SetSpotTableAllocator(nullptr);
    EXPECT_EQ(MainForm->spot, nullptr);
    // Failing to get the table shows the message and ends the program.
    EXPECT_TRUE(Application->Terminated());
    // Time passing then fires nothing that needs an answer; the host has no input scripted.
    Application->Run();   // returns at once; the interval box is never asked
    px::test::AdvanceTime(1000);
    // Without a fixture TearDown, this test removes its forms itself.
    DestroyGlidexForms();
}

}   // namespace

// ---- the window's measures read its check marks and keep the last fit's slope ----

TEST_F(Glidex, MeasuresFollowTheMenuCheckMarks) {
    // Uses track 0 of the fixture's window and gives it ten points.
    TMainForm& m = *MainForm;
    SPOT& t = m.spot[0];
    ASSERT_TRUE(t.AllocatePoints(10));
    t.len = 10;
    // X = j², so a lag of 3 moves 9, 15, 21 … along X.
    for (int j = 0; j < 10; ++j) t.X[j] = float(j * j);
    m.SpotMSD_Dlat(&t, m.msd, m.Dlat, float(m.dTime * m.timeMult));
    // The expected value at lag 3 is the mean of 9², 15² and 21²: (81 + 225 + 441) / 3 = 249.
    EXPECT_FLOAT_EQ(m.msd[3], (81 + 225 + 441) / 3.0f);
    m.IndependentPairs->Checked = true;
    m.SpotMSD_Dlat(&t, m.msd, m.Dlat, float(m.dTime * m.timeMult));
    // With IndependentPairs checked, only the first pair's 9² = 81 is expected.
    EXPECT_FLOAT_EQ(m.msd[3], 81.0f);

    // X falls by 0.1 per point, so the motion runs toward negative X.
    for (int j = 0; j < 10; ++j) t.X[j] = -0.1f * float(j);
    m.IndependentPairs->Checked = false;
    // Unchecked, the speed is positive; with AbsoluteXspeed checked it keeps the sign of the X
    // motion and is negative.
    EXPECT_GT(m.CalcVelocity(&t), 0);
    m.AbsoluteXspeed->Checked = true;
    EXPECT_LT(m.CalcVelocity(&t), 0);

    // Same track and interval with UseMSDslope off and then on; the two Dlat results must differ.
    const double meanForm = m.SpotMSD_Dlat(&t, m.msd, m.Dlat, float(m.dTime));
    m.UseMSDslope->Checked = true;
    EXPECT_NE(m.SpotMSD_Dlat(&t, m.msd, m.Dlat, float(m.dTime)), meanForm);

    float x[] = {0, 1, 2}, y[] = {1, 3, 5}, w[] = {1, 1, 1}, fit[3];
    // y = 2x + 1: LinReg returns the intercept, 1, and leaves the slope, 2, in linRegSlope.
    EXPECT_FLOAT_EQ(m.LinReg(x, y, 3), 1);
    EXPECT_DOUBLE_EQ(m.linRegSlope, 2);
    // One point has no spread, so both the returned value and the stored slope are 0.
    EXPECT_FLOAT_EQ(m.LinRegWeight(x, x, w, fit, 1), 0);   // one point: no spread
    EXPECT_EQ(m.linRegSlope, 0);
    // Rounding to 0 decimals turns -2.5 into -2.
    EXPECT_EQ(TMainForm::Rounding(-2.5, 0), -2);

    // MeasureTrack writes the signed speed, still negative with AbsoluteXspeed on, and puts the
    // track's Dlat in the first mob entry.
    m.MeasureTrack(t, true);
    EXPECT_LT(t.vel, 0);
    EXPECT_EQ(t.mob[0], t.Dlat);
}
