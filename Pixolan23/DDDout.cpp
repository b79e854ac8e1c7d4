/*
 * Draws the 3-D relief window. The current frame in the main window's green buffer, optionally
 * with the red channel added under it, becomes a tilted surface of quadrilaterals in an off-screen
 * 24-bit picture. A TIR beam and glass sketch may go underneath, and a scale bar and time stamp on
 * top. PolygonPaint builds the picture; FormPaint copies it at the scroll offset and rebuilds it
 * only while painted is false, so each setting change goes through Rerender. Popup items and their
 * main-menu twins carry the same check marks through Toggle and the background handlers.
 */
#include "DDDout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Graphics.h"
#include "LUTset.h"
#include "MenuTable.h"
#include "display/Relief.h"
#include "display/ReliefRaster.h"
#include "main.h"

TDDDform* DDDform = nullptr;

namespace {
// Palette colour 0x00RRGGBB to the canvas order (red in the low byte).
TColor CanvasColor(int rgb) { return RGBWordToColor(std::uint32_t(rgb)); }
int Pix(double v) { return SaturatingTrunc(v, -1000000000, 1000000000); }
constexpr int kSpotBands = 20;   // bands beside each spot ellipse's inside (EllipseOutside)

// Outlines of ellipses of one size (the beam's rings) in the canvas's pen, at the places of `boxes`:
// the ellipse is drawn once on a scratch picture and its pixels put at every place, as the canvas
// puts the same pixels for the same ellipse moved by whole pixels. `bmp` is a 24-bit picture.
void RingsOfOneSize(TBitmap& bmp, const std::vector<TRect>& boxes) {
    // The scanned runs come from the first box's size, so every box must share that size; with no
    // boxes, or an empty first box, nothing is drawn.
    if (boxes.empty()) return;
    const TRect& first = boxes.front();
    const int w = first.Right - first.Left, h = first.Bottom - first.Top;
    if (w <= 0 || h <= 0) return;
    TCanvas& c = *bmp.Canvas;
    // The margin keeps a thick outline inside the scratch picture: pen 4 gives mg 8 and a scratch
    // of w + 16 by h + 16.
    const int pen = std::max<int>(c.Pen->Width, 1), mg = pen + 4;
    // 32-bit pixels let each row be read as one uint32 per pixel.
    TBitmap scratch(w + 2 * mg, h + 2 * mg, pf32bit);
    TCanvas& s = *scratch.Canvas;
    s.Brush->Style = bsSolid;
    s.Brush->Color = clWhite;
    s.FillRect(TRect(0, 0, scratch.Width, scratch.Height));
    s.Pen->Width = pen;
    s.Pen->Style = c.Pen->Style;
    s.Pen->Color = clBlack;
    // A clear brush leaves the inside white, so only the outline is black.
    s.Brush->Style = bsClear;
    s.Ellipse(mg, mg, mg + w, mg + h);
    struct Run {
        int y, x0, x1;   // [x0, x1) of row y, from the box's corner
    };
    // Each run is a stretch of black pixels in one row, stored relative to the box's corner: black
    // at x 8..11 with mg 8 gives x0 0 and x1 4.
    std::vector<Run> runs;
    for (int y = 0; y < scratch.Height; ++y) {
        const auto* row = static_cast<const std::uint32_t*>(scratch.ScanLine(y));
        for (int x = 0; x < scratch.Width;) {
            // The mask ignores the top byte, so only colour decides.
            if ((row[x] & 0xFFFFFF) != 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < scratch.Width && (row[x] & 0xFFFFFF) == 0) ++x;
            runs.push_back({y - mg, from - mg, x - mg});
        }
    }
    const auto colour = static_cast<std::uint32_t>(c.Pen->Color);
    // TColor keeps red in its low byte, while 24-bit rows store blue, green, red, so the bytes are
    // reversed.
    const std::uint8_t bgr[3] = {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)};
    for (const TRect& b : boxes)
        for (const Run& r : runs) {
            const int y = b.Top + r.y;
            // Rows and columns outside the picture are skipped, so boxes may reach past its edges.
            if (y < 0 || y >= bmp.Height) continue;
            auto* row = static_cast<std::uint8_t*>(bmp.ScanLine(y));
            for (int x = std::max(b.Left + r.x0, 0); x < std::min(b.Left + r.x1, int(bmp.Width)); ++x)
                std::memcpy(row + std::ptrdiff_t(x) * 3, bgr, 3);
        }
    // The canvas is told of the pixel writes made behind its back.
    c.Changed();
}
}   // namespace

