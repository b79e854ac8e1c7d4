#include "area.h"

#include <algorithm>
#include <cmath>

#include "MenuTable.h"
#include "PxgraphClass.h"
#include "main.h"
#include "measures/Curves.h"
#include "measures/Motion.h"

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

    PxgraphOwned = std::make_unique<TPxgraph>();
    Pxgraph = PxgraphOwned.get();
    TPxgraph& g = *Pxgraph;
    g.OutputCanvas = Canvas;
    g.numOfGraphs = 6;
    g.sizeX = kAreaPoints;
    g.data = &data[0][0];
    g.firstXval = 0;
    const struct { TColor color; bool show; TGraphType type; } curves[] = {
        {0x008000, true, gtLine},     {0xFF0000, true, gtLineDot}, {0x0000FF, true, gtLineDot},
        {0x000000, false, gtLine},    {0x800080, false, gtLine},   {0x800080, false, gtLine},
    };
    for (int c = 1; c <= 6; ++c) {
        auto& a = g.graphAttr[c];
        a.color = curves[c - 1].color;
        a.show = curves[c - 1].show;
        a.grType = curves[c - 1].type;
        a.width = 2;
        a.figSize = 6;
    }
    g.graphAttr[1].varValInd = 2;
    g.graphAttr[9].show = false;
    g.graphAttr[9].grType = gtBackground;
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
    Left = Screen->Width - Width;
    ConnectCommands();
    ConnectExports();
    FormResize(nullptr);
}

TAreaForm::~TAreaForm() = default;

// The menus from one table: member, parent, caption, handler, shortcut, marks, radio group.
void TAreaForm::BuildMenus() {
    using M = TAreaForm;
    using px::kChecked, px::kDisabled, px::kPopup, px::kRadio;
    MainMenu = new TMainMenu(this);
    PopMenu = new TPopupMenu(this);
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
    px::BuildMenuTable(this, rows, MainMenu, PopMenu);
    Menu = MainMenu;
    PopupMenu = PopMenu;
}

int TAreaForm::TicksX() const { return IsBuildL() ? 6 : ticksX; }
int TAreaForm::TicksY() const { return IsBuildL() ? 6 : ticksY; }

double TAreaForm::Rounding(double x, int n) { return TPxgraph::Rounding(x, n); }

void TAreaForm::FindMinMax(int n, float* values, double* min, double* max) { WidenRange(n, values, min, max); }

