/*
 * Shows the main window's current track as a graph and lets the user edit it. ShowTrack copies the
 * track's time, X, Y and intensity into the rows of data. The view chosen in the Show menu then
 * sets Pxgraph's curves, axis ranges and notes, and FormResize sizes its bitmap and paints it
 * through FormPaint. Mouse and keys change firstSelected/lastSelected or the axis ranges and
 * redraw through Redraw. The cut commands shorten the track in place and have the main window
 * recompute its distances.
 */
#include "Graph.h"

#include "Dialogs.h"
#include "FileReplace.h"
#include "Graphics.h"
#include "MenuTable.h"
#include "PxgraphDlg.h"
#include "SysUtils.h"
#include "main.h"
#include "measures/TrackView.h"
#include "tracks/TrackCuts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

using glidex::CutDecimals;

namespace {

using G = TGraphForm;
using px::kChecked;
using px::kDisabled;
using px::kPopup;
using px::kRadio;

// The window's menus, in menu order: the popup menu's items first, then the menu bar.
// clang-format off
const px::MenuRow<G> kGraphMenus[] = {
    {&G::GraphSettings, nullptr, "Graph Settings", &G::GraphSettingsClick, "Ctrl+Q", kPopup, 0},
    {&G::SaveDataAsTXT, nullptr, "Save Data as TXT", &G::SaveDataAsTXTClick, "", kPopup, 0},
    {&G::RemoveEndsM, nullptr, "Remove Ends", &G::RemoveEndsClick, "", kPopup, 0},
    {&G::RemoveFirstVal, nullptr, "RemoveFirstVal", &G::RemoveFirstValClick, "Ctrl+F", kPopup, 0},
    {&G::RemoveEndVal, nullptr, "RemoveEndVal", &G::RemoveEndValClick, "Ctrl+E", kPopup, 0},
    {&G::FileMenu, nullptr, "File", nullptr, "", 0, 0},
    {&G::SaveAsTXT, &G::FileMenu, "Save Data as TXT", &G::SaveDataAsTXTClick, "", 0, 0},
    {&G::RemoveEnds, &G::FileMenu, "Remove Unselected Ends", &G::RemoveEndsClick, "", kDisabled, 0},
    {&G::PrintGraph, &G::FileMenu, "Print Graph", &G::PrintGraphClick, "Ctrl+P", 0, 0},
    {&G::SettingsMenu, nullptr, "Settings", nullptr, "", 0, 0},
    {&G::SetGraph, &G::SettingsMenu, "Graph Settings", &G::GraphSettingsClick, "", 0, 0},
    {&G::AutoYscale, &G::SettingsMenu, "Autoscale  Y axis", &G::AutoYscaleClick, "", kChecked, 0},
    {&G::UseRelativeXY, &G::SettingsMenu, "Use Relative XY coor.", &G::UseRelativeXYClick, "", kChecked, 0},
    {&G::DynamicXY, &G::SettingsMenu, "DynamicXY", &G::DynamicXYClick, "", 0, 0},
    {&G::Correct9percent, &G::SettingsMenu, "Correct 9% crosstalk", &G::Correct9percentClick, "", 0, 0},
    {&G::ShowMenu, nullptr, "Show", nullptr, "", 0, 0},
    {&G::IntensityXY, &G::ShowMenu, "Intensity+XY", &G::ShowViewClick, "", kRadio, 0},
    {&G::Show_MSD_dT, &G::ShowMenu, "MSD-dT", &G::ShowViewClick, "", kRadio, 0},
    {&G::ShowDistAutoCorr, &G::ShowMenu, "DistAutoCorr", &G::ShowViewClick, "", kRadio, 0},
    {&G::ShowXverYgraph, &G::ShowMenu, "Show X ver Y", &G::ShowViewClick, "", kRadio, 0},
    {&G::ShowYverIntens, &G::ShowMenu, "Show Int ver Y", &G::ShowViewClick, "", kRadio, 0},
    {&G::ShowDrift, &G::ShowMenu, "Show Drift", &G::ShowViewClick, "", kRadio, 0},
    {&G::ShowVelocity, &G::ShowMenu, "ShowVelocity", &G::ShowVelocityClick, "", 0, 0},
};
// clang-format on

}   // namespace

