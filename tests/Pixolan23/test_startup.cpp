// Start-up of the image-analysis program: the ten windows, the main window's defaults, the command
// line and the one-shot start-up timer.
#include "Common.h"
#include "PxgraphDlg.h"
#include "DDDout.h"
#include "LUTset.h"
#include "PixolanTestSupport.h"
#include "area.h"
#include "detect.h"
#include "profile.h"
#include "spot.h"
#include "tracking.h"

using pxtest::Program;

namespace {

// The fixture adds nothing to the shared program harness.
class Startup : public Program {};

// The ten windows must be created in this fixed order. The main window comes first and is the
// application's main form.
TEST_F(Startup, CreatesTheWindowsInOrderWithTheMainWindowDefaults) {
    Start();
    const auto& forms = Application->Forms();
    ASSERT_EQ(forms.size(), 10u);
    EXPECT_EQ(forms[0], MainForm);
    EXPECT_EQ(forms[1], AreaForm);
    EXPECT_EQ(forms[2], DDDform);
    EXPECT_EQ(forms[3], DetectForm);
    EXPECT_EQ(forms[4], LUTform);
    EXPECT_EQ(forms[5], ProfForm);
    EXPECT_EQ(forms[6], SpotForm);
    EXPECT_EQ(forms[7], TrackForm);
    EXPECT_EQ(forms[8], PxgraphDlgForm);
    EXPECT_EQ(forms[9], ComForm);
    EXPECT_EQ(Application->GetMainForm(), MainForm);

    TMainForm& m = *MainForm;
    EXPECT_EQ(String(m.Caption), "Pixolan");
    EXPECT_EQ(m.HelpContext, 10001);
    // The help file's path ends in the 12 characters "\Pixolan.hlp".
    EXPECT_EQ(Application->HelpFile.substr(Application->HelpFile.size() - 12), "\\Pixolan.hlp");
    EXPECT_FALSE(m.fileLoaded);
    EXPECT_EQ(m.maxFrNum, 0);
    EXPECT_EQ(m.palSize, 0);
    EXPECT_EQ(m.profWidth, 1);
    EXPECT_EQ(m.sizeX, 2500);
    EXPECT_EQ(m.sizeY, 2000);
    EXPECT_EQ(m.prm[0].width, 512);
    EXPECT_EQ(m.prm[0].bitsPix, 10);
    EXPECT_EQ(m.prmSize, 48);
    EXPECT_EQ(m.addPrmSize, 40);
    // The look-up table is the identity for its first 5000 entries and 0 beyond them.
    EXPECT_EQ(m.lut[4999], 4999);
    EXPECT_EQ(m.lut[5000], 0);
    EXPECT_EQ(m.outline[4999].x, -1);
    EXPECT_EQ(m.playToFrame, 10);
    EXPECT_EQ(m.redPalSize, 1024);
    EXPECT_EQ(m.palType, green);
    EXPECT_DOUBLE_EQ(m.curFWHMnm, 250.0);
    EXPECT_TRUE(m.new_ac);
    EXPECT_TRUE(m.doRed);
    EXPECT_EQ(m.maskLab, "Mask");
    EXPECT_NE(m.greenOutBuf, nullptr);
    EXPECT_TRUE(m.pipe && m.pipe->green.HasRing() && m.pipe->red.HasRing());
    EXPECT_TRUE(m.Med->Enabled);
    // The status bar shows the default header before any record.
    EXPECT_EQ(px::test::PanelText(m.StBar, 0), "x0=0, Width=512, y0=0, Height=512, 100X100 nm/pix");
    EXPECT_EQ(px::test::PanelText(m.StBar, 1), "Gain=1, Exp=40 ms, 10 bit/pix");
    EXPECT_EQ(px::test::PanelText(m.StBar, 4), "T=0oC, Las1OFF, Las2OFF, LampOFF, ");
    // Every command that needs a record is disabled until one is loaded, while Open stays
    // available.
    for (TMenuItem* it : {m.Play, m.NextFr, m.SaveREC, m.SaveFrame, m.SaveAs, m.View, m.PrevFr, m.FirstFrame,
                          m.Detecting, m.Spoting, m.FuseRecords, m.Edit, m.Print, m.Tracking})
        EXPECT_FALSE(it->Enabled) << it->PlainCaption();
    EXPECT_TRUE(m.Open->Enabled);
    // The other windows' parameters that the main window reads.
    EXPECT_EQ(SpotForm->maxRad, 5);
    EXPECT_EQ(SpotForm->minTrackLen, 20);
    EXPECT_EQ(SpotForm->sensThr, 10);
    EXPECT_EQ(SpotForm->clustThr, 300);
    EXPECT_EQ(DetectForm->windLen, 10);
    EXPECT_EQ(TrackForm->curObj, -1);
}

// The build with variant 1 starts with a profile width of 3 instead of 1.
TEST_F(Startup, SecondBuildWidensTheProfile) {
    Start({}, 1);
    EXPECT_EQ(MainForm->profWidth, 3);
}

// With no argument, the start-up timer fires after 250 ms, shows the open dialog once and disables
// itself. A cancelled dialog loads nothing, and another second of time brings no second dialog.
TEST_F(Startup, WithoutArgumentsTheTimerAsksForARecordOnce) {
    Start();
    EXPECT_FALSE(MainForm->nameGiven);
    Host().ExpectOpenCancel();
    px::test::AdvanceTime(250);
    ASSERT_EQ(Host().LogOf(TScriptedHost::Kind::Open).size(), 1u);
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open)[0].title, "Open ''PXV'' Data File");
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open)[0].filter, "image sequence data file|*.pxv;*.pxG;*.pxR");
    EXPECT_FALSE(MainForm->OpenTimer->Enabled);
    EXPECT_FALSE(MainForm->readDefault);   // a missing settings file is skipped without a word
    EXPECT_FALSE(MainForm->fileLoaded);
    EXPECT_FALSE(MainForm->Play->Enabled);
    px::test::AdvanceTime(1000);   // fires once only
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open).size(), 1u);
}

