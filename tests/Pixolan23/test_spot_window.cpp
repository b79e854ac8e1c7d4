// The automatic tracking window: construction, menus, captions, parameter dialogs, per-record
// arrays, closing, the "ASPT" command, resizing and the guard of the work maps.
#include <cmath>

#include "PixolanTestSupport.h"
#include "LUTset.h"
#include "PxgraphClass.h"
#include "spot.h"

using pxtest::Program;

namespace {

// Fixture over the shared program harness; its one addition sizes the tracking window without
// reading a record. The window takes its frame count from the main window, and the test below
// shows that happens inside AllocBuf, so the count has to be set first.
class SpotWindow : public Program {
protected:
    // Sizes the window for a record of n frames without reading one.
    void AllocFor(int frames) {
        // This must come before AllocBuf, which copies the count into the window's own maxFrNum.
        // Counts above 10000 are cut to 10000 with a message.
        MainForm->maxFrNum = frames;
        SpotForm->AllocBuf();
    }
};

// Checks a freshly built window with no record: its captions, table sizes, default time steps,
// masks, placement and the setup of both graphs.
TEST_F(SpotWindow, FreshWindowHasItsCaptionsTablesAndDefaults) {
    Start();
    TSpotForm& s = *SpotForm;
    EXPECT_EQ(String(s.Caption), "Pixolan - Automatic Single Particle Tracking (ASPT) ");
    EXPECT_EQ(s.HelpContext, 10081);
    EXPECT_EQ(s.FormStyle, fsStayOnTop);
    EXPECT_FALSE(s.Visible);
    EXPECT_EQ(s.StatBar->Panels->Count, 1);
    EXPECT_EQ(s.MaxRadius->Caption(), "Max.(R)adius=5 pix");
    EXPECT_EQ(s.MinTrack->Caption(), "Track(L)en>=20 steps");
    EXPECT_EQ(s.SensThr->Caption(), "(Q)-Thresh=10");
    EXPECT_EQ(s.ClustThr->Caption(), "(C)lastThr=300 counts/pixel");
    EXPECT_EQ(s.Settings->Caption(), "Settings(R5,L20,Q10,C300,FWHM250nm)");
    // RefreshLabels rebuilds the Settings caption from the main window's FWHM. The default 250
    // shows with no decimals, while 262.5 keeps its fraction.
    MainForm->curFWHMnm = 262.5;
    s.RefreshLabels();
    EXPECT_EQ(s.Settings->Caption(), "Settings(R5,L20,Q10,C300,FWHM262.5nm)");

    // Each table holds five entries more than it uses. For example, mSpot has 10005 entries but
    // TrackSlots gives 10000, and the spare entries own no frame arrays.
    EXPECT_EQ(s.pix.size(), 50005u);
    EXPECT_EQ(s.spot.size(), 10005u);
    EXPECT_EQ(s.mSpot.size(), 10005u);
    EXPECT_EQ(s.redSpot.size(), 10005u);
    EXPECT_EQ(s.dot.size(), 200005u);
    EXPECT_EQ(s.TrackSlots(), 10000);
    ASSERT_TRUE(s.curMap && s.spMap && s.diffBuf);
    // Before any record sets the times, the table counts 0.03 s per frame, so entry i holds
    // 0.03·i, up to 299.97 at entry 9999.
    EXPECT_FLOAT_EQ(s.time[0], 0.0f);
    EXPECT_FLOAT_EQ(s.time[1], 0.03f);
    EXPECT_FLOAT_EQ(s.time[2], 0.06f);
    EXPECT_FLOAT_EQ(s.time[9999], static_cast<float>(0.03 * 9999));
    EXPECT_FLOAT_EQ(s.min19, 256.0f);
    EXPECT_FLOAT_EQ(s.max19, 29.0f);
    // mask19 is centred on index 9. Squared distances below 10 are marked 2, a ring reaching at
    // least 81 is marked 1, and the corner at 81 + 81 = 162 is 0.
    EXPECT_EQ(s.mask19[9][9], 2);
    EXPECT_EQ(s.mask19[9][0], 1);   // dx² = 81
    EXPECT_EQ(s.mask19[0][0], 0);
    EXPECT_EQ(s.mask19[6][9], 2);   // 9 + 0 < 10
    EXPECT_EQ(s.mask19[8][6], 1);   // 1 + 9 = 10
    // The window starts flush against the right edge of the screen.
    EXPECT_EQ(s.Left + s.Width, Screen->Width);
    EXPECT_DOUBLE_EQ(s.leftBinSize, 10);
    EXPECT_DOUBLE_EQ(s.rightBinSize, 0.05);
    EXPECT_DOUBLE_EQ(s.quadratSizeUm, 2);
    EXPECT_DOUBLE_EQ(s.scaleX, 1.0);
    EXPECT_TRUE(s.showSpots);
    EXPECT_FALSE(s.tracksReady);
    EXPECT_FALSE(MainForm->spoting);

    EXPECT_EQ(s.PxgraphLeft->axXlab, "Spot intensity (counts/pix)");
    EXPECT_EQ(s.PxgraphLeft->axY0lab, "Number of objects");
    EXPECT_EQ(s.PxgraphRight->axXlab, "Distance (µm)");
    // Both graphs draw straight from the form's own arrays, so filling leftData or rightData is
    // enough to change a plot.
    EXPECT_EQ(s.PxgraphLeft->data, &s.leftData[0][0]);
    EXPECT_EQ(s.PxgraphRight->data, &s.rightData[0][0]);
    EXPECT_EQ(s.PxgraphLeft->sizeX, 2000);
    EXPECT_EQ(s.PxgraphRight->graphAttr[1].grType, gtBar);
    EXPECT_EQ(s.PxgraphRight->graphAttr[1].color, TColor(0xFF0000));
    EXPECT_EQ(s.PxgraphLeft->graphAttr[2].width, 4);
    // The left graph is flagged ready at construction. The form's own data_ready flag still starts
    // false, and it is that flag that decides whether painting happens.
    EXPECT_TRUE(s.PxgraphLeft->dataReady);
}

// Checks the menus of an unused window: which commands are enabled, which options are checked, the
// captions that carry values, and the keyboard shortcuts.
TEST_F(SpotWindow, MenusStartWithTheirChecksEnabledStatesAndShortcuts) {
    Start();
    TSpotForm& s = *SpotForm;
    EXPECT_TRUE(s.Detect->Enabled);
    EXPECT_FALSE(s.Tracking->Enabled);
    EXPECT_TRUE(s.Settings->Enabled);
    EXPECT_FALSE(s.LinkTracks->Enabled);
    EXPECT_FALSE(s.LinkTracksL->Enabled);
    EXPECT_TRUE(s.SavePXIfile->Enabled);
    EXPECT_FALSE(s.SaveXYInt->Enabled);
    for (TMenuItem* it : {s.SubtractBkgr, s.LinkTracksInBatchMode, s.StrictJumpLimit, s.AutoScaling, s.AutoBinSize})
        EXPECT_TRUE(it->Checked) << it->PlainCaption();
    for (TMenuItem* it :
         {s.TrackFilaments, s.UseMSDfit, s.ExtendedTracking, s.TrackNumbers, s.SpotMap, s.TwoColorTracks,
          s.SaveMSDdTasCSV, s.IntensDistr, s.IncludeTime, s.SelectedOnly, s.OldPXIformat})
        EXPECT_FALSE(it->Checked) << it->PlainCaption();
    EXPECT_EQ(s.SetFWHM->Caption(), "Set FWHM (250nm)");
    EXPECT_EQ(s.SetFittingStep->Caption(), "Set Fitting Limit (0.1)");
    EXPECT_EQ(s.ReadPXIpopup->Caption(), "Read X-Y-Int Data (PXI)");
    // Right-clicking the window opens the graph popup.
    EXPECT_EQ(s.PopupMenu, s.GraphPopup);

    const struct {
        TMenuItem* item;
        const char* shortcut;
    } keys[] = {{s.RefreshSpots, "F8"},   {s.ShowDiffMap, "Alt+D"}, {s.VelocityMap, "Ctrl+V"}, {s.ShowTracks, "S"},
                {s.TracksInTime, "T"},    {s.PrevSp, "PgDn"},       {s.NextSp, "PgUp"},        {s.ShowSpots, "Alt+S"},
                {s.ShowExtrems, "Alt+E"}, {s.CurrentSpots, "F9"},   {s.ShowDensityMap, "F6"},  {s.SaveCurSpots, "F5"}};
    // Each shortcut is compared as a key code produced by TextToShortCut, not as caption text.
    for (const auto& k : keys)
        EXPECT_EQ(k.item->ShortCut, TextToShortCut(k.shortcut)) << k.item->PlainCaption() << " " << k.shortcut;
}

// For each of these options, one click must flip its check and a second click must restore it.
TEST_F(SpotWindow, OptionTogglesInvertTheirCheckMarks) {
    Start();
    TSpotForm& s = *SpotForm;
    for (TMenuItem* it : {s.ExtendedTracking, s.TrackFilaments, s.SubtractBkgr, s.StrictJumpLimit}) {
        const bool was = it->Checked;
        ASSERT_TRUE(px::test::ClickMenu(it));
        EXPECT_EQ(it->Checked, !was) << it->PlainCaption();
        ASSERT_TRUE(px::test::ClickMenu(it));
        EXPECT_EQ(it->Checked, was) << it->PlainCaption();
    }
}

// One row per dialog run. variant selects the build passed to Start, and the two member pointers
// let one table drive every parameter dialog. stored is the value expected afterwards, and refusal
// is the expected message, empty when the answer is accepted.
struct DialogCase {
    int variant;
    int TSpotForm::*setting;
    TMenuItem* TSpotForm::*item;
    const char* caption;
    const char* prompt;
    const char* answer;
    int stored;            // value after the dialog
    const char* refusal;   // message when refused, else empty
};

TEST_F(SpotWindow, ParameterDialogsStoreValuesInRangeAndRefuseOthers) {
    // Worked ranges from the rows: "abc" stores 0 without a message, a radius of 31 is refused,
    // and track length 2 is refused while 1000 is kept. Under variant 1 a length of 1000 is
    // refused but 500 is kept, and that prompt shows no range. A Q threshold of 1 is refused while
    // 10000 is kept, and a clustering threshold of 100001 is refused while 3 is kept.
    const DialogCase cases[] = {
        {0, &TSpotForm::maxRad, &TSpotForm::MaxRadius, "Set max. range of spot movements",
         "Max. Radius in pixels=", "abc", 0, ""},
        {0, &TSpotForm::maxRad, &TSpotForm::MaxRadius, "Set max. range of spot movements",
         "Max. Radius in pixels=", "31", 5, "Movement Range out of Order"},
        {0, &TSpotForm::maxRad, &TSpotForm::MaxRadius, "Set max. range of spot movements",
         "Max. Radius in pixels=", "7", 7, ""},
        {0, &TSpotForm::minTrackLen, &TSpotForm::MinTrack, "Set min. number of points/track",
         "min track length (3-1000 points)=", "1000", 1000, ""},
        {0, &TSpotForm::minTrackLen, &TSpotForm::MinTrack, "Set min. number of points/track",
         "min track length (3-1000 points)=", "2", 20, "Track Length out of Order"},
        {1, &TSpotForm::minTrackLen, &TSpotForm::MinTrack, "Set min. number of points/track",
         "min track length (points)=", "1000", 20, "Track Length out of Order"},
        {1, &TSpotForm::minTrackLen, &TSpotForm::MinTrack, "Set min. number of points/track",
         "min track length (points)=", "500", 500, ""},
        {0, &TSpotForm::sensThr, &TSpotForm::SensThr, "Set Sensetivity Threshold", "Q-Thresh(A.U.)=", "1", 10,
         "Threshold Out of Order"},
        {0, &TSpotForm::sensThr, &TSpotForm::SensThr, "Set Sensetivity Threshold", "Q-Thresh(A.U.)=", "10000", 10000,
         ""},
        {0, &TSpotForm::clustThr, &TSpotForm::ClustThr, "Set Clastering Threshold",
         "Clastering Thresh (counts/pixel)=", "100001", 300, "Threshold Out of Order (3-100000)"},
        {0, &TSpotForm::clustThr, &TSpotForm::ClustThr, "Set Clastering Threshold",
         "Clastering Thresh (counts/pixel)=", "3", 3, ""},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(String(c.caption) + " / " + c.answer + " / variant " + std::to_string(c.variant));
        // Each row starts from a new program, so `before` is always the default value. The forms
        // are destroyed and the host cleared at the end of the loop body, so the next row's inputs
        // and messages do not mix with this one's.
        Start({}, c.variant);
        TSpotForm& s = *SpotForm;
        const int before = s.*c.setting;
        Host().ExpectInput(c.answer);
        // A message is scripted only for refused answers, and the count check further down makes
        // sure no message appears otherwise.
        if (*c.refusal) Host().ExpectMessage(c.refusal);
        ASSERT_TRUE(px::test::ClickMenu(s.*c.item));
        const auto inputs = Host().LogOf(TScriptedHost::Kind::Input);
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(inputs[0].title, c.caption);
        EXPECT_EQ(inputs[0].text, c.prompt);
        // The dialog's preset text is the value before the click. After a refusal the setting
        // keeps that value, which is why `stored` then equals the default.
        EXPECT_EQ(inputs[0].fileName, std::to_string(before));
        EXPECT_EQ(s.*c.setting, c.stored);
        // Whether the answer was kept or refused, the Settings caption shows the stored number.
        EXPECT_NE(s.Settings->Caption().find(std::to_string(c.stored)), String::npos);
        EXPECT_EQ(Messages().size(), *c.refusal ? 1u : 0u);
        DestroyPixolanForms();
        Host().Clear();
    }
}

// A cancelled radius dialog leaves both the value and its caption at the default of 5.
TEST_F(SpotWindow, CancelledDialogChangesNothing) {
    Start();
    Host().ExpectInputCancel();
    ASSERT_TRUE(px::test::ClickMenu(SpotForm->MaxRadius));
    EXPECT_EQ(SpotForm->maxRad, 5);
    EXPECT_EQ(SpotForm->MaxRadius->Caption(), "Max.(R)adius=5 pix");
}

// The reported figure depends on the build variant and on the frame count. For example, 1000
// frames report 123 Mb in variant 0 and 243 Mb in variant 1.
TEST_F(SpotWindow, AllocBufReportsTheMemoryFigure) {
    const struct {
        int variant, frames;
        const char* text;
    } cases[] = {{0, 1000, "123 Mb allocated, Click 'Detect'"},
                 {1, 1000, "243 Mb allocated, Click 'Detect'"},
                 {0, 5, "3 Mb allocated, Click 'Detect'"},
                 {1, 10000, "2403 Mb allocated, Click 'Detect'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Start({}, c.variant);
        // These states are set on purpose so the test can show that AllocBuf clears them. After a
        // new allocation, both save commands are disabled and tracksReady is false.
        SpotForm->SavePXIfile->Enabled = true;
        SpotForm->tracksReady = true;
        AllocFor(c.frames);
        EXPECT_EQ(px::test::PanelText(SpotForm->StatBar, 0), c.text);
        EXPECT_EQ(SpotForm->maxFrNum, c.frames);
        EXPECT_FALSE(SpotForm->SavePXIfile->Enabled);
        EXPECT_FALSE(SpotForm->SaveXYInt->Enabled);
        EXPECT_FALSE(SpotForm->tracksReady);
        // The last usable slot is 9999. Its arrays end exactly at frame count minus one, zeroed,
        // while the entry after it is a spare with no arrays.
        const int last = SpotForm->TrackSlots() - 1;
        ASSERT_NE(SpotForm->mSpot[last].redInt, nullptr);
        EXPECT_EQ(SpotForm->mSpot[last].redInt[c.frames - 1], 0.0f);
        EXPECT_EQ(SpotForm->mSpot[last + 1].spInt, nullptr);   // the spare entries own no arrays
        ASSERT_NE(SpotForm->intensDistr, nullptr);
        // The distribution holds 100 floats per frame, for example 500 for 5 frames, all zeroed.
        EXPECT_EQ(SpotForm->intensDistr[c.frames * 100 - 1], 0.0f);
        DestroyPixolanForms();
    }
}

// A 12000-frame request is cut to 10000 after a message. The figure then matches 10000 frames in
// variant 0.
TEST_F(SpotWindow, LongRecordIsLimitedToTenThousandFrames) {
    Start();
    Host().ExpectMessage("Record is too long => Analysis limited to 10000 frames");
    AllocFor(12000);
    EXPECT_EQ(SpotForm->maxFrNum, 10000);
    EXPECT_EQ(px::test::PanelText(SpotForm->StatBar, 0), "1203 Mb allocated, Click 'Detect'");
}

TEST_F(SpotWindow, SecondRecordResetsEverySlotAndResizesItsArrays) {
    Start();
    AllocFor(5);
    // One slot in the middle and the very last slot are dirtied, to show that a second allocation
    // resets every slot and not only the ones in use.
    SPOT& s = SpotForm->mSpot[3];
    s.x = 12;
    s.y = 7;
    s.len = 4;
    s.closed = true;
    s.good = false;
    s.selected = true;
    s.greenInt = 55;
    s.tagSpNum = 2;
    s.redInd = 1;
    s.dist = 3;
    s.dX = s.dY = 0.5f;
    s.spInt[4] = 9;
    s.cX[4] = 9;
    s.cY[0] = 9;
    s.redInt[2] = 9;
    SpotForm->mSpot[9999].spInt[4] = 9;

    AllocFor(8);
    // num keeps the slot's index. Distances and offsets go back to 1000, the link indices to -1,
    // and good back to true.
    EXPECT_EQ(s.num, 3);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.len, 0);
    EXPECT_FALSE(s.closed);
    EXPECT_TRUE(s.good);
    EXPECT_FALSE(s.selected);
    EXPECT_EQ(s.greenInt, 0.0f);
    EXPECT_EQ(s.tagSpNum, -1);
    EXPECT_EQ(s.redInd, -1);
    EXPECT_EQ(s.dist, 1000.0f);
    EXPECT_EQ(s.dX, 1000.0f);
    EXPECT_EQ(s.dY, 1000.0f);
    ASSERT_NE(s.spInt, nullptr);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(s.spInt[f], 0.0f);
        EXPECT_EQ(s.cX[f], 0.0f);
        EXPECT_EQ(s.cY[f], 0.0f);
        EXPECT_EQ(s.redInt[f], 0.0f);
        EXPECT_EQ(SpotForm->mSpot[9999].spInt[f], 0.0f);
    }
    // Slots do not share frames: the last frame of one slot is not the first of the next.
    SpotForm->mSpot[0].spInt[7] = 1;
    EXPECT_EQ(SpotForm->mSpot[1].spInt[0], 0.0f);
}

