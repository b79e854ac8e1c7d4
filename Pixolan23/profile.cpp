/*
 * Runs a stay-on-top window that plots the main window's line profile through a TPxgraph the form
 * owns, with a popup menu for axes, exports, unit and edge finding. SetData reads MainForm's prof
 * rows, writes the x positions into prof[0] and sets the axis ranges. Stat runs on every redraw
 * and writes the statistics note; when an edge option is checked it also stores the current
 * frame's left and right edges and overwrites prof[2] with the edge model. Paint, resize and the
 * menu toggles all go through RedrawGraph, which does nothing while the profile has fewer than 3
 * points.
 */
#include "profile.h"

#include <algorithm>
#include <cstdio>

#include "FileReplace.h"
#include "Graphics.h"
#include "MenuTable.h"
#include "PxgraphClass.h"
#include "PxgraphDlg.h"
#include "main.h"
#include "profiles/ProfileEdges.h"

TProfForm* ProfForm = nullptr;

TProfForm::TProfForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan - Profile";
    HelpContext = 10096;
    FormStyle = fsStayOnTop;
    Position = poDefaultPosOnly;   // placed where it hides no menu when first shown
    BorderIcons = TBorderIcons(biSystemMenu);
    ShowHint = true;
    Font->Name = "MS Sans Serif";
    Font->Height = -13;
    SetClientSize(422, 308);

    BuildMenus();
    // H wraps the handlers that take only a TObject*; the handlers with other signatures are
    // passed to Handler directly.
    auto H = [this](void (TProfForm::*m)(TObject*)) { return Handler(this, m); };

    SaveTxtDlg = new TSaveDialog(this);
    SaveTxtDlg->DefaultExt = ".txt";
    SaveTxtDlg->Filter = "Data as TXT |*.txt";
    SaveTxtDlg->Options = TOpenOptions(ofOverwritePrompt);
    SaveBmpDlg = new TSavePictureDialog(this);
    SaveBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg->Filter = "Bitmaps (*.bmp)|*.bmp";

    StBar = new TStatusBar(this);
    StBar->Parent = this;
    StBar->Height = 24;
    StBar->Panels->Add()->Width = 200;

    // The form owns the graph, and Pxgraph is the plain pointer the other methods use.
    PxgraphOwned = std::make_unique<TPxgraph>();
    Pxgraph = PxgraphOwned.get();
    TPxgraph& g = *Pxgraph;
    // Curve 1 is drawn green, 2 pixels wide, with markers of size 4.
    g.graphAttr[1].show = true;
    g.graphAttr[1].color = 0x008000;
    g.graphAttr[1].width = 2;
    g.graphAttr[1].figSize = 4;
    // Curve 2 is drawn red on its own Y axis (useY1); SetData merges both Y ranges only when useY1
    // is off.
    g.graphAttr[2].show = true;
    g.graphAttr[2].color = 0x0000FF;
    g.graphAttr[2].width = 2;
    g.graphAttr[2].useY1 = true;
    g.axXlab = "Distance (Pixels)";
    g.axY0lab = "Counts";
    g.Note1 = "";
    g.Note2 = "";
    g.OutputCanvas = Canvas;
    g.sizeX = 5000;

    OnPaint = H(&TProfForm::FormPaint);
    OnResize = H(&TProfForm::FormResize);
    OnMouseMove = Handler(this, &TProfForm::FormMouseMove);
    OnKeyDown = Handler(this, &TProfForm::FormKeyDown);
    OnClose = Handler(this, &TProfForm::FormClose);
    // Puts the form against the right edge of the screen.
    Left = Screen->Width - Width;
    Top = 238;
    // Sizes the bitmap before the first paint; FormResize checks MainForm because it may not exist
    // yet.
    FormResize(nullptr);
}

TProfForm::~TProfForm() = default;

