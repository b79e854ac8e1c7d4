// Track selection, the analyses of the two graphs and the commands that rerun them. Glue: the numbers
// come from stats/ and measures/.
#include "main.h"

#include "SysUtils.h"
#include "measures/KeptMsdOps.h"
#include "stats/Histogram.h"
#include "stats/Mobility.h"
#include "stats/MsdCurve.h"
#include "stats/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

using M = TMainForm;
using Item = TMenuItem* M::*;
using Routine = void (M::*)(SPOT*, TPxgraph*);

// Values index the per-side arrays shownView_, viewBase_, keptRowRemembered_ and keptRowFromView_:
// 0 for the left graph, 1 for the right.
enum Side { kLeft, kRight };

// Analysis menus: item -> the menu's caption after the choice and the routine the hub calls.
struct AnalysisRow {
    // side picks the graph and the caption menu.
    Side side;
    // item is a member pointer to the menu item whose check selects this row.
    Item item;
    // menuCaption becomes the caption of LeftMenu or Right once the item is chosen.
    const char* menuCaption;
    Routine routine;
};

// CalcDist runs the first row of a side whose item is checked, so row order decides between
// checked items. A row's address serves as the view's identity in RunView, so the same routine on
// the two sides counts as two views.
const AnalysisRow kAnalyses[] = {
    {kLeft, &M::L_ShowIntens, "Left-IntensityDistr", &M::CalcIntensityDist},
    {kLeft, &M::L_ShowDlat, "Left-D_lat", &M::CalcDlatDist},
    {kLeft, &M::L_ShowMSD, "Left-MSD-dT", &M::CalcAverMSD},
    {kLeft, &M::L_ShowDlatLenDistr, "Left-Len-Dlat", &M::CalcMobLenDist},
    {kLeft, &M::L_ShowIntMobDistr, "Left-Int-Mob", &M::CalcIntMobDist},
    {kLeft, &M::L_ShowIntVelDistr, "Left-Int-Vel", &M::CalcIntVelDist},
    {kLeft, &M::L_ShowAngleDistr, "Left-Angle Distr.", &M::AngleDist},
    {kLeft, &M::L_ShowAbsTrackLenDistr, "Left-Abs. Track Len", &M::CalcAbsTrackLenDistr},
    {kLeft, &M::L_ShowInstantVel, "Left-InstVel", &M::InstVelocityDist},
    {kLeft, &M::L_ShowInstIntens, "Left-InstIntensDist", &M::CalcInstantIntensDist},
    {kLeft, &M::L_MobilitySlopeDist, "Left-MobSlopeDist", &M::CalcMobSlopeDist},
    {kRight, &M::R_ShowIntens, "Right-Intensity-Distr", &M::CalcIntensityDist},
    {kRight, &M::R_ShowDlat, "Right-D_lat", &M::CalcDlatDist},
    {kRight, &M::R_ShowMSD, "Right-MSD-dT", &M::CalcAverMSD},
    {kRight, &M::R_ShowRMSD, "Right-Distance-Tm", &M::DistanceFromOrigin},
    {kRight, &M::R_ShowVelDist, "Right-Velocity_Distr", &M::AverVelDist},
    {kRight, &M::R_ShowInstantVel, "Right-InstVel", &M::InstVelocityDist},
    {kRight, &M::R_Intensity_InstantVel, "R-Intens-InstVel", &M::CalcIntInstVelDist},
    {kRight, &M::R_ShowTimeCourse, "Right-Intens-Time", &M::IntensVersTime},
    {kRight, &M::R_ShowVelocityTime, "Right-Velocity-Time", &M::VelocityTime},
    {kRight, &M::R_ShowDlatVerTime, "Right-Dlat-Time", &M::DlatVersTime},
    {kRight, &M::R_DistanceToNeighbDistrib, "Right-Dist To Neighb.", &M::DistanceToNeighbDist},
    {kRight, &M::R_ShowStepDistr, "Right-Step_Distr", &M::CalcStepDist},
};

// Radio groups of track filters: item -> the group menu and its caption after the choice.
struct FilterRow {
    // item is the clicked radio item; group is the parent menu that gets groupCaption.
    Item item;
    Item group;
    const char* groupCaption;
};

