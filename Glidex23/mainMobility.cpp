// Mobility analyses of the main window: Dlat over intensity and length, the MSD slope histogram, Dlat
// over the time of the record, the farthest-distance histogram and the distance from the first point
// over time. Glue: the numbers come from stats/.
#include "main.h"

#include "SysUtils.h"
#include "stats/Histogram.h"
#include "stats/Mobility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

// ---------------------------------------------------------------------------------------------
// Mean Dlat per bin of intensity or length

static void MeanMap(TMainForm& f, SPOT* tracks, TPxgraph* graph, bool byIntensity) {
    // Fills rows 0 to 4 of the shared data matrix and copies all five into the graph.
    // glidex::MeanDlatPerBin does the binning. With byIntensity the bins are f.intBin wide in
    // intensity; otherwise there is one bin per track length in points.
    auto& data = f.data;
    for (int r = 0; r < 5; ++r) std::fill(data[r], data[r] + TMainForm::kRowLen, 0.0f);
    const glidex::DlatPerBin m = glidex::MeanDlatPerBin(tracks, f.objNum, byIntensity, f.intBin);
    const float maxIntens = m.topIntensity;
    const int maxLen = m.longest;
    int lastBin;
    if (byIntensity) {
        const double q = maxIntens / f.intBin;
        // The top intensity in bins is clamped to 0..9999. A negative or NaN quotient fails both
        // comparisons and gives 0. Example: maxIntens 2500 and intBin 100 give q = 25, so lastBin
        // is 25 and there are 26 bins from 0.
        lastBin = q >= 0 && q < 9999 ? int(q) : q >= 9999 ? 9999 : 0;
    } else {
        // The longest track caps at 9999, as the intensity case does.
        lastBin = std::min(maxLen, 9999);
    }
    // Sets x values for bins 0..lastBin, stepping by intBin by intensity or by one point by
    // length.
    glidex::BinXValues(data[0], lastBin + 1, byIntensity ? f.intBin : 1.0);
    // Row 1 holds the SEM, row 2 the mean Dlat and row 3 the object count. The curve attributes
    // set below refer to these rows.
    for (int k = 0; k <= lastBin; ++k) {
        data[1][k] = m.bins.sem[std::size_t(k)];
        data[2][k] = m.bins.mean[std::size_t(k)];
        data[3][k] = m.bins.count[std::size_t(k)];
    }
    // The largest mean and count up to lastBin scale the two y axes with 20% headroom.
    const float maxMean = glidex::HighestBin(data[2], lastBin), maxCount = glidex::HighestBin(data[3], lastBin);
    // Rows are copied before the axes and labels are set; row 4 stays zero.
    f.CopyRows(graph, 5);
    graph->firstXval = 0;
    graph->lastXval = lastBin + 1;
    if (f.AutoScaling->Checked) {
        // By intensity the x axis ends at the top intensity itself, not at a bin edge. By length
        // it ends at lastBin + 1 points.
        const float xLast = byIntensity ? maxIntens : float(lastBin + 1);
        f.SetAxis(graph, 0, xLast, 0, 1.2f * maxMean, 0, 1.2f * maxCount, 5);
    }
    graph->axY0lab = "Mobility (" + f.DlatUnit + ")";
    // Curve 3, the counts, goes on the right axis, which is labelled as a number of objects.
    graph->graphAttr[3].useY1 = true;
    graph->graphAttr[1].grType = gtVarVal;
    graph->axY1lab = "Number of objects";
    graph->axXlab = byIntensity ? "Spot Intensity (A.U.)" : "Track Length (points)";
    // The intensity view draws three curves and the length view five, though five rows are copied
    // in both.
    graph->numOfGraphs = byIntensity ? 3 : 5;
    // The SD is rounded to four places in the intensity view and three in the length view.
    graph->Note0 = "Aver. Dlat=" + FloatToStr(TMainForm::Rounding(f.averDlat, 3)) + f.DlatUnit +
                   ", SD=" + FloatToStr(TMainForm::Rounding(f.DlatSD, byIntensity ? 4 : 3));
}

