// Non-template parts of the track passes: written-frame ranges, the floating-point steps of the
// tracking pass and of "Link Tracks", and the texts.
#include "linking/TrackPasses.h"

#include <cmath>

#include "SysUtils.h"
#include "detection/SpotDetect.h"

namespace pxlink {

// Spotter (not small radius) shows one box in both builds; only the L build of SpotterFox adds the
// slot count as a second box.
std::vector<std::string> TableFullMessages(bool buildL, bool smallRadius, int slots) {
    if (!smallRadius) return {kMsgRunOutOfSlots};
    if (buildL) return {kMsgTooManySpotsL, std::to_string(slots)};
    return {kMsgTooManySpots};
}

// Without zeroed, hi starts at frames, so every frame counts as possibly written; with zeroed,
// each range is empty (0, 0).
void WrittenFrames::Reset(int slots, int frames, bool zeroed) {
    slots_ = std::max(slots, 0);
    frames_ = std::max(frames, 0);
    for (int k = 0; k < 2; ++k) {
        lo_[k].assign(static_cast<std::size_t>(slots_), 0);
        hi_[k].assign(static_cast<std::size_t>(slots_), zeroed ? 0 : frames_);
    }
}

// The stored range is a hull, not an exact record. For example, lo 3, hi 5 marked at 8 becomes
// 3..9, and frames 5..7 are then also cleared later.
void WrittenFrames::Mark(Kind k, int slot, int from, int to) {
    if (slot < 0 || slot >= slots_) return;
    from = std::max(from, 0);
    to = std::min(to, frames_ - 1);
    if (from > to) return;
    int& lo = lo_[k][static_cast<std::size_t>(slot)];
    int& hi = hi_[k][static_cast<std::size_t>(slot)];
    if (lo >= hi) {
        lo = from;
        hi = to + 1;
    } else {
        lo = std::min(lo, from);
        hi = std::max(hi, to + 1);
    }
}

void WrittenFrames::MarkAll() {
    for (int k = 0; k < 2; ++k) {
        std::fill(lo_[k].begin(), lo_[k].end(), 0);
        std::fill(hi_[k].begin(), hi_[k].end(), frames_);
    }
}

// Only the low end moves: lo 2, hi 10 with end 6 gives lo 6, while end 12 leaves nothing and
// resets to (0, 0).
void WrittenFrames::ZeroedBelow(Kind k, int slot, int end) {
    if (slot < 0 || slot >= slots_) return;
    int& lo = lo_[k][static_cast<std::size_t>(slot)];
    int& hi = hi_[k][static_cast<std::size_t>(slot)];
    if (end <= lo) return;
    lo = end;
    if (lo >= hi) lo = hi = 0;
}

float DistanceUm(float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

void Midpoint(float x0, float y0, float x1, float y1, float& mx, float& my) {
    mx = x0 + 0.5f * (x1 - x0);
    my = y0 + 0.5f * (y1 - y0);
}

// OldLastFr and NewlastFr are derived here from first and len as passed, not read from the track.
std::string BadLinkText(int i, int j, int badFrame, int first, int len, int firstJ, int lenJ, float distUm) {
    return "BAD LINK \n sp(I)=" + std::to_string(i) + ", sp(J)=" + std::to_string(j) +
           ", Badfr=" + std::to_string(badFrame) + ", OldLastFr(I)=" + std::to_string(first + len - 1) +
           ", NewFirstFr(I)=" + std::to_string(first) + ", NewlastFr(I)=" + std::to_string(first + len) +
           ", NewNumFrames(I)=" + std::to_string(len) + ", firstFr(J)=" + std::to_string(firstJ) +
           ", NumFrames(J)=" + std::to_string(lenJ) + ", dist=" + FloatToStr(distUm);
}

float GreenAmplitude(const TrackFrameImages& img, int cx, int cy, const TrackingSettings& s) {
    return pxdet::SpotAmplitude(img.green, cx, cy, img.sizeX, img.sizeY, s.subtractBkgr, s.noZeroPix);
}

SpotMeasure MeasureTrackSpot(const TrackFrameImages& img, int cx, int cy, const TrackingSettings& s) {
    SpotMeasure m;
    // A 13 x 13 window needs 6 pixels on every side, which is the same bound FitSpotInFrame uses.
    // The -1 that PixelOf gives for unusable positions also ends here.
    if (cx < 6 || cy < 6 || cx > img.sizeX - 7 || cy > img.sizeY - 7) {
        m.verdict = SpotMeasure::Verdict::NearEdge;
        return m;
    }
    m.coreAmp = GreenAmplitude(img, cx, cy, s);
    // Spots exactly at clustThr are still kept.
    if (m.coreAmp > static_cast<float>(s.clustThr)) {
        m.verdict = SpotMeasure::Verdict::TooBright;
        return m;
    }
    const pxfit::FitResult fit = pxfit::FitSpotInFrame(img.green, img.sizeX, img.sizeY, cx, cy, s.fit);
    m.fitted = fit.fitted();
    // Without a fit the spot keeps its whole-pixel centre.
    m.xUm = static_cast<float>((m.fitted ? fit.x : static_cast<float>(cx)) * s.scaleUm);
    m.yUm = static_cast<float>((m.fitted ? fit.y : static_cast<float>(cy)) * s.scaleUm);
    // Without "Subtract Background", or when the fit failed, the stored intensity is the core
    // amplitude.
    m.amp = (s.subtractBkgr && m.fitted) ? fit.spAmp : m.coreAmp;
    // The red amplitude is read at the same whole pixel only when both frames share a size;
    // otherwise red stays 0.
    if (img.red && img.redSizeX == img.sizeX && img.redSizeY == img.sizeY)
        m.red = pxdet::SpotAmplitude(img.red, cx, cy, img.sizeX, img.sizeY, s.subtractBkgr, s.noZeroPix);
    return m;
}

bool LongJump(float x0, float y0, float x1, float y1, const TrackingSettings& s) {
    // The limit is in µm: maxRad 5 at 0.1 µm per pixel gives 0.5 µm.
    return DistanceUm(x0, y0, x1, y1) > s.maxRad * s.scaleUm;
}

std::string TrackingStatus(int numOfClosed, const TrackingCounters& c) {
    return std::to_string(numOfClosed) + " completed tracks (" + std::to_string(c.rejectInt) + " - too bright, " +
           std::to_string(c.rejectRad) + " - too big radius, " + std::to_string(c.closeToEdge) +
           " - too close to edge, " + std::to_string(c.shortenTracks) + " - truncated)";
}

}   // namespace pxlink
