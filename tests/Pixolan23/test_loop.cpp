// The frame loop and navigation: the frames each command reads and in what order, the part of the
// record, Esc, the end steps of the passes, the frame dialogs, the on-image message.
#include <functional>
#include <vector>

#include "PixolanTestSupport.h"
#include "spot.h"

using pxtest::Program;

namespace {

class Loop : public Program {
protected:
    // A record of n frames, opened, and a log of every frame the pipeline reads from now on (the reader
    // moves the track bar to each frame it reads; `read` misses a frame read again while it is current).
    // `atFrame` runs after each such read.
    void Open(int n) {
        Start();
        OpenNamed(pxtest::WriteRecord("loop.pxv", n, 8, 4));
        ASSERT_TRUE(MainForm->fileLoaded);
        MainForm->OpenTimer->Enabled = false;
        TTrackBar* bar = MainForm->FrameTrackBar;
        bar->OnChange = [this, bar](TObject* s) {
            if (bar->Position == MainForm->frNum) {
                read.push_back(MainForm->frNum);
                ftimeAtRead.push_back(MainForm->Ftime);
                if (atFrame) atFrame(MainForm->frNum);
            }
            MainForm->FrameTrackBarChange(s);
        };
    }
    // A pass from frame 1, so that its read of frame 0 shows in `read`.
    void Play() {
        MainForm->NextFrClick(nullptr);
        read.clear();
        ftimeAtRead.clear();
        MainForm->PlayClick(MainForm);
    }
    void UsePart(int from, int to) {
        ASSERT_TRUE(px::test::ClickMenu(MainForm->UsePartOfRecord));
        MainForm->playFromFrame = from;
        MainForm->playToFrame = to;
    }
    std::vector<int> read;
    std::vector<double> ftimeAtRead;
    std::function<void(int)> atFrame;
};

std::vector<int> Frames(int first, int end) {
    std::vector<int> v;
    for (int f = first; f < end; ++f) v.push_back(f);
    return v;
}

TEST_F(Loop, SingleStepsWrapAtTheEndAndStopAtTheStart) {
    Open(3);
    TMainForm& m = *MainForm;
    ASSERT_TRUE(px::test::ClickMenu(m.NextFr));
    ASSERT_TRUE(px::test::ClickMenu(m.NextFr));
    ASSERT_TRUE(px::test::ClickMenu(m.NextFr));   // from the last frame back to the first
    ASSERT_TRUE(px::test::ClickMenu(m.PrevFr));   // nothing on frame 0
    EXPECT_EQ(read, (std::vector<int>{1, 2, 0}));
    m.FrameTrackBar->Position = 2;
    read.clear();
    ASSERT_TRUE(px::test::ClickMenu(m.FirstFrame));
    EXPECT_EQ(read, (std::vector<int>{0}));
    EXPECT_EQ(m.frNum, 0);
}

TEST_F(Loop, OneFrameRecordStaysOnItsFrame) {
    Open(1);
    MainForm->NextFrClick(nullptr);
    EXPECT_EQ(MainForm->frNum, 0);
    MainForm->PrevFrClick(nullptr);
    EXPECT_EQ(MainForm->frNum, 0);
    MainForm->PlayClick(nullptr);
    EXPECT_EQ(MainForm->frNum, 0);
}

TEST_F(Loop, TrackBarReadsEveryFrameOnTheWayInOrder) {
    Open(10);
    TTrackBar* bar = MainForm->FrameTrackBar;
    px::test::UserMove(bar, 2);
    read.clear();
    px::test::UserMove(bar, 7);
    EXPECT_EQ(read, (std::vector<int>{3, 4, 5, 6, 7}));
    read.clear();
    px::test::UserMove(bar, 4);
    EXPECT_EQ(read, (std::vector<int>{6, 5, 4}));
    EXPECT_EQ(MainForm->frNum, 4);
    EXPECT_EQ(bar->Position, 4);
}

// The user drags on while the walk to the first position runs (the walk's frame reads let the input
// in): the walk ends where the handle was left, whichever way that lies, and reads each frame on its
// way once; the frames the reader shows on the bar on the way do not replace the user's position.
TEST_F(Loop, TrackBarWalkEndsOnThePositionTheUserSetMeanwhile) {
    struct Case {
        int first, atFrame, second;
        std::vector<int> read;
    };
    std::vector<int> upTo30 = Frames(1, 31), upTo20Back = Frames(1, 21), upTo8Back = Frames(1, 9);
    for (int f = 19; f >= 12; --f) upTo20Back.push_back(f);
    for (int f = 7; f >= 2; --f) upTo8Back.push_back(f);
    const Case cases[] = {{10, 5, 30, upTo30}, {30, 20, 12, upTo20Back}, {30, 8, 2, upTo8Back}};
    Open(40);
    TTrackBar* bar = MainForm->FrameTrackBar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        px::test::UserMove(bar, 0);
        read.clear();
        // Input that arrives while the frame c.atFrame is read.
        std::function<void()> moveAt = [&] {
            if (MainForm->frNum == c.atFrame) px::test::UserMove(bar, c.second);
            else if (MainForm->frNum < 40) px::test::Post(moveAt);
        };
        px::test::Post(moveAt);
        px::test::UserMove(bar, c.first);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(MainForm->frNum, c.second);
        EXPECT_EQ(bar->Position, c.second);
        px::test::ProcessMessages();
    }
}

