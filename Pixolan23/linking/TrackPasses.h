// Detection-pass linking, track ends, "Link Tracks" and the tracking pass of the automatic tracking
// window, on plain data: a view of the track table (the window's SPOT records with their per-frame
// arrays), the spots of one frame, the frame pixels and the settings. The window keeps the frame
// loop, menus, messages and status bar; it calls these per frame and at the ends of its passes.
//
// Units: positions are whole pixels during the detection pass and µm once the tracking pass has
// fitted a frame; frames are indices into the per-frame arrays; intensities are counts per pixel.
// During the detection pass and the tracking pass `len` counts links (a track covers frames
// first .. first + len); EndTracking turns it into points (first .. first + len - 1), which
// LinkTracks expects.
//
// Functions are templates on the record so that the window's SPOT (linking/TrackRecords.h) is used
// as it is; any record with the members named in TrackRecord works, which the tests and
// benchmarks use too. Floating-point steps live in TrackPasses.cpp (built without multiply-add
// contraction), so every caller gets the same bits.
//
// The window's part, in order:
//   after allocating the per-frame arrays (zeroed): state.written.Reset(slots, maxFrNum, true);
//   DetectClick: BeginDetection; per frame detect, then LinkFrame (show TableFullMessages when
//     reportTableFull, the pixel-limit message when FirstPixelLimit); after the loop EndDetection;
//   TrackingClick: BeginTracking; per frame TrackFrame and TrackingStatus; after the loop
//     EndTracking (kMsgTooFewObjects unless measure);
//   LinkTracksClick: LinkTracks, one message box per badLinks entry.
// Anything else that writes spInt, cX, cY or redInt of a slot (track-file reader, "Refresh",
// "Current Spots") marks it in state.written, or calls state.written.MarkAll().
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Types.h"
#include "fitting/GaussFit.h"

namespace pxlink {

constexpr std::uint16_t kNoSpot = 65000;   // curMap entry of a pixel without spot centre
constexpr float kNoTrack = 65000.0f;       // spMap entry of a pixel where no track took a spot this frame
constexpr float kNoLinkDist = 1000.0f;     // dist of a track that took no spot, pixels
constexpr int kFoxMaxRadius = 6;           // radii up to this use the small-radius linking (SpotterFox)

// Texts of the table-full messages (shown once per pass, see FrameLinkResult).
inline constexpr const char* kMsgTooManySpots = "Too many spots";                // SpotterFox
inline constexpr const char* kMsgTooManySpotsL = "Too many spots to track!!!";   // SpotterFox, Pixolan23-L
inline constexpr const char* kMsgRunOutOfSlots = "Run out of mSpots";            // Spotter, both builds
inline constexpr const char* kMsgTooFewObjects = "Too few objects (<3)";         // end of the tracking pass

// The message boxes of a full track table, in order: SpotterFox shows kMsgTooManySpots
// (Pixolan23-L: kMsgTooManySpotsL and then a box with the slot count, "20000"); Spotter shows
// kMsgRunOutOfSlots.
std::vector<std::string> TableFullMessages(bool buildL, bool smallRadius, int slots);

template <class R>
concept TrackRecord = requires(R& r) {
    r.x = 0;
    r.y = 0;
    r.len = 0;
    r.first = 0;
    r.tagSpNum = 0;
    r.closed = true;
    r.good = true;
    r.dist = 0.0f;
    r.greenInt = 0.0f;
    { r.cX } -> std::convertible_to<float*>;
    { r.cY } -> std::convertible_to<float*>;
    { r.spInt } -> std::convertible_to<float*>;
    { r.redInt } -> std::convertible_to<float*>;
};

// A spot of the current frame: centre in whole pixels, amplitude, taken flag (the window's SPOT,
// or pxdet::DetectedSpot).
template <class S>
concept SpotRecord = requires(S& s) {
    s.x = 0;
    s.y = 0;
    s.greenInt = 0.0f;
    s.engaged = true;
};

// The track table as the window holds it: slots [0, slots) have per-frame arrays of `frames`
// entries; mSpotNum and numOfClosed are the window's counters, updated in place.
template <TrackRecord R>
struct TrackTable {
    R* slot = nullptr;
    int slots = 0;    // slots with per-frame arrays (10,000; Pixolan23-L 20,000)
    int frames = 0;   // entries of every per-frame array (maxFrNum)
    int& mSpotNum;
    int& numOfClosed;
};

// Per slot, the frames of the per-frame arrays that may be non-zero, so clearing a slot costs what
// was written into it, not the record length. Two ranges per slot: cX, cY, spInt (Main) and
// redInt (Red). Everything the passes here write is marked; other writers of the arrays (the
// track-file reader, "Refresh", "Current Spots") call Mark or MarkAll.
class WrittenFrames {
public:
    enum Kind { Main = 0, Red = 1 };
    // After the per-frame arrays were (re)allocated: zeroed true when they hold only zeros.
    void Reset(int slots, int frames, bool zeroed);
    bool Fits(int slots, int frames) const { return slots == slots_ && frames == frames_; }
    void Mark(Kind k, int slot, int from, int to);   // frames from .. to (inclusive) written
    void Mark(Kind k, int slot, int f) { Mark(k, slot, f, f); }
    void MarkAll();
    int Lo(Kind k, int slot) const { return lo_[k][static_cast<std::size_t>(slot)]; }
    int Hi(Kind k, int slot) const { return hi_[k][static_cast<std::size_t>(slot)]; }   // exclusive
    // The frames below `end` of this slot were set to 0.
    void ZeroedBelow(Kind k, int slot, int end);

private:
    int slots_ = -1, frames_ = -1;
    std::vector<int> lo_[2], hi_[2];
};

// Counters of the tracking pass shown in its status text.
struct TrackingCounters {
    int closeToEdge = 0, rejectInt = 0, rejectRad = 0, shortenTracks = 0;
};

// State kept by the window across the frames of its passes (one object per window).
struct PassState {
    WrittenFrames written;
    // Once-per-pass notices of the detection pass.
    bool tableFullShown = false;
    bool pixelLimitShown = false;
    // Tracking pass.
    TrackingCounters counters;
    std::vector<std::uint8_t> processed;   // frames the tracking pass fitted, by frame
    // Scratch.
    std::vector<float> spMapScratch;
    std::vector<std::uint16_t> curMapScratch;
    std::vector<int> prevOpen;   // Spotter: open slots with a position in frame f - 1