TGraphForm* GraphForm = nullptr;

TGraphForm::TGraphForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Glidex - Graph";
    StBar = new TStatusBar(this);
    StBar->Panels->Add()->Width = 50;

    PopupMenu = new TPopupMenu(this);
    MainMenu = new TMainMenu(this);
    px::BuildMenuTable(this, kGraphMenus, MainMenu, PopupMenu);
    auto on = [this](void (TGraphForm::*f)(TObject*)) { return Handler(this, f); };
    Menu = MainMenu;

    GraphTimer = new TTimer(this);
    GraphTimer->Interval = 50;
    GraphTimer->Enabled = false;
    GraphTimer->OnTimer = on(&TGraphForm::GraphTimerTimer);
    OnResize = on(&TGraphForm::FormResize);
    OnPaint = on(&TGraphForm::FormPaint);
    OnClose = Handler(this, &TGraphForm::FormClose);
    OnKeyDown = Handler(this, &TGraphForm::FormKeyDown);
    OnMouseDown = Handler(this, &TGraphForm::FormMouseDown);
    OnMouseMove = Handler(this, &TGraphForm::FormMouseMove);
    OnMouseUp = Handler(this, &TGraphForm::FormMouseUp);

    // The graph object is freed with the form; Pxgraph is a non-owning alias of it.
    PxgraphOwned = std::make_unique<TPxgraph>();
    Pxgraph = PxgraphOwned.get();
    struct Curve {
        bool show, useY1;
        TColor color;
        TGraphType type;
        int figSize;   // 0: the graph's default
    };
    // Entry k − 1 sets curve k. Curves 1 (X) and 2 (Y) use the left axis, curve 3 the right axis,
    // and curve 5 draws the marks as background. Curves 6 and 7 start hidden.
    const Curve curves[] = {
        {true, false, 0x0000FF, gtLineDot, 6},    {true, false, 0xFF0000, gtLineDot, 4},
        {true, true, 0x008000, gtLineDot, 6},     {true, false, 0x000000, gtLine, 4},
        {true, false, 0xFFFFFF, gtBackground, 0}, {false, false, 0x808080, gtLineDot, 6},
        {false, false, 0xFF00FF, gtLineDot, 6},
    };
    for (int k = 1; k <= 7; ++k) {
        auto& a = Pxgraph->graphAttr[k];
        const Curve& c = curves[k - 1];
        a.show = c.show;
        a.useY1 = c.useY1;
        a.color = c.color;
        a.grType = c.type;
        a.width = 2;
        // A figSize of 0 keeps the graph's own default.
        if (c.figSize) a.figSize = c.figSize;
    }
    Pxgraph->graphAttr[2].varValInd = 1;
    Pxgraph->OutputCanvas = Canvas;
    // The graph reads the rows through this pointer, sizeX values per row.
    Pxgraph->data = &data[0][0];
    Pxgraph->axXlab = "Time (s)";
    Pxgraph->axY0lab = "Intesity (counts/pix)";
    Pxgraph->Note1 = Pxgraph->Note2 = "";
    Pxgraph->selected = false;
    Pxgraph->sizeX = kRowLen;
    Pxgraph->firstXval = 0;
    Pxgraph->panelColor = 0x00FFFF;

    // Beside the main window, at a size where graph, labels and status bar are readable.
    ClientHeight = 100;
    // Read after the client height is set, as outer minus client height, so the placement can add
    // it back. MainForm must already exist here.
    const int frame = Height() - ClientHeight();
    const TRect main(MainForm->Left, MainForm->Top, MainForm->Left + MainForm->Width, MainForm->Top + MainForm->Height);
    const WindowPlace p = TrackWindowPlace(main, frame, Screen->Width, Screen->Height);
    SetBounds(p.left, p.top, p.clientWidth, p.clientHeight + frame);
    // The bitmap leaves room for the status bar and is at least one pixel high.
    Pxgraph->Bmp->SetSize(ClientWidth(), std::max(1, ClientHeight() - StBar->Height()));
}

