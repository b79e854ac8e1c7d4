/*
 * Runs the manual tracking window, a stay-on-top form with a grid of object buttons, a
 * velocity-over-time graph and a velocity distribution graph. AllocData sizes every per-object
 * table to the record's frames and must succeed before the other commands do anything; each of
 * them checks `velocity`, which stays null until then and again after ReleaseData. Clicks, new or
 * deleted objects and PXI reads all end in CalcVelAndDraw, which recomputes the totals, fills the
 * curves, sets both graphs' axes and redraws. The timer blinks the current object's button and
 * marks its position on the main image. Closing offers to save unsaved data as PXI before
 * releasing the tables.
 */
#include "tracking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "FileReplace.h"
#include "MenuTable.h"
#include "PxgraphDlg.h"
#include "main.h"

// Cleared by the destructor only when it still points at the instance being destroyed.
TTrackForm* TrackForm = nullptr;

namespace {

// Both flags flip on every timer tick, so the button square and the marker alternate at the
// timer's 200 ms interval.
bool blink = false;    // the current object's button square, black or white
bool dotCol = false;   // the marker on the main image, white or black

constexpr const char* kNoData = "NO Data to Save";
constexpr const char* kWriteError = "File Writing Error";

// Screen coordinate of a position (nm) on the main image, or false when it lies outside the int range.
bool ScreenPos(double nm, double nmPerPix, int zoom, int shift, int& out) {
    // Converts to a whole pixel, then applies zoom and shift: 1250 nm at 100 nm/pix with zoom 2
    // and shift 4 gives trunc(12.5)=12, then 24-4=20.
    const double p = std::trunc(nm / nmPerPix) * zoom - shift;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused along
    // with values beyond the int range.
    if (!(p >= std::numeric_limits<int>::min() && p <= std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(p);
    return true;
}

}   // namespace

TTrackForm::TTrackForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan - Manual Tracking";
    HelpContext = 10092;
    FormStyle = fsStayOnTop;
    Position = poDefaultPosOnly;   // placed where it hides no menu when first shown
    BorderIcons = TBorderIcons(biSystemMenu);
    ShowHint = true;
    Font->Name = "Arial";
    Font->Height = -13;
    Font->Style = TFontStyles(fsBold);

    BuildMenus();

    StBar = new TStatusBar(this);
    StBar->Panels->Add()->Width = 600;
    // The status in two lines (the objects, the averages): in one it runs past the window's width.
    {
        TBitmap probe;
        probe.Canvas->Font->Assign(StBar->Font);
        // Two lines of the status bar's font, measured on a scratch bitmap's canvas, plus 4 pixels
        // of margin.
        StBar->Height = 2 * probe.Canvas->TextHeight("Hy") + 4;
    }
    ScrBar = new TScrollBar(this);
    ScrBar->Kind = sbVertical;
    ScrBar->PageSize = 10;
    ScrBar->TabStop = false;
    ScrBar->OnChange = Handler(this, &TTrackForm::ScrBarChange);

    Timer = new TTimer(this);
    Timer->Interval = 200;
    Timer->Enabled = false;
    Timer->OnTimer = Handler(this, &TTrackForm::TimerTimer);

    SaveDlg = new TSaveDialog(this);
    SaveDlg->DefaultExt = "txt";
    SaveDlg->Filter = "DATA asTXT|*.txt";
    SaveDlg->Title = "Save Tracking Data as TXT file";
    SaveDlg->Options << ofOverwritePrompt;
    SaveDataDlg = new TSaveDialog(this);
    SaveDataDlg->DefaultExt = "pxi";
    SaveDataDlg->Filter = "PXI (XY+Intensity) as Data|*.pxi";
    SaveDataDlg->Title = "Save as PXI file";
    SaveDataDlg->Options << ofOverwritePrompt << ofHideReadOnly;
    OpenDlg = new TOpenDialog(this);
    OpenDlg->DefaultExt = "pxi";
    OpenDlg->Filter = "PXI (XY+Intensity) as Data|*.pxi";
    OpenDlg->Title = "Open PXI file";

    PxgraphVel = std::make_unique<TPxgraph>();
    PxgraphDist = std::make_unique<TPxgraph>();
    TPxgraph& v = *PxgraphVel;
    // Both graphs read rows of 10000 floats. Row 0 of velData holds frame times and rows 1..10
    // hold the curves; CalcVelAndDraw and CalcDist pass the same row length.
    v.data = &velData[0][0];
    v.sizeX = 10000;
    v.OutputCanvas = Canvas;
    v.axXlab = "Time (s)";
    v.axY0lab = "Velocity (µm/s)";
    TPxgraph& d = *PxgraphDist;
    d.data = &distData[0][0];
    d.sizeX = 10000;
    d.OutputCanvas = Canvas;
    d.Caption = "Velocity Distribution";
    d.axXlab = "Velocity (µm/s)";
    d.axY0lab = "Number of Objects";
    d.axY1lab = "Number of Measurements";
    // Both distribution series are bars. Series 1 (objects) uses the Y0 axis and series 2
    // (measurements) uses the Y1 axis.
    for (int k : {1, 2}) {
        d.graphAttr[k].show = true;
        d.graphAttr[k].grType = gtBar;
    }
    d.graphAttr[1].color = 0x0000FF;
    d.graphAttr[1].figSize = 8;
    d.graphAttr[2].color = 0xFF0000;
    d.graphAttr[2].figSize = 4;
    d.graphAttr[2].useY1 = true;
    d.tickTypeY1ax = ttNone;

    OnClose = Handler(this, &TTrackForm::FormClose);
    OnPaint = Handler(this, &TTrackForm::FormPaint);
    OnResize = Handler(this, &TTrackForm::FormResize);
    OnMouseDown = Handler(this, &TTrackForm::FormMouseDown);
    OnMouseMove = Handler(this, &TTrackForm::FormMouseMove);
    OnMouseUp = Handler(this, &TTrackForm::FormMouseUp);

    ClientWidth = 390;
    ClientHeight = 349;
    // The first layout (at least 400 x 400, the scroll bar only when the buttons need it) before the
    // window is first shown, so it opens laid out.
    FormResize(this);
    // Puts the right edge 10 px from the screen's right edge, never left of 0.
    Left = std::max(0, Screen->Width - Width - 10);
}

// The menus from one table: member, parent, caption, handler, shortcut, marks, radio group.
void TTrackForm::BuildMenus() {
    using M = TTrackForm;
    using px::kPopup;
    MainMenu1 = new TMainMenu(this);
    PopupMenu1 = new TPopupMenu(this);
    // clang-format off
    const px::MenuRow<M> rows[] = {
        {&M::NewObject, nullptr, "New Object", &M::NewObjectClick, "", 0, 0},
        {&M::DeleteObj, nullptr, "Delete Obj.", &M::DeleteObjClick, "", 0, 0},
        {&M::Save, nullptr, "SaveData", nullptr, "", 0, 0},
        {&M::SavePXIfile, &M::Save, "Save PXI file", &M::SavePXIfileClick, "", 0, 0},
        {&M::SaveVel, &M::Save, "Velocity data", &M::SaveVelClick, "", 0, 0},
        {&M::SaveObj, &M::Save, "Object's vel/SD/N", &M::SaveObjClick, "", 0, 0},
        {&M::SaveDist, &M::Save, "Distribution of Vel", &M::SaveDistClick, "", 0, 0},
        {&M::SaveXYpoints, &M::Save, "Each XY point", &M::SaveXYpointsClick, "", 0, 0},
        {&M::ReadPXIfile1, nullptr, "Read-PXI-file", &M::ReadPXIfileClick, "", 0, 0},
        {&M::SetGraphs, nullptr, "Set Graphs", &M::SetGraphsClick, "", kPopup, 0},
        {&M::PrintGraph, nullptr, "Print Graph", &M::PrintGraphClick, "", kPopup, 0},
    };
    // clang-format on
    px::BuildMenuTable(this, rows, MainMenu1, PopupMenu1);
    Menu = MainMenu1;
    PopupMenu = PopupMenu1;
}

// Tables go first; the global is cleared only if it refers to this form.
TTrackForm::~TTrackForm() {
    ReleaseData();
    if (TrackForm == this) TrackForm = nullptr;
}

// Nulling velocity makes every command that tests it return early until AllocData runs again.
void TTrackForm::ReleaseData() {
    obj.clear();
    tables_.clear();
    velocityTable_.reset();
    velocity = nullptr;
}

bool TTrackForm::AllocData() {
    ReleaseData();
    // A negative frame count becomes 0.
    frNumLim = std::max(MainForm->maxFrNum, 0);
    if (frNumLim > kManualMaxFrames) {
        frNumLim = kManualMaxFrames;
        ShowMessage("Too many frames in record - analysis will be limited to 2000 frames");
    }
    PxgraphVel->lastXval = PxgraphDist->lastXval = 10;
    PxgraphVel->Caption = MainForm->filename;
    // The test flag is read once and reset. A value of 1 fails the first block and 2 fails the
    // eighth table; both take the failure path.
    const int fail = failNextAlloc;
    failNextAlloc = 0;
    // On failure, everything allocated so far is released, no objects remain, the window hides and
    // the caller gets false.
    auto failed = [this](const char* message) {
        ReleaseData();
        numOfObjects = 0;
        curObj = -1;
        ShowMessage(message);
        if (Visible) Hide();
        return false;
    };
    const std::size_t n = static_cast<std::size_t>(frNumLim);
    try {
        if (fail == 1) throw std::bad_alloc();
        obj.assign(kManualEntries, OBJ{});
        velocityTable_.reset(new float[kManualVelRows * n]);
    } catch (const std::bad_alloc&) {
        return failed("Memory alloc. Error");
    }
    try {
        // Four tables per entry, at indices 4i..4i+3, which the loop below hands out as x, y, ang
        // and spInt.
        tables_.reserve(4 * kManualEntries);
        for (int i = 0; i < 4 * kManualEntries; ++i) {
            if (fail == 2 && i == 7) throw std::bad_alloc();
            tables_.emplace_back(new float[n]);
        }
    } catch (const std::bad_alloc&) {
        return failed("Memory alloc. Error (arr (X Y ang)");
    }
    // Set only after every allocation has succeeded, so a failure leaves the window's commands
    // disabled.
    velocity = velocityTable_.get();
    for (int k = 1; k <= 10; ++k) {
        PxgraphVel->graphAttr[k].color = ManualObjectColor(k - 1);
        PxgraphVel->graphAttr[k].grType = gtLineDot;
        PxgraphVel->graphAttr[k].figSize = 5;
    }
    for (int i = 0; i < kManualEntries; ++i) {
        OBJ& o = obj[i];
        o.x = tables_[4 * i].get();
        o.y = tables_[4 * i + 1].get();
        o.ang = tables_[4 * i + 2].get();
        o.spInt = tables_[4 * i + 3].get();
        // -1 marks a frame with no point.
        for (float* t : {o.x, o.y, o.ang, o.spInt}) std::fill_n(t, n, -1.0f);
        o.color = ManualObjectColor(i);
        o.num = i;
    }
    std::fill_n(velocity, kManualVelRows * n, 0.0f);
    numOfObjects = 0;
    curObj = -1;
    lastFrame = 0;
    // Row 0 of velData holds frame times in seconds, converted from the per-frame millisecond
    // times.
    for (int f = 0; f < frNumLim; ++f) velData[0][f] = static_cast<float>(MainForm->prm[f].frTimeMs * 0.001);
    PxgraphVel->dataReady = PxgraphDist->dataReady = true;
    averVel = averSD = 0;
    return true;
}

// ---- measures and graphs ----

void TTrackForm::CalcVelAndDraw() {
    if (!velocity) return;
    totals_ = CalcManualVelocities(InUse(), velData[0], lastFrame, velocity, frNumLim);
    activeObjects = totals_.activeObjects;
    measurements = totals_.measurements;
    averVel = totals_.averVel;
    averSD = totals_.averSD;
    bool lineDot[11] = {};
    for (int k = 1; k <= 10; ++k) lineDot[k] = PxgraphVel->graphAttr[k].grType == gtLineDot;
    // Slots 1..10 mirror the velocity graph's curve slots. Only curves drawn as line-dot are
    // flagged, and the row length 10000 matches velData.
    FillManualVelCurves(InUse(), velocity, frNumLim, lastFrame, firstToGraph, lastToGraph, lineDot, &velData[0][0],
                        10000);
    SetVelGraph();
    CalcDist();
    DrawButtons();
    if (GraphsDrawable()) DrawGraphs();
}

void TTrackForm::SetVelGraph() {
    TPxgraph& g = *PxgraphVel;
    g.OutputCanvas = nullptr;
    // The x axis spans at least frames 0..3. Its end time is the time at lastFrame (capped at
    // index 9999), or the time of frame 3 when that is later or lastFrame is negative.
    g.lastXval = std::max(lastFrame, 3);
    const double t3 = velData[0][3];
    g.lastXaxVal = lastFrame < 0 ? t3 : std::max<double>(velData[0][std::min(lastFrame, 9999)], t3);
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal, 7);
    g.numOfGraphs = std::min(numOfObjects, 10);
    for (int k = 1; k <= g.numOfGraphs; ++k) {
        // Curve k shows object firstToGraph+k-1; active objects are drawn 2 px wide and the others
        // 1 px.
        const int i = firstToGraph + k - 1;
        if (i < 0 || i >= static_cast<int>(obj.size())) continue;
        g.graphAttr[k].color = obj[i].color;
        g.graphAttr[k].width = obj[i].active ? 2 : 1;
    }
    double m = 0;
    for (int k = 1; k <= g.numOfGraphs; ++k)
        for (int j = 1; j <= std::min(lastFrame, 9999); ++j) m = std::max<double>(m, velData[k][j]);
    // 20% headroom above the highest curve value: a peak of 5 gives an axis end of 6.
    g.lastY0axVal = m + m / 5;
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal, 7);
    g.OutputCanvas = Canvas;
}

