// Painting of the current frame: the processed frame through LUT and palette into the off-screen
// bitmap, the red channel, grid, scale bar, palette strip, region, texts, outline, the overlays of
// the analysis windows, the inset, logo and dynamics display; then the bitmap onto the window.
#include <algorithm>
#include <cstring>
#include <vector>

#include "DisplayMaps.h"
#include "detection/SpotDetect.h"
#include "display/TextPlacement.h"
#include "LUTset.h"
#include "PxgraphClass.h"
#include "detect.h"
#include "main.h"
#include "spot.h"

namespace pxdisp {

// Clamps the pan so the shown part never runs past the zoomed frame. The room is computed in 64
// bits, so a large frame times zoom cannot overflow. For example, a 512-pixel frame at zoom 2
// shown in 800 pixels leaves 224 of room, so a shift of 300 becomes 224. A view wider than the
// frame leaves negative room, which is taken as 0, so the shift becomes 0.
int ClampPan(int shift, int framePixels, int zoom, int shownPixels) {
    const long long room = static_cast<long long>(framePixels) * std::max(zoom, 1) - shownPixels;
    return static_cast<int>(std::clamp<long long>(shift, 0, std::max(room, 0LL)));
}

// Fills windY rows of 32-bit pixels, each strideBytes apart, from the frame. Each source count
// goes through lut, is clamped to 0..limit and becomes a pal colour. With add set, the colour is
// summed into what is already there instead of replacing it; the red channel is drawn this way
// over the green. The caller must keep shX and shY inside the frame; ClampPan does this.
void MapFrame(const WORD* frame, int sizeX, int zoom, int shX, int shY, const int* lut, const int* pal, int limit,
              std::uint8_t* rows, int strideBytes, int windX, int windY, bool add) {
    zoom = std::max(zoom, 1);
    // The first source column may be cut by the pan, so it covers only its remaining screen
    // pixels. For example, zoom 3 with shX 7 gives x0 2 and rep0 2; after that, each column covers
    // 3 pixels.
    const int x0 = shX / zoom, rep0 = zoom - shX % zoom;
    std::uint32_t* prev = nullptr;
    int prevSrcRow = -1;
    for (int i = 0; i < windY; ++i) {
        auto* dst = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(i) * strideBytes);
        const int srcRow = (i + shY) / zoom;
        // Rows from the same source row are identical, even after an added pass, because the
        // copied row already holds the sum.
        if (srcRow == prevSrcRow) {   // a zoomed row repeats the one above
            std::memcpy(dst, prev, sizeof(std::uint32_t) * static_cast<std::size_t>(windX));
            continue;
        }
        const WORD* src = frame + static_cast<std::ptrdiff_t>(srcRow) * sizeX;
        int x = x0, rep = rep0;
        // Each pass reads one source pixel and writes up to rep screen pixels; the last one is cut
        // at windX.
        for (int j = 0; j < windX; ++x, rep = zoom) {
            int c = lut[src[x]];
            c = c > limit ? limit : (c < 0 ? 0 : c);
            const auto colour = static_cast<std::uint32_t>(pal[c]);
            const int end = std::min(windX, j + rep);
            if (add)
                for (; j < end; ++j) dst[j] += colour;
            else
                for (; j < end; ++j) dst[j] = colour;
        }
        prev = dst;
        prevSrcRow = srcRow;
    }
}

