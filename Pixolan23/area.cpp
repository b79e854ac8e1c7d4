/*
 * The measurements window's curves. The constructor builds the menus, a status bar and a graph
 * that holds a pointer into the `data` matrix. SetData is the one builder. It copies the main
 * window's time courses into rows of `data` for the checked Show mode, widens the Y ranges in
 * minY0..maxY1 and sets the graph's axes, with the graph off the canvas while it works. FormPaint
 * has Stat write the notes and then draws. The mode and setting handlers check or toggle an item,
 * then call SetData and FormPaint in that order, since painting only shows what SetData last
 * filled.
 */
#include "area.h"

#include <algorithm>
#include <cmath>

#include "MenuTable.h"
#include "PxgraphClass.h"
#include "main.h"
#include "measures/Curves.h"
#include "measures/Motion.h"
#include "measures/TimeCourses.h"

// Null until a window is created.
TAreaForm* AreaForm = nullptr;

TAreaForm::TAreaForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan - Measurements and Statistics";
    FormStyle = fsStayOnTop;
    Position = poDefaultPosOnly;   // placed where it hides no menu when first shown
    BorderIcons = TBorderIcons(biSystemMenu);
    HelpContext = 10095;
    ClientWidth = 640;
    ClientHeight = 420;

    BuildMenus();

    StBar = new TStatusBar(this);
    StBar->Panels->Add()->Width = 300;

    // The window owns the graph; every other use goes through the plain pointer `Pxgraph`.
    PxgraphOwned = std::make_unique<TPxgraph>();
    Pxgraph = PxgraphOwned.get();
    TPxgraph& g = *Pxgraph;
    g.OutputCanvas = Canvas;
    g.numOfGraphs = 6;
    g.sizeX = kAreaPoints;
    // The graph gets a pointer to the matrix's first float, not a copy of its rows.
    g.data = &data[0][0];
    g.firstXval = 0;
    // Start attributes of curves 1 to 6, taken in order: only curves 1 to 3 are shown at first.
    const struct {
        TColor color;
        bool show;
        TGraphType type;
    } curves[] = {
        {0x008000, true, gtLine},  {0xFF0000, true, gtLineDot}, {0x0000FF, true, gtLineDot},
        {0x000000, false, gtLine}, {0x800080, false, gtLine},   {0x800080, false, gtLine},
    };
    // Curve attributes are numbered from 1, so row c - 1 of the table sets curve c.
    for (int c = 1; c <= 6; ++c) {
        auto& a = g.graphAttr[c];
        a.color = curves[c - 1].color;
        a.show = curves[c - 1].show;
        a.grType = curves[c - 1].type;
        a.width = 2;
        a.figSize = 6;
    }
    g.graphAttr[1].varValInd = 2;
    // Curve 9 is the mouse-selection background; it stays hidden until SetData marks a selection.
    g.graphAttr[9].show = false;
    g.graphAttr[9].grType = gtBackground;
    // Every attribute's first and last start at 0, curve 9's included.
    for (auto& a : g.graphAttr) {
        a.first = 0;
        a.last = 0;
    }
    g.axXlab = "Time (s)";
    g.axY0lab = "Intesity (counts/pix)";
    g.Note1 = "";
    g.Note2 = "";
    g.panelColor = 0x00FFFF;

    OnClose = Handler(this, &TAreaForm::FormClose);
    OnPaint = Handler(this, &TAreaForm::FormPaint);
    OnResize = Handler(this, &TAreaForm::FormResize);
    // Puts the window's right edge on the screen's right edge.
    Left = Screen->Width - Width;
    ConnectCommands();
    ConnectExports();
    // Sizes the graph bitmap and the tick counts for the start size, then paints once.
    FormResize(nullptr);
}

TAreaForm::~TAreaForm() = default;