    // True the first time in a pass that detection stopped at its pixel limit: show
    // "Pixel Limit Reached => Data Truncated" now. BeginDetection re-arms it.
    bool FirstPixelLimit(bool reached) {
        if (!reached || pixelLimitShown) return false;
        pixelLimitShown = true;
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Detection pass
// ---------------------------------------------------------------------------------------------

struct LinkSettings {
    int maxRad = 5;         // linking radius, pixels: link when d² < maxRad² + 1; <= 6 SpotterFox, else Spotter
    int minTrackLen = 20;   // links: a track ending before the record's end is kept when len > minTrackLen
};

struct FrameLinkResult {
    int linked = 0;                 // tracks that took a spot
    int ended = 0;                  // tracks that took none (closed or freed)
    int newTracks = 0;              // tracks opened (numOfNew of the small-radius linking)
    bool tableFull = false;         // the slot count reached the table's size in this frame
    bool reportTableFull = false;   // ... for the first time in this pass: show TableFullMessages now
};

// DetectClick's reset: numOfClosed 0; every slot x, y, len, greenInt 0, not closed, tagSpNum -1,
// dist 1000, good, the four arrays 0; the once-per-pass notices re-armed. mSpotNum keeps its value.
template <TrackRecord R>
void BeginDetection(PassState& st, TrackTable<R> t);

// One frame f (0 <= f < frames) of SpotterFox (maxRad <= 6) or Spotter: link the open tracks to
// the spots of the frame, end the tracks that found none, open new tracks from the spots left.
// spots: the frame's spots, their `engaged` flags are set here (all false on entry).
// curMap: sizeX * sizeY entries, spot index at each spot centre, kNoSpot elsewhere (from
// detection); null: built here from the spots. spMap: sizeX * sizeY floats, the window's track map
// of SpotterFox (kNoTrack, track index where a track took a spot); null: scratch.
template <TrackRecord R, SpotRecord S>
FrameLinkResult LinkFrame(PassState& st, TrackTable<R> t, int f, std::span<S> spots, const std::uint16_t* curMap,
                          float* spMap, int sizeX, int sizeY, const LinkSettings& s);

// End of DetectClick after the frame loop: open tracks with len >= minTrackLen are closed; every
// closed track gets `first`, `x`, `y` from its first frame with a position (cX and cY not 0).
template <TrackRecord R>
void EndDetection(PassState& st, TrackTable<R> t, int minTrackLen);

// ---------------------------------------------------------------------------------------------
// Link Tracks (tracks in µm, len in points)
// ---------------------------------------------------------------------------------------------

struct LinkTracksResult {
    int joins = 0;
    std::vector<std::string> badLinks;   // one message box text per step longer than the limit
};

// Joins closed tracks across exactly one missing frame when the gap is at most
// (maxRad + 1) * scaleUm µm; the missing frame gets the midpoint. Sweeps until nothing joins.
template <TrackRecord R>
LinkTracksResult LinkTracks(PassState& st, TrackTable<R> t, int maxRad, double scaleUm);

// The "BAD LINK " text of one long step of a joined track.
std::string BadLinkText(int i, int j, int badFrame, int first, int len, int firstJ, int lenJ, float distUm);
// Distance in µm between two points in µm (single precision).
float DistanceUm(float x0, float y0, float x1, float y1);
// The point halfway from (x0, y0) to (x1, y1).
void Midpoint(float x0, float y0, float x1, float y1, float& mx, float& my);

// ---------------------------------------------------------------------------------------------
// Tracking pass
// ---------------------------------------------------------------------------------------------

struct TrackingSettings {
    int maxRad = 5;             // pixels; a jump longer than maxRad * scaleUm µm is long
    int minTrackLen = 20;       // links
    int clustThr = 300;         // counts per pixel: a brighter spot is not single
    double scaleUm = 0.1;       // µm per pixel of the current frame
    bool extended = false;      // "Extended Tracking"
    bool subtractBkgr = true;   // "Subtract Background"
    bool noZeroPix = false;     // main window's "Ignore Zero Pixels"
    pxfit::FitSettings fit;     // FWHM, pixel size, Q threshold, fitting limit of the Gaussian fit
};

// The processed frames of frame f: green, and red when a red channel is loaded (else null).
struct TrackFrameImages {
    const WORD* green = nullptr;
    int sizeX = 0, sizeY = 0;
    const WORD* red = nullptr;
    int redSizeX = 0, redSizeY = 0;
};

// One track's spot in one frame, measured at whole pixel (cx, cy).
struct SpotMeasure {
    enum class Verdict { Kept, NearEdge, TooBright } verdict = Verdict::Kept;
    float coreAmp = 0;        // SpotAmplitude at (cx, cy), counts per pixel
    float xUm = 0, yUm = 0;   // fitted centre, or the whole pixel when the fit found nothing
    float amp = 0;            // fit amplitude with "Subtract Background" (when fitted), else coreAmp
    float red = 0;            // red SpotAmplitude when the red frame has the green frame's size, else 0
    bool fitted = false;
};
SpotMeasure MeasureTrackSpot(const TrackFrameImages& img, int cx, int cy, const TrackingSettings& s);
// Amplitude at whole pixel (cx, cy) of the green frame (the extended tracks' intensity).
float GreenAmplitude(const TrackFrameImages& img, int cx, int cy, const TrackingSettings& s);
// True when the step between two fitted points (µm) is longer than maxRad * scaleUm.
bool LongJump(float x0, float y0, float x1, float y1, const TrackingSettings& s);

// Start of TrackingClick: counters 0, no frame processed; with "Extended Tracking" every closed
// track below mSpotNum copies its first position to the frames before and the position of frame
// first + len - 1 to the frames from first + len on.
template <TrackRecord R>
void BeginTracking(PassState& st, TrackTable<R> t, const TrackingSettings& s);

// TrackDetectedSpots for frame f: every closed track below mSpotNum covering f is tested against
// the edges (6 pixels) and clustThr, fitted (13 x 13), stored in µm with its intensities, and cut
// or rejected at a long jump from frame f - 1 (only when f - 1 was fitted in this pass).
template <TrackRecord R>
void TrackFrame(PassState& st, TrackTable<R> t, int f, const TrackFrameImages& img, const TrackingSettings& s);

struct TrackingEnd {
    int dropped = 0;        // closed tracks without a processed frame, no longer closed
    bool measure = false;   // numOfClosed > 2; otherwise show kMsgTooFewObjects for 2 s
};
// End of TrackingClick after the frame loop: every closed track is cut to the frames the pass
// processed; with "Extended Tracking" closed tracks are extended again (fitted positions) over the
// processed frames; then len + 1 for every slot below mSpotNum (points from here on).
template <TrackRecord R>
TrackingEnd EndTracking(PassState& st, TrackTable<R> t, const TrackingSettings& s);

// numOfClosed " completed tracks (" rejectInt " - too bright, " rejectRad " - too big radius, "
// closeToEdge " - too close to edge, " shortenTracks " - truncated)".
std::string TrackingStatus(int numOfClosed, const TrackingCounters& c);

// =============================================================================================
// Implementation
// =============================================================================================

namespace detail {

// Whole pixel of a stored position (truncated toward zero); -1 for values no frame can hold, which
// the edge test then rejects.
inline int PixelOf(float v) { return (v > -2.0f && v < 1.0e8f) ? static_cast<int>(v) : -1; }

template <TrackRecord R>
void ClearBelow(PassState& st, R& r, int slot, int end) {
    auto& w = st.written;
    const int lo = w.Lo(WrittenFrames::Main, slot);
    const int hi = std::min(w.Hi(WrittenFrames::Main, slot), end);
    if (lo < hi) {
        std::fill(r.cX + lo, r.cX + hi, 0.0f);
        std::fill(r.cY + lo, r.cY + hi, 0.0f);
        std::fill(r.spInt + lo, r.spInt + hi, 0.0f);
    }
    w.ZeroedBelow(WrittenFrames::Main, slot, end);
}

template <TrackRecord R>
void ClearAll(PassState& st, R& r, int slot) {
    auto& w = st.written;
    for (int k = 0; k < 2; ++k) {
        const auto kind = static_cast<WrittenFrames::Kind>(k);
        const int lo = w.Lo(kind, slot), hi = w.Hi(kind, slot);
        if (lo >= hi) continue;
        if (kind == WrittenFrames::Main) {
            std::fill(r.cX + lo, r.cX + hi, 0.0f);
            std::fill(r.cY + lo, r.cY + hi, 0.0f);
            std::fill(r.spInt + lo, r.spInt + hi, 0.0f);
        } else {
            std::fill(r.redInt + lo, r.redInt + hi, 0.0f);
        }
        w.ZeroedBelow(kind, slot, hi);
    }
}

inline void EnsureWritten(PassState& st, int slots, int frames) {
    if (!st.written.Fits(slots, frames)) st.written.Reset(slots, frames, false);
}

// Copies the first position before the track and the position of frame first + len - 1 from
// first + len on, over all frames (len in links; a one-frame track copies its only frame).
template <TrackRecord R>
void Extend(PassState& st, R& r, int slot, int frames) {
    if (r.first < 0 || r.first >= frames) return;
    const int src = std::clamp(r.first + r.len - 1, r.first, frames - 1);
    const float fx = r.cX[r.first], fy = r.cY[r.first];
    const float lx = r.cX[src], ly = r.cY[src];
    for (int j = 0; j < r.first; ++j) {
        r.cX[j] = fx;
        r.cY[j] = fy;
    }
    for (int j = std::max(r.first + r.len, 0); j < frames; ++j) {
        r.cX[j] = lx;
        r.cY[j] = ly;
    }
    st.written.Mark(WrittenFrames::Main, slot, 0, frames - 1);
}

}   // namespace detail

template <TrackRecord R>
void BeginDetection(PassState& st, TrackTable<R> t) {
    detail::EnsureWritten(st, t.slots, t.frames);
    t.numOfClosed = 0;
    for (int i = 0; i < t.slots; ++i) {
        R& r = t.slot[i];
        r.x = r.y = r.len = 0;
        r.greenInt = 0;
        r.closed = false;
        r.tagSpNum = -1;
        r.dist = kNoLinkDist;
        r.good = true;
        detail::ClearAll(st, r, i);
    }
    st.tableFullShown = false;
    st.pixelLimitShown = false;
}

template <TrackRecord R, SpotRecord S>
FrameLinkResult LinkFrame(PassState& st, TrackTable<R> t, int f, std::span<S> spots, const std::uint16_t* curMap,
                          float* spMap, int sizeX, int sizeY, const LinkSettings& s) {
    FrameLinkResult res;
    if (f < 0 || f >= t.frames || sizeX <= 0 || sizeY <= 0) return res;
    detail::EnsureWritten(st, t.slots, t.frames);
    auto& w = st.written;
    const bool fox = s.maxRad <= kFoxMaxRadius;
    const int nSpots = static_cast<int>(spots.size());
    const std::size_t area = static_cast<std::size_t>(sizeX) * static_cast<std::size_t>(sizeY);

    if (fox) {
        if (!curMap) {
            st.curMapScratch.assign(area, kNoSpot);
            for (int k = 0; k < nSpots; ++k) {
                const S& p = spots[static_cast<std::size_t>(k)];
                if (p.x >= 0 && p.x < sizeX && p.y >= 0 && p.y < sizeY)
                    st.curMapScratch[static_cast<std::size_t>(p.y) * sizeX + p.x] = static_cast<std::uint16_t>(k);
            }
            curMap = st.curMapScratch.data();
        }
        if (!spMap) {
            st.spMapScratch.resize(area);
            spMap = st.spMapScratch.data();
        }
        std::fill(spMap, spMap + area, kNoTrack);
    }
    auto mapAt = [&](int x, int y) { return static_cast<std::size_t>(y) * sizeX + x; };
    auto inFrame = [&](int x, int y) { return x >= 0 && x < sizeX && y >= 0 && y < sizeY; };

    // Frame 0: spot i opens track i.
    if (f == 0) {
        const int n = std::min(nSpots, t.slots);
        for (int i = 0; i < n; ++i) {
            const S& p = spots[static_cast<std::size_t>(i)];
            R& r = t.slot[i];
            r.cX[0] = static_cast<float>(p.x);
            r.cY[0] = static_cast<float>(p.y);
            r.x = p.x;
            r.y = p.y;
            r.greenInt = p.greenInt;
            r.spInt[0] = p.greenInt;
            w.Mark(WrittenFrames::Main, i, 0);
            if (fox && inFrame(p.x, p.y)) spMap[mapAt(p.x, p.y)] = static_cast<float>(i);
        }
        t.mSpotNum = n;
        res.newTracks = n;
        return res;
    }

    if (t.mSpotNum < t.numOfClosed + nSpots) {
        t.mSpotNum = t.numOfClosed + nSpots;
        if (t.mSpotNum > t.slots) {
            t.mSpotNum = t.slots;
            res.tableFull = true;
            if (!st.tableFullShown) {
                st.tableFullShown = true;
                res.reportTableFull = true;
            }
        }
    }
    t.mSpotNum = std::clamp(t.mSpotNum, 0, t.slots);
    const int R0 = std::max(s.maxRad, 0);
    const int limit = R0 * R0 + 1;

    if (!fox) {
        // Tracks that may refuse a candidate: not closed, with a position in frame f - 1.
        st.prevOpen.clear();
        for (int k = 0; k < t.mSpotNum; ++k) {
            const R& r = t.slot[k];
            if (!r.closed && (r.cX[f - 1] != 0.0f || r.cY[f - 1] != 0.0f)) st.prevOpen.push_back(k);
        }
    }

    for (int i = 0; i < t.mSpotNum; ++i) {
        R& r = t.slot[i];
        if (r.closed) continue;
        r.tagSpNum = -1;
        if (r.x == 0 || r.y == 0) continue;
        const int sx = r.x, sy = r.y;
        int cand = -1, best = limit;
        bool take = false;
        if (fox) {
            int cx = 0, cy = 0;
            const int y0 = std::max(sy - R0, 0), y1 = std::min(sy + R0, sizeY - 1);
            const int x0 = std::max(sx - R0, 0), x1 = std::min(sx + R0, sizeX - 1);
            for (int y = y0; y <= y1; ++y) {
                const std::uint16_t* row = curMap + static_cast<std::size_t>(y) * sizeX;
                for (int x = x0; x <= x1; ++x) {
                    const int k = row[x];
                    if (k == kNoSpot || k >= nSpots) continue;
                    const int d2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
                    if (d2 < best) {
                        best = d2;
                        cand = k;
                        cx = x;
                        cy = y;
                    }
                }
            }
            if (cand >= 0) {
                bool refused = false;
                const int ry0 = std::max(cy - R0, 0), ry1 = std::min(cy + R0, sizeY - 1);
                const int rx0 = std::max(cx - R0, 0), rx1 = std::min(cx + R0, sizeX - 1);
                for (int y = ry0; y <= ry1 && !refused; ++y) {
                    const float* row = spMap + static_cast<std::size_t>(y) * sizeX;
                    for (int x = rx0; x <= rx1; ++x)
                        if (row[x] != kNoTrack && (x - cx) * (x - cx) + (y - cy) * (y - cy) < best) {
                            refused = true;
                            break;
                        }
                }
                take = !refused && !spots[static_cast<std::size_t>(cand)].engaged;
            }
        } else {
            for (int j = 0; j < nSpots; ++j) {
                const S& p = spots[static_cast<std::size_t>(j)];
                const int d2 = (p.x - sx) * (p.x - sx) + (p.y - sy) * (p.y - sy);
                if (d2 < best) {
                    best = d2;
                    cand = j;
                }
            }
            if (cand >= 0 && !spots[static_cast<std::size_t>(cand)].engaged) {
                const S& p = spots[static_cast<std::size_t>(cand)];
                bool refused = false;
                for (int k : st.prevOpen) {
                    const R& o = t.slot[k];
                    if (o.closed) continue;
                    const float dx = o.cX[f - 1] - static_cast<float>(p.x);
                    const float dy = o.cY[f - 1] - static_cast<float>(p.y);
                    if (dx * dx + dy * dy < static_cast<float>(best)) {
                        refused = true;
                        break;
                    }
                }
                take = !refused;
            }
        }

        if (take) {
            S& p = spots[static_cast<std::size_t>(cand)];
            ++r.len;
            r.dist = static_cast<float>(std::sqrt(static_cast<double>(best)));
            r.cX[f] = static_cast<float>(p.x);
            r.cY[f] = static_cast<float>(p.y);
            r.x = p.x;
            r.y = p.y;
            r.tagSpNum = cand;
            r.spInt[f] = p.greenInt;
            w.Mark(WrittenFrames::Main, i, f);
            p.engaged = true;
            if (fox && inFrame(p.x, p.y)) spMap[mapAt(p.x, p.y)] = static_cast<float>(i);
            ++res.linked;
        } else {
            r.cX[f] = r.cY[f] = r.spInt[f] = 0;
            r.dist = kNoLinkDist;
            r.tagSpNum = -1;
            if (r.len > s.minTrackLen) {
                r.closed = true;
                ++t.numOfClosed;
            } else {
                r.len = r.x = r.y = 0;
            }
            // Frames f - len - 2 down to 0.
            detail::ClearBelow(st, r, i, f - r.len - 1);
            ++res.ended;
        }
    }

    // New tracks from the spots no track took.
    for (int i = 0, k = 0; i < t.mSpotNum && k < nSpots; ++i) {
        R& r = t.slot[i];
        if (r.closed || r.tagSpNum != -1) continue;
        while (k < nSpots && spots[static_cast<std::size_t>(k)].engaged) ++k;
        if (k >= nSpots) break;
        const S& p = spots[static_cast<std::size_t>(k)];
        detail::ClearBelow(st, r, i, f);
        r.cX[f] = static_cast<float>(p.x);
        r.cY[f] = static_cast<float>(p.y);
        r.x = p.x;
        r.y = p.y;
        r.spInt[f] = p.greenInt;
        r.dist = kNoLinkDist;
        r.len = 0;
        w.Mark(WrittenFrames::Main, i, f);
        if (fox && inFrame(p.x, p.y)) spMap[mapAt(p.x, p.y)] = static_cast<float>(i);
        ++res.newTracks;
        ++k;
    }
    return res;
}

template <TrackRecord R>
void EndDetection(PassState& st, TrackTable<R> t, int minTrackLen) {
    detail::EnsureWritten(st, t.slots, t.frames);
    const int n = std::clamp(t.mSpotNum, 0, t.slots);
    for (int i = 0; i < n; ++i) {
        R& r = t.slot[i];
        if (!r.closed && r.len >= minTrackLen) {
            r.closed = true;
            ++t.numOfClosed;
        }
    }
    for (int i = 0; i < t.slots; ++i) {
        R& r = t.slot[i];
        if (!r.closed) continue;
        const int lo = st.written.Lo(WrittenFrames::Main, i), hi = st.written.Hi(WrittenFrames::Main, i);
        for (int f = lo; f < hi; ++f)
            if (r.cX[f] != 0.0f && r.cY[f] != 0.0f) {
                r.first = f;
                r.x = static_cast<int>(r.cX[f]);
                r.y = static_cast<int>(r.cY[f]);
                break;
            }
    }
}

template <TrackRecord R>
LinkTracksResult LinkTracks(PassState& st, TrackTable<R> t, int maxRad, double scaleUm) {
    LinkTracksResult res;
    detail::EnsureWritten(st, t.slots, t.frames);
    const double limit = (maxRad + 1) * scaleUm;
    const int n = std::clamp(t.mSpotNum, 0, t.slots);
    bool joined = true;
    while (joined) {
        joined = false;
        for (int i = 0; i < n; ++i) {
            R& a = t.slot[i];
            if (!a.closed) continue;
            for (int j = 0; j < n; ++j) {
                if (j == i) continue;
                R& b = t.slot[j];
                const int last = a.first + a.len - 1;
                if (!b.closed || a.len < 1 || a.first < 0 || b.first != last + 2) continue;
                if (b.len < 1 || b.first + b.len > t.frames) continue;
                const float d = DistanceUm(a.cX[last], a.cY[last], b.cX[b.first], b.cY[b.first]);
                if (d > limit) continue;
                Midpoint(a.cX[last], a.cY[last], b.cX[b.first], b.cY[b.first], a.cX[last + 1], a.cY[last + 1]);
                a.spInt[last + 1] = (a.spInt[last] + b.spInt[b.first]) * 0.5f;
                a.redInt[last + 1] = (a.redInt[last] + b.redInt[b.first]) * 0.5f;
                std::copy(b.cX + b.first, b.cX + b.first + b.len, a.cX + b.first);
                std::copy(b.cY + b.first, b.cY + b.first + b.len, a.cY + b.first);
                std::copy(b.spInt + b.first, b.spInt + b.first + b.len, a.spInt + b.first);
                std::copy(b.redInt + b.first, b.redInt + b.first + b.len, a.redInt + b.first);
                a.len += b.len + 1;
                st.written.Mark(WrittenFrames::Main, i, last + 1, a.first + a.len - 1);
                st.written.Mark(WrittenFrames::Red, i, last + 1, a.first + a.len - 1);
                for (int k = a.first + 1; k <= a.first + a.len - 1; ++k) {
                    const float step = DistanceUm(a.cX[k - 1], a.cY[k - 1], a.cX[k], a.cY[k]);
                    if (step > limit)
                        res.badLinks.push_back(BadLinkText(i, j, k, a.first, a.len, b.first, b.len, step));
                }
                b.closed = false;
                --t.numOfClosed;
                ++res.joins;
                joined = true;
            }
        }
    }
    return res;
}

template <TrackRecord R>
void BeginTracking(PassState& st, TrackTable<R> t, const TrackingSettings& s) {
    detail::EnsureWritten(st, t.slots, t.frames);
    st.counters = {};
    st.processed.assign(static_cast<std::size_t>(std::max(t.frames, 0)), 0);
    if (!s.extended) return;
    const int n = std::clamp(t.mSpotNum, 0, t.slots);
    for (int i = 0; i < n; ++i)
        if (t.slot[i].closed) detail::Extend(st, t.slot[i], i, t.frames);
}

template <TrackRecord R>
void TrackFrame(PassState& st, TrackTable<R> t, int f, const TrackFrameImages& img, const TrackingSettings& s) {
    if (f < 0 || f >= t.frames || !img.green) return;
    detail::EnsureWritten(st, t.slots, t.frames);
    if (st.processed.size() != static_cast<std::size_t>(t.frames))
        st.processed.assign(static_cast<std::size_t>(t.frames), 0);
    st.processed[static_cast<std::size_t>(f)] = 1;
    const bool prevFitted = f > 0 && st.processed[static_cast<std::size_t>(f - 1)] != 0;
    auto& w = st.written;
    auto& c = st.counters;
    const int n = std::clamp(t.mSpotNum, 0, t.slots);
    for (int i = 0; i < n; ++i) {
        R& r = t.slot[i];
        if (!r.closed) continue;
        auto reject = [&](int& counter) {
            r.closed = false;
            --t.numOfClosed;
            ++counter;
        };
        const int cx = detail::PixelOf(r.cX[f]), cy = detail::PixelOf(r.cY[f]);
        if (s.extended) {
            r.spInt[f] = GreenAmplitude(img, cx, cy, s);
            w.Mark(WrittenFrames::Main, i, f);
        }
        if (f < r.first || f > r.first + r.len) continue;
        const SpotMeasure m = MeasureTrackSpot(img, cx, cy, s);
        if (m.verdict == SpotMeasure::Verdict::NearEdge) {
            reject(c.closeToEdge);
            continue;
        }
        r.spInt[f] = m.coreAmp;
        w.Mark(WrittenFrames::Main, i, f);
        if (m.verdict == SpotMeasure::Verdict::TooBright) {
            reject(c.rejectInt);
            continue;
        }
        r.cX[f] = m.xUm;
        r.cY[f] = m.yUm;
        r.spInt[f] = m.amp;
        r.redInt[f] = m.red;
        w.Mark(WrittenFrames::Red, i, f);
        if (f == r.first || !prevFitted) continue;
        if (!LongJump(r.cX[f - 1], r.cY[f - 1], r.cX[f], r.cY[f], s)) continue;
        if (f > r.first + s.minTrackLen) {
            r.len = f - r.first - 1;   // cut before the jump
            ++c.shortenTracks;
        } else if (f < r.first + r.len - s.minTrackLen) {
            r.len -= f - r.first;   // cut after the jump
            r.first = f;
            ++c.shortenTracks;
        } else {
            reject(c.rejectRad);
        }
    }
}

template <TrackRecord R>
TrackingEnd EndTracking(PassState& st, TrackTable<R> t, const TrackingSettings& s) {
    TrackingEnd res;
    detail::EnsureWritten(st, t.slots, t.frames);
    if (st.processed.size() != static_cast<std::size_t>(t.frames))
        st.processed.assign(static_cast<std::size_t>(t.frames), 0);
    auto done = [&](int f) { return f >= 0 && f < t.frames && st.processed[static_cast<std::size_t>(f)] != 0; };
    int p0 = -1, p1 = -1;
    for (int f = 0; f < t.frames; ++f)
        if (done(f)) {
            if (p0 < 0) p0 = f;
            p1 = f;
        }
    const int n = std::clamp(t.mSpotNum, 0, t.slots);
    // Cut every closed track to its first run of processed frames.
    for (int i = 0; i < n; ++i) {
        R& r = t.slot[i];
        if (!r.closed) continue;
        const int last = std::min(r.first + r.len, t.frames - 1);
        int a = std::max(r.first, 0);
        while (a <= last && !done(a)) ++a;
        if (a > last) {
            r.closed = false;
            --t.numOfClosed;
            ++res.dropped;
            continue;
        }
        int b = a;
        while (b + 1 <= last && done(b + 1)) ++b;
        r.first = a;
        r.len = b - a;
    }
    if (s.extended && p0 >= 0) {
        for (int i = 0; i < n; ++i) {
            R& r = t.slot[i];
            if (!r.closed) continue;
            detail::Extend(st, r, i, t.frames);
            r.first = p0;
            r.len = p1 - p0;
        }
    }
    for (int i = 0; i < n; ++i) ++t.slot[i].len;
    res.measure = t.numOfClosed > 2;
    return res;
}

}   // namespace pxlink