TEST_F(Loop, NothingMovesBeforeARecordIsLoaded) {
    Start();
    TMainForm& m = *MainForm;
    m.NextFrClick(nullptr);
    m.PrevFrClick(nullptr);
    m.FirstFrameClick(nullptr);
    m.PlayClick(nullptr);
    EXPECT_EQ(m.frNum, 0);
    Host().ExpectMessage("Data File is not loaded");
    m.FrameTrackBar->Max = 5;
    px::test::UserMove(m.FrameTrackBar, 3);
    EXPECT_EQ(m.frNum, 0);
}

TEST_F(Loop, PlayReadsEveryFrameOnceAndEndsOnTheLastWithTheFrameTimes) {
    Open(6);
    TMainForm& m = *MainForm;
    SpotForm->spotsInMap = 12;
    m.cancel = true;   // an old stop request does not end the new pass
    m.NextFrClick(nullptr);
    read.clear();
    ftimeAtRead.clear();
    ASSERT_TRUE(px::test::ClickMenu(m.Play));
    EXPECT_EQ(read, Frames(0, 6));
    EXPECT_EQ(m.frNum, 5);
    EXPECT_EQ(SpotForm->spotsInMap, 0);
    EXPECT_TRUE(m.Play->Enabled);
    EXPECT_EQ(m.Cursor(), crDefault);
    EXPECT_FALSE(m.playing);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(m.Carea[0][f], static_cast<float>(m.time[f])) << f;
    // Frame 0 counts as 1 ms whatever its time stamp; later frames their own time.
    EXPECT_DOUBLE_EQ(ftimeAtRead[1], 0.001);
    EXPECT_DOUBLE_EQ(ftimeAtRead[3], static_cast<double>(static_cast<float>(m.time[2])));
    EXPECT_DOUBLE_EQ(m.Ftime, static_cast<double>(static_cast<float>(m.time[5])));
    // The next step after a pass goes on from its last frame.
    read.clear();
    m.NextFrClick(nullptr);
    EXPECT_EQ(read, (std::vector<int>{0}));
}

// Without a display the loop reads and passes every frame as with one, and paints none.
TEST_F(Loop, WithoutADisplayAPassPaintsNoFrame) {
    Open(5);
    TMainForm& m = *MainForm;
    for (const bool unseen : {true, false}) {
        Host().ScreenUnseen = unseen;
        m.frNum = 0;
        m.NextFrClick(nullptr);   // frame 1, so that the pass's read of frame 0 shows
        m.drawed = false;
        read.clear();
        m.PlayClick(&m);
        EXPECT_EQ(read, Frames(0, 5));
        EXPECT_EQ(m.frNum, 4);
        EXPECT_EQ(m.drawed, !unseen);
    }
}

