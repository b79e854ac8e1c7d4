/*
 * Builds the main window: its controls, menus, file dialogs, a 500 ms start-up timer, the track
 * table and two graphs that share the client area side by side. Each graph draws from its own data
 * matrix with preset curve styles. These styles are saved per side as the base a graph returns to
 * when its view changes. Painting waits for dataReady and lends the window's canvas to both graphs
 * only while they draw. The timer fires once and asks for the frame interval, which then refills
 * the time table and recomputes distances.
 */
#include "main.h"

#include "Graphics.h"
#include "SysUtils.h"
#include "tracks/Checked.h"

#include <algorithm>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
    // The window's own controls, menus and dialogs first.
    Caption = "Glidex Statistics";
    Left = 126;
    Top = 142;
    Color = clBtnFace;
    Font->Name = "MS Sans Serif";
    Font->Size = 8;
    StatBar = new TStatusBar(this);
    StatBar->Height = 24;
    StatBar->Panels->Add()->Width = 500;
    BuildMenus();
    CreateDialogs();
    Timer = new TTimer(this);
    Timer->Interval = 500;
    Timer->OnTimer = Handler(this, &TMainForm::TimerTimer);
    OnKeyDown = Handler(this, &TMainForm::FormKeyDown);
    OnMouseMove = Handler(this, &TMainForm::FormMouseMove);
    ClientWidth = 778;
    ClientHeight = 405;

    // The track table. Without it the program cannot hold data: it says so and ends.
    spotTable = glidex::AllocateSpotTable();
    spot = spotTable.get();
    if (!spot) {
        ShowMessage("Can not allocate memory for SPOT data");
        // Stopping the timer keeps the interval query from appearing; the constructor still runs
        // to its end after Terminate.
        Timer->Enabled = false;
        Application->Terminate();
    }

    SetUpGraphs();
    OnPaint = Handler(this, &TMainForm::FormPaint);
    OnResize = Handler(this, &TMainForm::FormResize);
    // This only sizes the bitmaps here, because FormPaint returns at once while dataReady is
    // false.
    FormResize(this);   // the pictures share the client area from the start
    // The settings and the frame-time table hold their defaults from `settings`' construction.
}

// The graphs go with the window (tests start and end the program many times in one process).
TMainForm::~TMainForm() = default;

void TMainForm::CreateDialogs() {
    OpenDlg = new TOpenDialog(this);
    OpenDlg->Filter = "Pixolan  XYI output (PXI)|*.pxi";
    // Several PXI files can be picked at once.
    OpenDlg->Options << ofAllowMultiSelect << ofHideReadOnly;
    SavePXIdlg = new TSaveDialog(this);
    SavePXIdlg->Title = "Save data in PXI file";
    SavePXIdlg->Filter = "PXI data file|*.pxi";
    SavePXIdlg->DefaultExt = "pxi";
    SavePXIdlg->Options << ofOverwritePrompt;
    OpenTXTdlg = new TOpenDialog(this);
    OpenTXTdlg->Filter = "TXT file|*.txt";
    SaveDlg = new TSaveDialog(this);
    SaveDlg->Title = "Save Distributions as TXT";
    SaveDlg->Filter = "Data as TXT (for Excel) |*.txt";
    SaveDlg->DefaultExt = "txt";
    SaveDlg->Options << ofOverwritePrompt;
    SaveBmpDlg = new TSavePictureDialog(this);
    SaveBmpDlg->Filter = "Bitmaps (*.bmp)|*.bmp";
    SaveBmpDlg->DefaultExt = "bmp";
    SaveBmpDlg->Options << ofOverwritePrompt;
    PrintDialog = new TPrintDialog(this);
}

