// The main window's region statistics, its spot and bead models and the hand-over of Carea to the
// measurements window. The numerical work is in measures/Region and fitting/.
#include <algorithm>
#include <cmath>
#include <vector>

#include "PxgraphClass.h"
#include "SysUtils.h"
#include "area.h"
#include "fitting/Beads.h"
#include "fitting/SpotMaps.h"
#include "main.h"
#include "measures/Region.h"
#include "spot.h"

namespace {

// Copies the rectangle r (inside the frame) of a frame with row length sizeX into a w x h buffer.
std::vector<WORD> CopyRect(const WORD* frame, int sizeX, const TRect& r) {
    // The right and bottom edges are exclusive, so r = (10, 20, 14, 23) gives w = 4 and h = 3.
    // Rows are copied one at a time because the source row stride is sizeX and the destination
    // stride is w.
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    std::vector<WORD> out(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(frame + static_cast<std::size_t>(r.Top + y) * sizeX + r.Left, w,
                    out.data() + static_cast<std::size_t>(y) * w);
    return out;
}

// Stored frame with the current frame's geometry, else null.
template <class Buffer>   // the stored frames of either channel
const WORD* FrameOfSize(const Buffer& buf, const PRM& p, int sizeX, int sizeY) {
    // A frame is returned only when its buffer exists, its header's geometry is valid and matches
    // sizeX x sizeY, and frSize covers that many pixels. Otherwise the caller gets null.
    if (!buf) return nullptr;
    const pxv::FrameGeometry g = pxv::FrameGeometryOf(p);
    if (!g.ok() || g.sizeX != sizeX || g.sizeY != sizeY || p.frSize < sizeX * sizeY) return nullptr;
    return buf.get();
}

}   // namespace

double TMainForm::Rounding(double val, int digits) { return TPxgraph::Rounding(val, digits); }

double TMainForm::AroundArea(int bX, int eX, int bY, int eY, int xx, int yy) {
    return pxregion::AroundArea(greenOutBuf.get(), sizeX, sizeY, bX, eX, bY, eY, xx, yy, noZeroPix);
}

void TMainForm::Area() {
    // spAmp is reset here, so row 3 of Carea holds 0 unless spot density or the red mean replaces
    // it further down.
    area = pxregion::Normalised(area);
    spAmp = 0;
    const int left = area.Left, top = area.Top, right = area.Right, bottom = area.Bottom;
    // If the region is empty or reaches past the zoomed frame, the method returns before changing
    // the status bar or Carea.
    if (!(right < sizeX * zoom && bottom < sizeY * zoom && left != right && top != bottom)) return;
    // Reads stay inside the frame: a region reaching beyond it is measured over its part inside.
    const TRect in = pxregion::ClipToFrame(area, sizeX, sizeY);
    if (pxregion::IsEmpty(in) || !greenOutBuf) return;

    // f is only used to index prm. The Carea writes use frNum itself and are guarded separately
    // further down.
    const int f = std::clamp(frNum, 0, kRecordSlots - 1);
    // The mask is used only when its pixel count equals the current frame's, so the two line up
    // pixel for pixel.
    const bool useMask = BooleanMask->Checked && maskLoaded && maskBuf && maskSize == sizeX * sizeY;
    const bool showRedMean = UnloadRed->Enabled && !FirstRedFrameOnly->Checked;
    const bool redSameSize = redOutBuf && redXYsz == sizeXY && redXsz == sizeX;
    const pxregion::RegionSums sums =
        pxregion::SumRegion(greenOutBuf.get(), showRedMean && redSameSize ? redOutBuf.get() : nullptr,
                            useMask ? maskBuf.get() : nullptr, sizeX, sizeY, in, noZeroPix);
    const int ww = right - left, hh = bottom - top;
    const int pixNum = sums.pixNum;
    // Means are per counted pixel, and a region with no counted pixels gives 0 instead of dividing
    // by zero. For example, greenSum 5000 over 100 pixels gives 50 c/p.
    const double countsPerPix = pixNum > 0 ? static_cast<double>(sums.greenSum) / pixNum : 0.0;
    const double redMean = pixNum > 0 ? static_cast<double>(sums.redSum) / pixNum : 0.0;
    // The surrounding box extends one region width and height beyond each side. For left 10 and
    // right 20, ww = 10, so X runs from 0 to 30. relativeInt is the region mean minus the value
    // returned for that box.
    const double relativeInt = countsPerPix - AroundArea(left - ww, right + ww, top - hh, bottom + hh, ww, hh);

    // The tracking window's spot intensity of this frame goes into row 6 before the reset.
    const double spotIntensity = averSpotInt;
    spotsNum = 0;
    averSpotInt = 0;
    interSpotDist = 0;
    // For 100 nm pixels and 400 counted pixels, 100 * 100 * 400 * 1e-6 = 4 µm².
    const double areaSize = prm[f].X_nm_pix * static_cast<double>(prm[f].Y_nm_pix) * pixNum * 1e-6;   // µm²

    const int cw = in.Right - in.Left, ch = in.Bottom - in.Top;
    float maxFit = 0;
    float greenX = 0, greenY = 0, redX = 0, redY = 0;   // nm
    const bool redFit = redLoaded && doRed && sizeXY == redXYsz && redOutBuf && redXsz == sizeX;
    // The fit runs only when the clipped region is over 12 pixels on each side and under 10000
    // pixels. Otherwise the positions stay 0 and the position panel stays empty.
    if (cw > 12 && ch > 12 && cw * ch < 10000) {
        std::vector<WORD> roi = CopyRect(greenOutBuf.get(), sizeX, in);
        float x = 0, y = 0;
        maxFit = GaussFit(cw, ch, roi.data(), &x, &y);
        greenX = x * prm[f].X_nm_pix;
        greenY = y * prm[f].Y_nm_pix;
        if (redFit) {
            roi = CopyRect(redOutBuf.get(), sizeX, in);
            x = y = 0;
            // When red is fitted, maxFit is overwritten, so the Q shown on the status bar comes
            // from the red fit.
            maxFit = GaussFit(cw, ch, roi.data(), &x, &y);
            // The red pixel size comes from red header 0 when only the first red frame is used,
            // else from frame f. The index is clamped to the loaded red frames, which gives 0 when
            // there are none.
            const PRM& rp = redPrm[std::clamp(FirstRedFrameOnly->Checked ? 0 : f, 0, std::max(maxRedNum - 1, 0))];
            redX = x * rp.X_nm_pix;
            redY = y * rp.Y_nm_pix;
        }
    }

    const bool trackBead = AreaForm && AreaForm->TrackBead->Checked;
    float beadW = 0, beadH = 0;   // nm
    // Bead edges are searched only in regions over 55 pixels on each side and under 25000 pixels.
    // Otherwise beadW and beadH stay 0.
    if (trackBead && cw > 55 && ch > 55 && cw * ch < 25000) {
        std::vector<WORD> roi = CopyRect(greenOutBuf.get(), sizeX, in);
        FindBeadXY(roi.data(), cw, ch);
        beadW = (beadX1 - beadX0) * prm[f].X_nm_pix;
        beadH = (beadY1 - beadY0) * prm[f].Y_nm_pix;
    }

    auto r1 = [](double v) { return FloatToStr(Rounding(v, 1)); };
    String text = "Left=" + IntToStr(left) + ", Width=" + IntToStr(ww) + ", Top=" + IntToStr(top) +
                  ", Height=" + IntToStr(hh) + " (" + IntToStr(pixNum) + " pixels, " + r1(areaSize) + " µm2) " +
                  r1(countsPerPix) + " c/p (" + r1(relativeInt) + " rel c/p)";
    if (showRedMean) text += "(RED " + r1(redMean) + "c/p)";
    StatStBar->Panels->Items[0]->Text = text;
    String pos;
    // The position panel is filled only when the fit gave a positive coordinate. Q is truncated to
    // two decimals, so 0.987 shows as 0.98.
    if (greenX > 0 || greenY > 0)
        pos = "x=" + IntToStr(static_cast<int>(greenX)) + "nm, y=" + IntToStr(static_cast<int>(greenY)) +
              "nm, FWHM=" + IntToStr(static_cast<int>(curFWHMnm)) +
              "nm, Q=" + FloatToStr(std::trunc(static_cast<double>(maxFit) * 100) / 100);
    StatStBar->Panels->Items[1]->Text = pos;

    // Only frames 0 to 9998 are stored in Carea.
    if (frNum < 0 || frNum >= 9999) return;
    Carea[1][frNum] = static_cast<float>(countsPerPix);
    Carea[2][frNum] = static_cast<float>(relativeInt);
    Carea[3][frNum] = static_cast<float>(spAmp);
    // Row 3 is filled by precedence: spAmp first, then spots per µm² while spotting, then the red
    // mean when it is shown.
    if (spoting && SpotForm)
        Carea[3][frNum] = areaSize > 0 ? static_cast<float>(SpotForm->numOFspots / areaSize) : 0.0f;
    if (showRedMean) Carea[3][frNum] = static_cast<float>(redMean);
    // With bead tracking, rows 4 and 5 hold the bead size in nm. Otherwise they hold the green
    // position in µm, so 2500 nm is stored as 2.5.
    Carea[4][frNum] = trackBead ? beadW : greenX * 0.001f;
    Carea[5][frNum] = trackBead ? beadH : greenY * 0.001f;
    Carea[6][frNum] = static_cast<float>(spotIntensity);
    Carea[7][frNum] = static_cast<float>(addPrm[frNum].stageXnm);
    Carea[8][frNum] = static_cast<float>(addPrm[frNum].stageYnm);
    Carea[9][frNum] = static_cast<float>(addPrm[frNum].focusZnm);
    // Rows 7 and 8 hold the stage position unless red was fitted, in which case they take the red
    // position in µm.
    if (redFit) {
        Carea[7][frNum] = redX * 0.001f;
        Carea[8][frNum] = redY * 0.001f;
    }
    // With SummurySpot checked, row 2 holds the centred spot's FWHM in place of the relative
    // intensity.
    if (SummurySpot->Checked) Carea[2][frNum] = FitGaussArea();
}

void TMainForm::IntensityOverTime() {
    if (!fileLoaded || !greenOutBuf) return;
    pxregion::TimeCourseSettings s;
    s.sizeX = sizeX;
    s.sizeY = sizeY;
    s.roi = area;
    s.noZeroPix = noZeroPix;
    s.current = greenOutBuf.get();
    if (maskLoaded && BooleanMask->Checked && maskBuf && maskSize == sizeXY) s.mask = maskBuf.get();
    // The frame count is clamped to the record slots, so the frame lambda below is never asked for
    // an index past greenBuf.
    const int nGreen = std::clamp(maxFrNum, 0, kRecordSlots);
    // Stored frames whose geometry differs from the current frame come back null.
    auto green = [&](int i) { return FrameOfSize(greenBuf[i], StoredHeader(i), sizeX, sizeY); };
    // The green time course fills rows 1 and 2. If it fails, the red pass is skipped and rows 3
    // and 4 are left as they were.
    if (!pxregion::RegionTimeCourse(green, nGreen, s, true, true, Carea[1], Carea[2])) return;
    if (redLoaded && !FirstRedFrameOnly->Checked) {
        const int nRed = std::clamp(maxRedNum, 0, kRecordSlots);
        auto red = [&](int i) { return FrameOfSize(redBuf[i], redPrm[i], sizeX, sizeY); };
        pxregion::RegionTimeCourse(red, nRed, s, false, false, Carea[3], Carea[4]);
    }
}

void TMainForm::ShowArea() {
    // The selection is cleared before SetData. The window is only brought forward when it is
    // already open; the first call shows it and sets area_open.
    AreaForm->firstSelected = 0;
    AreaForm->lastSelected = 0;
    AreaForm->SetData();
    if (area_open) {
        AreaForm->BringToFront();
        AreaForm->FormPaint(this);
    } else {
        AreaForm->Show();
        area_open = true;
    }
}

float TMainForm::FitGaussArea() {
    if (!greenOutBuf || !floatBuf || sizeX <= 0 || sizeY <= 0) return 0;
    return pxfit::CentredSpotFwhmNm(greenOutBuf.get(), sizeX, sizeY,
                                    prm[std::clamp(frNum, 0, kRecordSlots - 1)].X_nm_pix, floatBuf.get());
}

void TMainForm::ConvToSqDevImClick(TObject*) {
    if (!greenOutBuf || !floatBuf) return;
    Cursor = crHourGlass;
    // SetMask13 fills mask13 from the same fit settings before the particle map is built.
    SetMask13();
    const pxfit::FitSettings fs = GaussFitSettings();
    pxfit::ParticleMap(greenOutBuf.get(), sizeX, sizeY, pxfit::SigmaPx(fs.fwhmNm, fs.nmPerPixel), floatBuf.get());
    Cursor = crDefault;
    FormResize(this);
}

void TMainForm::BuildAveragedSpot() {
    if (!greenOutBuf || !SpotForm) return;
    // For 100 nm pixels this is 10 pixels per µm. A zero pixel size makes scl infinite, and the
    // isfinite test then stops the loop before any centre is added.
    const double scl = 1000.0 / prm[0].X_nm_pix;   // pixels per µm
    std::vector<std::pair<int, int>> centres;
    const TSpotForm& sp = *SpotForm;
    // The count is bounded by the vector size, so an mSpotNum larger than mSpot cannot index past
    // it.
    const int n = std::min<int>(sp.mSpotNum, static_cast<int>(sp.mSpot.size()));
    for (int i = 0; i < n && std::isfinite(scl); ++i) {
        const SPOT& t = sp.mSpot[i];
        // A track is skipped when it is not closed, has no coordinate arrays, or does not cover
        // the current frame.
        if (!t.closed || !t.cX || !t.cY || frNum < t.first || frNum >= t.first + t.len || frNum >= maxFrNum) continue;
        const double x = t.cX[frNum] * scl, y = t.cY[frNum] * scl;
        // Coordinates of 1e9 pixels or more, and NaN (which fails both comparisons), are dropped
        // before the int conversion.
        if (!(std::abs(x) < 1e9 && std::abs(y) < 1e9)) continue;
        centres.emplace_back(static_cast<int>(x), static_cast<int>(y));
    }
    pxfit::AveragedSpot(greenOutBuf.get(), sizeX, sizeY, centres);
}

void TMainForm::FindBeadXY(WORD* data, int szX, int szY) {
    // fitLen is stored in a member because FindMaxSlopes reads the same value later.
    fitLen = 7;
    const pxfit::BeadEdges b = pxfit::FindBeadXY(data, szX, szY, profWidth, fitLen);
    beadX0 = b.x0;
    beadX1 = b.x1;
    beadY0 = b.y0;
    beadY1 = b.y1;
    beadCX = b.cx;
    beadCY = b.cy;
    // The caption shows the bead edges' span in pixels, truncated to two decimals.
    Caption = "bdWidth=" + FloatToStr(std::trunc((beadX1 - beadX0) * 100.0) * 0.01) +
              ", bdHeight=" + FloatToStr(std::trunc((beadY1 - beadY0) * 100.0) * 0.01);
}

void TMainForm::ZoomProfile(float* data, int len) { pxfit::ZoomProfile(data, len); }

void TMainForm::FindMaxSlopes(float* data, int len, float level, float* pos0, float* pos1) {
    pxfit::FindMaxSlopes(data, len, fitLen, level, pos0, pos1);
}

void TMainForm::LinReg(float* x, float* y, int len, float* offset, float* slope) {
    pxfit::LinReg(x, y, len, offset, slope);
}

void TMainForm::SetMask13() {
    const pxfit::FitSettings fs = GaussFitSettings();
    // Scaling13 reads mask13, so SetMask13 must run before it.
    pxfit::SetMask13(pxfit::SigmaPx(fs.fwhmNm, fs.nmPerPixel), mask13);
}

float TMainForm::Scaling13(float* data) { return pxfit::Scaling13(data, mask13); }

void TMainForm::MakeBeadMask(int szX, int szY, int rad) { beadMask = pxfit::MakeBeadMask(szX, szY, rad); }

void TMainForm::CreateRingMask(int szX, int szY, float centX, float centY, float diam, float* data) {
    pxfit::CreateRingMask(szX, szY, centX, centY, diam, data);
}

float TMainForm::FindRingXYZ(int szX, int szY, WORD* data, float* x, float* y) {
    return pxfit::FindRingXYZ(szX, szY, data, x, y);
}

double TMainForm::GaussRand() { return pxfit::GaussRand(Random); }

void TMainForm::SpotGen(int numF) {
    // Spots are generated only into an existing green buffer with a non-zero frame size.
    if (greenOutBuf && sizeX > 0 && sizeY > 0) pxfit::SpotGen(greenOutBuf.get(), sizeX, sizeY, numF, Random);
}

void TMainForm::ScaleToBackground(int size, float* buf) { pxfit::ScaleToBackground(size, buf); }