TEST_F(Loop, PartOfRecordPlaysItsFramesOnly) {
    struct Case {
        bool usePart;
        int from, to;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {true, 5, 8, Frames(5, 8)},
        {true, 0, 2, Frames(0, 2)},
        {true, 7, 50, Frames(7, 10)},   // the bound beyond the record: up to its last frame
        {false, 5, 8, Frames(0, 10)},
    };
    for (const Case& c : cases) {
        Open(10);
        if (c.usePart) UsePart(c.from, c.to);
        Play();
        EXPECT_EQ(read, c.frames) << c.from << ".." << c.to;
        EXPECT_EQ(MainForm->frNum, c.frames.back());
        TearDown();
    }
}

TEST_F(Loop, EscStopsAfterTheCurrentFrameAndTheEndStepsStillRun) {
    Open(20);
    TMainForm& m = *MainForm;
    atFrame = [](int f) {
        if (f == 12) px::test::PressKey(MainForm, VK_ESCAPE);
    };
    m.detecting = true;
    m.spoting = true;
    m.trackSpots = true;
    Play();
    EXPECT_EQ(read, Frames(0, 13));
    EXPECT_EQ(m.frNum, 12);
    EXPECT_TRUE(m.cancel);
    EXPECT_FALSE(m.detecting);   // cleared as the detection window's end step runs
    EXPECT_FALSE(m.spoting);
    EXPECT_FALSE(m.trackSpots);   // the tracking window's end step of the spot pass clears it
    EXPECT_FALSE(SpotForm->diffCompleted);
}

TEST_F(Loop, TrackingPassCompletesOnlyWhenItReachesTheLastFrame) {
    struct Case {
        int escAt;      // -1: none
        int from, to;   // part of the record; to 0: whole record
        bool completed;
    };
    const Case cases[] = {
        {-1, 0, 0, true},  {9, 0, 0, true},     // Esc seen while the last frame is processed
        {8, 0, 0, false},  {-1, 2, 9, false},   // the part ends before the last frame
        {-1, 2, 10, true},
    };
    for (const Case& c : cases) {
        Open(10);
        if (c.to > 0) UsePart(c.from, c.to);
        atFrame = [&c](int f) {
            if (f == c.escAt) px::test::PressKey(MainForm, VK_ESCAPE);
        };
        MainForm->trackSpots = true;
        Play();
        EXPECT_EQ(SpotForm->diffCompleted, c.completed) << c.escAt << " " << c.from << ".." << c.to;
        EXPECT_TRUE(MainForm->trackSpots);   // the tracking window clears it, not the loop
        atFrame = nullptr;
        TearDown();
    }
}

TEST_F(Loop, NoFrameMovesAndNoSecondPassWhileAPassRuns) {
    Open(8);
    TMainForm& m = *MainForm;
    atFrame = [&m](int f) {
        if (f != 3) return;
        px::test::PressKey(MainForm, VK_SPACE);
        px::test::PressKey(MainForm, VK_BACK);
        px::test::PressKey(MainForm, VK_HOME);
        px::test::UserMove(m.FrameTrackBar, 6);
        SpotForm->TrackingClick(nullptr);   // raises trackSpots and asks for a pass
        EXPECT_FALSE(m.trackSpots);
        m.spoting = true;
        m.PlayClick(nullptr);
        EXPECT_FALSE(m.spoting);
    };
    m.detecting = true;
    Play();
    EXPECT_EQ(read, Frames(0, 8));
    EXPECT_EQ(m.frNum, 7);
    EXPECT_FALSE(m.detecting);
    // Afterwards a pass runs again.
    atFrame = nullptr;
    SpotForm->TrackingClick(nullptr);
    EXPECT_EQ(read.size(), 16u);
    EXPECT_TRUE(SpotForm->diffCompleted);
}