// Four groups of three: length, intensity, Dlat and velocity.
const FilterRow kFilterGroups[] = {
    {&M::ShowAll, &M::LenSet, "LenSet(All)"},
    {&M::ShowShort, &M::LenSet, "LenSet(Short)"},
    {&M::ShowLong, &M::LenSet, "LenSet(Long)"},
    {&M::All_Int, &M::intThreshold, "Intens(All)"},
    {&M::WeakInt, &M::intThreshold, "Intens(Weak)"},
    {&M::BrightInt, &M::intThreshold, "Intens(Bright)"},
    {&M::SelectAllDlat, &M::DlatSetting, "DlatSet(All)"},
    {&M::SelectLowDlat, &M::DlatSetting, "DlatSet(Low)"},
    {&M::SelectHighDlat, &M::DlatSetting, "DlatSet(High)"},
    {&M::AllVelocities, &M::VelSet, "VelSet(All)"},
    {&M::LowVelocities, &M::VelSet, "VelSet(Low)"},
    {&M::HighVelocities, &M::VelSet, "VelSet(High)"},
};

void Toggle(TMenuItem* item) { item->Checked = !item->Checked; }

}   // namespace

// ---------------------------------------------------------------------------------------------
// The hub

void TMainForm::CalcDist(SPOT* tracks) {
    // Stop and fast-movement marks are refreshed per track before the selection, whose filters
    // include these flags.
    if (StoppingSpots->Checked) CheckForStops();
    if (FastMovingSpots->Checked || SlowMovingSpots->Checked || NonStopSpots->Checked) CheckForFastSpots();
    // With fewer than three tracks selected, neither analysis runs. The right graph gets a tiny
    // axis and a note, and dataReady is left as it was.
    if (CheckGoodSpots() < 3) {
        SetAxis(RightGraph, 0, 0.001f, 0, 0.001f, 0, 1, 1);
        RightGraph->Note0 = "Too few objects selected";
        FormPaint(this);
        return;
    }
    String note = IntToStr(numOFgood) + " from (" + IntToStr(objNum) + " obj) ";
    // The threshold is truncated to three decimals. The extra 0.00001 keeps a value such as 0.123
    // from dropping to 0.122 through float error. Example: 0.12345 shows as 0.123.
    if (!SelectAllDlat->Checked)
        note += "Dlat-Thr=" + FloatToStr(std::trunc(DlatSet * 1000.00001) * 0.001) + DlatUnit + ", ";
    if (!All_Int->Checked) note += ", Int-Thr=" + FloatToStr(intThresh);
    if (!ShowAll->Checked) note += ", Len-Thr=" + IntToStr(pointThresh);
    if (!AllVelocities->Checked) note += ", Vel-Thr=" + FloatToStr(velThresh);
    RightGraph->Note1 = note;
    LeftGraph->Note1 = note;

    // Runs only the first checked analysis of the given side.
    auto run = [&](Side side) {
        for (const AnalysisRow& r : kAnalyses)
            if (r.side == side && (this->*r.item)->Checked) {
                RunView(&r, r.routine, tracks, side);
                return;
            }
    };
    // Restores a caption that ShowInCaption changed during the previous run.
    RestoreCaption();
    run(kLeft);
    // The right graph's curve 3 starts each run with last 0; CalcAverMSD sets it to the end of the
    // fit.
    RightGraph->graphAttr[3].last = 0;
    run(kRight);
    // Both graphs are marked ready only after both runs, then the window repaints.
    dataReady = true;
    RightGraph->dataReady = true;
    FormPaint(this);
}

// The kept row of "Remember Graph": row 3 of the left graph, row 5 of the right one.
static int KeptRow(int side) { return side == kLeft ? 3 : 5; }