TDDDform::TDDDform(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan - 3D image";
    FormStyle = fsStayOnTop;
    Position = poDefaultPosOnly;   // placed where it hides no menu when first shown
    AutoScroll = true;
    Font->Name = "MS Sans Serif";
    // The L build uses a larger font and a larger client area.
    Font->Height = IsBuildL() ? -16 : -11;
    if (IsBuildL()) SetClientSize(651, 541);
    else SetClientSize(423, 352);

    BuildMenus();

    SaveBmpDlg = new TSavePictureDialog(this);
    SaveBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg->Filter = "Bitmaps (*.bmp)|*.bmp";
    SaveBmpDlg->Options = TOpenOptions(ofOverwritePrompt);

    Label1 = new TLabel(this);
    Label1->Parent = this;
    Label1->Caption = ".";
    Label1->Left = IsBuildL() ? 570 : 371;
    Label1->Top = IsBuildL() ? 580 : 377;

    // BmpOwned owns the picture and Bmp is the pointer used everywhere. PolygonPaint resizes it to
    // the picture it builds.
    BmpOwned = std::make_unique<TBitmap>(256, 256, pf24bit);
    Bmp = BmpOwned.get();
    Bmp->Canvas->Brush->Style = bsSolid;
    Bmp->Canvas->Font->Style = TFontStyles(fsBold);

    OnPaint = Handler(this, &TDDDform::FormPaint);
    // A resize only copies the current picture again; it rebuilds nothing while painted stays
    // true.
    OnResize = Handler(this, &TDDDform::FormPaint);
    OnClose = Handler(this, &TDDDform::FormClose);
    OnMouseDown = Handler(this, &TDDDform::FormMouseDown);
    OnMouseWheel = Handler(this, &TDDDform::FormMouseWheel);
}

// The menus from one table: member, parent, caption, handler, shortcut, marks, radio group. The main
// menu repeats the popup's options and shows the same marks.
void TDDDform::BuildMenus() {
    using M = TDDDform;
    using px::kChecked, px::kPopup, px::kRadio;
    PopupMenu1 = new TPopupMenu(this);
    MainMenu1 = new TMainMenu(this);
    // clang-format off
    const px::MenuRow<M> rows[] = {
        {&M::Save, nullptr, "Save as \"bmp\"", &M::SaveClick, "", kPopup, 0},
        {&M::Print, nullptr, "Print image ", &M::PrintClick, "", kPopup, 0},
        {&M::BlackBkgr, nullptr, "Black Bkgr", &M::BlackBkgrClick, "", kPopup | kRadio | kChecked, 1},
        {&M::WhiteBkgr, nullptr, "White Bkgr", &M::WhiteBkgrClick, "", kPopup | kRadio, 1},
        {&M::ShowBlocks, nullptr, "Show As Blocks", &M::ShowBlocksClick, "", kPopup, 0},
        {&M::Grid, nullptr, "Show Grid", &M::GridClick, "", kPopup, 0},
        {&M::ShowSpot, nullptr, "Show TIR", &M::ShowSpotClick, "", kPopup, 0},
        {&M::ShowGlass, nullptr, "Show Glass", &M::ShowGlassClick, "", kPopup, 0},
        {&M::Zscale, nullptr, "Z scale", &M::ZscaleClick, "", kPopup, 0},
        {&M::VertShift, nullptr, "Vertical Offset", &M::VertShiftClick, "", kPopup, 0},
        {&M::ImageTilt, nullptr, "Image Tilt", &M::ImageTiltClick, "", kPopup, 0},
        {&M::SaveAsBmpSeq, nullptr, "Save as Bmp Seq", &M::SaveAsBmpSeqClick, "", kPopup, 0},

        {&M::FileM, nullptr, "File", nullptr, "", 0, 0},
        {&M::SaveImageAsBMP, &M::FileM, "Save Image as BMP", &M::SaveClick, "", 0, 0},
        {&M::PrintImage, &M::FileM, "Print Image", &M::PrintClick, "", 0, 0},
        {&M::SaveSeq3D, &M::FileM, "Save Sequence of BMPs", &M::SaveAsBmpSeqClick, "", 0, 0},
        {&M::SettingsM, nullptr, "Settings", nullptr, "", 0, 0},
        {&M::BlackBackground, &M::SettingsM, " Black Background", &M::BlackBkgrClick, "", kRadio | kChecked, 1},
        {&M::WhiteBackground, &M::SettingsM, "White Background", &M::WhiteBkgrClick, "", kRadio, 1},
        {&M::ZscaleM, &M::SettingsM, "Z-scale", &M::ZscaleClick, "", 0, 0},
        {&M::VerticalOffset, &M::SettingsM, "Vertical offset", &M::VertShiftClick, "", 0, 0},
        {&M::ImageTiltM, &M::SettingsM, "Image Tilt", &M::ImageTiltClick, "", 0, 0},
        {&M::ShowM, nullptr, "Show", nullptr, "", 0, 0},
        {&M::ShowAsBlocks, &M::ShowM, "Show As Blocks", &M::ShowBlocksClick, "", 0, 0},
        {&M::ShowGrid, &M::ShowM, "Show Grid", &M::GridClick, "", 0, 0},
        {&M::ShowTIRFM, &M::ShowM, "ShowTIRFM", &M::ShowSpotClick, "", 0, 0},
        {&M::ShowGlassM, &M::ShowM, "ShowGlass", &M::ShowGlassClick, "", 0, 0},
        {&M::Update, nullptr, "Update", &M::UpdateClick, "Ctrl+U", 0, 0},
    };
    // clang-format on
    px::BuildMenuTable(this, rows, MainMenu1, PopupMenu1);
    // Right-click shows the popup copy, while the main menu bar carries the same commands.
    PopupMenu = PopupMenu1;
    Menu = MainMenu1;
}