// The window goes right of the main window, then left, then below, each needing 640 px (or 480 px
// below) of room; otherwise it goes at the screen's right edge. On a 1920-wide screen with the
// main window spanning x 0–1000, the right room is 912, so the client is 900 wide at left 1008.
WindowPlace TrackWindowPlace(const TRect& main, int frame, int screenWidth, int screenHeight) {
    constexpr int kWidth = 900, kHeight = 600, kLeastWidth = 640, kLeastHeight = 480;
    constexpr int kGap = 8, kTitle = 30;   // between the windows; above a window for its title bar
    WindowPlace p;
    // The client is at most 900 × 600, never larger than the screen minus title and frame, and at
    // least 1 × 1.
    p.clientWidth = std::max(1, std::min(kWidth, screenWidth));
    p.clientHeight = std::max(1, std::min(kHeight, screenHeight - kTitle - frame));
    const int rightRoom = screenWidth - (main.Right + kGap), leftRoom = main.Left - kGap;
    const int belowTop = main.Bottom + kGap + kTitle, belowRoom = screenHeight - belowTop - frame;
    auto besideTop = [&] {
        // Keeps the main window's top unless the window would run off the bottom. The upper bound
        // never falls below kTitle, so the clamp stays valid on small screens.
        return std::clamp(int(main.Top), kTitle, std::max(kTitle, screenHeight - frame - p.clientHeight));
    };
    if (rightRoom >= kLeastWidth) {
        p.clientWidth = std::min(p.clientWidth, rightRoom);
        p.left = main.Right + kGap;
        p.top = besideTop();
    } else if (leftRoom >= kLeastWidth) {
        p.clientWidth = std::min(p.clientWidth, leftRoom);
        p.left = main.Left - kGap - p.clientWidth;
        p.top = besideTop();
    } else if (belowRoom >= kLeastHeight) {
        p.clientHeight = std::min(p.clientHeight, belowRoom);
        p.left = std::clamp(int(main.Left), 0, std::max(0, screenWidth - p.clientWidth));
        p.top = belowTop;
    } else {
        p.left = std::max(0, screenWidth - p.clientWidth);
        p.top = besideTop();
    }
    return p;
}

TGraphForm::~TGraphForm() = default;

// ---------------------------------------------------------------------------------------------
// Building the view

namespace {
// Cut to k decimals and written in the general format.
String Cut(double v, int k) { return FloatToStr(CutDecimals(v, k)); }

}   // namespace

// The range is repaired through MendRange. If it was mended, or tickArg is not positive, not
// finite, or under a thousandth of the span, the tick is based on the whole span instead.
void TGraphForm::SetRange(double& lo, double& hi, double& tick, double n, double value, double tickArg) {
    const bool mended = glidex::MendRange(lo, hi, value);
    const double span = hi - lo;
    if (mended || !(tickArg > 0) || !std::isfinite(tickArg) || tickArg < span * 1e-3) tickArg = span;
    tick = TPxgraph::RoundTickDist(tickArg, n);
}

// Returns null without a track list, or when curSpot is outside 0..objNum − 1.
glidex::SPOT* TGraphForm::CurrentTrack() {
    if (!MainForm || !MainForm->spot) return nullptr;
    const int i = MainForm->curSpot;
    if (i < 0 || i >= MainForm->objNum) return nullptr;
    return &MainForm->spot[i];
}

void TGraphForm::Redraw() {
    if (glidex::SPOT* t = CurrentTrack()) ShowTrack(*t);
}