void TMainForm::RunView(const void* view, Routine routine, SPOT* tracks, int side) {
    TPxgraph* g = side == kLeft ? LeftGraph : RightGraph;
    // Curve attributes are reset only when the view changes, so changes made while one view stays
    // shown survive reruns.
    if (view != shownView_[side]) {
        ResetView(g, side);
        shownView_[side] = view;
    }
    // Each routine starts from zeroed data and a zero row count that CopyRows raises.
    for (auto& row : data) std::fill(std::begin(row), std::end(row), 0.0f);
    rowsCopied_ = 0;
    // Only a refusal made during this run blanks the graph.
    refusal_.clear();
    (this->*routine)(tracks, g);

    // Rows the view left: cleared, but for a remembered curve in the kept row.
    const int kept = KeptRow(side);
    // A view that copied past the kept row has overwritten it, so any remembered curve is gone.
    // Example: CalcAverMSD copies 5 rows past left row 3 and sets both flags, while CalcDlatDist
    // copies 3 and leaves row 3 alone.
    if (rowsCopied_ > kept) {
        keptRowFromView_[side] = true;
        keptRowRemembered_[side] = false;
    }
    // Clears the rows the view left. The kept row is skipped while it holds a remembered curve. If
    // it held the previous view's data, it is cleared once and the flag dropped.
    for (int r = rowsCopied_; r < kRows; ++r) {
        if (r == kept && !keptRowFromView_[side]) continue;
        std::fill_n(GraphRow(g, r), kRowLen, 0.0f);
        if (r == kept) keptRowFromView_[side] = false;
    }
    // A remembered curve is redrawn whichever view is shown.
    if (keptRowRemembered_[side]) g->graphAttr[kept].show = true;
    // A refused view gets empty 0..1 axes when autoscaling, with the refusal as Note0.
    if (!refusal_.empty()) {   // empty axes, the refusal under them
        g->firstXval = 0;
        g->lastXval = 0;
        g->Note0 = refusal_;
        if (AutoScaling->Checked) SetAxis(g, 0, 1, 0, 1, 0, 1, 5);
    }
    // An axis without extent (all values alike) would keep the graph from drawing: one unit wide.
    auto mend = [](double& first, double& last, double& tick) {
        // Accepts only a finite range with first below last. Otherwise a non-finite start becomes
        // 0 and the range becomes one unit wide. Example: 2..2 becomes 2..3.
        if (std::isfinite(first) && std::isfinite(last) && first < last && std::isfinite(last - first)) return;
        if (!std::isfinite(first)) first = 0;
        last = first + 1;
        tick = TPxgraph::RoundTickDist(1, 5);
    };
    mend(g->firstXaxVal, g->lastXaxVal, g->tickDistXax);
    mend(g->firstY0axVal, g->lastY0axVal, g->tickDistY0ax);
    mend(g->firstY1axVal, g->lastY1axVal, g->tickDistY1ax);
}

// Restores curves 1 to 14 from the side's stored base. Note1, which CalcDist sets, is left as it
// is.
void TMainForm::ResetView(TPxgraph* g, int side) {
    const ViewBase& b = viewBase_[side];
    for (int k = 1; k < 15; ++k) {
        auto& a = g->graphAttr[k];
        const CurveBase& c = b.curves[k];
        a.show = c.show;
        a.useY1 = c.useY1;
        a.grType = c.grType;
        a.first = c.first;
        a.last = c.last;
        a.varValInd = c.varValInd;
    }
    g->firstXval = 0;
    g->axY1lab = b.axY1lab;
    g->Note0 = g->Note2 = "";
}

void TMainForm::CopyRows(TPxgraph* graph, int rows) {
    // Copies whole rows into the graph's rows 0..rows-1, never past kRows. rowsCopied_ keeps the
    // largest count over the calls of one run.
    for (int r = 0; r < rows && r < kRows; ++r) std::memcpy(GraphRow(graph, r), data[r], sizeof data[r]);
    rowsCopied_ = std::max(rowsCopied_, std::min(rows, int(kRows)));
}

// The note is kept for RunView; the message box is optional.
void TMainForm::RefuseView(const String& note, bool message) {
    refusal_ = note;
    if (message) ShowMessage(note);
}

void TMainForm::ShowInCaption(const String& text) {
    // Saves the caption only on the first call, so RestoreCaption brings back the one from before
    // any ShowInCaption.
    if (!captionSaved_) savedCaption_ = Caption;
    captionSaved_ = true;
    Caption = text;
}

void TMainForm::RestoreCaption() {
    if (captionSaved_) Caption = savedCaption_;
    captionSaved_ = false;
}