// The popup menu from one table: member, parent, caption, handler, shortcut, marks, radio group.
void TProfForm::BuildMenus() {
    using M = TProfForm;
    using px::kChecked, px::kPopup;
    PpMenu = new TPopupMenu(this);
    // clang-format off
    const px::MenuRow<M> rows[] = {
        {&M::SetAxis, nullptr, "Set Axis", &M::SetAxisClick, "Ctrl+Q", kPopup, 0},
        {&M::SaveTxt, nullptr, "Save as\".txt\"", &M::SaveTxtClick, "Ctrl+S", kPopup, 0},
        {&M::SaveBmp, nullptr, "Save as \".bmp\"", &M::SaveBmpClick, "", kPopup, 0},
        {&M::Scale, nullptr, "Scale in pix", &M::ScaleClick, "", kPopup, 0},
        {&M::Print, nullptr, "Print", &M::PrintClick, "", kPopup, 0},
        {&M::FindEdges, nullptr, "Find Edges", &M::FindEdgesClick, "", kPopup, 0},
        {&M::SaveEdgesAsTXT, nullptr, "Save Edges as TXT", &M::SaveEdgesAsTXTClick, "", kPopup, 0},
        {&M::BeadEdges, nullptr, "Find Bead Edges", &M::BeadEdgesClick, "", kPopup, 0},
        {&M::AutoScalingY, nullptr, "Scale Y auto", &M::AutoScalingYClick, "", kPopup | kChecked, 0},
    };
    // clang-format on
    px::BuildMenuTable(this, rows, nullptr, PpMenu);
    PopupMenu = PpMenu;
}

void TProfForm::LinearRegression(float* x, float* y, int n, double* b, double* k) {
    pxprof::LinearRegression(x, y, n, b, k);
}

double TProfForm::Rounding(double val, int digits) { return TPxgraph::Rounding(val, digits); }

void TProfForm::SetData() {
    TMainForm& m = *MainForm;
    const int len = m.profLen;
    // With fewer than 3 points the graph keeps its earlier settings.
    if (len < 3) return;
    TPxgraph& g = *Pxgraph;
    const bool red = m.UnloadRed->Enabled;
    g.numOfGraphs = 1;
    // The maximum starts at 0 and the minimum at 1000000, and both are truncated to int. So an
    // all-negative row leaves mx = 0, and 12.7 becomes 12.
    auto scan = [len](const float* row, int& mx, int& mn) {
        mx = 0;
        mn = 1000000;
        float fmx = 0, fmn = 1000000;
        for (int i = 0; i < len; ++i) {
            if (row[i] > fmx) fmx = row[i], mx = static_cast<int>(row[i]);
            if (row[i] < fmn) fmn = row[i], mn = static_cast<int>(row[i]);
        }
    };
    // max2 and min2 are preset so the adjustments below also work when there is no second row.
    int max1, min1, max2 = 0, min2 = 1000000;
    scan(m.prof[1], max1, min1);
    if (red) {
        scan(m.prof[2], max2, min2);
        g.numOfGraphs = 2;
    }
    g.lastXval = len;
    // The graph reads its data from prof[0] onward; the loops below rewrite prof[0] with the x
    // positions.
    g.data = &m.prof[0][0];
    g.dataReady = true;
    // Micrometres are used only when a pixel size is known and show_um is set. Example:
    // profScaleUmPix 0.1 with len 200 gives an x axis of 0 .. 20 µm.
    if (m.prm[0].X_nm_pix > 1.0f && show_um) {
        for (int i = 0; i < len; ++i) m.prof[0][i] = static_cast<float>(i * m.profScaleUmPix);
        g.axXlab = "Distance (µm)";
        g.lastXaxVal = len * m.profScaleUmPix;
    } else {
        for (int i = 0; i < len; ++i) m.prof[0][i] = static_cast<float>(i);
        g.axXlab = "Distance (pixels)";
        g.lastXaxVal = len;
    }
    // The IsBuildL() branch takes ticks from the current width; otherwise it uses the counts
    // FormResize stored.
    const int tX = IsBuildL() ? ClientWidth / 80 + 2 : ticksX;
    const int tY = IsBuildL() ? 5 : ticksY;
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal - g.firstXaxVal, tX);
    // A flat row gets a range of 1, so RoundTickDist is never given a zero span.
    if (max1 <= min1) max1 = min1 + 1;
    if (max2 <= min2) max2 = min2 + 1;
    if (red && !g.graphAttr[2].useY1) {
        min1 = min2 = std::min(min1, min2);
        max1 = max2 = std::max(max1, max2);
    }
    // Adds 10 % below and 20 % above, truncated: min 100 and max 500 become 90 .. 600.
    min1 = static_cast<int>(min1 - 0.1 * min1);
    min2 = static_cast<int>(min2 - 0.1 * min2);
    max1 = static_cast<int>(max1 + 0.2 * max1);
    max2 = static_cast<int>(max2 + 0.2 * max2);
    // Without auto scaling the Y axes keep what Set Axis gave them, and the ranges computed here
    // are dropped.
    if (AutoScalingY->Checked) {
        g.firstY0axVal = min1;
        g.lastY0axVal = max1;
        g.tickDistY0ax = TPxgraph::RoundTickDist(max1 - min1, tY);
        g.firstY1axVal = min2;
        g.lastY1axVal = max2;
        g.tickDistY1ax = TPxgraph::RoundTickDist(max2 - min2, tY);
    }
}

