// Printing of pictures (the program's one printing routine), the page of frames, the offset
// subtraction of the shown frame and the help page.
#include <algorithm>
#include <memory>
#include <new>

#include "Printers.h"
#include "RecordRun.h"
#include "display/ViewSteps.h"
#include "filtering/FrameEdits.h"
#include "main.h"

#ifndef PX_HELP_PAGE
#define PX_HELP_PAGE "README.md"
#endif

void TMainForm::PrintBmp(TBitmap* PrintBmp) {
    if (!PrintBmp || !PrintDialog->Execute()) return;
    TPrinter* Prn = Printer();
    Prn->Title = OpenDialog->FileName;
    Prn->BeginDoc();

    const int width = PrintBmp->Width, height = PrintBmp->Height;
    // The job is never left open and the picture gets its size back, whatever happens below.
    struct Restore {
        TBitmap* bmp;
        TPrinter* prn;
        int height;
        ~Restore() {
            if (prn->Printing()) prn->Abort();
            bmp->Height = height;
        }
    } restore{PrintBmp, Prn, height};

    PrintBmp->Height = height + pxview::kPrintNameRows;
    TCanvas* c = PrintBmp->Canvas;
    c->Font->Color = clWhite;
    c->Pen->Color = clWhite;
    // The added rows black, the name white on them; the caller's brush comes back afterwards.
    const TColor brushColor = c->Brush->Color;
    const TBrushStyle brushStyle = c->Brush->Style;
    c->Brush->Color = clBlack;
    c->Brush->Style = bsSolid;
    c->FillRect(TRect(0, height, width, height + pxview::kPrintNameRows));
    const int length = static_cast<int>(filename.size());
    c->TextOut(0, height, filename.substr(static_cast<std::size_t>(pxview::PrintNameFirstChar(length, width))));
    c->Brush->Color = brushColor;
    c->Brush->Style = brushStyle;

    std::unique_ptr<TBitmap> dib;
    try {
        dib = std::make_unique<TBitmap>();
        dib->Assign(PrintBmp);
    } catch (const std::bad_alloc&) {
        dib.reset();
    }
    if (!dib || dib->Empty()) {
        ShowMessage("Can not allocate print buffer");
        return;   // the job ends unprinted
    }
    const int DIBWidth = dib->Width, DIBHeight = dib->Height;
    Prn->StretchBitmap(TRect(0, 0, DIBWidth * printZoom, DIBHeight * printZoom), dib.get());
    Prn->EndDoc();
}

void TMainForm::PrintClick(TObject*) { PrintBmp(Bmp.get()); }

void TMainForm::SeqOnPageClick(TObject*) {
    if (!fileLoaded || playing) return;
    int bX = 0, bY = 0, eX = Bmp->Width, eY = Bmp->Height;
    if (dr_rect) {
        bX = area.Left * zoom - shX;
        eX = area.Right * zoom - shX;
        bY = area.Top * zoom - shY;
        eY = area.Bottom * zoom - shY;
        if (bX < 0 || eX > Bmp->Width || bY < 0 || eY > Bmp->Height || eX <= bX || eY <= bY) {
            ShowMessage("Error - part of ROI nonvisible");
            return;
        }
    }
    const int bmpW = eX - bX, bmpH = eY - bY;
    const pxview::PageSize page = pxview::PageOfFrames(bmpW, bmpH, maxFrNum);
    if (!page.Fits()) {
        ShowMessage("Too many frames or too big ROI size");
        return;
    }
    Bmp24->SetSize(page.width, page.height);
    SaveBmpDlg->Title = "Save Record as BMPs Sequence in one BMP file";
    if (!SaveBmpDlg->Execute()) return;

    WriterRun run(this);
    TCanvas* pc = Bmp24->Canvas;
    pc->Brush->Color = clWhite;
    pc->Brush->Style = bsSolid;
    pc->FillRect(TRect(0, 0, page.width, page.height));
    // The red frames are in memory (the red loader closed its file): nothing to rewind.
    const bool red = UnloadRed->Enabled && !FirstRedFrameOnly->Checked;
    for (frNum = 0; frNum < maxFrNum; ++frNum) {
        if (!ReadFrame()) continue;   // the pipeline said why; the tile stays white
        if (red) ReadREDframe();
        FormPaint(this);
        StBar->Repaint();
        const pxview::TileCorner t = pxview::TileOrigin(frNum, bmpW, bmpH);
        pc->CopyRect(TRect(t.x, t.y, t.x + bmpW, t.y + bmpH), Bmp->Canvas, TRect(bX, bY, eX, eY));
    }
    frNum = maxFrNum - 1;
    Bmp24->SaveToFile(SaveBmpDlg->FileName);
}

void TMainForm::ShiftdownClick(TObject* Sender) {
    if (!fileLoaded || playing || sizeX < 1 || sizeY < 1 || static_cast<long long>(sizeX) * sizeY > kFramePixels)
        return;
    pxedit::SubtractOffset(greenOutBuf.get(), sizeX * sizeY, thresh);
    FormPaint(Sender);
}

// The help page; a desktop without a program for it is told where the page is.
void TMainForm::HelpClick(TObject*) {
    const String page = PX_HELP_PAGE;
    if (OpenURL(page)) return;
    const String file = page.rfind("file://", 0) == 0 ? page.substr(7) : page;
    ShowMessage("The help could not be opened: no program on this desktop shows it.\nIt is the file " + file);
}