// The menus from one table: member, parent, caption, handler, shortcut, marks, radio group.
void TAreaForm::BuildMenus() {
    using M = TAreaForm;
    using px::kChecked, px::kDisabled, px::kPopup, px::kRadio;
    MainMenu = new TMainMenu(this);
    PopMenu = new TPopupMenu(this);
    // clang-format off
    const px::MenuRow<M> rows[] = {
        {&M::FileMenu, nullptr, "File", nullptr, "", 0, 0},
        {&M::SaveBmp, &M::FileMenu, "Save Graph as Bmp", &M::SaveBmpClick, "", 0, 0},
        {&M::SaveTXT, &M::FileMenu, "Save Data as TXT", &M::SaveTXTClick, "", 0, 0},
        {&M::Print, &M::FileMenu, "Print Graph", &M::PrintClick, "Ctrl+P", 0, 0},
        {&M::SetAxis, &M::FileMenu, "Set Graph Params", &M::SetAxisClick, "Ctrl+Q", 0, 0},
        {&M::SaveEventTXT, &M::FileMenu, "Save Event as TXT", &M::SaveEventTXTClick, "", 0, 0},

        {&M::ShowMenu, nullptr, "Show", nullptr, "", 0, 0},
        {&M::ShowIntens, &M::ShowMenu, "Show Intens", &M::ShowIntensClick, "", kRadio | kChecked, 1},
        {&M::ShowXY, &M::ShowMenu, "Show XY coor", &M::ShowXYClick, "", kRadio, 1},
        {&M::ShowGreenRedVel, &M::ShowMenu, "Show Green/Red+Vel", nullptr, "", kRadio, 1},
        {&M::ShowRMSDverTime, &M::ShowMenu, "Distance from origin", &M::ShowRMSDverTimeClick, "", kRadio, 1},
        {&M::MSDver_dT, &M::ShowMenu, "MSD and Dlat (dT)", &M::MSDver_dTClick, "", kRadio, 1},
        {&M::ShowIntXY, &M::ShowMenu, "Show Int+XY", &M::ShowIntXYClick, "", kRadio, 1},
        {&M::Show1ver2, &M::ShowMenu, "Show 1 vers 2", &M::Show1ver2Click, "", kRadio, 1},
        {&M::ShowVelocity, &M::ShowMenu, "Show Velocity", &M::ShowVelocityClick, "", 0, 0},
        {&M::FirstDeriv, &M::ShowMenu, "FirstDeriv", &M::FirstDerivativeClick, "F10", 0, 0},
        {&M::ShowStageXYZ, &M::ShowMenu, "Show Stage XYZ ", &M::ShowStageXYZClick, "", 0, 0},
        {&M::ShowDisplacmentsDistr, &M::ShowMenu, "Displacments Distr.", &M::ShowDisplacmentsDistrClick, "", 0, 0},

        {&M::FilterMenu, nullptr, "FILTER", nullptr, "", 0, 0},
        {&M::Med3pt, &M::FilterMenu, "Median 3pt", &M::Med3ptClick, "F3", 0, 0},
        {&M::Med5pt, &M::FilterMenu, "Median 5pt", &M::Med5ptClick, "F5", 0, 0},
        {&M::Med7pt, &M::FilterMenu, "Median 7pt", &M::Med7ptClick, "F7", 0, 0},
        {&M::Demp10, &M::FilterMenu, "Smoothing 10", &M::Demp10Click, "F8", 0, 0},
        {&M::Demp5, &M::FilterMenu, "Smoothing 5", &M::Demp5Click, "F9", 0, 0},

        {&M::SettingsMenu, nullptr, "Settings", nullptr, "", 0, 0},
        {&M::ShowAbsVals, &M::SettingsMenu, "Show Abs. Vals", &M::ShowAbsValsClick, "", kChecked, 0},
        {&M::StretchedGraphs, &M::SettingsMenu, "Stretch Graphs", &M::StretchedGraphsClick, "", 0, 0},
        {&M::AutoScaling, &M::SettingsMenu, "AutoScaling (Y)", &M::AutoScalingClick, "", kChecked, 0},
        {&M::ShowSpotInt, &M::SettingsMenu, "Show Spot Int", &M::ShowSpotIntClick, "", 0, 0},
        {&M::RiseDrop, &M::SettingsMenu, "Find Rise & Drop", &M::RiseDropClick, "", 0, 0},
        {&M::SetFitLen, &M::SettingsMenu, "Rise-Drop Fit Len (60)", &M::SetFitLenClick, "", 0, 0},
        {&M::SubtractGreenRed, &M::SettingsMenu, "Sub 8% CrossTalk", &M::SubtractGreenRedClick, "", 0, 0},
        {&M::SetBleachRate, &M::SettingsMenu, "Bleach Rate (0.02s-1)", &M::SetBleachRateClick, "", 0, 0},
        {&M::ShowRatio1324, &M::SettingsMenu, "Show ratio 1/3 + 2/4", &M::ShowRatio1324Click, "", 0, 0},
        {&M::SetMSDfitLen, &M::SettingsMenu, "MSD fit length (20)", &M::SetMSDfitLenClick, "", 0, 0},

        {&M::SetGraph, nullptr, "Set Graph", &M::SetAxisClick, "Ctrl+Q", kPopup, 0},
        {&M::StretchGraph, nullptr, "Stretch Selected Part", &M::StretchGraphClick, "", kPopup | kDisabled, 0},
        {&M::CalcVar, nullptr, "Calculate Variance", &M::CalcVarClick, "", kPopup, 0},
        {&M::FitRecovery, nullptr, "Fit FRAP curve", &M::FitRecoveryClick, "Ctrl+F", kPopup, 0},
        {&M::FitBleaching, nullptr, "Fit Bleaching Rate", &M::FitBleachingClick, "", kPopup, 0},
        {&M::CalcKdiff, nullptr, "Calculate Dlat", &M::CalcKdiffClick, "Ctrl+K", kPopup, 0},
        {&M::CutTrack, nullptr, "Cut Selected Part", &M::CutTrackClick, "Ctrl+L", kPopup, 0},
        {&M::FitSpotsCurve, nullptr, "Fit SpotsCurve", &M::FitSpotsCurveClick, "", kPopup, 0},
        {&M::SaveXYasRef, nullptr, "Keep XY as Ref", &M::SaveXYasRefClick, "", kPopup, 0},
        {&M::CorrectBleach, nullptr, "Correct Bleach ", &M::CorrectBleachingClick, "Ctrl+B", kPopup, 0},
        {&M::Calc31ratio, nullptr, "Calc 3 / 1 ratio", nullptr, "Ctrl+R", kPopup, 0},
        {&M::TrackBead, nullptr, "TrackBead", &M::TrackBeadClick, "", kPopup, 0},
    };
    // clang-format on
    px::BuildMenuTable(this, rows, MainMenu, PopMenu);
    // The window's main menu and right-click menu are the two built from the table.
    Menu = MainMenu;
    PopupMenu = PopMenu;
}

