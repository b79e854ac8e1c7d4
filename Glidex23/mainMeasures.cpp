// The per-track measures as the window's methods: its settings, check marks and work arrays.
#include "main.h"

const glidex::GlidexSettings& TMainForm::MeasureSettings() {
    // The three check marks are copied into the settings member on every call, so each measure
    // sees the menu as it stands; the reference returned is to that member.
    settings.IndependentPairs = IndependentPairs->Checked;
    settings.AbsoluteXspeed = AbsoluteXspeed->Checked;
    settings.UseMSDslope = UseMSDslope->Checked;
    return settings;
}

double TMainForm::SpotMSD_Dlat(SPOT* track, float* msd_um2, float* Dl, float dT) {
    return glidex::SpotMsdDlat_um2PerT(*track, msd_um2, Dl, dT, MeasureSettings());
}

void TMainForm::CalcMSDandDlat(float* X, float* Y, float* msd_um2, int n) {
    glidex::MsdOverTrack_um2(X, Y, msd_um2, n, IndependentPairs->Checked);
}

float TMainForm::CalcVelocity(SPOT* track) { return glidex::MeanSpeed_umPerT(*track, MeasureSettings()); }

float TMainForm::CalcStest(float* I, int n, float* up, float* down, int* stepPoint) {
    // filterLen comes from the window; the result's parts are unpacked into the caller's three out
    // pointers and S is returned.
    const glidex::StepTest r = glidex::SingleStepTest(I, n, filterLen);
    *up = r.up;
    *down = r.down;
    *stepPoint = r.stepPoint;
    return r.S;
}

float TMainForm::CalcSlope(float* X, float* Y, int n, int L) { return glidex::LocalMobility_um2(X, Y, n, L); }

float TMainForm::LinReg(float* x, float* y, int n) {
    // The intercept is returned while the slope is kept in linRegSlope, so a caller reads
    // linRegSlope after this call.
    const glidex::Line l = glidex::LinReg(x, y, n);
    linRegSlope = l.slope;
    return l.intercept;
}

float TMainForm::LinRegWeight(float* x, float* y, float* w, float* fit, int n) {
    const glidex::Line l = glidex::LinRegWeight(x, y, w, fit, n);
    linRegSlope = l.slope;
    return l.intercept;
}

double TMainForm::LeastSq(float* a, float* b, int from, int to) { return glidex::LeastSq(a, b, from, to); }

double TMainForm::Gauss(double x, double sigma) { return glidex::Gauss(x, sigma); }

// Rounding is the graph's own, so the notes round the same way as the graph code.
double TMainForm::Rounding(double value, int decimals) { return TPxgraph::Rounding(value, decimals); }

void TMainForm::MeasureTrack(SPOT& track, bool withMobility) {
    glidex::MeasureTrack(track, MeasureSettings(), msd, Dlat, withMobility);
}