void TTrackForm::CalcDist() {
    PxgraphVel->OutputCanvas = nullptr;
    PxgraphDist->OutputCanvas = nullptr;
    TPxgraph& g = *PxgraphDist;
    dist_ = CalcManualDistribution(InUse(), velocity, frNumLim, lastFrame, &distData[0][0], 10000,
                                   &TPxgraph::RoundTickDist);
    // When no distribution can be made, the graph is only marked not ready.
    if (!dist_.ready) {
        g.dataReady = false;
        return;
    }
    const double a = dist_.maxVel;
    g.lastXval = dist_.bins;
    // The x axis gets 10% headroom over the fastest velocity. Y1 gets 20% over the largest step
    // count, or 1 when that is zero. Y0 changes only when some object counts, otherwise it keeps
    // its previous end.
    g.lastXaxVal = a + a / 10;
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal, 7);
    const double b = dist_.maxSteps;
    g.lastY1axVal = b == 0 ? 1 : b + b / 5;
    g.tickDistY1ax = TPxgraph::RoundTickDist(g.lastY1axVal, 5);
    g.numOfGraphs = 2;
    g.dataReady = true;
    const double n = dist_.maxObjects;
    if (n > 0) g.lastY0axVal = n + n / 5;
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal, 5);
    PxgraphVel->OutputCanvas = Canvas;
    g.OutputCanvas = Canvas;
}