// The record path alone sets nameGiven, and the timer clears it once the record is opened.
// doOneFileOnly stays false because no further argument follows the path.
TEST_F(Startup, OneArgumentOpensThatRecordWithoutADialog) {
    const std::string path = pxtest::WriteRecord("startup.pxv", 2, 16, 8);
    Start({path});
    EXPECT_TRUE(MainForm->nameGiven);
    EXPECT_FALSE(MainForm->doOneFileOnly);
    px::test::AdvanceTime(250);
    EXPECT_TRUE(Host().LogOf(TScriptedHost::Kind::Open).empty());
    EXPECT_TRUE(MainForm->fileLoaded);
    EXPECT_FALSE(MainForm->nameGiven);
    EXPECT_EQ(MainForm->maxFrNum, 2);
    EXPECT_EQ(MainForm->filename, path);
}

// The ranges that are kept, read from the rows: iR 1–499, iL 5–999, iQ 1–5000, iC 1–100000 and
// iFWHM 11–10000000. A value outside its range stays 0. Any argument after the path sets
// doOneFileOnly, even one that is rejected.
TEST_F(Startup, TrackingArgumentsAreKeptOnlyInsideTheirRanges) {
    struct Case {
        std::vector<std::string> args;
        int iR, iL, iQ, iC, iFWHM;
    };
    // In the last row, values too large for an int are dropped, " +20 " reads as 20, "007" as 7,
    // and -5 is below its range.
    const Case cases[] = {
        {{"r.pxv", "5"}, 5, 0, 0, 0, 0},
        {{"r.pxv", "500"}, 0, 0, 0, 0, 0},
        {{"r.pxv", "0"}, 0, 0, 0, 0, 0},
        {{"r.pxv", "499", "5", "1", "1", "11"}, 499, 5, 1, 1, 11},
        {{"r.pxv", "1", "4", "0", "0", "10"}, 1, 0, 0, 0, 0},
        {{"r.pxv", "1", "999", "5000", "100000", "10000000"}, 1, 999, 5000, 100000, 10000000},
        {{"r.pxv", "1", "1000", "5001", "100001", "10000001"}, 1, 0, 0, 0, 0},
        {{"r.pxv", "99999999999", "-99999999999", " +20 ", "007", "-5"}, 0, 0, 20, 7, 0},
    };
    for (const Case& c : cases) {
        Start(c.args);
        const std::string what = c.args[1];
        EXPECT_TRUE(MainForm->doOneFileOnly) << what;
        EXPECT_EQ(MainForm->filename, "r.pxv");
        EXPECT_EQ(MainForm->iR, c.iR) << what;
        EXPECT_EQ(MainForm->iL, c.iL) << what;
        EXPECT_EQ(MainForm->iQ, c.iQ) << what;
        EXPECT_EQ(MainForm->iC, c.iC) << what;
        EXPECT_EQ(MainForm->iFWHM, c.iFWHM) << what;
        DestroyPixolanForms();
    }
}