// The Pixolan23-L build always asks for 6 tick intervals; the other build uses the counts
// FormResize derives from the window size.
int TAreaForm::TicksX() const { return IsBuildL() ? 6 : ticksX; }
int TAreaForm::TicksY() const { return IsBuildL() ? 6 : ticksY; }

double TAreaForm::Rounding(double x, int n) { return TPxgraph::Rounding(x, n); }

// Callers set min to 1e9 and max to -1e9 before the first call, so several calls on the same pair
// give the range over all the curves passed.
void TAreaForm::FindMinMax(int n, float* values, double* min, double* max) { WidenRange(n, values, min, max); }

// ---------------------------------------------------------------------------------------------
// The curves of each mode from the main window's time courses (measures/TimeCourses.h names their rows)

namespace {

// The part of the record the curves show: the whole record, or the track's frames (held inside the
// record's rows); positions are taken relative to its first point (µm).
struct Section {
    // First and last are inclusive indices into the course rows.
    int first = 0, last = 0;
    // Origin of the relative positions: X and Y at index `first`.
    double x0 = 0, y0 = 0;
};

// "Show XY coor": curves 1 X and 2 Y within the section (µm), 3 their distance from the start or, with
// "Show Velocity", the speed (µm/s), 4 to 6 the stage's X, Y and Z since the first frame (nm).
void XYCurves(TAreaForm& a, const TMainForm& M, const Section& s) {
    TPxgraph& g = *a.Pxgraph;
    auto& data = a.data;
    const int n = a.recLen;
    std::copy_n(M.Carea[kCourseTime], std::max(n, 0), data[0]);
    OffsetsWithin(M.Carea[kCourseX], n, s.first, s.last, s.x0, data[1]);
    OffsetsWithin(M.Carea[kCourseY], n, s.first, s.last, s.y0, data[2]);
    Distances(data[1], data[2], n, data[3]);
    ChangesSinceFirst(M.Carea[kCourseStageX], n, data[4]);
    ChangesSinceFirst(M.Carea[kCourseStageY], n, data[5]);
    ChangesSinceFirst(M.Carea[kCourseFocusZ], n, data[6]);
    // Both position curves share the left axis; their range covers points 0..s.last only, so
    // frames after the section never widen it.
    a.FindMinMax(s.last + 1, data[1], &a.minY0, &a.maxY0);
    a.FindMinMax(s.last + 1, data[2], &a.minY0, &a.maxY0);
    a.minY1 = 0;
    // The right axis runs from 0 to the largest distance over the same points.
    a.maxY1 = LargestOf(data[3], s.last + 1, 0);
    a.CalcVelocityOnGraph();
    g.graphAttr[1].show = g.graphAttr[2].show = true;
    g.graphAttr[1].useY1 = g.graphAttr[2].useY1 = false;
    g.graphAttr[3].useY1 = true;
    g.graphAttr[4].useY1 = false;
    a.ShowAbsVals->Enabled = false;
    a.ShowSpotInt->Enabled = false;
    g.axY1lab = "Distance from Origin (µm)";
    // With velocity on, curve 3 holds the speed instead of the distance and the right axis is
    // rescaled for it.
    if (a.ShowVelocity->Checked) {
        // The track's speed, or the speed over the steps of curves 1 and 2 (row 7).
        if (M.spotOpen && !IsBuildL()) {
            std::copy_n(M.Carea[kCourseRelative], std::max(n, 0), data[3]);
        } else {
            a.CalcVelocity(data[0], data[1], data[2], n);
            std::copy_n(data[7], std::max(n, 0), data[3]);
        }
        a.minY1 = 0;
        // Headroom of 30 %: a top speed of 2.0 µm/s gives a right axis up to 2.6.
        a.maxY1 = LargestOf(data[3], n, 1e-5) * 1.3;
        g.axY1lab = "Velocity (µm/s)";
    }
    g.axY0lab = "XY position (µm)";
    g.axXlab = "Time (s)";
    if (a.ShowStageXYZ->Checked) {
        g.axY1lab = "Stage XYZ (nm)";
        for (int c = 4; c <= 6; ++c) {
            g.graphAttr[c].show = true;
            g.graphAttr[c].useY1 = true;
        }
    }
    // The fit quality comes from the section's points; the end is passed as one past s.last.
    a.R2 = LineR2(s.first, s.last + 1, data[1], data[2]);
    // SetData disables this command on every call, so only the XY mode turns it back on.
    a.CalcKdiff->Enabled = true;
}

// "Show Int+XY": curve 1 the intensity (left axis), 2 X and 3 Y within the section (µm, right axis).
void IntensityXYCurves(TAreaForm& a, const TMainForm& M, const Section& s) {
    TPxgraph& g = *a.Pxgraph;
    auto& data = a.data;
    const int n = a.recLen;
    std::copy_n(M.Carea[kCourseTime], std::max(n, 0), data[0]);
    std::copy_n(M.Carea[kCourseGreen], std::max(n, 0), data[1]);
    OffsetsWithin(M.Carea[kCourseX], n, s.first, s.last, s.x0, data[2]);
    OffsetsWithin(M.Carea[kCourseY], n, s.first, s.last, s.y0, data[3]);
    // Unlike the XY mode, these ranges cover the whole record, not just the section.
    a.FindMinMax(n, data[1], &a.minY0, &a.maxY0);
    a.FindMinMax(n, data[2], &a.minY1, &a.maxY1);
    a.FindMinMax(n, data[3], &a.minY1, &a.maxY1);
    a.ShowAbsVals->Enabled = false;
    a.ShowSpotInt->Enabled = false;
    g.graphAttr[1].useY1 = false;
    g.graphAttr[2].useY1 = g.graphAttr[3].useY1 = true;
    g.graphAttr[1].show = g.graphAttr[2].show = g.graphAttr[3].show = true;
    g.axY1lab = "XY position (µm)";
    g.axY0lab = "Intensity (counts/pix)";
    g.axXlab = "Time (s)";
    // Margins on the right axis: with a range of 2 to 10 this gives 1.6 to 13.
    a.minY1 -= 0.2 * a.minY1;
    a.maxY1 += 0.3 * a.maxY1;
}

// "Show Intens": curves 1 to 6 the course rows of the same numbers; 3 less 8 % of 1 with the cross-talk
// correction, and the rise and drop fit when asked for; the ranges of the curves shown; then 5 and 6 the
// ratios 3 / 1 and 4 / 2 when asked for (not in the ranges).
void IntensityCurves(TAreaForm& a, const TMainForm& M) {
    TPxgraph& g = *a.Pxgraph;
    auto& data = a.data;
    const int n = a.recLen;
    for (int r = kCourseTime; r <= kCourseSpot; ++r) std::copy_n(M.Carea[r], std::max(n, 0), data[r]);
    if (a.SubtractGreenRed->Checked) SubtractCrosstalk(data[3], data[1], n, 0.08);
    if (a.RiseDrop->Checked) a.FitRiseAndDrop();
    // Only shown curves count. Curve 1 always goes to the left range; curves 2 to 4 go to the
    // range of the axis they use.
    if (g.graphAttr[1].show) a.FindMinMax(n, data[1], &a.minY0, &a.maxY0);
    for (int c = 2; c <= 4; ++c) {
        if (!g.graphAttr[c].show) continue;
        if (g.graphAttr[c].useY1) a.FindMinMax(n, data[c], &a.minY1, &a.maxY1);
        else a.FindMinMax(n, data[c], &a.minY0, &a.maxY0);
    }
    if (a.ShowRatio1324->Checked) {
        Ratios(data[3], data[1], n, data[5]);
        Ratios(data[4], data[2], n, data[6]);
    }
    a.ShowAbsVals->Enabled = true;
    a.ShowSpotInt->Enabled = true;
    // Puts curve 1 back on the left axis, whatever axis another mode gave it.
    g.graphAttr[1].useY1 = false;
    g.axY0lab = "Intensity (counts/pix)";
    g.axY1lab = "Intensity (counts/pix)";
    g.axXlab = "Time (s)";
}

// "Show 1 vers 2": Y over X of the section's points (µm), the path's extent with a margin on the axes.
// False, with only the rows filled, for fewer than 3 points.
bool PathCurve(TAreaForm& a, const TMainForm& M, const Section& s) {
    TPxgraph& g = *a.Pxgraph;
    auto& data = a.data;
    int n = 0;
    // n counts the section's points, so an empty section (last before first) gives n = 0 and the
    // false result.
    for (int f = s.first; f <= s.last; ++f, ++n) {
        data[0][n] = M.Carea[kCourseX][f];
        data[1][n] = M.Carea[kCourseY][f];
    }
    if (n < 3) return false;
    // The drawn points are the path's n points, not time indices.
    g.lastXval = n;
    const PathBox box = PathExtent(data[0], data[1], n);
    a.ShowAbsVals->Enabled = false;
    a.ShowSpotInt->Enabled = false;
    g.graphAttr[1].useY1 = false;
    g.axY0lab = "Y position (um)";
    g.axXlab = "X position (um)";
    const double dX = box.xMax - box.xMin, dY = box.yMax - box.yMin;
    // Margins of 10 % below and 20 % above: Y from 0 to 5 gives an axis from -0.5 to 6.
    g.firstY0axVal = box.yMin - dY / 10;
    g.lastY0axVal = box.yMax + dY / 5;
    // When every Y is equal, dY is 0 and both ends meet; the axis is then given a unit range. The
    // negated test also catches a NaN bound.
    if (!(g.lastY0axVal > g.firstY0axVal)) g.lastY0axVal = g.firstY0axVal + 1;
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal - g.firstY0axVal, 5);
    // X gets 10 % on both sides.
    g.firstXaxVal = box.xMin - dX / 10;
    g.lastXaxVal = box.xMax + dX / 10;
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, 5);
    return true;
}

}   // namespace