void TTrackForm::DrawGraphs() {
    PxgraphVel->DrawBmp();
    PxgraphDist->DrawBmp();
}

// Picks a window of at most 10 curves around the current object. With 20 objects, curObj 3 gives
// 0..9, curObj 10 gives 5..14, and curObj 16 (above 14) gives 10..19.
void TTrackForm::SelectGraphs() {
    const int n = numOfObjects;
    if (n <= 10) {
        for (int k = 1; k <= 10; ++k) PxgraphVel->graphAttr[k].show = k <= n;
        firstToGraph = 0;
        lastToGraph = n - 1;
    } else if (curObj < 6) {
        firstToGraph = 0;
        lastToGraph = 9;
    } else if (curObj > n - 6) {
        firstToGraph = n - 10;
        lastToGraph = n - 1;
    } else {
        firstToGraph = curObj - 5;
        lastToGraph = curObj + 4;
    }
}

// ---- layout and buttons ----

void TTrackForm::FormResize(TObject*) {
    int W = ClientWidth, H = ClientHeight;
    // Enforces a client area of at least 400 x 400.
    if (W < 400 || H < 400) {
        W = std::max(W, 400);
        H = std::max(H, 400);
        ClientWidth = W;
        ClientHeight = H;
    }
    const int S = StBar->Height;
    // Half the height above the status bar: the velocity graph fills the bottom half, the
    // distribution graph the top-right quarter, and the buttons the top-left quarter left of the
    // scroll bar.
    const int half = (H - S) / 2;
    PxgraphVel->Bmp->SetSize(W, std::max(half, 1));
    PxgraphVel->bmpLeft = 0;
    PxgraphVel->bmpTop = half;
    PxgraphDist->Bmp->SetSize(std::max(W / 2, 1), std::max(half, 1));
    PxgraphDist->bmpLeft = W / 2;
    PxgraphDist->bmpTop = 0;
    ScrBar->SetBounds(W / 2 - ScrBar->Width, 0, ScrBar->Width, half);
    panelWidth = W / 2 - ScrBar->Width;
    panelHeight = half;
    btInRow = ManualButtonsInRow(panelWidth, btXsz, btInRow);
    // Rows rounded up: 7 objects at 3 per row need 3 rows.
    numOfRows = (numOfObjects + btInRow - 1) / btInRow;
    // `over` is how far the button rows reach below the panel. The scroll bar appears only when
    // more than one row's height is hidden; otherwise the offset returns to 0.
    const int over = numOfRows * btYsz - panelHeight;
    if (over > btYsz) {
        ScrBar->Visible = true;
        ScrBar->Max = over;
        ScrBar->Position = over;
    } else {
        ScrBar->Visible = false;
        shY = 0;
    }
    DrawButtons();
    if (GraphsDrawable()) DrawGraphs();
}