// The bad argument is reported only when the timer fires, so iR already holds 7. The report counts
// the record path as argument 1, and the program then ends with exit status 1 without opening the
// record.
TEST_F(Startup, ANonWholeNumberEndsTheCommandLineRunBeforeTheRecordOpens) {
    const std::string path = pxtest::WriteRecord("startup_bad_arg.pxv", 2, 16, 8);
    Start({path, "7", "abc", "10"});
    EXPECT_TRUE(MainForm->doOneFileOnly);
    EXPECT_EQ(MainForm->iR, 7);
    // No text is fixed when the message is scripted; the full text is compared after the timer.
    Host().ExpectMessage();
    px::test::AdvanceTime(250);
    EXPECT_EQ(Messages(), (std::vector<String>{"Argument 3 (minimum track length) \"abc\" is not a whole number"}));
    EXPECT_FALSE(MainForm->fileLoaded);
    EXPECT_TRUE(Application->Terminated);
    EXPECT_EQ(MainForm->exitStatus, 1);
}

// Closing the main window with both the ASPT and tracking windows open closes them first and
// re-enables both commands before the application ends.
TEST_F(Startup, ClosingTheMainWindowClosesTheOpenAnalysisWindowsFirst) {
    const std::string path = pxtest::WriteRecord("close.pxv", 2, 16, 8);
    Start();
    OpenNamed(path);
    MainForm->SpotingClick(nullptr);
    EXPECT_TRUE(MainForm->spotOpen);
    EXPECT_FALSE(MainForm->Detecting->Enabled);
    MainForm->TrackingClick(nullptr);
    EXPECT_TRUE(MainForm->tracking);
    EXPECT_TRUE(TrackForm->Timer->Enabled);
    MainForm->Close();
    EXPECT_FALSE(MainForm->spotOpen);
    EXPECT_FALSE(MainForm->tracking);
    EXPECT_TRUE(MainForm->Spoting->Enabled);
    EXPECT_TRUE(MainForm->Tracking->Enabled);
    EXPECT_TRUE(Application->Terminated);
}

// The detection command reuses the window created at start, with its settings, and clears
// intTracing.
TEST_F(Startup, TheDetectionWindowFromStartUpIsKeptWithItsSettings) {
    const std::string path = pxtest::WriteRecord("detect.pxv", 2, 16, 8);
    Start();
    OpenNamed(path);
    TDetectForm* first = DetectForm;
    DetectForm->windLen = 7;   // as the settings file sets it at start
    MainForm->intTracing = true;
    MainForm->DetectingClick(nullptr);
    EXPECT_EQ(DetectForm, first);
    EXPECT_EQ(DetectForm->windLen, 7);
    EXPECT_TRUE(MainForm->detectCreated);
    EXPECT_TRUE(MainForm->detectOpen);
    EXPECT_FALSE(MainForm->intTracing);
    EXPECT_TRUE(DetectForm->Visible);
    // The next open closes it because it was opened by the command.
    OpenNamed(path);
    EXPECT_FALSE(MainForm->detectOpen);
    EXPECT_TRUE(MainForm->Detecting->Enabled);
}

}   // namespace
