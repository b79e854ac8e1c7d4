// Intensity, speed and angle distributions of the selected tracks, and the export of step speeds.
// Glue: the numbers come from stats/IntensVel (the means, deviations and histograms), these methods
// read the settings and put the results on the graphs.
#include "main.h"

#include "FileReplace.h"
#include "SysUtils.h"
#include "stats/Histogram.h"
#include "stats/IntensVel.h"
#include "stats/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// AngleDist passes this as the bin count to LastBinAbove, so the last bin it can report, and with
// it lastXval and the x axis, stays among the first kRowLen - 5 bins even when later bins hold
// counts.
constexpr int kAngleBarsEnd = TMainForm::kRowLen - 5;   // the angle histogram's last five bins get no bar

// Short converters for the graph notes: Num for fractional values, Whole for counts.
String Num(double v) { return FloatToStr(v); }
String Whole(long long v) { return IntToStr(v); }

}   // namespace

// ---------------------------------------------------------------------------------------------
// Intensity histograms

// Steps 5 to 8 shared by both intensity histograms: X values, last bin, graph fields, axes and the fit.
static void IntensityHistogramCurves(TMainForm* f, TPxgraph* graph, long long n, const char* countTitle) {
    const int nBins = TMainForm::kRowLen;
    // Row 0 gets the x value of every bin, spaced by intBin, for the full row length.
    glidex::BinXValues(f->data[0], nBins, f->intBin);
    // The last bin of row 1 that holds anything bounds the peak search, the points drawn and the x
    // axis, so empty bins past the data are not drawn.
    const int last = glidex::LastBinAbove(f->data[1], nBins, 0.0f, 0);
    const float highest = glidex::HighestBin(f->data[1], last);
    // lastBin is a shared field of the window, left at the last drawn bin of whichever view ran
    // last.
    f->lastBin = last;
    graph->axXlab = "Intensity (A.U.)";
    graph->axY0lab = f->ShowFreq->Checked ? "Frequency (%)" : countTitle;
    graph->graphAttr[1].grType = gtBar;
    graph->numOfGraphs = 3;
    // lastXval is a count of points, one past the last index; GaussFit reads it next, so it must
    // be set before the fit.
    graph->lastXval = last + 1;
    // The y axis gets 20% headroom over the tallest bar: a highest bin of 50 gives a top of 60.
    // The x axis ends at the start of the last filled bin.
    if (f->AutoScaling->Checked) f->SetAxis(graph, 0, float(f->intBin * last), 0, 1.2f * highest, 0, 1, 5);
    // The fit also reads intSD, so each caller must set intSD before calling this helper.
    f->GaussFit(graph, n);
}

void TMainForm::CalcIntensityDist(SPOT* tracks, TPxgraph* graph) {
    // The value buffer is allocated without throwing; on failure the view is refused instead of
    // drawn.
    std::unique_ptr<float[]> values(new (std::nothrow) float[glidex::kTableRecords]);
    if (!values) {
        RefuseView("Memory Allocation ERROR in CalcIntensDist", true);
        return;
    }
    // n is the number of selected tracks whose intensity was copied, capped at kTableRecords.
    const int n = glidex::SelectedValues(tracks, objNum, &SPOT::intens, values.get(), glidex::kTableRecords);
    // Distribution fills row 1 with bins of width intBin starting at 0, as percentages when
    // ShowFreq is checked; its return value becomes averInt, and the deviation below is taken
    // about it.
    averInt = Distribution(values.get(), data[1], float(intBin), 0, kRowLen, n, ShowFreq->Checked);
    intSD = glidex::SDAbout(values.get(), n, averInt);
    // The count title names objects because each selected track adds one value.
    IntensityHistogramCurves(this, graph, n, "Number of objects");
    // The note counts numOFgood objects, not n, and rounds every value to two decimals.
    graph->Note0 = "Aver. Intens=" + Num(Rounding(averInt, 2)) + "cnts,SD=" + Num(Rounding(intSD, 2)) + ", (" +
                   Whole(numOFgood) + " objects) " + " (GaussMax=" + Num(Rounding(gaussMax, 2)) + ")";
    // This runs after the fit has written its curve into data[2].
    CopyRows(graph, 3);
}