void TTrackForm::ScrBarChange(TObject*) {
    DrawButtons();
    shY = ScrBar->Position;
}

// A row at y is drawn when its top, after scrolling, is no more than 2 px above the panel and its
// bottom, less 2 px, lies inside the panel.
bool TTrackForm::ButtonVisible(int y) const { return y - shY > -3 && y - shY + btYsz - 2 < panelHeight; }

void TTrackForm::DrawButtons() {
    TCanvas* c = Canvas;
    c->Brush->Style = bsSolid;
    c->Brush->Color = clBtnFace;
    // When the scroll bar is hidden, its strip is cleared as part of the panel.
    c->FillRect(TRect(0, 0, panelWidth + (ScrBar->Visible ? 0 : ScrBar->Width), panelHeight));
    shY = ScrBar->Visible ? static_cast<int>(ScrBar->Position) : 0;
    int x = 0, y = 0;
    for (int i = 0; i < std::min<int>(numOfObjects, obj.size()); ++i) {
        if (ButtonVisible(y)) DrawBt(c, x, y - shY, obj[i], false);
        x += btXsz;
        if (x + btXsz > panelWidth) {
            x = 0;
            y += btYsz;
        }
    }
}

// Draws a navy rounded box in the object's colour. A dot appears when the object is among the
// graphed curves, a square turns black when `selected` (the blink), a red cross appears when
// active, and the label shows its average velocity.
void TTrackForm::DrawBt(TCanvas* c, int x, int y, OBJ o, bool selected) {
    const int W = btXsz, H = btYsz;
    c->Pen->Mode = pmCopy;
    c->Pen->Style = psSolid;
    c->Brush->Style = bsSolid;
    c->Pen->Width = 3;
    c->Pen->Color = o.color;
    c->Brush->Color = clNavy;
    c->RoundRect(x + 1, y + 1, x + W - 1, y + H - 1, W / 7, W / 7);
    if (o.num >= firstToGraph && o.num <= lastToGraph) {
        c->Pen->Width = 1;
        c->Brush->Color = o.color;
        c->Ellipse(x + W - H / 2 - 2, y + H / 3, x + W - H / 5, y + H - H / 3);
    }
    c->Pen->Width = 3;
    c->Pen->Color = o.color;
    c->Brush->Color = selected ? clBlack : clWhite;
    c->Rectangle(x + H / 5, y + H / 5, x + H - H / 5, y + H - H / 5);
    if (o.active) {
        c->Pen->Color = clRed;
        c->MoveTo(x + H / 3, y + H / 3);
        c->LineTo(x + H - H / 3, y + H - H / 3);
        c->MoveTo(x + H - H / 3, y + H / 3);
        c->LineTo(x + H / 3, y + H - H / 3);
    }
    c->Pen->Width = 1;
    c->Brush->Color = clNavy;
    c->Font->Assign(Font);
    c->Font->Color = 0x00FFFF;
    c->TextOut(x + H - H / 5 + 5, y + 5, FloatToStr(ManualLabelValue(o.avVel)));
}

