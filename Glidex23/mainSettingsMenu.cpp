// The Settings menu and the threshold items of the selection menus: one-line value dialogs and switches.
#include "main.h"

#include "SysUtils.h"
#include "tracks/SettingValues.h"

#include <climits>
#include <optional>

namespace {

using glidex::GlidexSettings;

enum class Reading {
    NumberOrZero,    // text that is not a number reads as 0
    NumberOrError,   // text that is not a number raises the conversion error
    WholeOrZero,     // text that is not a whole number (also 3.5) reads as 0
};
enum class Cut { None, Truncate, Round };

// One value item: its dialog, the member it sets, how the text is read and cut, its range and caption.
struct ValueItem {
    const char* dialogCaption;
    const char* prompt;
    double GlidexSettings::*real;   // or
    int GlidexSettings::*whole;
    Reading reading;
    Cut cut;
    double addend;
    int decimals;
    bool ranged;
    double lo, hi;   // accepted range of the cut value, ends included
    const char* refusal;
    const char* captionBefore;
    const char* captionAfter;
};

constexpr double kAny = 0;
constexpr auto kNoReal = static_cast<double GlidexSettings::*>(nullptr);
constexpr auto kNoWhole = static_cast<int GlidexSettings::*>(nullptr);

// clang-format off
const ValueItem kIntBin{"Set Bin size for Intensity distribution", "Bin Size=", &GlidexSettings::intBin, kNoWhole,
                        Reading::NumberOrZero, Cut::Truncate, 0, 3, true, 0.1, 10000,
                        "Intensity bin size Out of Order", "Intensity Bin=", ""};
const ValueItem kDlatBin{"Set Bin size for Dlat distribution", "Bin Size=", &GlidexSettings::DlatBin, kNoWhole,
                         Reading::NumberOrZero, Cut::Truncate, 0.000001, 4, true, 0.0001, 10000,
                         "Dlat bin size Out of Order", "DlatBin=", "µm2/s"};
const ValueItem kDistanceBin{"Set Bin Size for Distance distr.", "Bin Size=", &GlidexSettings::distanceBin, kNoWhole,
                             Reading::NumberOrZero, Cut::Truncate, 0.0000001, 4, true, 0.01, 100000,
                             "Distance Bin Size is Out of Order", "DistanceBin=", "nm"};
const ValueItem kVelBin{"Set Bin Size for Velocity distributions", "Bin Size=", &GlidexSettings::velBin, kNoWhole,
                        Reading::NumberOrZero, Cut::Truncate, 0.000001, 4, true, 0.0001, 10000,
                        "Velocity bin size Out of Order", "VelocityBin=", "um/s"};
const ValueItem kVelStep{"Set time Interval between velocity measurements", "interval (in frames)", kNoReal,
                         &GlidexSettings::velStep, Reading::WholeOrZero, Cut::None, 0, 0, true, 1, 100,
                         "Velocity Step is out of order", "Velocity Step=", ""};
const ValueItem kStest{"Set S-test Threshold", "Threshold=", &GlidexSettings::StestThresh, kNoWhole,
                       Reading::NumberOrError, Cut::Truncate, 0.000001, 3, false, kAny, kAny, "", "S-test Thresh=", ""};
const ValueItem kFitLimit{"Set limit for MSD fitting (intervals)", "Limit=", kNoReal, &GlidexSettings::fitMSDupTo,
                          Reading::WholeOrZero, Cut::None, 0, 0, true, 5, 100000, "Limit is out of order",
                          "Fit MSD up to ", " Intervals"};
const ValueItem kLowVel{"Set Velocity threshold for immobile spots", "Threshold=", &GlidexSettings::lowVelThresh,
                        kNoWhole, Reading::NumberOrError, Cut::Round, 0.000001, 3, false, kAny, kAny, "",
                        "Low Vel Thresh=", "µm/s"};
const ValueItem kHighVel{"Set Velocity threshold for fast movement", "Threshold=", &GlidexSettings::highVelThresh,
                         kNoWhole, Reading::NumberOrError, Cut::Truncate, 0.000001, 3, false, kAny, kAny, "",
                         "High Vel Thresh=", "um/s"};
const ValueItem kMinPoints{"Set minimal number of Data points", "N=", kNoReal, &GlidexSettings::minNumDataPoints,
                           Reading::WholeOrZero, Cut::None, 0, 0, true, 1, 1000,
                           "Number of Data Points is out of order", "Min N of Data Points=", ""};
const ValueItem kDistLimit{"Set Max distance for double tracking", "Max Permited distance (µm)=",
                           &GlidexSettings::distLimit, kNoWhole, Reading::NumberOrZero, Cut::Truncate, 0.0000001, 4,
                           true, 0.001, 10000, "Max distance value is Out of Order", "Critical Distance=", "µm"};
const ValueItem kStartFrame{"Set StartFrame", "N=", kNoReal, &GlidexSettings::startFrame, Reading::WholeOrZero,
                            Cut::None, 0, 0, true, 0, INT_MAX, "StatrtFrame should be >=0", "StartFrame=", ""};
const ValueItem kIntThresh{"Set Intensity Thresh", "Int Thresh=", &GlidexSettings::intThresh, kNoWhole,
                           Reading::NumberOrZero, Cut::Truncate, 0.00000001, 4, true, 0.01, 100000,
                           "Intensity Threshold is Out of Order", "Intens Thresh=", "(AU)"};
const ValueItem kDlatThresh{"Set Dlat Thresh", "Dlat Thresh=", &GlidexSettings::DlatSet, kNoWhole,
                            Reading::NumberOrZero, Cut::Truncate, 0.00000001, 4, true, 0, 1000,
                            "Threshold is Out of Order", "Dlat Thresh=", "µm2/s"};
const ValueItem kVelThresh{"Set Velocity Thresh", "Vel Thresh=", &GlidexSettings::velThresh, kNoWhole,
                           Reading::NumberOrZero, Cut::Truncate, 0.00000001, 4, true, 0, 10000,
                           "Vel. Threshold is Out of Order", "Vel Thresh=", "µm/s"};
// clang-format on

String ValueText(const ValueItem& r, const GlidexSettings& s) {
    return r.real ? FloatToStr(s.*r.real) : IntToStr(s.*r.whole);
}

String NotANumber(const String& text) { return "'" + text + "' is not a valid floating point value"; }

// Asks for the item's value and stores it when accepted: true then. Cancel and a refused value change
// nothing (a refusal shows its message); text that is not a number, where the item does not read it
// as 0, raises the conversion error.
bool AskValue(TMainForm& f, const ValueItem& r) {
    String text = ValueText(r, f.settings);
    if (!InputQuery(r.dialogCaption, r.prompt, text)) return false;
    double v = 0;
    switch (r.reading) {
    case Reading::NumberOrZero: v = StrToFloatDef(text, 0.0); break;
    case Reading::NumberOrError: v = StrToFloat(text); break;
    case Reading::WholeOrZero: v = StrToIntDef(text, 0); break;
    }
    std::optional<double> cut = v;
    if (r.cut == Cut::Truncate) cut = glidex::CutSettingValue(v, r.addend, r.decimals);
    if (r.cut == Cut::Round) cut = TMainForm::Rounding(v + r.addend, r.decimals);
    if (!cut) {
        // The value has no whole-number form at this scale: out of every range; without a range it is
        // treated as text that is not a number.
        if (!r.ranged) throw EConvertError(NotANumber(text));
    }
    if (!cut || (r.ranged && (*cut < r.lo || *cut > r.hi))) {
        ShowMessage(r.refusal);
        if (r.real == &GlidexSettings::distLimit) ShowMessage(FloatToStr(cut.value_or(v)));
        return false;
    }
    if (r.real) f.settings.*r.real = *cut;
    else f.settings.*r.whole = int(*cut);
    return true;
}

void ShowCaption(TMenuItem* item, const ValueItem& r, const GlidexSettings& s) {
    item->Caption = r.captionBefore + ValueText(r, s) + r.captionAfter;
}

// Asks, and on an accepted value sets the caption; true when accepted.
bool AskWithCaption(TMainForm& f, TMenuItem* item, const ValueItem& r) {
    if (!AskValue(f, r)) return false;
    ShowCaption(item, r, f.settings);
    return true;
}

void Toggle(TMenuItem* item) { item->Checked = !item->Checked; }

}   // namespace

