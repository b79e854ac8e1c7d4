// The measurements window's mouse read-out, selection and pan, zoom, key map, graph settings, and the
// filters and step finder on curve 1.
#include <array>

#include "PxgraphClass.h"
#include "PxgraphDlg.h"
#include "area.h"
#include "main.h"
#include "measures/CurveFilters.h"
#include "spot.h"

void TAreaForm::ConnectCommands() {
    OnMouseDown = Handler(this, &TAreaForm::FormMouseDown);
    OnMouseMove = Handler(this, &TAreaForm::FormMouseMove);
    OnMouseUp = Handler(this, &TAreaForm::FormMouseUp);
    OnMouseWheel = Handler(this, &TAreaForm::FormMouseWheel);
    OnKeyDown = Handler(this, &TAreaForm::FormKeyDown);
}

// ---- mouse ----

void TAreaForm::FormMouseDown(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
    TPxgraph& g = *Pxgraph;
    // GraphVals takes coordinates relative to the graph bitmap, hence the offsets. A false result
    // ends the handler with no change to the anchor or the selection.
    if (!g.GraphVals(X - g.bmpLeft, Y - g.bmpTop)) return;
    anchorX = X;
    anchorY = Y;
    if (Shift.Contains(ssCtrl)) {
        // Ctrl starts a zero-width selection at the mouse point. Stretching stays disabled until
        // mouse-up finds the selection wide enough.
        firstSelected = lastSelected = g.mouseXpos;
        StretchGraph->Enabled = false;
        firstSelTime = g.mouseVals[0];
    }
}

void TAreaForm::FormMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    TPxgraph& g = *Pxgraph;
    TStatusPanel* panel = StBar->Panels->Items[0];
    if (!g.GraphVals(X - g.bmpLeft, Y - g.bmpTop)) {
        panel->Text = "";
        return;
    }
    String text = "Time=" + FloatToStr(Rounding(g.mouseVals[0], 3));
    // At most 14 curves are listed, only the shown ones, each rounded to 3 decimals.
    for (int c = 1; c <= std::min(g.numOfGraphs, 14); ++c)
        if (g.graphAttr[c].show) text += ", " + FloatToStr(Rounding(g.mouseVals[c], 3));
    panel->Text = text;
    StBar->Repaint();

    if (Shift.Contains(ssLeft)) {
        if (Shift.Contains(ssCtrl)) {
            lastSelected = g.mouseXpos;
            SetData();
        } else {
            // The plot follows the mouse.
            if (g.stepX != 0) {
                // The pixel delta divided by stepX gives the shift in axis units. For example, a
                // 20 px drag to the left with stepX 10 moves the X range up by 2. Y is subtracted
                // because screen Y grows downward. Zero steps are skipped to avoid dividing by
                // zero.
                const double dx = (anchorX - X) / g.stepX;
                g.firstXaxVal += dx;
                g.lastXaxVal += dx;
            }
            if (g.stepY0 != 0) {
                const double dy0 = (anchorY - Y) / g.stepY0;
                g.firstY0axVal -= dy0;
                g.lastY0axVal -= dy0;
            }
            if (g.stepY1 != 0) {
                const double dy1 = (anchorY - Y) / g.stepY1;
                g.firstY1axVal -= dy1;
                g.lastY1axVal -= dy1;
            }
            // The anchor moves with each event, so every shift is measured from the previous mouse
            // position.
            anchorX = X;
            anchorY = Y;
        }
        FormPaint(this);
    }
    if (g.mouseInd != 0) {
        Hint = FloatToStr(Rounding(g.mouseVals[0], 2)) + ", " + FloatToStr(Rounding(g.mouseVals[g.mouseInd], 2));
        ShowHint = true;
    } else {
        ShowHint = false;
    }
}

