// Track window: the analysis views of the Show menu (MSD over lag, distance autocorrelation, X against
// Y, intensity against Y, drift), the pair view inside the Intensity+XY view and the fused path of all
// selected tracks. Glue: the numbers come from measures/TrackViews and stats/AutoCorr.
#include "Graph.h"

#include "Dialogs.h"
#include "SysUtils.h"
#include "main.h"
#include "measures/TrackView.h"
#include "measures/TrackViews.h"
#include "stats/AutoCorr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using glidex::SPOT;

namespace {

// Formats v as text after glidex::CutDecimals with k; the X-Y and intensity views use it for the
// slope and offset in their notes.
String Cut(double v, int k) { return FloatToStr(glidex::CutDecimals(v, k)); }
// A NaN compares false with everything, so SetRange gets it as its value whenever a min/max scan
// found nothing, for example when minX stays at 100000 above maxX at -100000.
constexpr double kNoData = NAN;   // MendRange: no data value, 0 … 1

// Points of a track the window can hold (0 without arrays).
int Points(const SPOT& t, int rowLen) { return (t.I && t.X && t.Y) ? std::clamp(t.len, 0, rowLen - 1) : 0; }

// The pair view's per-curve index windows and its cut at big negatives mean nothing to the other views.
void ClearPairLimits(TPxgraph& g) {
    // Every curve's index window is reset, not only the seven the pair view sets, and the
    // big-negative cut is switched off.
    for (auto& a : g.graphAttr) a.first = a.last = 0;
    g.noBigNegative = false;
}

}   // namespace

// ---------------------------------------------------------------------------------------------
// Pair view

bool TGraphForm::ShowDualTrack(const SPOT& t) {
    TMainForm& m = *MainForm;
    TPxgraph& g = *Pxgraph;
    const int pi = t.doubleInd;
    // A track without a valid partner index, such as -1 or one past objNum, returns at once and
    // leaves the rows and the graph untouched.
    if (pi < 0 || pi >= m.objNum) return false;
    const SPOT& p = m.spot[pi];

    glidex::PairOptions o;
    o.dTime_s = m.dTime;
    o.distLimit_um = m.distLimit;
    o.correctCrosstalk = Correct9percent->Checked;
    // BuildPairRows writes rows 0 … 7 through these pointers; maxY1 goes in with its current value
    // and is replaced below.
    float* const rows[8] = {data[0], data[1], data[2], data[3], data[4], data[5], data[6], data[7]};
    const glidex::PairRows r = glidex::BuildPairRows(t, p, o, rows, kRowLen, maxY1);
    const int frames = r.frames;
    maxY0 = r.maxY0;
    minY0 = r.minY0;
    minY1 = 0;
    // The right axis reaches twice the largest pair distance, which leaves room above the distance
    // curves.
    maxY1 = 2 * r.maxDist;
    g.graphAttr[6].grType = gtBar;
    // With zero frames lastXval stays 0 instead of -1; the axis ends come from row 0 only when a
    // frame exists.
    g.lastXval = std::max(frames - 1, 0);
    if (frames > 0) {
        g.firstXaxVal = data[0][0];
        g.lastXaxVal = data[0][frames - 1];
    }
    // The graph is set to seven curves before the count check, so a "ZERO points" return still
    // leaves the written rows and this curve count in place.
    g.numOfGraphs = 7;
    if (r.count == 0) {
        ShowMessage("ZERO points");
        return false;
    }
    // The ratio is taken only after count was checked against zero, so this division never divides
    // by zero.
    const double ratio = r.ratioSum / r.count;

    // Shift is how many frames later the partner starts than the track. With t.first 10 and
    // p.first 14, curves 3 and 4 start at index 4 and end at 4 + p.len, while curves 1 and 2 run
    // from 0 to t.len. With p.first 7 the shift is -3, so curves 1 and 2 start at 3.
    const int shift = p.first - t.first;
    for (int c = 1; c <= 7; ++c) {
        g.graphAttr[c].first = 0;
        g.graphAttr[c].last = frames;
    }
    if (shift > 0) g.graphAttr[3].first = g.graphAttr[4].first = shift;
    else g.graphAttr[1].first = g.graphAttr[2].first = -shift;
    g.graphAttr[1].last = g.graphAttr[2].last = g.graphAttr[1].first + t.len;
    g.graphAttr[3].last = g.graphAttr[4].last = g.graphAttr[3].first + p.len;

    g.graphAttr[5].show = true;
    g.noBigNegative = true;
    for (int c : {6, 7}) {
        g.graphAttr[c].show = true;
        g.graphAttr[c].useY1 = true;
    }
    // Curves 6 and 7 go on the right axis; the partner's curves 3 and 4 are kept on the left one.
    g.graphAttr[3].useY1 = g.graphAttr[4].useY1 = false;

    auto R = [](double v, int k) { return FloatToStr(TMainForm::Rounding(v, k)); };
    // The note holds positions rounded with TMainForm::Rounding, both first frames and lengths,
    // stopTime[0] scaled by dTime, the mean intensity ratio and the point count.
    g.Note1 = "x1=" + R(t.X[0], 2) + ", x2=" + R(p.X[1], 2) + ", y1=" + R(t.Y[0], 1) + ", y2=" + R(p.Y[0], 1) +
              ", f1=" + IntToStr(t.first) + ", f2=" + IntToStr(p.first) + ", len1=" + IntToStr(t.len) +
              ", len2=" + IntToStr(p.len) + ", time=" + FloatToStr(m.dTime * t.stopTime[0]) +
              ", IntRatio=" + R(ratio, 3) + ", points=" + IntToStr(r.count);
    // The ratio is stored on the main window's current track record, and only when curSpot lies
    // inside the table.
    if (m.curSpot >= 0 && m.curSpot < m.objNum) m.spot[m.curSpot].intRatio = float(ratio);
    return true;
}

