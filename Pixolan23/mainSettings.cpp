// Numeric settings of the main window: the one-line dialogs (decimal and integer input, spot FWHM,
// fitting limit, filter and display settings) and the settings file's reader and writer.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <sys/stat.h>

#include "FileReplace.h"
#include "OpenFile.h"
#include "SysUtils.h"
#include "detect.h"
#include "fitting/SpotModel.h"
#include "main.h"
#include "spot.h"

// Shows the current value and its range and stores the entry only when it lies in [min, max]; a
// cancelled dialog changes nothing. Text that is not a number reads as 0.0, so it is taken as 0
// where the range holds 0 (the shift range -12 to 12) and refused elsewhere.
void TMainForm::InputDouble(double* value, const String& caption, double min, double max) {
    String text = FloatToStr(*value);
    if (!InputQuery(caption, FloatToStr(min) + " - " + FloatToStr(max), text)) return;
    const double v = StrToFloatDef(text, 0.0);
    // A non-finite entry ("nan", "inf") passes no range test: refuse it like any value outside.
    if (!std::isfinite(v) || v < min || v > max) {
        ShowMessage("Input is Out of Scope (" + FloatToStr(min) + "-" + FloatToStr(max) + ")");
        return;
    }
    *value = v;
}

void TMainForm::SetFWHMClick(TObject* Sender) {
    String text = IntToStr(static_cast<int>(curFWHMnm));
    if (!InputQuery("Set new FWHM value", "FWHM (nm)=", text)) return;
    // Text that is not a number reads as 0 and is refused like any entry below 10; there is no
    // upper limit.
    const int n = StrToIntDef(text, 0);
    if (n < 10) {
        ShowMessage("Too small FWHM");
        return;
    }
    curFWHMnm = n;

    // Preview of the spot model in the top-left corner of the processed frame (peak 100).
    const int f = std::clamp(frNum, 0, kRecordSlots - 1);
    // The frame index is clamped so that prm stays inside its slots even when frNum is -1 before
    // any frame was shown.
    float model[pxfit::kWinCells];
    pxfit::Template11(pxfit::SigmaPx(curFWHMnm, prm[f].X_nm_pix), model);
    // The model is read as model[kWin * x + y], so its first index is the column; the loops stop
    // at the frame's edges when the frame is narrower or shorter than the window.
    for (int y = 0; y < pxfit::kWin && y < sizeY; ++y)
        for (int x = 0; x < pxfit::kWin && x < sizeX; ++x)
            greenOutBuf[x + y * sizeX] = static_cast<WORD>(model[pxfit::kWin * x + y]);

    // The masks are rebuilt before the repaint, so the form shows the new width at once.
    SpotForm->FillActinMasks(curFWHMnm);
    FormPaint(Sender);
    const String caption = "Set FWHM (" + IntToStr(n) + "nm)";
    SetFWHM->Caption = caption;
    SpotForm->SetFWHM->Caption = caption;
}

void TMainForm::SetStepClick(TObject*) {
    if (IsBuildL()) InputDouble(&fitStep, "Set Fitting Limit (0.005-0.5 pixel)", 0.0049, 0.5);
    else InputDouble(&fitStep, "Set Fitting Limit (0.001-0.5 pixel)", 0.001, 0.5);
    // The caption is rewritten whether InputDouble took the entry or not, so it always shows the
    // value in force.
    const String caption = "Set Fitting Limit (" + FloatToStr(fitStep) + ")";
    SetStep->Caption = caption;
    SpotForm->SetFittingStep->Caption = caption;
}

// Returns true only when the value was stored. fallback replaces unreadable text: when it lies
// inside [lo, hi] (the radius dialog's 1 in 1 to 20), unreadable text is stored as that value;
// when it lies outside (0 against 2 to 10), the text is refused.
bool TMainForm::InputInt(int* value, const String& caption, const String& prompt, int fallback, int lo, int hi,
                         const String& refusal) {
    String text = IntToStr(*value);
    if (!InputQuery(caption, prompt, text)) return false;
    const int v = StrToIntDef(text, fallback);
    if (v < lo || v > hi) {
        ShowMessage(refusal);
        return false;
    }
    *value = v;
    return true;
}

