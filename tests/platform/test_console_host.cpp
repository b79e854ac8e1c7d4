// The console host of programs run without a display: boxes print and answer their default at once.
#include <gtest/gtest.h>

#include "Dialogs.h"
#include "Forms.h"
#include "TestDriver.h"

namespace {

// Without a default flag the expected answer is Yes, OK or Retry, or No when only No and Cancel
// are offered. MB_DEFBUTTON2 and MB_DEFBUTTON3 pick the second and third button.
TEST(ConsoleHost, BoxesPrintAndReturnTheirDefaultButton) {
    auto host = MakeConsoleDialogHost();
    struct Case {
        TMessageKind kind;
        TMsgDlgButtons buttons;
        unsigned flags;
        int result;
    };
    const Case cases[] = {
        {TMessageKind::Message, mbOK, 0, mrOk},
        {TMessageKind::Exception, mbOK, MB_OK | MB_ICONSTOP, mrOk},
        {TMessageKind::MessageDlg, mbYesNo, 0, mrYes},
        {TMessageKind::MessageDlg, mbYesNoCancel, 0, mrYes},
        {TMessageKind::MessageDlg, mbOKCancel, 0, mrOk},
        {TMessageKind::MessageDlg, mbAbortRetryIgnore, 0, mrRetry},
        {TMessageKind::MessageDlg, TMsgDlgButtons(mbNo) | mbCancel, 0, mrNo},
        {TMessageKind::MessageBox, mbYesNo, MB_YESNO, mrYes},
        {TMessageKind::MessageBox, mbYesNo, MB_YESNO | MB_DEFBUTTON2, mrNo},
        {TMessageKind::MessageBox, mbYesNoCancel, MB_YESNOCANCEL | MB_DEFBUTTON3, mrCancel},
        {TMessageKind::MessageBox, TMsgDlgButtons(mbRetry) | mbCancel, MB_RETRYCANCEL, mrRetry},
    };
    for (const Case& c : cases) {
        TMessageRequest req;
        req.kind = c.kind;
        req.caption = "Pixolan23";
        req.text = "Can not open data file";
        req.buttons = c.buttons;
        req.flags = c.flags;
        // Every box, whatever its kind or buttons, must print exactly "caption: text" and a
        // newline to stderr.
        testing::internal::CaptureStderr();
        EXPECT_EQ(host->Message(req), c.result) << int(c.kind) << " " << c.buttons.bits << " " << c.flags;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Pixolan23: Can not open data file\n");
    }
}

TEST(ConsoleHost, DialogsAnswerCancelNoticesPrintAndNothingWaits) {
    auto host = MakeConsoleDialogHost();
    TOpenDialog open(nullptr);
    // Open and print dialogs return false. Input returns false and leaves value at "5".
    EXPECT_FALSE(host->FileDialog(open));
    TPrintDialog print(nullptr);
    EXPECT_FALSE(host->PrintDialog(print));
    String value = "5";
    EXPECT_FALSE(host->Input("Set", "N=", value));
    EXPECT_EQ(value, "5");
    // Notice takes no caption, so its prefix comes from Application->Title.
    Application->Title = "Pixolan23";
    testing::internal::CaptureStderr();
    host->Notice("ERROR!!! - Wrong Time Stamp Detected ");
    host->Sleep(60000);                 // returns at once (a test that waited would be stopped)
    EXPECT_FALSE(host->ScreenSeen());   // nobody sees the windows
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Pixolan23: ERROR!!! - Wrong Time Stamp Detected \n");
}

// The test process runs offscreen with the scripted host installed. UseConsoleHostWhenOffscreen
// then returns false and DialogHost() stays that same object.
TEST(ConsoleHost, IsNotInstalledOverAHostInPlace) {
    EXPECT_TRUE(RunsOffscreen());
    EXPECT_FALSE(UseConsoleHostWhenOffscreen());   // the test's scripted host stays
    EXPECT_EQ(&DialogHost(), &px::test::Host());
}

}   // namespace
