// The detection and tracking passes of the tracking window and its current-frame commands: menus,
// flags, messages and the frame loop stay here; linking, the tracking step and the fits are in
// linking/ and fitting/, the box mean in detection/, nearest spots and green-red pairs in
// measures/Nearest and measures/Drift, which these methods call on the window's tables.
#include <algorithm>
#include <span>

#include "batch/PassMessages.h"
#include "main.h"
#include "measures/Drift.h"
#include "measures/Nearest.h"
#include "spot.h"

namespace {

constexpr int kMapSpots = 199999;   // entries of the spot map in use at most

// Centre of the spot at whole pixel (x, y) of a frame, pixels: the fitted centre, or (x, y) when the
// fit found nothing or its 13 x 13 window would leave the frame.
struct SpotCentre {
    float x = 0, y = 0;
};
SpotCentre FitCentrePx(const WORD* frame, int w, int h, int x, int y, const pxfit::FitSettings& s, double& spAmp) {
    const pxfit::FitResult r = pxfit::FitSpotInFrame(frame, w, h, x, y, s);
    if (r.spAmpSet) spAmp = r.spAmp;
    if (r.fitted()) return {r.x, r.y};
    return {static_cast<float>(x), static_cast<float>(y)};
}

}   // namespace

// ---- state and helpers ----

bool TSpotForm::PassRunning() const { return MainForm->playing && (MainForm->spoting || MainForm->trackSpots); }

pxlink::TrackTable<SPOT> TSpotForm::TrackTableView() {
    return {mSpot.data(), TablesReady() ? TrackSlots() : 0, maxFrNum, mSpotNum, numOfClosed};
}

pxlink::TrackingSettings TSpotForm::TrackingSettingsNow() const {
    pxlink::TrackingSettings s;
    s.maxRad = maxRad;
    s.minTrackLen = minTrackLen;
    s.clustThr = clustThr;
    s.scaleUm = scaleUm;
    s.extended = ExtendedTracking->Checked;
    s.subtractBkgr = SubtractBkgr->Checked;
    s.noZeroPix = MainForm->noZeroPix;
    s.fit = MainForm->GaussFitSettings();
    return s;
}

void TSpotForm::PassAbandoned() {
    MainForm->spoting = false;
    MainForm->trackSpots = false;
    mSpotNum = numOfClosed = 0;
    tracksReady = lagTimesMeasured = false;
    Tracking->Enabled = false;
    Settings->Enabled = true;
}

// ---- detection pass ----

bool TSpotForm::RefusedScale() {
    if (!MainForm->scaleRefused) return false;
    ShowMessage(kNoTrackingScale);
    return true;
}

void TSpotForm::DetectClick(TObject* Sender) {
    if (MainForm->playing) return;   // no pass inside a running frame loop
    if (RefusedScale()) return;
    if (!MapsReady()) return;
    SavePXIfile->Enabled = false;
    SaveXYInt->Enabled = false;
    Settings->Enabled = false;
    tracksReady = lagTimesMeasured = false;
    MainForm->spoting = true;
    MainForm->trackSpots = false;
    showDlat = false;
    LinkTracks->Enabled = false;
    LinkTracksL->Enabled = false;
    Detect->Enabled = false;
    Tracking->Enabled = false;
    numOfClosed = 0;
    MainForm->CrossTimer->Enabled = false;
    spotsInMap = 0;
    diffMapReady = false;
    if (TablesReady()) pxlink::BeginDetection(passState, TrackTableView());

    detectionEnded = false;
    MainForm->PlayClick(Sender);
    if (MainForm->spoting) {
        // No loop ran (no record): the pass ends on no frame.
        MainForm->spoting = false;
        ShowRes();
    }
    // Closed while the loop ran: the per-frame arrays are released, nothing is left to finish.
    if (!detectionEnded || !TablesReady()) {
        PassAbandoned();
        return;
    }
    pxlink::EndDetection(passState, TrackTableView(), minTrackLen);
    StatBar->Panels->Items[0]->Text = IntToStr(numOfClosed) + " completed tracks";
}

void TSpotForm::SpotterFox() { LinkCurrentFrame(); }
void TSpotForm::Spotter() { LinkCurrentFrame(); }