void TProfForm::Stat() {
    TMainForm& m = *MainForm;
    const int len = m.profLen;
    if (len < 3) return;
    TPxgraph& g = *Pxgraph;
    const float* prof0 = m.prof[0];
    const float* prof1 = m.prof[1];
    // The statistics and the note cover the first row only.
    const pxprof::ProfileStats s = pxprof::StatsOf(prof1, len);
    auto R = [](double v, int d) { return FloatToStr(Rounding(v, d)); };
    g.Note0 = "min=" + R(s.min, 1) + ", max=" + R(s.max, 1) + ", middle=" + R(s.mid, 1) + ", SD=" + R(s.sd, 1) +
              " (width=" + IntToStr(m.profWidth) + "pix)";
    g.Caption = m.filename;
    g.Note1 = "";
    // With neither edge option checked, Note1 stays empty and numOfGraphs is left as SetData set
    // it.
    if (!FindEdges->Checked && !BeadEdges->Checked) return;
    // The frame is clamped to 0 .. 9999 as the index into left and right, the same range
    // SaveEdgesAsTXTClick reads.
    const int frame = std::clamp(m.frNum, 0, 9999);
    pxprof::Edges e;
    // Both passes can run on the same Edges value, the bead pass after the edge pass. A side is
    // stored only when it was found, so otherwise the frame keeps its earlier value.
    if (FindEdges->Checked) pxprof::EdgePass(prof0, prof1, len, edgeWidth, s, e);
    if (BeadEdges->Checked) pxprof::BeadPass(prof0, prof1, len, edgeWidth, e);
    if (e.leftSet) left[frame] = e.left;
    if (e.rightSet) right[frame] = e.right;
    const int midLevel = static_cast<int>((s.max - s.min) / 2 + s.min);
    g.Note1 = "Left=" + R((s.mid - e.leftOffset) / e.sMin, 3) + ", LeftOffset=" + R(e.leftOffset, 3) +
              ", Right=" + R((s.mid - e.rightOffset) / e.sMax, 3) + ", RightOffset=" + R(e.rightOffset, 3) +
              ", midLevel=" + IntToStr(midLevel);
    // prof[2] in MainForm is overwritten with the edge model, which replaces the second channel's
    // profile as the second curve.
    pxprof::EdgeModel(m.prof[2], len, edgeWidth, s, e);
    g.numOfGraphs = 2;
}

void TProfForm::RedrawGraph() {
    if (MainForm->profLen < 3) return;
    Stat();
    Pxgraph->DrawBmp();
}

void TProfForm::FormPaint(TObject*) { RedrawGraph(); }

void TProfForm::FormResize(TObject*) {
    // The bitmap takes the client area above the status bar and is at least 1 pixel in each
    // direction.
    const int h = std::max(1, ClientHeight - StBar->Height);
    Pxgraph->Bmp->Height = h;
    Pxgraph->Bmp->Width = std::max(1, int(ClientWidth));
    // The tick counts are kept only outside IsBuildL(), because SetData computes its own ticks
    // there.
    if (!IsBuildL()) {
        ticksX = ClientWidth / 50;
        ticksY = ClientHeight / 40;
    }
    if (MainForm) RedrawGraph();
}

