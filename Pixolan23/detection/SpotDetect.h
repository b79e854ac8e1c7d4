// Spot detection of the automatic tracking window on plain frames: the template scan, grouping of
// touching pixels into spots, spot centres, amplitudes and nearest-neighbour distances.
// Positions are whole pixels (x column, y row, pixel (x, y) at x + y * sizeX); amplitudes are
// counts per pixel; distances of spots are µm. Precision as stated in fitting/SpotModel.h; the
// detection residual adds delta = sqrt(residual / 89) * 0.1 and Q = amplitude / delta in single
// precision.
//
// The tracking window's methods of the same names call these and copy the results into its
// tables (pix, spot, curMap), show the messages below and write the status text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Types.h"

namespace pxdet {

constexpr int kMaxPixels = 50000;                // accepted candidate pixels per frame
constexpr int kMaxGroups = 10000;                // spots (groups) per frame, Pixolan23
constexpr int kMaxGroupsL = 20000;               // spots (groups) per frame, Pixolan23-L
constexpr std::uint16_t kNoSpot = 65000;         // curMap value of a pixel without spot centre
constexpr std::int64_t kLoneDist2 = 100000000;   // squared distance (pixels²) of a spot without neighbour

inline constexpr const char* kMsgAreaTooSmall = "Area is too small";
inline constexpr const char* kMsgPixelLimit = "Pixel Limit Reached => Data Truncated";
inline constexpr const char* kMsgCentresAlloc = "Can not allocate memory in ''DetectCenters''";

// What detection reads of the program's settings.
struct DetectSettings {
    double fwhmNm = 250.0;        // spot FWHM, nm (main window's curFWHMnm)
    double nmPerPixel = 100.0;    // X_nm_pix of frame 0: template width and spot distances
    int sensThr = 10;             // Q threshold; the amplitude threshold is sensThr * 0.5
    bool subtractBkgr = true;     // "Subtract Background": spot amplitudes less the ring mean
    bool noZeroPix = false;       // main window's "Ignore Zero Pixels"
    int maxGroups = kMaxGroups;   // kMaxGroupsL in Pixolan23-L
};

// One accepted candidate pixel (the pix table).
struct DetectedPixel {
    int x = 0, y = 0;     // pixel
    int num = 0;          // index in the table
    int cent = 0;         // raw value of the scanned frame at the pixel, counts
    int grp = -1;         // spot number; -1 while ungrouped or beyond the group limit
    float greenInt = 0;   // template amplitude, whole counts per pixel
};

// One spot (the spot table).
struct DetectedSpot {
    int x = 0, y = 0;   // centre, whole pixels (truncated centroid of its pixels)
    int num = 0;        // index in the table
    bool engaged = false;
    float greenInt = 0;   // SpotAmplitude at the centre in the amplitude frame, counts per pixel
    float dist = 0;       // distance to the nearest other spot, µm (10,000 pixels when alone)
};

// Results of one detection, and scratch kept between calls (reuse one object per caller so a
// frame costs no allocation once the buffers have grown).
struct Detection {
    std::vector<DetectedPixel> pix;    // detectPixs = pix.size(), scan order
    std::vector<DetectedSpot> spots;   // numOFspots = spots.size()
    int meanAmplitude = 0;             // mean greenInt of pix, truncated; 0 without pixels
    bool pixelLimitReached = false;    // the scan stopped at the limit: show the limit message once
    bool centresFailed = false;        // DetectCenters' tables not obtained: show kMsgCentresAlloc;
                                       // spots and curMap keep their previous content
    struct Scratch {
        std::vector<float> rows;            // rolling float rows of the scan
        std::vector<float> amp;             // amplitudes, ring and centre means of one row of positions
        std::vector<std::uint8_t> passes;   // per 8 positions: one may reach the threshold
        std::vector<int> order, parent, label;
        std::vector<std::int64_t> sumX, sumY;
        std::vector<int> count;
        std::vector<WORD> frameCopy;        // filament scan of a frame that receives the response map
        std::vector<std::int64_t> prefix;   // rolling row prefix sums of the filament scan
    } scratch;
};

// Detects the spots of the region x in [bX, eX), y in [bY, eY) of the sizeX x sizeY frame
// `data` (the region is clipped to the frame). Returns detectPixs, or -1 (kMsgAreaTooSmall, out
// unchanged) when the region is below 13 pixels in x or y. Candidates are x = bX + 5 .. eX - 7,
// y = bY + 5 .. eY - 7, row by row. Spot amplitudes are measured in ampFrame (same size; the
// processed green frame, also when `data` is the red one; null: `data`). curMap (sizeX * sizeY
// entries, may be null) receives kNoSpot everywhere and each spot's index at its centre.
// Does not handle "Track Filaments": the window calls DetectFilaments instead.
int DetectGaussSpots(const WORD* data, int sizeX, int sizeY, int bX, int eX, int bY, int eY, const DetectSettings& s,
                     Detection& out, const WORD* ampFrame = nullptr, std::uint16_t* curMap = nullptr);

// Steps after a scan, shared by both scans: mean amplitude, Grouping, DetectCenters.
void GroupAndCentre(Detection& out, const WORD* ampFrame, int sizeX, int sizeY, const DetectSettings& s,
                    std::uint16_t* curMap);

// Groups the pixels by 8-connectivity (pixels within one pixel in x and y, same position
// included); groups are numbered in the order of their lowest pixel index. At most maxGroups
// groups: pixels of later clusters keep grp -1. Returns the number of groups. Linear in the
// number of pixels when they come in scan order (else sorted first).
int Grouping(std::span<DetectedPixel> pix, int maxGroups);
int Grouping(std::span<DetectedPixel> pix, int maxGroups, Detection::Scratch& scratch);

// Gives group spNum to every ungrouped pixel among the first num that lies within one pixel of
// (x, y) in x and y; true when at least one was taken. A building block for callers that grow a
// group by hand; Grouping does not need it.
bool Neib(std::span<DetectedPixel> pix, int num, int x, int y, int spNum);

// Spot centres of numGroups groups: the truncated centroid, the amplitude there, curMap, and the
// nearest-neighbour distance in µm (s.nmPerPixel * 0.001 per pixel). Pixels with grp outside
// 0..numGroups-1 take no part. False (and nothing changed) when the work tables cannot be had.
bool DetectCenters(std::span<const DetectedPixel> pix, int numGroups, const WORD* ampFrame, int sizeX, int sizeY,
                   const DetectSettings& s, std::vector<DetectedSpot>& spots, std::uint16_t* curMap,
                   Detection::Scratch& scratch);

// Amplitude of the spot centred at (cX, cY), counts per pixel: core (classes 3 and 4) mean less
// the ring (class 1) mean when removeBkgr, negative results 0; with noZeroPix the core sum over its
// non-zero pixels without background (0 when all are 0). 0 when the 11 x 11 window is not inside
// the sizeX x sizeY frame.
float SpotAmplitude(const WORD* buf, int cX, int cY, int sizeX, int sizeY, bool removeBkgr, bool noZeroPix);

// Mean of the 5 x 5 pixels centred on (x, y) of the w x h frame, counts per pixel (the intensity of a
// spot without background subtraction); pixels outside the frame count 0.
float BoxMean5(const WORD* frame, int w, int h, int x, int y);

// Status bar text: "<spots> objects (<pixels> pixels, <mean> cnts/pix), <closed> completed tracks"
// and, with the spot map on, ", (<inMap> Spots in Map)".
std::string DetectionStatus(int numOFspots, int detectPixs, int meanAmplitude, int numOfClosed, bool spotMap,
                            int spotsInMap);

}   // namespace pxdet
