// Palettes, the palette menu, the palette strip and the main status bar.
#include <algorithm>
#include <cmath>

#include "DisplayMaps.h"
#include "LUTset.h"
#include "main.h"

namespace pxdisp {

int PaletteEntries(int size) { return std::clamp(size, kMinPalEntries, kMaxPalEntries); }

bool FillPalette(int* pal, int n, int kind) {
    if (n < kMinPalEntries || n > kMaxPalEntries) return false;
    // k is 1024 / n, so each quarter of the entries climbs one channel from 0 to about 255: with n
    // = 1024, k = 1 and ik(255) = 255; with n = 256, k = 4 and ik(63) = 252.
    const float k = static_cast<float>(4.0 / (n / 256.0));   // 1024 / n
    const float s = static_cast<float>(256.0 / n);
    const int q = n / 4, h = n / 2;
    auto ik = [k](int i) { return static_cast<int>(static_cast<float>(i) * k); };
    switch (kind) {
    case redWhite:
        for (int i = 0; i < n; ++i) {
            // In the first quarter red rises from black. In the second, green rises over full red,
            // ending at yellow. In the second half, blue rises at half rate (k / 2, because that
            // part spans n / 2 entries).
            if (i < q) pal[i] = ik(i) << 16;
            else if (i < h) pal[i] = (ik(i - q) << 8) + 0xFF0000;
            else   // red and green full, blue rising in single precision; above 1024 entries the top
                   // entries would round up to 0x1000000 (black in a pixel): white is the top
                pal[i] =
                    std::min(static_cast<int>(static_cast<float>(i - h) * k / 2.0f + 65280.0f + 16711680.0f), 0xFFFFFF);
        }
        return true;
    case blueRed:
        for (int i = 0; i < n; ++i) {
            // The first quarter is blue rising from black. The second is green rising over full
            // blue. The third is red rising over full green while blue falls. The last is green
            // falling over full red. With n = 256, entry 128 is 0x00FFFC and entry 191 is
            // 0xFCFF00.
            if (i < q) pal[i] = ik(i);
            else if (i < h) pal[i] = (ik(i - q) << 8) + 0xFF;
            else if (i < 0.75 * n)
                pal[i] = static_cast<int>(static_cast<double>(ik(i - h) << 16) + 0xFF00 + (0.75 * n - i - 1) * k);
            else pal[i] = (ik(n - i - 1) << 8) + 0xFF0000;
        }
        return true;
    case grey:
    case green:
    case blue:
    case red:
        for (int i = 0; i < n; ++i) {
            // s is 256 / n, so the top entry reaches 255. With n = 1024, s = 0.25 and entry 1023
            // gives 255.
            const int v = static_cast<int>(static_cast<float>(i) * s);
            pal[i] = kind == grey ? (v << 16) + (v << 8) + v : kind == green ? v << 8 : kind == blue ? v : v << 16;
        }
        return true;
    // An unknown kind returns false and leaves pal untouched.
    default: return false;
    }
}

String StatusGeometryText(const PRM& h) {
    return "x0=" + IntToStr(h.left) + ", Width=" + IntToStr(h.width) + ", y0=" + IntToStr(h.top) +
           ", Height=" + IntToStr(h.height) + ", " + IntToStr(SaturatingTrunc(h.X_nm_pix)) + "X" +
           IntToStr(SaturatingTrunc(h.Y_nm_pix)) + " nm/pix";
}

// wide is set only when the header flags the illumination time as valid. StBarRefresh then widens
// panel 1 to hold the longer text.
String StatusCameraText(const PRM& h, bool& wide) {
    String t = "Gain=" + IntToStr(h.gain) + ", Exp=" + IntToStr(h.exposureMs);
    wide = (h.params & prmIllumTimeValid) != 0;
    if (wide) t += "ms, IllumTm=" + IntToStr(h.illumTime);
    return t + " ms, " + IntToStr(h.bitsPix) + " bit/pix";
}

String StatusStateText(const PRM& h, const ADD_PRM& a) {
    // The temperature is held in tenths of a degree: 253 is shown as "T=25.3oC".
    String t = "T=" + FloatToStr(h.temperature / 10.0) + "oC, ";
    t += (h.params & prmLaser1On) ? "Las1-ON, " : "Las1OFF, ";
    t += (h.params & prmLaser2On) ? "Las2-ON, " : "Las2OFF, ";
    t += (h.params & prmLampOn) ? "Lamp-ON, " : "LampOFF, ";
    if (h.addInfo == 1)
        t += ", StX=" + IntToStr(a.stageXnm) + "nm, StY=" + IntToStr(a.stageYnm) + "nm, Focus=" + IntToStr(a.focusZnm) +
             "nm, TIR=" + FloatToStr(a.TIRangle) + "deg, Zoom=" + FloatToStr(a.BeamZoom);
    return t;
}

// The label width is 8 pixels plus 10 for each digit beyond the first, for up to four digits: 5
// gives 8, 150 gives 28, 5000 gives 38.
int PalLabelWidth(int maxPal) { return 8 + (maxPal > 9 ? 10 : 0) + (maxPal > 99 ? 10 : 0) + (maxPal > 999 ? 10 : 0); }

}   // namespace pxdisp

