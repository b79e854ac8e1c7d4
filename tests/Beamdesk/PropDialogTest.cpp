// The properties dialog: opening by double-click and Enter, filling per kind, field checks on
// leaving a field and on Enter, the grid box, Apply, OK, Cancel and Esc.
#include "Fixtures.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace optics;
using beamtest::Beamdesk;
using beamtest::Comp;

namespace {

// Fixture: each test drives the main window with keys and clicks and checks the modal properties
// dialog in a callback.
class PropDialog : public Beamdesk {
protected:
    // Starts with one component selected and edits it in the dialog opened by Enter.
    void Edit(const OPTICAL_COMPONENT& c, std::function<void(TPropForm&)> fn) {
        // Start runs only once, so later Edit calls in the same test reuse the window and its
        // PropForm.
        if (!MainForm) Start();
        Place({c});
        MainForm->selected_obj = 0;
        // The expectation is registered before the key press, because Enter opens the dialog
        // modally and only returns after the callback has run.
        px::test::Host().ExpectModal([fn](TForm& f) { fn(static_cast<TPropForm&>(f)); }, "Object Properties");
        px::test::PressKey(MainForm, VK_RETURN);
    }
    // Typing this way fires the leave-field check. Assigning Text directly, as the Enter test
    // does, leaves checking to Enter.
    static void Type(TEdit* e, const String& text) { px::test::TypeText(e, text, true); }
    static String Text(TEdit* e) { return e->Text(); }
};

OPTICAL_COMPONENT Lens(double diam, double focus) {
    OPTICAL_COMPONENT c = Comp(otLens, 100, 100, 90, diam);
    c.focus = focus;
    return c;
}

// Each kind shows its own editable fields, while the three labels stay visible for every kind.
// Kind 9 can only come from a file and shows no extra field.
TEST_F(PropDialog, FillsTheFieldsTheKindUses) {
    struct Case {
        double type;
        const char* label;
        bool focus, apert, wave, rays;
    };
    const Case cases[] = {
        {otLaser, "Type - Laser", false, false, true, true},
        {otLens, "Type - Lens", true, false, false, false},
        {otMirror, "Type - Solid Mirror", false, false, false, false},
        {otDichroic, "Type - Diachroic Mirror", false, false, true, false},
        {otIris, "Type - Iris Diaphragm", false, true, false, false},
        {otBlackBar, "Type - Black Bar", false, true, false, false},
        {9, "Type - Unknown", false, false, false, false},   // only from a file
    };
    for (const Case& c : cases) {
        OPTICAL_COMPONENT k = Comp(c.type, 12.25, 40, 33.5, 20);
        k.beam_num = 9;
        k.wavelength = 532;
        Edit(k, [&](TPropForm& d) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(String(d.TypeLab->Caption), c.label);
            EXPECT_EQ(Text(d.XEdit), "12.25");
            EXPECT_EQ(Text(d.YEdit), "40");
            EXPECT_EQ(Text(d.AngleEdit), "33.5");
            EXPECT_EQ(Text(d.DiamEdit), "20");
            EXPECT_EQ(Text(d.WaveEdit), "532");
            // Focus is 100 from the default slot that Comp starts from, and it is filled in even
            // where the field is hidden.
            EXPECT_EQ(Text(d.FocusEdit), "100");
            EXPECT_EQ(Text(d.NumEdit), "9");
            EXPECT_TRUE(d.XEdit->Visible && d.YEdit->Visible && d.DiamEdit->Visible && d.AngleEdit->Visible);
            EXPECT_EQ(d.FocusEdit->Visible, c.focus);
            EXPECT_EQ(d.ApertEdit->Visible, c.apert);
            EXPECT_EQ(d.WaveEdit->Visible, c.wave);
            EXPECT_EQ(d.NumEdit->Visible, c.rays);
            EXPECT_TRUE(d.FocusLab->Visible && d.ApertLab->Visible && d.WaveLab->Visible);
            EXPECT_EQ(String(d.ApertLab->Caption).rfind(c.type == otBlackBar ? "Thickness " : "Aperture ", 0), 0u);
            // The default slot has its grid flag set, so the box opens checked and Apply opens
            // disabled.
            EXPECT_TRUE(d.GridBox->Checked);
            EXPECT_FALSE(d.ApplyBt->Enabled);
            // While a dialog is open, the global PropForm points at that fresh dialog.
            EXPECT_EQ(PropForm, &d);
        });
    }
    // The dialog made at start-up is bound to nothing; every opening is a fresh one.
    ASSERT_NE(PropForm, nullptr);
    // After every dialog has closed, PropForm is again the start-up form at index 2. It has target
    // -1 and blank values, and the form count is still 3, so no dialog is left behind.
    EXPECT_EQ(PropForm, Application->Forms()[2]);
    EXPECT_EQ(PropForm->target, -1);
    EXPECT_EQ(Text(PropForm->XEdit), "0");
    EXPECT_TRUE(PropForm->GridBox->Checked);
    EXPECT_FALSE(PropForm->ApplyBt->Enabled);
    EXPECT_EQ(Application->Forms().size(), 3u);
}

