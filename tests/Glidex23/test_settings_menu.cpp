// The Settings menu and the threshold items of the selection menus in the running main window: the
// value dialogs (reading, cutting, range, refusal, caption) and what follows an accepted value, and the
// switches.
#include "RunningGlidex.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "TestDriver.h"
#include "main.h"
#include "measures/Measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using px::test::ClickMenu;
using px::test::Host;

// Fixture on a running main window; tests read and set its settings through menu clicks answered
// by the scripted host, and build tracks with the Tracks helper.
class GlidexSettingsMenu : public RunningGlidex {
protected:
    // Walks, every other one directed along X, each standing still over points 21 .. 39.
    void Tracks(int n, int len) { Walks(n, len, {0.05f, 0.2f, true, 21, 40}); }
};

// Pairs one settings menu item with a reader for the setting that item changes, so the
// table-driven tests below can click any item and compare the result as a double.
struct Item {
    // Pointer to the item's member in the main window, applied with ->* to reach the item of the
    // window under test.
    TMenuItem* TMainForm::*item;
    // Whole-number settings are widened to double, so one comparison serves every item.
    std::function<double(const TMainForm&)> value;
};

// One Item per threshold or bin dialog; the lambdas read the field each dialog writes, whatever
// the item's own name suggests.
Item IntBin{&TMainForm::IntStep, [](const TMainForm& m) { return m.intBin; }};
Item DlatBin{&TMainForm::SetDlatBin, [](const TMainForm& m) { return m.DlatBin; }};
Item DistBin{&TMainForm::DistBinSet, [](const TMainForm& m) { return m.distanceBin; }};
Item VelBin{&TMainForm::VelocityBinSet, [](const TMainForm& m) { return m.velBin; }};
Item VelStep{&TMainForm::SetVelocityStep, [](const TMainForm& m) { return double(m.velStep); }};
Item Stest{&TMainForm::SetStestThresh, [](const TMainForm& m) { return m.StestThresh; }};
Item FitLimit{&TMainForm::SetMSDfittingLimit, [](const TMainForm& m) { return double(m.fitMSDupTo); }};
Item LowVel{&TMainForm::VelocityLimit, [](const TMainForm& m) { return m.lowVelThresh; }};
Item HighVel{&TMainForm::HighVelocityThresh, [](const TMainForm& m) { return m.highVelThresh; }};
Item MinPoints{&TMainForm::MinNumDataPointsSet, [](const TMainForm& m) { return double(m.minNumDataPoints); }};
Item DistLimit{&TMainForm::SetDistanceLimit, [](const TMainForm& m) { return m.distLimit; }};
Item Start{&TMainForm::StartFrame, [](const TMainForm& m) { return double(m.startFrame); }};
Item IntThresh{&TMainForm::SetIntThresh, [](const TMainForm& m) { return m.intThresh; }};
Item DlatThresh{&TMainForm::SetDlatThresh, [](const TMainForm& m) { return m.DlatSet; }};
Item VelThresh{&TMainForm::SetVelThresh, [](const TMainForm& m) { return m.velThresh; }};

// Each dialog is cancelled, so the test sees only how it is asked: the host records the title, the
// prompt and the pre-filled text, which must be the current value.
TEST_F(GlidexSettingsMenu, DialogsShowTheirCaptionPromptAndCurrentValue) {
    struct Case {
        const Item& item;
        const char *caption, *prompt, *shown;
    };
    const Case cases[] = {
        {IntBin, "Set Bin size for Intensity distribution", "Bin Size=", "5"},
        {DlatBin, "Set Bin size for Dlat distribution", "Bin Size=", "0.02"},
        {DistBin, "Set Bin Size for Distance distr.", "Bin Size=", "7.2"},
        {VelBin, "Set Bin Size for Velocity distributions", "Bin Size=", "0.1"},
        {VelStep, "Set time Interval between velocity measurements", "interval (in frames)", "3"},
        {Stest, "Set S-test Threshold", "Threshold=", "1.5"},
        {FitLimit, "Set limit for MSD fitting (intervals)", "Limit=", "50"},
        {LowVel, "Set Velocity threshold for immobile spots", "Threshold=", "1"},
        {HighVel, "Set Velocity threshold for fast movement", "Threshold=", "2"},
        {MinPoints, "Set minimal number of Data points", "N=", "10"},
        {DistLimit, "Set Max distance for double tracking", "Max Permited distance (µm)=", "0.2"},
        {Start, "Set StartFrame", "N=", "0"},
        {IntThresh, "Set Intensity Thresh", "Int Thresh=", "50"},
        {DlatThresh, "Set Dlat Thresh", "Dlat Thresh=", "0.05"},
        {VelThresh, "Set Velocity Thresh", "Vel Thresh=", "0.5"},
    };
    for (const Case& c : cases) {
        TMenuItem* item = f->*c.item.item;
        const String caption = item->Caption;
        const double before = c.item.value(*f);
        // Clearing the host log first leaves only this click's dialog in it, so index 0 below is
        // that dialog.
        Host().Clear();
        // A cancelled input must leave both the caption and the stored value as they were.
        Host().ExpectInputCancel();
        ASSERT_TRUE(ClickMenu(item)) << c.caption;
        // Exactly one host interaction: a cancel must not lead to any message or second dialog.
        ASSERT_EQ(Host().Log().size(), 1u) << c.caption;
        EXPECT_EQ(Host().Log()[0].title, c.caption);
        EXPECT_EQ(Host().Log()[0].text, c.prompt);
        // The host stores the box's pre-filled text in fileName, so this compares the default
        // shown with the setting's starting value.
        EXPECT_EQ(Host().Log()[0].fileName, c.shown) << c.caption;
        EXPECT_EQ(item->Caption(), caption);
        EXPECT_EQ(c.item.value(*f), before);
    }
}

