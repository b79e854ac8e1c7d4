// The red channel of a two-colour recording: loading, unloading, hiding and the RED_REC options.
// The red frame itself is built by ReadREDframe (mainPipeline.cpp).
#include <algorithm>
#include <cstdio>
#include <span>

#include "LUTset.h"
#include "OpenFile.h"
#include "main.h"
#include "reading/RedRecord.h"

void TMainForm::LoadNewRedClick(TObject* Sender) {
    if (!OpenDialog->Execute()) return;
    const String path = OpenDialog->FileName;
    px::UniqueFile file = px::OpenFile(path, "rb");
    if (!file) {
        ShowMessage("Cannot open RED File");
        return;
    }
    const bool hadRed = UnloadRed->Enabled;
    showRED = false;
    redLoaded = true;
    maxRedNum = 0;
    const pxv::RedSlots slots{std::span(redBuf), std::span(redPrm), std::span(addRedPrm)};
    const pxv::RedLoadResult res = pxv::LoadRedRecord(file.get(), slots, [this](int n) {
        StBar->Panels->Items[2]->Text = IntToStr(n);
        StBar->Repaint();
    });
    file.reset();
    if (!res.ok()) {
        ShowMessage(pxv::RedLoadMessage(res.status));
        redLoaded = false;
        // The earlier red frames are partly replaced: that channel is gone as well, with its memory.
        if (hadRed) UnloadRedClick(Sender);
        pxv::ReleaseFrom(redBuf, 0);
        return;
    }
    maxRedNum = res.frames;

    showRED = true;
    HideRed->Caption = "Hide RED";
    RedRec->Caption = "RED(" + path + ")";
    redPalSize = res.palSize;
    UnloadRed->Enabled = true;
    HideRed->Enabled = true;
    FirstRedFrameOnly->Enabled = true;
    SetPal(redPal, redPalSize, redPalType);

    LUTform->LUTtype->Visible = true;
    if (LUTform->mainLUT) LUTform->LUTtypeClick(Sender);
    LUTform->RefreshLUT();

    // Without a green record there is no frame to step to: red frame 0 is built alone.
    if (fileLoaded && !playing) {
        frNum = -1;
        NextFrClick(Sender);
    }
    ReadREDframe();
}

void TMainForm::UnloadRedClick(TObject* Sender) {
    RedRec->Caption = "RED_Rec";
    const long long shown = static_cast<long long>(redXsz) * redYsz;
    if (shown > 0 && shown <= kFramePixels) std::fill_n(redOutBuf.get(), shown, WORD{0});
    showRED = false;
    redLoaded = false;
    pxv::ReleaseFrom(redBuf, 0);   // the red record's memory goes with it
    maxRedNum = 0;
    UnloadRed->Enabled = false;
    HideRed->Enabled = false;
    FormPaint(Sender);
    redXsz = redYsz = redXYsz = 0;
    FirstRedFrameOnly->Enabled = false;
    if (!LUTform->mainLUT) LUTform->LUTtypeClick(Sender);
    LUTform->LUTtype->Visible = false;
}

void TMainForm::HideRedClick(TObject* Sender) {
    if (showRED) {
        showRED = false;
        HideRed->Caption = "Show RED";
    } else if (redXsz == sizeX && redYsz == sizeY) {
        showRED = true;
        HideRed->Caption = "Hide RED";
    }
    FormPaint(Sender);
}

void TMainForm::FirstRedFrameOnlyClick(TObject* Sender) {
    FirstRedFrameOnly->Checked = !FirstRedFrameOnly->Checked;
    if (fileLoaded && !playing) {
        frNum = -1;
        NextFrClick(Sender);
    }
    if (UnloadRed->Enabled) ReadREDframe();
}

void TMainForm::RedONClick(TObject*) {
    RedON->Checked = !RedON->Checked;
    doRed = RedON->Checked;
    RedON->Caption = RedON->Checked ? "Filters/Actions ON" : "Filters/Actions OFF";
}
