// The detection window's display side: the pixel and spot tables, the four test modes, stepping
// through the objects with one object's trace and fitted line in the measurements window, the
// threshold and fit keys, the drop threshold dialog, the rise image, printing and the toggles.
// The texts and lines come from sfda/DetectText.
#include <algorithm>

#include "PxgraphClass.h"
#include "PxgraphDlg.h"
#include "area.h"
#include "detect.h"
#include "main.h"
#include "sfda/DetectText.h"

void TDetectForm::BindViewCommands() {
    // The key handler, the mouse tracking and the wheel are bound here, alongside the handlers
    // declared on the form.
    OnKeyDown = Handler(this, &TDetectForm::FormKeyDown);
    OnMouseMove = Handler(this, &TDetectForm::FormMouseMove);
    OnMouseWheel = Handler(this, &TDetectForm::FormMouseWheel);
    // The right graph's place before the first resize.
    PxgraphTm->bmpLeft = ClientWidth / 2;
}

// ---- mouse and graph settings ----

void TDetectForm::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    // The last pointer position decides which graph SetAxis and the bitmap export act on: the left
    // half means the intensity graph.
    Xpos = X;
    Ypos = Y;
}

// The wheel gives no scrolling here. Every turn is passed on to the main window's LUT command.
void TDetectForm::FormMouseWheel(TObject*, TShiftState, int, TPoint, bool&) { MainForm->LUTClick(this); }

void TDetectForm::SetAxisClick(TObject*) {
    PxgraphDlgForm->GetSettings(Xpos < ClientWidth / 2 ? PxgraphInt.get() : PxgraphTm.get());
    PxgraphDlgForm->ShowModal();
}

// ---- tables and modes ----

int TDetectForm::PixToSpot() {
    // The tables keep the frame size they were sized for.
    if (collected_spots < 1) {
        // Without spots the caller gets 0. The status bar is then left unchanged.
        PassBox("No spots");
        return 0;
    }
    StBar->Panels->Items[0]->Text = IntToStr(collected_spots) + " spots";
    return collected_spots;
}

void TDetectForm::SpotPixClick(TObject*) {
    // Each click swaps the table that obj points to and recomputes the distributions for it. The
    // current record goes back to the first object.
    show_spots = !show_spots;
    if (show_spots) {
        obj = spot.get();
        PixToSpot();
        SpotPix->Caption = "ShowPixs";
    } else {
        obj = pix.get();
        SpotPix->Caption = "ShowSpots";
    }
    RefreshImage();
    CalcDist(obj);
    cur_rec = 0;
}

void TDetectForm::ModeCommand(TMenuItem* item, const char* caption) {
    // ModeShown reads the check marks, so the item is checked before the image and the
    // distributions are redone.
    item->Checked = true;
    ShowTests->Caption = caption;
    SpotPix->Enabled = true;
    RefreshImage();
    CalcDist(obj);
    cur_rec = 0;
}

void TDetectForm::ShowDropClick(TObject*) { ModeCommand(ShowDrop, "Drops"); }
void TDetectForm::ShowStestClick(TObject*) { ModeCommand(ShowStest, "S-test"); }
void TDetectForm::ShowPtestClick(TObject*) { ModeCommand(ShowPtest, "P-test"); }

void TDetectForm::ShowMStestClick(TObject* Sender) {
    ShowMStest->Checked = true;
    // The MS-test works on spots only. The view is switched to spots when it shows pixels, and
    // then the toggle is locked.
    if (!show_spots) SpotPixClick(Sender);
    SpotPix->Enabled = false;
    // The test runs on at most kSpotsInit spots, and on none when collected_spots is negative.
    const int n = std::clamp(collected_spots, 0, pxsfda::kSpotsInit);
    for (int i = 0; i < n; ++i) MStest(&obj[i]);
    RefreshImage();
    CalcDist(obj);
    ShowTests->Caption = "MS-test";
    cur_rec = 0;
}

// ---- stepping and one object ----

void TDetectForm::PrevPixClick(TObject*) {
    // The step helper returns the new current record and whether it is to be drawn. cur_rec
    // changes even when nothing is shown.
    const pxsfda::StepTo s = pxsfda::PrevObject(obj, ObjectCount(), cur_rec);
    cur_rec = s.cur;
    if (s.show) GraphOut(obj[cur_rec]);
}