// Both views share MeanMap and differ only in the binning variable.
void TMainForm::CalcIntMobDist(SPOT* tracks, TPxgraph* graph) { MeanMap(*this, tracks, graph, true); }
void TMainForm::CalcMobLenDist(SPOT* tracks, TPxgraph* graph) { MeanMap(*this, tracks, graph, false); }

// ---------------------------------------------------------------------------------------------
// Slope of ln MSD over ln lag time

void TMainForm::CalcMobSlopeDist(SPOT* tracks, TPxgraph* graph) {
    // The histogram spans a whole data row.
    constexpr int kBins = kRowLen;
    // The track count handed to MsdSlopesOfSelected is capped at kTableRecords, the size of this
    // buffer.
    std::unique_ptr<float[]> slopes(new (std::nothrow) float[glidex::kTableRecords]);
    if (!slopes) {
        // Records a refusal, so RunView draws empty axes with this note under them, and shows a
        // message.
        RefuseView("Memory Allocation ERROR in Mobility Slope Dist", true);
        return;
    }
    int n = 0;
    for (double slope :
         glidex::MsdSlopesOfSelected(tracks, std::min(objNum, glidex::kTableRecords), MeasureSettings())) {
        slopes[std::size_t(n++)] = float(slope);
        // linRegSlope is left at the last slope of the loop. It stays unchanged when no slope is
        // returned.
        linRegSlope = slope;
    }
    const bool percent = ShowFreq->Checked;
    // Histograms the n slopes into row 1 with DlatBin-wide bins from 0, in percent when ShowFreq
    // is checked. The return value is shown as the average slope.
    const double mean = Distribution(slopes.get(), data[1], float(DlatBin), 0, kBins, n, percent);
    glidex::BinXValues(data[0], kBins, DlatBin);
    // Curve 2 lies on zero.
    std::fill(data[2], data[2] + kBins, 0.0f);
    const int last = glidex::LastBinAbove(data[1], kBins, 0.0f, 0);
    const float largest = glidex::HighestBin(data[1], last);
    // Must precede CopyRows, because in outline mode it rewrites rows 0 and 1 in place.
    const float lastX = BarsOrOutline(graph, last, DlatBin);
    // Only rows 0 to 2 are copied; RunView clears the rows above, except a remembered kept row.
    CopyRows(graph, 2);
    graph->firstXval = 0;
    graph->numOfGraphs = 3;
    // The x axis ends one bin past the returned x.
    if (AutoScaling->Checked) SetAxis(graph, 0, float(lastX + DlatBin), 0, 1.2f * largest, 0, 1, 5);
    graph->axY0lab = percent ? "Frequency (%)" : "Number of objects";
    graph->axXlab = "Slope";
    graph->Note0 = "Aver. Slope=" + FloatToStr(Rounding(mean, 3));
}

// ---------------------------------------------------------------------------------------------
// Mean local mobility over the time of the record