// Sizes the shown image and its scroll bars for the client area. The 20 pixels are room kept for a
// bar; bars is the height of the status and frame bars below.
ViewLayout LayoutView(int sizeX, int sizeY, int zoom, int clientW, int clientH, int bars) {
    ViewLayout v;
    zoom = std::max(zoom, 1);
    // The zoomed size is capped at 2^30 so that it still fits in an int.
    const int fullX = static_cast<int>(std::min<long long>(static_cast<long long>(sizeX) * zoom, 1 << 30));
    const int fullY = static_cast<int>(std::min<long long>(static_cast<long long>(sizeY) * zoom, 1 << 30));
    v.windX = fullX;
    v.windY = fullY;
    // The vertical test comes first, so vLeft uses the full width and hTop uses the height already
    // shortened. For example, 512 rows at zoom 2 in a 900-pixel client with 60 pixels of bars
    // gives windY 820 and vMax 1024.
    if (v.windY > clientH - bars - 20) {
        v.windY = clientH - bars - 20;
        v.vVisible = true;
        // A page below 10 pixels is raised to 10.
        v.vPage = v.windY > 9 ? v.windY : 10;
        v.vHeight = v.windY;
        v.vLeft = v.windX + 20 < clientW ? v.windX : clientW - 20;
        v.vMax = fullY;
    }
    if (v.windX > clientW - 20) {
        v.windX = clientW - 20;
        v.hVisible = true;
        v.hPage = v.windX > 9 ? v.windX : 10;
        v.hWidth = v.windX;
        v.hTop = v.windY + 20 < clientH - bars ? v.windY : clientH - bars - 20;
        v.hMax = fullX;
    }
    // A client area smaller than the bars still shows one pixel.
    v.windX = std::max(v.windX, 1);
    v.windY = std::max(v.windY, 1);
    return v;
}

// Chooses decimals by size: up to 10 s gives 3 decimals, up to 100 s gives 2, and beyond that 1.
// Above 1,000 s it shows whole seconds. Above 10,000 s it shows whole minutes instead; for
// example, 20,000,000 ms gives "333min".
String TimeLabelText(int frTimeMs) {
    const int decimals = frTimeMs > 100000 ? 1 : frTimeMs > 10000 ? 2 : 3;
    String text = FloatToStr(TPxgraph::Rounding(frTimeMs * 0.001, decimals));
    if (frTimeMs > 1000000) text = IntToStr(static_cast<int>(frTimeMs * 0.001));
    text += "s";
    if (frTimeMs > 10000000) text = IntToStr(frTimeMs / 60000) + "min";
    return text;
}

// The bar length is truncated to whole µm, saturating at ±2e9. Above 1000 µm it switches to whole
// mm, so 2500 µm shows as 2 mm.
ScaleLabel ScaleBarLabel(double scaleBarUm) {
    ScaleLabel l{SaturatingTrunc(scaleBarUm, -2'000'000'000, 2'000'000'000), "µm"};
    if (l.value > 1000) {
        l.value /= 1000;
        l.unit = "mm";
    }
    return l;
}

// The zoomed bar length is zoom × µm × 1000 / nm-per-pixel. For example, zoom 2, 10 µm and 100 nm
// per pixel give 200 pixels. A width that is zero, negative or NaN gives 0.
int ScaleBarLengthPx(int zoom, double scaleBarUm, float nmPerPixel) {
    if (!(nmPerPixel > 0)) return 0;
    return SaturatingTrunc(zoom * 1000.0 * scaleBarUm / nmPerPixel, -1'000'000'000, 1'000'000'000);
}

// (x0, y0) is the top-left corner of the 5 × 5 box, and the box centre is passed on. A box that is
// not wholly inside the frame leaves mean untouched and returns false.
bool BoxMean5(const WORD* frame, int sizeX, int sizeY, int x0, int y0, float& mean) {
    if (x0 < 0 || y0 < 0 || x0 + 5 > sizeX || y0 + 5 > sizeY) return false;
    mean = pxdet::BoxMean5(frame, sizeX, sizeY, x0 + 2, y0 + 2);
    return true;
}

}   // namespace pxdisp

// The status bar of a drawn region takes height only while a region is shown. The off-screen
// bitmap is resized to the new view on every call.
void TMainForm::CheckSizes() {
    int bars = StBar->Height + FrameTrackBar->Height;
    if (dr_rect) bars += StatStBar->Height;
    const pxdisp::ViewLayout v = pxdisp::LayoutView(sizeX, sizeY, zoom, ClientWidth, ClientHeight, bars);
    windX = v.windX;
    windY = v.windY;
    if (v.vVisible) {
        VscrBar->Max = v.vMax;
        VscrBar->PageSize = v.vPage;
        VscrBar->Visible = true;
        VscrBar->Height = v.vHeight;
        VscrBar->Left = v.vLeft;
    } else {
        VscrBar->Visible = false;
    }
    if (v.hVisible) {
        HscrBar->Max = v.hMax;
        HscrBar->PageSize = v.hPage;
        HscrBar->Visible = true;
        HscrBar->Width = v.hWidth;
        HscrBar->Top = v.hTop;
    } else {
        HscrBar->Visible = false;
    }
    Bmp->SetSize(windX, windY);
}

