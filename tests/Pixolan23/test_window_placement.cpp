// Where the tool windows open: each placed when first shown, clear of the main menu bar and of the
// title and menu bars of the windows already open, on the screen, along its right and bottom edges;
// shown again, placed anew when its place and the bars of a window opened meanwhile overlap; a window
// the user moved stays where it was put. Windows get a stand-in window manager's frame.
#include <string>
#include <vector>

#include "DDDout.h"
#include "LUTset.h"
#include "PixolanTestSupport.h"
#include "Placement.h"
#include "area.h"
#include "detect.h"
#include "profile.h"
#include "spot.h"
#include "tracking.h"

namespace {

TRect TitleBar(TForm* f) {
    const TRect o = f->OuterRect();
    return TRect(o.Left, o.Top, o.Right, f->ClientOrigin().y - f->MenuBarHeight());
}

// The main window's bars along its bottom, on the screen.
std::vector<TRect> MainBottomBars() {
    std::vector<TRect> bars;
    const TPoint client = MainForm->ClientOrigin();
    for (TControl* bar : std::vector<TControl*>{MainForm->FrameTrackBar, MainForm->StBar})
        bars.push_back(TRect(client.x + bar->Left, client.y + bar->Top, client.x + bar->Left + bar->Width,
                             client.y + bar->Top + bar->Height));
    return bars;
}

class Placement : public pxtest::Program {
protected:
    void Begin(int w, int h) {
        px::test::SetScreenSize(w, h);
        px::test::SetFrameMargins(2, 20, 2, 5);
        Start();
        MainForm->OpenTimer->Enabled = false;
        MainForm->Show();
        OpenNamed(pxtest::WriteRecord("placement.pxv", 4, 64, 48));
        ASSERT_TRUE(MainForm->fileLoaded);
        Host().AutoAnswerMessages = true;
    }
    // Opens a tool window by its command, as the user does.
    TForm* Open(char which) {
        TMainForm& m = *MainForm;
        switch (which) {
        case 'L': m.LUTClick(nullptr); return LUTform;
        case '3': m.DDDoutputClick(nullptr); return DDDform;
        case 'S': m.SpotingClick(nullptr); return SpotForm;
        case 'D': m.DetectingClick(nullptr); return DetectForm;
        case 'M': m.TrackingClick(nullptr); return TrackForm;
        case 'A': m.ShowArea(); return AreaForm;
        case 'P': ProfForm->Show(); return ProfForm;
        }
        return nullptr;
    }
};

// Every window as it opens, in the orders of the program's roads, lies on the screen and leaves the
// main menu bar uncovered; on screens of 1600 x 1000 and more it covers no other window (their title
// and menu bars least of all) and not the main window's frame slider and status bar. On smaller
// screens a window covers what it must, other windows' bars last.
TEST_F(Placement, EachToolWindowOpensClearOfTheMenusAndOfTheOthers) {
    struct Case {
        int w, h;
        const char* order;
        bool roomForAll;
    };
    const Case cases[] = {
        {1600, 1000, "L3SAP", true},                              // LUT, 3-D, tracking, measurements, profile
        {1600, 1000, "LDAP3", true},                              // the detection road
        {1600, 1000, "ML3P", true},                               // manual tracking
        {1920, 1080, "SALP3", true}, {1024, 768, "LSA", false},   // small screens: windows may overlap
        {1024, 768, "L3PSA", false},   // the measurements window when the tracking window's pass opens it
        {800, 600, "L3P", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.order);
        Begin(c.w, c.h);
        std::vector<TForm*> open;
        for (const char* k = c.order; *k; ++k) {
            TForm* f = Open(*k);
            px::test::ProcessMessages();
            ASSERT_TRUE(f && f->Visible) << *k;
            const TRect r = f->OuterRect();
            EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= c.w && r.Bottom <= c.h) << *k;
            EXPECT_FALSE(r.Overlaps(MainForm->HeadRect())) << *k << " covers the main menu bar";
            for (TForm* o : open)
                EXPECT_FALSE(px::HidesTitle(r, TitleBar(o), TRect(0, 0, c.w, c.h))) << *k << " hides " << o->Caption();
            open.push_back(f);
            if (!c.roomForAll) continue;
            for (TForm* o : open) {
                if (o == f) continue;
                EXPECT_FALSE(r.Overlaps(o->HeadRect())) << *k << " covers the bars of " << o->Caption();
                EXPECT_FALSE(r.Overlaps(o->OuterRect())) << *k << " covers " << o->Caption();
            }
            for (const TRect& bar : MainBottomBars()) EXPECT_FALSE(r.Overlaps(bar)) << *k;
        }
        TearDown();
    }
}

// The first window goes to the bottom-right corner above the main window's bars; one the user moved
// comes back where it was put, and so does one shown again without being moved.
TEST_F(Placement, TheRightAndBottomEdgesFirstAndMovedWindowsStay) {
    Begin(1600, 1000);
    TForm* lut = Open('L');
    const int slider = MainBottomBars()[0].Top;
    EXPECT_EQ(lut->OuterRect().Right, 1600);
    EXPECT_EQ(lut->OuterRect().Bottom, slider);
    TForm* ddd = Open('3');
    EXPECT_EQ(ddd->OuterRect().Bottom, slider);   // along the bottom, left of the LUT window
    EXPECT_EQ(ddd->OuterRect().Right, lut->OuterRect().Left);
    ddd->Close();
    px::test::MoveByUser(lut, 300, 200);
    lut->Close();
    Open('L');
    EXPECT_EQ(lut->Left, 300);
    EXPECT_EQ(lut->Top, 200);
    const TRect before = ddd->OuterRect();
    Open('3');
    EXPECT_EQ(ddd->OuterRect(), before);
}

// The tracking window shown again after the detection and the manual tracking windows came (and the
// detection window went) at 1600 x 1000: its old place now lies under the manual tracking window, so it
// goes to a new one, where no bar and no other window overlap. Dragged back there by the user, it
// stays there.
TEST_F(Placement, AWindowShownAgainLeavesTheBarsOfWindowsOpenedMeanwhile) {
    Begin(1600, 1000);
    for (char k : std::string("L3PSA")) Open(k);   // the tracking pass opens the measurements window
    TForm* spot = SpotForm;
    const TRect first = spot->OuterRect();
    spot->Close();
    Open('D');
    TForm* manual = Open('M');
    DetectForm->Close();
    ASSERT_TRUE(first.Overlaps(manual->OuterRect()));
    Open('S');
    px::test::ProcessMessages();
    const TRect r = spot->OuterRect(), head = spot->HeadRect();
    EXPECT_NE(r, first);
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= 1600 && r.Bottom <= 1000);
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* o = Screen->Forms(i);
        if (o == spot || !o->Visible) continue;
        SCOPED_TRACE(o->Caption());
        EXPECT_FALSE(r.Overlaps(o->HeadRect()));
        if (o != MainForm) {
            EXPECT_FALSE(head.Overlaps(o->OuterRect()));
        }
    }
    px::test::MoveByUser(spot, first.Left, first.Top);
    spot->Close();
    Open('S');
    EXPECT_EQ(spot->OuterRect(), first);
}

}   // namespace
