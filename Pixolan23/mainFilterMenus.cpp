// The commands of the main window's filter and mask menus: toggles and radio groups whose check marks the frame
// pipeline reads, the captions that list the active filters, mask loading, the plain option toggles
// of the Settings and RED_REC menus, and the Edit menu's accumulator and ghost correlation.
#include <algorithm>
#include <memory>
#include <new>

#include "SysUtils.h"
#include "filtering/Accumulate.h"
#include "filtering/Filters.h"
#include "main.h"
#include "reading/MaskFile.h"

namespace {

// Flips the check mark by hand, so each toggle handler below both flips its item and then rebuilds
// whatever caption or field depends on it.
void Toggle(TMenuItem* item) { item->Checked = !item->Checked; }

}   // namespace

// ---- TempFilter ----

void TMainForm::MedFiltCaptions() {
    // Rebuilt from scratch on every click, so the caption always lists exactly the items checked
    // at this moment.
    String c = "TempFilter";
    // With no median item checked, tempFilterSize stays 0. The checks are independent: with Med3
    // and Med7 both checked the size ends at 7, the last one tested, while the caption lists both.
    tempFilterSize = 0;
    if (By3frames->Checked) {
        tempFilterSize = 3;
        c += "(Med3)";
    }
    if (By5frames->Checked) {
        tempFilterSize = 5;
        c += "(Med5)";
    }
    if (By7frames->Checked) {
        tempFilterSize = 7;
        c += "(Med7)";
    }
    // The caption carries runningNum, so runningNum 4 shows as "(Sum4)"; changing runningNum
    // elsewhere shows here only on the next rebuild.
    if (RunningSum->Checked) c += "(Sum" + IntToStr(runningNum) + ")";
    if (RunningAverage->Checked) c += "(Aver" + IntToStr(runningNum) + ")";
    if (SubtrPrevFrame->Checked) c += "(-PrevFr)";
    if (NLAccumulator->Checked) c += "(NLA)";
    Med->Caption = c;
}

// Each temporal item toggles itself and then recomputes tempFilterSize and the TempFilter caption
// in one pass.
void TMainForm::By3framesClick(TObject*) {
    Toggle(By3frames);
    MedFiltCaptions();
}
void TMainForm::By5framesClick(TObject*) {
    Toggle(By5frames);
    MedFiltCaptions();
}
void TMainForm::By7framesClick(TObject*) {
    Toggle(By7frames);
    MedFiltCaptions();
}
void TMainForm::SubtrPrevFrameClick(TObject*) {
    Toggle(SubtrPrevFrame);
    MedFiltCaptions();
}
void TMainForm::RunningSumClick(TObject*) {
    Toggle(RunningSum);
    MedFiltCaptions();
}
void TMainForm::RunningAverageClick(TObject*) {
    Toggle(RunningAverage);
    MedFiltCaptions();
}
void TMainForm::NLAccumulatorClick(TObject*) {
    Toggle(NLAccumulator);
    MedFiltCaptions();
}

// ---- SpatFilter ----

void TMainForm::SpatCaption() {
    // Only the caption is built here; the spatial filters are read straight from the check marks.
    String c = "SpatFilter";
    if (SpatMed3->Checked) c += "(Med3)";
    if (SpatMed5->Checked) c += "(Med5)";
    if (Smoothing->Checked) c += "(Sm)";
    if (Sharpening->Checked) c += "(Sh)";
    if (Sobel->Checked) c += "(Sbl)";
    if (SubtractLocalBackground->Checked) c += "(LB)";
    SpatFil->Caption = c;
}

void TMainForm::SpatMed3Click(TObject*) {
    Toggle(SpatMed3);
    SpatCaption();
}
void TMainForm::SpatMed5Click(TObject*) {
    Toggle(SpatMed5);
    SpatCaption();
}
void TMainForm::SmoothingClick(TObject*) {
    Toggle(Smoothing);
    SpatCaption();
}
void TMainForm::SharpeningClick(TObject*) {
    Toggle(Sharpening);
    SpatCaption();
}
void TMainForm::SobelClick(TObject*) {
    Toggle(Sobel);
    SpatCaption();
}
void TMainForm::SubtractLocalBackgroundClick(TObject*) {
    Toggle(SubtractLocalBackground);
    SpatCaption();
}
// These two toggles carry no caption text.
void TMainForm::DeZeroingClick(TObject*) { Toggle(DeZeroing); }
void TMainForm::SubtractRedCTClick(TObject*) { Toggle(SubtractRedCT); }

