// Motion measures of the measurements window: velocity, MSD and Dlat of the shown track, the averaged
// MSD of the tracking window, the distance from the origin and the jump histogram. The arithmetic is in
// measures/Motion.h; these methods pick the section and put the results on the graph.
#include <algorithm>
#include <cmath>

#include "PxgraphClass.h"
#include "area.h"
#include "main.h"
#include "measures/Motion.h"
#include "spot.h"

namespace {
constexpr int kDistanceLags = 2000;   // lags of the distance-from-origin view
// The jump histogram has 300 bins of 0.001 µm each, covering 0.3 µm.
constexpr int kJumpBins = 300;
constexpr float kJumpBin_um = 0.001f;
}   // namespace

float TAreaForm::CalcVelocity(float* t, float* x, float* y, int n) {
    // The step comes from the main window's velStep, and row 7 is handed over as a working row.
    // The last flag is the negation of IsBuildL().
    return MeanStepVelocity_umPerS(t, x, y, n, MainForm->velStep, data[7], !IsBuildL());
}

void TAreaForm::CalcVelocityOnGraph() {
    const TPxgraph& g = *Pxgraph;
    int a = g.firstXval, b = g.lastXval;
    // A selection is used only when it is wider than velStep points. Otherwise the indices shown
    // on the graph bound the search.
    if (std::abs(lastSelected - firstSelected) > MainForm->velStep) {
        a = std::min(firstSelected, lastSelected);
        b = std::max(firstSelected, lastSelected);
    }
    a = std::clamp(a, 0, kAreaPoints - 1);
    b = std::clamp(b, 0, kAreaPoints - 1);
    // first becomes the last index below b whose time lies before the axis start. last becomes the
    // next index whose time is beyond the axis end, or b if there is none. For example, times
    // 0,1,2,… with axis 2.5..6.5 and a 0, b 10 give first 2 and last 7, which is five steps.
    int first = a;
    for (int i = a; i < b; ++i)
        if (data[0][i] < g.firstXaxVal) first = i;
    int last = b;
    for (int j = first + 1; j <= b; ++j)
        if (data[0][j] > g.lastXaxVal) {
            last = j;
            break;
        }
    // A section of fewer than 3 steps gives a velocity of 0.
    if (last - first < 3) linVelocity = 0;
    else linVelocity = CalcVelocity(data[0] + first, data[1] + first, data[2] + first, last - first);
}

double TAreaForm::CalcMSD(float* x, float* y, int first, int last) { return OneStepMsd_um2(x, y, first, last); }

double TAreaForm::CalcDlat(float* x, float* y, float* msd, float* dlat, float dT, int n) {
    return MsdAndDlat(x, y, msd, dlat, dT, n);
}

float TAreaForm::LinReg(float* x, float* y, float* out, int n) {
    const LineFit f = FitLine(x, y, out, n);
    // On a failed fit, 0 is returned and linRegSlope keeps its previous value.
    if (!f.ok) return 0;
    linRegSlope = f.slope;
    return f.intercept;
}

float TAreaForm::LinRegWeight(float* x, float* y, float* w, float* out, int n) {
    const LineFit f = FitLineWeighted(x, y, w, out, n);
    if (!f.ok) return 0;
    linRegSlope = f.slope;
    return f.intercept;
}

bool TAreaForm::MotionModeRefused() {
    // Refused when Show1ver2 is checked, or when neither ShowXY nor MSDver_dT is checked.
    if (Show1ver2->Checked || (!ShowXY->Checked && !MSDver_dT->Checked)) {
        ShowMessage("Wrong mode");
        return true;
    }
    return false;
}

void TAreaForm::AttachAndDraw() {
    Pxgraph->OutputCanvas = Canvas;
    ShowXY->Checked = false;
    ShowIntXY->Checked = false;
    // Both XY modes are unchecked, and painting happens only when recLen holds at least 3 points.
    if (recLen >= 3) FormPaint(this);
}

