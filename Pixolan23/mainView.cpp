// The main window's view and edit actions: the record average and SD image, the edits of the shown
// frame (inversion, rotation, enlargement, centre averaging, percent ranging), the zoom, the logo and
// the check-mark items of the View menu. The edits change the processed current frame only; the next
// frame read brings the stored frame back.
#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "RecordRun.h"
#include "detect.h"
#include "detection/ImageHelpers.h"
#include "display/ViewSteps.h"
#include "filtering/FrameEdits.h"
#include "main.h"

namespace {

// Pixels of the largest frame of the first n headers (what any of them can put into a work frame).
std::size_t LargestFramePixels(const PRM* headers, int n) {
    // Only headers whose geometry checks out count, so with no valid header, or n <= 0, the result
    // is 0.
    std::size_t most = 0;
    for (int f = 0; f < n; ++f) {
        const pxv::FrameGeometry g = pxv::FrameGeometryOf(headers[f]);
        // The product is taken in size_t, so a large width times height does not overflow int.
        if (g.ok()) most = std::max(most, static_cast<std::size_t>(g.sizeX) * static_cast<std::size_t>(g.sizeY));
    }
    // The result is capped at kFramePixels, the bound the work buffers are checked against, so one
    // oversized header cannot ask for more than a frame can hold.
    return std::min(most, static_cast<std::size_t>(kFramePixels));
}

}   // namespace

// Gives the header frame f had before its first enlargement or centre averaging, as saved by those
// edits; a frame never edited gives its current prm entry.
const PRM& TMainForm::StoredHeader(int f) const {
    const auto it = storedPrm.find(f);
    return it != storedPrm.end() ? it->second : prm[f];
}

// ---- whole-record images ----

void TMainForm::AverSeqClick(TObject*) {
    // Nothing runs without a record or while playing, because the pass moves frNum through the
    // whole record.
    if (!fileLoaded || playing) return;
    const bool withRed = redLoaded && doRed;
    std::optional<pxedit::FrameMean> green, red;
    try {
        // The accumulators are sized for the largest frame of the record, so any frame read during
        // the pass fits. A failed allocation stops before any frame is read.
        green.emplace(LargestFramePixels(prm, maxFrNum));
        if (withRed) red.emplace(LargestFramePixels(redPrm, maxRedNum));
    } catch (const std::bad_alloc&) {
        ShowMessage("Can not allocate memory for buffers");
        return;
    }
    int frames = 0;
    {
        WriterRun run(this);
        // noUpdate stays set for the whole pass and is cleared inside the WriterRun scope.
        noUpdate = true;
        for (frNum = 0; frNum < maxFrNum; ++frNum) {
            if (!ReadFrame()) break;   // the pipeline said why
            green->Add(greenOutBuf.get(), sizeXY);
            ++frames;
            // A red frame is added only when its read succeeds, and a failed red read does not
            // stop the green pass.
            if (withRed && ReadREDframe()) red->Add(redOutBuf.get(), redXYsz);
        }
        // The mean replaces the shown buffers only when every frame was read. After an early stop
        // the buffers keep what the last read left.
        if (frames == maxFrNum) {
            green->MeanInto(greenOutBuf.get(), sizeXY, frames);
            if (withRed) red->MeanInto(redOutBuf.get(), redXYsz, frames);
        }
        // frNum ends on the last frame read. With 10 frames all read it is 9, a stop at frame 4
        // gives 3, and a stop at frame 0 gives 0 rather than -1.
        frNum = std::max(frames == maxFrNum ? maxFrNum - 1 : frames - 1, 0);
        FormPaint(this);
        if (dr_rect) Area();
        cancel = false;
        noUpdate = false;
    }
}