// ---- SDimaging (the switch itself is with the frame readers) ----

void TMainForm::SD3frClick(TObject*) {
    // A click here only sets SDnum and checks its own item; it never unchecks an item, and any
    // unchecking of the others rests on the items' own grouping.
    SDnum = 3;
    SD3fr->Checked = true;
}
void TMainForm::SD5frClick(TObject*) {
    SDnum = 5;
    SD5fr->Checked = true;
}
void TMainForm::SD7frClick(TObject*) {
    SDnum = 7;
    SD7fr->Checked = true;
}

// ---- Settings and RED_REC toggles ----

void TMainForm::SubtractGreenClick(TObject*) { Toggle(SubtractGreen); }
void TMainForm::AddBlankFrameClick(TObject*) { Toggle(AddBlankFrame); }
// The track drawing changes at once, so the window is repainted right after the flip.
void TMainForm::ThinTracksClick(TObject* Sender) {
    Toggle(ThinTracks);
    FormPaint(Sender);
}
void TMainForm::BlindScaleBarClick(TObject* Sender) {
    Toggle(BlindScaleBar);
    FormPaint(Sender);
}
// noZeroPix mirrors the check mark for code that reads the field rather than the menu.
void TMainForm::IgnoreZeroPixClick(TObject*) {
    Toggle(IgnoreZeroPix);
    noZeroPix = IgnoreZeroPix->Checked;
}

// ---- Mask ----

void TMainForm::BooleanMaskClick(TObject*) {
    // Each mask toggle shows only its own suffix on maskLab, so the caption reflects the item
    // clicked last, e.g. "Mask(a.msk)" with "(B)" appended.
    Toggle(BooleanMask);
    Mask->Caption = BooleanMask->Checked ? maskLab + "(B)" : maskLab;
}
void TMainForm::SubtractMaskClick(TObject*) {
    Toggle(SubtractMask);
    Mask->Caption = SubtractMask->Checked ? maskLab + "(S)" : maskLab;
}
void TMainForm::SubtractRunAvClick(TObject*) {
    Toggle(SubtractRunAv);
    Mask->Caption = SubtractRunAv->Checked ? maskLab + "(RunAv)" : maskLab;
}
void TMainForm::EqualizerClick(TObject*) { Toggle(Equalizer); }
void TMainForm::RatioMaskClick(TObject*) { Toggle(RatioMask); }

// Nothing changes when the dialog is cancelled.
void TMainForm::LoadNewMaskClick(TObject* Sender) {
    OpenDialog->Title = "Load New Mask";
    if (!OpenDialog->Execute()) return;
    const String name = OpenDialog->FileName;
    using S = pxv::MaskStatus;
    // From the allocation on the old mask is given up: a failure there leaves no mask at all.
    const auto refuse = [this](S st) {
        // Only these two statuses drop the old mask; any other failure leaves the loaded mask and
        // its caption as they were and only shows the message.
        if (st == S::OutOfMemory || st == S::PixelError) {
            maskBuf.reset();
            equalizerBuf.reset();
            maskSize = 0;
            maskLoaded = false;
            maskLab = "Mask";
            Mask->Caption = maskLab;
            UnloadMask->Enabled = false;
        }
        ShowMessage(pxv::MaskStatusText(st));
    };
    pxv::MaskFrame frame;
    // The file is read into a local frame first, so a read failure never touches maskBuf.
    const S st = pxv::ReadMaskFile(name, frame);
    if (st != S::Ok) {
        refuse(st);
        return;
    }
    const int n = static_cast<int>(frame.pixels.size());
    // The nothrow form yields null instead of throwing, which the check below turns into the
    // OutOfMemory refusal.
    std::unique_ptr<WORD[]> pixels(new (std::nothrow) WORD[n]);
    std::unique_ptr<float[]> factors(new (std::nothrow) float[n]);
    if (!pixels || !factors) {
        refuse(S::OutOfMemory);
        return;
    }
    std::copy(frame.pixels.begin(), frame.pixels.end(), pixels.get());
    // The equalizer factors are computed from the new pixels before anything is committed.
    pxfilt::EqualizerFactors(pixels.get(), n, factors.get());
    // The buffers are replaced only once both are complete; moving into the unique_ptrs frees the
    // old mask and factors.
    maskBuf = std::move(pixels);
    equalizerBuf = std::move(factors);
    maskSize = n;
    maskPrm = frame.prm;
    maskAddPrm = frame.addPrm;
    maskLoaded = true;
    maskLab = "Mask(" + name + ")";
    String c = maskLab;
    // Only one suffix is shown, in the order B, then S, then E.
    if (BooleanMask->Checked) c += "(B)";
    else if (SubtractMask->Checked) c += "(S)";
    else if (Equalizer->Checked) c += "(E)";
    Mask->Caption = c;

    UnloadMask->Enabled = true;
    // The current frame again through the pipeline (at frame 0 the display moves on to frame 1).
    if (frNum >= 1 && fileLoaded) PrevFrClick(Sender);
    // Re-runs the current frame: at frNum 5, PrevFrClick steps back to 3 and reads 4, then this
    // reads 5 again. At frame 0 the Prev step is skipped and the display moves on to frame 1.
    NextFrClick(Sender);
}

