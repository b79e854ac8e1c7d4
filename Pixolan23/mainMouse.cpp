// Mouse tools on the image (region, profile line, pan, overlay drags, outline, manual-tracking clicks),
// the profile along the line and the profile kymograph. Sampling is in profiles/.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "area.h"
#include "main.h"
#include "profile.h"
#include "profiles/Profile.h"
#include "tracking.h"
#include "writing/RecordWriting.h"

namespace {

// The line's ends are the rectangle's corners as stored, not sorted, so the direction from
// (Left,Top) to (Right,Bottom) is kept.
pxprof::Line LineOf(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// Both bounds are exclusive: a point on an overlay's edge does not count as over it.
bool StrictlyInside(int v, int lo, int hi) { return v > lo && v < hi; }

}   // namespace

// All four mouse events go to this window's handlers.
void TMainForm::WireMouseTools() {
    OnMouseDown = Handler(this, &TMainForm::FormMouseDown);
    OnMouseMove = Handler(this, &TMainForm::FormMouseMove);
    OnMouseUp = Handler(this, &TMainForm::FormMouseUp);
    OnMouseWheel = Handler(this, &TMainForm::FormMouseWheel);
}

// ---- mouse -------------------------------------------------------------------------------------------

void TMainForm::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    // Clicks right of or below the picture bitmap are ignored; the anchor is also the start point
    // for a later pan.
    if (X >= Bmp->Width || Y >= Bmp->Height) return;
    anchorX = X;
    anchorY = Y;
    // The click converted to image pixels, used by the tracking points and the overlay offsets.
    const TPoint p = ImagePoint(X, Y);

    // Manual tracking: a left click sets the current object's point of this frame and steps on, a right
    // click removes the point of the previous frame and steps back.
    const int cur = TrackForm ? TrackForm->curObj : -1;
    // An object needs both coordinate arrays allocated before a click may write a point into them.
    const bool haveObj = tracking && cur >= 0 && cur < static_cast<int>(TrackForm->obj.size()) &&
                         TrackForm->obj[cur].x && TrackForm->obj[cur].y;
    if (Button == mbLeft && haveObj && frNum >= 0 && frNum < TrackForm->frNumLim) {
        OBJ& o = TrackForm->obj[cur];
        // Points are stored in nanometres: image pixel 10 at 65 nm per pixel becomes 650.
        o.x[frNum] = static_cast<float>(p.x) * prm[frNum].X_nm_pix;
        o.y[frNum] = static_cast<float>(p.y) * prm[frNum].Y_nm_pix;
        // lastFrame only grows, so re-marking an earlier frame keeps the later end of the track.
        TrackForm->lastFrame = std::max(TrackForm->lastFrame, frNum);
        TrackForm->CalcVelAndDraw();
        TrackForm->newData = true;
        // Stepping on means the next left click marks the next frame.
        NextFrClick(this);
        return;
    }
    if (Button == mbRight && haveObj && frNum > 0 && frNum - 1 < TrackForm->frNumLim) {
        OBJ& o = TrackForm->obj[cur];
        // -1 in both coordinates marks the frame as having no point.
        o.x[frNum - 1] = -1;
        o.y[frNum - 1] = -1;
        TrackForm->CalcVelAndDraw();
        TrackForm->newData = true;
        PrevFrClick(this);
        return;
    }

    // Without a drawn picture no overlay, region or line tool starts.
    if (!drawed) return;
    CrossTimer->Enabled = false;

    if (Button == mbLeft) {
        // The over... flags come from the last mouse move. refX and refY keep the grab point's
        // offset inside the overlay, in image pixels, so the overlay does not jump to the cursor.
        if (overScaleBar) {   // a bar moved clear of another overlay is taken from where it shows
            scaleBarX = scaleBarShownX;
            scaleBarY = scaleBarShownY;
            refX = p.x - scaleBarX;
            refY = p.y - scaleBarY;
            scBarMove = true;
            return;
        }
        if (overPalette) {
            paletteX = paletteShownX;
            paletteY = paletteShownY;
            refX = p.x - paletteX;
            refY = p.y - paletteY;
            palMove = true;
            return;
        }
        if (overTimeLab) {
            refX = p.x - timeLabX;
            refY = p.y - timeLabY;
            timeLabMove = true;
            return;
        }
        if (overLogo) {   // the logo sits at window pixels, where it is painted
            refX = X - logoX;
            refY = Y - logoY;
            moveLogo = true;
            return;
        }
    }

