// The main window's Gaussian fit of a spot: thin members over fitting/, which holds the search, the
// refinement and the spot model.
#include <algorithm>

#include "main.h"
#include "spot.h"

// The pixel size comes from the current frame's header, with frNum clamped into the slot range:
// frame -1 uses slot 0. sensThr falls back to 10 without a spot window.
pxfit::FitSettings TMainForm::GaussFitSettings() const {
    pxfit::FitSettings s;
    s.fwhmNm = curFWHMnm;
    s.nmPerPixel = prm[std::clamp(frNum, 0, kRecordSlots - 1)].X_nm_pix;
    s.sensThr = SpotForm ? SpotForm->sensThr : 10;
    s.fitStep = fitStep;
    return s;
}

// Returns the fit quality and the spot position only for a fitted spot. TooSmall and NoSpot zero x
// and y; WrongScale and other statuses leave them untouched and return 0.
float TMainForm::GaussFit(int szX, int szY, WORD* data, float* x, float* y) {
    const pxfit::FitResult r = pxfit::FitSpot(data, szX, szY, GaussFitSettings());
    // spAmp is taken whenever the fit set it, even when the spot is not fitted.
    if (r.spAmpSet) spAmp = r.spAmp;
    switch (r.status) {
    case pxfit::FitStatus::Fitted:
        *x = r.x;
        *y = r.y;
        return r.quality;
    case pxfit::FitStatus::WrongScale: ShowMessage("Wrong X_nm_pix"); return 0;
    case pxfit::FitStatus::TooSmall:
    case pxfit::FitStatus::NoSpot: *x = *y = 0; return 0;
    default: return 0;
    }
}

// These three forward to fitting/ unchanged.
double TMainForm::Fitting(float* data, float fX, float fY, float sigma) { return pxfit::Fitting(data, fX, fY, sigma); }

double TMainForm::Gauss2D(double x, double y, double sigma) { return pxfit::Gauss2D(x, y, sigma); }

float TMainForm::Scaling11(float* window) { return pxfit::Scaling11(window); }
