/*
 * Shows and edits a display look-up table. A 256 x 256 square holds a grid with the current
 * frame's histogram in blue, the table's curve in green and the threshold in red, and the table's
 * colours run in a strip below it. Keys, the wheel and clicks change the edited table's shift or
 * slope, the gamma or sigmoid steepness, or the main form's threshold. RefreshLUT then rebuilds
 * the table with the checked type and repaints this window and the main form. curLUT, curShift and
 * curSlope point at whichever table is edited, main or red. builtFor keeps the palette sizes each
 * table was built for.
 */
#include "LUTset.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "MenuTable.h"
#include "display/LutTables.h"
#include "main.h"

TLUTform* LUTform = nullptr;

namespace {
// The bitmap: the 256-pixel plot square with a 14-pixel label margin to its right, and below it
// the 20-row palette strip plus 4 spare rows.
constexpr int kBmpWidth = 270, kBmpHeight = 280;
constexpr int kPlotSide = 256;   // plot rows and columns 0 .. 255
constexpr int kStripTop = 256, kStripRows = 20;
// Also the x at which the left-hand value labels start, so they clear that line.
constexpr int kThresholdLine = 2;   // columns of the threshold line at count 0
constexpr int kLabelGap = 4;        // pixels between two labels along the bottom
}   // namespace

TLUTform::TLUTform(TComponent* Owner) : TForm(Owner) {
    // MainForm may not exist yet at construction; the threshold then reads as 0 and curLUT starts
    // null.
    Caption = "Pixolan-LUT (Thr=" + IntToStr(MainForm ? MainForm->thresh : 0) + ")";
    HelpContext = 10047;
    Hint = "Use +,-, arrow keys and mouse wheel";
    FormStyle = fsStayOnTop;
    Position = poDefaultPosOnly;   // placed where it hides no menu when first shown
    BorderStyle = bsToolWindow;
    BorderIcons = TBorderIcons(biSystemMenu);

    // 32-bit pixels, so PlotPal can write palette colours straight into its scan lines.
    Bmp = std::make_unique<TBitmap>(kBmpWidth, kBmpHeight, pf32bit);
    Bmp->Canvas->Font->Size = 8;
    Bmp->Canvas->Brush->Color = clWhite;
    curLUT = MainForm ? MainForm->lut : nullptr;

    BuildMenus();

    ClientWidth = kBmpWidth;
    ClientHeight = kBmpHeight;
    OnActivate = Handler(this, &TLUTform::FormActivate);
    OnClose = Handler(this, &TLUTform::FormClose);
    OnPaint = Handler(this, &TLUTform::FormPaint);
    OnKeyDown = Handler(this, &TLUTform::FormKeyDown);
    OnMouseWheel = Handler(this, &TLUTform::FormMouseWheel);
    OnMouseDown = Handler(this, &TLUTform::FormMouseDown);
    OnResize = Handler(this, &TLUTform::FormResize);
}

// Entries in use of the edited table: the main palette size while the main table is edited, else
// the red one, limited to 0 .. kPalEntries so indexing stays within the tables.
int TLUTform::TableSize() const {
    const int n = mainLUT ? MainForm->palSize : MainForm->redPalSize;
    return std::clamp(n, 0, kPalEntries);
}

// The menus from one table: member, parent, caption, handler, shortcut, marks, radio group.
void TLUTform::BuildMenus() {
    using M = TLUTform;
    using px::kChecked, px::kHidden, px::kRadio;
    // Owned by the form through the VCL owner, so it is freed with it.
    MainMenu = new TMainMenu(this);
    // clang-format off
    const px::MenuRow<M> rows[] = {
        {&M::Type, nullptr, "Type (Linear)", nullptr, "", 0, 0},
        {&M::Lin, &M::Type, "Linar", &M::LinClick, "", kRadio | kChecked, 1},
        {&M::GammaGr, &M::Type, "Gamma", &M::GammaGrClick, "", kRadio, 1},
        {&M::Sigmoid, &M::Type, "Sigmoid", &M::SigmoidClick, "", kRadio, 1},
        {&M::LUTtype, nullptr, "Main-LUT", &M::LUTtypeClick, "", kHidden, 0},   // shown while a red record is loaded
        {&M::Restore, nullptr, "Reset", &M::RestoreClick, "", 0, 0},
    };
    // clang-format on
    px::BuildMenuTable(this, rows, MainMenu);
    Menu = MainMenu;
}