// ---------------------------------------------------------------------------------------------
// MSD over lag

double TGraphForm::CalcMSDandDlatOverDeltaT(float* x, float* y, float* MSD, float* Dlat, float dT, int len) {
    // Forwards to glidex::MsdDlatOverLags, which fills MSD and Dlat and returns its mean.
    return glidex::MsdDlatOverLags(x, y, MSD, Dlat, dT, len);
}

void TGraphForm::Calc_MSD_dT(const SPOT& t) {
    TMainForm& m = *MainForm;
    TPxgraph& g = *Pxgraph;
    ClearPairLimits(g);
    // n is 0 for a track without arrays and at most kRowLen - 1; the lags run up to half of it.
    const int n = Points(t, kRowLen);
    const int h = n / 2;
    CalcMSDandDlatOverDeltaT(t.X, t.Y, data[1], data[2], float(m.dTime), n);
    // Lag 0 is zeroed and left out of the plot, because firstXval starts at 1.
    data[0][0] = data[1][0] = data[2][0] = 0;
    g.firstXval = 1;
    g.lastXval = h;

    double minX = 100000, maxX = -100000, minY = 100000, maxY = -100000;
    // Rows 0 and 1 become natural logarithms in place, so the curve shows ln MSD over ln lag while
    // the min/max scan collects the ranges.
    for (int k = 1; k < h; ++k) {
        data[0][k] = std::log(data[0][k]);
        minX = std::min(minX, double(data[0][k]));
        maxX = std::max(maxX, double(data[0][k]));
        // A lag without displacement has no logarithm: a gap in the curve, no weight, no range.
        if (data[1][k] > 0) {
            data[1][k] = std::log(data[1][k]);
            minY = std::min(minY, double(data[1][k]));
            maxY = std::max(maxY, double(data[1][k]));
            // The weight is 1000 / (dTime · k), so short lags count more. With dTime 0.1 s, lag 2
            // weighs 5000 and lag 10 weighs 1000.
            data[2][k] = float(1000 / (m.dTime * k));
        } else {
            // The value -1e6 puts the gap far below any range computed here.
            data[1][k] = -1e6f;
            data[2][k] = 0;
        }
    }
    // The fit starts at lag 3, using row offsets of 3 and h - 3 points. With n 20 and h 10 it uses
    // lags 3 … 9. Shorter tracks get slope 0, which Note1 then shows.
    if (h > 3) m.LinRegWeight(data[0] + 3, data[1] + 3, data[2] + 3, data[2] + 3, h - 3);
    else m.linRegSlope = 0;

    for (int c = 1; c <= 4; ++c) g.graphAttr[c].useY1 = false;
    g.axY0lab = "MSD (µm2)";
    g.axXlab = "dt (s)";
    // The margins are 20 % of each end's magnitude, and 50 % above the Y maximum. For example,
    // minX -2.3 gives an axis start of -2.76.
    g.firstXaxVal = minX - std::fabs(0.2 * minX);
    g.lastXaxVal = maxX + std::fabs(0.2 * maxX);
    // When the scan found no point, min is still above max and SetRange gets NaN to mend the
    // range.
    SetRange(g.firstXaxVal, g.lastXaxVal, g.tickDistXax, 8, minX <= maxX ? maxX : kNoData,
             g.lastXaxVal - g.firstXaxVal);
    g.firstY0axVal = minY - std::fabs(0.2 * minY);
    g.lastY0axVal = maxY + std::fabs(0.5 * maxY);
    SetRange(g.firstY0axVal, g.lastY0axVal, g.tickDistY0ax, 8, minY <= maxY ? maxY : kNoData,
             g.lastY0axVal - g.firstY0axVal);
    g.Note1 = FloatToStr(TMainForm::Rounding(m.linRegSlope, 4));
    dataReady = g.dataReady = true;
    FormResize(this);
}