// The steps trace the limits. |focus| must be at least 12.5 (12.4 refused, -12.5 accepted) and at
// most 10000. Angle must stay below 360, wavelength below 2000, and beams must be 2 to 200. X 1000
// is accepted but -1 is not, Y 501 is refused, and aperture 25 is refused on a 25 mm lens.
TEST_F(PropDialog, FieldChecksOnLeavingAField) {
    auto& host = px::test::Host();
    OPTICAL_COMPONENT lens = Lens(25, 50);
    Edit(lens, [&](TPropForm& d) {
        struct Step {
            TEdit* edit;
            const char* text;
            const char* refusal;   // nullptr: accepted
        };
        const Step steps[] = {
            {d.FocusEdit, "12.4", "Wrong focus length"},
            {d.FocusEdit, "-12.5", nullptr},
            {d.FocusEdit, "12.5", nullptr},
            {d.FocusEdit, "10000.1", "Wrong focus length"},
            {d.FocusEdit, "10000", nullptr},
            {d.AngleEdit, "360", "Wrong angle"},
            {d.AngleEdit, "359.9", nullptr},
            {d.WaveEdit, "2000", "Wrong wavelength"},
            {d.WaveEdit, "1999", nullptr},
            {d.NumEdit, "1", "Wrong beams number"},
            {d.NumEdit, "201", "Wrong beams number"},
            {d.NumEdit, "200", nullptr},
            {d.XEdit, "1000", nullptr},
            {d.XEdit, "-1", "Wrong X value"},
            {d.YEdit, "501", "Wrong Y value"},
            {d.DiamEdit, "0", "Wrong diameter"},
            {d.ApertEdit, "25", "Wrong aperture value"},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.text);
            const String before = Text(s.edit);
            if (s.refusal) host.ExpectMessage(s.refusal);
            Type(s.edit, s.text);
            // A refused value puts back the text the field had before; an accepted value stays as
            // typed.
            EXPECT_EQ(Text(s.edit), s.refusal ? before : String(s.text));
        }
        // Accepted values go only into the working copy obj; opt changes only on Apply or OK.
        EXPECT_EQ(d.obj.focus, 10000);
        EXPECT_EQ(d.obj.angle, 359.9);
        EXPECT_EQ(d.obj.wavelength, 1999);
        EXPECT_EQ(d.obj.beam_num, 200);
        EXPECT_EQ(d.obj.Xpos, 1000);
        EXPECT_EQ(MainForm->opt[0].focus, 50);   // nothing written back yet
        EXPECT_TRUE(d.ApplyBt->Enabled);
    });
    // Diameter and focal length bound each other through the working copy.
    Edit(lens, [&](TPropForm& d) {
        // With focus 50, diameter 120 is refused and Apply stays disabled. After focus becomes 70,
        // the same 120 is accepted.
        host.ExpectMessage("Wrong diameter");
        Type(d.DiamEdit, "120");
        EXPECT_FALSE(d.ApplyBt->Enabled);
        Type(d.FocusEdit, "70");
        Type(d.DiamEdit, "120");
        EXPECT_EQ(d.obj.diam, 120);
        Type(d.DiamEdit, "120");   // the same value again changes nothing
        px::test::ClickControl(d.OKBt);
    });
    EXPECT_EQ(MainForm->opt[0].diam, 120);
    EXPECT_EQ(MainForm->opt[0].focus, 70);

    // A mirror with focus 500 still refuses a diameter of 1000.5 but accepts 1000.
    OPTICAL_COMPONENT mirror = Comp(otMirror, 100, 100, 45, 25);
    mirror.focus = 500;
    Edit(mirror, [&](TPropForm& d) {
        host.ExpectMessage("Wrong diameter");
        Type(d.DiamEdit, "1000.5");
        Type(d.DiamEdit, "1000");
        EXPECT_EQ(d.obj.diam, 1000);
    });
    // The callback returns without OK, so opt keeps diameter 25.
    EXPECT_EQ(MainForm->opt[0].diam, 25);   // closed without OK
    EXPECT_FALSE(MainForm->saved);          // closing still marks the layout unsaved
}