void TSpotForm::LinkCurrentFrame() {
    const int f = MainForm->frNum;
    if (!TablesReady() || !curMap || !spMap || f < 0 || f >= maxFrNum) return;
    time[f] = static_cast<float>(MainForm->prm[f].frTimeMs * 0.001);
    sizeX = MainForm->sizeX;
    sizeY = MainForm->sizeY;
    // A frame too small for detection links no spot (the table keeps an earlier frame's spots).
    const int found = DetectGaussSpots(0, sizeX, 0, sizeY, MainForm->greenOutBuf.get());
    const int spots = found < 0 ? 0 : std::clamp(numOFspots, 0, static_cast<int>(spot.size()));
    const pxlink::LinkSettings ls{maxRad, minTrackLen};
    const bool smallRadius = maxRad <= pxlink::kFoxMaxRadius;
    const pxlink::FrameLinkResult r =
        pxlink::LinkFrame(passState, TrackTableView(), f, std::span<SPOT>(spot.data(), static_cast<std::size_t>(spots)),
                          curMap.get(), spMap.get(), sizeX, sizeY, ls);
    if (smallRadius && f > 0) numOfNew += r.newTracks;
    if (r.reportTableFull)
        for (const std::string& m : pxlink::TableFullMessages(IsBuildL(), smallRadius, TrackSlots())) PassBox(m);
}

void TSpotForm::ShowRes() {
    MainForm->trackSpots = false;
    Detect->Enabled = true;
    Tracking->Enabled = true;
    Settings->Enabled = true;
    detectionEnded = true;
}

void TSpotForm::LinkTracksClick(TObject*) {
    if (PassRunning() || !TablesReady()) return;
    const pxlink::LinkTracksResult r = pxlink::LinkTracks(passState, TrackTableView(), maxRad, scaleUm);
    // One box for all joins: the first long step, counting them.
    if (!r.badLinks.empty())
        PassBox(pxbatch::CountedText(r.badLinks.front(), (long long)r.badLinks.size(), "bad links"), "BAD LINK");
    CalcDlatMSD();
    CalcDist(spot.data());
}

// ---- tracking pass ----

void TSpotForm::TrackingClick(TObject* Sender) {
    if (MainForm->playing) return;   // no pass inside a running frame loop
    if (RefusedScale()) return;
    diffCompleted = false;
    Detect->Enabled = false;
    Tracking->Enabled = false;
    Settings->Enabled = false;
    LinkTracks->Enabled = false;
    LinkTracksL->Enabled = false;
    MainForm->trackSpots = true;
    closeToEdge = rejectInt = rejectRad = shortenTracks = 0;
    StatBar->Panels->Items[0]->Text = IntToStr(numOfClosed) + " completed tracks";
    if (TablesReady()) pxlink::BeginTracking(passState, TrackTableView(), TrackingSettingsNow());

    MainForm->PlayClick(Sender);
    // Closed while the loop ran (it cleared trackSpots and released the arrays).
    if (!MainForm->trackSpots || !TablesReady()) {
        PassAbandoned();
        return;
    }
    const pxlink::TrackingEnd end = pxlink::EndTracking(passState, TrackTableView(), TrackingSettingsNow());
    if (end.measure) CalcDlatMSD();
    else PassNotice(pxlink::kMsgTooFewObjects, 2);
    showDlat = true;
    CalcDist(spot.data());
    tracksReady = true;
    SavePXIfile->Enabled = true;
    SaveXYInt->Enabled = true;
    Settings->Enabled = true;
    LinkTracks->Enabled = true;
    LinkTracksL->Enabled = true;
    curObj = 1;
    MainForm->trackSpots = false;
    Detect->Enabled = true;
    Tracking->Enabled = false;
}

void TSpotForm::TrackDetectedSpots() {
    const int f = MainForm->frNum;
    if (!TablesReady() || f < 0 || f >= maxFrNum) return;
    TMainForm& m = *MainForm;
    pxlink::TrackFrameImages img;
    img.green = m.greenOutBuf.get();
    img.sizeX = m.sizeX;
    img.sizeY = m.sizeY;
    if (m.UnloadRed->Enabled) {
        img.red = m.redOutBuf.get();
        img.redSizeX = m.redXsz;
        img.redSizeY = m.redYsz;
    }
    pxlink::TrackFrame(passState, TrackTableView(), f, img, TrackingSettingsNow());
    const pxlink::TrackingCounters& c = passState.counters;
    closeToEdge = c.closeToEdge;
    rejectInt = c.rejectInt;
    rejectRad = c.rejectRad;
    shortenTracks = c.shortenTracks;
    StatBar->Panels->Items[0]->Text = pxlink::TrackingStatus(numOfClosed, c);
}

// ---- current frame ----