void TMainForm::SetUpGraphs() {
    LeftGraphOwned = std::make_unique<TPxgraph>();
    RightGraphOwned = std::make_unique<TPxgraph>();
    LeftGraph = LeftGraphOwned.get();
    RightGraph = RightGraphOwned.get();
    struct Curve {
        bool show;
        TColor color;
        int width, figSize;
        TGraphType type;
    };
    auto setCurve = [](TPxgraph* g, int k, const Curve& c) {
        g->graphAttr[k].show = c.show;
        g->graphAttr[k].color = c.color;
        g->graphAttr[k].width = c.width;
        g->graphAttr[k].figSize = c.figSize;
        g->graphAttr[k].grType = c.type;
    };
    // These settings are shared by both graphs. The graph's own dataReady is set here, apart from
    // the window's dataReady, which gates painting.
    auto common = [](TPxgraph* g, float* rows, int curves, const char* xTitle) {
        g->data = rows;
        g->sizeX = kRowLen;
        g->numOfGraphs = curves;
        g->lastXval = 10;
        g->fontSize = 10;
        g->dataReady = true;
        g->selected = false;
        g->axXlab = xTitle;
        g->axY0lab = "Number of objects";
        g->Note0 = g->Note1 = g->Note2 = "";
    };
    // A default-constructed graph supplies the values for the settings kept unchanged below.
    const TPxgraph defaults;
    const auto& d = defaults.graphAttr;

    TPxgraph* L = LeftGraph;
    common(L, &leftData[0][0], 1, "Intensity drop(counts/pix)");
    setCurve(L, 1, {true, 0xFF0000, 4, 2, gtLine});
    L->graphAttr[1].varValInd = 2;
    L->graphAttr[1].first = 0;
    L->graphAttr[1].last = 0;
    setCurve(L, 2, {true, 0x0000FF, 2, d[2].figSize, d[2].grType});
    setCurve(L, 3, {true, 0x008000, 2, d[3].figSize, gtLineDot});
    setCurve(L, 4, {d[4].show, d[4].color, 2, d[4].figSize, d[4].grType});
    setCurve(L, 5, {d[5].show, 0x0000FF, 4, d[5].figSize, d[5].grType});

    TPxgraph* R = RightGraph;
    common(R, &rightData[0][0], 5, "Dlat (µm2/s)");
    setCurve(R, 1, {true, 0xFF0000, 2, 4, gtLine});
    R->graphAttr[1].varValInd = 2;
    setCurve(R, 2, {true, 0x0000FF, 4, 6, gtLineDot});
    setCurve(R, 3, {true, 0x008000, 4, 4, gtLineDot});
    setCurve(R, 4, {d[4].show, d[4].color, 2, 4, gtLineDot});
    setCurve(R, 5, {d[5].show, 0x008000, 4, d[5].figSize, d[5].grType});

    // What a graph goes back to when it changes its view.
    for (int side = 0; side < 2; ++side) {
        const TPxgraph* g = side == 0 ? L : R;
        ViewBase& b = viewBase_[side];
        for (int k = 0; k < 15; ++k) {
            const auto& a = g->graphAttr[k];
            b.curves[k] = {a.show, a.useY1, a.grType, a.first, a.last, a.varValInd};
        }
        b.axY1lab = g->axY1lab;
    }
}

// ---------------------------------------------------------------------------------------------
// Painting and resizing

void TMainForm::FormResize(TObject* Sender) {
    // Each graph gets half the width, and the right one starts at w. With the starting client area
    // of 778 × 405 and a 24-pixel status bar, each graph is 389 × 381.
    const int w = ClientWidth() / 2;
    const int h = std::max(0, ClientHeight() - StatBar->Height());
    LeftGraph->Bmp->SetSize(w, h);
    RightGraph->Bmp->SetSize(w, h);
    LeftGraph->bmpLeft = 0;
    RightGraph->bmpLeft = w;
    FormPaint(Sender);
}

void TMainForm::FormPaint(TObject*) {
    if (!dataReady) return;
    // The canvas is lent only for the draw and taken back afterwards, so neither graph keeps a
    // pointer to it. The right graph draws before the left one.
    LeftGraph->OutputCanvas = Canvas;
    RightGraph->OutputCanvas = Canvas;
    RightGraph->DrawBmp();
    LeftGraph->DrawBmp();
    LeftGraph->OutputCanvas = nullptr;
    RightGraph->OutputCanvas = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start-up timer and the frame interval

void TMainForm::TimerTimer(TObject* Sender) {
    // Disabling the timer first makes it fire only once, even while the query dialog is open.
    Timer->Enabled = false;
    DeltaTimeClick(Sender);
}

void TMainForm::DeltaTimeClick(TObject*) {
    // The factor 1000.001 lifts the product slightly before truncation: 0.1 s gives 100.0001,
    // which is shown as 100. Without a result the field shows 0.
    const int shownMs = glidex::TruncToInt(dTime * 1000.001).value_or(0);
    String text = IntToStr(shownMs);
    if (!InputQuery("Set Time Interval (ms)", "dT(ms)=", text)) return;
    // Non-numeric text becomes 1, which passes the 1 … 1000000 ms check. An entry of 40 gives
    // dTime 0.04.
    const int ms = StrToIntDef(text, 1);
    if (ms < 1 || ms > 1000000) {
        ShowMessage("interval out of order");
        return;
    }
    dTime = ms * 0.001;
    // The time table and the distances are redone only after dTime holds the new value.
    settings.FillTimeTable();
    DeltaTime->Caption = "Time Interval=" + IntToStr(ms) + "ms";
    Settings->Caption = "Settings(dT=" + IntToStr(ms) + "ms)";
    CalcDist(spot);
    // Measures already computed keep their values until the files are read again.
    if (objNum > 1) ShowMessage("Need to reload data for new Dlat, V and ...");
}

// Only the horizontal mouse position is kept.
void TMainForm::FormMouseMove(TObject*, TShiftState, int X, int) { Xpos = X; }