// An off-grid X of 102 unchecks the box and clears obj.grid. Apply writes it and disables itself
// again.
TEST_F(PropDialog, GridBoxAndCoordinates) {
    Edit(Lens(25, 50), [&](TPropForm& d) {
        Type(d.XEdit, "102");
        EXPECT_FALSE(d.GridBox->Checked);
        EXPECT_EQ(d.obj.grid, 0);
        EXPECT_EQ(d.obj.Xpos, 102);
        px::test::ClickControl(d.ApplyBt);
        EXPECT_FALSE(d.ApplyBt->Enabled);
        Type(d.YEdit, "103.5");
        // Checking the box snaps X 102 and Y 103.5 to 100 in both the fields and obj, and enables
        // Apply.
        px::test::ClickControl(d.GridBox);
        EXPECT_TRUE(d.GridBox->Checked);
        EXPECT_EQ(Text(d.XEdit), "100");
        EXPECT_EQ(Text(d.YEdit), "100");
        EXPECT_EQ(d.obj.Xpos, 100);
        EXPECT_EQ(d.obj.Ypos, 100);
        EXPECT_EQ(d.obj.grid, 1);
        EXPECT_TRUE(d.ApplyBt->Enabled);
        px::test::ClickControl(d.OKBt);
    });
    EXPECT_EQ(MainForm->opt[0].Xpos, 100);
    EXPECT_EQ(MainForm->opt[0].grid, 1);

    // A component off the grid opens with the box unchecked and its flag cleared.
    OPTICAL_COMPONENT c = Lens(25, 50);
    c.grid = 2;   // only the lowest bit counts
    // Grid byte 2 has a clear lowest bit, so the box opens unchecked and obj.grid becomes 0.
    Edit(c, [&](TPropForm& d) {
        EXPECT_FALSE(d.GridBox->Checked);
        EXPECT_EQ(d.obj.grid, 0);
    });
}

// A black bar's thickness of 0 is stored as 0.0001 while the field still shows "0"; an iris keeps
// an aperture of 0.
TEST_F(PropDialog, ThicknessZeroOfABlackBar) {
    OPTICAL_COMPONENT bar = Comp(otBlackBar, 100, 100, 90, 50);
    bar.apert = 10;
    Edit(bar, [&](TPropForm& d) {
        Type(d.ApertEdit, "0");
        EXPECT_EQ(d.obj.apert, 0.0001);
        EXPECT_EQ(Text(d.ApertEdit), "0");
        px::test::ClickControl(d.OKBt);
    });
    EXPECT_EQ(MainForm->opt[0].apert, 0.0001);
    OPTICAL_COMPONENT iris = Comp(otIris, 100, 100, 90, 25);
    iris.apert = 10;
    Edit(iris, [&](TPropForm& d) {
        Type(d.ApertEdit, "0");
        EXPECT_EQ(d.obj.apert, 0);
    });
}

