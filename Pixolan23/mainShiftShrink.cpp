// Sub-pixel shift and scaling about the frame centre: their settings, the Edit commands that transform
// the shown frame, the shifted-shrunk record writer and its batch; and batch playback, which plays a
// group of records in turn until Esc.
#include <algorithm>
#include <vector>

#include "FileReplace.h"
#include "SysUtils.h"
#include "RecordRun.h"
#include "main.h"
#include "writing/RecordWriting.h"

namespace {

// The records chosen in the open dialog (multiple selection of existing files, switched off again
// afterwards); false when cancelled.
bool ChooseRecords(TOpenDialog* dlg, const String& title, std::vector<String>& files) {
    dlg->Options << ofAllowMultiSelect << ofFileMustExist;
    dlg->Title = title;
    const bool chosen = dlg->Execute();
    dlg->Options >> ofAllowMultiSelect;
    if (chosen) files = dlg->Files->Lines();
    return chosen;
}

}   // namespace

// ---- settings ----------------------------------------------------------------------------------------------

void TMainForm::HorisontalShiftClick(TObject*) {
    InputDouble(&shiftX, "Set Shift X (pixels)", -12, 12);
    HorisontalShift->Caption = "X_shift=" + FloatToStr(shiftX);
}

void TMainForm::VerticalShiftClick(TObject*) {
    InputDouble(&shiftY, "Set Shift Y (pixels)", -12, 12);
    VerticalShift->Caption = "Y_shift=" + FloatToStr(shiftY);
}

void TMainForm::HorisontalShrinkClick(TObject*) {
    InputDouble(&shrinkX, "Set Shrink Coef (X)", 0.9, 1.1);
    HorisontalShrink->Caption = "X_shrink=" + FloatToStr(shrinkX);
}

void TMainForm::VerticalShrinkClick(TObject*) {
    InputDouble(&shrinkY, "Set Shrink Coef (Y)", 0.9, 1.1);
    VerticalShrink->Caption = "Y_shrink=" + FloatToStr(shrinkY);
}

void TMainForm::DriftXsetClick(TObject*) {
    InputDouble(&driftXpixSec, "Set Drift X (pix/sec)", -1, 1);
    DriftXset->Caption = "DriftX(pix/s)=" + FloatToStr(driftXpixSec);
}

void TMainForm::DriftYsetClick(TObject*) {
    InputDouble(&driftYpixSec, "Set Drift Y (pix/sec)", -1, 1);
    DriftYset->Caption = "DriftY(pix/s)=" + FloatToStr(driftYpixSec);
}

// ---- the shown frame ----------------------------------------------------------------------------------------

void TMainForm::ShrinkStretch() {
    const pxwrite::Geometry g{sizeX, sizeY};
    const std::int64_t n = g.Pixels();
    if (n <= 0 || n > kFramePixels) return;
    std::copy_n(greenOutBuf.get(), n, greenAver.get());
    if (IsBuildL()) pxwrite::ShrinkFine(greenAver.get(), g, shrinkX, shrinkY, greenOutBuf.get());
    else pxwrite::ShrinkBilinear(greenAver.get(), g, shrinkX, shrinkY, greenOutBuf.get());
}

// Both change only the shown frame (again at every use); the next frame step rebuilds it. Not while
// a writer or the frame loop works on the frame.
void TMainForm::XYshiftClick(TObject* Sender) {
    if (!fileLoaded || playing) return;
    if (shiftX == 0.0 && shiftY == 0.0) {
        ShowMessage("X and Y shifts are 0 => Set it in 'Settings'");
        return;
    }
    ShiftImage();
    FormPaint(Sender);
}

void TMainForm::ShrinkXYClick(TObject* Sender) {
    if (!fileLoaded || playing) return;
    if (shrinkX == 1.0 && shrinkY == 1.0) {
        ShowMessage("X and Y scaling are 1.0 => Set it in 'Settings'");
        return;
    }
    ShrinkStretch();
    FormPaint(Sender);
}

