// Drift, two-camera matching, the left-half resampling, the region cut and the ensemble motion views
// of the tracking window; the work is in measures/Drift.
#include <algorithm>
#include <cmath>
#include <vector>

#include "PxgraphClass.h"
#include "area.h"
#include "batch/PassMessages.h"
#include "main.h"
#include "measures/Drift.h"
#include "spot.h"

namespace {
// Keeps counts inside the vector. For example, mSpotNum 120 with 100 slots gives 100, and a
// negative count gives 0. Frames likewise caps maxFrNum at kMaxTimes.
int TableCount(const TSpotForm& s) { return std::clamp(s.mSpotNum, 0, int(s.mSpot.size())); }
int Frames(const TSpotForm& s) { return std::clamp(s.maxFrNum, 0, kMaxTimes); }
}   // namespace

void TSpotForm::CalculateDriftClick(TObject*) {
    // SavePXIfile is enabled only at the end of a tracking pass and disabled when detection
    // starts, so this refuses to run until tracks exist.
    if (!SavePXIfile->Enabled) {
        ShowMessage("No data for correction");
        return;
    }
    // corrX and corrY are handed to CalcDrift, and CorrectSpotDriftClick later passes the same
    // arrays to CorrectDrift.
    const pxmeas::DriftRun run = pxmeas::CalcDrift(mSpot.data(), TableCount(*this), Frames(*this), corrX, corrY);
    // One box for the pass, counting the frames it concerned; their drift entries stay as they were.
    if (!run.tooFewFrames.empty())
        ShowMessage(pxbatch::CountedText("Too few objects on image", (long long)run.tooFewFrames.size(), "frames"));
    MainForm->DisplayMessage("Done", 1);
}

void TSpotForm::CorrectSpotDriftClick(TObject*) {
    pxmeas::CorrectDrift(mSpot.data(), TableCount(*this), Frames(*this), corrX, corrY);
    MainForm->FormPaint(this);
}

void TSpotForm::TwoCamSpotMatchClick(TObject*) {
    const bool buildL = IsBuildL();
    // UnloadRed enabled means a second-camera image is loaded.
    if (!MainForm->UnloadRed->Enabled) {
        ShowMessage(buildL ? "No Ghost Image loaded" : "No Red Image loaded");
        return;
    }
    // Redetects the green spots of the current frame and, when a same-sized red image is shown,
    // the red spots with their pairing; the loop below reads what that stores.
    CurrentSpotsClick(this);
    const int n = std::clamp(numOFspots, 0, int(mSpot.size()));
    std::vector<float> dx, dy, dist;
    for (int i = 0; i < n; ++i) {
        const SPOT& s = mSpot[i];
        if (!buildL) {
            dx.push_back(s.dX);
            dy.push_back(s.dY);
            continue;
        }
        // A spot counts as paired only when redInd names one of the detected red spots. Unpaired
        // spots get offsets of 1000 and a distance of 10000 in place of real values.
        const bool paired = s.redInd >= 0 && s.redInd < std::min(redSpotNum, int(redSpot.size()));
        dx.push_back(paired ? s.absX - redSpot[s.redInd].absX : 1000.0f);
        dy.push_back(paired ? s.absY - redSpot[s.redInd].absY : 1000.0f);
        dist.push_back(paired ? s.dist : 10000.0f);
    }
    // The L build also passes the distances; the other build passes the dX and dY offsets that the
    // pairing stored.
    const pxmeas::PairShift p = buildL ? pxmeas::MeanPairShiftWithin5(dx, dy, dist) : pxmeas::MeanPairShift(dx, dy);
    // With fewer than two pairs nothing is reported and showPairs is left as it was.
    if (p.pairs < 2) {
        ShowMessage("Too Few Matched Pairs");
        return;
    }
    ShowMessage("shiftX=" + FloatToStr(Rounding(p.shiftX_um, 3)) +
                "µm, shiftY=" + FloatToStr(Rounding(p.shiftY_um, 3)) + "µm, " + IntToStr(p.pairs) + " Matched Pairs");
    if (!buildL) showPairs = true;
}