// ---------------------------------------------------------------------------------------------
// Distance autocorrelation

void TGraphForm::CalcDistAutoCorr(const SPOT& t) {
    TMainForm& m = *MainForm;
    TPxgraph& g = *Pxgraph;
    ClearPairLimits(g);
    const double bin = m.distanceBin;
    // Besides the window limit, n is also capped at glidex::kStepPoints. The buffer holds at least
    // one element, so data() stays usable when n is 0.
    const int n = std::min(Points(t, kRowLen), glidex::kStepPoints);
    std::vector<float> d(std::size_t(std::max(n, 1)));
    glidex::PointDistances_nm(t.X, t.Y, n, m.format2016, d.data());
    std::vector<std::int64_t> hist(glidex::kStepBins);
    glidex::CountPairDifferences(d.data(), n, bin, 0, hist.data());

    // firstBin is one below the first non-empty bin from index 1, so the curve starts on an empty
    // bin. The defaults 0 and 1 stay when every bin is empty.
    int firstBin = 0, lastBin = 1;
    for (int k = 1; k < glidex::kStepBins; ++k)
        if (hist[std::size_t(k)] > 0) {
            firstBin = k - 1;
            break;
        }
    for (int k = glidex::kStepBins - 1; k >= 1; --k)
        if (hist[std::size_t(k)] > 0) {
            lastBin = k;
            break;
        }
    // Bin k stands for (k - 1000) · bin nm. If the first filled bin is 995, firstBin is 994 and
    // minVal is -6 bins, which is -60 nm for a 10 nm bin.
    const double minVal = (firstBin - 1000) * bin, maxVal = (lastBin - 1000) * bin;
    float largest = 0;
    for (int j = 0; j < lastBin - firstBin; ++j) {
        data[0][j] = float(minVal + j * bin);
        data[1][j] = float(hist[std::size_t(firstBin + j)]);
        largest = std::max(largest, data[1][j]);
    }
    g.firstXval = 0;
    g.lastXval = lastBin - firstBin;
    g.numOfGraphs = 1;
    g.axXlab = "Distance (nm)";
    g.axY0lab = "Number";
    // Axes are set only under the main window's "AutoScaling"; otherwise the previous axis values
    // stay.
    if (m.AutoScaling->Checked) {
        m.SetAxis(&g, float(minVal), float(maxVal), 0, 1.2f * largest, 0, 1, 5);
        // One bin of pairs leaves only the empty bin before it: the count axis still needs a range.
        SetRange(g.firstY0axVal, g.lastY0axVal, g.tickDistY0ax, 5, largest > 0 ? largest : kNoData,
                 g.lastY0axVal - g.firstY0axVal);
    }
    g.Note0 = "Obj=" + IntToStr(m.curSpot) + ",  " + IntToStr(t.len) + " dataPoints";
    dataReady = g.dataReady = true;
    FormResize(this);
}

// ---------------------------------------------------------------------------------------------
// X against Y, intensity against Y