void TMainForm::IntStepClick(TObject*) {
    if (AskWithCaption(*this, IntStep, kIntBin)) CalcDist(spot);
}

void TMainForm::SetDlatBinClick(TObject*) {
    if (AskWithCaption(*this, SetDlatBin, kDlatBin)) CalcDist(spot);
}

void TMainForm::DistBinSetClick(TObject*) {
    if (AskWithCaption(*this, DistBinSet, kDistanceBin)) CalcDist(spot);
}

void TMainForm::VelocityBinSetClick(TObject*) {
    if (AskWithCaption(*this, VelocityBinSet, kVelBin)) CalcDist(spot);
}

void TMainForm::SetVelocityStepClick(TObject*) {
    if (!AskWithCaption(*this, SetVelocityStep, kVelStep)) return;
    for (int i = 0; i < objNum; ++i) spot[i].vel = CalcVelocity(&spot[i]);
    CheckForStops();
    CalcDist(spot);
}

void TMainForm::SetStestThreshClick(TObject*) {
    if (AskWithCaption(*this, SetStestThresh, kStest)) CalcDist(spot);
}

void TMainForm::SetMSDfittingLimitClick(TObject*) {
    if (AskWithCaption(*this, SetMSDfittingLimit, kFitLimit)) CalcDist(spot);
}