void TTrackForm::FormPaint(TObject*) {
    DrawButtons();
    if (GraphsDrawable()) DrawGraphs();
}

// ---- mouse ----

void TTrackForm::FormMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    const int W = btXsz, H = btYsz;
    PopupMenu1->AutoPopup = false;
    // Clicks right of the button columns or below the panel let the popup menu open; clicks on the
    // button area suppress it.
    if (X > btInRow * W || Y > panelHeight) {
        PopupMenu1->AutoPopup = true;
        Hint = "";
        return;
    }
    // The row includes the scroll offset. With 60 x 30 buttons, X=130, Y=10 and shY=30 give column
    // 2 and row 1, so i = 2 + btInRow.
    const int col = X / W, row = (Y + shY) / H;
    const int i = col + row * btInRow;
    if (i < 0 || i >= numOfObjects) {
        Hint = "";
        return;
    }
    curObj = i;
    SelectGraphs();
    const int inX = X - col * W, inY = Y + shY - row * H;
    // A click 6..19 px into the button, on its square, toggles whether the object is active, marks
    // the data as new and repaints the main image.
    if (inX > 5 && inX < 20 && inY > 5 && inY < 20) {
        obj[i].active = !obj[i].active;
        MainForm->FormPaint(nullptr);
        newData = true;
    }
    CalcVelAndDraw();
}