void TMainForm::CalcInstantIntensDist(SPOT* tracks, TPxgraph* graph) {
    // The end of the window is summed as long long so that startFrame plus minNumDataPoints cannot
    // overflow int; startFrame 100 with 10 points gives the span {100, 110}.
    const glidex::FrameSpan window{startFrame, (long long)startFrame + minNumDataPoints};
    // The window is passed only when 'Use Time Window' is checked; otherwise every point of the
    // selected tracks counts. Row 1 is filled here and n, mean and SD come back together.
    const glidex::PointIntensities p = glidex::PointIntensityHistogram(
        tracks, objNum, UseTimeWindow->Checked ? &window : nullptr, float(intBin), kRowLen, ShowFreq->Checked, data[1]);
    const long long n = p.n;
    averInt = p.mean;
    intSD = p.sd;
    // Each point of a track is one value here, so the title counts measurements rather than
    // objects.
    IntensityHistogramCurves(this, graph, n, "Number of measurements");
    // Mean and SD are cut to one decimal, not rounded: 12.37 shows as 12.3.
    graph->Note0 = "Aver. Intens=" + Num(std::trunc(averInt * 10) / 10) +
                   "cnts,SD=" + Num(std::trunc(intSD * 10) / 10) + ", (" + Whole(numOFgood) + " objects, " + Whole(n) +
                   " dataPoints) ";
    // In this view the Gauss maximum goes on the second note line.
    graph->Note1 = " (GaussMax=" + Num(Rounding(gaussMax, 2)) + ")";
    CopyRows(graph, 3);
}

void TMainForm::GaussFit(TPxgraph* graph, long long num) {
    // The area under the histogram sets the height of the fitted curve: in percent mode the bars
    // sum to 100, so the area is 100 * intBin; otherwise 200 values in bins of 5 give 1000.
    const double area = ShowFreq->Checked ? 100 * intBin : double(num) * intBin;
    // The number of bins fitted is whatever the caller last put into lastXval.
    const int bins = graph->lastXval;
    // The fitted curve goes into data[2]; the returned value is kept in gaussMax for the notes.
    gaussMax = glidex::FitGaussCentre(data[0], data[1], bins, bins, area, intSD, intBin, data[2], bins, kRowLen);
}

// ---------------------------------------------------------------------------------------------
// Intensity over time

void TMainForm::IntensVersTime(SPOT* tracks, TPxgraph* graph) {
    // Time0 passes the 'All Trajectories at 0 time' mark; the result holds a mean, standard error
    // and count for each frame bin.
    const glidex::BinnedMeans<double> m = glidex::IntensityPerFrame(tracks, objNum, Time0->Checked, kRowLen);
    const int last = glidex::LastBinAbove(m.count.data(), kRowLen, 1.0, 0);   // the last frame of two points or more
    lastBin = last;
    // All five rows are cleared so that bins past last, left by an earlier view, are not drawn.
    for (int r = 0; r < 5; ++r) std::fill(data[r], data[r] + kRowLen, 0.0f);
    // Only frames up to last get x values, spaced by dTime.
    glidex::BinXValues(data[0], last + 1, dTime);
    for (int k = 0; k <= last; ++k) {
        // The row layout matches ShowMeanOverTime: mean in row 2 as a line, standard error in row
        // 1, counts in row 3 on the right axis.
        data[2][k] = float(m.mean[std::size_t(k)]);
        data[1][k] = float(m.sem[std::size_t(k)]);
        data[3][k] = float(m.count[std::size_t(k)]);
    }
    // The x axis ends at dTime * last, and the highest mean and count scale the two y axes.
    ShowMeanOverTime(graph, last, float(dTime * last), glidex::HighestBin(data[2], last),
                     glidex::HighestBin(data[3], last), "AverDlat=" + Num(Rounding(averDlat, 3)) + "µm2/s",
                     "Average Intensity (c/p)");
}

// ---------------------------------------------------------------------------------------------
// Speed histograms