TDDDform::~TDDDform() = default;

bool TDDDform::PolygonPaint() {
    TMainForm& m = *MainForm;
    const pxrelief::Region rg = pxrelief::RegionOf(m.sizeX, m.sizeY, m.dr_rect, m.area);
    const int zoom = std::max(1, m.zoom);
    const bool tir = ShowSpot->Checked;
    const pxrelief::Picture pic = pxrelief::PictureOf(rg, zoom, ang, vShift, tir);
    // A refused picture leaves painted unchanged and Bmp holding its previous contents, which
    // FormPaint still shows.
    if (!pic.Fits() || !m.greenOutBuf) {
        ShowMessage("The 3-D picture would be empty or too large: change the region, zoom, tilt or offset");
        return false;
    }
    const TCursor oldCursor = Screen->Cursor;
    Screen->Cursor = crHourGlass;
    const int W = int(pic.W), H = int(pic.H), shiftX = int(pic.shiftX);
    Bmp->SetSize(int(pic.width), int(pic.height));
    if (IsBuildL())   // the scroll range reaches the picture's far corner (Left/Top are scrolled)
        Label1->SetBounds(Bmp->Width - 2 - HorzScrollBar->Position, Bmp->Height - 10 - VertScrollBar->Position,
                          Label1->Width, Label1->Height);
    TCanvas& c = *Bmp->Canvas;
    const TColor bkgr = BlackBkgr->Checked ? clBlack : clWhite;
    c.Pen->Width = 1;
    c.Pen->Color = bkgr;
    c.Brush->Style = bsSolid;
    c.Brush->Color = bkgr;
    c.FillRect(TRect(0, 0, Bmp->Width, Bmp->Height));

    // The glass is the slanted quadrilateral A B C D, from 0.45 W left to 1.95 W right of shiftX,
    // and hgt = W / 4 thick. With W 400, hgt is 100.
    if (tir) {
        const int hgt = W / 4, H10 = H / 10;
        const TPoint A(Pix(shiftX - 0.45 * W), vShift - H10), B(Pix(shiftX + 1.95 * W), vShift - H10),
            C(Pix(shiftX + 1.45 * W), vShift + H + H10), D(Pix(shiftX - 0.95 * W), vShift + H + H10);
        const double hatchEnd = shiftX + 1.95 * W;
        c.Brush->Style = bsClear;
        auto outline = [&](int dy) {
            c.MoveTo(A.x, A.y + dy);
            for (const TPoint& q : {B, C, D, A}) c.LineTo(q.x, q.y + dy);
        };
        // The hatch lines start every 3 px along the top edge and slant W / 2 to the left down to
        // the bottom edge.
        auto hatch = [&](int dy) {
            for (int i = A.x; i < hatchEnd; i += 3) {
                c.MoveTo(i, A.y + dy);
                c.LineTo(Pix(i - 0.5 * W), D.y + dy);
            }
        };
        // The lower face goes first, darker and hgt lower, so the beam and the upper face are
        // drawn over it.
        if (ShowGlass->Checked) {
            c.Pen->Width = 4;
            c.Pen->Color = 0x464646;
            outline(hgt);
            c.MoveTo(A.x, A.y + hgt);
            c.LineTo(A.x, A.y);
            c.Pen->Width = 1;
            c.Pen->Color = 0x323232;
            hatch(hgt);
        }
        c.Pen->Width = 4;
        c.Pen->Color = 0x640000;
        std::vector<TRect> rings;
        // Each step adds two mirrored ellipses, each 2·sh sideways and sh down, all W + 2·(W / 10)
        // by H in size, which RingsOfOneSize requires. With hgt 100, sh runs 100, 97, ... 1: 34
        // steps, 68 rings.
        for (int sh = hgt; sh > 0; sh -= 3) {
            rings.push_back(
                TRect(shiftX - W / 10 - 2 * sh, vShift + sh, shiftX + W + W / 10 - 2 * sh, vShift + H + sh));
            rings.push_back(
                TRect(shiftX - W / 10 + 2 * sh, vShift + sh, shiftX + W + W / 10 + 2 * sh, vShift + H + sh));
        }
        RingsOfOneSize(*Bmp, rings);
        // The upper face and the three visible vertical edges go over the beam.
        if (ShowGlass->Checked) {
            c.Pen->Color = 0x808080;
            outline(0);
            for (const TPoint& q : {B, C, D}) {
                c.MoveTo(q.x, q.y);
                c.LineTo(q.x, q.y + hgt);
            }
            c.Pen->Width = 1;
            hatch(0);
        }
        c.Pen->Width = 3;
        c.Brush->Style = bsSolid;
        // The 50 spot ellipses shrink by step on each side, and by step · ang top and bottom.
        // Their blue byte rises from 70 to 119, the shift by 65536 placing it in bits 16–23.
        const int step = W / 100 + 1;
        auto spotBox = [&](int col) {
            return TRect(shiftX - W / 10 + col * step, Pix(float(vShift) + float(col * step) * ang),
                         shiftX + W + W / 10 - col * step, Pix(float(vShift + H) - float(col * step) * ang));
        };
        for (int col = 0; col < 50; ++col) {
            const TColor blue = TColor(col + 70) * 65536;
            c.Pen->Color = blue;
            c.Brush->Color = blue;
            const TRect box = spotBox(col);
            // The smallest ellipse is drawn whole; nothing covers it.
            if (col == 49) {
                c.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
                break;
            }
            // Only where the next, smaller one drawn over it may leave it.
            for (const TRect& part : pxrelief::EllipseOutside(box, 3, spotBox(col + 1), kSpotBands)) {
                c.ClipRect = part;
                c.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
            }
            // The clip is cleared so later drawing is not confined to the last part.
            c.ClipRect = TRect();
        }
    }

    c.Pen->Width = 1;
    c.Brush->Style = bsSolid;
    // This is the grid colour: the last spot blue when the beam was drawn, otherwise the
    // background colour.
    const TColor gridPen = c.Pen->Color;
    const pxrelief::Projection pr{zoom, ang, vShift, rg.szY, shiftX};
    const int lenX = m.sizeX;
    // Coordinates are clamped to the frame, so the x + 1 and y + 1 corners at the region's edge
    // repeat the last pixel. The buffer value is mapped through the given LUT, and the index is
    // taken in 64 bits.
    auto lutAt = [&](const WORD* buf, const int* table, int x, int y) {
        const int ix = pxrelief::ClampTo(rg.bX + x, m.sizeX), iy = pxrelief::ClampTo(rg.bY + y, m.sizeY);
        return table[buf[std::int64_t(iy) * lenX + ix]];
    };
    // The corner order is (x, y), (x, y + 1), (x + 1, y + 1), (x + 1, y), as pr.Quad takes the
    // heights.
    auto corners = [&](const WORD* buf, const int* table, int x, int y, int h[4]) {
        h[0] = lutAt(buf, table, x, y);
        h[1] = lutAt(buf, table, x, y + 1);
        h[2] = lutAt(buf, table, x + 1, y + 1);
        h[3] = lutAt(buf, table, x + 1, y);
    };
    // The surfaces go straight into the picture's rows, nearest first: the same pixels as drawing each
    // quadrilateral back to front over the ones before, the green surface over the red one, without
    // the work of what nearer ones hide.
    const bool red = m.showRED && m.redOutBuf && m.redXsz == m.sizeX && m.redYsz == m.sizeY;
    pxrelief::FrontToBack surfaces(static_cast<std::uint8_t*>(Bmp->ScanLine(0)), Bmp->Stride(), Bmp->Width,
                                   Bmp->Height);
    const WORD* green = m.greenOutBuf.get();
    if (ShowBlocks->Checked) {
        const int z = pr.zz();
        const float za = float(z) * ang;
        pxrelief::FrontToBackOrder(rg.szX, rg.szY, [&](int x, int y) {
            // In blocks mode each pixel is a flat-topped column of the scaled green height, with
            // the scaled red value added.
            int h0 = int(float(lutAt(green, m.lut, x, y)) * zScale);
            if (red) h0 = int(float(h0) + float(lutAt(m.redOutBuf.get(), m.redLUT, x, y)) * zScale);
            const int h[4] = {h0, h0, h0, h0};
            const int xx = pr.XX(x, y), yy = pr.YY(x, y);
            // Drawn top, left, right: so nearest first the right face, the left one, the top.
            surfaces.Quad({TPoint(xx + z, Pix(yy + za - h0)), TPoint(xx + z, Pix(yy + za)),
                           TPoint(xx, Pix(yy + 2 * za)), TPoint(xx, Pix(yy + 2 * za - h0))},
                          0xBEBEBE, clBlack);
            surfaces.Quad({TPoint(xx - z, Pix(yy + za - h0)), TPoint(xx - z, Pix(yy + za)),
                           TPoint(xx, Pix(yy + 2 * za)), TPoint(xx, Pix(yy + 2 * za - h0))},
                          0xDCDCDC, clBlack);
            surfaces.Quad(pr.Quad(x, y, h), 0xFFFFFF, clBlack);
        });
    } else {
        pxrelief::FrontToBackOrder(rg.szX, rg.szY, [&](int x, int y) {
            int h[4];
            corners(green, m.lut, x, y, h);
            // The mean of the four corner values picks the colour; 4, 6, 8 and 10 give 7 and are
            // drawn. Means of 5 or less leave the cell empty, and the palette index is clamped.
            const int col = (h[0] + h[1] + h[2] + h[3]) / 4;
            if (col <= 5) return;
            const TColor fc = CanvasColor(m.pal[std::clamp(col, 0, kPalEntries - 1)]);
            int r[4] = {0, 0, 0, 0};
            if (red) corners(m.redOutBuf.get(), m.redLUT, x, y, r);
            for (int k = 0; k < 4; ++k) {
                // The heights are scaled after the colour is chosen, so zScale changes heights but
                // not colours.
                h[k] = int(float(h[k]) * zScale);
                if (red) h[k] = int(float(h[k]) + float(r[k]) * zScale);
            }
            // Without the grid the edges take the fill colour and vanish.
            surfaces.Quad(pr.Quad(x, y, h), fc, Grid->Checked ? gridPen : fc);
        });
    }
    if (red) {
        pxrelief::FrontToBackOrder(rg.szX, rg.szY, [&](int x, int y) {
            int h[4];
            corners(m.redOutBuf.get(), m.redLUT, x, y, h);
            const int col = (h[0] + h[1] + h[2] + h[3]) / 4;
            // Red cells are drawn only from 4 to size − 4 in each direction.
            if (col <= 5 || !(3 < x && x < rg.szX - 3 && 3 < y && y < rg.szY - 3)) return;
            const TColor fc = CanvasColor(m.redPal[std::clamp(col, 0, kPalEntries - 1)]);
            for (int& v : h) v = int(float(v) * zScale);
            surfaces.Quad(pr.Quad(x, y, h), fc, Grid->Checked ? gridPen : fc);
        });
    }
    c.Changed();
    quadsDrawn = surfaces.Drawn();

    // The frame's header is clamped to the record's slots.
    const PRM& hdr = m.prm[std::clamp(m.frNum, 0, kRecordSlots - 1)];
    // A zero X scale would be a division by zero, so no bar is drawn.
    if (m.ShowScaleBar->Checked && hdr.X_nm_pix != 0) {
        // The bar length in pixels is µm · 1000 / nm per pixel: 5 µm at 100 nm/pixel gives 50.
        const int len = Pix(m.scaleBarSize * 1000 / hdr.X_nm_pix);
        // The bar is 64 · zm layers tall, and each layer takes a palette entry step further on; W
        // 1200 gives zm 3 and 192 layers.
        const int step = m.palSize / 64, zm = W / 500 + 1, zz = pr.zz();
        const float L = float(zz) * float(len) * ang;
        const int X = scBarX, Y = scBarY, side = Pix(double(zz) * len);
        // The diamonds are stacked one pixel higher each time, with a black outline only on the
        // top one.
        for (int hgt = 0; hgt < 64 * zm; ++hgt) {
            const TColor col = CanvasColor(m.pal[std::clamp(hgt * step / zm, 0, kPalEntries - 1)]);
            const bool top = hgt == 64 * zm - 1;
            c.Pen->Color = top ? clBlack : col;
            c.Brush->Color = col;
            const TPoint q[4] = {TPoint(X, Y - hgt), TPoint(Pix(double(X) - side), Pix(Y + L - hgt)),
                                 TPoint(X, Pix(Y + 2 * L - hgt)), TPoint(Pix(double(X) + side), Pix(Y + L - hgt))};
            c.Polygon(q, 4);
        }
        c.Pen->Color = clBlack;
        c.MoveTo(X, Pix(Y + 2 * L - 64 * zm));
        c.LineTo(X, Pix(Y + 2 * L));
        c.Font->Size = 4 * zm + 10;
        c.Brush->Style = bsClear;
        const int yLab = Pix(Y - 64 * zm + L - 5 - 5 * zm);
        // Sizes other than 1, 5 and 10 µm get no label.
        if (m.scaleBarSize == 1) c.TextOut(X - 40 - zm, yLab, "1X1 um");
        else if (m.scaleBarSize == 5) c.TextOut(X - 10 * zm - 30, yLab, "5X5 um");
        else if (m.scaleBarSize == 10) c.TextOut(X - 70, Pix(Y - 64 * zm + L - 10 * zm), "10X10 um");
        if (m.ShowPal->Checked) {
            c.Font->Color = clBlack;
            c.Brush->Style = bsSolid;
            c.Brush->Color = clWhite;
            const int rx = Pix(double(X) + side);
            c.Rectangle(rx, Pix(Y + L - 64 * zm), rx + 20 * zm + 30, Pix(Y + L));
            c.TextOut(rx + 3, Pix(Y + L - 64 * zm + 2), IntToStr(m.maxPal));
            // The LUT window's shift is shown, or 0 when the window does not exist.
            c.TextOut(rx + 5, Pix(Y + L - 27 - 5 * zm), IntToStr(LUTform ? LUTform->shift : 0));
        }
    }
    if (m.ShowTime->Checked) {
        c.Brush->Style = bsSolid;
        c.Brush->Color = clBlack;
        c.Font->Color = clWhite;
        c.Font->Size = 18;
        c.TextOut(20, 20, FloatToStr(hdr.frTimeMs / 1000.0) + "s");
    }
    // Only a finished build clears the need to rebuild.
    painted = true;
    Screen->Cursor = oldCursor;
    return true;
}

