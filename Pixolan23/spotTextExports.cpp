// Text tables and graph pictures of the tracking window; the tables are composed in writing/TrackText.
#include <algorithm>

#include "PxgraphClass.h"
#include "main.h"
#include "spot.h"
#include "writing/TrackText.h"

double TSpotForm::Rounding(double val, int digits) { return TPxgraph::Rounding(val, digits); }

namespace {
// Clamps the frame count to 0..kMaxTimes, so a negative maxFrNum becomes 0 and no export reads
// past the time table.
int Frames(const TSpotForm& s) { return std::clamp(s.maxFrNum, 0, kMaxTimes); }
// The track count is bounded by the size of mSpot, so a mSpotNum larger than the table cannot make
// a composer read past its end.
int Tracks(const TSpotForm& s) { return std::clamp(s.mSpotNum, 0, int(s.mSpot.size())); }

// Asks for the file, composes it and writes it; openError is shown when it cannot be created,
// "File Writing Error" when a write or the close fails.
template <class Compose>
void ExportText(TSaveDialog* dlg, const char* openError, Compose&& compose) {
    // A cancelled dialog writes nothing and shows no message.
    if (!dlg->Execute()) return;
    pxwrite::TextOut out;
    if (!out.Open(String(dlg->FileName))) {
        ShowMessage(openError);
        return;
    }
    compose(out);
    // Commit is the single point that reports a failed write or close; a file that opened but
    // failed later gets the generic message.
    if (!out.Commit()) ShowMessage("File Writing Error");
}
}   // namespace

void TSpotForm::SaveTXTdata(int mode) {
    pxwrite::TrackTextOptions o;
    // The mode is clamped before the cast, so an out-of-range value maps to the nearest end (for
    // example 5 gives 2, -1 gives 0); the three menu handlers below pass 0, 1 and 2.
    o.mode = static_cast<pxwrite::TrackQuantities>(std::clamp(mode, 0, 2));
    o.includeTime = IncludeTime->Checked;
    o.columns = SaveXYIntColumns->Checked;
    o.pixels = SavePixelCoordinates->Checked;
    o.xNmPix = MainForm->prm[0].X_nm_pix;
    o.yNmPix = MainForm->prm[0].Y_nm_pix;
    ExportText(SaveDlg, "File Writing Error", [&](pxwrite::TextOut& out) {
        pxwrite::TrackedDataText(mSpot.data(), Tracks(*this), Frames(*this), time, o, out);
    });
}

void TSpotForm::IncludeTimeClick(TObject*) { IncludeTime->Checked = !IncludeTime->Checked; }
void TSpotForm::SaveXYIntColumnsClick(TObject*) { SaveXYIntColumns->Checked = !SaveXYIntColumns->Checked; }
void TSpotForm::SavePixelCoordinatesClick(TObject*) { SavePixelCoordinates->Checked = !SavePixelCoordinates->Checked; }
void TSpotForm::SaveIntXYasTXTClick(TObject*) { SaveTXTdata(0); }
void TSpotForm::SaveXYasTXTClick(TObject*) { SaveTXTdata(1); }
void TSpotForm::SaveIntAsTXTClick(TObject*) { SaveTXTdata(2); }

void TSpotForm::SaveCurSpotsClick(TObject*) {
    ExportText(SaveDlg, "File Writing Error", [&](pxwrite::TextOut& out) {
        pxwrite::CurrentSpotsText(spot.data(), std::clamp(numOFspots, 0, int(spot.size())), out);
    });
}

void TSpotForm::SaveVelocityTXTClick(TObject*) {
    ExportText(SaveDlg, "File Writing Error",
               [&](pxwrite::TextOut& out) { pxwrite::VelocityText(mSpot.data(), Tracks(*this), Frames(*this), out); });
}

void TSpotForm::SaveDlatOutlineDistTXTClick(TObject*) {
    ExportText(SaveDlg, "File Writing Error", [&](pxwrite::TextOut& out) {
        pxwrite::EdgeDistanceDlatText(mSpot.data(), Tracks(*this), Frames(*this), out);
    });
}

void TSpotForm::SaveDistribTXTClick(TObject*) {
    ExportText(SaveDlg, "Can not open file for writing", [&](pxwrite::TextOut& out) {
        // Each table's row count comes from its graph's lastXval, clamped to 0..2000, so a stale
        // or negative value cannot overrun leftData or rightData.
        const int nl = std::clamp(PxgraphLeft->lastXval, 0, 2000), nr = std::clamp(PxgraphRight->lastXval, 0, 2000);
        pxwrite::DistributionsText(leftData[0], leftData[1], nl, rightData[0], rightData[1], nr, out);
    });
}

void TSpotForm::SaveGraphAsBMPClick(TObject*) {
    if (!SaveBmpDlg->Execute()) return;
    // The graph is picked by the last mouse position: left of the client's middle gives the left
    // graph, so with ClientWidth 800 an Xpos of 399 picks the left one and 400 the right.
    TPxgraph& g = Xpos < ClientWidth / 2 ? *PxgraphLeft : *PxgraphRight;
    // A graph without a bitmap saves nothing and shows no message.
    if (g.Bmp) g.Bmp->SaveToFile(SaveBmpDlg->FileName);
}