void TMainForm::AverVelDist(SPOT* tracks, TPxgraph* graph) {
    // Allocated without throwing; a failed allocation refuses the view.
    std::unique_ptr<float[]> values(new (std::nothrow) float[100020]);
    if (!values) {
        RefuseView("Can not allocated memory", true);
        return;
    }
    // The average speed of each selected track is one value.
    const int n = glidex::SelectedValues(tracks, objNum, &SPOT::vel, values.get(), glidex::kTableRecords);
    const float bin = float(velBin);
    // The histogram starts at an origin derived from the speeds and the bin width rather than at
    // 0, and the x values in row 0 start there too.
    const float origin = glidex::FloatingOriginOf(values.get(), n, bin);
    glidex::BinXValues(data[0], kRowLen, velBin, origin);
    const bool percent = ShowFreq->Checked;
    // m is Distribution's return value and is used as the mean both for the SD and in the note.
    const double m = Distribution(values.get(), data[1], bin, origin, kRowLen, n, percent);
    const int last = glidex::LastBinAbove(data[1], kRowLen, 0.0f, 0);
    const float highest = glidex::HighestBin(data[1], last);
    const float s = glidex::SDAboutInSingle(values.get(), n, m);
    // Same area rule as GaussFit, with velBin as the bin width.
    const double area = percent ? 100 * velBin : n * velBin;
    // The fitted curve goes into row 2, and the returned centre is shown as bestFit.
    const double best =
        glidex::FitGaussCentre(data[0], data[1], last + 1, last, area, s, velBin, data[2], last + 1, kRowLen);
    lastBin = last;
    CopyRows(graph, 5);
    graph->lastXval = last + 1;
    graph->firstXval = 0;
    graph->Note0 = "AverVel=" + Num(Rounding(m, 3)) + "µm (SD=" + Num(Rounding(s, 3)) + ")" +
                   ", bestFit=" + Num(Rounding(best, 3)) + "um" + ", VelStep=" + Whole(velStep);
    graph->Note1 = "";
    graph->graphAttr[2].grType = gtLine;
    graph->graphAttr[1].grType = gtBar;
    graph->graphAttr[4].useY1 = true;
    // Two curves are drawn: the bars of row 1 and the fitted line of row 2.
    graph->numOfGraphs = 2;
    for (int c = 1; c <= 3; ++c) graph->graphAttr[c].useY1 = false;
    graph->axY0lab = percent ? "Frequency (%)" : "Number of Objects";
    graph->axXlab = "Velocity (µm/" + timeUnit + ")";
    // The x axis runs from the origin to the x value of the last filled bin.
    if (AutoScaling->Checked) SetAxis(graph, origin, data[0][last], 0, 1.2f * highest, 0, 1, 5);
}

glidex::HistogramAccumulator TMainForm::StepSpeedHistogram(SPOT* tracks, float& origin, FILE* out) {
    glidex::StepSpeedRule rule;
    rule.velStep = velStep;
    // dt is the time across one step of velStep frames: dTime 0.03 with velStep 3 and timeMult 1
    // gives 0.09.
    rule.dt = dTime * velStep * timeMult;
    rule.independentPairs = IndependentPairs->Checked;
    rule.signedX = AbsoluteXspeed->Checked;
    const float bin = float(velBin);
    // origin is an output: callers need it afterwards to lay out the x values of the bins.
    origin = glidex::StepSpeedOrigin(tracks, objNum, rule, bin);
    // Without a file only the histogram is built, in whatever order the accumulator takes the
    // steps.
    if (!out) return glidex::StepSpeedHistogram(tracks, objNum, rule, bin, origin, kRowLen);
    // The export writes every step in track order: Dlat and speed, cut to 3 decimals with independent
    // pairs, else rounded.
    const bool cut = IndependentPairs->Checked;
    // The callback runs once per counted step, so a track's Dlat is written again on each of its
    // step lines.
    return glidex::StepSpeedHistogramInOrder(tracks, objNum, rule, bin, origin, kRowLen, [&](const SPOT& t, float v) {
        const double d = cut ? glidex::CutTo3(t.Dlat) : Rounding(t.Dlat, 3);
        const double s = cut ? glidex::CutTo3(v) : Rounding(v, 3);
        // %.15g keeps enough digits that the cut or rounded value is written as it stands.
        std::fprintf(out, "%.15g\t%.15g\n", d, s);
    });
}

double TMainForm::MeanStepSpeed(SPOT* tracks) {
    // origin is scratch here; only the mean of the accumulated speeds is kept.
    float origin = 0;
    return StepSpeedHistogram(tracks, origin, nullptr).Mean();
}

