// Numeric settings dialogs of the main window: the decimal input, the spot FWHM with its preview
// and the fitting limit, also reached from the tracking window's menu.
#include <cmath>
#include <functional>

#include "PixolanTestSupport.h"
#include "fitting/SpotModel.h"
#include "spot.h"

using pxtest::Program;

namespace {

class SettingsDialogs : public Program {};

// Bounds are inclusive: 0.001 and 0.5 are stored as typed. Values just outside, and text that is
// no number or that reads as nan or inf, are refused with the message naming the bounds, and the
// variable keeps its 0.1.
TEST_F(SettingsDialogs, InputDoubleAcceptsValuesWithinItsBounds) {
    const struct {
        const char* answer;
        double stored;
        bool refused;
    } cases[] = {{"0.2", 0.2, false}, {"0.001", 0.001, false}, {"0.5", 0.5, false}, {"0.0005", 0.1, true},
                 {"0.51", 0.1, true}, {"abc", 0.1, true},      {"nan", 0.1, true},  {"inf", 0.1, true}};
    // One program serves all cases. Host().Clear() empties the log for each case, so the input log
    // holds just that case's single dialog.
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Host().Clear();
        // The edit text of the dialog, logged as fileName, shows this starting value "0.1". The
        // prompt text shows the bounds as "0.001 - 0.5".
        double v = 0.1;
        Host().ExpectInput(c.answer);
        // A refused answer is followed by exactly this message; accepted answers expect no
        // message.
        if (c.refused) Host().ExpectMessage("Input is Out of Scope (0.001-0.5)");
        MainForm->InputDouble(&v, "Set Fitting Limit (0.001-0.5 pixel)", 0.001, 0.5);
        EXPECT_DOUBLE_EQ(v, c.stored);
        const auto in = Host().LogOf(TScriptedHost::Kind::Input);
        ASSERT_EQ(in.size(), 1u);
        EXPECT_EQ(in[0].title, "Set Fitting Limit (0.001-0.5 pixel)");
        EXPECT_EQ(in[0].text, "0.001 - 0.5");
        EXPECT_EQ(in[0].fileName, "0.1");
    }
    // Text that is no number counts as 0, accepted where 0 is within the bounds.
    double w = 5;
    // "x" becomes 0, which lies within 0-100, so w changes from 5 to 0 with no message.
    Host().ExpectInput("x");
    MainForm->InputDouble(&w, "Set Bleach Rate (0.0-100 s-1)", 0, 100);
    EXPECT_DOUBLE_EQ(w, 0);
    // After a cancel, w keeps the value it had, here the 0 from the answer before.
    Host().ExpectInputCancel();
    MainForm->InputDouble(&w, "c", 0, 100);
    EXPECT_DOUBLE_EQ(w, 0);
}

// Variant 0 accepts down to 0.001. Variant 1 prompts with 0.005 but refuses only below 0.0049, so
// 0.0049 is stored in both variants and 0.004 is refused in variant 1.
TEST_F(SettingsDialogs, FittingLimitWritesBothCaptionsAlsoAfterARefusal) {
    const struct {
        int variant;
        const char* answer;
        double stored;
        const char* prompt;
        const char* refusal;
    } cases[] = {{0, "0.25", 0.25, "Set Fitting Limit (0.001-0.5 pixel)", ""},
                 {0, "0.0049", 0.0049, "Set Fitting Limit (0.001-0.5 pixel)", ""},
                 {0, "0.0009", 0.1, "Set Fitting Limit (0.001-0.5 pixel)", "Input is Out of Scope (0.001-0.5)"},
                 {1, "0.0049", 0.0049, "Set Fitting Limit (0.005-0.5 pixel)", ""},
                 {1, "0.004", 0.1, "Set Fitting Limit (0.005-0.5 pixel)", "Input is Out of Scope (0.0049-0.5)"}};
    // Each case starts a new program in its own variant and destroys the forms at the end, so no
    // value or caption carries over into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.answer) + " variant " + std::to_string(c.variant));
        Start({}, c.variant);
        EXPECT_EQ(MainForm->SetStep->Caption(), "Set Fitting Limit (0.1)");
        Host().ExpectInput(c.answer);
        if (*c.refusal) Host().ExpectMessage(c.refusal);
        // The tracking window's item runs the main window's dialog. A refused answer leaves
        // fitStep at 0.1.
        ASSERT_TRUE(px::test::ClickMenu(SpotForm->SetFittingStep));   // forwarded to the main window
        EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Input).at(0).title, c.prompt);
        EXPECT_DOUBLE_EQ(MainForm->fitStep, c.stored);
        // For example, 0.0049 gives "Set Fitting Limit (0.0049)". After a refusal, both windows'
        // items are rewritten with the unchanged 0.1.
        const String caption = "Set Fitting Limit (" + FloatToStr(c.stored) + ")";
        EXPECT_EQ(MainForm->SetStep->Caption(), caption);
        EXPECT_EQ(SpotForm->SetFittingStep->Caption(), caption);
        DestroyPixolanForms();
        Host().Clear();
    }
}

