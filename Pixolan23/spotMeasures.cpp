// The tracking window's track measures and distributions: the measures of every closed track with the
// averaged MSD in the measurements window, the pair of distributions with their notes, the velocity and
// step distributions, one track in the measurements window and the browsing of the tracks, the bin-size
// options and the graph settings. The numbers come from measures/; here they are shown.
#include <algorithm>
#include <cmath>

#include "PxgraphClass.h"
#include "PxgraphDlg.h"
#include "SysUtils.h"
#include "area.h"
#include "main.h"
#include "measures/Distributions.h"
#include "measures/Motion.h"
#include "measures/TrackMeasures.h"
#include "spot.h"

namespace {

constexpr int kGraphRow = 2000;   // entries of each row of leftData and rightData

// Largest of the first `bins` counts of a histogram row, starting from `from`.
float LargestCount(const float* counts, int bins, float from) {
    // `from` is the starting floor; callers pass -1000000 so any real count beats it. Bins are
    // clamped to kGraphRow, so a row is never read past its end, and a negative bins value returns
    // `from`.
    float m = from;
    for (int i = 0; i < std::clamp(bins, 0, kGraphRow); ++i) m = std::max(m, counts[i]);
    return m;
}

// Ticks of a histogram: X ticks over xSpan, the Y axis from its largest count c (when scaling:
// c + c/5, or c·1.2 for the velocity pair), both by the graphs' tick rule in about `div` ticks.
void HistogramTicks(TPxgraph& g, double xSpan, const float* counts, float from, bool scale, bool byFifth, double div) {
    g.tickDistXax = TPxgraph::RoundTickDist(xSpan, div);
    // lastXval serves as the number of bins to scan.
    const float c = LargestCount(counts, g.lastXval, from);
    // When no count is above 0, or scaling is off, the Y axis keeps its previous top, and only its
    // ticks are recomputed.
    if (c > 0 && scale) g.lastY0axVal = byFifth ? c + c / 5 : c * 1.2;
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal, div);
}

// The bin size is stored whenever a side was tried, even when it was not completed. The X range
// changes only for a completed side, and the axis end only when setXax asks for it.
void ApplySide(TPxgraph& g, const pxmeas::HistSide& s, double* bin) {
    if (s.tried) *bin = s.bin;
    if (!s.done) return;
    g.lastXval = s.lastXval;
    if (s.setXax) g.lastXaxVal = s.lastXaxVal;
}

void Toggle(TMenuItem* item) { item->Checked = !item->Checked; }

}   // namespace

// ---- track measures ----

void TSpotForm::CalcDlatMSD() {
    TMainForm& M = *MainForm;
    // Whether the MSD fit is used, its length from the measurements window, and the velocity step.
    const pxmeas::MeasureSettings set{UseMSDfit->Checked, AreaForm->MSDfitLen, M.velStep};
    // The lag tables are filled by the measure run.
    const pxmeas::LagTables tab{MSD, Dlat, tm, avMSD, nMSD, msdSD};
    const int count = std::clamp(mSpotNum, 0, int(mSpot.size()));
    const pxmeas::MeasureRun r = pxmeas::MeasureTrackTable(mSpot.data(), count, time, std::min(maxFrNum, kMaxTimes),
                                                           set, tab, spot.data(), int(spot.size()));
    // With too few entries nothing else changes: no notes, no flags, no slope, and no averaged
    // plot.
    if (r.tooFewEntries) {
        PassNotice("Very few objects detected", 2);
        return;
    }
    // Each note once per run, for the first track it concerns.
    if (r.wrongTimeNote) {
        const pxmeas::WrongTimeNote& w = *r.wrongTimeNote;
        PassNotice("Wrong Time, spot " + IntToStr(w.track) + ", begTm=" + FloatToStr(TPxgraph::Rounding(w.begin_s, 3)) +
                       ", first=" + IntToStr(w.firstFrame) + ", endTm=" + FloatToStr(TPxgraph::Rounding(w.end_s, 3)) +
                       ", last=" + IntToStr(w.lastFrame),
                   3, "Wrong Time");
    }
    if (r.zeroIntensityNote)
        PassBox(
            "Intens=0, " + IntToStr(r.zeroIntensityNote->firstFrame) + "-" + IntToStr(r.zeroIntensityNote->lastFrame),
            "Intens=0");
    if (r.fitDone) AreaForm->linRegSlope = r.lastFitSlope;
    if (r.measured > 0) lagTimesMeasured = true;
    // numOFspots is replaced only by a nonzero summary; CalcDist reads it next.
    if (r.summaryCount > 0) numOFspots = r.summaryCount;
    if (!r.showAveraged) return;
    // MSDlen and dTime are kept so the averaged plot can be shown with the same lags.
    MSDlen = r.lags;
    dTime = r.dTime_s;
    AreaForm->ShowXYClick(this);
    AreaForm->ShowAverMSD(avMSD, msdSD, nMSD, MSDlen, float(dTime));
    AreaForm->Show();
}