void TSpotForm::RefreshClick(TObject*) {
    if (!MapsReady()) return;
    TMainForm& m = *MainForm;
    redSpotNum = 0;
    showPairs = false;
    if (DetectGaussSpots(0, m.sizeX, 0, m.sizeY, m.greenOutBuf.get()) < 0) return;
    const int n = std::clamp(numOFspots, 0, static_cast<int>(spot.size()));
    // While a pass owns the track table the spots go to a table of their own.
    const bool own = PassRunning();
    if (own && refreshSpots.size() != spot.size()) refreshSpots.assign(spot.size(), SPOT{});
    std::vector<SPOT>& table = own ? refreshSpots : mSpot;
    const bool arrays = !own && TablesReady();
    const pxfit::FitSettings fit = m.GaussFitSettings();
    const float nmX = m.prm[0].X_nm_pix, nmY = m.prm[0].Y_nm_pix;
    for (int i = 0; i < n; ++i) {
        SPOT& s = table[i];
        s.x = spot[i].x;
        s.y = spot[i].y;
        s.greenInt = spot[i].greenInt;
        const bool slotArrays = arrays && i < TrackSlots();
        if (slotArrays) {
            s.spInt[0] = s.greenInt;
            passState.written.Mark(pxlink::WrittenFrames::Main, i, 0);
        }
        const SpotCentre c = FitCentrePx(m.greenOutBuf.get(), m.sizeX, m.sizeY, s.x, s.y, fit, m.spAmp);
        s.absX = static_cast<float>(c.x * scaleUm);
        s.absY = static_cast<float>(c.y * scaleUm);
        if (SpotMap->Checked && spotsInMap < kMapSpots) {
            DOT& d = dot[static_cast<std::size_t>(spotsInMap++)];
            d.frNum = m.frNum;
            d.intens = s.greenInt;
            d.absX = s.absX;
            d.absY = s.absY;
        }
        if (nmX > 0) s.x = SaturatingTrunc(s.absX * 1000 / nmX);
        if (nmY > 0) s.y = SaturatingTrunc(s.absY * 1000 / nmY);
        if (!SubtractBkgr->Checked) {
            const float box = pxdet::BoxMean5(m.greenOutBuf.get(), m.sizeX, m.sizeY, spot[i].x, spot[i].y);
            s.greenInt = spot[i].greenInt = box;
            if (slotArrays) s.spInt[0] = box;
        }
    }
    pxmeas::NearestDistancesUm(table.data(), n);
    if (own) {
        CalcDist(table.data());
        return;   // the frame loop paints this frame next
    }
    mSpotNum = n;
    CalcDist(mSpot.data());
    m.FormPaint(this);
}

void TSpotForm::CurrentSpotsClick(TObject*) {
    if (!MapsReady() || PassRunning()) return;
    TMainForm& m = *MainForm;
    const bool buildL = IsBuildL();
    if (DetectGaussSpots(0, m.sizeX, 0, m.sizeY, m.greenOutBuf.get()) < 0) return;
    const int g = std::clamp(numOFspots, 0, static_cast<int>(spot.size()));
    mSpotNum = g;
    const bool arrays = TablesReady();
    const pxfit::FitSettings fit = m.GaussFitSettings();
    const double umX = m.prm[0].X_nm_pix * 0.001, umY = m.prm[0].Y_nm_pix * 0.001;
    for (int i = 0; i < g; ++i) {
        SPOT& s = mSpot[i];
        s.x = spot[i].x;
        s.y = spot[i].y;
        s.greenInt = spot[i].greenInt;
        if (arrays && i < TrackSlots()) {
            s.spInt[0] = s.greenInt;
            passState.written.Mark(pxlink::WrittenFrames::Main, i, 0);
        }
        s.dX = s.dY = 1000;
        if (!buildL) s.redInd = -1;
        const SpotCentre c = FitCentrePx(m.greenOutBuf.get(), m.sizeX, m.sizeY, s.x, s.y, fit, m.spAmp);
        s.absX = static_cast<float>(c.x * umX);
        s.absY = static_cast<float>(c.y * umY);
    }
    if (!buildL) showPairs = false;
    if (!(m.showRED && m.redXsz == m.sizeX && m.redYsz == m.sizeY)) {
        m.FormPaint(this);
        return;
    }
    redSpotNum = 0;
    if (DetectGaussSpots(0, m.sizeX, 0, m.sizeY, m.redOutBuf.get()) >= 0)
        redSpotNum = std::clamp(numOFspots, 0, static_cast<int>(redSpot.size()));
    for (int k = 0; k < redSpotNum; ++k) {
        SPOT& r = redSpot[k];
        r.x = spot[k].x;
        r.y = spot[k].y;
        r.num = k;
        r.greenInt = spot[k].greenInt;
        const SpotCentre c = FitCentrePx(m.redOutBuf.get(), m.sizeX, m.sizeY, r.x, r.y, fit, m.spAmp);
        r.absX = static_cast<float>(c.x * umX);
        r.absY = static_cast<float>(c.y * umY);
    }
    m.FormPaint(this);
    pxmeas::PairWithNearestRed(mSpot.data(), g, redSpot.data(), redSpotNum, buildL);
    if (!buildL) showPairs = true;
    numOFspots = mSpotNum = g;
    CalcDist(mSpot.data());
}
