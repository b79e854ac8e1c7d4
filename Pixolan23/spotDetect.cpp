// Spot detection of the tracking window: runs the detection of detection/ on the main window's
// frames, keeps the results in the window's tables (pix, spot, curMap), shows the messages and the
// status text, and paints the detected pixels or spot centres into the processed frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include "PxgraphClass.h"
#include "main.h"
#include "spot.h"

namespace {

// Copies the first n pixels of the table into the plain records the detection code works on, with
// n clamped to 0 .. pix.size(). For example, n = -3 gives an empty list, and n above the table
// size gives the whole table.
std::vector<pxdet::DetectedPixel> PlainPixels(const std::vector<SPOT>& pix, int n) {
    std::vector<pxdet::DetectedPixel> out(static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(pix.size()))));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const SPOT& s = pix[i];
        out[i] = {s.x, s.y, s.num, s.cent, s.grp, s.greenInt};
    }
    return out;
}

// Copies only the group numbers back. plain was built by PlainPixels from this same table, so it
// is never longer than pix.
void StoreGroups(std::vector<SPOT>& pix, const std::vector<pxdet::DetectedPixel>& plain) {
    for (std::size_t i = 0; i < plain.size(); ++i) pix[i].grp = plain[i].grp;
}

// Copies the first spots into the spot table (as many as it holds); returns how many.
int StoreSpots(const std::vector<pxdet::DetectedSpot>& spots, std::vector<SPOT>& table) {
    // The table size bounds the copy, and any further spots are dropped. For example, 1200 found
    // spots into a 1000-entry table stores 1000 and returns 1000.
    const int n = std::min(static_cast<int>(spots.size()), static_cast<int>(table.size()));
    for (int i = 0; i < n; ++i) {
        const pxdet::DetectedSpot& c = spots[i];
        SPOT& s = table[i];
        s.x = c.x;
        s.y = c.y;
        s.num = c.num;
        s.engaged = c.engaged;
        s.greenInt = c.greenInt;
        s.dist = c.dist;
    }
    return n;
}

// A picture value for the processed frame: a whole number of counts within 16 bits.
WORD PictureValue(float v) {
    // Because the test is negated, NaN also gives 0, since every comparison with NaN is false.
    // Values of 65535 or more saturate, and others are truncated, so 12.9 becomes 12.
    if (!(v > 0)) return 0;
    return v >= 65535.0f ? WORD(65535) : static_cast<WORD>(v);
}

}   // namespace

// The settings are read anew from the main window and this window's menus on each call. A new
// FWHM, pixel size or threshold therefore applies at the next detection.
pxdet::DetectSettings TSpotForm::DetectionSettings() const {
    pxdet::DetectSettings s;
    s.fwhmNm = MainForm->curFWHMnm;
    s.nmPerPixel = MainForm->prm[0].X_nm_pix;
    s.sensThr = sensThr;
    s.subtractBkgr = SubtractBkgr->Checked;
    s.noZeroPix = MainForm->noZeroPix;
    s.maxGroups = IsBuildL() ? pxdet::kMaxGroupsL : pxdet::kMaxGroups;
    return s;
}

// Copies a finished detection into the tables, shows its messages and status text.
int TSpotForm::TakeDetection(int result, const char* tooSmall, const char* pixelLimit) {
    // A negative result means the area was refused. The tables keep the previous detection and -1
    // is returned.
    if (result < 0) {
        PassBox(tooSmall);
        return -1;
    }
    const pxdet::Detection& d = detection_;
    // Both warnings may appear for one detection, and its results are still taken after them.
    if (d.pixelLimitReached) PassBox(pixelLimit);
    if (d.centresFailed) PassBox(pxdet::kMsgCentresAlloc);
    // The pix table's size caps the stored count, so the status text and later steps see the
    // stored pixels, not all that were detected.
    detectPixs = std::min(static_cast<int>(d.pix.size()), static_cast<int>(pix.size()));
    for (int i = 0; i < detectPixs; ++i) {
        const pxdet::DetectedPixel& p = d.pix[i];
        SPOT& s = pix[i];
        s.x = p.x;
        s.y = p.y;
        s.num = p.num;
        s.cent = p.cent;
        s.grp = p.grp;
        s.greenInt = p.greenInt;
    }
    numOFspots = StoreSpots(d.spots, spot);
    StatBar->Panels->Items[0]->Text =
        pxdet::DetectionStatus(numOFspots, detectPixs, d.meanAmplitude, numOfClosed, SpotMap->Checked, spotsInMap);
    // Labels the right graph for the distance distribution that CalcDist builds from the spot
    // table just filled.
    PxgraphRight->axXlab = "Min. Distance (µm)";
    CalcDist(spot.data());
    return detectPixs;
}