void TLUTform::ShowThreshold() { Caption = "Pixolan-LUT (Thr=" + IntToStr(MainForm->thresh) + ")"; }

double TLUTform::RoundVal(double val, int digits) { return pxlut::RoundVal(val, digits); }

TLUTform::Levels TLUTform::CurrentLevels() const { return {MainForm->palSize, MainForm->redPalSize}; }

// Ends by re-running the checked type's click handler, which rebuilds the edited table, plots and
// repaints; with noUpdate set nothing changes.
void TLUTform::RefreshLUT() {
    if (MainForm->noUpdate) return;
    // A new record or red record changed the levels of the table not edited: it follows them, so
    // no count of the new record maps beyond what the table was built for.
    const bool other = !mainLUT;
    // Index 1 is the red table while the main one is edited, and 0 the other way round. For
    // example, editing the main table after a red record with a new redPalSize first rebuilds the
    // red table with its own shift and slope.
    if (builtFor[other ? 0 : 1] != CurrentLevels()) BuildTable(other);
    if (Lin->Checked) LinClick(nullptr);
    else if (GammaGr->Checked) GammaGrClick(nullptr);
    else if (Sigmoid->Checked) SigmoidClick(nullptr);
}

// Builds the main table (green true) or the red one in place with the checked type and that
// table's shift. Slope applies only to the linear type, while gamma and sigK are shared by both
// tables. builtFor then records the levels, so RefreshLUT can tell when they change.
void TLUTform::BuildTable(bool green) {
    int* const table = green ? MainForm->lut : MainForm->redLUT;
    const int d = green ? shift : ghostShift;
    const int n = std::clamp(green ? MainForm->palSize : MainForm->redPalSize, 0, kPalEntries);
    const std::span<int> entries(table, kPalEntries);
    const int thresh = MainForm->thresh;
    if (GammaGr->Checked) {
        // A negative gamma is raised to 0 before use.
        if (gamma < 0) gamma = 0;
        pxlut::BuildGamma(entries, MainForm->palSize, d, gamma, thresh);
    } else if (Sigmoid->Checked) {
        pxlut::BuildSigmoid(entries, MainForm->palSize, d, sigK, thresh);
    } else {
        pxlut::BuildLinear(entries, n, d, green ? slope : ghostSlope, thresh);
    }
    builtFor[green ? 0 : 1] = CurrentLevels();
}

// Common tail of the three type handlers. It marks the type, and the radio group unchecks the
// others. It names the type in the Type menu, rebuilds the edited table, redraws the palette strip
// and repaints this window and the main frame, which reads the table.
void TLUTform::Rebuild(TMenuItem* item, const char* caption, TObject* Sender) {
    item->Checked = true;
    Type->Caption = caption;
    BuildTable(mainLUT);
    PlotPal();
    FormPaint(Sender);
    MainForm->FormPaint(Sender);
}

void TLUTform::LinClick(TObject* Sender) { Rebuild(Lin, "Type(Lin)", Sender); }
void TLUTform::GammaGrClick(TObject* Sender) { Rebuild(GammaGr, "Type(Gamma)", Sender); }
void TLUTform::SigmoidClick(TObject* Sender) { Rebuild(Sigmoid, "Type(Sigm)", Sender); }

// Column c of the strip shows the palette colour of the edited table's entry at c * n / 256,
// clamped to a palette index. With n = 4096, column 10 shows the colour of curLUT[160].
void TLUTform::PlotPal() {
    const int n = TableSize();
    const float m = static_cast<float>(n / 256.0);
    const int* palette = mainLUT ? MainForm->pal : MainForm->redPal;
    for (int row = kStripTop; row < kStripTop + kStripRows; ++row) {
        auto* px = static_cast<std::uint32_t*>(Bmp->ScanLine(row));
        for (int c = 0; c < kPlotSide; ++c) {
            const int index = std::clamp(curLUT[static_cast<int>(static_cast<float>(c) * m)], 0, kPalEntries - 1);
            px[c] = static_cast<std::uint32_t>(palette[index]);
        }
    }
    // Tells the canvas its pixels changed, since the scan-line writes bypass it.
    Bmp->Canvas->Changed();
}