// Maps each menu check onto a selection filter and stores the selected count in numOFgood, which
// CalcAverMSD also reads. The count is 0 when there is no spot array. The status bar is rewritten
// on every call.
int TMainForm::CheckGoodSpots() {
    glidex::TrackFilters f;
    f.timeWindow = UseTimeWindow->Checked;
    f.lowDlat = SelectLowDlat->Checked;
    f.highDlat = SelectHighDlat->Checked;
    f.shortTracks = ShowShort->Checked;
    f.longTracks = ShowLong->Checked;
    f.weakInt = WeakInt->Checked;
    f.brightInt = BrightInt->Checked;
    f.lowVel = LowVelocities->Checked;
    f.highVel = HighVelocities->Checked;
    f.twoSteps = TwoStepsOnly->Checked;
    f.stopping = StoppingSpots->Checked;
    f.fastMoving = FastMovingSpots->Checked;
    f.slowMoving = SlowMovingSpots->Checked;
    f.nonStop = NonStopSpots->Checked;
    numOFgood = spot ? glidex::SelectTracks(spot, objNum, f, settings) : 0;
    StatBar->Panels->Items[0]->Text =
        IntToStr(objNum) + " objects (" + IntToStr(numOFgood) + " selected), IntThresh=" + FloatToStr(intThresh) +
        ", length=" + IntToStr(pointThresh) + " points" + ", velThresh=" + FloatToStr(velThresh);
    return numOFgood;
}

void TMainForm::CheckForStops() {
    const glidex::GlidexSettings& s = MeasureSettings();
    // Marks stops on each of the objNum tracks.
    for (int i = 0; i < objNum; ++i) glidex::FindStops(spot[i], s);
}

void TMainForm::CheckForFastSpots() {
    const glidex::GlidexSettings& s = MeasureSettings();
    for (int i = 0; i < objNum; ++i) glidex::FindFastMovement(spot[i], s);
}

// Appends one tag per checked option in a fixed order. Example: IndependentPairs and StoppingSpots
// checked give "FILTER(IP)(St)".
void TMainForm::FilterCaps() {
    String c = "FILTER";
    const std::pair<TMenuItem*, const char*> tags[] = {
        {IndependentPairs, "(IP)"}, {AbsoluteXspeed, "(absX)"}, {TwoStepsOnly, "(2st)"}, {StoppingSpots, "(St)"},
        {FastMovingSpots, "(F+)"},  {SlowMovingSpots, "(S+)"},  {NonStopSpots, "(NS+)"},
    };
    for (const auto& [item, tag] : tags)
        if (item->Checked) c += tag;
    FILTER->Caption = c;
}

// ---------------------------------------------------------------------------------------------
// Histograms and axes

double TMainForm::Distribution(float* values, float* hist, float binSize, float origin, int nBins, int n,
                               bool percent) {
    // Callers use the return value as the mean of the n values.
    return glidex::Histogram(values, n, hist, binSize, origin, nBins, percent);
}

void TMainForm::SetAxis(TPxgraph* g, float xFirst, float xLast, float y0First, float y0Last, float y1First,
                        float y1Last, int nTicks) {
    g->firstXaxVal = xFirst;
    g->lastXaxVal = xLast;
    g->firstY0axVal = y0First;
    g->lastY0axVal = y0Last;
    g->firstY1axVal = y1First;
    g->lastY1axVal = y1Last;
    // Each tick distance comes from the span of its axis and nTicks.
    g->tickDistXax = TPxgraph::RoundTickDist(xLast - xFirst, nTicks);
    g->tickDistY0ax = TPxgraph::RoundTickDist(y0Last - y0First, nTicks);
    g->tickDistY1ax = TPxgraph::RoundTickDist(y1Last - y1First, nTicks);
}

// ---------------------------------------------------------------------------------------------
// Dlat distribution

void TMainForm::CalcDlatDist(SPOT* tracks, TPxgraph* graph) {
    // Writes averDlat and DlatSD, members that the notes of other views read. They hold whatever
    // this routine or CalcAverMSD stored last.
    constexpr int kBins = kRowLen;
    std::unique_ptr<float[]> values(new (std::nothrow) float[glidex::kTableRecords]);
    if (!values) {
        RefuseView("Memory Allocation ERROR in CalcDlatDist", true);
        return;
    }
    // Collects the Dlat of the selected tracks, at most kTableRecords values.
    const int n = glidex::SelectedValues(tracks, objNum, &SPOT::Dlat, values.get(), glidex::kTableRecords);
    const bool percent = ShowFreq->Checked;
    averDlat = Distribution(values.get(), data[1], float(DlatBin), 0, kBins, n, percent);
    // The SD is taken about the mean the histogram returned.
    DlatSD = glidex::SDAbout(values.get(), n, averDlat);

    glidex::BinXValues(data[0], kBins, DlatBin);
    const int last = glidex::LastBinAbove(data[1], kBins, 0.0f, 0);   // highest occupied bin
    const float largest = glidex::HighestBin(data[1], last);
    // Must precede CopyRows, since the outline rewrites rows 0 and 1.
    const float lastX = BarsOrOutline(graph, last, DlatBin);
    // Curve 2 lies on 0; curve 3 keeps a remembered curve on the left graph and lies on 0 on the right.
    std::fill(data[2], data[2] + kRowLen, 0.0f);
    // Rows 0 to 2 only; row 3 is not copied and so keeps a remembered curve.
    CopyRows(graph, 3);
    graph->numOfGraphs = 3;
    graph->firstXval = 0;
    if (AutoScaling->Checked) SetAxis(graph, 0, float(lastX + DlatBin), 0, 1.2f * largest, 0, 1, 5);
    graph->axY0lab = percent ? "Frequency (%)" : "Number of objects";
    graph->axXlab = "Dlat (" + DlatUnit + ")";
    graph->Note0 =
        "Aver. Dlat=" + FloatToStr(Rounding(averDlat, 3)) + DlatUnit + ", SD=" + FloatToStr(Rounding(DlatSD, 3));
}