void TSpotForm::ShiftLeftHalfClick(TObject*) {
    TMainForm& m = *MainForm;
    // A frame one pixel wide has no left half to move.
    if (!m.greenOutBuf || m.sizeX <= 1 || m.sizeY <= 0) return;
    const double sx = pxmeas::ShiftPixels(shiftXum, m.prm[0].X_nm_pix);
    const double sy = pxmeas::ShiftPixels(shiftYum, m.prm[0].Y_nm_pix);
    pxmeas::ShiftLeftHalf(m.greenOutBuf.get(), m.sizeX, m.sizeY, sx, sy, scaleX, scaleY);
    m.FormPaint(this);
}

void TSpotForm::SpotsROIonlyClick(TObject*) {
    TMainForm& m = *MainForm;
    if (!tracksReady) {
        ShowMessage("Trajectories NOT ready");
        return;
    }
    if (!m.dr_rect) {
        ShowMessage("ROI is not selected");
        return;
    }
    const int frames = Frames(*this);
    if (!TablesReady()) {
        ShowMessage("Spot X-Y-Int Data Allocation Error");
        return;
    }
    // The main window's region is in pixels; scaleUm turns it into µm. For example, Left 10 at 0.1
    // gives 1.0 µm.
    const pxmeas::RegionUm r{m.area.Left * scaleUm, m.area.Top * scaleUm, m.area.Right * scaleUm,
                             m.area.Bottom * scaleUm};
    // Only slots that have per-frame arrays can take pieces.
    const int n = std::min(TableCount(*this), TrackSlots());
    const pxmeas::CutRun run = pxmeas::CutToRegion(mSpot.data(), n, frames, r);
    // Each piece keeps the fields of its track and its per-frame values over its own frames.
    struct Saved {
        SPOT rec;
        std::vector<float> g, x, y, red;
    };
    std::vector<Saved> saved;
    saved.reserve(run.pieces.size());
    // Every piece is copied out before any slot is written, because filling slot k can overwrite a
    // track that a later piece still reads from.
    for (const pxmeas::Piece& p : run.pieces) {
        const SPOT& t = mSpot[p.track];
        Saved s{t, {}, {}, {}, {}};
        // A missing array gives zeros of the piece's length, so the four vectors always match
        // p.len.
        auto take = [&](const float* a, std::vector<float>& v) {
            if (a) v.assign(a + p.first, a + p.first + p.len);
            else v.assign(std::size_t(p.len), 0.0f);
        };
        take(t.spInt, s.g);
        take(t.cX, s.x);
        take(t.cY, s.y);
        take(t.redInt, s.red);
        saved.push_back(std::move(s));
    }
    if (run.truncated()) ShowMessage("Too many tacks - Data Truncated");
    // Each slot keeps its own array pointers. Copying the whole record would otherwise leave slot
    // k pointing at the arrays of track p.track, shared with that slot.
    for (std::size_t k = 0; k < saved.size(); ++k) {
        SPOT& slot = mSpot[k];
        float* arrays[4] = {slot.spInt, slot.cX, slot.cY, slot.redInt};
        const pxmeas::Piece& p = run.pieces[k];
        slot = saved[k].rec;
        slot.spInt = arrays[0];
        slot.cX = arrays[1];
        slot.cY = arrays[2];
        slot.redInt = arrays[3];
        slot.first = p.first;
        slot.len = p.len;
        slot.good = slot.closed = true;
        const std::vector<float>* src[4] = {&saved[k].g, &saved[k].x, &saved[k].y, &saved[k].red};
        // Values go back at the piece's own frames. For example, first 12 and len 5 fill frames 12
        // to 16 and leave the rest of the arrays untouched.
        for (int a = 0; a < 4; ++a)
            if (arrays[a]) std::copy(src[a]->begin(), src[a]->end(), arrays[a] + p.first);
        passState.written.Mark(pxlink::WrittenFrames::Main, int(k), p.first, p.first + p.len - 1);
        passState.written.Mark(pxlink::WrittenFrames::Red, int(k), p.first, p.first + p.len - 1);
    }
    // Slots after the last piece keep their old contents but fall outside mSpotNum.
    mSpotNum = int(saved.size());
    ShowMessage(IntToStr(mSpotNum));
    m.FormPaint(this);
    // Measures and distributions are recomputed for the cut table.
    CalcDlatMSD();
    CalcDist(spot.data());
}