void TMainForm::RunningBufferSizeSetClick(TObject*) {
    if (InputInt(&runningNum, "Running Buffer Size", "N=(frames)", 0, 2, 10,
                 "Running Sum Number is out of scope (2-10)"))
        RunningBufferSizeSet->Caption = "Running Buf. Size=" + IntToStr(runningNum);
}

void TMainForm::ProfileWidthClick(TObject* Sender) {
    // The entry goes into a copy, so a refused entry leaves profWidth as it was.
    int n = profWidth;
    if (!InputInt(&n, "Set Profile Width (ODD integer 1-49)", "Width (in pixels)", 0, 1, 49,
                  "Profile Width is out of order"))
        return;
    // An even width is raised to the next odd one, for example 4 becomes 5 and 48 becomes 49, so
    // the result never passes 49.
    profWidth = n % 2 == 0 ? n + 1 : n;
    FormPaint(Sender);
    ProfileWidth->Caption = "Profile Width (" + IntToStr(profWidth) + ")";
}

void TMainForm::SetScaleBarSizeClick(TObject* Sender) {
    // scaleBarSize is clamped before the cast so the conversion to int stays in range.
    int n = static_cast<int>(std::clamp(scaleBarSize, -1e9, 1e9));
    if (!InputInt(&n, "Set Scale Bar Size", "Scale Bar Size (µm)", 0, 1, 100000, "Scale Bar Size is out of order"))
        return;
    scaleBarSize = n;
    FormPaint(Sender);
}

void TMainForm::SetPrintZoomClick(TObject*) {
    if (InputInt(&printZoom, "Set print zoom (1-10)", "Zoom=", 0, 1, 10, "Print Zoom out of order"))
        SetPrintZoom->Caption = "Print Zoom (" + IntToStr(printZoom) + ")";
}

void TMainForm::SetLocalBackgrClick(TObject*) {
    if (InputInt(&localBkgrRad, "Set Radius for local Background Filter", "Radius (pixels)=", 1, 1, 20,
                 "The radius of Local Background Filter is Out of Order (1-20)"))
        SetLocalBackgr->Caption = "Local Backgr Rad=" + IntToStr(localBkgrRad);
}

void TMainForm::SetSharpStrengthClick(TObject*) {
    // The small extra factor keeps a stored 1.234 from showing as 1.233 when the product falls
    // just below 1234.
    String text = FloatToStr(std::trunc(sharpStrength * 1000.01) / 1000);
    if (!InputQuery("Set Strength for Sharpening filter (0.2-20)", "Strength=", text)) return;
    const double v = StrToFloatDef(text, 0.0);
    if (!(v >= 0.2 && v <= 20)) {   // also refuses "nan"
        ShowMessage("Strength Value Out of Order");
        return;
    }
    // The value is cut to three decimals. The factor nudges the product upward: 0.29 gives
    // 290.000029, which truncates to 290, so the stored value is 0.29 and not 0.289.
    sharpStrength = std::trunc(v * 1000.0001) / 1000;
    SetSharpStrength->Caption = "Sharp=" + FloatToStr(sharpStrength);
}

void TMainForm::SetCrossTalkClick(TObject*) {
    InputDouble(&crossTalk, "Set Green-Red CrossTalk (0.01-0.99)", 0.01, 0.99);
    SetCrossTalk->Caption = "Green-Red Leak(" + FloatToStr(crossTalk) + ")";
}

// ---- settings file ----

pxset::Settings TMainForm::CurrentSettings() const {
    // Every persisted setting, including those held by SpotForm and DetectForm, is gathered here,
    // so that one parsed line changes only its own field.
    pxset::Settings s;
    s.fitStep = fitStep;
    s.curFWHMnm = curFWHMnm;
    s.velStep = velStep;
    s.runningNum = runningNum;
    s.profWidth = profWidth;
    s.scaleBarSize = scaleBarSize;
    s.printZoom = printZoom;
    s.localBkgrRad = localBkgrRad;
    s.zoom = zoom;
    s.maxRad = SpotForm->maxRad;
    s.minTrackLen = SpotForm->minTrackLen;
    s.sensThr = SpotForm->sensThr;
    s.clustThr = SpotForm->clustThr;
    s.windLen = DetectForm->windLen;
    return s;
}