// The record's rows are 40 pixels wide, as the indexing of f below uses.
TEST_F(SettingsDialogs, FwhmDialogStoresDrawsThePreviewAndRebuildsTheMasks) {
    Start();
    OpenNamed(pxtest::WriteRecord("fwhm.pxv", 2, 40, 30));
    ASSERT_TRUE(MainForm->fileLoaded);
    EXPECT_EQ(MainForm->SetFWHM->Caption(), "Set FWHM (250nm)");
    // Copied before any change, so the check after the accepted answer can show that the masks
    // were rebuilt.
    const pxdet::ActinMasks before = SpotForm->actinMask;

    // The answer 9 is refused. FWHM and its caption stay at 250, and the next dialog still starts
    // from "250".
    Host().ExpectInput("9").ExpectMessage("Too small FWHM");
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SetFWHM));
    EXPECT_DOUBLE_EQ(MainForm->curFWHMnm, 250);
    EXPECT_EQ(MainForm->SetFWHM->Caption(), "Set FWHM (250nm)");

    Host().ExpectInput("375");
    // The log was not cleared, so this second dialog is in[1].
    ASSERT_TRUE(px::test::ClickMenu(SpotForm->SetFWHM));   // the tracking window's item forwards
    const auto in = Host().LogOf(TScriptedHost::Kind::Input);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[1].title, "Set new FWHM value");
    EXPECT_EQ(in[1].text, "FWHM (nm)=");
    EXPECT_EQ(in[1].fileName, "250");
    EXPECT_DOUBLE_EQ(MainForm->curFWHMnm, 375);
    EXPECT_EQ(MainForm->SetFWHM->Caption(), "Set FWHM (375nm)");
    EXPECT_EQ(SpotForm->SetFWHM->Caption(), "Set FWHM (375nm)");
    // Passes if any entry differs, comparing the arrays flat from their first element.
    EXPECT_FALSE(std::equal(&before.m[0][0][0], &before.m[0][0][0] + 8 * 361, &SpotForm->actinMask.m[0][0][0]));

    // The 11 x 11 preview of peak 100 in the top-left corner, the rest of the frame as it was.
    const float sigma = static_cast<float>(375.0 / (2.355 * 100.0));
    const WORD* f = MainForm->greenOutBuf.get();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(f[x + y * 40], static_cast<WORD>(100.0 * std::exp(((x - 5) * (x - 5) + (y - 5) * (y - 5)) /
                                                                        (-2.0 * sigma * sigma))))
                << x << "," << y;
    EXPECT_EQ(f[5 + 5 * 40], 100);
    // Column 11 of row 0 is just right of the preview and keeps the record's own value.
    EXPECT_EQ(f[11], pxtest::PixelOf(0, 11, 16));

    // Whole numbers only: a decimal entry is no integer and counts as 0.
    Host().ExpectInput("262.5").ExpectMessage("Too small FWHM");
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SetFWHM));
    EXPECT_DOUBLE_EQ(MainForm->curFWHMnm, 375);
}

// A 6 x 4 frame is 24 pixels. The buffer is filled with 7 well beyond that, so any write past the
// frame would show.
TEST_F(SettingsDialogs, FwhmPreviewStaysInsideASmallFrameAndSurvivesABrokenScale) {
    Start();
    MainForm->sizeX = 6;
    MainForm->sizeY = 4;
    std::fill_n(MainForm->greenOutBuf.get(), 100, WORD(7));
    // A NaN scale makes the preview unusable. The dialog still stores 300 but reports the message.
    MainForm->prm[0].X_nm_pix = std::nanf("");
    Host().ExpectInput("300").ExpectMessage("Something wrong with the scale or FWHM");
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SetFWHM));
    EXPECT_DOUBLE_EQ(MainForm->curFWHMnm, 300);
    // The whole frame is zeroed, while entry 24, the first one past the frame, keeps its 7.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(MainForm->greenOutBuf[i], 0) << i;
    EXPECT_EQ(MainForm->greenOutBuf[24], 7);
}