void TAreaForm::SetData() {
    TMainForm& M = *MainForm;
    TPxgraph& g = *Pxgraph;
    if (M.maxFrNum < 3) Close();
    g.OutputCanvas = nullptr;
    g.dataReady = true;
    g.Caption = M.filename;
    double x0 = M.Carea[4][0], y0 = M.Carea[5][0];
    maxY0 = maxY1 = -1e9;
    minY0 = minY1 = 1e9;
    R2 = 0;
    recLen = std::min(M.maxFrNum, kAreaMaxRecLen);
    g.graphAttr[3].last = 0;
    int first = 0, last = recLen - 1;
    g.graphAttr[2].grType = gtLineDot;
    g.graphAttr[4].grType = gtLineDot;
    CalcKdiff->Enabled = false;
    g.bad = false;
    g.selected = selected;
    if (M.detectOpen || M.spotOpen) g.bad = badObject;

    if (MSDver_dT->Checked) {
        MSDver_dTClick(nullptr);
        return;
    }
    if (ShowRMSDverTime->Checked) {
        RMSDverTime();
        return;
    }
    if (g.graphAttr[1].grType == gtVarVal) g.graphAttr[1].grType = gtLine;
    if (M.spotOpen) {
        // The track's frames, held inside the record's rows.
        first = std::clamp(M.firstValInd, 0, kAreaMaxRecLen - 1);
        last = std::clamp(M.lastValInd, -1, std::max(recLen - 1, -1));
        x0 = M.Carea[4][first];
        y0 = M.Carea[5][first];
    }
    auto inside = [&](int i) { return i >= first && i <= last; };

    if (ShowXY->Checked) {
        for (int i = 0; i < recLen; ++i) {
            data[0][i] = M.Carea[0][i];
            data[1][i] = inside(i) ? float(M.Carea[4][i] - x0) : 0.0f;
            data[2][i] = inside(i) ? float(M.Carea[5][i] - y0) : 0.0f;
            data[3][i] = std::sqrt(data[1][i] * data[1][i] + data[2][i] * data[2][i]);
            data[4][i] = M.Carea[7][i] - M.Carea[7][0];
            data[5][i] = M.Carea[8][i] - M.Carea[8][0];
            data[6][i] = M.Carea[9][i] - M.Carea[9][0];
        }
        FindMinMax(last + 1, data[1], &minY0, &maxY0);
        FindMinMax(last + 1, data[2], &minY0, &maxY0);
        minY1 = maxY1 = 0;
        for (int i = 0; i <= last; ++i) maxY1 = std::max(maxY1, double(data[3][i]));
        CalcVelocityOnGraph();
        g.graphAttr[1].show = g.graphAttr[2].show = true;
        g.graphAttr[1].useY1 = g.graphAttr[2].useY1 = false;
        g.graphAttr[3].useY1 = true;
        g.graphAttr[4].useY1 = false;
        ShowAbsVals->Enabled = false;
        ShowSpotInt->Enabled = false;
        g.axY1lab = "Distance from Origin (µm)";
        if (ShowVelocity->Checked) {
            if (M.spotOpen && !IsBuildL()) {
                for (int i = 0; i < recLen; ++i) data[3][i] = M.Carea[2][i];
            } else {
                CalcVelocity(data[0], data[1], data[2], recLen);
                for (int i = 0; i < recLen; ++i) data[3][i] = data[7][i];
            }
            minY1 = 0;
            double m = 1e-5;
            for (int i = 0; i < recLen; ++i) m = std::max(m, double(data[3][i]));
            maxY1 = m * 1.3;
            g.axY1lab = "Velocity (µm/s)";
        }
        g.axY0lab = "XY position (µm)";
        g.axXlab = "Time (s)";
        if (ShowStageXYZ->Checked) {
            g.axY1lab = "Stage XYZ (nm)";
            for (int c = 4; c <= 6; ++c) {
                g.graphAttr[c].show = true;
                g.graphAttr[c].useY1 = true;
            }
        }
        R2 = LineR2(first, last + 1, data[1], data[2]);
        CalcKdiff->Enabled = true;
    }

    if (ShowIntXY->Checked) {
        for (int i = 0; i < recLen; ++i) {
            data[0][i] = M.Carea[0][i];
            data[1][i] = M.Carea[1][i];
            data[2][i] = inside(i) ? float(M.Carea[4][i] - x0) : 0.0f;
            data[3][i] = inside(i) ? float(M.Carea[5][i] - y0) : 0.0f;
        }
        FindMinMax(recLen, data[1], &minY0, &maxY0);
        FindMinMax(recLen, data[2], &minY1, &maxY1);
        FindMinMax(recLen, data[3], &minY1, &maxY1);
        ShowAbsVals->Enabled = false;
        ShowSpotInt->Enabled = false;
        g.graphAttr[1].useY1 = false;
        g.graphAttr[2].useY1 = g.graphAttr[3].useY1 = true;
        g.graphAttr[1].show = g.graphAttr[2].show = g.graphAttr[3].show = true;
        g.axY1lab = "XY position (µm)";
        g.axY0lab = "Intensity (counts/pix)";
        g.axXlab = "Time (s)";
        minY1 -= 0.2 * minY1;
        maxY1 += 0.3 * maxY1;
    }

    if (ShowIntens->Checked) {
        for (int r = 0; r <= 6; ++r)
            for (int i = 0; i < recLen; ++i) data[r][i] = M.Carea[r][i];
        if (SubtractGreenRed->Checked)
            for (int i = 0; i < recLen; ++i) data[3][i] = float(data[3][i] - 0.08 * data[1][i]);
        if (RiseDrop->Checked) FitRiseAndDrop();
        if (g.graphAttr[1].show) FindMinMax(recLen, data[1], &minY0, &maxY0);
        for (int c = 2; c <= 4; ++c) {
            if (!g.graphAttr[c].show) continue;
            if (g.graphAttr[c].useY1)
                FindMinMax(recLen, data[c], &minY1, &maxY1);
            else
                FindMinMax(recLen, data[c], &minY0, &maxY0);
        }
        if (ShowRatio1324->Checked)
            for (int i = 0; i < recLen; ++i) {
                data[5][i] = data[1][i] > 0 ? data[3][i] / data[1][i] : 0.0f;
                data[6][i] = data[2][i] > 0 ? data[4][i] / data[2][i] : 0.0f;
            }
        ShowAbsVals->Enabled = true;
        ShowSpotInt->Enabled = true;
        g.graphAttr[1].useY1 = false;
        g.axY0lab = "Intensity (counts/pix)";
        g.axY1lab = "Intensity (counts/pix)";
        g.axXlab = "Time (s)";
    }

    g.firstXval = 0;
    g.lastXval = recLen - 1;
    if (M.spotOpen && M.lastValInd > M.firstValInd) {
        g.firstXval = first;
        g.lastXval = std::max(last, first);
    }
    if (M.ShowBeads->Checked && M.beadNum != 0) SetBeadData();
    if (M.Ftime == 0) {
        ShowMessage("Wrong Time");
        return;
    }
    if (!Show1ver2->Checked) {
        g.firstXaxVal = 0;
        g.lastXaxVal = M.Ftime;
        g.tickDistXax = TPxgraph::RoundTickDist(M.Ftime, TicksX());
    }
    maxY0 += 0.3 * maxY0 + 0.01;
    maxY1 += 0.3 * maxY1 + 0.01;
    if (minY0 >= maxY0 && !Show1ver2->Checked) {
        minY0 = 0;
        maxY0 = 1;
    }
    if (AutoScaling->Checked) {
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

    if (Show1ver2->Checked) {
        int n = 0;
        for (int f = first; f <= last; ++f, ++n) {
            data[0][n] = M.Carea[4][f];
            data[1][n] = M.Carea[5][f];
        }
        if (n < 3) {
            ShowMessage("Too short XY track");
            ShowIntensClick(nullptr);
            return;
        }
        g.lastXval = n;
        double xMin = 1e9, xMax = -1e8, yMin = 1e9, yMax = -1e10;
        for (int i = 1; i < n; ++i) {
            xMin = std::min(xMin, double(data[0][i]));
            xMax = std::max(xMax, double(data[0][i]));
            yMin = std::min(yMin, double(data[1][i]));
            yMax = std::max(yMax, double(data[1][i]));
        }
        ShowAbsVals->Enabled = false;
        ShowSpotInt->Enabled = false;
        g.graphAttr[1].useY1 = false;
        g.axY0lab = "Y position (um)";
        g.axXlab = "X position (um)";
        const double dX = xMax - xMin, dY = yMax - yMin;
        g.firstY0axVal = yMin - dY / 10;
        g.lastY0axVal = yMax + dY / 5;
        if (!(g.lastY0axVal > g.firstY0axVal)) g.lastY0axVal = g.firstY0axVal + 1;
        g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal - g.firstY0axVal, 5);
        g.firstXaxVal = xMin - dX / 10;
        g.lastXaxVal = xMax + dX / 10;
        g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, 5);
    }

    if (StretchedGraphs->Checked && M.spotOpen) {
        g.firstXaxVal = data[0][std::clamp(M.firstValInd, 0, kAreaPoints - 1)];
        g.lastXaxVal = data[0][std::clamp(M.lastValInd, 0, kAreaPoints - 1)];
        g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, 5);
    }

    for (int i = 0; i <= std::min(recLen, kAreaPoints - 1); ++i) data[9][i] = 0;
    if ((ShowIntens->Checked || ShowXY->Checked || ShowIntXY->Checked) && firstSelected != lastSelected) {
        const int step = lastSelected > firstSelected ? 1 : -1;
        for (int i = firstSelected; i != lastSelected; i += step)
            if (i >= 0 && i < kAreaPoints) data[9][i] = 1;
        g.graphAttr[9].show = true;
        g.numOfGraphs = 9;
    }
    if (g.firstY1axVal >= g.lastY1axVal) ShowMessage("Wrong Y1");
    g.OutputCanvas = Canvas;
}