// Sizes above the tables are cut to 65,536 entries; below 4 the palette is left as it was.
void TMainForm::SetPal(int* palette, int size, int kind) {
    if (size < pxdisp::kMinPalEntries) {
        ShowMessage("Pallete set Error");
        return;
    }
    // The size is clamped to the allowed range first. If the kind is unknown, FillPalette returns
    // false and the palette stays as it was. The LUT window redraws its palette plot only while
    // activeLUT is set.
    pxdisp::FillPalette(palette, pxdisp::PaletteEntries(size), kind);
    if (activeLUT) {
        LUTform->PlotPal();
        LUTform->FormPaint(nullptr);
    }
}

void TMainForm::ChoosePalette(TMenuItem* item, PAL_TYPE kind, TObject* Sender) {
    item->Checked = true;
    palType = kind;
    // The palette is refilled at the current palSize, which ReadFrame may have grown, and then the
    // view is repainted.
    SetPal(pal, palSize, palType);
    FormPaint(Sender);
}

void TMainForm::RYWpalClick(TObject* Sender) { ChoosePalette(RYWpal, redWhite, Sender); }
void TMainForm::BGYRpalClick(TObject* Sender) { ChoosePalette(BGYRpal, blueRed, Sender); }
void TMainForm::GreyPalClick(TObject* Sender) { ChoosePalette(GreyPal, grey, Sender); }
void TMainForm::GreenPalClick(TObject* Sender) { ChoosePalette(GreenPal, green, Sender); }
void TMainForm::RedPalClick(TObject* Sender) { ChoosePalette(RedPal, red, Sender); }

void TMainForm::DrawPal(int x, int y) {
    TCanvas* c = Bmp->Canvas;
    // The strip is drawn in copy mode so the white rows overwrite the picture. XOR mode and the
    // caller's font size are set back at the end.
    c->Pen->Mode = pmCopy;
    const int fontSize = c->Font->Size;
    const int entries = pxdisp::PaletteEntries(palSize);
    const float m = static_cast<float>(entries / 256.0);
    c->Pen->Color = clWhite;
    for (int r = 0; r < pxdisp::kPalStripHeight; ++r) {
        c->MoveTo(x, y + r);
        c->LineTo(x + pxdisp::kPalStripWidth, y + r);
    }
    c->Font->Color = clBlack;
    c->Font->Size = 10;
    const int w = Bmp->Width, hgt = Bmp->Height;
    for (int r = 0; r < 15; ++r) {
        const int row = y + r;
        if (row < 0 || row >= hgt) continue;
        // Each row is written as 32-bit words straight from pal's 0xRRGGBB values. Column col
        // takes entry col * entries / 256: with 1024 entries, column 10 shows entry 40.
        auto* px = static_cast<std::uint32_t*>(Bmp->ScanLine(row));
        for (int col = 0; col < pxdisp::kPalStripWidth; ++col)
            if (x + col > 0 && x + col < w)
                px[x + col] = static_cast<std::uint32_t>(pal[static_cast<int>(static_cast<float>(col) * m)]);
    }
    // Without a LUT window, shift is 0 and slope is 1, so the labels read 0 and palSize.
    const double shift = LUTform ? LUTform->shift : 0.0, slope = LUTform ? LUTform->slope : 1.0;
    c->TextOut(x + 1, y + 13, IntToStr(static_cast<int>(shift)));
    // top is the value that maps to the palette's top entry. For example, shift 100, slope 2 and
    // palSize 4096 give 2148. A zero slope falls back to shift alone.
    const double top = slope != 0 ? shift + palSize / slope : shift;
    maxPal = SaturatingTrunc(top, -2'000'000'000, 2'000'000'000);
    // Subtracting the label width from x + 254 keeps the number's right end near the strip's right
    // edge as it gains digits.
    c->TextOut(x + 254 - pxdisp::PalLabelWidth(maxPal), y + 13, IntToStr(maxPal));
    c->Pen->Mode = pmXor;
    c->Font->Size = fontSize;
}

// Before a record and for a frame index out of range the header of frame 0 is shown.
void TMainForm::StBarRefresh() {
    const int n = frNum >= 0 && frNum < std::max(maxFrNum, 1) ? frNum : 0;
    const PRM& h = prm[n];
    bool wide = false;
    StBar->Panels->Items[0]->Text = pxdisp::StatusGeometryText(h);
    const String camera = pxdisp::StatusCameraText(h, wide);
    StBar->Panels->Items[1]->Width = wide ? 350 : 250;
    StBar->Panels->Items[1]->Text = camera;
    // Panels 2 and 3 (frame number and frame time) are filled by ReadFrame, not here.
    StBar->Panels->Items[4]->Text = pxdisp::StatusStateText(h, addPrm[n]);
}