double TGraphForm::LineView(const SPOT& t, bool intensity) {
    TMainForm& m = *MainForm;
    TPxgraph& g = *Pxgraph;
    ClearPairLimits(g);
    const int len = Points(t, kRowLen);
    // Relative coordinates apply only to the X-Y view, when checked, and only with points.
    // Subtracting the first point makes the path start at 0, 0.
    const bool rel = !intensity && UseRelativeXY->Checked && len > 0;
    const float x0 = rel ? t.X[0] : 0.0f, y0 = rel ? t.Y[0] : 0.0f;
    for (int i = 0; i < len; ++i) {
        data[0][i] = intensity ? t.Y[i] : t.X[i] - x0;
        data[1][i] = intensity ? t.I[i] : t.Y[i] - y0;
        // Row 2 is all ones, so the fit weighs every point equally.
        data[2][i] = 1;
    }
    // LinRegWeight returns the offset and leaves the slope in linRegSlope, which is read right
    // after.
    const double offset = m.LinRegWeight(data[0], data[1], data[2], data[2], len);
    const double slope = m.linRegSlope;
    // Row 3 is each point's residual from the fitted line.
    for (int i = 0; i < len; ++i) data[3][i] = float(data[1][i] - slope * data[0][i] - offset);
    g.firstXval = 0;
    g.lastXval = len;
    g.numOfGraphs = 3;
    if (DynamicXY->Checked) {
        // Once the dynamic counter passes the track length it starts over at 0; only the first
        // `increase` points are drawn.
        if (increase > len) increase = 0;
        g.lastXval = increase;
    }
    g.graphAttr[3].useY1 = false;
    return offset;
}

void TGraphForm::DrawXverYgraph(const SPOT& t) {
    TPxgraph& g = *Pxgraph;
    const double offset = LineView(t, false);
    g.axXlab = "Distance X (um)";
    g.axY0lab = "Distance Y (µm)";
    g.Note0 = "Obj=" + IntToStr(MainForm->curSpot) + " (" + IntToStr(t.len) + "points)" +
              ", Slope=" + Cut(MainForm->linRegSlope, 3) + " offSet=" + Cut(offset, 3);
    dataReady = g.dataReady = true;
    FormResize(this);
}

void TGraphForm::MakeYverIntGraph(const SPOT& t) {
    TPxgraph& g = *Pxgraph;
    const double offset = LineView(t, true);
    // Ranges over every point of the track, also while the dynamic display shows the first ones: Y along
    // the X axis; the intensity, its fit and the residual on the left axis (with "Autoscale  Y axis").
    const int n = Points(t, kRowLen);
    // Ranges of one fifth of the span go on each side. Y from 2 to 12 µm gives an axis from 0 to
    // 14.
    const double xHi = glidex::FindMax(n, data[0], -1e30), xLo = glidex::FindMin(n, data[0], 1e30);
    g.firstXaxVal = xLo - (xHi - xLo) / 5;
    g.lastXaxVal = xHi + (xHi - xLo) / 5;
    SetRange(g.firstXaxVal, g.lastXaxVal, g.tickDistXax, 8, n > 0 ? xHi : kNoData, g.lastXaxVal - g.firstXaxVal);
    if (AutoYscale->Checked) {
        double hi = -1e30, lo = 1e30;
        // Each row's search starts from the previous hi and lo, so the result covers rows 1 … 3
        // together.
        for (int r = 1; r <= 3; ++r) {
            hi = glidex::FindMax(n, data[r], hi);
            lo = glidex::FindMin(n, data[r], lo);
        }
        g.firstY0axVal = lo - (hi - lo) / 5;
        g.lastY0axVal = hi + (hi - lo) / 5;
        SetRange(g.firstY0axVal, g.lastY0axVal, g.tickDistY0ax, 8, n > 0 ? hi : kNoData,
                 g.lastY0axVal - g.firstY0axVal);
    }
    g.axXlab = "Distance Y (µm)";
    g.axY0lab = "Intensity (AU)";
    g.Note0 =
        "Obj=" + IntToStr(MainForm->curSpot) + ", Slope=" + Cut(MainForm->linRegSlope, 3) + " offSet=" + Cut(offset, 3);
    dataReady = g.dataReady = true;
    FormResize(this);
}

// ---------------------------------------------------------------------------------------------
// Drift

