// Exports of the loaded record in other formats: one RAW file of all frames, one RAW file per frame, and
// one 24-bit BMP picture per frame as it is painted. The frames pass the pipeline as they are shown.
// RAW files are written under a temporary name and replace the chosen ones only once complete.
#include <algorithm>
#include <array>

#include "FileReplace.h"
#include "SysUtils.h"
#include "RecordRun.h"
#include "main.h"
#include "spot.h"
#include "writing/RawExport.h"

namespace {

constexpr const char* kPxvExt = "*.pxv";
constexpr const char* kPxvFilter = "Data as 'PXV' 1-2 byte/pixel|*.pxv";

// Gives the record dialog its PXV extension and filter back on every way out of a RAW export.
struct PxvDialogBack {
    TSaveDialog* dlg;
    ~PxvDialogBack() {
        dlg->DefaultExt = kPxvExt;
        dlg->Filter = kPxvFilter;
    }
};

// n counts as RAW bytes, packed a block at a time; false when a write failed.
bool WriteRaw(px::FileReplacer& out, const WORD* px, std::size_t n, int bytesPerPixel) {
    constexpr std::size_t kBlock = 32768;   // pixels
    std::array<std::uint8_t, 2 * kBlock> bytes;
    for (std::size_t i = 0; i < n; i += kBlock) {
        const std::size_t m = std::min(kBlock, n - i);
        pxwrite::PackRaw(px + i, m, bytesPerPixel, bytes.data());
        if (!out.Write(bytes.data(), m * static_cast<std::size_t>(bytesPerPixel))) return false;
    }
    return true;
}

// Pixels of the current frame that its header gives (frSize), within the frame buffer.
std::size_t HeaderPixels(const PRM& h) { return static_cast<std::size_t>(std::clamp(h.frSize, 0, kFramePixels)); }

String RawFormatText(int bytesPerPixel) { return IntToStr(bytesPerPixel) + " byte/pixel format"; }

}   // namespace

// All frames back to back; with a region selected only its pixels, as drawn (pixels of the region outside
// a smaller frame are 0), so every frame of the file has the region's size.
void TMainForm::SaveAsRAWClick(TObject*) {
    if (!fileLoaded || playing) return;
    PxvDialogBack back{SaveDlg};
    SaveDlg->DefaultExt = "*.raw";
    SaveDlg->Filter = "Data as RAW (pixels data only|*.raw";
    SaveDlg->Title = "Save Record as one RAW (pixels only) File";
    if (!SaveDlg->Execute()) return;
    const TRect region = area;
    const std::int64_t regionPixels =
        static_cast<std::int64_t>(std::max(region.Width(), 0)) * std::max(region.Height(), 0);
    if (dr_rect && regionPixels > kFramePixels) {
        ShowMessage("Too large frame size");
        return;
    }
    px::FileReplacer out;
    if (out.Open(SaveDlg->FileName) != px::ReplaceStatus::Ok) {
        ShowMessage("File open ERROR");
        return;
    }
    const int bytes = pxwrite::RawBytesPerPixel(palSize);
    bool ok = true;
    {
        WriterRun run(this);
        for (int f = 0; f < maxFrNum && ok; ++f) {
            frNum = f;
            if (!ReadFrame()) {   // refused: the pipeline has said why
                ok = false;
                break;
            }
            if (dr_rect) {
                pxwrite::CopyRegion(greenOutBuf.get(), {sizeX, sizeY}, region, dBuf.get());
                ok = WriteRaw(out, dBuf.get(), static_cast<std::size_t>(regionPixels), bytes);
            } else {
                ok = WriteRaw(out, greenOutBuf.get(), HeaderPixels(prm[f]), bytes);
            }
            if (!ok) ShowMessage("File write ERROR");
        }
        if (ok && out.Commit() != px::ReplaceStatus::Ok) {
            ShowMessage("File write ERROR");
            ok = false;
        }
        out.Abort();
        frNum = std::max(maxFrNum - 1, 0);
    }
    if (ok) DisplayMessage("RAW file was written in " + RawFormatText(bytes), 3);
}