TEST_F(Loop, UsePartOfRecordEnablesTheSelection) {
    Start();
    TMainForm& m = *MainForm;
    EXPECT_FALSE(m.UsePartOfRecord->Checked);
    EXPECT_FALSE(m.SelectPartOfRec->Enabled);
    ASSERT_TRUE(px::test::ClickMenu(m.UsePartOfRecord));
    EXPECT_TRUE(m.UsePartOfRecord->Checked);
    EXPECT_TRUE(m.SelectPartOfRec->Enabled);
    ASSERT_TRUE(px::test::ClickMenu(m.UsePartOfRecord));
    EXPECT_FALSE(m.SelectPartOfRec->Enabled);
    EXPECT_FALSE(px::test::ClickMenu(m.SelectFirstFrame));
}

TEST_F(Loop, FrameDialogsKeepTwoFramesBetweenTheBounds) {
    struct Case {
        bool first;   // Select First Frame, else Select Last Frame
        const char* answer;
        int expectFrom, expectTo;
        bool refused;
    };
    const Case cases[] = {
        {true, "8", 8, 10, false},   {true, "9", 5, 10, true},        {true, "-1", 5, 10, true},
        {true, "abc", 0, 10, false}, {true, " 3 ", 3, 10, false},     {false, "7", 5, 7, false},
        {false, "6", 5, 10, true},   {false, "5000", 5, 5000, false},
    };
    for (const Case& c : cases) {
        Start();
        TMainForm& m = *MainForm;
        m.playFromFrame = 5;
        m.playToFrame = 10;
        ASSERT_TRUE(px::test::ClickMenu(m.UsePartOfRecord));
        Host().ExpectInput(c.answer);
        if (c.refused)
            Host().ExpectMessage(c.first ? "First Selected Frame is out of range (0-Last Selected Frame"
                                         : "Last Selected Frame is out of range (> First Selected Frame");
        ASSERT_TRUE(px::test::ClickMenu(c.first ? m.SelectFirstFrame : m.SelectLastFrame));
        const auto in = Host().LogOf(TScriptedHost::Kind::Input).back();
        EXPECT_EQ(in.title, c.first ? "Select First Frame for Play/Analysis" : "Select Last Frame for Play/Analysis");
        EXPECT_EQ(m.playFromFrame, c.expectFrom) << c.answer;
        EXPECT_EQ(m.playToFrame, c.expectTo) << c.answer;
        TearDown();
    }
}

TEST_F(Loop, FrameDialogCancelChangesNothing) {
    Start();
    Host().ExpectInputCancel();
    MainForm->SelectFirstFrameClick(nullptr);
    EXPECT_EQ(MainForm->playFromFrame, 0);
    EXPECT_EQ(MainForm->playToFrame, 10);
}

TEST_F(Loop, DisplayMessageWaitsWithTheTextShownAndBeeps) {
    Open(2);
    TMainForm& m = *MainForm;
    px::test::SetFixedFontMetrics(7, 13);
    m.DisplayMessage("Too many spots", 3);
    px::test::ResetFontMetrics();
    EXPECT_EQ(m.MessageBmp->Width, static_cast<int>(14 * 7 * 1.5));
    EXPECT_EQ(Host().SleptMs(), 3000u);
    EXPECT_EQ(Host().Beeps(), 1);
    // The 8 x 4 picture covers little of the box: the rest of it goes back to the window's colour.
    for (int x : {9, 40, m.MessageBmp->Width - 1})
        for (int y : {2, 20, m.MessageBmp->Height - 1})
            EXPECT_EQ(px::test::BackingPixel(MainForm, x, y), m.Color()) << x << "," << y;
    EXPECT_EQ(m.Canvas->Brush->Style, bsClear);   // the window's canvas as it was
}

TEST_F(Loop, SaveCaptionsFollowTheRegion) {
    Start();
    TMainForm& m = *MainForm;
    m.dr_rect = true;
    m.Captions();
    EXPECT_EQ(String(m.SaveFrame->Caption), "Save Cur.Frame (ROI)");
    EXPECT_EQ(String(m.SaveREC->Caption), "Save Rec. (ROI) as");
    m.dr_rect = false;
    m.Captions();
    EXPECT_EQ(String(m.SaveFrame->Caption), "Save Cur.Frame");
    EXPECT_EQ(String(m.SaveREC->Caption), "Save Record As");
}

}   // namespace