void TSpotForm::ShowRMSDverTimeClick(TObject*) {
    const pxmeas::OriginDistance o =
        pxmeas::DistFromOrigin(mSpot.data(), TableCount(*this), Frames(*this), time, averDist);
    if (o.L <= 0) return;   // no closed track of two points: nothing to show
    TAreaForm& a = *AreaForm;
    TMainForm& m = *MainForm;
    a.ShowXYClick(this);
    a.Show();
    // At most kAreaPoints points fit the measurements window.
    const int L = std::min(o.L, kAreaPoints);
    a.data[0][0] = a.data[1][0] = a.data[2][0] = 0;
    const double maxDist = pxmeas::OriginCurves(o, L, a.data[0], a.data[1], a.data[2], a.data[3], a.data[4]);
    TPxgraph& g = *a.Pxgraph;
    g.numOfGraphs = 4;
    // All four curves are shown, but only curve 4 uses the right-hand axis, which counts objects
    // and tops out at data[4][3]+10.
    for (int k = 1; k <= 4; ++k) {
        g.graphAttr[k].show = true;
        g.graphAttr[k].useY1 = k == 4;
    }
    g.graphAttr[1].grType = gtVarVal;
    g.graphAttr[1].varValInd = 2;
    g.graphAttr[2].grType = gtLineDot;
    g.axXlab = "Time (s)";
    g.axY0lab = "Distance from Origin (µm)";
    g.axY1lab = "Number of objects";
    g.firstXaxVal = 0;
    // X runs to the last time point, and Y0 leaves a fifth of headroom: a maxDist of 2.5 gives
    // 3.0.
    g.lastXaxVal = a.data[0][L - 1];
    g.firstY0axVal = 0;
    g.lastY0axVal = 1.2 * maxDist;
    g.firstY1axVal = 0;
    g.lastY1axVal = a.data[4][3] + 10;
    g.tickDistXax = TPxgraph::RoundTickDist(g.lastXaxVal, 7);
    g.tickDistY0ax = TPxgraph::RoundTickDist(g.lastY0axVal, 7);
    g.tickDistY1ax = TPxgraph::RoundTickDist(g.lastY1axVal, 7);
    g.firstXval = 0;
    g.lastXval = L;
    g.OutputCanvas = a.Canvas;
    g.noBigNegative = false;
    // Truncates to three decimals; the extra 0.001 lifts values stored just under a step. For
    // example, 1.2345 gives floor(1234.5012)/1000 = 1.234.
    auto cut3 = [](double v) { return std::floor(v * 1000.001) / 1000; };
    String text = "AverDlat=";
    text += FloatToStr(Rounding(averDist, 3));
    text += "µm2/s,Fitted (RMSD) Dlat=";
    text += FloatToStr(cut3(o.D));
    text += "µm2/s RMSnoise=";
    text += FloatToStr(cut3(o.offset));
    m.step_str = text;
    m.coor_str.assign(1, ' ');   // a single blank
    a.ShowAbsVals->Enabled = false;
    a.ShowSpotInt->Enabled = false;
    a.ShowXY->Checked = false;
    a.ShowIntXY->Checked = false;
    a.recLen = L;
    a.FormPaint(this);
}

void TSpotForm::ShowSpreadAtTimeClick(TObject*) {
    TMainForm& m = *MainForm;
    if (!m.greenOutBuf || m.sizeX <= 0 || m.sizeY <= 0) return;
    // Clears the frame so only the spread shows; the product is taken in size_t so large frames do
    // not overflow int.
    std::fill_n(m.greenOutBuf.get(), std::size_t(m.sizeX) * std::size_t(m.sizeY), WORD(0));
    const double nm = m.prm[0].X_nm_pix;
    // Pixels per µm: 100 nm/pixel gives 10. A scale of 1 nm/pixel or less falls back to 1.
    const double s = nm > 1 ? 1000 / nm : 1;
    pxmeas::SpreadMap(mSpot.data(), TableCount(*this), Frames(*this), m.frNum, s, m.greenOutBuf.get(), m.sizeX,
                      m.sizeY);
    m.FormPaint(this);
}