void TSpotForm::ShowMSDdTClick(TObject*) {
    // Measures first, so CalcDist sees the spot count they set.
    CalcDlatMSD();
    CalcDist(spot.data());
}

float TSpotForm::CalcSlope(float* x, float* y, int len, int span) { return pxmeas::MsdGrowth(x, y, len, span); }

// ---- distributions ----

namespace {

pxmeas::BinSettings BinSettingsOf(const TSpotForm& s) {
    pxmeas::BinSettings b;
    b.autoBin = s.AutoBinSize->Checked;
    b.autoScaling = s.AutoScaling->Checked;
    b.leftBinSize = s.leftBinSize;
    b.rightBinSize = s.rightBinSize;
    // The graphs' tick rule is handed over as a function pointer.
    b.roundTick = &TPxgraph::RoundTickDist;
    return b;
}

// Both graphs hold data from now on: paint them.
void ShowGraphs(TSpotForm& s) {
    s.data_ready = true;
    // The left graph reads leftData as one flat block with rows kGraphRow long.
    s.PxgraphLeft->data = &s.leftData[0][0];
    s.PxgraphLeft->sizeX = kGraphRow;
    s.PxgraphLeft->dataReady = true;
    s.PxgraphRight->dataReady = true;
    if (ScreenSeen()) s.FormPaint(&s);   // without a display nobody looks at the graphs
}

void ShowNotes(const std::vector<pxmeas::DistNote>& notes) {
    for (const pxmeas::DistNote& n : notes) {
        if (n.box) PassBox(n.text);
        else PassNotice(n.text, 2);
    }
}

}   // namespace

void TSpotForm::CalcDist(SPOT* px) {
    if (!px) return;
    TMainForm& M = *MainForm;
    // n always comes from numOFspots against spot's size, whichever table px points to.
    const int n = std::clamp(numOFspots, 0, int(spot.size()));
    // The current frame's histogram row, only for a frame inside the record; frame 3, for example,
    // starts 3 × kIntensDistrBins entries in.
    float* row = intensDistr && M.frNum >= 0 && M.frNum < maxFrNum
                     ? intensDistr + std::size_t(M.frNum) * pxmeas::kIntensDistrBins
                     : nullptr;
    const pxmeas::SpotDistRun run =
        pxmeas::SpotDistributions(px, n, showDlat, BinSettingsOf(*this), {leftData[0], leftData[1], kGraphRow},
                                  {rightData[0], rightData[1], kGraphRow}, row);
    averIntens = run.averIntens;
    averDist = run.averDist;
    // The averages are already stored; on a beep the graphs, notes and hand-over are skipped.
    if (run.beep) {
        Beep();
        return;
    }
    ApplySide(*PxgraphLeft, run.left, &leftBin);
    ApplySide(*PxgraphRight, run.right, &rightBin);
    ShowNotes(run.notes);
    // Only when the run asks are the averages and count copied into the main window.
    if (run.handOver) {
        M.averSpotInt = averIntens;
        M.interSpotDist = averDist;
        M.spotsNum = run.count;
    }
    if (run.show) ShowDist();
}