void TMainForm::InstVelocityDist(SPOT* tracks, TPxgraph* graph) {
    float origin = 0;
    const glidex::HistogramAccumulator acc =
        StepSpeedHistogram(tracks, origin, save_InstVel_Dlat_data ? outfile : nullptr);
    // Finish fills row 1, as percentages when ShowFreq is checked, and its return value becomes
    // averVel.
    averVel = acc.Finish(data[1], ShowFreq->Checked);
    const int last = glidex::LastBinAbove(data[1], kRowLen, 0.0f, 1);
    // The x values can be laid out only now, once the origin is known.
    glidex::BinXValues(data[0], kRowLen, velBin, origin);
    const float highest = glidex::HighestBin(data[1], last);
    lastBin = last;
    CopyRows(graph, 5);
    // The flag is cleared after one run so that no later redraw writes into the file.
    save_InstVel_Dlat_data = false;
    graph->lastXval = last + 1;
    graph->firstXval = 0;
    // The unit follows the 'Time in Minutes' mark.
    const String unit = TimeMinutes->Checked ? "µm/min" : "µm/s";
    graph->Note0 = "AverVel=" + Num(Rounding(averVel, 3)) + unit + ", VelStep=" + Whole(velStep);
    graph->axXlab = "Velocity(" + unit + ")";
    graph->Note1 = "";
    graph->graphAttr[1].grType = gtBar;
    graph->graphAttr[2].grType = gtVarVal;
    graph->axY0lab = ShowFreq->Checked ? "Frequency (%)" : "Frequency ";
    // Only the bars of row 1 are drawn.
    graph->numOfGraphs = 1;
    for (int c = 1; c <= 3; ++c) graph->graphAttr[c].useY1 = false;
    if (AutoScaling->Checked) SetAxis(graph, origin, data[0][last], 0, 1.2f * highest, 0, 1, 5);
}

void TMainForm::AngleDist(SPOT* tracks, TPxgraph* graph) {
    // Angle changes are binned with velBin as the bin width, starting at 0.
    const glidex::HistogramAccumulator acc = glidex::AngleChangeHistogram(
        glidex::HistogramAccumulator(float(velBin), 0, kRowLen), tracks, objNum, velStep, IndependentPairs->Checked);
    // The returned value is not used; only the bins in row 1 are needed.
    acc.Finish(data[1], ShowFreq->Checked);
    const int last = glidex::LastBinAbove(data[1], kAngleBarsEnd, 0.0f, 1);
    glidex::BinXValues(data[0], kRowLen, velBin);
    const float highest = glidex::HighestBin(data[1], last);
    lastBin = last;
    CopyRows(graph, 5);
    graph->lastXval = last + 1;
    graph->firstXval = 0;
    averVel = MeanStepSpeed(tracks);   // of the steps of these tracks, whatever view ran before
    graph->Note0 = "AverVel=" + Num(Rounding(averVel, 3)) + "µm/s";
    graph->Note1 = "";
    graph->axXlab = "AngleChange(rad)";
    graph->axY0lab = "Frequency ";
    graph->graphAttr[1].grType = gtBar;
    graph->graphAttr[2].grType = gtVarVal;
    graph->numOfGraphs = 5;
    for (int c = 1; c <= 3; ++c) graph->graphAttr[c].useY1 = false;
    if (AutoScaling->Checked) SetAxis(graph, 0, data[0][last], 0, 1.2f * highest, 0, 1, 5);
}

// ---------------------------------------------------------------------------------------------
// Speed over time and the two maps