void TDDDform::FormPaint(TObject*) {
    if (!painted) PolygonPaint();
    // The picture is drawn at minus the scroll position, so scrolling moves it.
    Canvas->Draw(-HorzScrollBar->Position, -VertScrollBar->Position, Bmp);
}

void TDDDform::Rerender() {
    painted = false;
    FormPaint(this);
}

void TDDDform::Toggle(TMenuItem* item, TMenuItem* twin) {
    item->Checked = !item->Checked;
    // The twin item takes the same check, so both menus always agree.
    twin->Checked = item->Checked;
    Rerender();
}

void TDDDform::ShowBlocksClick(TObject*) { Toggle(ShowBlocks, ShowAsBlocks); }
void TDDDform::GridClick(TObject*) { Toggle(Grid, ShowGrid); }
void TDDDform::ShowSpotClick(TObject*) { Toggle(ShowSpot, ShowTIRFM); }
void TDDDform::ShowGlassClick(TObject*) { Toggle(ShowGlass, ShowGlassM); }

void TDDDform::BlackBkgrClick(TObject*) {
    BlackBkgr->Checked = true;
    BlackBackground->Checked = true;
    Rerender();
}

void TDDDform::WhiteBkgrClick(TObject*) {
    WhiteBkgr->Checked = true;
    WhiteBackground->Checked = true;
    Rerender();
}