void TAreaForm::FormPaint(TObject*) {
    if (recLen >= 3) Stat();
    Pxgraph->DrawBmp();
}

void TAreaForm::FormClose(TObject*, TCloseAction&) { MainForm->area_open = false; }

void TAreaForm::FormResize(TObject*) {
    const int h = std::max(1, ClientHeight - StBar->Height);
    Pxgraph->Bmp->SetSize(std::max(1, int(ClientWidth)), h);
    if (!IsBuildL()) {
        ticksX = ClientWidth / 40;
        ticksY = ClientHeight / 40;
    }
    FormPaint(this);
}

void TAreaForm::Stat() {
    if (recLen < 3) return;
    TMainForm& M = *MainForm;
    TPxgraph& g = *Pxgraph;
    const CurveStats s1 = StatsOfCurve(data[1], recLen);
    const CurveStats s2 = IntExtremes(data[2], recLen);
    const String textA = "min=" + IntToStr(s1.minInt) + ", max=" + IntToStr(s1.maxInt) +
                         ", middle=" + FloatToStr(Rounding(s1.mean, 1)) + ", SD=" + FloatToStr(Rounding(s1.sd, 1)) +
                         " (relMin=" + IntToStr(s2.minInt) + ", relMax=" + IntToStr(s2.maxInt) + ")";
    if (ShowIntens->Checked) {
        g.Note1 = textA;
        if (RiseDrop->Checked)
            g.Note2 = "BeginTime=" + FloatToStr(Rounding(riseTime0, 2)) + "s, EndTime=" +
                      FloatToStr(Rounding(dropTime0, 2)) + "s, RiseRate=" + FloatToStr(Rounding(riseRate, 1)) +
                      "cts/s, DropRate=" + FloatToStr(Rounding(dropRate, 1)) + "cts/s";
    }
    const TRect& a = M.area;
    String textB = "x1=" + IntToStr(a.Left) + ", y1=" + IntToStr(a.Top) + ", w=" + IntToStr(a.Right - a.Left) +
                   ", h=" + IntToStr(a.Bottom - a.Top);
    if (ShowXY->Checked) {
        CalcVelocityOnGraph();
        textB += ", Vel=" + FloatToStr(Rounding(linVelocity, 3)) + " µm/s, R2=" + FloatToStr(R2);
    }
    g.Note0 = textB;
    if (M.spotOpen) {
        g.Note0 = M.step_str;
        g.Note1 = M.coor_str;
        if (ShowXY->Checked)
            g.Note1 = ", Vel=" + FloatToStr(Rounding(linVelocity, 3)) + " µm/s, R2=" + FloatToStr(Rounding(R2, 3));
    }
}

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
}  // namespace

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
void TAreaForm::ShowRatio1324Click(TObject* Sender) {
    Toggle(ShowRatio1324);
    FormPaint(Sender);
}
void TAreaForm::ShowStageXYZClick(TObject*) { Toggle(ShowStageXYZ); }
void TAreaForm::TrackBeadClick(TObject*) { Toggle(TrackBead); }