// The curves of the chosen mode, their ranges and the graph's axes. The MSD and distance views have
// their own builders (areaMotion.cpp).
void TAreaForm::SetData() {
    TMainForm& M = *MainForm;
    TPxgraph& g = *Pxgraph;
    // A record of fewer than 3 frames closes the window.
    if (M.maxFrNum < 3) Close();
    g.OutputCanvas = nullptr;
    g.dataReady = true;
    g.Caption = M.filename;
    // Sentinels: any curve point replaces them, and an untouched 1e9 later shows that no curve set
    // that range.
    maxY0 = maxY1 = -1e9;
    minY0 = minY1 = 1e9;
    R2 = 0;
    // Capped at 9999 points, one less than a row holds.
    recLen = std::min(M.maxFrNum, kAreaMaxRecLen);
    g.graphAttr[3].last = 0;
    g.graphAttr[2].grType = gtLineDot;
    g.graphAttr[4].grType = gtLineDot;
    CalcKdiff->Enabled = false;
    g.bad = false;
    g.selected = selected;
    // The bad mark is only carried over while the detection or spot window is open.
    if (M.detectOpen || M.spotOpen) g.bad = badObject;

    // These two views skip everything below, the sentinels and axes included.
    if (MSDver_dT->Checked) {
        MSDver_dTClick(nullptr);
        return;
    }
    if (ShowRMSDverTime->Checked) {
        RMSDverTime();
        return;
    }
    // Curve 1 can be left as gtVarVal by another view; the time-course modes draw it as a line.
    if (g.graphAttr[1].grType == gtVarVal) g.graphAttr[1].grType = gtLine;

    Section s;
    s.last = recLen - 1;
    if (M.spotOpen) {
        // The section is clamped into the rows: with recLen 500 and lastValInd 800, s.last becomes
        // 499.
        s.first = std::clamp(M.firstValInd, 0, kAreaMaxRecLen - 1);
        s.last = std::clamp(M.lastValInd, -1, std::max(recLen - 1, -1));
    }
    s.x0 = M.Carea[kCourseX][s.first];
    s.y0 = M.Carea[kCourseY][s.first];
    // The modes are radio items of group 1, so at most one of these builders runs. Show 1 vers 2
    // runs none of them and fills its rows further down.
    if (ShowXY->Checked) XYCurves(*this, M, s);
    if (ShowIntXY->Checked) IntensityXYCurves(*this, M, s);
    if (ShowIntens->Checked) IntensityCurves(*this, M);

    // Points drawn: the record, or the track's frames.
    g.firstXval = 0;
    g.lastXval = recLen - 1;
    // The drawn span narrows to the track only when it has more than one frame.
    if (M.spotOpen && M.lastValInd > M.firstValInd) {
        g.firstXval = s.first;
        g.lastXval = std::max(s.last, s.first);
    }
    if (M.ShowBeads->Checked && M.beadNum != 0) SetBeadData();
    // A zero frame time would make an empty time axis, so the axes are left as they are.
    if (M.Ftime == 0) {
        ShowMessage("Wrong Time");
        return;
    }

    // Axes: time up to the current frame; Y ranges with room above (30 % and a little), and a unit
    // range where nothing was found.
    if (!Show1ver2->Checked) {
        g.firstXaxVal = 0;
        g.lastXaxVal = M.Ftime;
        g.tickDistXax = TPxgraph::RoundTickDist(M.Ftime, TicksX());
    }
    // 30 % headroom plus 0.01: a top of 100 becomes 130.01.
    maxY0 += 0.3 * maxY0 + 0.01;
    maxY1 += 0.3 * maxY1 + 0.01;
    // An empty or inverted left range becomes 0..1, even without autoscaling, except for the path
    // view.
    if (minY0 >= maxY0 && !Show1ver2->Checked) {
        minY0 = 0;
        maxY0 = 1;
    }
    // Without autoscaling the Y axes keep the values they already had; only the ranges above
    // change.
    if (AutoScaling->Checked) {
        // A min still at the sentinel means no curve fed that axis.
        if (minY0 == 1e9) minY0 = 0, maxY0 = 1;
        if (minY1 == 1e9) minY1 = 0, maxY1 = 1;
        if (minY0 >= maxY0) maxY0 = minY0 + 1;
        if (minY1 >= maxY1) maxY1 = minY1 + 1;
        g.firstY0axVal = minY0;
        g.lastY0axVal = maxY0;
        g.tickDistY0ax = TPxgraph::RoundTickDist(maxY0 - minY0, TicksY());
        g.firstY1axVal = minY1;
        g.lastY1axVal = maxY1;
        g.tickDistY1ax = TPxgraph::RoundTickDist(maxY1 - minY1, TicksY());
    }

    // The path view sets its own axes after autoscaling, so they override the ones above. A
    // too-short track falls back to intensity mode, which runs SetData again.
    if (Show1ver2->Checked && !PathCurve(*this, M, s)) {
        ShowMessage("Too short XY track");
        ShowIntensClick(nullptr);
        return;
    }
    // Time axis from the time of the track's first frame to the time of its last, both indices
    // clamped into the row.
    if (StretchedGraphs->Checked && M.spotOpen) {   // the time axis over the track's frames only
        g.firstXaxVal = data[0][std::clamp(M.firstValInd, 0, kAreaPoints - 1)];
        g.lastXaxVal = data[0][std::clamp(M.lastValInd, 0, kAreaPoints - 1)];
        g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, 5);
    }

    // Curve 9: the mouse selection as a background mark.
    std::fill_n(data[9], std::min(recLen, kAreaPoints - 1) + 1, 0.0f);
    // Marks from firstSelected toward lastSelected, excluding lastSelected, in either drag
    // direction: 10 to 7 marks points 10, 9 and 8.
    if ((ShowIntens->Checked || ShowXY->Checked || ShowIntXY->Checked) && firstSelected != lastSelected) {
        const int step = lastSelected > firstSelected ? 1 : -1;
        for (int i = firstSelected; i != lastSelected; i += step)
            if (i >= 0 && i < kAreaPoints) data[9][i] = 1;
        g.graphAttr[9].show = true;
        // Raises the curve count so that curve 9 is drawn.
        g.numOfGraphs = 9;
    }
    // Warns when the right axis has no positive span.
    if (g.firstY1axVal >= g.lastY1axVal) ShowMessage("Wrong Y1");
    g.OutputCanvas = Canvas;
}