void TMainForm::VelocityTime(SPOT* tracks, TPxgraph* graph) {
    // The per-frame speeds use the same step time as the step speed histogram, dTime * velStep *
    // timeMult.
    const glidex::SpeedsOverTime speeds =
        glidex::SpeedPerFrame(tracks, objNum, velStep, dTime * velStep * timeMult, Time0->Checked, kRowLen);
    const glidex::BinnedMeans<double>& m = speeds.perFrame;
    // last is the last frame bin holding at least one speed.
    const int last = glidex::LastBinAbove(m.count.data(), kRowLen, 0.0, 1);
    for (int r = 0; r < 3; ++r) std::fill(data[r], data[r] + kRowLen, 0.0f);
    glidex::BinXValues(data[0], last + 1, dTime * timeMult);
    for (int k = 0; k <= last; ++k) {
        // Row 1 is the mean speed per frame, drawn on the left axis; row 2 the count, drawn on the
        // right axis.
        data[1][k] = float(m.mean[std::size_t(k)]);
        data[2][k] = float(m.count[std::size_t(k)]);
    }
    const float topMean = glidex::HighestBin(data[1], last), topCount = glidex::HighestBin(data[2], last);
    lastBin = last;
    CopyRows(graph, 5);
    graph->lastXval = last + 1;
    graph->firstXval = 0;
    // The note gives the mean over all speeds, not the mean of the per-frame means.
    graph->Note0 = "AverVel=" + Num(Rounding(speeds.all.Mean(), 3)) + "µm/" + timeUnit + ", VelStep=" + Whole(velStep);
    graph->Note1 = "";
    graph->graphAttr[1].grType = gtLine;
    graph->graphAttr[2].grType = gtLine;
    graph->numOfGraphs = 2;
    graph->graphAttr[1].useY1 = false;
    graph->graphAttr[2].useY1 = true;
    graph->graphAttr[3].useY1 = false;
    graph->axY0lab = "Velocity (µm/" + timeUnit + ")";
    graph->axXlab = "Time (" + timeUnit + ")";
    graph->axY1lab = "Number of objects";
    if (AutoScaling->Checked) SetAxis(graph, 0, data[0][last], 0, 1.2f * topMean, 0, 1.2f * topCount, 5);
}

void TMainForm::CalcIntVelDist(SPOT* tracks, TPxgraph* graph) {
    for (int r = 0; r < 5; ++r) std::fill(data[r], data[r] + kRowLen, 0.0f);
    const glidex::SpeedsByIntensity byIntensity = glidex::SpeedPerIntensityBin(tracks, objNum, intBin, kRowLen);
    const glidex::BinnedMeans<double>& m = byIntensity.perBin;
    const float topInt = byIntensity.topIntensity;
    // The last bin follows from the brightest intensity: topInt 123 with intBin 5 gives 24.6, cut
    // to 24. Ranges past the row are clamped to kRowLen - 1, and a negative or NaN range falls to
    // 0.
    const double range = std::trunc(double(topInt) / intBin);
    const int last = range >= 0 && range < kRowLen ? int(range) : range >= kRowLen ? kRowLen - 1 : 0;
    glidex::BinXValues(data[0], last + 1, intBin);
    float topMeanErr = 0;
    for (int k = 0; k <= last; ++k) {
        data[2][k] = float(m.mean[std::size_t(k)]);
        data[1][k] = float(m.sem[std::size_t(k)]);
        data[3][k] = float(m.count[std::size_t(k)]);
        // The axis top follows mean plus standard error, so the error bars fit under it.
        topMeanErr = std::max(topMeanErr, data[2][k] + data[1][k]);
    }
    const float topCount = glidex::HighestBin(data[3], last);
    lastBin = last;
    CopyRows(graph, 5);
    graph->lastXval = last + 1;
    graph->firstXval = 0;
    // The x axis ends at the brightest intensity itself, not at the start of the last bin.
    if (AutoScaling->Checked) SetAxis(graph, 0, topInt, 0, 1.2f * topMeanErr, 0, 1.2f * topCount, 5);
    graph->axY0lab = "Velocity (µm/" + timeUnit + ")";
    graph->graphAttr[3].useY1 = true;
    graph->graphAttr[1].grType = gtVarVal;
    graph->axY1lab = "Number of objects";
    graph->axXlab = "Spot Intensity (A.U.)";
    graph->numOfGraphs = 3;
    // The note's mean comes from the step speeds of all selected tracks; the SD comes from the
    // speeds gathered per intensity bin.
    averVel = MeanStepSpeed(tracks);
    graph->Note0 = "Aver. Velocity=" + Num(Rounding(averVel, 3)) + "µm/" + timeUnit +
                   ", SD=" + Num(Rounding(byIntensity.speeds.SD(), 4));
}