// One file per frame, base name + frame number + ".raw", whole frames (no region).
void TMainForm::SaveAsRAWseqClick(TObject*) {
    if (!fileLoaded || playing) return;
    PxvDialogBack back{SaveDlg};
    SaveDlg->DefaultExt = "*.raw";
    SaveDlg->Filter = "Data as Sequence of RAW files|*.raw";
    SaveDlg->Title = "Save Record as sequence of RAW (pixels only) Files";
    if (!SaveDlg->Execute()) return;
    // Cut at the extension of the file name, never into the folder.
    const String base = ChangeFileExt(SaveDlg->FileName, "");
    const int bytes = pxwrite::RawBytesPerPixel(palSize);
    bool failed = false;   // a frame refused or a file not completely written: no closing message
    int f = 0;
    {
        WriterRun run(this);
        for (; f < maxFrNum; ++f) {
            frNum = f;
            if (!ReadFrame()) {
                failed = true;
                break;
            }
            px::FileReplacer out;
            if (out.Open(base + IntToStr(f) + ".raw") != px::ReplaceStatus::Ok) {
                ShowMessage("RAW File open ERROR");
                break;
            }
            if (!WriteRaw(out, greenOutBuf.get(), HeaderPixels(prm[f]), bytes) ||
                out.Commit() != px::ReplaceStatus::Ok) {
                ShowMessage("File write ERROR");
                failed = true;
                break;
            }
        }
        frNum = std::max(f - 1, 0);
    }
    if (!failed) ShowMessage("RAW files were written in " + RawFormatText(bytes) + ")");
}

// One picture per frame: the painted frame (overlays included), or the region as painted.
void TMainForm::SaveAsBMPSeqClick(TObject*) {
    if (!fileLoaded || playing) return;
    const int W = Bmp->Width, H = Bmp->Height;
    TRect src(0, 0, W, H);
    if (dr_rect) {
        const int L = area.Left * zoom - shX, T = area.Top * zoom - shY;
        const int R = area.Right * zoom - shX, B = area.Bottom * zoom - shY;
        if (L >= W || T >= H || R < 0 || B < 0 || R <= L || B <= T) {
            ShowMessage("Error - nonvisible ROI");
            return;
        }
        if (L < 0 || T < 0 || R >= W || B >= H) {
            ShowMessage("Error - part of ROI nonvisible");
            return;
        }
        src = TRect(L, T, R, B);
    }
    Bmp24->SetSize(src.Width(), src.Height());
    SaveBmpDlg->Title = "Save Record as Image Sequence of '*.bmp' files";
    SaveBmpDlg->Filter = "Windows Bitmap (*.bmp) (24 bit/pix)|*.bmp";
    SaveBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg->Options << ofOverwritePrompt;
    if (!SaveBmpDlg->Execute()) return;
    const String base = ChangeFileExt(SaveBmpDlg->FileName, "");
    String error;
    int f = 0;
    {
        WriterRun run(this);
        cancel = false;
        const TRect whole(0, 0, src.Width(), src.Height());
        for (; f < maxFrNum; ++f) {
            frNum = f;
            if (!ReadFrame()) break;   // refused: the pipeline has said why
            if (UnloadRed->Enabled && !FirstRedFrameOnly->Checked) ReadREDframe();
            if (spotOpen && SpotForm->IntensDistr->Checked) {
                if (SpotForm->maxRad < 7) SpotForm->SpotterFox();
                else SpotForm->Spotter();
            }
            FormPaint(this);
            StBar->Update();
            Bmp24->Canvas->CopyRect(whole, Bmp->Canvas, src);
            try {
                Bmp24->SaveToFile(base + IntToStr(f) + ".bmp");
            } catch (const Exception& e) {
                error = e.Message;
                break;
            }
            if (cancel) {
                cancel = false;
                break;
            }
        }
        frNum = std::max(f - 1, 0);
    }
    if (!error.empty()) ShowMessage(error);
}