// Each row lets a given number of the four per-frame arrays fit, then checks that the failure
// message appears and that every array is gone.
TEST_F(SpotWindow, FailedAllocationReleasesEverythingAndClosesTheWindow) {
    const struct {
        std::size_t limitSlabs;   // how many of the four per-frame arrays fit
        const char* message;
    } cases[] = {
        {0, "Spot Data can not be allocated"}, {2, "Spot Data can not be allocated"}, {3, "Can Not allocate spRedInt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limitSlabs);
        Start();
        // The window is shown and marked open first, so the test can see that a failure hides it
        // and clears spotOpen.
        MainForm->spotOpen = true;
        SpotForm->Show();
        // One array for all slots is 10000 slots × 50 frames × 4 bytes = 2,000,000 bytes. Limits
        // of 0 or 2 arrays give the general message, while 3 arrays fail on the red intensity
        // array with its own message.
        SpotForm->frameArrayLimit = c.limitSlabs * 10000 * 50 * sizeof(float);
        Host().ExpectMessage(c.message);
        AllocFor(50);
        EXPECT_FALSE(SpotForm->FrameArraysHeld());
        EXPECT_FALSE(SpotForm->Visible);
        EXPECT_FALSE(MainForm->spotOpen);
        // After any of these failures no slot keeps an array, including slots whose arrays had
        // already fit.
        for (int i : {0, 5000, 9999}) {
            EXPECT_EQ(SpotForm->mSpot[i].spInt, nullptr);
            EXPECT_EQ(SpotForm->mSpot[i].redInt, nullptr);
        }
        EXPECT_EQ(SpotForm->intensDistr, nullptr);
        DestroyPixolanForms();
        Host().Clear();
    }
}

// With a detection pass running, closing the window sets cancel, clears the main window's flags
// and timer, gives the commands back and releases the arrays. The host's sleep total is 200 ms
// here, against 100 ms when no pass runs.
TEST_F(SpotWindow, ClosingDuringADetectionPassStopsTheLoopAndReleasesTheArrays) {
    Start();
    AllocFor(20);
    SpotForm->Show();
    MainForm->spotOpen = MainForm->spoting = MainForm->trackSpots = true;
    MainForm->CrossTimer->Enabled = true;
    MainForm->Spoting->Enabled = MainForm->Detecting->Enabled = SpotForm->Detect->Enabled = false;
    SpotForm->Close();
    EXPECT_TRUE(MainForm->cancel);
    EXPECT_FALSE(MainForm->spoting);
    EXPECT_FALSE(MainForm->spotOpen);
    EXPECT_FALSE(MainForm->trackSpots);
    EXPECT_FALSE(MainForm->CrossTimer->Enabled);
    EXPECT_TRUE(MainForm->Spoting->Enabled);
    EXPECT_TRUE(MainForm->Detecting->Enabled);
    EXPECT_TRUE(SpotForm->Detect->Enabled);
    EXPECT_FALSE(SpotForm->Visible);
    EXPECT_FALSE(SpotForm->FrameArraysHeld());
    EXPECT_EQ(SpotForm->mSpot[0].cX, nullptr);
    EXPECT_EQ(SpotForm->intensDistr, nullptr);
    EXPECT_EQ(Host().SleptMs(), 200u);
}

// With no pass running, closing still releases the arrays and clears trackSpots, but cancel stays
// false.
TEST_F(SpotWindow, ClosingOutsideADetectionPassLeavesCancelAlone) {
    Start();
    AllocFor(20);
    SpotForm->Show();
    MainForm->spotOpen = MainForm->trackSpots = true;
    SpotForm->Close();
    EXPECT_FALSE(MainForm->cancel);
    EXPECT_FALSE(MainForm->trackSpots);
    EXPECT_FALSE(SpotForm->FrameArraysHeld());
    EXPECT_EQ(Host().SleptMs(), 100u);
}

// Runs the ASPT menu command on a 5-frame 32 × 24 record. The command and the detection command
// stay disabled while the window is open, and the status shows the same 3 Mb as a direct 5-frame
// allocation.
TEST_F(SpotWindow, AsptCommandShowsTheWindowAndSizesItForTheRecord) {
    Start();
    OpenNamed(pxtest::WriteRecord("aspt.pxv", 5, 32, 24));
    ASSERT_TRUE(MainForm->fileLoaded);
    ASSERT_TRUE(MainForm->Spoting->Enabled);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Spoting));
    EXPECT_TRUE(SpotForm->Visible);
    EXPECT_TRUE(MainForm->spotOpen);
    EXPECT_FALSE(MainForm->Spoting->Enabled);
    EXPECT_FALSE(MainForm->Detecting->Enabled);
    EXPECT_EQ(SpotForm->maxFrNum, 5);
    EXPECT_EQ(px::test::PanelText(SpotForm->StatBar, 0), "3 Mb allocated, Click 'Detect'");
    EXPECT_TRUE(SpotForm->FrameArraysHeld());

    // Opening another record closes the window and gives the command back.
    OpenNamed(pxtest::WriteRecord("aspt2.pxv", 3, 32, 24));
    EXPECT_FALSE(SpotForm->Visible);
    EXPECT_FALSE(MainForm->spotOpen);
    EXPECT_FALSE(SpotForm->FrameArraysHeld());
    EXPECT_TRUE(MainForm->Spoting->Enabled);
}

