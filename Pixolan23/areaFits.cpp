// The measurements window's kinetic fits, the bleaching correction and their two settings.
#include "Dialogs.h"
#include "PxgraphClass.h"
#include "area.h"
#include "fitting/CurveFits.h"
#include "main.h"

void TAreaForm::FitRiseAndDrop() {
    // Time is row 0 and the fitted curve is row 2, over recLen points with fitLen points per fit.
    // Row 3 is handed over as the fit row, which is the row the event export reads. The returned
    // indices bound the event for that export.
    const pxfit::RiseDrop r = pxfit::FitRiseAndDrop(data[0], data[2], recLen, fitLen, MainForm->dT, data[3]);
    riseRate = r.riseRate;
    dropRate = r.dropRate;
    riseTime0 = r.riseTime0;
    dropTime0 = r.dropTime0;
    firstIndex = r.firstIndex;
    lastIndex = r.lastIndex;
}

void TAreaForm::FitRecoveryClick(TObject*) {
    const pxfit::FrapFit f = pxfit::FitFrap(data[0], data[1], data[2], recLen);
    TPxgraph& g = *Pxgraph;
    // The Y0 axis is fixed at 90..200 with ticks every 10 before the tau and bleach-rate note is
    // drawn.
    g.firstY0axVal = 90;
    g.lastY0axVal = 200;
    g.tickDistY0ax = 10;
    g.Note2 = "Tau=" + FloatToStr(f.tauShown) + "  Bleach rate=" + FloatToStr(f.cShown);
    FormPaint(this);
}

namespace {
// The hourglass for the time of a grid search.
struct HourGlass {
    // The destructor restores the cursor, so it returns to the default even when the fit throws.
    HourGlass() { Screen->Cursor = crHourGlass; }
    ~HourGlass() { Screen->Cursor = crDefault; }
};
}   // namespace

void TAreaForm::FitBleachingClick(TObject*) {
    pxfit::BleachFit f;
    {
        // The inner scope ends the hourglass before the note is set and the window repaints.
        HourGlass busy;
        f = pxfit::FitBleaching(data[0], data[1], recLen, IsBuildL(), data[2]);
    }
    Pxgraph->Note2 = "Bleach rate=" + FloatToStr(f.kShown) + " s-1";
    FormPaint(this);
}

void TAreaForm::FitSpotsCurveClick(TObject*) {
    HourGlass busy;
    const pxfit::SpotsFit f = pxfit::FitSpotsCurve(data[0], data[3], recLen, data[2]);
    TPxgraph& g = *Pxgraph;
    g.Note2 = "Off Rate=" + FloatToStr(f.kShown) + " s-1, FittedMax=" + FloatToStr(f.maxShown) +
              " Offset=" + FloatToStr(f.offShown);
    g.graphAttr[2].useY1 = true;
    g.graphAttr[3].show = true;
    FormPaint(this);
}

void TAreaForm::CorrectBleachingClick(TObject*) {
    // Uses bleachRate as last set from the menu, across recLen points.
    pxfit::CorrectBleaching(data[0], data[1], data[2], recLen, bleachRate);
    FormPaint(this);
}

void TAreaForm::SetBleachRateClick(TObject*) {
    MainForm->InputDouble(&bleachRate, "Set Bleach Rate (0.0-100 s-1)", 0, 100);
    SetBleachRate->Caption = "Bleach Rate (" + FloatToStr(bleachRate) + ")";
}

void TAreaForm::SetFitLenClick(TObject*) {
    String text = IntToStr(fitLen);
    // Cancel leaves fitLen and the caption unchanged. Accepted values must lie in 3..200.
    if (!InputQuery("Number of Data Points for Fitting", "FitLen (data points)", text)) return;
    const int asRead = StrToIntDef(text, fitLen);
    if (asRead < 3 || asRead > 200) {
        ShowMessage("Fitting Length is out of order (3-200)");
        return;
    }
    fitLen = StrToIntDef(text, 10);
    SetFitLen->Caption = "Set Fit Len (" + IntToStr(fitLen) + ")";
}
