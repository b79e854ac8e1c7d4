// The measurements window's links to other windows' data: the shown track cut to the selection, the
// shown X and Y kept as the tracking window's drift reference, and the main window's bead time course.
#include <algorithm>

#include "PxgraphClass.h"
#include "area.h"
#include "main.h"
#include "measures/MeasureTables.h"
#include "spot.h"

void TAreaForm::CutTrackClick(TObject*) {
    TMainForm& M = *MainForm;
    TSpotForm* S = SpotForm;
    if (!M.spotOpen || !S || !ShowXY->Checked || !S->SavePXIfile->Enabled || S->curObj < 0 ||
        S->curObj >= int(S->mSpot.size())) {
        ShowMessage("Data is not ready or 'Show XY' is not selected");
        return;
    }
    if (lastSelected - firstSelected < 5) {
        ShowMessage("Track section is too short (<5)");
        return;
    }
    // The frames firstSelected .. lastSelected - 1; the track's measures stay until recomputed.
    SPOT& sp = S->mSpot[S->curObj];
    sp.first = firstSelected;
    sp.len = lastSelected - firstSelected;
    S->GraphOut(sp);
}

void TAreaForm::SaveXYasRefClick(TObject*) {
    TSpotForm* S = SpotForm;
    if (!S) return;
    const int n = std::clamp(recLen, 0, std::min(kAreaPoints, kMaxTimes));
    for (int i = 0; i < n; ++i) {
        S->corrX[i] = data[1][i];
        S->corrY[i] = data[2][i];
    }
}

void TAreaForm::SetBeadData() {
    TMainForm& M = *MainForm;
    TPxgraph& g = *Pxgraph;
    // Frames of the course that every table holds, up to the window's limit.
    int n = std::min({M.beadTrackLen, kAreaMaxRecLen, int(M.beadTime.size())});
    const BEAD* b = M.curBead >= 0 && M.curBead < int(M.bead.size()) ? &M.bead[M.curBead] : nullptr;
    if (b) n = std::min({n, int(b->left.size()), int(b->right.size()), int(b->top.size()), int(b->bot.size())});
    if (!b || n <= 0) {
        recLen = 0;
        g.dataReady = false;
        return;
    }
    recLen = n;
    M.Ftime = M.beadTime[n - 1] * 0.001;
    float* const rows[4] = {data[0], data[1], data[2], data[3]};
    const BeadRanges r =
        BeadCourse(M.beadTime.data(), b->left.data(), b->right.data(), b->top.data(), b->bot.data(), n, rows);
    maxY0 = float(r.maxY0);
    minY0 = float(r.minY0);
    maxY1 = float(r.maxY1);
    minY1 = float(r.minY1);
    g.axY0lab = "Bead Diameter (µm)";
    g.axY1lab = "Bead XY (µm)";
    g.axXlab = "Time (s)";
    g.Caption = "BeadNum " + IntToStr(M.curBead);
    g.graphAttr[2].useY1 = g.graphAttr[3].useY1 = true;
}