void TTrackForm::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    mouseX = X;
    mouseY = Y;
    const int W = btXsz, H = btYsz;
    const int i = X / W + (Y + shY) / H * btInRow;
    if (X > btInRow * W || Y > panelHeight || i < 0 || i >= numOfObjects) {
        Hint = "";
        return;
    }
    const OBJ& o = obj[i];
    // The hint reads average velocity / SD (number of measurements).
    Hint = FvalToStr(o.avVel) + "/" + FvalToStr(o.velSD) + "(" + FvalToStr(o.numOfMes) + ")";
}

void TTrackForm::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    DrawButtons();
    if (GraphsDrawable()) DrawGraphs();
}

// ---- objects ----

void TTrackForm::NewObjectClick(TObject*) {
    if (!velocity) return;
    if (numOfObjects >= kManualMaxObjects) {
        ShowMessage("Too many objects to track");
        return;
    }
    // The new object takes the next entry, becomes current and starts active.
    ++numOfObjects;
    curObj = numOfObjects - 1;
    obj[curObj].active = true;
    if (PxgraphVel->numOfGraphs < 10) ++PxgraphVel->numOfGraphs;
    SelectGraphs();
    CalcVelAndDraw();
    FormResize(this);
    MainForm->FirstFrameClick(this);
}

void TTrackForm::DeleteObjClick(TObject*) {
    if (numOfObjects == 0 || curObj < 0 || !velocity) return;
    if (MessageDlg("Current object will be permanently deleted", mtConfirmation, mbOK | mbCancel) != mrOk) return;
    --numOfObjects;
    const std::size_t n = static_cast<std::size_t>(frNumLim);
    // Values move down one entry; each entry keeps its own tables.
    for (int i = curObj; i <= numOfObjects && i + 1 < static_cast<int>(obj.size()); ++i) {
        OBJ& to = obj[i];
        const OBJ& from = obj[i + 1];
        to.active = from.active;
        to.avVel = from.avVel;
        to.velSD = from.velSD;
        std::copy_n(from.x, n, to.x);
        std::copy_n(from.y, n, to.y);
        std::copy_n(from.ang, n, to.ang);
        std::copy_n(from.spInt, n, to.spInt);
    }
    // Deleting the last entry makes the new last one current; with none left, curObj becomes -1.
    if (curObj >= numOfObjects) curObj = numOfObjects - 1;
    SelectGraphs();
    CalcVelAndDraw();
    MainForm->FormResize(this);
}