void TMainForm::VelocityLimitClick(TObject*) {
    if (!AskValue(*this, kLowVel)) return;
    CheckForStops();
    CalcDist(spot);
    ShowCaption(VelocityLimit, kLowVel, settings);
}

void TMainForm::HighVelocityThreshClick(TObject*) {
    if (!AskValue(*this, kHighVel)) return;
    CheckForStops();
    CheckForFastSpots();
    CalcDist(spot);
    ShowCaption(HighVelocityThresh, kHighVel, settings);
}

void TMainForm::MinNumDataPointsSetClick(TObject*) {
    if (AskWithCaption(*this, MinNumDataPointsSet, kMinPoints)) CalcDist(spot);
}

// Read by the pairing commands only: nothing is recomputed.
void TMainForm::SetDistanceLimitClick(TObject*) { AskWithCaption(*this, SetDistanceLimit, kDistLimit); }

void TMainForm::StartFrameClick(TObject*) {
    if (AskWithCaption(*this, StartFrame, kStartFrame)) CalcDist(spot);
}

// The three selection thresholds take effect at the next run of the hub.
void TMainForm::SetIntThreshClick(TObject*) { AskWithCaption(*this, SetIntThresh, kIntThresh); }
void TMainForm::SetDlatThreshClick(TObject*) { AskWithCaption(*this, SetDlatThresh, kDlatThresh); }
void TMainForm::SetVelThreshClick(TObject*) { AskWithCaption(*this, SetVelThresh, kVelThresh); }

void TMainForm::TimeMinutesClick(TObject*) {
    Toggle(TimeMinutes);
    static const String kUnits[2][2] = {{"s", "µm2/s"}, {"min", "µm2/min"}};
    const bool minutes = TimeMinutes->Checked;
    timeMult = minutes ? 0.01666666666 : 1.0;
    timeUnit = kUnits[minutes][0];
    DlatUnit = kUnits[minutes][1];
    settings.FillTimeTable();
    RemeasureDlatAndVel();
    CalcDist(spot);
}

void TMainForm::Time0Click(TObject*) {
    Toggle(Time0);
    CalcDist(spot);
}

// Takes effect at the next measurement of the per-track Dlat and in the averaged MSD curve.
void TMainForm::UseMSDslopeClick(TObject*) { Toggle(UseMSDslope); }

void TMainForm::UseTimeWindowClick(TObject*) {
    Toggle(UseTimeWindow);
    CalcDist(spot);
}
