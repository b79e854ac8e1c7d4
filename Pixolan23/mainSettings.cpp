// Numeric settings of the main window asked for in one-line dialogs: the decimal input, the spot
// FWHM and the fitting limit.
#include <algorithm>
#include <cmath>

#include "SysUtils.h"
#include "fitting/SpotModel.h"
#include "main.h"
#include "spot.h"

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
    const int n = StrToIntDef(text, 0);
    if (n < 10) {
        ShowMessage("Too small FWHM");
        return;
    }
    curFWHMnm = n;

    // Preview of the spot model in the top-left corner of the processed frame (peak 100).
    const int f = std::clamp(frNum, 0, kRecordSlots - 1);
    float model[pxfit::kWinCells];
    pxfit::Template11(pxfit::SigmaPx(curFWHMnm, prm[f].X_nm_pix), model);
    for (int y = 0; y < pxfit::kWin && y < sizeY; ++y)
        for (int x = 0; x < pxfit::kWin && x < sizeX; ++x)
            greenOutBuf[x + y * sizeX] = static_cast<WORD>(model[pxfit::kWin * x + y]);

    SpotForm->FillActinMasks(curFWHMnm);
    FormPaint(Sender);
    const String caption = "Set FWHM (" + IntToStr(n) + "nm)";
    SetFWHM->Caption = caption;
    SpotForm->SetFWHM->Caption = caption;
}

void TMainForm::SetStepClick(TObject*) {
    if (IsBuildL())
        InputDouble(&fitStep, "Set Fitting Limit (0.005-0.5 pixel)", 0.0049, 0.5);
    else
        InputDouble(&fitStep, "Set Fitting Limit (0.001-0.5 pixel)", 0.001, 0.5);
    const String caption = "Set Fitting Limit (" + FloatToStr(fitStep) + ")";
    SetStep->Caption = caption;
    SpotForm->SetFittingStep->Caption = caption;
}