void TMainForm::FormPaint(TObject* Sender) {
    // The painting flag stops a paint that is started while another is running, for example by a
    // scroll-bar change in CheckSizes.
    if (!fileLoaded || painting) return;
    // Nothing valid to show yet: no current frame, or a geometry the buffers do not hold.
    if (frNum < 0 || frNum >= maxFrNum || sizeX < 1 || sizeY < 1 ||
        static_cast<long long>(sizeX) * sizeY > kFramePixels)
        return;
    // Bar changes below must not start a second paint.
    struct Guard {
        bool& flag;
        // The destructor clears the flag on every return and also on an exception, so a failed
        // paint does not block later ones.
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(painting);
    // The bound for LUT results, derived from each palette's size, is worked out separately for
    // green and red.
    const int limit = pxdisp::PaletteEntries(palSize) - 2;
    const int redLimit = pxdisp::PaletteEntries(redPalSize) - 2;
    zoom = std::max(zoom, 1);
    // The layout has to come before the pan clamp, because the clamp needs the new windX and
    // windY.
    CheckSizes();
    shX = pxdisp::ClampPan(shX, sizeX, zoom, windX);
    shY = pxdisp::ClampPan(shY, sizeY, zoom, windY);
    const PRM& h = prm[frNum];
    TCanvas* c = Bmp->Canvas;

    if (spotOpen && SpotForm->tracksReady && SummurySpot->Checked) BuildAveragedSpot();

    auto* rows = static_cast<std::uint8_t*>(Bmp->ScanLine(0));
    pxdisp::MapFrame(greenOutBuf.get(), sizeX, zoom, shX, shY, lut, pal, limit, rows, Bmp->Stride(), windX, windY,
                     false);
    // Red is added only when its frame has the same geometry as the green one; otherwise only the
    // green frame is shown.
    if (showRED && redXsz == sizeX && redYsz == sizeY)
        pxdisp::MapFrame(redOutBuf.get(), sizeX, zoom, shX, shY, redLUT, redPal, redLimit, rows, Bmp->Stride(), windX,
                         windY, true);
    // Tells the canvas that its pixels were written directly through ScanLine, before anything is
    // drawn on it.
    c->Changed();

    const int bw = Bmp->Width, bh = Bmp->Height;
    // Boxes of what is drawn over the picture so far; later overlays keep clear of them. The time label
    // stays where the user put it; the scale bar, the palette strip, Focus and the file name keep
    // their places unless they would meet what is placed before them, and then move along their line
    // or go down below.
    std::vector<TRect> textsTaken;
    // Each paint starts from the user's places; the placement below may then move the shown
    // copies.
    scaleBarShownX = scaleBarX, scaleBarShownY = scaleBarY, paletteShownX = paletteX, paletteShownY = paletteY;
    const String timeText = ShowTime->Checked ? pxdisp::TimeLabelText(h.frTimeMs) : String();
    const int timeX0 = timeLabX * zoom - shX, timeY0 = timeLabY * zoom - shY;
    // The time label goes into the list first, so it keeps its place and the others move round it.
    if (ShowTime->Checked)
        textsTaken.push_back(
            TRect(timeX0, timeY0, timeX0 + c->TextWidth(timeText) + 5, timeY0 + c->TextHeight(timeText) + 2));
    if (Grid->Checked && h.X_nm_pix > 1.0f) {
        c->Pen->Mode = pmXor;
        c->Pen->Color = clWhite;
        // One grid step is the scale-bar length in screen pixels, worked out separately for each
        // axis from its pixel width.
        const float stepX = static_cast<float>(zoom * 1000.0 * scaleBarSize / h.X_nm_pix);
        const float stepY = h.Y_nm_pix > 0 ? static_cast<float>(zoom * 1000.0 * scaleBarSize / h.Y_nm_pix) : 0.0f;
        // A step under one pixel would draw lines on every pixel, so the grid is skipped.
        if (stepX >= 1.0f)   // a finer grid would only fill the picture
            for (float x = stepX; x < bw; x += stepX) {
                c->MoveTo(static_cast<int>(x), 0);
                c->LineTo(static_cast<int>(x), bh);
            }
        if (stepY >= 1.0f)
            for (float y = stepY; y < bh; y += stepY) {
                c->MoveTo(0, static_cast<int>(y));
                c->LineTo(bw, static_cast<int>(y));
            }
        // A red line runs across the middle of the frame in each direction.
        c->Pen->Color = TColor(0x0000FF);
        c->MoveTo(0, sizeY * zoom / 2);
        c->LineTo(bw, sizeY * zoom / 2);
        c->MoveTo(sizeX * zoom / 2, 0);
        c->LineTo(sizeX * zoom / 2, bh);
    }

    if (ShowScaleBar->Checked && h.X_nm_pix > 1.0f) {
        const int th = c->TextHeight("100y");
        c->Pen->Mode = pmCopy;
        scaleBarLen = pxdisp::ScaleBarLengthPx(zoom, scaleBarSize, h.X_nm_pix);
        // The bar with its label (half the pen each side) at the user's place, or moved clear.
        const int pen = (zoom / 2 + 3) / 2;
        int x0 = scaleBarX * zoom - shX, y0 = scaleBarY * zoom - shY;
        // With BlindScaleBar set, only the horizontal bar is drawn. Otherwise a vertical arm of
        // the same length rises from the left end, and the box must reach up to its top.
        const int barTop = BlindScaleBar->Checked ? y0 + th + 4 : std::min(y0, y0 + th + 4 - scaleBarLen);
        const TRect box(x0 - pen, barTop - pen, x0 + std::max(scaleBarLen, 0) + pen, y0 + th + 5 + pen);
        const TRect at = pxdisp::PlaceText(box, textsTaken, bw);
        x0 += at.Left - box.Left;
        y0 += at.Top - box.Top;
        // The shift from placement is stored in image pixels, using integer division by zoom, for
        // whatever reads the shown position.
        scaleBarShownX = scaleBarX + (at.Left - box.Left) / zoom;
        scaleBarShownY = scaleBarY + (at.Top - box.Top) / zoom;
        textsTaken.push_back(at);
        c->Pen->Width = zoom / 2 + 2;
        c->Pen->Color = trackColor;
        c->Font->Color = trackColor;
        // The bar is drawn from its right end to the left, then up, so the two strokes meet in one
        // corner.
        c->MoveTo(x0 + scaleBarLen, y0 + th + 4);
        c->LineTo(x0, y0 + th + 4);
        if (!BlindScaleBar->Checked) {
            c->LineTo(x0, y0 + th + 4 - scaleBarLen);
            c->Pen->Width = 1;
            const pxdisp::ScaleLabel l = pxdisp::ScaleBarLabel(scaleBarSize);
            const String value = IntToStr(l.value);
            // The label is centred over the bar. For example, a 200-pixel bar with a 40-pixel
            // label gives an offset of 81.
            const int offset = (scaleBarLen - c->TextWidth(value + "µm") + 3) / 2;
            if (offset >= 0) {   // a bar shorter than its label gets none
                c->TextOut(x0 + offset, y0, value);
                c->TextOut(x0 + offset + c->TextWidth(value), y0, l.unit);
            }
        }
        // The pen is reset to XOR so that later XOR overlays draw as expected.
        c->Pen->Mode = pmXor;
    }

    if (ShowPal->Checked) {
        const int x = paletteX * zoom - shX, y = paletteY * zoom - shY;
        const TRect at =
            pxdisp::PlaceText(TRect(x, y, x + pxdisp::kPalStripWidth, y + pxdisp::kPalStripHeight), textsTaken, bw);
        textsTaken.push_back(at);
        // The palette strip keeps its shown place in image pixels, in the same way as the scale
        // bar.
        paletteShownX = paletteX + (at.Left - x) / zoom;
        paletteShownY = paletteY + (at.Top - y) / zoom;
        DrawPal(at.Left, at.Top);
    }

    if (profLen > 2) {
        c->Pen->Mode = pmXor;
        c->Pen->Color = clWhite;
        // The window canvas is also set to XOR white, along with the bitmap.
        Canvas->Pen->Mode = pmXor;
        Canvas->Pen->Color = clWhite;
        DrawProfile(c);
    }

    if (dr_rect && !tracking) {
        c->Pen->Mode = pmXor;
        c->Pen->Color = clWhite;
        // The frame is drawn one pixel outside the region so that it does not cover the region's
        // edge pixels.
        c->Rectangle(area.Left * zoom - shX - 1, area.Top * zoom - shY - 1, area.Right * zoom - shX + 1,
                     area.Bottom * zoom - shY + 1);
        // The bead ellipse's corners are relative to the region's top-left corner, and it is drawn
        // only when its first corner is positive.
        if (beadX0 > 0 && beadY0 > 0)
            c->Ellipse(static_cast<int>(beadX0 * zoom - shX + area.Left * zoom),
                       static_cast<int>(beadY0 * zoom - shY + area.Top * zoom),
                       static_cast<int>(beadX1 * zoom - shX + area.Left * zoom),
                       static_cast<int>(beadY1 * zoom - shY + area.Top * zoom));
    }

    if (ShowFocus->Checked) {
        c->Font->Color = trackColor;
        // The focus comes from the extra header of the current frame.
        const String text = "Focus=" + IntToStr(addPrm[frNum].focusZnm) + "nm";
        const TRect at =
            pxdisp::PlaceText(TRect(3, 3, 3 + c->TextWidth(text), 3 + c->TextHeight(text)), textsTaken, bw);
        textsTaken.push_back(at);
        c->TextOut(at.Left, at.Top, text);
    }

    if (FileInfo->Checked) {
        c->Pen->Mode = pmCopy;
        c->Pen->Color = clWhite;
        // A name that would run off the picture starts further left; one wider than the picture
        // shows its end.
        const String name = pxdisp::PathEnd(filename, bw - 6, [c](const String& s) { return c->TextWidth(s); });
        const int th = c->TextHeight(name), tw = c->TextWidth(name);
        // The name band starts at most 90 pixels from the left. For example, a 600-pixel picture
        // with a 400-pixel name gives 90, and a 300-pixel picture with a 280-pixel name gives 14.
        const int left = std::clamp(bw - tw - 6, 0, 90);
        const TRect band = pxdisp::PlaceText(TRect(left, 0, left + tw + 6, th), textsTaken, bw);
        textsTaken.push_back(band);
        // The white background is filled one pen line per row, and the name is then written over
        // it in black.
        for (int y = band.Top; y < band.Bottom; ++y) {
            c->MoveTo(band.Left, y);
            c->LineTo(band.Right, y);
        }
        c->Font->Color = clBlack;
        c->TextOut(band.Left + 3, band.Top, name);
    }

    if (ShowTime->Checked) {
        const String& text = timeText;
        // The label is always drawn where the user put it; only the others were placed round it.
        timeLabLen = c->TextWidth(text) + 5;
        const int x0 = timeX0, y0 = timeY0;
        c->Pen->Mode = pmCopy;
        c->Pen->Color = clBlack;
        const int th = c->TextHeight(text);
        for (int y = y0; y < y0 + th; ++y) {
            c->MoveTo(x0, y);
            c->LineTo(x0 + timeLabLen, y);
        }
        c->Font->Color = clWhite;
        c->TextOut(x0 + 5, y0 + 2, text);
    }

    if (ShowOutline->Checked) {
        c->Pen->Color = clWhite;
        c->Pen->Mode = pmCopy;
        const int r = zoom / 3;
        for (const TPoint& p : outline) {
            // A negative x marks the end of the outline points.
            if (p.x < 0) break;
            const int cx = p.x * zoom - shX, cy = p.y * zoom - shY;
            c->Rectangle(cx - r, cy - r, cx + r + 2, cy + r + 2);
        }
    }

    // The overlays are drawn after the texts, so they lie over them.
    if (tracking) DrawTracks(Bmp.get());
    if (spotOpen && SpotForm->SpotMap->Checked) DrawSpotMap(Bmp.get());
    if (spotOpen && (SpotForm->ShowTracks->Checked || SpotForm->TracksInTime->Checked) && !trackSpots) {
        // Closed tracks exist once tracking has finished; before that, the spots from detection
        // are shown.
        if (SpotForm->tracksReady) DrawSpotTracks(Bmp.get());
        else DrawDetectedSpots(Bmp.get());
    }
    if (detectOpen && DetectForm->ShowCrosses->Checked) DrawCrosses(Bmp.get());

    if (spotOpen && SpotForm->IntensDistr->Checked && SpotForm->data_ready && SpotForm->PxgraphLeft &&
        SpotForm->PxgraphLeft->Bmp) {
        const int gw = SpotForm->PxgraphLeft->Bmp->Width, gh = SpotForm->PxgraphLeft->Bmp->Height;
        const int left = std::max(bw - gw, 0), top = std::max(bh - gh, 0);
        // Copies an area the size of the graph bitmap from the top-left of the spot window's
        // canvas into the bottom-right corner, or to the edge when the bitmap is smaller.
        c->CopyRect(TRect(left, top, left + gw, top + gh), SpotForm->Canvas, TRect(0, 0, gw, gh));
    }

    if (ShowLogo->Checked) DrawLogo();
    if (ShowDynamics->Checked) DrawDynamics();

    // Everything is drawn in the bitmap first, then shown on the window in one copy.
    CopyToWindow();
    drawed = true;
    StBarRefresh();
    if (activeLUT) LUTform->FormPaint(Sender);
}

// The logo's mask in white at (logoX, logoY) of the bitmap, clipped to it, and the program's line.
void TMainForm::DrawLogo() {
    const int lw = LogoBmp->Width, lh = LogoBmp->Height;
    const int bw = Bmp->Width, bh = Bmp->Height;
    // The mask is used only when it holds at least one entry for each logo pixel. Each row and
    // column is clipped to the bitmap separately.
    if (logoMask.size() >= static_cast<std::size_t>(lw) * static_cast<std::size_t>(lh))
        for (int y = 0; y < lh; ++y) {
            const int row = y + logoY;
            if (row < 0 || row >= bh) continue;
            auto* px = static_cast<std::uint32_t*>(Bmp->ScanLine(row));
            for (int x = 0; x < lw; ++x) {
                const int col = x + logoX;
                if (col >= 0 && col < bw && logoMask[static_cast<std::size_t>(y) * lw + x]) px[col] = 0xFFFFFF;
            }
        }
    TCanvas* c = Bmp->Canvas;
    // The direct pixel writes have to be announced before the text is drawn with the canvas.
    c->Changed();
    c->Font->Color = TColor(0x00FFFF);
    const String line = "Pixolan23 single-molecule image analysis";
    // The line sits 5 pixels above the bottom of the shown view.
    c->TextOut(5, windY - c->TextHeight(line) - 5, line);
}

// Two 5 x 5 boxes watched over the frames: their outlines and the curves of their mean counts.
void TMainForm::DrawDynamics() {
    TCanvas* c = Bmp->Canvas;
    const int z = zoom;
    c->Pen->Color = clWhite;
    c->Pen->Width = 1;
    c->Pen->Mode = pmCopy;
    // The circles are 7 image pixels wide around the fixed boxes that BoxMean5 reads below. The
    // leader lines and axes use fixed screen positions.
    c->Ellipse(29 * z - shX, 35 * z - shY, 36 * z - shX, 42 * z - shY);
    c->Ellipse(137 * z - shX, 65 * z - shY, 144 * z - shX, 72 * z - shY);
    c->MoveTo(32 * z - shX, 42 * z - shY);
    c->LineTo(32 * z - shX, 350);
    c->MoveTo(140 * z - shX, 65 * z - shY);
    c->LineTo(140 * z - shX, 260);
    c->Pen->Width = 2;
    c->MoveTo(10, 325);
    c->LineTo(10, 525);
    c->LineTo(310, 525);
    c->MoveTo(645, 60);
    c->LineTo(645, 260);
    c->LineTo(925, 260);

    // The curves are extended with zeros so that the current frame's index is valid even past
    // maxFrNum.
    const auto frames = static_cast<std::size_t>(std::max(maxFrNum, frNum + 1));
    for (auto* v : {&spot1green, &spot2green, &spot1red, &spot2red})
        if (v->size() < frames) v->resize(frames, 0.0f);
    const auto f = static_cast<std::size_t>(frNum);
    // A box outside the frame keeps its earlier value, which is 0 if it was never set.
    pxdisp::BoxMean5(greenOutBuf.get(), sizeX, sizeY, 31, 36, spot1green[f]);
    pxdisp::BoxMean5(greenOutBuf.get(), sizeX, sizeY, 139, 66, spot2green[f]);
    pxdisp::BoxMean5(redOutBuf.get(), sizeX, sizeY, 31, 36, spot1red[f]);
    pxdisp::BoxMean5(redOutBuf.get(), sizeX, sizeY, 139, 66, spot2red[f]);

    // The x position is the frame time at 200 ms per pixel. The y position is the value times a
    // negative scale plus an offset, so higher counts plot higher; for example, a green count of
    // 1000 lands at 525 − 90 = 435. Only frames before frNum are drawn.
    auto curve = [&](int x0, int y0, int xOff, const std::vector<float>& v, double scale, int yOff) {
        c->MoveTo(x0, y0);
        for (int t = 0; t < frNum; ++t)
            c->LineTo(static_cast<int>(prm[t].frTimeMs * 0.005 + xOff), static_cast<int>(scale * v[t] + yOff));
    };
    c->Pen->Color = TColor(0x00FF00);
    curve(10, 500, 11, spot1green, -0.09, 525);
    curve(645, 200, 646, spot2green, -0.09, 230);
    c->Pen->Color = TColor(0x0000FF);
    curve(10, 500, 11, spot1red, -0.6, 700);
    curve(645, 200, 646, spot2red, -0.6, 410);
}

// The bitmap onto the window at (0, 0): row copies into the window's 32-bit backing image, which
// the general bitmap copy does pixel by pixel.
void TMainForm::CopyToWindow() {
    TBitmap* target = Canvas->Target();
    // Falls back to the general draw when there is no 32-bit backing image or the copy mode is not
    // a plain copy.
    if (!target || target->BitsPerPixel() != 32 || Canvas->CopyMode != cmSrcCopy) {
        Canvas->Draw(0, 0, Bmp.get());
        return;
    }
    TRect clip = Canvas->ClipRect;
    // An empty clip rectangle means the whole target.
    if (clip.Right <= clip.Left || clip.Bottom <= clip.Top) clip = TRect(0, 0, target->Width, target->Height);
    const int left = std::max(clip.Left, 0), top = std::max(clip.Top, 0);
    // The copy covers only rows and columns that lie in the clip, the target and the bitmap at
    // once.
    const int right = std::min({clip.Right, static_cast<int>(target->Width), static_cast<int>(Bmp->Width)});
    const int bottom = std::min({clip.Bottom, static_cast<int>(target->Height), static_cast<int>(Bmp->Height)});
    if (right <= left || bottom <= top) return;
    for (int y = top; y < bottom; ++y)
        std::memcpy(static_cast<std::uint32_t*>(target->ScanLine(y)) + left,
                    static_cast<const std::uint32_t*>(Bmp->ScanLine(y)) + left,
                    sizeof(std::uint32_t) * static_cast<std::size_t>(right - left));
    Canvas->Changed();
}
