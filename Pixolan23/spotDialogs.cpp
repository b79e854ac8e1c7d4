// The tracking window's settings: menu captions, the four parameter dialogs and the option toggles.
#include "SysUtils.h"
#include "main.h"
#include "spot.h"

namespace {

// One integer setting asked for in the main window's integer input; text that is no integer counts as 0.
bool AskInt(int& setting, const String& caption, const String& prompt, int lo, int hi, const String& refusal) {
    // Passes InputInt's result straight back, and each click handler below rebuilds the captions
    // only when it is true, so a refused or cancelled entry triggers no RefreshLabels call.
    return MainForm->InputInt(&setting, caption, prompt, 0, lo, hi, refusal);
}

void Toggle(TMenuItem* item) { item->Checked = !item->Checked; }

}   // namespace

// Rebuilds the four item captions and the Settings summary from the current fields; each accepted
// dialog below calls it.
void TSpotForm::RefreshLabels() {
    MaxRadius->Caption = "Max.(R)adius=" + IntToStr(maxRad) + " pix";
    MinTrack->Caption = "Track(L)en>=" + IntToStr(minTrackLen) + " steps";
    SensThr->Caption = "(Q)-Thresh=" + IntToStr(sensThr);
    ClustThr->Caption = "(C)lastThr=" + IntToStr(clustThr) + " counts/pixel";
    // Without a main window the summary shows 250 as the FWHM. For example, R=5, L=10, Q=20 and
    // C=50 give "Settings(R5,L10,Q20,C50,FWHM250nm)".
    const double fwhm = MainForm ? MainForm->curFWHMnm : 250.0;
    Settings->Caption = "Settings(R" + IntToStr(maxRad) + ",L" + IntToStr(minTrackLen) + ",Q" + IntToStr(sensThr) +
                        ",C" + IntToStr(clustThr) + ",FWHM" + FloatToStr(fwhm) + "nm)";
}

void TSpotForm::MaxRadiusClick(TObject*) {
    if (AskInt(maxRad, "Set max. range of spot movements", "Max. Radius in pixels=", 0, 30,
               "Movement Range out of Order"))
        RefreshLabels();
}

void TSpotForm::MinTrackClick(TObject*) {
    // The build decides the prompt and the upper bound, 500 or 1000; the lower bound is 3 in both.
    const bool l = IsBuildL();
    if (AskInt(minTrackLen, "Set min. number of points/track",
               l ? "min track length (points)=" : "min track length (3-1000 points)=", 3, l ? 500 : 1000,
               "Track Length out of Order"))
        RefreshLabels();
}

void TSpotForm::SensThrClick(TObject*) {
    if (AskInt(sensThr, "Set Sensetivity Threshold", "Q-Thresh(A.U.)=", 2, 10000, "Threshold Out of Order"))
        RefreshLabels();
}

void TSpotForm::ClustThrClick(TObject*) {
    if (AskInt(clustThr, "Set Clastering Threshold", "Clastering Thresh (counts/pixel)=", 3, 100000,
               "Threshold Out of Order (3-100000)"))
        RefreshLabels();
}

// FWHM and fitting step live in the main window, and the summary caption is not rebuilt here, so a
// new FWHM shows at the next RefreshLabels.
void TSpotForm::SetFWHMClick(TObject* Sender) { MainForm->SetFWHMClick(Sender); }
void TSpotForm::SetFittingStepClick(TObject* Sender) { MainForm->SetStepClick(Sender); }

// These only flip the check mark; ExtendedTracking and SubtractBkgr are read when a pass takes its
// settings.
void TSpotForm::ExtendedTrackingClick(TObject*) { Toggle(ExtendedTracking); }
void TSpotForm::TrackFilamentsClick(TObject*) { Toggle(TrackFilaments); }
void TSpotForm::SubtractBkgrClick(TObject*) { Toggle(SubtractBkgr); }
void TSpotForm::StrictJumpLimitClick(TObject*) { Toggle(StrictJumpLimit); }