void TAreaForm::FormPaint(TObject*) {
    // Stat writes the notes before the graph is drawn, so each paint shows the current statistics.
    if (recLen >= 3) Stat();
    Pxgraph->DrawBmp();
}

// Tells the main window that this window is no longer open.
void TAreaForm::FormClose(TObject*, TCloseAction&) { MainForm->area_open = false; }

void TAreaForm::FormResize(TObject*) {
    // The graph bitmap fills the client area above the status bar, at least 1 × 1 pixels.
    const int h = std::max(1, ClientHeight - StBar->Height);
    Pxgraph->Bmp->SetSize(std::max(1, int(ClientWidth)), h);
    if (!IsBuildL()) {
        // One tick interval per 40 pixels: a 640-pixel-wide window asks for 16.
        ticksX = ClientWidth / 40;
        ticksY = ClientHeight / 40;
    }
    FormPaint(this);
}

void TAreaForm::Stat() {
    if (recLen < 3) return;
    TMainForm& M = *MainForm;
    TPxgraph& g = *Pxgraph;
    // Statistics over all recLen points of curves 1 and 2, whatever the drawn span.
    const CurveStats s1 = StatsOfCurve(data[1], recLen);
    const CurveStats s2 = IntExtremes(data[2], recLen);
    const String textA = "min=" + IntToStr(s1.minInt) + ", max=" + IntToStr(s1.maxInt) +
                         ", middle=" + FloatToStr(Rounding(s1.mean, 1)) + ", SD=" + FloatToStr(Rounding(s1.sd, 1)) +
                         " (relMin=" + IntToStr(s2.minInt) + ", relMax=" + IntToStr(s2.maxInt) + ")";
    // The intensity figures only go into Note1 in intensity mode; Note2 only changes when the rise
    // and drop fit is on.
    if (ShowIntens->Checked) {
        g.Note1 = textA;
        if (RiseDrop->Checked)
            g.Note2 = "BeginTime=" + FloatToStr(Rounding(riseTime0, 2)) +
                      "s, EndTime=" + FloatToStr(Rounding(dropTime0, 2)) +
                      "s, RiseRate=" + FloatToStr(Rounding(riseRate, 1)) +
                      "cts/s, DropRate=" + FloatToStr(Rounding(dropRate, 1)) + "cts/s";
    }
    // Position and size of the main window's region rectangle.
    const TRect& a = M.area;
    String textB = "x1=" + IntToStr(a.Left) + ", y1=" + IntToStr(a.Top) + ", w=" + IntToStr(a.Right - a.Left) +
                   ", h=" + IntToStr(a.Bottom - a.Top);
    if (ShowXY->Checked) {
        CalcVelocityOnGraph();
        textB += ", Vel=" + FloatToStr(Rounding(linVelocity, 3)) + " µm/s, R2=" + FloatToStr(R2);
    }
    g.Note0 = textB;
    // With the spot window open, its step and coordinate strings replace the notes. In XY mode,
    // Note1 shows the velocity and the fit quality instead.
    if (M.spotOpen) {
        g.Note0 = M.step_str;
        g.Note1 = M.coor_str;
        if (ShowXY->Checked)
            g.Note1 = ", Vel=" + FloatToStr(Rounding(linVelocity, 3)) + " µm/s, R2=" + FloatToStr(Rounding(R2, 3));
    }
}