// ---------------------------------------------------------------------------------------------
// Averaged MSD curve

void TMainForm::CalcAverMSD(SPOT* tracks, TPxgraph* graph) {
    // Zeroed first, so a failed allocation leaves both at 0.
    maxMSDlen = 0;
    averDlat = 0;
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[glidex::kTimeTable]);
    if (!buffer) {
        ShowMessage("Can not allocate memory for MSD data");
        // Unlike the other views, an allocation failure here closes the form instead of refusing
        // the view.
        Close();
        return;
    }
    const glidex::GlidexSettings& s = MeasureSettings();
    // Fills the member arrays msd, count, msdSD and Dlat with a lag step of dTime * timeMult.
    const glidex::MsdCurve c = glidex::AverageMsdCurve(tracks, objNum, numOFgood, s, float(dTime * timeMult), msd,
                                                       count, msdSD, Dlat, buffer.get());
    maxMSDlen = c.maxMSDlen;
    averDlat = c.averDlat;

    const bool percent = ShowFreq->Checked;
    float largest = 0;
    // Lags start at 1, and index 0 stays 0 from RunView's clear. Percent counts are relative to
    // lag 1: count[1] 200 and count[k] 50 give 25.
    for (int k = 1; k < maxMSDlen; ++k) {
        data[0][k] = float(k * dTime * timeMult);
        data[2][k] = msd[k];
        data[3][k] = 0;
        data[4][k] = percent ? float(count[k] * 100.0 / count[1]) : count[k];
        largest = std::max(largest, msd[k]);
    }
    glidex::SemPerLag(msdSD, count, 1, maxMSDlen, data[1]);
    const int fitTo = std::min(fitMSDupTo, maxMSDlen);
    // Fits rows 0 and 2 from lag 1, weighted by count, writes the fit into row 3 and returns the
    // noise. Example: fitMSDupTo 10 and maxMSDlen 30 fit 8 points. Fewer than 2 lags fit none.
    const float noise = LinRegWeight(&data[0][1], &data[2][1], &count[1], &data[3][1], std::max(fitTo - 2, 0));
    CopyRows(graph, 5);

    graph->numOfGraphs = 5;
    // Lag 0 is left out of the drawn range.
    graph->firstXval = 1;
    graph->lastXval = maxMSDlen;
    graph->graphAttr[1].grType = gtVarVal;
    graph->graphAttr[2].grType = gtLineDot;
    // The fit curve is drawn up to fitTo - 1, for example to lag 9 when fitTo is 10.
    graph->graphAttr[3].last = std::max(fitTo - 1, 0);
    for (int k = 1; k <= 3; ++k) graph->graphAttr[k].useY1 = false;
    graph->graphAttr[4].show = true;
    graph->graphAttr[4].useY1 = true;
    graph->axY0lab = "MSD (µm2)";
    graph->axXlab = "dT (" + timeUnit + ")";
    graph->axY1lab = percent ? "Number of objects (%)" : "Number of objects";
    // Fit is a quarter of linRegSlope, a member that CalcMobSlopeDist also writes.
    graph->Note0 = "AverDlat=" + FloatToStr(Rounding(averDlat, 4)) + DlatUnit +
                   ", Fit=" + FloatToStr(Rounding(0.25 * linRegSlope, 4)) + DlatUnit +
                   " noise=" + FloatToStr(Rounding(noise, 4)) + " µm2";
    if (AutoScaling->Checked) {
        // Right axis on the track count at lag 3; on lag 1 when the curve is shorter, 0 .. 1 without lags.
        const float countTop = maxMSDlen >= 4 ? data[4][3] : maxMSDlen >= 2 ? data[4][1] : 0.75f;
        // The x axis ends at maxMSDlen lag times.
        SetAxis(graph, 0, float(maxMSDlen * dTime * timeMult), 0, 1.2f * largest, 0, countTop * 4 / 3, 5);
    }
}