void TMainForm::CalcIntInstVelDist(SPOT* tracks, TPxgraph* graph) {
    for (int r = 0; r < 5; ++r) std::fill(data[r], data[r] + kRowLen, 0.0f);
    // Speeds in µm/s whatever the time unit.
    const glidex::RatiosBySpeed ratios =
        glidex::RedRatioPerSpeedBin(tracks, objNum, velStep, dTime * velStep, velBin, kRowLen);
    const glidex::BinnedMeans<double>& m = ratios.perBin;
    // N counts the speeds that went into the bins; it decides below whether anything can be drawn.
    const long long N = ratios.speeds.Count();
    // last is the last speed bin holding any ratio.
    const int last = glidex::LastBinAbove(m.count.data(), kRowLen, 0.0, 0);
    glidex::BinXValues(data[0], last + 1, velBin);
    float topMean = 0;
    for (int k = 0; k <= last; ++k) {
        // Row 2 holds the mean ratio per speed bin and row 3 the count, drawn on the right axis.
        data[2][k] = float(m.mean[std::size_t(k)]);
        data[3][k] = float(m.count[std::size_t(k)]);
        topMean = std::max(topMean, data[2][k] + data[1][k]);
    }
    const float topCount = glidex::HighestBin(data[3], last);
    lastBin = last;
    CopyRows(graph, 5);
    graph->lastXval = last + 1;
    graph->firstXval = 0;
    if (AutoScaling->Checked) SetAxis(graph, 0, data[0][last], 0, 1.2f * topMean, 0, 1.2f * topCount, 5);
    graph->axXlab = "Velocity (µm/s)";
    graph->graphAttr[3].useY1 = true;
    graph->graphAttr[1].grType = gtVarVal;
    graph->axY1lab = "Number of measurments";
    graph->axY0lab = "Intensity Ratio (A.U.)";
    graph->numOfGraphs = 3;
    averVel = MeanStepSpeed(tracks);
    graph->Note0 = "Aver. Vel=" + Num(Rounding(averVel, 3)) + "µm/" + timeUnit +
                   ", SD=" + Num(Rounding(ratios.speeds.SD(), 3)) + ", N=" + Whole(N);
    // Without a single step there is nothing to draw (and no range for the axes); the note says what the
    // selected tracks lack.
    if (N == 0)
        RefuseView(ratios.redSteps > 0 ? "No step slower than 0.5 µm/s with a red intensity => nothing to show"
                   : dualsDone         ? "No red intensity in the selected tracks => nothing to show"
                                       : "No red intensity: click 'dual tracks' in 'Actions' first",
                   false);
}

// ---------------------------------------------------------------------------------------------
// Export of Dlat and step speeds

// The file is written under a temporary name and replaces the target only when complete.
void TMainForm::SaveDlatInstVelDataClick(TObject*) {
    // These dialog settings stay on the shared SaveDlg after this command.
    SaveDlg->Title = "Save Distributions as TXT";
    SaveDlg->Filter = "Data as TXT (for Excel) |*.txt";
    SaveDlg->DefaultExt = "txt";
    if (!SaveDlg->Execute()) return;
    px::FileReplacer out;
    // The target is not touched until Commit; an open failure stops before anything is drawn.
    if (out.Open(SaveDlg->FileName) != px::ReplaceStatus::Ok) {
        ShowMessage("File Writing Error");
        return;
    }
    // InstVelocityDist reads outfile and the flag to take the exporting path; both are reset after
    // the view command so later draws write nothing.
    outfile = out.File();
    save_InstVel_Dlat_data = true;
    R_ShowInstantVelClick(this);
    save_InstVel_Dlat_data = false;
    outfile = nullptr;
    // Commit is what puts the written file in place of the target; on failure only a message is
    // shown.
    if (out.Commit() != px::ReplaceStatus::Ok) ShowMessage("File Writing Error");
}

// Shared layout of the time-course views: row 1 as variable values, row 2 as the mean line, row 3
// as counts on the right axis, with 20% headroom on both y axes.
void TMainForm::ShowMeanOverTime(TPxgraph* graph, int last, float xLast, float topMean, float topCount,
                                 const String& note0, const String& yLabel) {
    CopyRows(graph, 5);
    graph->firstXval = 0;
    graph->lastXval = last + 1;
    graph->Note0 = note0;
    graph->Note1 = "";
    graph->graphAttr[2].grType = gtLine;
    graph->graphAttr[1].grType = gtVarVal;
    graph->numOfGraphs = 3;
    graph->graphAttr[1].useY1 = false;
    graph->graphAttr[2].useY1 = false;
    graph->graphAttr[3].useY1 = true;
    graph->axY0lab = yLabel;
    graph->axXlab = "Time (s)";
    graph->axY1lab = "Number of Objects";
    if (AutoScaling->Checked) SetAxis(graph, 0, xLast, 0, 1.2f * topMean, 0, 1.2f * topCount, 5);
}
