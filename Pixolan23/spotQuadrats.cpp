// Mobility by region of the tracking window: Dlat per quadrat into the main window's frame and a text
// table, the quadrat size and the "Dlat as MSD fit" option, and the radial profile of the mobility map
// in the left graph. The work is in measures/Quadrats.
#include <algorithm>
#include <cmath>

#include "FileReplace.h"
#include "PxgraphClass.h"
#include "area.h"
#include "main.h"
#include "measures/Quadrats.h"
#include "spot.h"

void TSpotForm::CalcGridMobilityClick(TObject* Sender) {
    TMainForm& M = *MainForm;
    if (!tracksReady) {
        ShowMessage("Data is NOT ready");
        return;
    }
    const int sx = M.sizeX, sy = M.sizeY;
    const long long pixels = (long long)sx * sy;
    if (sx <= 0 || sy <= 0 || pixels > kFramePixels || !M.greenOutBuf) return;
    const int frames = std::min(maxFrNum, kMaxTimes);
    const int count = std::clamp(mSpotNum, 0, int(mSpot.size()));
    const std::vector<pxmeas::MapTrack> tracks = pxmeas::ContributingTracks(mSpot.data(), count, frames);
    const pxmeas::QuadratGrid grid = pxmeas::MakeQuadratGrid(sx, sy, scaleUm, quadratSizeUm);

    // Lag times of the track measures, or of the record's mean frame interval when they have not run.
    std::vector<float> lagTimes;
    const float* tmUsed = tm;
    if (!lagTimesMeasured) {
        lagTimes.resize(pxmeas::kQuadratLags);
        pxmeas::MeanIntervalLagTimes(time, frames, lagTimes.data());
        tmUsed = lagTimes.data();
    }
    pxmeas::QuadratSettings set;
    set.minPieces = minTrackLen;
    set.sizeX = sx;
    set.sizeY = sy;
    set.tm_s = tmUsed;
    // The mask is in force only where the frame pipeline applies it: same pixel count as the frame.
    if (M.maskLoaded && M.BooleanMask->Checked && M.maskBuf && M.maskSize == pixels) set.mask = M.maskBuf.get();

    pxmeas::QuadratResult r;
    try {
        r = pxmeas::QuadratMobility(tracks, grid, set, {MSD, Dlat, avMSD, nMSD, avDlat});
    } catch (const std::bad_alloc&) {
        ShowMessage("Spot XY Data can not be allocated");
        return;
    }
    if (r.fitDone) AreaForm->linRegSlope = r.lastFitSlope;
    pxmeas::QuadratImage(r, sx, sy, M.greenOutBuf.get());
    M.FormPaint(Sender);

    if (!SaveDlg->Execute()) return;
    const std::string text = pxmeas::QuadratTableText(r, M.scaleBarSize, minTrackLen);
    if (px::ReplaceFileContents(String(SaveDlg->FileName), text) != px::ReplaceStatus::Ok)
        ShowMessage("File Writing Error");
}

void TSpotForm::QuadratSizeEditClick(TObject*) {
    String text = FloatToStr(quadratSizeUm);
    if (!InputQuery("Set Quadrat Size for Space Binning", "Size(µm)=", text)) return;
    const double v = StrToFloatDef(text, 0);
    if (!pxmeas::QuadratSizeInRange(v)) {
        ShowMessage("Quadrat Size Out of Order (0.1-100µm)");
        return;
    }
    quadratSizeUm = v;
    QuadratSizeEdit->Caption = "Quadrat Size=" + FloatToStr(v) + "µm";
}

void TSpotForm::UseMSDfitClick(TObject*) { UseMSDfit->Checked = !UseMSDfit->Checked; }

void TSpotForm::MobilityFromCenterClick(TObject*) {
    TMainForm& M = *MainForm;
    if (!diffMapReady) {
        ShowMessage("Data in not Ready - Kdiff Map");
        return;
    }
    const long long pixels = (long long)M.sizeX * M.sizeY;
    if (M.sizeX <= 0 || M.sizeY <= 0 || pixels > kMapPixels || !diffBuf) return;
    const pxmeas::RadialProfile p = pxmeas::MobilityFromCenter(diffBuf.get(), M.sizeX, M.sizeY);
    const double um = M.prm[0].X_nm_pix * 0.001;   // pixel size
    TPxgraph& L = *PxgraphLeft;
    // The graph's rows: the window's table, or rows of their own when the radii do not fit it.
    float* rows = &leftData[0][0];
    int rowLen = 2000;
    if (p.R > rowLen) {
        profileRows.assign(std::size_t(p.R) * 3, 0.0f);
        rows = profileRows.data();
        rowLen = p.R;
    }
    double maxD = 0, maxN = 0;
    for (int m = 0; m < p.R; ++m) {
        rows[m] = float(um * m);
        rows[rowLen + m] = float(p.meanDlat[std::size_t(m)]);
        rows[2 * rowLen + m] = float(p.count[std::size_t(m)]);
        maxD = std::max(maxD, p.meanDlat[std::size_t(m)]);
        maxN = std::max(maxN, double(p.count[std::size_t(m)]));
    }
    L.data = rows;
    L.sizeX = rowLen;
    L.numOfGraphs = 2;
    L.graphAttr[1].show = true;
    L.graphAttr[2].show = true;
    L.graphAttr[2].useY1 = true;
    L.firstXval = 0;
    L.lastXval = p.R;
    L.firstXaxVal = 0;
    L.lastXaxVal = (p.lastRadius + 1) * um;
    L.firstY0axVal = 0;
    L.lastY0axVal = 1.2 * maxD;
    L.firstY1axVal = 0;
    L.lastY1axVal = 1.2 * maxN;
    L.tickDistXax = TPxgraph::RoundTickDist(L.lastXaxVal - L.firstXaxVal, 7);
    L.tickDistY0ax = TPxgraph::RoundTickDist(L.lastY0axVal, 7);
    L.tickDistY1ax = TPxgraph::RoundTickDist(L.lastY1axVal, 7);
    L.axXlab = "Distance from the center (µm)";
    L.axY0lab = "Dlat (µm2/s)";
    L.axY1lab = "Data Points";
    L.Caption = M.filename;
    data_ready = true;
    L.dataReady = true;
    PxgraphRight->dataReady = true;
    FormPaint(this);
}