// The first array is unused; the velocity options are read from the main window at each call.
float TGraphForm::CalcVelocity(float*, float* x, float* y, float* vel, float* var, int first, int last) {
    glidex::WindowVelocityOptions o;
    o.velStep = MainForm->velStep;
    o.dTime_s = MainForm->dTime;
    o.independentPairs = MainForm->IndependentPairs->Checked;
    o.absoluteX = MainForm->AbsoluteXspeed->Checked;
    return glidex::WindowVelocity_umPerS(x, y, vel, var, first, last, o);
}

void TGraphForm::ShowTrack(const glidex::SPOT& t) {
    const bool arrays = t.I && t.X && t.Y;
    // Without all three arrays the track counts as empty. At most kRowLen − 1 points are taken, so
    // the mark rows can hold len + 1 values.
    const int len = arrays ? std::clamp(t.len, 0, kRowLen - 1) : 0;
    // Sentinels, so the first real value sets each extreme.
    maxY0 = -1e9;
    minY0 = 1e9;
    maxY1 = -1e9;
    minY1 = 1e9;
    // With relative coordinates the first point becomes the origin: X values 12.5 and 13.0 become
    // 0 and 0.5.
    const bool rel = UseRelativeXY->Checked && len > 0;
    const float x0 = rel ? t.X[0] : 0.0f, y0 = rel ? t.Y[0] : 0.0f;
    for (int i = 0; i < len; ++i) {
        data[0][i] = float(MainForm->dTime * i);
        data[1][i] = t.X[i] - x0;
        data[2][i] = t.Y[i] - y0;
        data[3][i] = t.I[i];
        data[4][i] = data[5][i] = 0;
    }
    Pxgraph->bad = !t.good;
    // Intensity+XY is the view when none of the other radio items is checked.
    if (Show_MSD_dT->Checked) Calc_MSD_dT(t);
    else if (ShowDistAutoCorr->Checked) CalcDistAutoCorr(t);
    else if (ShowXverYgraph->Checked) DrawXverYgraph(t);
    else if (ShowYverIntens->Checked) MakeYverIntGraph(t);
    else if (ShowDrift->Checked) DrawDrift();
    else IntensityXYView(t);
}