void TSpotForm::ShowDist() {
    TMainForm& M = *MainForm;
    TPxgraph& L = *PxgraphLeft;
    TPxgraph& R = *PxgraphRight;
    const bool scale = AutoScaling->Checked;

    // Left ticks span firstXaxVal to lastXaxVal; the right side below uses lastXaxVal alone.
    HistogramTicks(L, L.lastXaxVal - L.firstXaxVal, leftData[1], -1000000.0f, scale, true, 5);
    L.Note0 = "Av. Intens=" + FloatToStr(pxmeas::CutTo1Decimal(averIntens)) + " counts (" + IntToStr(numOFspots) +
              " objects)" + " Bin Size=" + FloatToStr(leftBin);
    L.axY0lab = "Number of objects";
    R.axY0lab = "Number of objects";
    L.Caption = M.filename;
    L.numOfGraphs = 1;

    HistogramTicks(R, R.lastXaxVal, rightData[1], -1000.0f, scale, true, 5);
    String note;
    // Only the Dlat case sets the X label, so the distance case keeps whatever label the right
    // graph had.
    if (showDlat) {
        note = "av. Dlat=" + FloatToStr(TPxgraph::Rounding(averDist, 3)) + " µm2/s";
        R.axXlab = "Dlat (µm2/s)";
    } else {
        note = "aver. distance=" + FloatToStr(TPxgraph::Rounding(averDist, 3)) + " µm";
    }
    // The FWHM is truncated to whole nanometres.
    note += ", FWHM=" + IntToStr(int(M.curFWHMnm)) + "nm, dT=" + FloatToStr(TPxgraph::Rounding(M.dT, 3)) + "s";
    if (showDlat) note += ", MaxDist=" + IntToStr(maxRad) + "pix.";
    note += " Bin Size=" + FloatToStr(rightBin);
    R.Note0 = note;
    R.Caption = M.filename;

    ShowGraphs(*this);
}

void TSpotForm::ShowVelDistClick(TObject*) {
    TMainForm& M = *MainForm;
    TPxgraph& L = *PxgraphLeft;
    TPxgraph& R = *PxgraphRight;
    const int count = std::clamp(mSpotNum, 0, int(mSpot.size()));
    const pxmeas::VelDistRun run = pxmeas::VelocityDistribution(
        mSpot.data(), count, time, std::min(maxFrNum, kMaxTimes), M.velStep, BinSettingsOf(*this),
        {leftData[0], leftData[1], kGraphRow}, {rightData[0], rightData[1], kGraphRow});
    // With no tracks counted the previous average intensity stays.
    if (run.count > 0) averIntens = run.averIntens;
    ApplySide(L, run.left, &leftBin);
    ApplySide(R, run.right, &rightBin);
    // The average velocity changes only when the right side was tried.
    if (run.right.tried) averVel = run.averVel;
    ShowNotes(run.notes);
    if (!run.show) return;

    // Both histograms here always scale their Y axis, by ×1.2, whatever AutoScaling says, in about
    // seven ticks.
    HistogramTicks(L, L.lastXaxVal - L.firstXaxVal, leftData[1], -1000000.0f, true, false, 7);
    L.Note0 = "Aver. Intens=" + FloatToStr(pxmeas::CutTo1Decimal(averIntens)) + " counts (" + IntToStr(numOFspots) +
              " objects)";
    L.axY0lab = "Number of objects";
    R.axY0lab = "Number of objects";
    R.axXlab = "Velocity (µm/s)";
    L.Caption = M.filename;

    HistogramTicks(R, R.lastXaxVal, rightData[1], -1000000.0f, true, false, 7);
    R.Note0 = "Aver. Vel=" + FloatToStr(pxmeas::CutTo3DecimalsVel(averVel)) +
              "µm/s, SD=" + FloatToStr(pxmeas::CutTo3DecimalsVel(run.velSD)) + " (VelStep=" + IntToStr(M.velStep) + ")";
    R.Caption = M.filename;

    ShowGraphs(*this);
}