// ---- the shifted-shrunk record ------------------------------------------------------------------------------

// Every frame shifted and scaled as set, with its own header. In no-dialog mode (the batch) the output is
// shiftSrinkFileName. Esc ends it after the current frame; the frames written so far are kept.
void TMainForm::SaveShiftSrinkRecClick(TObject*) {
    if (playing) return;
    String name = shiftSrinkFileName;
    if (!doManyFiles) {
        SaveDlg->Title = "Save Record Using XY Shift and Shrink Coeff.s";
        if (!SaveDlg->Execute()) return;
        name = SaveDlg->FileName;
    }
    dr_rect = false;
    cancel = false;
    px::FileReplacer out;
    if (out.Open(name) != px::ReplaceStatus::Ok) {
        PassBox("File open ERROR");
        return;
    }
    WriterRun run(this);
    bool ok = true, stopped = false;
    int f = 0;
    for (; f < maxFrNum; ++f) {
        frNum = f;
        if (!ReadFrame()) {   // refused: the pipeline has said why
            ok = false;
            break;
        }
        if (shiftX != 0.0 || shiftY != 0.0) ShiftImage();
        if (shrinkX != 1.0 || shrinkY != 1.0) ShrinkStretch();
        if (!PutFrame(prm[f], addPrm[f], out.File())) {
            ok = false;
            break;
        }
        Application->ProcessMessages();
        if (cancel) {
            stopped = true;
            break;
        }
    }
    FinishRecordOutput(out, ok);
    frNum = stopped || !ok ? f : maxFrNum;
}

// Each record of the group written shifted and scaled next to it as name without extension + "_SH.pxv"
// (overwritten without asking). A record that cannot be opened is left out; Esc stops the batch.
void TMainForm::ShiftShrinkBatchClick(TObject* Sender) {
    if (playing) return;
    const bool commandLine = doOneFileOnly;
    std::vector<String> files;
    if (commandLine) {
        // The record already loaded, not opened again.
        OpenDialog->Title = "Select group of ''PXV'' Files for Batch Mode Pixel Shift-Shrink";
        if (fileLoaded) files.push_back(filename);
    } else if (!ChooseRecords(OpenDialog, "Select group of ''PXV'' Files for Batch Mode Pixel Shift-Shrink", files)) {
        return;
    }
    cancel = false;
    TMessagePass messages("records");   // each message once, when the batch ends, naming its records
    for (const String& input : files) {
        messages.Next(input);
        if (!commandLine) {
            filename = input;
            doManyFiles = true;
            OpenClick(Sender);
            doManyFiles = false;
            if (!recordRead) continue;   // the open said why; the previous record is not written in its place
            if (cancel) break;
        }
        doManyFiles = true;
        shiftSrinkFileName = ChangeFileExt(input, "") + "_SH.pxv";
        SaveShiftSrinkRecClick(Sender);
        doManyFiles = false;
        if (cancel) break;
    }
    doManyFiles = false;
}

// ---- batch playback -------------------------------------------------------------------------------------------

// The records played in turn, round and round, until Esc stops a playback. A record that cannot be opened
// is left out; when none of them opens the playback ends.
void TMainForm::PlayRecordsClick(TObject* Sender) {
    if (playing) return;
    std::vector<String> files;
    if (!ChooseRecords(OpenDialog, "Select group of ''PXV'' Files to Play", files) || files.empty()) return;
    cancel = false;
    // Each message once, when the playback ends, naming its records (a record is one item however
    // often it plays).
    TMessagePass messages("records");
    std::size_t i = 0, failedInRow = 0;
    while (!cancel) {
        messages.Item((long long)i, files[i]);
        filename = files[i];
        doManyFiles = true;
        OpenClick(Sender);
        doManyFiles = false;
        Application->ProcessMessages();
        if (recordRead) {
            failedInRow = 0;
            PlayClick(Sender);
            Application->ProcessMessages();
        } else if (++failedInRow >= files.size()) {
            break;
        }
        i = (i + 1) % files.size();
    }
    doManyFiles = false;
}