// The mask buffer is zeroed rather than freed, and maskSize is kept, so code that reads maskBuf
// sees zeros; equalizerBuf stays as it was.
void TMainForm::UnloadMaskClick(TObject* Sender) {
    maskLab = "Mask";
    Mask->Caption = "Mask";
    if (maskBuf) std::fill_n(maskBuf.get(), maskSize, WORD(0));
    maskLoaded = false;
    UnloadMask->Enabled = false;
    FormPaint(Sender);
}

// ---- Edit ----

void TMainForm::AccumulateClick(TObject* Sender) {
    // Each click adds the next frame to a running mean; a record with no frames is ignored.
    if (!fileLoaded || maxFrNum < 1) return;
    const bool red = redLoaded && doRed;
    // The first click after a clear seeds the mean with the frame already on screen and counts it
    // as 1.
    if (new_ac) {
        pxfilt::StartMean(greenSum.get(), greenOutBuf.get(), sizeXY);
        // The red pixel count is clamped to [0, kFramePixels], so a negative redXYsz yields an
        // empty pass.
        if (red) pxfilt::StartMean(redSum.get(), redOutBuf.get(), std::clamp(redXYsz, 0, kFramePixels));
        new_ac = false;
        av_num = 1;
    }
    ++frNum;
    // At the end of the record the frame wraps to 0 and nothing is added; the sums are kept for
    // the next click.
    if (frNum >= maxFrNum) {
        frNum = 0;
        DisplayMessage("End of File", 2);
        return;
    }
    ReadFrame(greenOutBuf.get());
    ReadREDframe(redOutBuf.get());
    // Counted before adding, so av_num is the number of frames in the mean including this one: the
    // second click's frame makes 2.
    ++av_num;
    pxfilt::AddToMean(greenSum.get(), greenOutBuf.get(), sizeXY, av_num);
    if (red) pxfilt::AddToMean(redSum.get(), redOutBuf.get(), std::clamp(redXYsz, 0, kFramePixels), av_num);
    FormPaint(Sender);
    // The region statistics follow the accumulated image.
    if (dr_rect) Area();
}

void TMainForm::ClearAccumClick(TObject* Sender) {
    // Covers the larger of the green and red sizes, clamped to the buffer length, so both sums are
    // cleared in one count.
    const int n = std::clamp(std::max(sizeXY, redXYsz), 0, kFramePixels);
    std::fill_n(dBuf.get(), n, WORD(0));
    std::fill_n(greenSum.get(), n, 0);
    std::fill_n(redSum.get(), n, 0);
    // (-1,-1) marks an outline slot as free; the middle-button drag fills the first such slot.
    for (TPoint& p : outline) p = TPoint(-1, -1);
    // The next Accumulate starts a fresh mean from the frame then on screen.
    new_ac = true;
    FormPaint(Sender);
}

void TMainForm::ImageGhostCorrelationClick(TObject* Sender) {
    // UnloadRed being enabled is what marks a red record as loaded.
    if (!UnloadRed->Enabled) {
        ShowMessage("No Red Record Loaded");
        return;
    }
    if (redXsz != sizeX || redYsz != sizeY) {
        ShowMessage("Ghost Image X and Y Dimensions do not Match Main X and Y");
        return;
    }
    // The result lands in rBuf and is then copied over the green output, replacing the displayed
    // frame.
    pxfilt::GhostHistogram(greenOutBuf.get(), redOutBuf.get(), sizeX, sizeY, rBuf.get());
    std::copy_n(rBuf.get(), sizeX * sizeY, greenOutBuf.get());
    FormPaint(Sender);
}