void TGraphForm::DrawDrift() {
    TMainForm& m = *MainForm;
    TPxgraph& g = *Pxgraph;
    ClearPairLimits(g);
    // All 10000 frames are copied into the rows, but ranges and the drawn length use only the
    // first `num` frames that glidex::DriftEnd returns.
    constexpr int kFrames = 10000;
    for (int f = 0; f < kFrames; ++f) {
        data[0][f] = float(f * m.dTime);
        data[1][f] = float(m.driftX[f]);
        data[2][f] = float(m.driftY[f]);
        data[3][f] = m.count[f];
    }
    const int num = glidex::DriftEnd(m.driftX, m.driftY, kFrames);
    double hi = -100000, lo = 1000000, maxObj = 0;
    for (int f = 0; f < num; ++f) {
        hi = std::max({hi, double(data[1][f]), double(data[2][f])});
        lo = std::min({lo, double(data[1][f]), double(data[2][f])});
        maxObj = std::max(maxObj, double(data[3][f]));
    }
    // The object count's maximum is truncated to a whole number before it sets the right axis at
    // 1.2 times that value.
    maxObj = std::trunc(maxObj);
    g.firstXval = 0;
    g.lastXval = num;
    g.numOfGraphs = 3;
    g.lastXaxVal = m.dTime * num;
    SetRange(g.firstXaxVal, g.lastXaxVal, g.tickDistXax, 5, num > 0 ? g.lastXaxVal : kNoData, g.lastXaxVal);
    if (AutoYscale->Checked) {
        // The drift axis gets 20 % of each end's magnitude as margin; the tick argument is the
        // bare span hi - lo.
        g.firstY0axVal = lo - 0.2 * std::fabs(lo);
        g.lastY0axVal = hi + 0.2 * std::fabs(hi);
        SetRange(g.firstY0axVal, g.lastY0axVal, g.tickDistY0ax, 5, num > 0 ? hi : kNoData, hi - lo);
        g.firstY1axVal = 0;
        g.lastY1axVal = 1.2 * maxObj;
        SetRange(g.firstY1axVal, g.lastY1axVal, g.tickDistY1ax, 5, maxObj > 0 ? maxObj : kNoData, maxObj);
    }
    g.axXlab = "Time (s)";
    g.axY0lab = "Drift (µm)";
    g.Note0 = IntToStr(num);
    // Row 3, the per-frame object count, is drawn on the right axis.
    g.graphAttr[3].useY1 = true;
    dataReady = g.dataReady = true;
    FormResize(this);
}

// ---------------------------------------------------------------------------------------------
// Fused tracks

void TGraphForm::ShowFusedTracks() {
    TMainForm& m = *MainForm;
    TPxgraph& g = *Pxgraph;
    // Without a track table nothing is drawn and the previous view stays.
    if (!m.spot) return;
    // glidex::FusedPath writes X into row 0 and Y into row 1 and returns the point count.
    const int n = glidex::FusedPath(m.spot, m.objNum, data[0], data[1], kRowLen);
    // With fewer than three points the graph keeps its previous view, because the pair limits are
    // cleared only after this check.
    if (n < 3) {
        ShowMessage("Too short XY track");
        return;
    }
    ClearPairLimits(g);
    g.sizeX = kRowLen;
    g.firstXval = 0;
    g.lastXval = n;
    // One range covers both coordinates and is used for both axes, so X and Y share a scale.
    // Points with X 1 … 4 and Y 2 … 6 give -0 … 7 on both axes.
    const double hi = std::max(glidex::FindMax(n, data[0], -1e30), glidex::FindMax(n, data[1], -1e30));
    const double lo = std::min(glidex::FindMin(n, data[0], 1e30), glidex::FindMin(n, data[1], 1e30));
    const double span = hi - lo;
    g.firstXaxVal = g.firstY0axVal = lo - span / 5;
    g.lastXaxVal = g.lastY0axVal = hi + span / 5;
    SetRange(g.firstXaxVal, g.lastXaxVal, g.tickDistXax, 8, hi, g.lastXaxVal - g.firstXaxVal);
    SetRange(g.firstY0axVal, g.lastY0axVal, g.tickDistY0ax, 8, hi, g.lastY0axVal - g.firstY0axVal);
    g.numOfGraphs = 1;
    g.graphAttr[1].useY1 = false;
    g.axY0lab = "Y position (µm)";
    g.axXlab = "X position (µm)";
    dataReady = g.dataReady = true;
    FormPaint(this);
}