void TAreaForm::ShowAverMSD(float* msd, float* sd, float* nObj, int n, float dT) {
    if (MotionModeRefused()) return;
    MSDver_dT->Checked = true;
    TPxgraph& g = *Pxgraph;
    n = std::clamp(n, 0, kAreaPoints);
    // From lag 1, row 0 holds lag times dT·i, row 1 the SD, row 2 the MSD and row 4 the object
    // count. For example, dT 0.05 puts lag 3 at 0.15 s.
    data[0][0] = data[1][0] = data[2][0] = data[3][1] = 0;
    for (int i = 1; i < n; ++i) {
        data[0][i] = dT * float(i);
        data[2][i] = msd[i];
        data[1][i] = sd[i];
        data[4][i] = nObj[i];
    }
    g.OutputCanvas = nullptr;
    g.firstXval = 1;
    g.lastXval = n;
    // The fit covers lags 1..m, weighted by object count, with its line written into row 3 from
    // lag 1. For example, n 50 and MSDfitLen 10 fit lags 1..10. When m is 0, no fit runs and msd0
    // is 0.
    const int m = std::min(MSDfitLen, n - 1);
    const float msd0 = m > 0 ? LinRegWeight(data[0] + 1, data[2] + 1, data[4] + 1, data[3] + 1, m) : 0.0f;
    String text = "Fitted Dlat=";
    // Dlat is a quarter of the MSD slope, since MSD = 4·Dlat·t in two dimensions. Large values
    // switch to mm², and 1 µm² is 1e-6 mm², hence 0.25·1e-6 for the slope.
    if (linRegSlope < 1000 && msd0 < 1000)
        text += FloatToStr(Rounding(linRegSlope * 0.25, 3)) + "µm2/s, MSD(0)=" + FloatToStr(Rounding(msd0, 3)) + "µm2";
    else
        text += FloatToStr(Rounding(linRegSlope * 2.5e-7, 1)) +
                "mm2/s, MSD(0)=" + FloatToStr(Rounding(msd0 * 1e-6, 1)) + "mm2";
    MainForm->step_str = text;
    MainForm->coor_str = "";
    // The floors keep both Y ranges above zero when every value is 0.
    double maxY = 1e-5, maxN = 1;
    for (int i = 0; i < n; ++i) {
        maxY = std::max(maxY, double(data[2][i]));
        maxN = std::max(maxN, double(data[4][i]));
    }
    // Curve 1, the SD, is drawn in gtVarVal mode bound to curve 2. Curves 1 to 3 use Y0 and the
    // object count uses Y1.
    g.graphAttr[1].grType = gtVarVal;
    g.graphAttr[1].varValInd = 2;
    g.graphAttr[1].useY1 = false;
    g.graphAttr[2].grType = gtLineDot;
    g.graphAttr[2].show = true;
    g.graphAttr[2].useY1 = false;
    g.graphAttr[3].last = std::max(m, 0) + 1;   // the fit is drawn up to lag m
    g.graphAttr[3].useY1 = false;
    g.graphAttr[4].useY1 = true;
    ShowAbsVals->Enabled = false;
    ShowSpotInt->Enabled = false;
    g.axXlab = "dT (s)";
    g.firstXaxVal = 0;
    g.lastXaxVal = n >= 1 ? data[0][n - 1] : 0;
    g.axY0lab = "MSD (µm2)";
    g.firstY0axVal = 0;
    g.lastY0axVal = maxY * 1.2;
    g.axY1lab = "Number of objects";
    g.lastY1axVal = maxN * 1.2;
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal, 5);
    g.tickDistY1ax = TPxgraph::RoundTickDist(g.lastY1axVal, 5);
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal, 5);
    g.bad = false;
    AttachAndDraw();
}

namespace {
// Lowest index i in [from, n) whose time is above t; n when there is none.
int FirstAbove(const float* time, int from, int n, double t) {
    for (int i = std::max(from, 0); i < n; ++i)
        if (time[i] > t) return i;
    return n;
}
// First point of a section shown from the X axis start: the lowest index whose time is above it, 0
// when there is none.
int SectionFirst(const float* time, int n, double axisStart) {
    const int f = FirstAbove(time, 0, n, axisStart);
    return f == n ? 0 : f;
}
}   // namespace