// Each value goes through a read, a cut to three decimals and then the range test, in that order.
// For DlatThresh, "-0.00005" cuts to 0 and passes the test for not below zero, while "-0.001"
// stays negative and is refused; IntThresh "0.0099" cuts to 0.009 and is refused.
TEST_F(GlidexSettingsMenu, ValuesAreReadCutAndTestedOnTheCutValue) {
    // kAccepted stores the value and rewrites the caption; kRefused shows one or two messages;
    // kNotANumber ends in the conversion exception. The last two both leave the value and the
    // caption unchanged.
    enum Outcome { kAccepted, kRefused, kNotANumber };
    struct Case {
        const Item& item;
        const char* input;
        Outcome outcome;
        double stored;        // accepted: the new value
        const char* text;     // accepted: the caption; refused: the message
        const char* second;   // refused: a second message, if any
    };
    // "1.23456" becomes 1.234 because the cut drops digits rather than rounding, and "1.005"
    // becomes 1.004 because the double nearest 1.005 lies just below it. LowVel instead rounds
    // after adding 0.000001, so "0.0015" shows as 0.002. Non-numbers differ by item: refused by
    // range items such as IntBin, read as 0 by Start and VelThresh, and an exception for Stest,
    // LowVel and HighVel. DistLimit's second message shows the number as read: "0" for "abc".
    const Case cases[] = {
        {IntBin, "0.1", kAccepted, 0.1, "Intensity Bin=0.1", ""},
        {IntBin, "10000", kAccepted, 10000, "Intensity Bin=10000", ""},
        {IntBin, "0.0999", kRefused, 0, "Intensity bin size Out of Order", ""},
        {IntBin, "1.23456", kAccepted, 1.234, "Intensity Bin=1.234", ""},
        {IntBin, "1.005", kAccepted, 1.004, "Intensity Bin=1.004", ""},
        {IntBin, "abc", kRefused, 0, "Intensity bin size Out of Order", ""},
        {Stest, "1.005", kAccepted, 1.005, "S-test Thresh=1.005", ""},
        {Stest, "-2", kAccepted, -1.999, "S-test Thresh=-1.999", ""},   // the addend comes before the cut
        {Stest, "abc", kNotANumber, 0, "", ""},
        {DlatBin, "0.02", kAccepted, 0.02, "DlatBin=0.02µm2/s", ""},
        {DlatBin, "0.00005", kRefused, 0, "Dlat bin size Out of Order", ""},
        {DistBin, "7.25", kAccepted, 7.25, "DistanceBin=7.25nm", ""},
        {DistBin, "0.009", kRefused, 0, "Distance Bin Size is Out of Order", ""},
        {VelBin, "0.15", kAccepted, 0.15, "VelocityBin=0.15um/s", ""},
        {VelBin, "10001", kRefused, 0, "Velocity bin size Out of Order", ""},
        {DistLimit, "abc", kRefused, 0, "Max distance value is Out of Order", "0"},
        {DistLimit, "0.001", kAccepted, 0.001, "Critical Distance=0.001µm", ""},
        {VelStep, "3.5", kRefused, 0, "Velocity Step is out of order", ""},
        {VelStep, "101", kRefused, 0, "Velocity Step is out of order", ""},
        {VelStep, "100", kAccepted, 100, "Velocity Step=100", ""},
        {Start, "-1", kRefused, 0, "StatrtFrame should be >=0", ""},
        {Start, "abc", kAccepted, 0, "StartFrame=0", ""},
        {Start, "250", kAccepted, 250, "StartFrame=250", ""},
        {DlatThresh, "-0.00005", kAccepted, 0, "Dlat Thresh=0µm2/s", ""},
        {DlatThresh, "-0.001", kRefused, 0, "Threshold is Out of Order", ""},
        {IntThresh, "0.01", kAccepted, 0.01, "Intens Thresh=0.01(AU)", ""},
        {IntThresh, "0.0099", kRefused, 0, "Intensity Threshold is Out of Order", ""},
        {IntThresh, "50", kAccepted, 50, "Intens Thresh=50(AU)", ""},
        {VelThresh, "0.75", kAccepted, 0.75, "Vel Thresh=0.75µm/s", ""},
        {VelThresh, "abc", kAccepted, 0, "Vel Thresh=0µm/s", ""},
        {LowVel, "0.0015", kAccepted, TMainForm::Rounding(0.001501, 3), "Low Vel Thresh=0.002µm/s", ""},
        {LowVel, "-3", kAccepted, TMainForm::Rounding(-2.999999, 3), "Low Vel Thresh=-3µm/s", ""},
        {LowVel, "abc", kNotANumber, 0, "", ""},
        {HighVel, "3.3333", kAccepted, 3.333, "High Vel Thresh=3.333um/s", ""},
        {HighVel, "abc", kNotANumber, 0, "", ""},
        {FitLimit, "4", kRefused, 0, "Limit is out of order", ""},
        {FitLimit, "5", kAccepted, 5, "Fit MSD up to 5 Intervals", ""},
        {MinPoints, "12", kAccepted, 12, "Min N of Data Points=12", ""},
        {MinPoints, "1001", kRefused, 0, "Number of Data Points is out of order", ""},
        // A value whose cut form does not fit 32 bits: refused by the items with a range, a conversion
        // error for the two without; whole-number items read it as 0.
        {IntBin, "1e12", kRefused, 0, "Intensity bin size Out of Order", ""},
        {DlatBin, "1e12", kRefused, 0, "Dlat bin size Out of Order", ""},
        {DistBin, "1e12", kRefused, 0, "Distance Bin Size is Out of Order", ""},
        {VelBin, "1e12", kRefused, 0, "Velocity bin size Out of Order", ""},
        {VelStep, "1e12", kRefused, 0, "Velocity Step is out of order", ""},
        {Stest, "1e12", kNotANumber, 0, "", ""},
        {FitLimit, "1e12", kRefused, 0, "Limit is out of order", ""},
        {LowVel, "1e12", kAccepted, TMainForm::Rounding(1e12 + 0.000001, 3), "Low Vel Thresh=1000000000000µm/s", ""},
        {HighVel, "1e12", kNotANumber, 0, "", ""},
        {MinPoints, "1e12", kRefused, 0, "Number of Data Points is out of order", ""},
        {DistLimit, "1e12", kRefused, 0, "Max distance value is Out of Order", "1000000000000"},
        {Start, "1e12", kAccepted, 0, "StartFrame=0", ""},
        {IntThresh, "1e12", kRefused, 0, "Intensity Threshold is Out of Order", ""},
        {DlatThresh, "1e12", kRefused, 0, "Threshold is Out of Order", ""},
        {VelThresh, "1e12", kRefused, 0, "Vel. Threshold is Out of Order", ""},
    };
    // Every answer is scripted before the click, because the host replays answers in order as the
    // dialogs and messages come up.
    for (const Case& c : cases) {
        TMenuItem* item = f->*c.item.item;
        const String caption = item->Caption;
        const double before = c.item.value(*f);
        // Label naming the item's caption and the input, attached to every failure so a broken
        // case can be found in the table.
        const String what = caption + " <- " + c.input;
        Host().Clear();
        Host().ExpectInput(c.input);
        if (c.outcome == kRefused) Host().ExpectMessage(c.text);
        // The second message is queued only when the case names one; an empty string means none is
        // expected.
        if (c.outcome == kRefused && *c.second) Host().ExpectMessage(c.second);
        if (c.outcome == kNotANumber) Host().ExpectException("is not a valid floating point value");
        ASSERT_TRUE(ClickMenu(item)) << what;
        // Nothing left pending proves every scripted answer was used, so no expected message or
        // exception was skipped.
        EXPECT_EQ(Host().Pending(), 0u) << what;
        if (c.outcome == kAccepted) {
            EXPECT_EQ(c.item.value(*f), c.stored) << what;
            EXPECT_EQ(item->Caption(), c.text) << what;
        } else {
            EXPECT_EQ(c.item.value(*f), before) << what;
            EXPECT_EQ(item->Caption(), caption) << what;
        }
        if (c.outcome == kRefused) {
            const auto messages = Host().LogOf(TScriptedHost::Kind::Message);
            // The message count must match exactly: one, or two when a second message is given.
            ASSERT_EQ(messages.size(), *c.second ? 2u : 1u) << what;
            EXPECT_EQ(messages[0].text, c.text) << what;
            if (*c.second) {
                EXPECT_EQ(messages[1].text, c.second) << what;
            }
        }
    }
}