// ---------------------------------------------------------------------------------------------
// Menu commands

void TMainForm::ChooseAnalysis(TMenuItem* item) {
    // Checks the clicked item and sets its menu caption, then reruns both graphs.
    for (const AnalysisRow& r : kAnalyses)
        if (this->*r.item == item) {
            item->Checked = true;
            (r.side == kLeft ? LeftMenu : Right)->Caption = r.menuCaption;
        }
    CalcDist(spot);
}

// Checks the item and sets its group's caption, then reruns.
void TMainForm::ChooseFilter(TMenuItem* item) {
    for (const FilterRow& r : kFilterGroups)
        if (this->*r.item == item) {
            item->Checked = true;
            (this->*r.group)->Caption = r.groupCaption;
        }
    CalcDist(spot);
}

void TMainForm::L_ShowIntensClick(TObject*) { ChooseAnalysis(L_ShowIntens); }
void TMainForm::L_ShowDlatClick(TObject*) { ChooseAnalysis(L_ShowDlat); }
void TMainForm::L_ShowMSDClick(TObject*) { ChooseAnalysis(L_ShowMSD); }
void TMainForm::L_ShowDlatLenDistrClick(TObject*) { ChooseAnalysis(L_ShowDlatLenDistr); }
void TMainForm::L_ShowIntMobDistrClick(TObject*) { ChooseAnalysis(L_ShowIntMobDistr); }
void TMainForm::L_ShowIntVelDistrClick(TObject*) { ChooseAnalysis(L_ShowIntVelDistr); }
void TMainForm::L_ShowAngleDistrClick(TObject*) { ChooseAnalysis(L_ShowAngleDistr); }
void TMainForm::L_ShowAbsTrackLenDistrClick(TObject*) { ChooseAnalysis(L_ShowAbsTrackLenDistr); }
void TMainForm::L_ShowInstantVelClick(TObject*) { ChooseAnalysis(L_ShowInstantVel); }
void TMainForm::L_ShowInstIntensClick(TObject*) { ChooseAnalysis(L_ShowInstIntens); }
void TMainForm::L_MobilitySlopeDistClick(TObject*) { ChooseAnalysis(L_MobilitySlopeDist); }
void TMainForm::R_ShowIntensClick(TObject*) { ChooseAnalysis(R_ShowIntens); }
void TMainForm::R_ShowDlatClick(TObject*) { ChooseAnalysis(R_ShowDlat); }
void TMainForm::R_ShowMSDClick(TObject*) { ChooseAnalysis(R_ShowMSD); }
void TMainForm::R_ShowRMSDClick(TObject*) { ChooseAnalysis(R_ShowRMSD); }
void TMainForm::R_ShowVelDistClick(TObject*) { ChooseAnalysis(R_ShowVelDist); }
void TMainForm::R_ShowInstantVelClick(TObject*) { ChooseAnalysis(R_ShowInstantVel); }
void TMainForm::R_Intensity_InstantVelClick(TObject*) { ChooseAnalysis(R_Intensity_InstantVel); }
void TMainForm::R_ShowTimeCourseClick(TObject*) { ChooseAnalysis(R_ShowTimeCourse); }
void TMainForm::R_ShowVelocityTimeClick(TObject*) { ChooseAnalysis(R_ShowVelocityTime); }
void TMainForm::R_ShowDlatVerTimeClick(TObject*) { ChooseAnalysis(R_ShowDlatVerTime); }
void TMainForm::R_DistanceToNeighbDistribClick(TObject*) { ChooseAnalysis(R_DistanceToNeighbDistrib); }
void TMainForm::R_ShowStepDistrClick(TObject*) { ChooseAnalysis(R_ShowStepDistr); }

void TMainForm::AutoScalingClick(TObject*) {
    // With autoscaling off, no view calls SetAxis, so axes keep their last values.
    Toggle(AutoScaling);
    CalcDist(spot);
}