// ---- timer and closing ----

void TTrackForm::TimerTimer(TObject*) {
    if (numOfObjects == 0 || curObj < 0 || curObj >= static_cast<int>(obj.size())) return;
    // The button's place comes from its index: column curObj % btInRow and row curObj / btInRow.
    const int x = btXsz * (curObj % btInRow), y = curObj / btInRow * btYsz;
    if (ButtonVisible(y)) {
        blink = !blink;
        DrawBt(Canvas, x, y - shY, obj[curObj], blink);
    }
    // Two status lines split by '\n', which is the height the status bar was given.
    StBar->Panels->Items[0]->Text = ManualStatusLine(curObj, totals_, numOfObjects, '\n');
    dotCol = !dotCol;
    TMainForm& m = *MainForm;
    const int f = m.frNum;
    // The marker is drawn only for frames that lie within the tables.
    if (f < 0 || f >= frNumLim) return;
    int sx, sy;
    // A position outside the int range, or left of or above screen pixel 1, draws no marker.
    if (!ScreenPos(obj[curObj].x[f], m.prm[f].X_nm_pix, m.zoom, m.shX, sx) ||
        !ScreenPos(obj[curObj].y[f], m.prm[f].Y_nm_pix, m.zoom, m.shY, sy) || sx < 1 || sy < 1)
        return;
    TCanvas* c = m.Canvas;
    c->Pen->Mode = pmCopy;
    c->Pen->Width = 1;
    c->Pen->Color = dotCol ? clWhite : clBlack;
    c->Brush->Style = bsClear;
    c->Ellipse(sx - 3, sy - 3, sx + 4, sy + 4);
    c->Brush->Style = bsSolid;
}

void TTrackForm::FormClose(TObject*, TCloseAction&) {
    // The objects go only after a save that worked or an answer No.
    while (newData && velocity) {
        if (MessageDlg("There is some new data generated. Would you like to save it?", mtConfirmation, mbYesNo) !=
            mrYes)
            break;
        SavePXIfileClick(this);
        if (lastSaveOk) break;
    }
    numOfObjects = 0;
    Timer->Enabled = false;
    MainForm->tracking = false;
    MainForm->FormPaint(nullptr);
    Sleep(210);
    MainForm->Tracking->Enabled = true;
    // After this, every command returns early until AllocData runs again.
    ReleaseData();
}

// ---- files ----

void TTrackForm::SaveText(int gate, const std::string& text, bool clearsNewData) {
    (void)gate;
    if (!SaveDlg->Execute()) return;
    if (px::ReplaceFileContents(SaveDlg->FileName, text) != px::ReplaceStatus::Ok) {
        ShowMessage(kWriteError);
        return;
    }
    // The unsaved-data flag clears only after a successful write, and only for the tables that
    // pass true.
    if (clearsNewData) newData = false;
}

void TTrackForm::SaveVelClick(TObject*) {
    // The velocity, object and position tables need at least 2 measurements; the distribution
    // table needs 10.
    if (measurements < 2 || !velocity) return ShowMessage(kNoData);
    SaveText(2, ManualVelocityTable(InUse(), velocity, frNumLim, velData[0], lastFrame, totals_), true);
}

void TTrackForm::SaveObjClick(TObject*) {
    if (measurements < 2 || !velocity) return ShowMessage(kNoData);
    SaveText(2, ManualObjectSummary(InUse(), totals_), true);
}

void TTrackForm::SaveDistClick(TObject*) {
    if (measurements < 10 || !velocity) return ShowMessage(kNoData);
    SaveText(10, ManualDistributionTable(&distData[0][0], 10000, PxgraphDist->lastXval), false);
}