void TAreaForm::FormMouseUp(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
    TPxgraph& g = *Pxgraph;
    if (!g.GraphVals(X - g.bmpLeft, Y - g.bmpTop)) return;
    if (!Shift.Contains(ssCtrl)) return;
    lastSelTime = g.mouseVals[0];
    // A drag to the left leaves the ends reversed. Swapping the indices and the times together
    // keeps firstSelected at the earlier point.
    if (lastSelected < firstSelected) {
        std::swap(firstSelected, lastSelected);
        std::swap(firstSelTime, lastSelTime);
    }
    // Stretching needs the ends at least 3 points apart, the same limit StretchGraphClick checks.
    if (firstSelected + 2 < lastSelected) StretchGraph->Enabled = true;
    SetData();
    FormPaint(this);
}

void TAreaForm::FormMouseWheel(TObject*, TShiftState, int, TPoint, bool& Handled) {
    MainForm->LUTClick(this);
    // Marking the wheel event handled stops any further default handling of it.
    Handled = true;
}

void TAreaForm::StretchGraphClick(TObject*) {
    if (firstSelected + 3 > lastSelected) return;
    TPxgraph& g = *Pxgraph;
    g.firstXaxVal = firstSelTime;
    g.lastXaxVal = lastSelTime;
    firstSelected = lastSelected = 0;
    StretchGraph->Enabled = false;
    g.graphAttr[5].show = false;
    FormPaint(this);
}

// ---- zoom ----

void TAreaForm::ZoomIN() {
    TPxgraph& g = *Pxgraph;
    // The output canvas is detached while the axes change and reattached at the end.
    g.OutputCanvas = nullptr;
    // A rounded fifth of the X span is trimmed from each end, and an eighth of the Y0 span. For
    // example, if RoundTickDist gives 20 for 0..100, X becomes 20..80. Tick distances are then
    // recomputed for the narrower spans.
    double d = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, 5);
    g.firstXaxVal += d;
    g.lastXaxVal -= d;
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, 5);
    d = TPxgraph::RoundTickDist(g.lastY0axVal - g.firstY0axVal, 8);
    g.firstY0axVal += d;
    g.lastY0axVal -= d;
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal - g.firstY0axVal, 5);
    g.OutputCanvas = Canvas;
}

void TAreaForm::ZoomOUT() {
    TPxgraph& g = *Pxgraph;
    g.OutputCanvas = nullptr;
    // Each axis widens by one current tick on both sides. The tick is recomputed afterwards, so
    // repeated zoom-outs grow by steadily larger steps.
    g.firstXaxVal -= g.tickDistXax;
    g.lastXaxVal += g.tickDistXax;
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, 5);
    g.firstY0axVal -= g.tickDistY0ax;
    g.lastY0axVal += g.tickDistY0ax;
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal - g.firstY0axVal, 5);
    g.OutputCanvas = Canvas;
}

// ---- keys ----