void TGraphForm::IntensityXYView(const glidex::SPOT& t) {
    TMainForm& m = *MainForm;
    TPxgraph& g = *Pxgraph;
    const int len = (t.I && t.X && t.Y) ? std::clamp(t.len, 0, kRowLen - 1) : 0;
    double velMean = t.vel;

    // Every field this view relies on, whatever a previous view left.
    g.graphAttr[5].show = false;
    g.noBigNegative = false;
    g.graphAttr[3].useY1 = true;
    for (auto& a : g.graphAttr) a.first = a.last = 0;
    g.firstXval = 0;
    if (t.doubleInd < 0) g.Note1 = "";
    g.lastXaxVal = m.dTime * len;
    g.lastXval = len;

    glidex::ClampSelection(firstSelected, lastSelected, len);
    // A selection counts only when it spans more than velStep points; otherwise the whole track is
    // used.
    int first = 0, last = len;
    if (std::abs(lastSelected - firstSelected) > m.velStep) {
        first = std::min(firstSelected, lastSelected);
        last = std::max(firstSelected, lastSelected);
    }
    if (ShowVelocity->Checked) {
        // Rows 3 and 4 are cleared, then replaced by the vel and var outputs.
        std::fill_n(data[3], len, 0.0f);
        std::fill_n(data[4], len, 0.0f);
        velMean = CalcVelocity(data[0], data[1], data[2], data[3], data[4], first, last);
    }
    if (m.StoppingSpots->Checked) {
        std::fill_n(data[5], len + 1, 0.0f);
        // Each of up to five stops marks points firstPoint to firstPoint + stopTime − 1, clipped
        // to the track; the sum is formed in long long. Example: firstPoint 10 and stopTime 4 with
        // len 12 mark points 10 and 11.
        for (int s = 0; s < 5; ++s) {
            if (t.stopTime[s] <= 0) continue;
            const int from = std::clamp(t.firstPoint[s], 0, len);
            const int to = int(std::clamp<long long>(0LL + t.firstPoint[s] + t.stopTime[s], from, len));
            std::fill(data[5] + from, data[5] + to, 1.0f);
        }
        g.graphAttr[5].show = true;
    }
    if (firstSelected != lastSelected) {
        // A selection replaces the stop marks and marks both its end points.
        std::fill_n(data[5], len + 1, 0.0f);
        std::fill(data[5] + std::min(firstSelected, lastSelected), data[5] + std::max(firstSelected, lastSelected) + 1,
                  1.0f);
        g.graphAttr[5].show = true;
    }
    // The left axis's maximum also covers row 4, but its minimum comes from X and Y only.
    maxY0 = std::max({double(glidex::FindMax(len, data[1], -1e9)), double(glidex::FindMax(len, data[2], -1e9)),
                      double(glidex::FindMax(len, data[4], -1e9))});
    minY0 = std::min(double(glidex::FindMin(len, data[1], 1e9)), double(glidex::FindMin(len, data[2], 1e9)));
    if (t.doubleInd < 0) {
        maxY1 = glidex::FindMax(len, data[3], -1e9);
        minY1 = glidex::FindMin(len, data[3], 1e9);
    }
    // The marks are a background curve, drawn only within the curve count.
    g.numOfGraphs = g.graphAttr[5].show ? 5 : 4;
    // For a dual track, ShowDualTrack takes over; if it fails, the view ends with a beep and
    // nothing more is set.
    if (t.doubleInd >= 0 && !ShowDualTrack(t)) return Beep();

    g.graphAttr[1].useY1 = false;
    g.axXlab = "Time (s)";
    g.axY0lab = "XY position (µm)";
    g.axY1lab = ShowVelocity->Checked ? "Velocity (µm/s)" : "Intensity (counts/pixel)";
    const double span = maxY0 - minY0;
    const double top1 = maxY1;
    // Gives 30% headroom above the right-axis curve, while top1 keeps the unscaled peak for
    // SetRange.
    maxY1 *= 1.3;
    const double noData = std::nan("");
    if (AutoYscale->Checked) {
        g.firstY1axVal = minY1;
        g.lastY1axVal = maxY1;
        SetRange(g.firstY1axVal, g.lastY1axVal, g.tickDistY1ax, 5, len ? top1 : noData, maxY1);
        // A fifth of the span is added on each side: X/Y from 0 to 10 gives −2 to 12.
        g.firstY0axVal = minY0 - span / 5;
        g.lastY0axVal = maxY0 + span / 5;
        SetRange(g.firstY0axVal, g.lastY0axVal, g.tickDistY0ax, 8, len ? maxY0 : noData,
                 g.lastY0axVal - g.firstY0axVal);
    }
    g.firstXaxVal = 0;
    // The time axis starts at 0 and ends at dTime × len.
    SetRange(g.firstXaxVal, g.lastXaxVal, g.tickDistXax, 8, len ? g.lastXaxVal : noData, g.lastXaxVal - g.firstXaxVal);

    g.Note0 = "Vel=" + FloatToStr(TMainForm::Rounding(velMean, 3)) + " µm/s, SpotNum=" + IntToStr(m.curSpot) +
              ", Dlat=" + Cut(t.Dlat, 4) + "µm2/s, Stest=" + Cut(t.Stest, 2) + ", maxDist=" + Cut(0, 3) + "µm" +
              (t.good ? " ,GOOD" : " ,BAD") + " dualInd=" + IntToStr(t.doubleInd);
    // Painting stays off until this is set; FormResize then sizes the bitmap and paints.
    dataReady = true;
    g.dataReady = true;
    FormResize(this);
}

// ---------------------------------------------------------------------------------------------
// Painting, resizing, closing

void TGraphForm::FormResize(TObject* Sender) {
    Pxgraph->Bmp->SetSize(ClientWidth(), std::max(1, ClientHeight() - StBar->Height()));
    FormPaint(Sender);
}