// Setting the velocity step must measure every track's speed again and redraw the shown velocity
// distribution with the new speeds.
TEST_F(GlidexSettingsMenu, VelocityStepMeasuresEverySpeedBeforeTheRedraw) {
    Tracks(6, 150);
    // The right graph is switched to the velocity distribution first, so the redraw after the new
    // step has that graph's note to check.
    ASSERT_TRUE(ClickMenu(f->R_ShowVelDist));
    Host().ExpectInput("100");
    ASSERT_TRUE(ClickMenu(f->SetVelocityStep));
    EXPECT_EQ(f->velStep, 100);
    double sum = 0;
    for (int i = 0; i < 6; ++i) {
        // Each stored speed must equal the library's mean speed under the window's current measure
        // settings, which now carry step 100.
        EXPECT_EQ(f->spot[i].vel, glidex::MeanSpeed_umPerT(f->spot[i], f->MeasureSettings())) << i;
        sum += f->spot[i].vel;
    }
    // The velocity distribution was drawn from the new speeds.
    const String note = f->RightGraph->Note0;
    // rfind with position 0 only matches at the start, so the note must begin with the mean of the
    // six new speeds, rounded to three decimals.
    EXPECT_EQ(note.rfind("AverVel=" + FloatToStr(TMainForm::Rounding(sum / 6, 3)) + "µm", 0), 0u) << note;
    EXPECT_NE(note.find("VelStep=100"), String::npos) << note;
}