void TAreaForm::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    TMainForm& M = *MainForm;
    TPxgraph& g = *Pxgraph;
    auto redraw = [this] { FormPaint(this); };
    auto rebuild = [this] {
        SetData();
        FormPaint(this);
    };
    switch (Key) {
    case 'I':
    case 'D': {
        const float d = Key == 'I' ? 5.0f : -5.0f;
        for (int i = 0; i < recLen; ++i) {
            data[1][i] += d;
            data[3][i] += d;
        }
        redraw();
        return;
    }
    default: break;
    }

    if (M.detectOpen) {
        // With the detect window open, Page Down steps back and Page Up steps forward. Return
        // toggles only when the spots view reports shown. Each callback is tested before it is
        // called.
        if (Key == VK_NEXT && detectKeys.prev) return detectKeys.prev();
        if (Key == VK_PRIOR && detectKeys.next) return detectKeys.next();
        if (Key == VK_RETURN && detectKeys.showSpots && detectKeys.showSpots() && detectKeys.toggleGood)
            return detectKeys.toggleGood();
    }
    if (M.spotOpen && SpotForm) {
        TSpotForm& S = *SpotForm;
        // shown guards every index into mSpot. The navigation keys work without a current spot.
        const bool shown = S.curObj >= 0 && S.curObj < int(S.mSpot.size());
        if (Key == VK_NEXT) return S.PrevSpClick(this);
        if (Key == VK_PRIOR) return S.NextSpClick(this);
        if (Key == VK_RETURN && shown) {
            SPOT& sp = S.mSpot[std::size_t(S.curObj)];
            sp.good = !sp.good;
            return S.GraphOut(sp);
        }
        // These four key codes flip the current spot's selected flag and redraw the spot.
        if ((Key == 71 || Key == 103 || Key == 86 || Key == 118) && shown) {
            SPOT& sp = S.mSpot[std::size_t(S.curObj)];
            sp.selected = !sp.selected;
            return S.GraphOut(sp);
        }
    }

    const bool ctrl = Shift.Contains(ssCtrl);
    // Arrow moves need a selection more than one point wide. Left and right shift both ends within
    // firstXval..lastXval, up widens the selection, and down narrows it only while the ends are
    // more than 2 apart.
    const bool selection = firstSelected + 1 < lastSelected;
    if (ctrl && selection) {
        if (Key == VK_LEFT && firstSelected > g.firstXval) {
            --firstSelected;
            --lastSelected;
            return rebuild();
        }
        if (Key == VK_RIGHT && lastSelected < g.lastXval) {
            ++firstSelected;
            ++lastSelected;
            return rebuild();
        }
        if (Key == VK_UP && lastSelected < g.lastXval) {
            ++lastSelected;
            return rebuild();
        }
        if (Key == VK_DOWN && firstSelected + 2 < lastSelected) {
            --lastSelected;
            return rebuild();
        }
    }
    // Zoom keys, and every key not consumed above, still pass to the main window's handler.
    if (Key == VK_SUBTRACT) {
        ZoomOUT();
        redraw();
    } else if (Key == VK_ADD) {
        ZoomIN();
        redraw();
    }
    M.FormKeyDown(Sender, Key, Shift);
}

void TAreaForm::SetAxisClick(TObject*) {
    PxgraphDlgForm->GetSettings(Pxgraph);
    PxgraphDlgForm->ShowModal();
}

// ---- filters and the step finder on curve 1 ----

void TAreaForm::Median(float* src, float* dst, int n) { pxcurve::Median(src, dst, n, recLen); }

namespace {
void MedianOfRows(TAreaForm& a, int n) {
    std::array<float, kAreaPoints> scratch;
    // Rows 1 to 4 are filtered with an n-point window over recLen. The scratch row on the stack
    // holds kAreaPoints floats.
    for (int r = 1; r <= 4; ++r) pxcurve::MedianRow(a.data[r], scratch.data(), n, a.recLen);
    a.FormPaint(&a);
}
}   // namespace

void TAreaForm::Med3ptClick(TObject*) { MedianOfRows(*this, 3); }
void TAreaForm::Med5ptClick(TObject*) { MedianOfRows(*this, 5); }
void TAreaForm::Med7ptClick(TObject*) { MedianOfRows(*this, 7); }

void TAreaForm::Demp10Click(TObject*) {
    // Only curve 1 is treated, with 10 here and 5 in Demp5Click.
    pxcurve::SmoothSpikes(data[1], recLen, 10);
    FormPaint(this);
}
void TAreaForm::Demp5Click(TObject*) {
    pxcurve::SmoothSpikes(data[1], recLen, 5);
    FormPaint(this);
}

void TAreaForm::CalcVarClick(TObject*) {
    pxcurve::LocalSpread(data[1], data[2], recLen);
    FormPaint(this);
}

void TAreaForm::FirstDerivativeClick(TObject*) {
    // Curve 1 is the input, and rows 2 to 4 are handed to FindSteps with it. Curves 2 and 3 are
    // then shown, and the returned ratio becomes the window caption.
    const pxcurve::StepFit f = pxcurve::FindSteps(data[1], data[2], data[3], data[4], recLen);
    Pxgraph->graphAttr[2].show = true;
    Pxgraph->graphAttr[3].show = true;
    Caption = FloatToStr(f.ratio);
    FormPaint(this);
}