void TMainForm::ShowFreqClick(TObject*) {
    Toggle(ShowFreq);
    // The caption names the mode a further click switches to.
    ShowFreq->Caption = ShowFreq->Checked ? "ShowAbs" : "ShowFreq";
    CalcDist(spot);
}

// Track filters
void TMainForm::ShowAllClick(TObject*) { ChooseFilter(ShowAll); }
void TMainForm::ShowShortClick(TObject*) { ChooseFilter(ShowShort); }
void TMainForm::ShowLongClick(TObject*) { ChooseFilter(ShowLong); }
void TMainForm::All_IntClick(TObject*) { ChooseFilter(All_Int); }
void TMainForm::WeakIntClick(TObject*) { ChooseFilter(WeakInt); }
void TMainForm::BrightIntClick(TObject*) { ChooseFilter(BrightInt); }
void TMainForm::SelectAllDlatClick(TObject*) { ChooseFilter(SelectAllDlat); }
void TMainForm::SelectLowDlatClick(TObject*) { ChooseFilter(SelectLowDlat); }
void TMainForm::SelectHighDlatClick(TObject*) { ChooseFilter(SelectHighDlat); }
void TMainForm::AllVelocitiesClick(TObject*) { ChooseFilter(AllVelocities); }
void TMainForm::LowVelocitiesClick(TObject*) { ChooseFilter(LowVelocities); }
void TMainForm::HighVelocitiesClick(TObject*) { ChooseFilter(HighVelocities); }

// Each track's Dlat, kept MSD and velocity are recomputed. Stops are then searched again even when
// StoppingSpots is unchecked, before the views rerun.
void TMainForm::IndependentPairsClick(TObject*) {
    Toggle(IndependentPairs);
    const glidex::GlidexSettings& s = MeasureSettings();
    for (int i = 0; i < objNum; ++i) {
        SPOT& t = spot[i];
        t.Dlat = float(SpotMSD_Dlat(&t, msd, Dlat, s.MsdInterval()));
        glidex::KeepMsd(t, msd, s);
        t.vel = CalcVelocity(&t);
    }
    CheckForStops();
    CalcDist(spot);
    FilterCaps();
}

void TMainForm::AbsoluteXspeedClick(TObject*) {
    Toggle(AbsoluteXspeed);
    // Only velocities are recomputed for the new setting.
    for (int i = 0; i < objNum; ++i) spot[i].vel = CalcVelocity(&spot[i]);
    CalcDist(spot);
    FilterCaps();
}

void TMainForm::TwoStepsOnlyClick(TObject*) {
    Toggle(TwoStepsOnly);
    CalcDist(spot);
    FilterCaps();
}

void TMainForm::StoppingSpotsClick(TObject*) {
    Toggle(StoppingSpots);
    CheckForStops();
    CalcDist(spot);
    FilterCaps();
}

void TMainForm::FastMovingSpotsClick(TObject*) {
    Toggle(FastMovingSpots);
    // Fast and slow are exclusive: toggling one unchecks the other.
    SlowMovingSpots->Checked = false;
    CheckForFastSpots();
    CalcDist(spot);
    FilterCaps();
}

void TMainForm::SlowMovingSpotsClick(TObject*) {
    Toggle(SlowMovingSpots);
    FastMovingSpots->Checked = false;
    CheckForFastSpots();
    CalcDist(spot);
    FilterCaps();
}

void TMainForm::NonStopSpotsClick(TObject*) {
    Toggle(NonStopSpots);
    CheckForFastSpots();
    CalcDist(spot);
    FilterCaps();
}

float TMainForm::BarsOrOutline(TPxgraph* graph, int last, double bin) {
    // In bar mode it sets lastXval to last + 1 and returns the x of the last bin.
    if (graph->graphAttr[1].grType == gtBar) {
        graph->lastXval = last + 1;
        return data[0][last];
    }
    graph->graphAttr[1].grType = gtLine;
    // The outline takes two points per bin, so at most half a row of bins fits. Rows 0 and 1 are
    // rewritten in place. Example: last 9 gives m 10, lastXval 20 and the x of point 19.
    const int m = std::min(last + 1, kRowLen / 2);
    glidex::BarOutline(data[1], m, 0, bin, data[0], data[1]);
    graph->lastXval = 2 * m;
    return data[0][2 * m - 1];
}