void TAreaForm::MSDver_dTClick(TObject*) {
    if (MotionModeRefused()) return;
    MSDver_dT->Checked = true;
    TMainForm& M = *MainForm;
    TPxgraph& g = *Pxgraph;
    const int len = std::clamp(recLen, 0, kAreaPoints);
    // first is the first point past the axis start and last the first point past the axis end. t1
    // takes the time just before last, or the final time if none is past. With the spot window
    // open, the main window's indices replace both.
    int first = SectionFirst(data[0], len, g.firstXaxVal);
    double t0 = data[0][first];
    int last = FirstAbove(data[0], first, len, g.lastXaxVal);
    double t1 = last < len ? (last > 0 ? data[0][last - 1] : t0) : (len > 0 ? data[0][len - 1] : t0);
    if (M.spotOpen) {
        first = std::clamp(M.firstValInd, 0, kAreaPoints - 1);
        last = std::clamp(M.lastValInd, 0, kAreaPoints - 1);
        t0 = data[0][first];
        t1 = data[0][last];
    }
    const int n = last - first;
    // An empty or reversed section has no step to measure (and no interval to divide by).
    if (last < first - 2 || t1 <= t0 || n <= 0) {
        ShowMessage("Timing out of Boundaries");
        return;
    }
    // dt is the mean interval over the section. For example, t0 1.0 s, t1 3.0 s and 40 steps give
    // 0.05 s.
    const float dt = float((t1 - t0) / n);
    lagMsd[0] = lagDlat[0] = 0;
    CalcDlat(data[1] + first, data[2] + first, lagMsd, lagDlat, dt, n);
    // Only the first h = n/2 lags go on the graph, and row 0 is rewritten with lag times from dt.
    const int h = n / 2;
    data[0][0] = data[1][0] = data[2][0] = data[3][1] = 0;
    for (int k = 1; k < n; ++k) data[0][k] = dt * float(k);
    for (int p = 1; p < h; ++p) {
        data[1][p] = lagMsd[p];
        data[2][p] = lagDlat[p];
    }
    g.firstXval = 1;
    g.lastXval = h;
    // The MSD line (row 1, lags 1..h-1) goes to row 4 and the Dlat line (row 2, from lag 2) goes
    // to row 3. Row 3's lag 1 is then extrapolated as 2·y2 − y3, so 0.5 and 0.6 give 0.4.
    if (h - 1 > 0) LinReg(data[0] + 1, data[1] + 1, data[4] + 1, h - 1);
    if (h - 2 > 0) LinReg(data[0] + 2, data[2] + 2, data[3] + 2, h - 2);
    data[3][1] = 2 * data[3][2] - data[3][3];
    double maxY = 0;
    for (int i = 0; i < h; ++i) maxY = std::max({maxY, double(data[1][i]), double(data[2][i])});
    maxY *= 1.1;
    g.graphAttr[1].grType = gtLineDot;
    g.graphAttr[2].grType = gtDot;
    for (int c = 1; c <= 4; ++c) g.graphAttr[c].useY1 = false;
    ShowAbsVals->Enabled = false;
    ShowSpotInt->Enabled = false;
    g.axXlab = "dT (s)";
    g.firstXaxVal = 0;
    // The X axis ends at the lag time two past h, clamped into the row.
    g.lastXaxVal = data[0][std::clamp(h + 2, 0, kAreaPoints - 1)];
    g.axY0lab = "MSD (µm2)";
    g.firstY0axVal = 0;
    g.lastY0axVal = maxY;
    g.tickDistY0ax = TPxgraph::RoundTickDist(maxY, 5);
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal, 5);
    AttachAndDraw();
}

void TAreaForm::CalcKdiffClick(TObject*) {
    String text = "Dlat=";
    if (Show1ver2->Checked || (!ShowXY->Checked && !ShowIntXY->Checked)) {
        ShowMessage("Wrong mode");
        return;
    }
    const TPxgraph& g = *Pxgraph;
    const int len = std::clamp(recLen, 0, kAreaPoints);
    int first = SectionFirst(data[0], len, g.firstXaxVal);
    const int j = FirstAbove(data[0], first, len, g.lastXaxVal);
    // The section ends two points before the first time past the axis end, or at the last point
    // when none is past it.
    const int last = j < len ? j - 2 : len - 1;
    // Only a section of at least one step with a positive duration is measured.
    if (last > first && data[0][last] > data[0][first]) {
        const double t0 = data[0][first], t1 = data[0][last];
        // ShowXY reads curves 1 and 2 as X and Y. The other mode reads curves 2 and 3.
        float* X = ShowXY->Checked ? data[1] : data[2];
        float* Y = ShowXY->Checked ? data[2] : data[3];
        const double msd1 = CalcMSD(X, Y, first, last);
        // Dlat is the one-step MSD over four times the mean step interval. For example, MSD 0.08
        // µm² over 2 s and 40 steps gives 0.08 / (4·0.05) = 0.4 µm²/s.
        const double dlat = msd1 / (4 * (t1 - t0) / (last - first));
        text = "Dlat=" + FloatToStr(dlat) + " µm2/s";
    } else {
        text = "Wrong Timing";
    }
    StBar->Panels->Items[0]->Text = text;
}

