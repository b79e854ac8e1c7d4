// Graph output: the two graphs as one picture, on paper or as a table, and the commands acting on a
// graph as a whole.
#include "main.h"

#include "Graphics.h"
#include "Printers.h"
#include "PxgraphDlg.h"
#include "SysUtils.h"
#include "stats/GraphTable.h"

#include <algorithm>

// The client area less the status bar: the left picture at the left, the right picture's left half
// (as wide as half the client area) stretched over the right half.
std::unique_ptr<TBitmap> TMainForm::ComposeGraphs() {
    const int w = ClientWidth();
    const int h = std::max(0, ClientHeight() - StatBar->Height());
    auto pic = std::make_unique<TBitmap>(w, h, pf24bit);
    TBitmap* left = LeftGraph->Bmp;
    TBitmap* right = RightGraph->Bmp;
    const TRect leftRect(0, 0, left->Width(), left->Height());
    pic->Canvas->CopyRect(leftRect, left->Canvas, leftRect);
    const int half = w / 2;
    pic->Canvas->CopyRect(TRect(half, 0, w, right->Height()), right->Canvas, TRect(0, 0, half, right->Height()));
    return pic;
}

void TMainForm::SaveAsBMPClick(TObject*) {
    const std::unique_ptr<TBitmap> pic = ComposeGraphs();
    if (!SaveBmpDlg->Execute()) return;
    try {
        pic->SaveToFile(SaveBmpDlg->FileName);
    } catch (const Exception&) {
        ShowMessage("File Writing Error");
    }
}

void TMainForm::PrintGraphsClick(TObject*) {
    const std::unique_ptr<TBitmap> pic = ComposeGraphs();
    PrintBmp(pic.get());
}

// The bitmap at the page's top left, printZoom printer pixels per bitmap pixel; the job is titled with
// the last file read.
void TMainForm::PrintBmp(TBitmap* bmp) {
    if (!PrintDialog->Execute()) return;
    if (!bmp || bmp->Empty()) {
        ShowMessage("Can not allocate print buffer");
        return;
    }
    TPrinter* printer = Printer();
    printer->Title = OpenDlg->FileName;
    printer->BeginDoc();
    printer->StretchBitmap(TRect(0, 0, bmp->Width() * printZoom, bmp->Height() * printZoom), bmp);
    printer->EndDoc();
}

void TMainForm::PrintZoomClick(TObject*) {
    String text = IntToStr(printZoom);
    if (!InputQuery("Set Print Zoom/Scale", "Zoom=", text)) return;
    const int zoom = StrToIntDef(text, 1);
    if (zoom < 1 || zoom > 20) {
        ShowMessage("Print Zoom Out of Order");
        return;
    }
    printZoom = zoom;
    PrintZoom->Caption = "PrintZoom=" + IntToStr(zoom);
}

void TMainForm::SaveDistAsTXTClick(TObject*) {
    if (!SaveDlg->Execute()) return;
    glidex::TextTable out;
    if (!out.Open(SaveDlg->FileName)) {
        ShowMessage("Can not open file to write data");
        return;
    }
    auto columns = [](TPxgraph* g, int rows, bool msd, int lastCurve) {
        glidex::GraphColumns c;
        c.data = g->data;
        c.rowLen = g->sizeX;
        c.rows = rows;
        c.firstIndex = msd ? 1 : 0;
        c.endIndex = g->lastXval;
        for (int k = 1; k <= lastCurve && k < 15; ++k)
            if (g->graphAttr[k].show) c.curves.push_back(k);
        return c;
    };
    // The left table looks at the five curve rows of the left matrix whatever its curve count.
    out.Text("Left Panel Graphs\nX-axis\tY-data->\n");
    glidex::WriteGraphColumns(out, columns(LeftGraph, kRows, L_ShowMSD->Checked, 5));
    out.Text("\n\nRight Panel Graphs\nX-axis\tY-data->\n");
    glidex::WriteGraphColumns(out, columns(RightGraph, kRows, R_ShowMSD->Checked, RightGraph->numOfGraphs));
    if (!out.Commit()) ShowMessage("Can not open file to write data");
}

// Curve 3 (left) or 5 (right) keeps the curve now shown: row 2 for the MSD curve, else row 1.
// The kept curve is shown by every view that draws that many curves and leaves its row.
void TMainForm::RemeberLeftGraphClick(TObject*) {
    std::copy_n(leftData[L_ShowMSD->Checked ? 2 : 1], kRowLen, leftData[3]);
    keptRowRemembered_[0] = true;
    keptRowFromView_[0] = false;
}

void TMainForm::RemeberRightGraphClick(TObject*) {
    std::copy_n(rightData[R_ShowMSD->Checked ? 2 : 1], kRowLen, rightData[5]);
    keptRowRemembered_[1] = true;
    keptRowFromView_[1] = false;
}

// The settings of the graph under the mouse, its changes drawn on the window at once.
void TMainForm::SetGraphClick(TObject*) {
    LeftGraph->OutputCanvas = Canvas;
    RightGraph->OutputCanvas = Canvas;
    PxgraphDlgForm->GetSettings(Xpos < ClientWidth() / 2 ? LeftGraph : RightGraph);
    PxgraphDlgForm->ShowModal();
    LeftGraph->OutputCanvas = nullptr;
    RightGraph->OutputCanvas = nullptr;
}
