// Overlays of the analysis windows' results over the image: hand-drawn tracks, the spot map, the
// tracks and detected spots of the tracking window, the crosses of the detection window, the two
// blinking marks on the window canvas, and the commands of the menu that colours them.
#include <algorithm>
#include <cmath>
#include <random>

#include "PxgraphClass.h"
#include "detect.h"
#include "main.h"
#include "measures/Drift.h"
#include "spot.h"
#include "tracking.h"

namespace {

constexpr TColor kRed = static_cast<TColor>(0x0000FF);
constexpr TColor kGreen = static_cast<TColor>(0x00FF00);
constexpr TColor kYellow = static_cast<TColor>(0x00FFFF);

// Truncation toward zero of a screen coordinate; NaN and values beyond any screen stay harmless.
int Trunc(double v) { return std::isnan(v) ? -1'000'000'000 : SaturatingTrunc(v, -1'000'000'000, 1'000'000'000); }

// Pixels per µm for a pixel width in nm; 0 for a header without a pixel width.
float PixPerUm(float nmPerPixel) { return nmPerPixel > 0 ? static_cast<float>(1000.0 / nmPerPixel) : 0.0f; }

std::minstd_rand& RainbowDice() {
    static std::minstd_rand dice(std::random_device{}());
    return dice;
}

// A light colour whose three channels each lie in 150..249.
TColor RainbowColor() {
    auto& d = RainbowDice();
    const int r = 150 + static_cast<int>(d() % 100), g = 150 + static_cast<int>(d() % 100),
              b = 150 + static_cast<int>(d() % 100);
    return static_cast<TColor>(r | g << 8 | b << 16);
}

}   // namespace

// ---- colour menu ----

void TMainForm::WhiteClick(TObject* Sender) { ChooseTrackColor(White, clWhite, Sender); }
void TMainForm::RedClick(TObject* Sender) { ChooseTrackColor(Red, kRed, Sender); }
void TMainForm::BlackClick(TObject* Sender) { ChooseTrackColor(Black, clBlack, Sender); }
void TMainForm::YellowClick(TObject* Sender) { ChooseTrackColor(Yellow, kYellow, Sender); }

void TMainForm::ChooseTrackColor(TMenuItem* item, TColor color, TObject* Sender) {
    trackColor = color;
    item->Checked = true;
    FormPaint(Sender);
}

void TMainForm::RainbowClick(TObject* Sender) {
    Rainbow->Checked = true;
    FormPaint(Sender);
}

void TMainForm::TrackCircleClick(TObject*) { TrackCircle->Checked = !TrackCircle->Checked; }

// ---- overlays on the bitmap ----

// Objects followed by hand: a segment between the points of consecutive frames, small circles at both.
void TMainForm::DrawTracks(TBitmap* bmp) {
    const float nmX = prm[0].X_nm_pix, nmY = prm[0].Y_nm_pix;
    if (!TrackForm || !(nmX > 0) || !(nmY > 0)) return;
    TCanvas* c = bmp->Canvas;
    c->Pen->Mode = pmCopy;
    c->Brush->Style = bsClear;
    const int objects = std::min(TrackForm->numOfObjects, static_cast<int>(TrackForm->obj.size()));
    const int lastFrame = std::min(TrackForm->lastFrame, maxFrNum - 1);   // per-frame arrays hold the record
    for (int i = 0; i < objects; ++i) {
        const OBJ& o = TrackForm->obj[i];
        if (!o.x || !o.y) continue;
        c->Pen->Color = o.color;
        for (int f = 1; f <= lastFrame; ++f) {
            // image pixels from positions in nm
            const int x1 = Trunc(o.x[f - 1] / nmX), y1 = Trunc(o.y[f - 1] / nmY);
            const int x2 = Trunc(o.x[f] / nmX), y2 = Trunc(o.y[f] / nmY);
            if (x1 <= 0 || y1 <= 0 || x2 <= 0 || y2 <= 0) continue;
            const TPoint p1(x1 * zoom - shX, y1 * zoom - shY), p2(x2 * zoom - shX, y2 * zoom - shY);
            if (o.active) c->Pen->Width = 2;
            c->MoveTo(p1.x, p1.y);
            c->LineTo(p2.x, p2.y);
            c->Pen->Width = 1;
            c->Ellipse(p1.x - 3, p1.y - 3, p1.x + 4, p1.y + 4);
            c->Ellipse(p2.x - 3, p2.y - 3, p2.x + 4, p2.y + 4);
        }
    }
    c->Pen->Width = 1;
}

// One pixel per entry of the tracking window's spot map.
void TMainForm::DrawSpotMap(TBitmap* bmp) {
    if (!SpotForm) return;
    const float s0 = PixPerUm(prm[0].X_nm_pix);
    const int n = std::clamp(SpotForm->spotsInMap, 0, static_cast<int>(SpotForm->dot.size()));
    TCanvas* c = bmp->Canvas;
    for (int d = 0; d < n; ++d) {
        const DOT& e = SpotForm->dot[d];
        const int x = Trunc((e.absX * static_cast<double>(s0) + 0.5) * zoom - shX);
        const int y = Trunc((e.absY * static_cast<double>(s0) + 0.5) * zoom - shY);
        c->Pixels[x][y] = trackColor;
    }
}

// The tracking window's closed tracks through the centres of their pixels: all of them in full with
// "Show Tracks", else ("Tracks in Time") those not ended before the current frame, up to it.
void TMainForm::DrawSpotTracks(TBitmap* bmp) {
    if (!SpotForm) return;
    TCanvas* c = bmp->Canvas;
    c->Pen->Mode = pmCopy;
    c->Brush->Style = bsClear;
    c->Pen->Color = trackColor;
    c->Pen->Width = ThinTracks->Checked ? 1 : zoom / 5 + 1;
    c->Font->Color = trackColor;
    const int h = zoom / 2;
    const bool all = SpotForm->ShowTracks->Checked;
    const int last = all ? 10 * maxFrNum : frNum;
    const float s0 = PixPerUm(prm[0].X_nm_pix);
    const float fz = static_cast<float>(zoom);
    const int frameEnd = std::min(maxFrNum, kMaxTimes);   // per-frame arrays hold the record's frames
    const int tracks = std::min(SpotForm->mSpotNum, static_cast<int>(SpotForm->mSpot.size()));
    auto at = [&](const SPOT& t, int f) {
        return TPoint(Trunc(t.cX[f] * s0 * fz - static_cast<float>(shX) + static_cast<float>(h)),
                      Trunc(t.cY[f] * s0 * fz - static_cast<float>(shY) + static_cast<float>(h)));
    };
    for (int i = 0; i < tracks; ++i) {
        const SPOT& t = SpotForm->mSpot[i];
        if (!t.closed) continue;
        if (t.first + t.len < last && !all) continue;
        const int end = std::min(t.first + t.len, frameEnd);
        if (!t.cX || !t.cY || t.first < 0 || t.first >= end) continue;
        if (Rainbow->Checked) c->Pen->Color = RainbowColor();
        const TPoint q = at(t, t.first);
        if (SpotForm->TrackNumbers->Checked && frNum > t.first) c->TextOut(q.x, q.y, IntToStr(i));
        if (SpotForm->TwoColorTracks->Checked && i > SpotForm->mSpotNum / 2) c->Pen->Color = kYellow;
        c->MoveTo(q.x, q.y);
        for (int f = t.first; f < end && f <= last; ++f) {
            const TPoint p = at(t, f);
            c->LineTo(p.x, p.y);
            if (zoom > 2 && f < last && TrackCircle->Checked)
                c->Ellipse(p.x - profWidth / 2, p.y - profWidth / 2, p.x + profWidth / 2, p.y + profWidth / 2);
        }
    }
    c->Pen->Width = 1;
}

// Spots linked by the detection pass before any tracking: a square each, the green-red pairs with
// their offsets and statistics, and circles at the red spots.
void TMainForm::DrawDetectedSpots(TBitmap* bmp) {
    if (!SpotForm) return;
    TCanvas* c = bmp->Canvas;
    const int z = zoom;
    c->Pen->Mode = pmCopy;
    c->Pen->Color = trackColor;
    c->Pen->Width = 1;
    c->Font->Size = 10;
    const bool pairs = SpotForm->showPairs;
    const bool buildL = IsBuildL();
    const int spots = std::min(SpotForm->mSpotNum, static_cast<int>(SpotForm->mSpot.size()));
    const int redSpots = std::clamp(SpotForm->redSpotNum, 0, static_cast<int>(SpotForm->redSpot.size()));
    auto square = [&](int cx, int cy) { c->Rectangle(cx - 3 * z, cy - 3 * z, cx + 4 * z, cy + 4 * z); };
    for (int i = 0; i < spots; ++i) {
        const SPOT& sp = SpotForm->mSpot[i];
        if (sp.closed) continue;
        const int cx = sp.x * z - shX, cy = sp.y * z - shY;
        if (buildL) {
            // The partner is the red spot redInd, where "Current Spots" stores it in this build;
            // an index outside the red table counts as none.
            if (sp.redInd >= 0 && sp.redInd < redSpots) {
                const SPOT& partner = SpotForm->redSpot[sp.redInd];
                c->Font->Color = clWhite;
                c->TextOut(cx + 5 * z, cy + 4 * z, IntToStr(sp.redInd));
                if (sp.dist > 0.5f) continue;
                c->Pen->Color = kRed;
                c->MoveTo(cx, cy);
                c->LineTo(Trunc(cx + 10.0 * z * (sp.absX - partner.absX)),
                          Trunc(cy + 10.0 * z * (sp.absY - partner.absY)));
                c->Pen->Color = trackColor;
                square(cx, cy);
            } else {
                c->Font->Color = kRed;
                c->TextOut(cx + 5 * z, cy + 4 * z, IntToStr(i));
                c->Pen->Color = kRed;
                square(cx, cy);
                c->Pen->Color = trackColor;
            }
            continue;
        }
        if (pairs) {
            const pxmeas::PairOffsetNm o = pxmeas::PairOffsetOnImage(sp.dX, sp.dY);
            if (!o.shown) continue;
            c->Font->Color = kGreen;
            c->TextOut(cx + 5 * z, cy + 4 * z - 8, IntToStr(o.dX_nm));
            c->Font->Color = kYellow;
            c->TextOut(cx + 5 * z, cy + 4 * z + 8, IntToStr(o.dY_nm));
            c->Pen->Color = kRed;
            c->Pen->Width = 2;
            c->MoveTo(cx, cy);
            c->LineTo(cx - o.dX_nm * z, cy - o.dY_nm * z);
            c->Pen->Color = trackColor;
            c->Pen->Width = 1;
        }
        square(cx, cy);
    }
    const pxmeas::PairOffsetStats p =
        !buildL && pairs ? pxmeas::PairOffsetMeans(SpotForm->mSpot.data(), spots) : pxmeas::PairOffsetStats{};
    if (p.pairs > 2) {
        auto nm = [](double v) { return FloatToStr(TPxgraph::Rounding(v, 1)); };
        SpotForm->StatBar->Panels->Items[0]->Text =
            "|dXabs|=" + nm(p.meanAbsX_nm) + "nm, |dYabs|=" + nm(p.meanAbsY_nm) + "nm, " + "dXav=" + nm(p.meanX_nm) +
            "nm, dYav=" + nm(p.meanY_nm) + "nm, " + IntToStr(p.pairs) + " pairs";
    }
    // Red spots of the current red frame, positions in µm.
    const float s = PixPerUm(prm[std::clamp(frNum, 0, kRecordSlots - 1)].X_nm_pix);
    c->Pen->Color = kRed;
    for (int r = 0; r < redSpots; ++r) {
        const SPOT& rs = SpotForm->redSpot[r];
        const int cx = Trunc(rs.absX * s) * z - shX, cy = Trunc(rs.absY * s) * z - shY;
        c->Ellipse(cx - 3 * z, cy - 3 * z, cx + 4 * z, cy + 4 * z);
    }
}

// The detection window's spots as crosses with a gap, shown up to the spot's drop (and, with
// "Show P-test", only from its rise on).
void TMainForm::DrawCrosses(TBitmap* bmp) {
    if (!DetectForm || !DetectForm->show_spots || !DetectForm->obj) return;
    TCanvas* c = bmp->Canvas;
    const int z = zoom;
    c->Pen->Mode = pmCopy;
    c->Pen->Width = z;
    c->Pen->Color = trackColor;
    const float frameMs = static_cast<float>(prm[std::clamp(frNum, 0, kRecordSlots - 1)].frTimeMs);
    const bool ptest = DetectForm->ShowPtest->Checked;
    for (int i = 0; i < DetectForm->collected_spots; ++i) {
        const PIX& o = DetectForm->obj[i];
        if (!o.good || !o.aboveThr) continue;
        if (frameMs > o.dr_tm * 1000.0f) continue;
        if (ptest && o.rs_tm * 1000.0f > frameMs) continue;
        const int cx = o.x * z - shX + z / 2, cy = o.y * z - shY + z / 2;
        c->MoveTo(cx - 7 * z, cy);
        c->LineTo(cx - 3 * z, cy);
        c->MoveTo(cx + 3 * z, cy);
        c->LineTo(cx + 7 * z, cy);
        c->MoveTo(cx, cy - 7 * z);
        c->LineTo(cx, cy - 3 * z);
        c->MoveTo(cx, cy + 3 * z);
        c->LineTo(cx, cy + 7 * z);
    }
    c->Pen->Width = 1;
}

// ---- blinking marks on the window canvas (gone at the next repaint) ----

// Track ind of the tracking window, black and white in turn from call to call.
void TMainForm::DrawCurrentTrack(int ind) {
    if (!SpotForm) return;
    const int tracks = std::min(SpotForm->mSpotNum, static_cast<int>(SpotForm->mSpot.size()));
    if (ind < 0 || ind >= tracks) return;
    const SPOT& t = SpotForm->mSpot[ind];
    const int end = std::min(t.first + t.len, std::min(maxFrNum, kMaxTimes));
    if (!t.cX || !t.cY || t.first < 0 || t.first >= end) return;
    TCanvas* c = Canvas;
    c->Pen->Mode = pmCopy;
    c->Brush->Style = bsClear;
    c->Pen->Width = ThinTracks->Checked ? 1 : zoom / 3 + 1;
    c->Pen->Color = trackBlinkWhite ? clWhite : clBlack;
    trackBlinkWhite = !trackBlinkWhite;
    const float s0 = PixPerUm(prm[0].X_nm_pix);
    const float fz = static_cast<float>(zoom);
    const float h = static_cast<float>(zoom / 2);
    const float hLine = IsBuildL() ? 0.0f : h;   // Pixolan23-L: the lines go to the pixels' corners
    c->MoveTo(Trunc(t.cX[t.first] * s0 * fz - static_cast<float>(shX) + h),
              Trunc(t.cY[t.first] * s0 * fz - static_cast<float>(shY) + h));
    const int r = zoom / 3;
    for (int j = t.first; j < end; ++j) {
        const int x = Trunc(t.cX[j] * s0 * fz - static_cast<float>(shX) + hLine);
        const int y = Trunc(t.cY[j] * s0 * fz - static_cast<float>(shY) + hLine);
        c->LineTo(x, y);
        if (zoom > 2 && TrackCircle->Checked) c->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
    }
    c->Pen->Width = 1;
}

// Four filled arrows pointing at image pixel (x, y), black and white in turn from call to call.
void TMainForm::DrawCross(int x, int y) {
    TCanvas* c = Canvas;
    const int z = zoom, h = zoom / 2;
    const int sx = x * z - shX + h, sy = y * z - shY + h;   // pixel centre
    c->Pen->Mode = pmCopy;
    c->Brush->Style = bsSolid;
    const TColor col = crossBlinkWhite ? clWhite : clBlack;
    crossBlinkWhite = !crossBlinkWhite;
    c->Brush->Color = col;
    c->Pen->Color = col;
    const TPoint arrows[4][3] = {
        {{sx - 3 * z, sy}, {sx - 7 * z, sy - z}, {sx - 7 * z, sy + z}},
        {{sx + 3 * z, sy}, {sx + 7 * z, sy - z}, {sx + 7 * z, sy + z}},
        {{sx, sy + 3 * z}, {sx + z, sy + 7 * z}, {sx - z, sy + 7 * z}},
        {{sx, sy - 3 * z}, {sx + z, sy - 7 * z}, {sx - z, sy - 7 * z}},
    };
    for (const auto& a : arrows) c->Polygon(a, 3);
    c->Brush->Style = bsClear;
}

void TMainForm::CrossTimerTimer(TObject*) {
    if (spotOpen) DrawCurrentTrack(SpotForm->curObj);
    else DrawCross(crossX, crossY);
}