    if (Button == mbRight) {
        // A right click resets the profile's x axis to 0..1999, drops the region and starts a
        // profile line instead.
        for (int i = 0; i < 2000; ++i) prof[0][i] = static_cast<float>(i);
        profLen = 0;
        dr_rect = false;
        StatStBar->Visible = false;
        StBar->Panels->Items[4]->Text = " ";
        FormPaint(this);
    }
    if (Button == mbLeft) {
        // A left click starts a new region and closes any open profile window.
        dr_rect = true;
        StatStBar->Visible = true;
        Captions();
        profLen = 0;
        if (profOpen) ProfForm->Close();
    }

    // NotXor makes a second drawing of the same shape erase the first; the move handler relies on
    // this to rubber-band the line and the rectangle.
    Canvas->Pen->Mode = pmNotXor;
    Canvas->Brush->Style = bsClear;
    Canvas->Pen->Color = clBlack;
    drawing = true;
    areaSelected = false;
    Captions();
    // dest starts at origin, so a release without movement leaves an empty region that the up
    // handler discards.
    origin = TPoint(X, Y);
    dest = origin;
}

void TMainForm::FormMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    Cursor = crDefault;
    // The hover flags are recomputed on every move, so a press uses only what lies under the
    // cursor now.
    overLogo = overTimeLab = overPalette = overScaleBar = false;
    const int bw = Bmp->Width, bh = Bmp->Height;
    if (X >= bw || Y >= bh || X < 0 || Y < 0) return;

    // Both buttons held pan the view. Moves under 3 pixels are ignored with the anchor kept, so
    // slow drags add up. A drag 5 pixels right lowers shX by 5, but only while the shift stays in
    // [0, sizeX*zoom - windX).
    if (Shift.Contains(ssLeft) && Shift.Contains(ssRight)) {   // pan
        const int dX = X - anchorX, dY = Y - anchorY;
        if (std::abs(dX) < 3 && std::abs(dY) < 3) return;
        if (HscrBar->Visible && shX - dX >= 0 && shX - dX < sizeX * zoom - windX) shX -= dX;
        if (VscrBar->Visible && shY - dY >= 0 && shY - dY < sizeY * zoom - windY) shY -= dY;
        HscrBar->Position = shX;
        VscrBar->Position = shY;
        anchorX = X;
        anchorY = Y;
        FormPaint(this);
        return;
    }

    // In manual tracking the cursor only shows the cross; no hover or drag runs.
    if (tracking) {
        Cursor = crCross;
        return;
    }

    const TPoint p = ImagePoint(X, Y);
    const int z = zoom;
    // Overlay sizes in window pixels are divided by zoom to test in image pixels: a 120-pixel
    // scale bar at zoom 2 covers 60 image pixels.
    if (ShowScaleBar->Checked && StrictlyInside(p.x, scaleBarShownX, scaleBarShownX + scaleBarLen / z) &&
        StrictlyInside(p.y, scaleBarShownY, scaleBarShownY + 30 / z)) {
        overScaleBar = true;
        Cursor = crHandPoint;
    }
    if (ShowPal->Checked && StrictlyInside(p.x, paletteShownX, paletteShownX + 256 / z) &&
        StrictlyInside(p.y, paletteShownY, paletteShownY + 30)) {
        overPalette = true;
        Cursor = crHandPoint;
    }
    if (ShowTime->Checked && StrictlyInside(p.x, timeLabX, timeLabX + timeLabLen / z) &&
        StrictlyInside(p.y, timeLabY, timeLabY + 25 / z)) {
        overTimeLab = true;
        Cursor = crHandPoint;
    }
    // The logo is tested in window pixels; with no logo bitmap its size is 0 and no point lies
    // strictly inside.
    const int logoW = LogoBmp ? LogoBmp->Width : 0, logoH = LogoBmp ? LogoBmp->Height : 0;
    if (ShowLogo->Checked && StrictlyInside(X, logoX, logoX + logoW) && StrictlyInside(Y, logoY, logoY + logoH)) {
        overLogo = true;
        Cursor = crHandPoint;
    }

    // Overlay drags, each kept wholly inside the picture.
    auto within = [&](int wLimit, int hLimit) {
        // refX*z turns the grab offset back into window pixels, so the overlay's left or top edge
        // stays above 0 and its far edge (wLimit or hLimit wide) stays inside the bitmap.
        return X > refX * z && Y > refY * z && X < bw - wLimit + refX * z && Y < bh - hLimit + refY * z;
    };
    if (scBarMove && within(scaleBarLen, 30)) {
        scaleBarX = p.x - refX;
        scaleBarY = p.y - refY;
        FormPaint(this);
    }
    if (palMove && within(255, 30)) {
        paletteX = p.x - refX;
        paletteY = p.y - refY;
        FormPaint(this);
    }
    if (timeLabMove && within(timeLabLen, 25)) {
        timeLabX = p.x - refX;
        timeLabY = p.y - refY;
        FormPaint(this);
    }
    // The logo keeps its offset in window pixels, matching where it is painted.
    if (moveLogo && X > refX && Y > refY && X < bw - logoW + refX && Y < bh - logoH + refY) {
        logoX = X - refX;
        logoY = Y - refY;
        FormPaint(this);
    }

    if (!drawing) return;

    // A right drag draws the profile line. The old line is redrawn to erase it only if one was
    // drawn (profLen > 2), then the new line runs from the press point to the cursor.
    if (Shift.Contains(ssRight)) {   // profile line: the old one drawn again vanishes
        Canvas->Pen->Mode = pmNotXor;
        Canvas->Pen->Color = clBlack;
        Canvas->Brush->Style = bsClear;
        if (profLen > 2) DrawProfile(Canvas);
        dest = TPoint(X, Y);
        profLen = 0;
        const TPoint a = ImagePoint(origin.x, origin.y), b = ImagePoint(dest.x, dest.y);
        line = TRect(a.x, a.y, b.x, b.y);
        DrawProfile(Canvas);
        // The profile window opens on the first usable line and is only repainted after that.
        if (profLen > 2) {
            ProfForm->SetData();
            if (!ProfForm->Visible) {
                ProfForm->Show();
                profOpen = true;
            } else {
                ProfForm->FormPaint(this);
            }
        }
    }

    // The first Rectangle call erases the previous rubber band, and the second draws the new one.
    if (Shift.Contains(ssLeft) && dr_rect) {   // region: the old rectangle drawn again vanishes
        Canvas->Pen->Mode = pmNotXor;
        Canvas->Pen->Color = clBlack;
        Canvas->Brush->Style = bsClear;
        Canvas->Rectangle(origin.x, origin.y, dest.x, dest.y);
        dest = TPoint(X, Y);
        Canvas->Rectangle(origin.x, origin.y, dest.x, dest.y);
        const TPoint a = ImagePoint(origin.x, origin.y), b = ImagePoint(dest.x, dest.y);
        // Sorted so Left <= Right and Top <= Bottom whichever way the drag went.
        area = TRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        Area();
    }

    // The middle drag adds a point to the first free outline slot; when every slot is taken, slot
    // 0 is overwritten.
    if (Shift.Contains(ssMiddle) && ShowOutline->Checked) {
        int slot = 0;
        for (int i = 0; i < kOutlinePoints; ++i)
            if (outline[i].x < 0) {
                slot = i;
                break;
            }
        outline[slot] = p;
        Canvas->Pixels[X][Y] = clRed;
    }
}