void TSpotForm::JumpsDistrClick(TObject*) {
    TMainForm& M = *MainForm;
    TPxgraph& R = *PxgraphRight;
    const int count = std::clamp(mSpotNum, 0, int(mSpot.size()));
    // The main window's outline is used only while ShowOutline is checked.
    const std::vector<float> values =
        pxmeas::JumpValues(mSpot.data(), count, std::min(maxFrNum, kMaxTimes), M.ShowOutline->Checked, M.outline,
                           kOutlinePoints, M.prm[0].X_nm_pix);
    const pxmeas::JumpDistRun run =
        pxmeas::JumpDistribution(values, BinSettingsOf(*this), R.tickDistXax, {rightData[0], rightData[1], kGraphRow});
    ApplySide(R, run.right, &rightBin);
    ShowNotes(run.notes);
    // ShowDist redraws both graphs, with the right note written from averDist and showDlat.
    if (run.right.done) ShowDist();
}

// ---- one track in the measurements window ----

void TSpotForm::GraphOut(SPOT sp) {
    TMainForm& M = *MainForm;
    // Frames are capped by kMaxTimes, kRecordSlots and never below 0.
    const int frames = std::clamp(std::min(M.maxFrNum, kMaxTimes), 0, kRecordSlots);
    for (int i = 0; i < frames; ++i) {
        // Row 0 holds time and rows 1–6 are zeroed, so frames outside the track read 0.
        M.Carea[0][i] = time[i];
        for (int r = 1; r <= 6; ++r) M.Carea[r][i] = 0;
    }
    // Only frames of the record: a slot never closed may name frames beyond it.
    const pxmeas::FrameRange fr = pxmeas::TrackFramesInRecord(sp.first, sp.len, std::min(frames, maxFrNum));
    // Rows are filled only when all four arrays exist: 1 green intensity, 3 red, 4 and 5 position;
    // row 2 gets step speeds.
    if (sp.spInt && sp.redInt && sp.cX && sp.cY) {
        for (int i = fr.begin; i < fr.end; ++i) {
            M.Carea[1][i] = sp.spInt[i];
            M.Carea[3][i] = sp.redInt[i];
            M.Carea[4][i] = sp.cX[i];
            M.Carea[5][i] = sp.cY[i];
        }
        StepSpeeds_umPerS(time, sp.cX, sp.cY, fr.begin, fr.end, M.velStep, M.Carea[2]);
    }
    TAreaForm& A = *AreaForm;
    if (A.MSDver_dT->Checked && sp.cX && sp.cY) {
        const int n = std::min({frames, maxFrNum, kAreaPoints});
        for (int i = 0; i < n; ++i) {
            A.data[0][i] = time[i];
            A.data[1][i] = sp.cX[i];
            A.data[2][i] = sp.cY[i];
        }
    }
    if (A.Show1ver2->Checked) A.ShowXY->Checked = true;
    M.CrossTimer->Enabled = true;
    M.crossX = sp.x;
    M.crossY = sp.y;
    StatBar->Panels->Items[0]->Text = "spNum=" + IntToStr(sp.num) + (sp.closed ? " closed" : " Error");
    // A track of len points is described as len−1.
    M.step_str = "N=" + IntToStr(sp.num) + " ,Dlat=" + FloatToStr(TPxgraph::Rounding(sp.Dlat, 4)) + "µm2/s, " +
                 IntToStr(sp.len - 1) + " points, GreenInt=" + FloatToStr(TPxgraph::Rounding(sp.greenInt, 1)) +
                 "c/p, RedInt=" + FloatToStr(TPxgraph::Rounding(sp.averRedInt, 1)) +
                 "c/p, Vel=" + FloatToStr(TPxgraph::Rounding(sp.averVel, 2)) + "µm/s,   " + (sp.good ? "GOOD" : "BAD");
    A.badObject = !sp.good;
    A.selected = sp.selected;
    // Clamped to the record. For example, 100 frames with first 95 and len 10 give 95 to 99; len 0
    // counts as 1.
    const int lastFrame = std::max(frames - 1, 0);
    M.firstValInd = std::clamp(sp.first, 0, lastFrame);
    M.lastValInd = std::clamp(sp.first + std::max(sp.len, 1) - 1, M.firstValInd, lastFrame);
    M.ShowArea();
    M.FormPaint(this);
}