// With a limit of 0 the first array fails, so the command leaves the window hidden and both
// main-window commands enabled.
TEST_F(SpotWindow, AsptCommandWhoseArraysAreRefusedLeavesTheWindowClosed) {
    Start();
    OpenNamed(pxtest::WriteRecord("asptfail.pxv", 5, 32, 24));
    SpotForm->frameArrayLimit = 0;
    Host().ExpectMessage("Spot Data can not be allocated");
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Spoting));
    EXPECT_FALSE(SpotForm->Visible);
    EXPECT_FALSE(MainForm->spotOpen);
    EXPECT_TRUE(MainForm->Spoting->Enabled);
    EXPECT_TRUE(MainForm->Detecting->Enabled);
}

// A 600 × 300 client area gives each graph 300 pixels of width. The right graph's bitmap starts at
// x = 300, and both heights leave out the status bar.
TEST_F(SpotWindow, GraphsTakeHalfTheClientEachAndArePaintedOnceDataAreReady) {
    Start();
    TSpotForm& s = *SpotForm;
    s.Show();
    px::test::ResizeClient(&s, 600, 300);
    px::test::ProcessMessages();
    EXPECT_EQ(s.PxgraphLeft->Bmp->Width, 300);
    EXPECT_EQ(s.PxgraphRight->Bmp->Width, 300);
    EXPECT_EQ(s.PxgraphLeft->Bmp->Height, 300 - s.StatBar->Height);
    EXPECT_EQ(s.PxgraphRight->bmpLeft, 300);
    EXPECT_EQ(s.PxgraphLeft->bmpLeft, 0);
    // The point (450, 100) lies inside the right graph and serves as the probe for whether
    // painting happened.
    const TColor blank = px::test::BackingPixel(&s, 450, 100);

    // Nothing is drawn before the distributions are valid.
    s.FormPaint(nullptr);
    EXPECT_EQ(px::test::BackingPixel(&s, 450, 100), blank);
    s.data_ready = true;
    s.FormPaint(nullptr);
    EXPECT_EQ(px::test::BackingPixel(&s, 450, 100), TColor(s.PxgraphRight->panelColor));
    EXPECT_EQ(s.PxgraphLeft->OutputCanvas, nullptr);
    EXPECT_EQ(s.PxgraphRight->OutputCanvas, nullptr);
}

// Moving the mouse stores x in Xpos, and a wheel turn over the window shows the LUT window.
TEST_F(SpotWindow, MouseMoveKeepsXAndTheWheelOpensTheLut) {
    Start();
    SpotForm->Show();
    px::test::MouseMove(SpotForm, 123, 40);
    EXPECT_EQ(SpotForm->Xpos, 123);
    px::test::Wheel(SpotForm, 120, 10, 10);
    EXPECT_TRUE(LUTform->Visible);
}

// Escape is not handled by this window; it reaches the main window and sets cancel.
TEST_F(SpotWindow, KeysItDoesNotUseGoToTheMainWindow) {
    Start();
    SpotForm->Show();
    MainForm->cancel = false;
    px::test::PressKey(SpotForm, VK_ESCAPE);
    EXPECT_TRUE(MainForm->cancel);
}

}   // namespace