void TDetectForm::NextPixClick(TObject*) {
    const pxsfda::StepTo s = pxsfda::NextObject(obj, ObjectCount(), cur_rec);
    cur_rec = s.cur;
    if (s.show) GraphOut(obj[cur_rec]);
}

void TDetectForm::GraphOut() {
    // The index is bounded by the record count of the table being shown, which differs for spots
    // and for pixels.
    const int records = show_spots ? pxsfda::kSpotRecords : pxsfda::kPixRecords;
    if (obj && cur_rec >= 0 && cur_rec < records) GraphOut(obj[cur_rec]);
}

void TDetectForm::GraphOut(PIX p) {
    using pxsfda::Mode;
    TMainForm& M = *MainForm;
    TAreaForm& A = *AreaForm;
    const Mode mode = ModeShown();
    // 11. the trace and the fitted line over the collected frames
    int dropFrame = 0, riseFrame = 0;
    // The drop and rise frames stay 0 when either table is missing or the object lies outside the
    // frame.
    if (dr_tm && rs_tm && p.x >= 0 && p.x < sizeX && p.y >= 0 && p.y < sizeY) {
        const std::size_t i = std::size_t(p.y) * std::size_t(sizeX) + std::size_t(p.x);
        dropFrame = dr_tm[i];
        riseFrame = rs_tm[i];
    }
    // The shown frames are cut so that they fit both the record slots and the time array.
    const int last = std::min({pxsfda::LastShownFrame(numOFfr, maxFrNum), kRecordSlots - 1, int(std::size(time)) - 1});
    for (int i = 0; i <= last; ++i) {
        M.Carea[0][i] = time[i];
        // In Carea, row 0 holds times and row 1 holds the trace, with 0 for an object without
        // data. Row 2 gets the fitted line, and row 3 gets a copy of it.
        M.Carea[1][i] = p.data ? p.data[i] : 0.0f;
    }
    // When there is no frame, no line is fitted.
    if (last >= 0) {
        pxsfda::FitLine(p, mode, dropFrame, riseFrame, windLen, last, M.Carea[2]);
        std::copy_n(M.Carea[2], last + 1, M.Carea[3]);
    }
    // 12.
    if (A.Show1ver2->Checked || A.MSDver_dT->Checked) A.ShowIntensClick(this);
    // 13.-15.
    M.step_str = pxsfda::StepText(p, mode, show_spots, span);
    // The cross is placed at the object, and the texts for the measurements window are composed
    // for the shown mode.
    M.CrossTimer->Enabled = true;
    M.crossX = p.x;
    M.crossY = p.y;
    M.coor_str = pxsfda::TestText(p, mode);
    // 16.
    A.badObject = !p.good;
    M.ShowArea();
    M.FormPaint(this);
}

// ---- keys ----

void TDetectForm::RefitKeys() {
    // Only R2 is recomputed, using the tau, tauScale and firstCol set by the keys. The texts are
    // then rewritten.
    R2 = pxsfda::RefitTime(tmDist, PxgraphTm->lastXval, tau, tauScale, firstCol);
    ShowDist();
}