// Checking a radio item unchecks the others of its group, so this selects the mode before SetData
// rebuilds the curves.
void TAreaForm::ShowIntensClick(TObject* Sender) {
    ShowIntens->Checked = true;
    SetData();
    FormPaint(Sender);
}
void TAreaForm::ShowXYClick(TObject* Sender) {
    ShowXY->Checked = true;
    SetData();
    FormPaint(Sender);
}
void TAreaForm::ShowIntXYClick(TObject* Sender) {
    ShowIntXY->Checked = true;
    SetData();
    FormPaint(Sender);
}
void TAreaForm::Show1ver2Click(TObject* Sender) {
    Show1ver2->Checked = true;
    SetData();
    FormPaint(Sender);
}
void TAreaForm::ShowRMSDverTimeClick(TObject* Sender) {
    ShowRMSDverTime->Checked = true;
    SetData();
    FormPaint(Sender);
}

namespace {
void Toggle(TMenuItem* item) { item->Checked = !item->Checked; }
}   // namespace

void TAreaForm::ShowVelocityClick(TObject* Sender) {
    Toggle(ShowVelocity);
    SetData();
    FormPaint(Sender);
}
void TAreaForm::StretchedGraphsClick(TObject* Sender) {
    Toggle(StretchedGraphs);
    SetData();
    FormPaint(Sender);
}
void TAreaForm::AutoScalingClick(TObject* Sender) {
    Toggle(AutoScaling);
    SetData();
    FormPaint(Sender);
}
void TAreaForm::RiseDropClick(TObject* Sender) {
    Toggle(RiseDrop);
    SetData();
    FormPaint(Sender);
}
void TAreaForm::SubtractGreenRedClick(TObject* Sender) {
    Toggle(SubtractGreenRed);
    SetData();
    FormPaint(Sender);
}
// Only curve 1's visibility changes; the ranges are not rebuilt, so they still include curve 1.
void TAreaForm::ShowAbsValsClick(TObject* Sender) {
    Toggle(ShowAbsVals);
    Pxgraph->graphAttr[1].show = ShowAbsVals->Checked;
    FormPaint(Sender);
}
void TAreaForm::ShowSpotIntClick(TObject* Sender) {
    Toggle(ShowSpotInt);
    Pxgraph->graphAttr[3].show = ShowSpotInt->Checked;
    FormPaint(Sender);
}
// Repaints only; the ratios follow the setting at the next SetData.
void TAreaForm::ShowRatio1324Click(TObject* Sender) {
    Toggle(ShowRatio1324);
    FormPaint(Sender);
}
// Neither setting redraws; the stage curves appear at the next SetData in XY mode.
void TAreaForm::ShowStageXYZClick(TObject*) { Toggle(ShowStageXYZ); }
void TAreaForm::TrackBeadClick(TObject*) { Toggle(TrackBead); }