// A new low threshold searches every track for stops again, and a new high threshold searches for
// fast runs again.
TEST_F(GlidexSettingsMenu, VelocityThresholdsFindStopsAndFastRunsAgain) {
    Tracks(6, 100);
    for (int i = 0; i < 6; ++i) {
        // Marker values: a stop time of 77 and a fast flag on every track show whether a later
        // search overwrote them.
        f->spot[i].stopTime[0] = 77;
        f->spot[i].fastMoving = true;
    }
    Host().ExpectInput("0.5");
    ASSERT_TRUE(ClickMenu(f->VelocityLimit));
    EXPECT_EQ(f->VelocityLimit->Caption(), "Low Vel Thresh=0.5µm/s");
    // All six marker stop times are gone, so the low-threshold change ran the stop search on every
    // track.
    for (int i = 0; i < 6; ++i) EXPECT_NE(f->spot[i].stopTime[0], 77) << i;
    EXPECT_TRUE(f->spot[0].fastMoving);   // only the high threshold finds fast runs again
    // At a million µm/s no run of these tracks can be fast, so every flag must clear.
    Host().ExpectInput("1e6");
    ASSERT_TRUE(ClickMenu(f->HighVelocityThresh));
    EXPECT_EQ(f->highVelThresh, 1e6);
    EXPECT_EQ(f->HighVelocityThresh->Caption(), "High Vel Thresh=1000000um/s");
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(f->spot[i].fastMoving) << i;
    // All six tracks stay good after both searches.
    EXPECT_EQ(f->numOFgood, 6);
}

// A new selection threshold is stored at once but shows in the status bar only after the next
// CalcDist run.
TEST_F(GlidexSettingsMenu, SelectionThresholdsWaitForTheNextHubRun) {
    Tracks(6, 40);
    // A first run gives the status bar a text to compare against.
    f->CalcDist(f->spot);
    const String status = f->StatBar->Panels->Items[0]->Text;
    Host().ExpectInput("70");
    ASSERT_TRUE(ClickMenu(f->SetIntThresh));
    EXPECT_EQ(f->intThresh, 70);
    // Status text unchanged right after the click: the new threshold has not been applied yet.
    EXPECT_EQ(f->StatBar->Panels->Items[0]->Text(), status);
    f->CalcDist(f->spot);
    // The following run picks up and reports the stored value of 70.
    EXPECT_NE(f->StatBar->Panels->Items[0]->Text().find("IntThresh=70"), String::npos);
}