void TDetectForm::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    switch (Key) {
    // Page Down steps back and Page Up steps forward.
    case VK_NEXT: PrevPixClick(Sender); return;
    case VK_PRIOR: NextPixClick(Sender); return;
    case VK_RETURN: {
        const int records = show_spots ? pxsfda::kSpotRecords : pxsfda::kPixRecords;
        if (!obj || cur_rec < 0 || cur_rec >= records) return;
        // Enter flips the current object's good flag, then redraws the object and the image.
        obj[cur_rec].good = !obj[cur_rec].good;
        GraphOut(obj[cur_rec]);
        RefreshImage();
        return;
    }
    case VK_UP:
    case VK_DOWN: {
        const bool down = Key == VK_DOWN;
        if (Collect->Enabled) {   // before the tracking pass: the drop threshold of the image
            // The drop threshold never goes below 0: at 0, Down does nothing.
            if (down && dropThresh <= 0) return;
            dropThresh += down ? -1 : 1;
            RefreshImage();
            return;
        }
        // The threshold is picked in the same order ModeShown uses, so the key always changes the
        // threshold of the mode being shown.
        int& t = ShowStest->Checked    ? stepThresh
                 : ShowPtest->Checked  ? pedThresh
                 : ShowMStest->Checked ? twoSthresh
                                       : dropThresh;
        if (down && t <= 0) return;
        t += down ? -1 : 1;
        RefreshImage();
        CalcDist(obj);
        return;
    }
    case VK_SUBTRACT:
        // tau only goes down while it is above 0.2: 0.25 gives 0.15, and then the key passes to
        // the main window.
        if (tau > 0.2) {
            tau -= 0.1;
            RefitKeys();
            return;
        }
        break;
    case VK_ADD:
        tau += 0.1;
        RefitKeys();
        return;
    case 'I':
        tauScale += 10;
        RefitKeys();
        return;
    case 'D':
        // tauScale only goes down while it is above 10: 15 gives 5, and then further D presses
        // pass to the main window.
        if (tauScale > 10) {
            tauScale -= 10;
            RefitKeys();
            return;
        }
        break;
    default: break;
    }
    // Keys that are not handled, or that are at their limit, go on to the main window.
    MainForm->FormKeyDown(Sender, Key, Shift);
}

// ---- other commands ----

void TDetectForm::InpThrClick(TObject*) {
    String text = IntToStr(dropThresh);
    if (!InputQuery("Input Drop Threshold", "=", text)) return;
    // Text that is not a number becomes 0 and is accepted. Accepted values run from 0 to 65200.
    const int v = StrToIntDef(Trim(text), 0);
    if (v < 0 || v > 65200) {
        ShowMessage("Drop Threshold Out of Range");
        return;
    }
    dropThresh = v;
    RefreshImage();
}

void TDetectForm::ShowRiseClick(TObject*) {
    // The tables keep the frame size they were sized for.
    const std::size_t n = std::size_t(sizeX) * std::size_t(sizeY);
    // The rise table is written over the main window's frame buffer, but only when the tables fit
    // kFramePixels.
    if (rise && n <= std::size_t(kFramePixels)) {
        WORD* img = MainForm->greenOutBuf.get();
        // Only the low 16 bits are kept: 70000 is shown as 4464.
        for (std::size_t i = 0; i < n; ++i) img[i] = WORD(std::uint32_t(rise[i]) & 0xFFFFu);
    }
    CheckPixNum();
    MainForm->FormPaint(this);
}

std::unique_ptr<TBitmap> TDetectForm::GraphsPicture() {
    const int w = ClientWidth, h = ClientHeight - StBar->Height;
    TBitmap* left = PxgraphInt->Bmp;
    TBitmap* right = PxgraphTm->Bmp;
    // A window without area, or either graph without a bitmap, gives no picture.
    if (w <= 0 || h <= 0 || !left || !right) return nullptr;
    auto bmp = std::make_unique<TBitmap>(w, h, pf24bit);
    bmp->Canvas->Draw(0, 0, left);
    // The right half: the right graph's first w/2 columns, one column wider when w is odd.
    const int half = w / 2, rh = right->GetHeight();
    bmp->Canvas->CopyRect(TRect(half, 0, w, rh), right->Canvas, TRect(0, 0, half, rh));
    return bmp;
}

void TDetectForm::PrintBmpClick(TObject*) {
    // Nothing is printed when no picture could be made.
    if (std::unique_ptr<TBitmap> bmp = GraphsPicture()) MainForm->PrintBmp(bmp.get());
}

void TDetectForm::ShowCrossesClick(TObject*) {
    // The check only changes what the main window draws, so the main window is repainted.
    ShowCrosses->Checked = !ShowCrosses->Checked;
    MainForm->FormPaint(this);
}

// The flag is read when the next tracking pass starts and is copied into trace_. A pass already
// done is not affected.
void TDetectForm::NoBackgrSubtrClick(TObject*) { NoBackgrSubtr->Checked = !NoBackgrSubtr->Checked; }