void TGraphForm::FormPaint(TObject*) {
    if (!dataReady) return;
    // The canvas is attached only while drawing; between paints the graph has none.
    Pxgraph->OutputCanvas = Canvas;
    Pxgraph->DrawBmp();
    Pxgraph->OutputCanvas = nullptr;
    Invalidate();
}

void TGraphForm::FormClose(TObject*, TCloseAction& Action) {
    // Closing only hides the window, and the main window recomputes distances after the edits.
    Action = caHide;
    MainForm->CalcDist(MainForm->spot);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TGraphForm::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    // Only a left press inside the plotted area counts. The press anchors panning and starts an
    // empty selection at mouseXpos.
    if (Button != mbLeft || !Pxgraph->GraphVals(X - Pxgraph->bmpLeft, Y - Pxgraph->bmpTop)) return;
    anchorX = X;
    anchorY = Y;
    firstSelected = lastSelected = Pxgraph->mouseXpos;
}

void TGraphForm::FormMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    TPxgraph& g = *Pxgraph;
    if (!g.GraphVals(X - g.bmpLeft, Y - g.bmpTop)) {
        StBar->Panels->Items[0]->Text = "";
        return;
    }
    String text = "Time=" + Cut(g.mouseVals[0], 3);
    // The status line shows time, then each shown curve's value, up to 14 curves.
    for (int c = 1; c <= std::min(g.numOfGraphs, 14); ++c)
        if (g.graphAttr[c].show) text += ", " + Cut(g.mouseVals[c], 3);
    if (Shift.Contains(ssLeft) && Shift.Contains(ssCtrl)) {
        lastSelected = g.mouseXpos;
        Redraw();
    } else if (Shift.Contains(ssLeft)) {
        // Pixels to axis units; an axis without a scale (not drawn yet) stays.
        auto shift = [](double pixels, double step) { return step > 0 && std::isfinite(step) ? pixels / step : 0.0; };
        // Panning divides the pixel distance by the axis step: dragging 10 px right with stepX 5
        // lowers the X range by 2, so the curves follow the mouse. Screen y grows downward, hence
        // the opposite signs on the Y axes.
        const double dX = shift(anchorX - X, g.stepX);
        const double dY0 = shift(anchorY - Y, g.stepY0);
        const double dY1 = shift(anchorY - Y, g.stepY1);
        // The anchor moves with each event, so each shift covers only the latest step.
        anchorX = X;
        anchorY = Y;
        g.firstY0axVal -= dY0;
        g.lastY0axVal -= dY0;
        g.firstY1axVal -= dY1;
        g.lastY1axVal -= dY1;
        g.firstXaxVal += dX;
        g.lastXaxVal += dX;
        FormPaint(this);
    }
    StBar->Panels->Items[0]->Text = text;
    if (g.mouseInd == 0) {
        ShowHint = false;
    } else {
        // mouseInd is clamped into 0..19 before it indexes mouseVals.
        Hint = Cut(g.mouseVals[0], 2) + ", " + Cut(g.mouseVals[std::clamp(g.mouseInd, 0, 19)], 2);
        ShowHint = true;
    }
}

void TGraphForm::FormMouseUp(TObject*, TMouseButton, TShiftState Shift, int, int) {
    // Only a Ctrl release finishes a selection. The selection is ordered, and cutting is enabled
    // only for a span of more than 2 points.
    if (!Shift.Contains(ssCtrl)) return;
    if (firstSelected > lastSelected) std::swap(firstSelected, lastSelected);
    Redraw();
    RemoveEnds->Enabled = std::abs(lastSelected - firstSelected) > 2;
}

// ---------------------------------------------------------------------------------------------
// Keys: this window's own meaning first, then the main window's handler (not for the paging keys)