void TMainForm::DlatVersTime(SPOT* tracks, TPxgraph* graph) {
    // The negated test also refuses when either value is NaN. At least four dTime intervals are
    // needed. Example: maxTimeSec 10 and dTime 2 pass, since 10 >= 8.
    if (!(maxTimeSec >= 4 * dTime)) {
        RefuseView("Record Time is too short for dTime => Aborting", true);
        return;
    }
    // Caps the record at 100000 intervals, which bounds T and the three buffers below.
    if (maxTimeSec > 100000 * dTime) {
        RefuseView("dTime is too short for Record Time => Aborting", true);
        return;
    }
    const int T = glidex::MobilityFrames(maxTimeSec, dTime);
    // Each buffer holds T intervals plus five spare floats.
    std::unique_ptr<float[]> mean(new (std::nothrow) float[std::size_t(T) + 5]);
    std::unique_ptr<float[]> sem(new (std::nothrow) float[std::size_t(T) + 5]);
    std::unique_ptr<float[]> cnt(new (std::nothrow) float[std::size_t(T) + 5]);
    if (!mean || !sem || !cnt) {
        RefuseView("Can not allocate memory", true);
        return;
    }
    const glidex::MobilityOverTime r =
        glidex::MeanMobilityPerInterval(tracks, objNum, dTime, T, mean.get(), sem.get(), cnt.get());
    // The last interval is clamped so the copies below stay within one row.
    const int last = std::min(r.lastBin, kRowLen - 1);
    for (int row = 0; row < 5; ++row) std::fill(data[row], data[row] + kRowLen, 0.0f);
    glidex::BinXValues(data[0], last + 1, dTime);
    // The row layout matches MeanMap: row 1 SEM, row 2 mean, row 3 count.
    std::copy_n(sem.get(), last + 1, data[1]);
    std::copy_n(mean.get(), last + 1, data[2]);
    std::copy_n(cnt.get(), last + 1, data[3]);
    ShowMeanOverTime(graph, last, data[0][last], glidex::HighestBin(data[2], last), glidex::HighestBin(data[3], last),
                     "AverDlat=" + FloatToStr(Rounding(averDlat, 3)) + "µm2/s", "Average Dlat (µm2/s)");
}

// ---------------------------------------------------------------------------------------------
// Farthest distance from the first point; distance from the first point over time

double TMainForm::CalcTau(float* x, float* y, float* fit, int n) { return glidex::ExpDecayTau(x, y, fit, n); }

void TMainForm::CalcAbsTrackLenDistr(SPOT* tracks, TPxgraph* graph) {
    constexpr int kBins = kRowLen;
    // The capacity is passed on, so at most 100020 distances are written.
    std::unique_ptr<float[]> values(new (std::nothrow) float[100020]);
    if (!values) {
        RefuseView("Can not allocate memory", true);
        return;
    }
    // n is the number of distances written, one per selected track.
    const int n = glidex::FarthestFromStartOfSelected_um(tracks, objNum, values.get(), 100020);
    for (int r = 0; r < 5; ++r) std::fill(data[r], data[r] + kRowLen, 0.0f);
    glidex::BinXValues(data[0], kBins, velBin);
    const bool percent = ShowFreq->Checked;
    const double mean = Distribution(values.get(), data[1], float(velBin), 0, kBins, n, percent);
    const int last = glidex::LastBinAbove(data[1], kBins, 0.0f, 0);
    const float highest = glidex::HighestBin(data[1], last);
    // Fits an exponential decay to the histogram over bins 0..last and writes the fit into row 3.
    // Tau is in µm, and the off-rate is printed only for a positive tau.
    const double tau = CalcTau(data[0], data[1], data[3], last);
    CopyRows(graph, 5);
    graph->firstXval = 0;
    graph->lastXval = last + 1;
    graph->numOfGraphs = 3;
    graph->graphAttr[1].grType = gtBar;
    graph->graphAttr[2].grType = gtLine;
    // All three curves use the left axis.
    for (int c = 1; c <= 3; ++c) graph->graphAttr[c].useY1 = false;
    graph->axXlab = "Absolute Distance (µm)";
    graph->axY0lab = percent ? "Frequency (%)" : "Number of Objects";
    String note = "AverDist=" + FloatToStr(Rounding(mean, 3)) + "µm, Tau=" + FloatToStr(Rounding(tau, 3)) + "µm";
    if (tau > 0) note += ", offRate=" + FloatToStr(Rounding(1 / tau, 3)) + "/µm";
    graph->Note0 = note;
    // Clears the selection note that CalcDist put in Note1 before the run.
    graph->Note1 = "";
    // The x axis ends at the x of the last occupied bin.
    if (AutoScaling->Checked) SetAxis(graph, 0, data[0][last], 0, 1.2f * highest, 0, 1, 5);
}