void TMainForm::MakeSDimageClick(TObject*) {
    if (!fileLoaded || playing) return;
    const bool withRed = redLoaded && doRed;
    std::optional<pxedit::FrameSd> green, red;
    try {
        green.emplace(LargestFramePixels(prm, maxFrNum));
        // red is engaged in every case, with 0 pixels when there is no red channel, so the red
        // lambdas below can name it even when they are never called.
        red.emplace(withRed ? LargestFramePixels(redPrm, maxRedNum) : 0);
    } catch (const std::bad_alloc&) {
        ShowMessage("SD data Allocation Error (Px)");
        return;
    }
    WriterRun run(this);
    // One pass over the record; false at a frame the pipeline refuses (it said why).
    auto pass = [&](auto greenStep, auto redStep) {
        noUpdate = true;
        for (frNum = 0; frNum < maxFrNum; ++frNum) {
            if (!ReadFrame()) break;
            greenStep(greenOutBuf.get(), sizeXY);
            if (withRed && ReadREDframe()) redStep(redOutBuf.get(), redXYsz);
        }
        noUpdate = false;
        return frNum == maxFrNum;
    };
    // The first pass sums each pixel for the mean. The deviations need the finished mean, so the
    // record is read a second time rather than keeping every frame.
    const bool whole = pass([&](const WORD* f, int n) { green->AddToMean(f, n); },
                            [&](const WORD* f, int n) { red->AddToMean(f, n); });
    // A short record gets its own message. A refused frame was already reported, so here frNum is
    // only pulled back into 0 .. maxFrNum - 1 and the image repainted.
    if (!whole || maxFrNum < 2) {
        if (whole) ShowMessage("Too few frames (Px)");
        frNum = std::max(std::min(frNum, maxFrNum - 1), 0);
        FormPaint(this);
        return;
    }
    const double N = maxFrNum;
    green->FinishMean(N);
    if (withRed) red->FinishMean(N);
    if (!pass([&](const WORD* f, int n) { green->AddDeviation(f, n); },
              [&](const WORD* f, int n) { red->AddDeviation(f, n); })) {
        frNum = std::max(std::min(frNum, maxFrNum - 1), 0);
        FormPaint(this);
        return;
    }
    // The SD images replace the shown buffers, and the last frame becomes the current index.
    green->WriteSd(greenOutBuf.get(), sizeXY, N);
    if (withRed) red->WriteSd(redOutBuf.get(), redXYsz, N);
    frNum = maxFrNum - 1;
    FormPaint(this);
    if (dr_rect) Area();
}

// ---- edits of the shown frame ----

namespace {
// The shown frame may be edited: a record is open, no whole-record pass runs (its frames would take
// the edit) and the geometry fits the work buffers.
bool FrameEditable(const TMainForm& m) {
    // The product is taken in long long so a large width times height cannot overflow before it is
    // compared with kFramePixels.
    return m.fileLoaded && !m.playing && m.sizeX > 0 && m.sizeY > 0 &&
           static_cast<long long>(m.sizeX) * m.sizeY <= kFramePixels;
}
}   // namespace

void TMainForm::InversIntensityClick(TObject* Sender) {
    if (!FrameEditable(*this)) return;
    pxedit::InvertIntensity(greenOutBuf.get(), sizeX * sizeY);
    FormPaint(Sender);
}

void TMainForm::RotateClick(TObject* Sender) {
    if (!FrameEditable(*this)) return;
    const int W = sizeX, H = sizeY;
    // The rotation is written into rBuf and copied back with width and height swapped, so 300 x
    // 200 becomes 200 x 300. sizeXY needs no change because the product is the same.
    pxedit::RotateClockwise(greenOutBuf.get(), W, H, rBuf.get());
    sizeX = H;
    sizeY = W;
    std::copy_n(rBuf.get(), static_cast<std::size_t>(W) * H, greenOutBuf.get());
    FormResize(Sender);
}

void TMainForm::EnralgeClick(TObject* Sender) {
    if (!FrameEditable(*this)) return;
    ROI roi{greenOutBuf.get(), sizeX, sizeY, 0, 0, sizeX, sizeY};
    // Doubling both sides quadruples the pixels; for example 100 x 80 needs 200 x 160 = 32000.
    // This is checked before anything is written.
    if (static_cast<long long>(roi.eX - roi.bX) * 2 * (roi.eY - roi.bY) * 2 > kFramePixels) {
        ShowMessage(" Too big Enlargement");
        return;
    }
    // The enlargement goes into a separate buffer, so a refused enlargement leaves the shown frame
    // untouched.
    std::vector<WORD> work(static_cast<std::size_t>(sizeX) * sizeY * 4, 0);
    if (DetectForm->EnlargeROI(roi, work.data()) != pximg::ImageStatus::Ok) return;   // it said why
    sizeX *= 2;
    sizeY *= 2;
    sizeXY = sizeX * sizeY;
    // The copy is four times the old pixel count, which the check above kept within kFramePixels.
    std::copy(work.begin(), work.end(), greenOutBuf.get());
    if (frNum >= 0 && frNum < kRecordSlots) {
        // try_emplace keeps a header already saved by an earlier edit of this frame, so
        // StoredHeader still returns the one from before any edit.
        storedPrm.try_emplace(frNum, prm[frNum]);   // the first edit's is the stored one
        PRM& h = prm[frNum];
        h.width = sizeX;
        h.height = sizeY;
        h.frSize = sizeXY;
        h.top = 0;
        h.left = 0;
        h.bin = 1;
        // Each new pixel covers half the old distance, so 160 nm per pixel becomes 80.
        h.X_nm_pix = static_cast<float>(h.X_nm_pix / 2.0);
        h.Y_nm_pix = static_cast<float>(h.Y_nm_pix / 2.0);
    }
    FormResize(Sender);
}