void TTrackForm::SaveXYpointsClick(TObject*) {
    if (measurements < 2 || !velocity) return ShowMessage(kNoData);
    // The last frame is limited to frNumLim-1 so the position table stays within the tables.
    SaveText(2, ManualPositionsTable(InUse(), velData[0], std::min(lastFrame, frNumLim - 1)), true);
}

void TTrackForm::SavePXIfileClick(TObject*) {
    lastSaveOk = false;
    if (!velocity || !SaveDataDlg->Execute()) return;
    // Pixel sizes come from the current frame, with its index clamped to 0..10004.
    const PRM& p = MainForm->prm[std::clamp(MainForm->frNum, 0, 10004)];
    const std::vector<pxi::Track> tracks = ManualPxiTracks(InUse(), frNumLim, p.X_nm_pix, p.Y_nm_pix);
    if (pxi::WriteFile(SaveDataDlg->FileName, tracks) != pxi::Status::Ok) {
        ShowMessage(kWriteError);
        return;
    }
    lastSaveOk = true;
}

void TTrackForm::ReadPXIfileClick(TObject*) {
    if (!velocity || !OpenDlg->Execute()) return;
    const ManualPxiFile r = ReadManualPxi(OpenDlg->FileName, frNumLim);
    // Nothing means a silent return. Refused may set the caption and always shows its message,
    // leaving all data as it was.
    if (r.outcome == ManualPxiFile::Outcome::Nothing) return;
    if (r.outcome == ManualPxiFile::Outcome::Refused) {
        if (!r.caption.empty()) Caption = r.caption;
        ShowMessage(r.message);
        return;
    }
    const std::size_t n = static_cast<std::size_t>(frNumLim);
    // x and y of the first kManualMaxRead entries are cleared; spInt is reset only for each entry
    // that receives a track.
    for (int i = 0; i < kManualMaxRead; ++i) {
        std::fill_n(obj[i].x, n, -1.0f);
        std::fill_n(obj[i].y, n, -1.0f);
    }
    const PRM& p = MainForm->prm[std::clamp(MainForm->frNum, 0, 10004)];
    int end = 0;
    for (std::size_t k = 0; k < r.tracks.size(); ++k) {
        const pxi::Track& t = r.tracks[k];
        OBJ& o = obj[k];
        std::fill_n(o.spInt, n, -1.0f);
        o.numOfFrames = t.len;
        o.firstFrame = t.first;
        for (std::size_t j = 0; j < t.x.size(); ++j) {
            o.spInt[t.first + j] = t.intensity[j];
            ManualPointFromPxi(t, j, p.X_nm_pix, p.Y_nm_pix, o.x[t.first + j], o.y[t.first + j]);
        }
        o.active = true;
        // `end` is one past the latest frame of any track: tracks (first 3, len 5) and (0, 4) give
        // 8, so lastFrame becomes 7. With no tracks, lastFrame becomes -1.
        end = std::max(end, t.first + t.len);
        if (k + 1 <= 10) PxgraphVel->graphAttr[k + 1].show = true;
    }
    if (r.truncated) ShowMessage("Too many tracks. Data truncated");
    lastFrame = end - 1;
    numOfObjects = static_cast<int>(r.tracks.size());
    // The last track read becomes current, or -1 when none was read.
    curObj = numOfObjects - 1;
    SelectGraphs();
    CalcVelAndDraw();
    SelectGraphs();
    FormResize(this);
    MainForm->FirstFrameClick(this);
}

// ---- graph commands ----

void TTrackForm::SetGraphsClick(TObject*) {
    // The mouse in the lower half picks the velocity graph and the upper half the distribution
    // graph, matching the layout from FormResize.
    TPxgraph* g = mouseY > (ClientHeight - StBar->Height) / 2 ? PxgraphVel.get() : PxgraphDist.get();
    PxgraphDlgForm->GetSettings(g);
    PxgraphDlgForm->ShowModal();
    FormPaint(this);
}

void TTrackForm::PrintGraphClick(TObject*) {
    // The graphs at the window's layout: before the first object they still have their first size.
    FormResize(this);
    TPxgraph* g = mouseY > (ClientHeight - StBar->Height) / 2 ? PxgraphVel.get() : PxgraphDist.get();
    MainForm->PrintBmp(g->Bmp);
}