void TDDDform::UpdateClick(TObject*) { Rerender(); }

bool TDDDform::AskInt(const String& prompt, const String& label, int shown, int fallback, int& value) {
    String text = IntToStr(shown);
    if (!InputQuery(prompt, label, text)) return false;
    // Text that is not a number yields the fallback; false only when the dialog is cancelled.
    value = StrToIntDef(text, fallback);
    return true;
}

void TDDDform::ZscaleClick(TObject*) {
    int v;
    if (!AskInt("Set Z scale (%)", "zSc=", int(zScale * 100), 1, v)) return;
    // Accepted values are percentages; 250 gives a Z scale of 2.5. A value out of range sets 0.5
    // but does not redraw.
    if (v < 1 || v > 1000) {
        ShowMessage(" Z scale Out of Range");
        zScale = 0.5f;
        return;
    }
    zScale = v / 100.0f;
    Rerender();
}

void TDDDform::ImageTiltClick(TObject*) {
    int v;
    if (!AskInt("Set Image tilt (%)", "=", int(ang * 100), 100, v)) return;
    // The tilt is a percentage: 50 gives 0.5. A negative tilt resets it to 1.0 without a redraw.
    ang = v / 100.0f;
    if (ang < 0 || ang > 100) {
        ShowMessage(" Wrong Tilt");
        ang = 1.0f;
        return;
    }
    Rerender();
}