void TMainForm::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    // Any release ends every drag and drawing mode.
    drawing = moveLogo = scBarMove = palMove = timeLabMove = false;
    // A region is kept only when it has both width and height in window pixels; otherwise the
    // region mode is left.
    if (dr_rect && dest.x != origin.x && dest.y != origin.y) {
        areaSelected = true;
        if (AreaForm->ShowIntens->Checked) {
            IntensityOverTime();
            ShowArea();
        }
    } else {
        StatStBar->Visible = false;
        areaSelected = false;
        dr_rect = false;
    }
    // A line of fewer than 3 points closes the profile window.
    if (profLen < 3) ProfForm->Close();
    Captions();
    FormPaint(this);
}

// Any wheel turn, in either direction, runs the LUT command.
void TMainForm::FormMouseWheel(TObject*, TShiftState, int, TPoint, bool&) { LUTClick(this); }

// ---- profile -----------------------------------------------------------------------------------------

bool TMainForm::DrawProfile(TCanvas* Dest) {
    const pxprof::Line l = LineOf(line);
    // The point count along the line; under 3 there is no profile and nothing is drawn.
    profLen = pxprof::ProfilePoints(l);
    if (profLen < 3) return false;
    const bool frameOk = frNum >= 0 && frNum < maxFrNum;
    // The header of the current frame, or of slot 0 when frNum is outside the record.
    const PRM& h = prm[frameOk ? frNum : 0];
    if (h.X_nm_pix < 1) {
        profLen = 0;   // no profile: nothing drawn now, nothing to erase later
        ShowMessage("Wrong X_nm_pix");
        return false;
    }
    profScaleUmPix = pxprof::ScaleUmPerPoint(l, pxprof::LinePoints(l), h.X_nm_pix, h.Y_nm_pix);
    const pxprof::Step s = pxprof::StepOf(l);
    const pxprof::Frame green{greenOutBuf.get(), sizeX, sizeY};
    // Red is sampled only when its frame size matches the green one; otherwise prof[2] keeps the
    // zeros filled just below.
    const bool withRed = UnloadRed->Enabled && redXsz == sizeX && redYsz == sizeY;
    const pxprof::Frame red{redOutBuf.get(), sizeX, sizeY};
    std::fill_n(prof[2], profLen, 0.0f);

    const int z = zoom, hz = zoom / 2;
    // Widths under 3 sample a single-pixel line; wider profiles average across a band and draw its
    // outline.
    if (profWidth < 3) {
        pxprof::SampleThin(green, withRed ? &red : nullptr, l, profLen, prof[1], prof[2]);
        if (saveKymograph) {
            const int rows = std::max(profWidth, 1);
            pxprof::StoreThin(green, l, profLen, rows, pBuf.get());
            // Frame f's strip goes to dBuf at f*strip, and only when the whole strip fits the
            // buffer: profLen 100 with 1 row puts frame 7 at 700..799.
            const std::int64_t strip = static_cast<std::int64_t>(profLen) * rows;
            if (frNum >= 0 && frNum < kymoLength && (frNum + 1) * strip <= kFramePixels)
                std::copy_n(pBuf.get(), strip, dBuf.get() + frNum * strip);
        }
        // hz puts the line through the centres of zoomed pixels.
        Dest->MoveTo(l.x0 * z - shX + hz, l.y0 * z - shY + hz);
        Dest->LineTo(l.x1 * z - shX + hz, l.y1 * z - shY + hz);
    } else {
        const pxprof::HalfWidth w = pxprof::HalfWidthOf(l, profWidth);
        // The band's full widths are passed, twice the half widths.
        CalcWideProfile(2 * w.wX, 2 * w.wY, s.dX, s.dY);
        const auto outline = pxprof::BandOutline(l, w, z, shX, shY);
        Dest->Polyline(outline.data(), static_cast<int>(outline.size()));
    }
    ProfForm->SetData();
    ProfForm->FormPaint(this);
    return true;
}