void TMainForm::AverageAroundCentreClick(TObject* Sender) {
    if (!FrameEditable(*this)) return;
    ROI roi{greenOutBuf.get(), sizeX, sizeY, 0, 0, sizeX, sizeY};
    std::vector<WORD> work(static_cast<std::size_t>(sizeX) * sizeY, 0);
    // The result has the same size and goes into a separate buffer; on refusal the frame stays as
    // it was.
    if (DetectForm->CentreRound(roi, work.data()) != pximg::ImageStatus::Ok) return;   // it said why
    std::copy(work.begin(), work.end(), greenOutBuf.get());
    if (frNum >= 0 && frNum < kRecordSlots) {
        storedPrm.try_emplace(frNum, prm[frNum]);
        PRM& h = prm[frNum];
        h.frSize = sizeX * sizeY;
        h.top = 0;
        h.left = 0;
    }
    FormResize(Sender);
}

void TMainForm::ConvertToPerscentClick(TObject* Sender) {
    if (!FrameEditable(*this)) return;
    // floatBuf serves as scratch for the conversion.
    pxedit::RangeToPercent(greenOutBuf.get(), sizeX * sizeY, floatBuf.get());
    FormPaint(Sender);
    Beep();
}

// ---- zoom ----

namespace {
// Caption with the zoom, both scroll bars and the pan back at the start.
void ShowZoom(TMainForm& m) {
    // Every zoom change starts the view at the top left, with both scroll bars and the pan offsets
    // back at 0.
    m.View->Caption = "View (Z=" + IntToStr(m.zoom) + ")";
    m.HscrBar->Position = 0;
    m.VscrBar->Position = 0;
    m.shX = 0;
    m.shY = 0;
}
}   // namespace

void TMainForm::ZoomInClick(TObject* Sender) {
    zoom = pxview::ZoomInStep(zoom);
    ShowZoom(*this);
    FormPaint(Sender);
}

void TMainForm::ZoomOutClick(TObject* Sender) {
    // Below zoom 2 there is nothing to zoom out to.
    if (zoom < 2) return;
    zoom = pxview::ZoomOutStep(zoom);
    ShowZoom(*this);
    FormResize(Sender);
}

// ---- logo and check marks ----

void TMainForm::ShowLogoClick(TObject* Sender) {
    // The check mark flips before the load, so a failed load must clear it again below.
    ShowLogo->Checked = !ShowLogo->Checked;
    if (!logoLoaded) {
        // The logo is marked loaded before the attempt, so a missing or unreadable logo is tried
        // once only, and the item is then disabled.
        logoLoaded = true;
        bool ok = FileExists("Logo.bmp");
        if (ok) {
            try {
                LogoBmp->LoadFromFile("Logo.bmp");
                const int w = LogoBmp->Width, h = LogoBmp->Height;
                // The mask holds one entry per pixel, row by row: 1 where the pixel's colour value
                // exceeds the threshold below, else 0.
                logoMask.assign(static_cast<std::size_t>(w) * h, 0);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        logoMask[static_cast<std::size_t>(y) * w + x] =
                            static_cast<int>(LogoBmp->Canvas->Pixels[x][y]) > 5'000'000 ? 1 : 0;
            } catch (const std::bad_alloc&) {
                // A mask too large to allocate counts as a failed load.
                ok = false;
            } catch (const Exception&) {   // not a picture the platform reads
                ok = false;
            }
        }
        // On failure the mask is emptied, the item unchecked and disabled, and no repaint happens.
        if (!ok) {
            logoMask.clear();
            ShowLogo->Checked = false;
            ShowLogo->Enabled = false;
            return;
        }
    }
    FormPaint(Sender);
}

namespace {
// Flips the check mark of a menu item; the callers repaint when the mark changes what is drawn.
void Toggle(TMenuItem* item) { item->Checked = !item->Checked; }
}   // namespace

void TMainForm::GridClick(TObject* Sender) {
    Toggle(Grid);
    FormPaint(Sender);
}
void TMainForm::FileInfoClick(TObject* Sender) {
    Toggle(FileInfo);
    FormPaint(Sender);
}
void TMainForm::ShowPalClick(TObject* Sender) {
    Toggle(ShowPal);
    FormPaint(Sender);
}
void TMainForm::ShowTimeClick(TObject* Sender) {
    Toggle(ShowTime);
    FormPaint(Sender);
}
void TMainForm::ShowScaleBarClick(TObject* Sender) {
    Toggle(ShowScaleBar);
    FormPaint(Sender);
}
void TMainForm::ShowFocusClick(TObject* Sender) {
    Toggle(ShowFocus);
    FormPaint(Sender);
}
// These four only flip their mark; the image is not repainted here.
void TMainForm::ShowOutlineClick(TObject*) { Toggle(ShowOutline); }
void TMainForm::SummurySpotClick(TObject*) { Toggle(SummurySpot); }
void TMainForm::ShowBeadsClick(TObject*) { Toggle(ShowBeads); }
void TMainForm::ShowDynamicsClick(TObject*) { Toggle(ShowDynamics); }