TEST_F(PropDialog, ApplyOkCancelAndEsc) {
    // Cancel after Apply keeps what Apply wrote; the table repaints on Apply.
    Edit(Lens(25, 50), [&](TPropForm& d) {
        Type(d.XEdit, "300");
        px::test::ClickControl(d.ApplyBt);
        EXPECT_EQ(MainForm->opt[0].Xpos, 300);
        // The repaint on Apply draws the lens's black centre at its new X of 300.
        EXPECT_EQ(BmpPixel(300, 100), clBlack);   // centre square of the lens
        Type(d.XEdit, "400");
        px::test::ClickControl(d.CancelBt);
    });
    EXPECT_EQ(MainForm->opt[0].Xpos, 300);
    EXPECT_FALSE(MainForm->LB);
    // After a Cancel, LB is cleared and PropForm is the start-up form again.
    EXPECT_EQ(PropForm, Application->Forms()[2]);   // back to the start-up instance

    // OK with Apply disabled still writes the working copy (here the grid flag).
    Edit(Lens(25, 50), [&](TPropForm& d) {
        // Unchecking the box leaves Apply disabled, unlike checking it (see the grid test), yet OK
        // still writes grid 0.
        px::test::ClickControl(d.GridBox);
        EXPECT_FALSE(d.ApplyBt->Enabled);
        px::test::ClickControl(d.OKBt);
    });
    EXPECT_EQ(MainForm->opt[0].grid, 0);

    // Esc closes without writing anything back.
    Edit(Lens(25, 50), [&](TPropForm& d) {
        // The typed text is not checked here, and Esc sets mrCancel, so opt keeps X 100.
        px::test::TypeText(d.XEdit, "250", false);
        px::test::PressKey(&d, VK_ESCAPE);
        EXPECT_EQ(d.ModalResult, mrCancel);
    });
    EXPECT_EQ(MainForm->opt[0].Xpos, 100);
}

// Enter checks every field in turn. A refused field goes back to its old value, the others are
// applied, and the dialog stays open with Apply disabled.
TEST_F(PropDialog, EnterChecksEveryFieldThenApplies) {
    auto& host = px::test::Host();
    Edit(Lens(25, 50), [&](TPropForm& d) {
        d.XEdit->Text = "300";
        d.AngleEdit->Text = "361";
        d.FocusEdit->Text = "60";
        px::test::Focus(d.YEdit);
        host.ExpectMessage("Wrong angle");
        px::test::PressKey(&d, VK_RETURN);
        EXPECT_EQ(d.ModalResult, mrNone);   // stays open
        // 361 is refused, so the angle returns to the lens's 90, and opt gets 90.
        EXPECT_EQ(Text(d.AngleEdit), "90");
        EXPECT_FALSE(d.ApplyBt->Enabled);   // applied
        EXPECT_EQ(MainForm->opt[0].Xpos, 300);
        EXPECT_EQ(MainForm->opt[0].focus, 60);
        EXPECT_EQ(MainForm->opt[0].angle, 90);
        // A text that is not a number stops the checks after it and Apply.
        d.XEdit->Text = "310";
        d.DiamEdit->Text = "2a";
        d.WaveEdit->Text = "600";
        // "2a" throws during the checks. X, which is checked before the diameter, reaches obj as
        // 310. The wavelength, checked after it, keeps the default 500, and nothing is applied, so
        // opt keeps 300.
        host.ExpectException("'2a' is not a valid floating point value");
        px::test::PressKey(&d, VK_RETURN);
        EXPECT_EQ(Text(d.DiamEdit), "2a");
        EXPECT_EQ(d.obj.Xpos, 310);
        EXPECT_EQ(d.obj.wavelength, 500);
        EXPECT_EQ(MainForm->opt[0].Xpos, 300);
        EXPECT_TRUE(d.ApplyBt->Enabled);
        d.DiamEdit->Text = "25";
        px::test::ClickControl(d.CancelBt);
    });
    EXPECT_EQ(MainForm->opt[0].Xpos, 300);
}

// A double-click on the component opens a dialog bound to slot 0 and selects that slot. Cancelling
// still clears saved.
TEST_F(PropDialog, DoubleClickOpensAndClosingMarksUnsaved) {
    Start();
    Place({Lens(25, 50)});
    MainForm->saved = true;
    bool shown = false;
    px::test::Host().ExpectModal([&](TForm& f) {
        shown = true;
        EXPECT_EQ(static_cast<TPropForm&>(f).target, 0);
        px::test::ClickControl(static_cast<TPropForm&>(f).CancelBt);
    });
    px::test::DoubleClick(MainForm, PxX(100), PxY(100));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(MainForm->saved);
    EXPECT_FALSE(MainForm->LB);
    EXPECT_EQ(MainForm->selected_obj, 0);
    // A double-click on an empty spot opens nothing.
    px::test::DoubleClick(MainForm, PxX(400), PxY(300));
    EXPECT_EQ(MainForm->selected_obj, -1);
}

}   // namespace