void TAreaForm::RMSDverTime() {
    TMainForm& M = *MainForm;
    // Nothing is drawn while the main window's Spoting command is enabled.
    if (M.Spoting->Enabled) return;
    TPxgraph& g = *Pxgraph;
    // The table starts zeroed, so lags the track never reaches stay at 0.
    float table[kDistanceLags] = {};
    const int obj = SpotForm->curObj;
    int trackFirst = 0;
    if (obj >= 0 && obj < int(SpotForm->mSpot.size())) {
        const SPOT& s = SpotForm->mSpot[size_t(obj)];
        trackFirst = s.first;
        // Only frames of the record are read: a stale slot may claim frames beyond it.
        if (s.cX && s.cY && s.first >= 0 && s.first < M.maxFrNum)
            DistancesFromFirst_um(s.cX, s.cY, s.first, s.len, M.maxFrNum, table, kDistanceLags);
    }
    int m = 0;
    // m is the highest lag with a positive distance, and the points shown are 0..m-1.
    for (int k = kDistanceLags - 1; k > 0; --k)
        if (table[k] > 0) {
            m = k;
            break;
        }
    if (m == 0) {   // nothing moved: curves and axes stay as they were
        g.OutputCanvas = Canvas;
        return;
    }
    g.firstXval = 0;
    g.lastXval = m;
    double maxY = 0;
    for (int p = 0; p < m; ++p) {
        // Times come from the main window's frame table, starting at the track's first frame and
        // converted from ms to s. Curve 2 is zeroed.
        data[0][p] = float(M.prm[trackFirst + p].frTimeMs * 0.001);
        data[1][p] = table[p];
        data[2][p] = 0;
        maxY = std::max(maxY, double(table[p]));
    }
    maxY *= 1.2;
    g.graphAttr[4].useY1 = true;
    for (int c = 1; c <= 3; ++c) g.graphAttr[c].useY1 = false;
    g.graphAttr[2].grType = gtLine;
    ShowAbsVals->Enabled = false;
    ShowSpotInt->Enabled = false;
    g.axY0lab = "Distance (µm)";
    g.firstY0axVal = 0;
    g.lastY0axVal = maxY;
    g.axXlab = "Time (s)";
    g.firstXaxVal = data[0][0];
    g.lastXaxVal = data[0][m - 1];
    g.axY1lab = "Number of objects";
    g.tickDistY0ax = TPxgraph::RoundTickDist(maxY, 5);
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, 5);
    AttachAndDraw();
}

void TAreaForm::ShowDisplacmentsDistrClick(TObject*) {
    if (MotionModeRefused()) return;
    MSDver_dT->Checked = true;
    TMainForm& M = *MainForm;
    TPxgraph& g = *Pxgraph;
    const int len = std::clamp(recLen, 0, kAreaPoints);
    int first = SectionFirst(data[0], len, g.firstXaxVal);
    const int j = FirstAbove(data[0], first, len, g.lastXaxVal);
    // The section ends one point before the first time past the axis end, or two points before the
    // end when none is past it.
    int last = j < len ? j - 1 : len - 2;
    if (M.spotOpen) {
        first = std::clamp(M.firstValInd, 0, kAreaPoints - 1);
        last = std::clamp(M.lastValInd, 0, kAreaPoints - 1);
    }
    // Refused when the section is reversed by more than 5 points, ends below 0, or has no positive
    // duration.
    if (last < first - 5 || last < 0 || data[0][last] <= data[0][first]) {
        ShowMessage("Wrong Timing!!!");
        return;
    }
    // Step lengths from first+1 to last fill jumps. The histogram of last-first-2 of them is then
    // read back from rows 0 and 1, with row 0 as bin positions and row 1 as counts.
    StepLengths_um(data[1], data[2], first + 1, last, jumps);
    SpotForm->Distribution(jumps + first + 1, data[0], data[1], last - first - 2, kJumpBins, kJumpBin_um);
    // Only the bins of the histogram are searched; the row beyond them holds older curves.
    const int lastBin = std::min(last - first - 3, kJumpBins - 1);
    // k is the highest non-empty bin and maxC the highest count. maxC is shown in a message box
    // and k in the caption.
    int k = 0;
    double maxC = 0;
    for (int i = 0; i <= lastBin; ++i) {
        if (data[1][i] > 0) k = i;
        maxC = std::max(maxC, double(data[1][i]));
    }
    ShowMessage(FloatToStr(maxC));
    Caption = IntToStr(k);
    g.firstXval = 0;
    g.lastXval = k;
    g.graphAttr[1].grType = gtLineDot;
    g.graphAttr[2].grType = gtDot;
    for (int c = 1; c <= 4; ++c) g.graphAttr[c].useY1 = false;
    ShowAbsVals->Enabled = false;
    ShowSpotInt->Enabled = false;
    g.axY0lab = "Frequency";
    g.firstY0axVal = 0;
    g.lastY0axVal = maxC * 1.1;
    g.axXlab = "Jump (µm)";
    g.firstXaxVal = 0;
    g.lastXaxVal = data[0][k];
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal, 5);
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal, 5);
    AttachAndDraw();
}

void TAreaForm::SetMSDfitLenClick(TObject*) {
    String value = IntToStr(MSDfitLen);
    if (!InputQuery("MSD Data Points for Fitting", "Fit Length (data points)", value)) return;
    const int checked = StrToIntDef(value, MSDfitLen);
    // Cancel keeps the value, and accepted values lie in 3..500.
    if (checked < 3 || checked > 500) {
        ShowMessage("Fitting Length is out of order (3-500)");
        return;
    }
    MSDfitLen = StrToIntDef(value, 10);
    SetMSDfitLen->Caption = "MSD Fit Length (" + IntToStr(MSDfitLen) + ")";
}
