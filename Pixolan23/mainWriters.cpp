// Writing the current frame: one PXV frame, a one-frame PXV file, or the painted image as a BMP.
#include <cstdio>

#include "FileReplace.h"
#include "main.h"
#include "reading/FrameWriter.h"
#include "spot.h"

bool TMainForm::WriteFrame(PRM wPrm, ADD_PRM wAddPrm, FILE* outfile) {
    if (spotOpen && SpotForm->tracksReady && SummurySpot->Checked) BuildAveragedSpot();
    pxv::FrameWriteOptions opt;
    opt.mirrorLeftRight = MirrorLeftRight->Checked;
    opt.twoBytes = SavePXV_2bytes->Checked;
    opt.useRegion = dr_rect;
    opt.region = area;
    const pxv::Status s =
        pxv::WriteProcessedFrame(outfile, wPrm, wAddPrm, std::span(greenOutBuf.get(), kFramePixels), sizeX, sizeY, opt);
    return s == pxv::Status::Ok;
}

void TMainForm::ShowWriteError() { ShowMessage("Can not write data file"); }

void TMainForm::SaveAsClick(TObject*) {
    SaveDlg->Title = "Save Current Frame as PXV Data File";
    if (!SaveDlg->Execute()) return;
    // Written beside the target and renamed over it only when complete: a failure keeps the old file.
    px::FileReplacer out;
    const bool ok = out.Open(SaveDlg->FileName) == px::ReplaceStatus::Ok &&
                    WriteFrame(prm[frNum], addPrm[frNum], out.File()) && out.Commit() == px::ReplaceStatus::Ok;
    if (!ok) ShowWriteError();
}

void TMainForm::SaveImClick(TObject*) {
    const int W = Bmp->Width, H = Bmp->Height;
    TRect src(0, 0, W, H);
    if (dr_rect) {
        // A region drawn on a larger earlier frame is cut to the current one.
        const TRect a = pxv::ClipRegionToFrame(area, sizeX, sizeY);
        const int L = a.Left * zoom - shX, R = a.Right * zoom - shX;
        const int T = a.Top * zoom - shY, B = a.Bottom * zoom - shY;
        if (a.Width() <= 0 || !(L < W && T < H && R >= 0 && B >= 0)) {
            ShowMessage("Error - nonvisible ROI");
            return;
        }
        if (L < 0 || T < 0 || R >= W || B >= H) {
            ShowMessage("Error - part of ROI invisible");
            return;
        }
        src = TRect(L + zoom, T + zoom, R - zoom, B - zoom);
        // Too small to lose its drawn border: take it whole.
        if (src.Width() < 1 || src.Height() < 1) src = TRect(L, T, R, B);
    }
    SaveBmpDlg->Title = "Save Current Image as .bmp";
    SaveBmpDlg->Filter = "Windows Bitmap (*.bmp) (24 bit/pix)|*.bmp";
    SaveBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg->Options << ofOverwritePrompt;
    if (!SaveBmpDlg->Execute()) return;
    Bmp24->SetSize(src.Width(), src.Height());
    Bmp24->Canvas->CopyRect(TRect(0, 0, src.Width(), src.Height()), Bmp->Canvas, src);
    Bmp24->SaveToFile(SaveBmpDlg->FileName);
}

void TMainForm::SavePXV_2bytesClick(TObject*) { SavePXV_2bytes->Checked = !SavePXV_2bytes->Checked; }

void TMainForm::MirrorLeftRightClick(TObject*) { MirrorLeftRight->Checked = !MirrorLeftRight->Checked; }