void TSpotForm::PrevSpClick(TObject*) {
    obj = spot.data();
    const int count = std::clamp(mSpotNum, 0, int(mSpot.size()));
    // Steps back to the nearest closed track; GraphOut runs only for an index inside mSpot.
    curObj = pxmeas::NearestClosedTrack(mSpot.data(), count, curObj, -1);
    if (curObj >= 0 && curObj < int(mSpot.size())) GraphOut(mSpot[std::size_t(curObj)]);
}

void TSpotForm::NextSpClick(TObject*) {
    obj = spot.data();
    const int count = std::clamp(mSpotNum, 0, int(mSpot.size()));
    // Same as PrevSpClick, searching forward.
    curObj = pxmeas::NearestClosedTrack(mSpot.data(), count, curObj, +1);
    if (curObj >= 0 && curObj < int(mSpot.size())) GraphOut(mSpot[std::size_t(curObj)]);
}

// ---- bin sizes, options and the graph settings ----

namespace {

// The bin-size input box; true when a size within range was stored (and the item's caption set).
bool AskBinSize(double& size, const String& caption, const String& refusal, TMenuItem* item, const String& label) {
    // The box opens with the current size; cancelling changes nothing. Text that is no number
    // becomes 0 and then meets the range check.
    String text = FloatToStr(size);
    if (!InputQuery(caption, "Bin Size=", text)) return false;
    const double v = StrToFloatDef(text, 0);
    if (!pxmeas::BinSizeInRange(v)) {
        ShowMessage(refusal);
        return false;
    }
    size = v;
    item->Caption = label + FloatToStr(v);
    return true;
}

}   // namespace

void TSpotForm::SetLeftBinSizeClick(TObject*) {
    // Accepted sizes redraw the distributions from mSpot.
    if (AskBinSize(leftBinSize, "Set Bin Size for Left Graph", "Left Bin Size Out of Order", SetLeftBinSize,
                   "Left Bin Size="))
        CalcDist(mSpot.data());
}

void TSpotForm::SetRightBinSizeClick(TObject*) {
    if (AskBinSize(rightBinSize, "Set Bin Size for Right Graph", "Right Bin Size Out of Order", SetRightBinSize,
                   "Right Bin Size="))
        CalcDist(mSpot.data());
}

void TSpotForm::AutoBinSizeClick(TObject*) {
    Toggle(AutoBinSize);
    CalcDist(mSpot.data());
}

// Only toggled; read at the next ShowDist.
void TSpotForm::AutoScalingClick(TObject*) { Toggle(AutoScaling); }

void TSpotForm::SetGraphsClick(TObject* Sender) {
    // A right-click position in the left half edits the left graph, otherwise the right.
    PxgraphDlgForm->GetSettings(Xpos < ClientWidth / 2 ? PxgraphLeft.get() : PxgraphRight.get());
    PxgraphDlgForm->ShowModal();
    // Repaints once the modal dialog closes, so the edited settings show.
    FormPaint(Sender);
}