void TDDDform::VertShiftClick(TObject*) {
    int v;
    if (!AskInt("Set vertical vertical shift (pixs)", "=", vShift, 100, v)) return;
    if (v < -200 || v > 1000) {
        ShowMessage("Image Shift Out of Order");
        vShift = 100;
        return;
    }
    vShift = v;
    Rerender();
}

void TDDDform::SaveClick(TObject*) {
    SaveBmpDlg->Title = "Save Image as '*.bmp' file";
    if (SaveBmpDlg->Execute()) Bmp->SaveToFile(SaveBmpDlg->FileName);
}

void TDDDform::PrintClick(TObject*) { MainForm->PrintBmp(Bmp); }

void TDDDform::SaveAsBmpSeqClick(TObject*) {
    TMainForm& m = *MainForm;
    ShowMessage("Are you ready");
    SaveBmpDlg->Title = "Save Record as Image Sequence of '*.bmp' files";
    if (!SaveBmpDlg->Execute()) return;
    const TCursor oldCursor = Screen->Cursor;
    Screen->Cursor = crHourGlass;
    String base = SaveBmpDlg->FileName;
    // The last dot at index 1 or later starts the extension, whether or not it lies in a folder
    // name.
    for (std::size_t i = base.size(); i-- > 1;)
        if (base[i] == '.') {
            base.resize(i);
            break;
        }
    // Frame moves are ignored while the frames are stepped, as during the frame loop.
    const bool wasPlaying = m.playing;
    // Frame moves are ignored while frames are stepped, and the previous playing state comes back
    // after the loop.
    m.playing = true;
    TMessagePass messages("frames", true);
    // Each frame is read into greenOutBuf and the picture is rebuilt for it; files are numbered
    // from the frame index, base0.bmp first.
    for (m.frNum = 0; m.frNum < m.maxFrNum; ++m.frNum) {
        m.ReadFrame(m.greenOutBuf.get());
        painted = false;
        FormPaint(this);
        m.StBar->Repaint();
        if (!painted) break;   // refused picture: reported once
        Bmp->SaveToFile(base + IntToStr(m.frNum) + ".bmp");
    }
    // frNum is left at maxFrNum, also after an early stop.
    m.frNum = m.maxFrNum;
    m.playing = wasPlaying;
    Screen->Cursor = oldCursor;
}

void TDDDform::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbMiddle || !MainForm->ShowScaleBar->Checked) return;
    // The scale bar's place is stored in picture coordinates, so the scroll position is added.
    scBarX = X + HorzScrollBar->Position;
    scBarY = Y + VertScrollBar->Position;
    Rerender();
}

void TDDDform::FormMouseWheel(TObject*, TShiftState, int, TPoint, bool&) { MainForm->LUTClick(this); }

void TDDDform::FormClose(TObject*, TCloseAction&) {
    // The main window's 3-D command is enabled again, and the next paint rebuilds the picture.
    MainForm->DDDoutput->Enabled = true;
    painted = false;
}