void TMainForm::DistanceFromOrigin(SPOT* tracks, TPxgraph* graph) {
    constexpr std::size_t kLen = 10005;
    std::unique_ptr<float[]> mean(new (std::nothrow) float[kLen]);
    std::unique_ptr<float[]> sd(new (std::nothrow) float[kLen]);
    // cnt has one slot more than mean and sd.
    std::unique_ptr<float[]> cnt(new (std::nothrow) float[kLen + 1]);
    if (!mean || !sd || !cnt) {
        ShowMessage("Can not allocate memory for MSD data");
        Close();
        return;
    }
    const int K = glidex::MeanDistanceFromStart_um(tracks, objNum, mean.get(), sd.get(), cnt.get()).K;
    // Each lag is dTime * timeMult long, the same step CalcAverMSD uses.
    const double lagTime = dTime * timeMult;
    const double D = glidex::FitDlatToDistance(mean.get(), cnt.get(), K, lagTime, averDlat);
    // Six rows are cleared because row 5 receives the tau fit.
    for (int r = 0; r < 6; ++r) std::fill(data[r], data[r] + kRowLen, 0.0f);
    glidex::BinXValues(data[0], K, lagTime);   // lag 0 stays at 0
    if (K > 1) {
        // Lag 0 is skipped: K - 1 values go in from index 1, and index 0 of rows 2 and 4 stays 0.
        std::copy_n(mean.get() + 1, K - 1, data[2] + 1);
        std::copy_n(cnt.get() + 1, K - 1, data[4] + 1);
    }
    // Row 1 gets the SEM per lag from sd and cnt; row 3 gets the distance expected from the fitted
    // D.
    glidex::SemPerLag(sd.get(), cnt.get(), 1, K, data[1]);
    glidex::DiffusionDistancePerLag_um(D, lagTime, 1, K, data[3]);
    const float mMax = glidex::HighestBin(data[2], K - 1);
    const bool percent = ShowFreq->Checked;
    // Counts become a percentage of the count at lag 1. Example: cnt[1] 200 and cnt[3] 50 give 25.
    if (percent && K > 0)
        for (int k = 0; k < K; ++k) data[4][k] = float(cnt[k] * 100.0 / cnt[1]);
    // Tau is fitted to the counts over time, so it is in seconds; the fit goes into row 5.
    const double tau = CalcTau(data[0], data[4], data[5], K);
    CopyRows(graph, 6);
    graph->firstXval = 0;
    graph->lastXval = K;
    graph->numOfGraphs = 5;
    graph->graphAttr[1].grType = gtVarVal;
    graph->graphAttr[2].grType = gtLineDot;
    for (int c = 1; c <= 3; ++c) graph->graphAttr[c].useY1 = false;
    graph->graphAttr[4].grType = gtDot;
    graph->graphAttr[5].grType = gtLine;
    // Curves 4 (counts) and 5 (their fit) go on the right axis and are forced visible.
    for (int c = 4; c <= 5; ++c) {
        graph->graphAttr[c].useY1 = true;
        graph->graphAttr[c].show = true;
    }
    graph->axXlab = "Time (" + timeUnit + ")";
    graph->axY0lab = "Aver. Displacement (µm)";
    graph->axY1lab = percent ? "Number of objects (%)" : "Number of objects";
    graph->Note0 = "AverDlat=" + FloatToStr(Rounding(averDlat, 4)) + "µm2/s" +
                   ",Fitted Dlat=" + FloatToStr(Rounding(D, 4)) + "µm2/s";
    String note1 = "Tau=" + FloatToStr(Rounding(tau, 3)) + "s";
    if (tau > 0) note1 += ", offRate=" + FloatToStr(Rounding(1 / tau, 3)) + "/s";
    graph->Note1 = note1;
    if (AutoScaling->Checked) {
        // Right axis on the count at lag 3; at lag 1 when fewer lags exist, 0 .. 1 without any lag.
        const float countTop = K >= 4 ? data[4][3] : K >= 2 ? data[4][1] : 0.75f;
        // Dividing by 3/4 leaves a third of headroom: a count of 60 gives a top of 80. The x axis
        // ends at K lag times.
        SetAxis(graph, 0, float(K * lagTime), 0, 1.2f * mMax, 0, countTop * 4 / 3, 5);
    }
}