bool TMainForm::CalcWideProfile(float wX, float wY, float dX, float dY) {
    const pxprof::Line l = LineOf(line);
    const pxprof::Band band(l, wX, wY, {dX, dY});
    const pxprof::Frame green{greenOutBuf.get(), sizeX, sizeY};
    // Each profile point is the band's average across its width.
    band.Average(green, profLen, prof[1]);
    if (UnloadRed->Enabled && redXsz == sizeX && redYsz == sizeY)
        band.Average(pxprof::Frame{redOutBuf.get(), sizeX, sizeY}, profLen, prof[2]);
    else std::fill_n(prof[2], profLen, 0.0f);
    if (saveKymograph) {
        // The stored strip has profWidth rows, laid out at frame f as in the thin case.
        band.Store(green, profLen, profWidth, pBuf.get());
        const std::int64_t strip = static_cast<std::int64_t>(profLen) * profWidth;
        if (frNum >= 0 && frNum < kymoLength && (frNum + 1) * strip <= kFramePixels)
            std::copy_n(pBuf.get(), strip, dBuf.get() + frNum * strip);
    }
    return true;
}

// ---- kymograph ---------------------------------------------------------------------------------------

void TMainForm::BuildProfileKymographClick(TObject*) {
    if (playing) return;
    // A kymograph needs a drawn profile of at least 5 points.
    if (profLen < 5) {
        ShowMessage("Draw Profile first");
        return;
    }
    const int rows = std::max(profWidth, 1);
    // kymoLength is the number of frames whose strips fit in dBuf; only those frames are kept.
    kymoLength = pxwrite::KymographFramesThatFit(profLen, rows, maxFrNum);
    if (static_cast<std::int64_t>(profLen) * rows * maxFrNum >= kFramePixels)
        ShowMessage("Record is too long to build a kymograph - only first part will be used");
    const int height = rows * kymoLength;
    saveKymograph = true;
    Screen->Cursor = crHourGlass;
    {
        // The guard clears saveKymograph even when the play loop throws.
        struct End {
            TMainForm* m;
            ~End() { m->saveKymograph = false; }
        } end{this};
        // The frame loop runs over the record; while saveKymograph is set, the profile sampling
        // stores each frame's strip in dBuf.
        PlayClick(this);
    }
    Screen->Cursor = crDefault;
    if (profLen < 1 || height < 1) return;
    // The kymograph replaces the image: profLen 120 with 1 row over 500 frames gives a 120x500
    // picture copied into the green output.
    sizeX = profLen;
    sizeY = height;
    sizeXY = sizeX * sizeY;
    std::copy_n(dBuf.get(), static_cast<std::int64_t>(sizeX) * sizeY, greenOutBuf.get());
    FormPaint(this);
}