void TGraphForm::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    glidex::SPOT* t = CurrentTrack();
    // Without a track the length is 0, which blocks the right and up moves.
    const int len = t ? t->len : 0;
    switch (Key) {
    case VK_RETURN:
        if (t) {
            t->good = !t->good;
            ShowTrack(*t);
        }
        break;
    // Page Down and Page Up step to the previous and next track and skip the main window's
    // handler.
    case VK_NEXT: MainForm->PrevSpotClick(Sender); return;
    case VK_PRIOR: MainForm->NextSpotClick(Sender); return;
    case VK_LEFT:
        // Left and Right move the whole selection by one point within 0..len − 1.
        if (firstSelected > 0) {
            --firstSelected;
            --lastSelected;
            Redraw();
        }
        break;
    case VK_RIGHT:
        if (lastSelected < len - 1) {
            ++firstSelected;
            ++lastSelected;
            Redraw();
        }
        break;
    case VK_UP:
        if (lastSelected < len - 1) {
            ++lastSelected;
            Redraw();
        }
        break;
    case VK_DOWN:
        // Down shortens from the end but keeps the ends at least 2 points apart.
        if (lastSelected > firstSelected + 2) {
            --lastSelected;
            Redraw();
        }
        break;
    case VK_SUBTRACT:
    case VK_ADD: {
        if (!t) break;
        const float dx = Key == VK_ADD ? 1.0f : -1.0f;
        const int p = t->doubleInd;
        TPxgraph& g = *Pxgraph;
        if (p >= 0) {
            // The pair moves together, 1 µm along X.
            glidex::SPOT* partner = p < MainForm->objNum && p != MainForm->curSpot ? &MainForm->spot[p] : nullptr;
            for (glidex::SPOT* s : {t, partner})
                if (s && s->X)
                    for (int i = 0; i < s->len; ++i) s->X[i] += dx;
        } else if (Key == VK_SUBTRACT) {
            // Minus widens both axes by a tick on each side.
            g.firstXaxVal -= g.tickDistXax;
            g.lastXaxVal += g.tickDistXax;
            g.firstY0axVal -= g.tickDistY0ax;
            g.lastY0axVal += g.tickDistY0ax;
        } else if (g.lastXaxVal - g.firstXaxVal > 3 * g.tickDistXax &&
                   g.lastY0axVal - g.firstY0axVal > 3 * g.tickDistY0ax) {
            // Plus narrows both axes, only while each range is wider than three ticks.
            g.firstXaxVal += g.tickDistXax;
            g.lastXaxVal -= g.tickDistXax;
            g.firstY0axVal += g.tickDistY0ax;
            g.lastY0axVal -= g.tickDistY0ax;
        }
        ShowTrack(*t);
        break;
    }
    default: break;
    }
    // Every key not returned above also reaches the main window.
    MainForm->FormKeyDown(Sender, Key, Shift);
}

// ---------------------------------------------------------------------------------------------
// Cutting the track: the selection is clamped to the track and ordered before any use

void TGraphForm::RemoveEndsClick(TObject*) {
    glidex::SPOT* t = CurrentTrack();
    if (!t) return Beep();
    // The selection is clamped and ordered before the cut. After a cut it resets to 0..0, and
    // cutting stays off until a new selection.
    glidex::ClampSelection(firstSelected, lastSelected, t->len);
    if (firstSelected > lastSelected) std::swap(firstSelected, lastSelected);
    if (!glidex::CutToPoints(*t, firstSelected, lastSelected)) return Beep();
    firstSelected = lastSelected = 0;
    RemoveEnds->Enabled = false;
    ShowTrack(*t);
    MainForm->CalcDist(MainForm->spot);
}

void TGraphForm::RemoveFirstValClick(TObject*) {
    glidex::SPOT* t = CurrentTrack();
    if (!t) return Beep();
    glidex::ClampSelection(firstSelected, lastSelected, t->len);
    // Removes the point at firstSelected; a failed removal beeps and leaves the view as it was.
    if (!glidex::RemovePoint(*t, firstSelected)) return Beep();
    ShowTrack(*t);
    MainForm->CalcDist(MainForm->spot);
}

void TGraphForm::RemoveEndValClick(TObject*) {
    glidex::SPOT* t = CurrentTrack();
    if (!t || !glidex::RemoveLastPoint(*t)) return Beep();
    ShowTrack(*t);
    MainForm->CalcDist(MainForm->spot);
}