// The minutes switch scales the time table and every track's Dlat and speed, and unchecking it
// brings back the values in seconds.
TEST_F(GlidexSettingsMenu, TimeInMinutesMeasuresEveryTrackInTheNewUnit) {
    Tracks(5, 60);
    std::vector<float> dlat, vel;
    // Measures in seconds, kept to compare with the values after each switch.
    for (int i = 0; i < 5; ++i) {
        dlat.push_back(f->spot[i].Dlat);
        vel.push_back(f->spot[i].vel);
    }
    ASSERT_TRUE(ClickMenu(f->TimeMinutes));
    EXPECT_TRUE(f->TimeMinutes->Checked());
    // About 1/60, so times in seconds become minutes.
    EXPECT_EQ(f->timeMult, 0.01666666666);
    EXPECT_EQ(f->timeUnit, "min");
    EXPECT_EQ(f->DlatUnit, "µm2/min");
    // Frame 100 at 0.03 s is 3 s, which is 0.05 min.
    EXPECT_EQ(f->time[100], float(0.03 * 0.01666666666 * 100));
    for (int i = 0; i < 5; ++i) {
        // Per-minute values are about 60 times the per-second ones; the allowed error is relative,
        // 1e-5 of the value.
        EXPECT_NEAR(f->spot[i].Dlat, dlat[size_t(i)] / 0.01666666666, 1e-5 * std::abs(dlat[size_t(i)] / 0.0166)) << i;
        EXPECT_NEAR(f->spot[i].vel, vel[size_t(i)] / 0.01666666666, 1e-5 * std::abs(vel[size_t(i)] / 0.0166)) << i;
    }
    EXPECT_NE(f->RightGraph->Note0.find("µm2/min"), String::npos);
    // The second click unchecks the switch and restores the seconds unit.
    ASSERT_TRUE(ClickMenu(f->TimeMinutes));
    EXPECT_EQ(f->timeMult, 1.0);
    EXPECT_EQ(f->timeUnit, "s");
    EXPECT_EQ(f->DlatUnit, "µm2/s");
    for (int i = 0; i < 5; ++i) {
        // Exact equality: back in seconds each track measures exactly as before.
        EXPECT_EQ(f->spot[i].Dlat, dlat[size_t(i)]) << i;
        EXPECT_EQ(f->spot[i].vel, vel[size_t(i)]) << i;
    }

    // Dlat from the MSD slope: the switch alone changes nothing; minutes then divide that Dlat too.
    ASSERT_TRUE(ClickMenu(f->UseMSDslope));
    // Checking MSD slope alone leaves spot 0's Dlat as it was.
    EXPECT_TRUE(f->UseMSDslope->Checked());
    EXPECT_EQ(f->spot[0].Dlat, dlat[0]);
    float msd[glidex::kTimeTable], dl[glidex::kTimeTable];
    // The slope-based Dlat is taken from the library while the unit is still seconds, to compare
    // with the value once minutes are on.
    const double slopeDlat =
        glidex::SpotMsdDlat_um2PerT(f->spot[0], msd, dl, f->settings.MsdInterval(), f->MeasureSettings());
    // Switching to minutes now measures spot 0 with the slope method, so its Dlat is that slope
    // value divided by about 1/60.
    ASSERT_TRUE(ClickMenu(f->TimeMinutes));
    EXPECT_NEAR(f->spot[0].Dlat, slopeDlat / 0.01666666666, 1e-5 * std::abs(slopeDlat / 0.0166));
}

// Each switch toggles its check mark and measures the tracks again, which sets dataReady.
TEST_F(GlidexSettingsMenu, SwitchesToggleTheirMarkAndRunTheHub) {
    Tracks(6, 40);
    f->spot[0].first = 500;   // outside the time window at start frame 0
    // dataReady is cleared before each click, so its being true afterwards can only come from that
    // click's run.
    for (TMenuItem* TMainForm::*item : {&TMainForm::Time0, &TMainForm::UseTimeWindow}) {
        f->dataReady = false;
        ASSERT_TRUE(ClickMenu(f->*item));
        EXPECT_TRUE((f->*item)->Checked());
        EXPECT_TRUE(f->dataReady);
    }
    // With the time window on, spot 0, which starts at point 500, drops out: 5 of the 6 tracks
    // remain good.
    EXPECT_EQ(f->numOFgood, 5);
    ASSERT_TRUE(ClickMenu(f->UseTimeWindow));
    EXPECT_FALSE(f->UseTimeWindow->Checked());
    // Unchecking the time window lets spot 0 count again.
    EXPECT_EQ(f->numOFgood, 6);
}

}   // namespace