// The rows run in order on one program. Each row's edit column is the value left by the row
// before, so reordering rows breaks them. Examples: profile width 4 becomes 5 and 48 becomes 49;
// sharpness 1.23456 is cut to 1.234, not rounded; the radius answer "abc" ends at 1 with no
// message.
TEST_F(SettingsDialogs, NumericDialogsAskCheckAndCaptionAsTheirTableSays) {
    Start();
    TMainForm& m = *MainForm;
    struct Row {
        TMenuItem* item;
        const char* answer;
        const char* title;   // "" when the same dialog was checked in the row before
        const char* prompt;
        const char* edit;      // text the dialog starts with
        const char* refusal;   // "" when accepted
        std::function<double()> value;
        double expected;
        const char* caption;   // of the item afterwards
    };
    // Each getter reads the field after the click, converted to double, so one comparison serves
    // both int and double fields.
    auto cross = [&] { return m.crossTalk; };
    auto prof = [&] { return double(m.profWidth); };
    auto rad = [&] { return double(m.localBkgrRad); };
    auto sharp = [&] { return m.sharpStrength; };
    auto run = [&] { return double(m.runningNum); };
    auto zoom = [&] { return double(m.printZoom); };
    auto bar = [&] { return m.scaleBarSize; };
    const Row rows[] = {
        {m.SetCrossTalk, "abc", "Set Green-Red CrossTalk (0.01-0.99)", "0.01 - 0.99", "0.1",
         "Input is Out of Scope (0.01-0.99)", cross, 0.1, "Green-Red Leak(0.1)"},
        {m.SetCrossTalk, "0.35", "", "", "0.1", "", cross, 0.35, "Green-Red Leak(0.35)"},
        {m.ProfileWidth, "4", "Set Profile Width (ODD integer 1-49)", "Width (in pixels)", "1", "", prof, 5,
         "Profile Width (5)"},
        {m.ProfileWidth, "50", "", "", "5", "Profile Width is out of order", prof, 5, "Profile Width (5)"},
        {m.ProfileWidth, "48", "", "", "5", "", prof, 49, "Profile Width (49)"},
        {m.SetLocalBackgr, "abc", "Set Radius for local Background Filter", "Radius (pixels)=", "3", "", rad, 1,
         "Local Backgr Rad=1"},
        {m.SetLocalBackgr, "21", "", "", "1", "The radius of Local Background Filter is Out of Order (1-20)", rad, 1,
         "Local Backgr Rad=1"},
        {m.SetSharpStrength, "1.23456", "Set Strength for Sharpening filter (0.2-20)", "Strength=", "8", "", sharp,
         1.234, "Sharp=1.234"},
        {m.SetSharpStrength, "20.001", "", "", "1.234", "Strength Value Out of Order", sharp, 1.234, "Sharp=1.234"},
        {m.SetSharpStrength, "nan", "", "", "1.234", "Strength Value Out of Order", sharp, 1.234, "Sharp=1.234"},
        {m.SetSharpStrength, "0.2", "", "", "1.234", "", sharp, 0.2, "Sharp=0.2"},
        {m.RunningBufferSizeSet, "11", "Running Buffer Size", "N=(frames)", "3",
         "Running Sum Number is out of scope (2-10)", run, 3, "Running Buf. Size=3"},
        {m.RunningBufferSizeSet, "10", "", "", "3", "", run, 10, "Running Buf. Size=10"},
        {m.SetPrintZoom, "0", "Set print zoom (1-10)", "Zoom=", "3", "Print Zoom out of order", zoom, 3,
         "Print Zoom (3)"},
        {m.SetPrintZoom, "10", "", "", "3", "", zoom, 10, "Print Zoom (10)"},
        {m.SetScaleBarSize, "100001", "Set Scale Bar Size", "Scale Bar Size (µm)", "5",
         "Scale Bar Size is out of order", bar, 5, "Scale Bar Size"},
        {m.SetScaleBarSize, "100000", "", "", "5", "", bar, 100000, "Scale Bar Size"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item->PlainCaption() + " <- " + r.answer);
        Host().Clear();
        Host().ExpectInput(r.answer);
        if (*r.refusal) Host().ExpectMessage(r.refusal);
        ASSERT_TRUE(px::test::ClickMenu(r.item));
        const auto in = Host().LogOf(TScriptedHost::Kind::Input);
        ASSERT_EQ(in.size(), 1u);
        // Title and prompt are checked only on an item's first row.
        if (*r.title) {
            EXPECT_EQ(in[0].title, r.title);
            EXPECT_EQ(in[0].text, r.prompt);
        }
        EXPECT_EQ(in[0].fileName, r.edit);
        EXPECT_DOUBLE_EQ(r.value(), r.expected);
        EXPECT_EQ(r.item->Caption(), r.caption);
    }
    // A cancel changes nothing.
    Host().Clear();
    Host().ExpectInputCancel();
    ASSERT_TRUE(px::test::ClickMenu(m.RunningBufferSizeSet));
    EXPECT_EQ(m.runningNum, 10);
    EXPECT_TRUE(Messages().empty());
}

}   // namespace