// ---------------------------------------------------------------------------------------------
// Toggles and the timer

void TGraphForm::ShowVelocityClick(TObject*) {
    ShowVelocity->Checked = !ShowVelocity->Checked;
    // The caption names the mode the next click switches to.
    ShowVelocity->Caption = ShowVelocity->Checked ? "ShowIntensity" : "ShowVelocity";
    Redraw();
}

// Only flips the check; the new scaling applies at the next redraw.
void TGraphForm::AutoYscaleClick(TObject*) { AutoYscale->Checked = !AutoYscale->Checked; }
void TGraphForm::Correct9percentClick(TObject*) { Correct9percent->Checked = !Correct9percent->Checked; }

void TGraphForm::UseRelativeXYClick(TObject*) {
    UseRelativeXY->Checked = !UseRelativeXY->Checked;
    Redraw();
}

void TGraphForm::DynamicXYClick(TObject*) {
    DynamicXY->Checked = !DynamicXY->Checked;
    // While it is checked, the 50 ms timer redraws the X-ver-Y and Int-ver-Y views.
    GraphTimer->Enabled = DynamicXY->Checked();
}

void TGraphForm::ShowViewClick(TObject* Sender) {
    auto* item = static_cast<TMenuItem*>(Sender);
    item->Checked = true;
    const std::pair<TMenuItem*, const char*> captions[] = {
        {IntensityXY, "Show_(Int+XY)"},     {Show_MSD_dT, "Show_(MSD-dT)"},       {ShowDistAutoCorr, "Show_(AutoCorr)"},
        {ShowXverYgraph, "Show_(X-ver-Y)"}, {ShowYverIntens, "Show_(Y-ver-Int)"},
    };
    // Show Drift has no entry, so selecting it leaves the menu title unchanged.
    for (const auto& [view, caption] : captions)
        if (view == item) ShowMenu->Caption = caption;
    if (item == ShowXverYgraph) {
        TPxgraph& g = *Pxgraph;
        // The X-ver-Y view starts on a fixed ±1.2 square with ticks of 0.2.
        g.firstXaxVal = g.firstY0axVal = -1.2;
        g.lastXaxVal = g.lastY0axVal = 1.2;
        g.tickDistXax = g.tickDistY0ax = 0.2;
    }
    Redraw();
}

void TGraphForm::GraphTimerTimer(TObject*) {
    ++increase;
    if (ShowXverYgraph->Checked || ShowYverIntens->Checked) Redraw();
}

// ---------------------------------------------------------------------------------------------
// Output

void TGraphForm::SaveDataAsTXTClick(TObject*) {
    if (!MainForm->SaveDlg->Execute()) return;
    const glidex::SPOT* t = CurrentTrack();
    // One line per point, up to kRowLen points: time, then each shown curve, tab-separated. The
    // header stays fixed whatever curves are shown.
    const int len = t ? std::clamp(t->len, 0, kRowLen) : 0;
    const TPxgraph& g = *Pxgraph;
    std::string text = "Time Xpos Ypos Velocity\n";
    for (int i = 0; i < len; ++i) {
        text += Gcvt5(data[0][i]);
        for (int c = 1; c <= std::min(g.numOfGraphs, kRows - 1); ++c)
            if (g.graphAttr[c].show) {
                text += '\t';
                text += Gcvt5(data[c][i]);
            }
        text += "\n";
    }
    // Any status other than Ok shows the message.
    if (px::ReplaceFileContents(MainForm->SaveDlg->FileName, text) != px::ReplaceStatus::Ok)
        ShowMessage("Can not open file to write data");
}

void TGraphForm::PrintGraphClick(TObject*) { MainForm->PrintBmp(Pxgraph->Bmp); }

void TGraphForm::GraphSettingsClick(TObject*) {
    Pxgraph->OutputCanvas = nullptr;   // the dialog's changes show at the next painting
    PxgraphDlgForm->GetSettings(Pxgraph);
    PxgraphDlgForm->ShowModal();
}
