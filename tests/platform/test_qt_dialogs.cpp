// The Qt host's real dialogs on the headless screen: where they show and how wide they are.
#include "Dialogs.h"
#include "Forms.h"
#include "Graphics.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class QtDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        Application->CreateForm(main);
        main->Caption = "Pixolan";
        main->SetBounds(20, 20, 500, 400);
        main->Show();
        tool = new TForm(Application);   // a stay-on-top tool window over the main window
        tool->Caption = "Tracking";
        tool->FormStyle = fsStayOnTop;
        tool->SetBounds(200, 150, 300, 250);
        tool->Show();
    }
    void TearDown() override { Application->DestroyForms(); }

    // The one dialog `show` opens, with the main window active.
    px::test::ShownDialog ShownOnce(const std::function<void()>& show) {
        px::test::Activate(main);
        EXPECT_TRUE(main->Active());
        const std::vector<px::test::ShownDialog> shown = px::test::WithQtDialogs(show);
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? px::test::ShownDialog() : shown[0];
    }

    TForm* main = nullptr;
    TForm* tool = nullptr;
};

bool Inside(const TRect& r, const TRect& area) {
    return r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom;
}

// Every modal dialog the platform shows, and a modal form, stays above the stay-on-top tool windows;
// the dialogs show over the active window, on the screen.
TEST_F(QtDialogsTest, ModalDialogsShowAboveTheStayOnTopWindows) {
    auto* settings = new TForm(Application);
    settings->Caption = "Graph settings";
    settings->SetBounds(100, 100, 300, 200);
    String value = "30";
    const auto open = [] {
        TOpenDialog d(nullptr);
        d.Title = "Open Data File (px*)";
        d.Execute();
    };
    const auto save = [] {
        TSaveDialog d(nullptr);
        d.Title = "Save Record As";
        d.Execute();
    };
    const auto print = [] { TPrintDialog(nullptr).Execute(); };
    struct Case {
        const char* title;
        std::function<void()> show;
        TForm* over;   // the modal form is a window of its own
    };
    const Case cases[] = {
        {"Open Data File (px*)", open, main},
        {"Save Record As", save, main},
        {"Print", print, main},
        {"Confirm", [] { MessageDlg("Save the tracks?", mtConfirmation, mbYesNo); }, main},
        {"Set Time Interval (ms)", [&] { InputQuery("Set Time Interval (ms)", "dT(ms)=", value); }, main},
        {"Graph settings", [&] { settings->ShowModal(); }, nullptr},
    };
    for (const Case& c : cases) {
        const px::test::ShownDialog d = ShownOnce(c.show);
        EXPECT_EQ(d.title, c.title);
        EXPECT_TRUE(d.staysOnTop) << c.title;
        EXPECT_EQ(d.over, c.over) << c.title;
        EXPECT_TRUE(Inside(d.place, d.screen)) << c.title;
    }
    EXPECT_EQ(value, "30");   // cancelled
    EXPECT_FALSE(settings->Visible);
}

// A Terminate outside the event loop (a test's or a start-up's) leaves later dialogs showing.
TEST_F(QtDialogsTest, ATerminateOutsideTheLoopEndsNoLaterDialog) {
    Application->Title = "Pixolan";
    Application->Terminate();
    const px::test::ShownDialog d = ShownOnce([] { ShowMessage("after"); });
    EXPECT_EQ(d.title, "Pixolan");   // ShowMessage's caption: the application title
}

// Text as the window manager draws a title (bold) or a dialog its prompt: a 9-point sans.
int TextWidth(const String& text, bool bold) {
    TBitmap bmp(1, 1, pf32bit);
    bmp.Canvas->Font->Name = "Tahoma";
    bmp.Canvas->Font->Size = 9;
    if (bold) bmp.Canvas->Font->Style = TFontStyles(fsBold);
    return bmp.Canvas->TextWidth(text);
}
// The title bar's icon, three buttons and the padding a window manager keeps around the title text
// before it cuts the title short (a common desktop theme: 108 to 115 pixels).
constexpr int kTitleButtons = 115;

// Input boxes and short message boxes are wide enough for their whole title (where the programs put
// the allowed range), up to the screen's width.
TEST_F(QtDialogsTest, BoxesShowTheirWholeTitle) {
    Application->Title = "Pixolan23";
    struct Case {
        String title, prompt;
        std::function<void()> show;
    };
    String value = "1";
    const auto input = [&](const String& title, const String& prompt) {
        return Case{title, prompt, [&value, title, prompt] { InputQuery(title, prompt, value); }};
    };
    const Case cases[] = {
        input("Set Strength for Sharpening filter (0.2-20)", "Strength="),
        input("Set Time Interval (ms)", "dT(ms)="),
        input("Set Bin size for Intensity distribution", "Bin Size="),
        input("Set Velocity threshold for immobile spots", "Threshold="),
        input("N", "Number of Data Points for Fitting (points)="),
        {"Pixolan23", "3", [] { ShowMessage("3"); }},
        {"Warning", "Pi", [] { MessageDlg("Pi", mtWarning, mbOK); }},
    };
    for (const Case& c : cases) {
        const px::test::ShownDialog d = ShownOnce(c.show);
        ASSERT_EQ(d.title, c.title);
        EXPECT_GE(d.place.Width(), TextWidth(c.title, true) + kTitleButtons) << c.title;
        EXPECT_GE(d.place.Width(), TextWidth(c.prompt, false)) << c.title;
        EXPECT_LE(d.place.Width(), d.screen.Width()) << c.title;
    }
    // A title longer than the screen is wide: the box takes the screen's width (with its frame).
    const String endless(400, 'W');
    const px::test::ShownDialog wide = ShownOnce([&] { InputQuery(endless, "N=", value); });
    EXPECT_GE(wide.place.Width(), wide.screen.Width() - 20);
    EXPECT_TRUE(Inside(wide.place, wide.screen));
}

}   // namespace