void TLUTform::FormPaint(TObject*) {
    TMainForm* const mf = MainForm;
    if (mf->noUpdate) return;
    const int n = TableSize();
    const float m = static_cast<float>(n / 256.0);
    const long long frame = static_cast<long long>(mf->sizeX) * mf->sizeY;
    // A frame with a non-positive side or more than kFramePixels pixels counts as empty: no
    // statistics, no curves.
    const int pixels = mf->sizeX > 0 && mf->sizeY > 0 && frame <= kFramePixels ? static_cast<int>(frame) : 0;
    const pxlut::FrameStats st =
        pxlut::FrameStatistics(mf->greenOutBuf.get(), pixels, n, mf->thresh, std::span<int>(histogram));
    mean = static_cast<float>(st.mean);
    SDval = static_cast<float>(st.sd);
    pixAboveThresh = st.pixAboveThresh;
    // Count per plot row, chosen so the tallest bin fits in 255 rows: hmax 1000 gives scale 4 and
    // a peak 250 rows high.
    const int scale = st.hmax / 255 + 1;

    TCanvas* c = Bmp->Canvas;
    c->Pen->Mode = pmCopy;
    c->Pen->Width = 1;
    c->Brush->Style = bsSolid;
    c->Brush->Color = clWhite;
    // The plot square and the margin its labels run into; the palette strip below stays.
    c->FillRect(TRect(0, 0, kBmpWidth, kPlotSide));

    c->Pen->Color = clSilver;
    c->Font->Color = clGrayText;
    // The grid first, then its labels over it. The count labels start right of the threshold's
    // 2-pixel line at count 0; a label along the bottom that would run into the one before it is
    // left out (its grid line stays).
    for (int y = 31; y < 250; y += 32) {
        c->MoveTo(0, y);
        c->LineTo(255, y);
    }
    for (int x = 31; x < 250; x += 32) {
        c->MoveTo(x, 0);
        c->LineTo(x, 255);
    }
    for (int y = 31; y < 250; y += 32) {
        // Left labels give table values (row height times n / 256), right labels histogram counts
        // (row height times scale).
        c->TextOut(kThresholdLine, y + 1, FloatToStr(static_cast<float>(255 - y) * m));
        c->TextOut(210, y + 1, IntToStr((255 - y) * scale));
    }
    int labelsEnd = 0;   // right end of the last label along the bottom, with a gap
    for (int x = 31; x < 250; x += 32) {
        // Bottom labels give the entry at that column; with n = 65536 each label is the column
        // plus one, times 256.
        const String label = FloatToStr(static_cast<float>(x + 1) * m);
        if (x + 1 < labelsEnd) continue;
        c->TextOut(x + 1, 240, label);
        labelsEnd = x + 1 + c->TextWidth(label) + kLabelGap;
    }

    // Without a frame or a table there is nothing to plot: grid and labels only.
    if (n > 0 && pixels > 0) {
        c->Pen->Color = clBlue;
        // Entry i sits at column i * 256 / n; an entry that lands on the same point as the last
        // one drawn is skipped.
        TPoint prev(0, 255 - histogram[0] / scale);
        c->MoveTo(prev.x, prev.y);
        for (int i = 0; i < n; ++i) {
            const TPoint p(static_cast<int>(static_cast<float>(i) / m), 255 - histogram[i] / scale);
            if (p == prev) continue;
            c->LineTo(p.x, p.y);
            prev = p;
        }
        c->Pen->Color = clGreen;
        // Table output is scaled by the same n / 256 as the columns, so a table whose output
        // equals its entry draws the diagonal.
        auto curveY = [&](int i) { return static_cast<int>(255.0f - static_cast<float>(curLUT[i]) / m); };
        c->MoveTo(0, curveY(0));
        for (int i = 0; i < n; ++i) {
            const TPoint p(static_cast<int>(static_cast<float>(i) / m), curveY(i));
            if (p == prev) continue;
            c->LineTo(p.x, p.y);
            prev = p;
        }
        c->Pen->Color = clRed;
        // Beyond the plot a threshold draws nowhere (the float-to-int conversion stays defined).
        const int t = static_cast<int>(std::clamp(static_cast<float>(mf->thresh) / m, -2.0f, 300.0f));
        c->MoveTo(t, 0);
        c->LineTo(t, 255);
        c->MoveTo(t + 1, 0);
        c->LineTo(t + 1, 255);

        c->Pen->Color = clWhite;
        c->Font->Color = clBlack;
        c->TextOut(20, 5,
                   "mean=" + FloatToStr(RoundVal(mean, 1)) + " SD=" + FloatToStr(RoundVal(SDval, 1)) +
                       ", (Thr=" + IntToStr(mf->thresh) + ")");
        // The above-threshold count is shown only for a non-zero threshold.
        if (mf->thresh != 0) c->TextOut(20, 25, IntToStr(pixAboveThresh) + " pix > Thresh.");
    }
    Canvas->Draw(0, 0, Bmp.get());
}