void TProfForm::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    if (MainForm->profLen < 3) return;
    TPxgraph& g = *Pxgraph;
    // When GraphVals finds the pointer outside the plot, the status text is cleared.
    if (!g.GraphVals(X - g.bmpLeft, Y - g.bmpTop)) {
        StBar->Panels->Items[0]->Text = "";
        return;
    }
    // Truncated to two decimals: 3.14159 shows as 3.14.
    const String p = FloatToStr(static_cast<int>(g.mouseVals[0] * 100) / 100.0);
    const String c = FloatToStr(static_cast<int>(g.mouseVals[1] * 100) / 100.0);
    StBar->Panels->Items[0]->Text = "Position=" + p + (show_um ? "µm, Counts=" : "pix, Counts=") + c;
    StBar->Refresh();
    if (g.mouseInd == 0) {
        ShowHint = false;
    } else {
        Hint = p + ", " + IntToStr(static_cast<int>(g.mouseVals[1]));
        ShowHint = true;
    }
}

// Keys go to the main window, so its shortcuts also work while this form has focus.
void TProfForm::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    MainForm->FormKeyDown(Sender, Key, Shift);
}

// Tells the main window the profile is closed and repaints it.
void TProfForm::FormClose(TObject*, TCloseAction&) {
    MainForm->profOpen = false;
    MainForm->FormPaint(this);
}

void TProfForm::SetAxisClick(TObject*) {
    // The dialog is loaded with this graph's settings before it opens modally.
    PxgraphDlgForm->GetSettings(Pxgraph);
    PxgraphDlgForm->ShowModal();
}

void TProfForm::WriteText(const String& text) {
    px::FileReplacer out;
    // Each failing step (open, write, commit) is reported with a message and ends the save.
    if (out.Open(SaveTxtDlg->FileName) != px::ReplaceStatus::Ok) {
        ShowMessage("Can not open file to write");
        return;
    }
    if (!out.Write(text.data(), text.size()) || out.Commit() != px::ReplaceStatus::Ok)
        ShowMessage("Can not write the file " + SaveTxtDlg->FileName);
}

void TProfForm::SaveTxtClick(TObject*) {
    if (!SaveTxtDlg->Execute()) return;
    const TMainForm& m = *MainForm;
    const TPxgraph& g = *Pxgraph;
    String text;
    // One tab-separated line per point: x with 3 decimals, then each shown curve with 1 decimal.
    // The j < 3 limit keeps it to prof[1] and prof[2].
    for (int i = 0; i < m.profLen; ++i) {
        text += pxprof::TruncText(m.prof[0][i], 3);
        for (int j = 1; j <= g.numOfGraphs && j < 3; ++j)
            if (g.graphAttr[j].show) {
                text += '\t';
                text += pxprof::TruncText(m.prof[j][i], 1);
            }
        text += "\n";
    }
    WriteText(text);
}

void TProfForm::SaveEdgesAsTXTClick(TObject*) {
    if (!SaveTxtDlg->Execute()) return;
    const TMainForm& m = *MainForm;
    String text;
    // One line per frame up to frNum (at most 10000): frame time in s, left edge and right edge.
    // Frames with no edge found keep whatever was stored for them.
    const int frames = std::clamp(m.frNum, 0, 10000);
    for (int i = 0; i < frames; ++i)
        text += FloatToStr(m.prm[i].frTimeMs / 1000.0) + "\t" + pxprof::TruncText(left[i], 3) + "\t" +
                pxprof::TruncText(right[i], 3) + "\n";
    WriteText(text);
}

void TProfForm::SaveBmpClick(TObject*) {
    if (!SaveBmpDlg->Execute()) return;
    Pxgraph->Bmp->SaveToFile(SaveBmpDlg->FileName);
}

void TProfForm::ScaleClick(TObject*) {
    // The caption is set before the toggle, so it names the unit the next click switches to.
    Scale->Caption = show_um ? "Show X in um" : "Show X in pix";
    show_um = !show_um;
    // SetData is needed because prof[0] and the x axis depend on show_um.
    SetData();
    RedrawGraph();
}

void TProfForm::PrintClick(TObject*) { MainForm->PrintBmp(Pxgraph->Bmp); }

void TProfForm::FindEdgesClick(TObject*) {
    // Toggling redraws at once, and Stat redoes or drops the edge search.
    FindEdges->Checked = !FindEdges->Checked;
    RedrawGraph();
}

void TProfForm::BeadEdgesClick(TObject*) {
    BeadEdges->Checked = !BeadEdges->Checked;
    RedrawGraph();
}

void TProfForm::AutoScalingYClick(TObject*) {
    AutoScalingY->Checked = !AutoScalingY->Checked;
    RedrawGraph();
}