void TMainForm::TakeSettings(const pxset::Settings& s) {
    fitStep = s.fitStep;
    curFWHMnm = s.curFWHMnm;
    velStep = s.velStep;
    runningNum = s.runningNum;
    profWidth = s.profWidth;
    scaleBarSize = s.scaleBarSize;
    printZoom = s.printZoom;
    localBkgrRad = s.localBkgrRad;
    zoom = s.zoom;
    SpotForm->maxRad = s.maxRad;
    SpotForm->minTrackLen = s.minTrackLen;
    SpotForm->sensThr = s.sensThr;
    SpotForm->clustThr = s.clustThr;
    DetectForm->windLen = s.windLen;
}

void TMainForm::ReadParam(const String& str) {
    // ApplyParam edits a copy. A line with no known key returns here and changes nothing;
    // otherwise TakeSettings writes back every field, and the fields the line did not name get
    // back their own values.
    pxset::Settings s = CurrentSettings();
    const pxset::Applied a = pxset::ApplyParam(s, str);
    if (a.key == pxset::Key::None) return;
    TakeSettings(s);
    // The caption shows the value in force, whether the line's value was taken or not.
    using K = pxset::Key;
    switch (a.key) {
    case K::TrackingLimit: {
        const String c = "Set Fitting Limit (" + FloatToStr(fitStep) + ")";
        SetStep->Caption = c;
        SpotForm->SetFittingStep->Caption = c;
        break;
    }
    case K::FWHM: {
        const String c = "Set FWHM (" + FloatToStr(curFWHMnm) + "nm)";
        SetFWHM->Caption = c;
        SpotForm->SetFWHM->Caption = c;
        break;
    }
    case K::VelocityStep: SetVelocityStep->Caption = "Set Velocity Step (" + IntToStr(velStep) + ")"; break;
    case K::RunningBufSize: RunningBufferSizeSet->Caption = "Running Buf. Size=" + IntToStr(runningNum); break;
    case K::ProfileWidth: ProfileWidth->Caption = "Profile Width (" + IntToStr(profWidth) + ")"; break;
    case K::PrintZoom: SetPrintZoom->Caption = "Print Zoom(" + IntToStr(printZoom) + ")"; break;
    case K::LocalBackgrRad: SetLocalBackgr->Caption = "Local Backgr Rad=" + IntToStr(localBkgrRad); break;
    case K::Zoom: View->Caption = "View (Z=" + IntToStr(zoom) + ")"; break;
    case K::DetectWindow: DetectForm->WindLen->Caption = "Window=" + IntToStr(DetectForm->windLen) + "fr"; break;
    default: break;
    }
}

void TMainForm::ReadSettingsFileClick(TObject* Sender) {
    OpenTXTdlg->FilterIndex = 2;
    OpenTXTdlg->FileName = "*.ini";
    // The flag is read before it is cleared, so only the first call opens "Pixolan.ini" without a
    // dialog and stays silent when it is missing.
    const bool atStart = readDefault;
    readDefault = false;   // only the start-up read goes without the dialog
    String name = "Pixolan.ini";
    if (!atStart) {
        if (!OpenTXTdlg->Execute()) return;
        name = OpenTXTdlg->FileName;
    }
    // Only a regular file is read: its size bounds what a line can hold, and no pipe or device can
    // keep the program waiting.
    struct stat st;
    const px::UniqueFile f = ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? px::OpenFile(name, "r") : nullptr;
    if (!f) {
        if (!atStart) ShowMessage("Can not open file");
        return;
    }
    // The lines are applied in file order, so when a key appears twice the later line wins.
    pxset::ForEachLine(f.get(), [this](std::string_view line) { ReadParam(String(line)); });
    // Keys that have no case in ReadParam's switch, such as SpotForm's thresholds, get their
    // labels here.
    SpotForm->RefreshLabels();
    FormPaint(Sender);
}

void TMainForm::SaveSettingsClick(TObject*) {
    if (!SaveTXTdlg->Execute()) return;
    // The text is built from the settings in force. A cancelled dialog writes nothing; a target
    // that is not a regular file gets the same message as one that cannot be opened.
    const std::string text = pxset::SettingsText(CurrentSettings());
    switch (px::ReplaceFileContents(SaveTXTdlg->FileName, text)) {
    case px::ReplaceStatus::Ok: break;
    case px::ReplaceStatus::NotRegularFile:
    case px::ReplaceStatus::OpenFailed: ShowMessage("Can not Open File for Writing"); break;
    case px::ReplaceStatus::WriteError: ShowMessage("Can not write the settings file"); break;
    }
}