int TSpotForm::DetectGaussSpots(int bX, int eX, int bY, int eY, WORD* data) {
    // When filament tracking is checked, it replaces spot detection, so callers get the filament
    // result without checking the menu.
    if (TrackFilaments->Checked) return DetectFilaments(bX, eX, bY, eY, data);
    const int r = pxdet::DetectGaussSpots(data, MainForm->sizeX, MainForm->sizeY, bX, eX, bY, eY, DetectionSettings(),
                                          detection_, MainForm->greenOutBuf.get(), curMap.get());
    return TakeDetection(r, pxdet::kMsgAreaTooSmall, pxdet::kMsgPixelLimit);
}

int TSpotForm::DetectFilaments(int bX, int eX, int bY, int eY, WORD* data) {
    WORD* green = MainForm->greenOutBuf.get();
    const int r = pxdet::DetectFilaments(data, MainForm->sizeX, MainForm->sizeY, bX, eX, bY, eY, DetectionSettings(),
                                         actinMask, green, detection_, green, curMap.get());
    // Filament detection reports its own too-small-area and pixel-limit messages.
    return TakeDetection(r, pxdet::kMsgFilAreaTooSmall, pxdet::kMsgFilPixelLimit);
}

// Grouping works on a copy of the first pixNum pixels, and only the grp fields come back to pix.
// The group count is bounded by the build's maxGroups setting.
int TSpotForm::Grouping(int pixNum) {
    auto plain = PlainPixels(pix, pixNum);
    const int groups = pxdet::Grouping(plain, DetectionSettings().maxGroups, detection_.scratch);
    StoreGroups(pix, plain);
    return groups;
}

bool TSpotForm::Neib(int x, int y, int spNum, int num) {
    // Uses the same copy-and-write-back as Grouping, over the first num pixels only.
    auto plain = PlainPixels(pix, num);
    const bool took = pxdet::Neib(plain, static_cast<int>(plain.size()), x, y, spNum);
    StoreGroups(pix, plain);
    return took;
}

void TSpotForm::DetectCenters() {
    const auto plain = PlainPixels(pix, detectPixs);
    std::vector<pxdet::DetectedSpot> spots;
    // If this fails, the spot table keeps its earlier content. numOFspots is not changed here in
    // either case.
    if (!pxdet::DetectCenters(plain, numOFspots, MainForm->greenOutBuf.get(), MainForm->sizeX, MainForm->sizeY,
                              DetectionSettings(), spots, curMap.get(), detection_.scratch)) {
        PassBox(pxdet::kMsgCentresAlloc);
        return;
    }
    StoreSpots(spots, spot);
}

// The sizeX parameter hides the member of that name, and the height always comes from the main
// window.
float TSpotForm::SpotAmplitude(WORD* buf, int cX, int cY, int sizeX, bool removeBkgr) {
    return pxdet::SpotAmplitude(buf, cX, cY, sizeX, MainForm->sizeY, removeBkgr, MainForm->noZeroPix);
}

float TSpotForm::Scaling19(float* data) { return pxdet::Scaling19(data); }

void TSpotForm::FillActinMasks(double) {
    // The masks always follow the main window's FWHM and the record's pixel size.
    if (!pxdet::FillActinMasks(MainForm->curFWHMnm, MainForm->prm[0].X_nm_pix, actinMask))
        PassBox(pxdet::kMsgMaskScale);
}

// Refreshes first, then clears the processed frame and paints each detected pixel at its
// intensity. Pixels outside the current frame are skipped, and the clear covers at most
// kFramePixels entries.
void TSpotForm::ShowSpotsClick(TObject* Sender) {
    if (!MapsReady()) return;
    RefreshClick(Sender);
    const int w = MainForm->sizeX, h = MainForm->sizeY;
    WORD* frame = MainForm->greenOutBuf.get();
    std::fill_n(frame, std::clamp(w * h, 0, kFramePixels), WORD(0));
    for (int i = 0; i < detectPixs; ++i)
        if (pix[i].x >= 0 && pix[i].x < w && pix[i].y >= 0 && pix[i].y < h)
            frame[pix[i].x + pix[i].y * w] = PictureValue(pix[i].greenInt);
    MainForm->FormPaint(Sender);
}

// Works like ShowSpotsClick, but paints one point per spot centre for the first numOFspots entries
// of the spot table.
void TSpotForm::ShowExClick(TObject* Sender) {
    if (!MapsReady()) return;
    RefreshClick(Sender);
    const int w = MainForm->sizeX, h = MainForm->sizeY;
    WORD* frame = MainForm->greenOutBuf.get();
    std::fill_n(frame, std::clamp(w * h, 0, kFramePixels), WORD(0));
    for (int i = 0; i < numOFspots; ++i)
        if (spot[i].x >= 0 && spot[i].x < w && spot[i].y >= 0 && spot[i].y < h)
            frame[spot[i].x + spot[i].y * w] = PictureValue(spot[i].greenInt);
    MainForm->FormPaint(Sender);
}