// Switches editing between the main and the red table. curLUT, curShift and curSlope all follow,
// so the key, wheel and click handlers change only the chosen table's values.
void TLUTform::LUTtypeClick(TObject* Sender) {
    mainLUT = !mainLUT;
    if (mainLUT) {
        LUTtype->Caption = "MainLUT";
        curLUT = MainForm->lut;
        curShift = &shift;
        curSlope = &slope;
    } else {
        LUTtype->Caption = "RedLUT";
        curLUT = MainForm->redLUT;
        curShift = &ghostShift;
        curSlope = &ghostSlope;
    }
    PlotPal();
    FormPaint(Sender);
}

// Resets only the edited table's shift and slope, plus the shared threshold, then rebuilds that
// table as linear.
void TLUTform::RestoreClick(TObject* Sender) {
    *curShift = 0;
    *curSlope = 1.0;
    MainForm->thresh = 0;
    Caption = "Pixolan-LUT (Thr=0)";
    LinClick(Sender);
}

void TLUTform::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    const int n = TableSize();
    const int step = pxlut::KeyStep(n);
    int& thresh = MainForm->thresh;
    switch (Key) {
    case VK_ESCAPE: Close(); break;
    case VK_LEFT: *curShift -= step; break;
    case VK_RIGHT: *curShift += step; break;
    // Up and down change the parameters of all three types at once, whichever is checked.
    case VK_UP:
        *curSlope += 0.2;
        sigK += 0.001;
        gamma /= 1.2;
        break;
    case VK_DOWN:
        // Slope only goes down from above 0.21, so it stays above 0.01.
        if (*curSlope > 0.21) *curSlope -= 0.2;
        sigK -= 0.001;
        gamma *= 1.2;
        break;
    case 'I':
    case VK_ADD:
        // The threshold moves by step and stays within 0 .. n - 1: it rises only while below n -
        // step and falls only while at least step.
        if (thresh < n - step) thresh += step;
        break;
    case 'D':
    case VK_SUBTRACT:
        if (thresh >= step) thresh -= step;
        break;
    // Other keys go to the main window, so its shortcuts work while this window receives the keys.
    default: MainForm->FormKeyDown(Sender, Key, Shift); break;
    }
    RefreshLUT();
    ShowThreshold();
}

void TLUTform::FormMouseWheel(TObject*, TShiftState, int WheelDelta, TPoint, bool& Handled) {
    if (WheelDelta == 0) return;
    const bool up = WheelDelta > 0;
    // The wheel changes only the checked type's parameter; Handled stops it from being passed on.
    if (Lin->Checked) *curSlope = pxlut::WheelSlope(*curSlope, up);
    else if (GammaGr->Checked) gamma = up ? gamma * 1.2 : gamma / 1.2;
    else if (Sigmoid->Checked) sigK += up ? 0.001 : -0.001;
    Handled = true;
    RefreshLUT();
}

void TLUTform::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    const int step = pxlut::ClickStep(TableSize());
    // Left click shifts the edited table down by ClickStep and right click up; any other button
    // only refreshes.
    if (Button == mbLeft) *curShift -= step;
    if (Button == mbRight) *curShift += step;
    RefreshLUT();
}

void TLUTform::FormResize(TObject*) {
    // Keeps the client area at the bitmap size, so the window cannot be resized.
    if (ClientWidth != Bmp->Width) ClientWidth = Bmp->Width;
    if (ClientHeight != Bmp->Height) ClientHeight = Bmp->Height;
}

// activeLUT is set when this window is activated and cleared only when it closes.
void TLUTform::FormActivate(TObject*) { MainForm->activeLUT = true; }
void TLUTform::FormClose(TObject*, TCloseAction&) { MainForm->activeLUT = false; }
