// The records of the automatic tracking window's tables and the sizes of those tables: SPOT (a
// detected pixel, a spot of the current frame, a track or a red spot) and DOT (an entry of the spot
// map). Plain data: the window, the passes of linking/ and the measures of measures/ share them, and
// code that needs only the records includes this header, not the window's.
#pragma once

#include <cstdint>

// One detected pixel, one spot of the current frame, one track or one red spot.
// Both builds share this one record: Pixolan23 uses dX and dY, Pixolan23-L has angle (between MSD0
// and absX) and no dX, dY; nothing reads or writes angle, and files never hold this record.
struct SPOT {
    bool good = false;          // track is usable
    bool closed = false;        // track is finished and kept
    bool engaged = false;       // spot already taken by a track in this frame
    bool selected = false;      // track marked in the measurements window
    int x = 0, y = 0;           // pixels: pixel, spot centre, or the track's last (later first) point; 0, 0 = free slot
    int num = 0;                // index in its own table
    int first = 0;              // first frame of the track
    int len = 0;                // links during the detection pass, points after the tracking pass
    int cent = 0;               // raw value at a detected pixel, counts
    int grp = -1;               // group (spot) of a detected pixel, -1 while ungrouped
    int tagSpNum = -1;          // current-frame spot taken by the track while linking, -1 when none
    int redInd = -1;            // matched (nearest) red spot, -1 when none; the pair display reads it
    float greenInt = 0;         // amplitude or intensity, counts per pixel
    float dist = 0;             // µm to the nearest spot (spot); link length in pixels (track during detection)
    float distToEdge = 0;       // µm to the drawn outline
    float averRedInt = 0;       // mean red intensity, counts per pixel
    float Dlat = 0;             // lateral diffusion coefficient, µm²/s
    float averVel = 0;          // mean velocity, µm/s
    float MSD0 = 0;             // intercept of the MSD line, µm²
    float angle = 0;            // Pixolan23-L only; unused
    float absX = 0, absY = 0;   // fitted position, µm
    float dX = 1000, dY = 1000;   // µm from the nearest red spot, 1000 = unset (Pixolan23)
    float* spInt = nullptr;       // per-frame arrays of a track (maxFrNum entries, by frame), owned by the window:
    float* cX = nullptr;          //   green intensity, position (pixels during detection, µm after tracking),
    float* cY = nullptr;
    float* redInt = nullptr;   //   red intensity
};

// One entry of the spot map.
struct DOT {
    bool good = false;
    int frNum = 0;              // frame
    float intens = 0;           // spot amplitude, counts per pixel
    float absX = 0, absY = 0;   // µm
};

constexpr int kMaxPixs = 50005;         // entries of pix (at most 50,000 used)
constexpr int kMaxSpots = 10005;        // entries of spot, mSpot, redSpot (Pixolan23)
constexpr int kMaxSpotsL = 20005;       // the same in Pixolan23-L
constexpr int kTrackSlots = 10000;      // track slots with per-frame arrays (Pixolan23)
constexpr int kTrackSlotsL = 20000;     // the same in Pixolan23-L
constexpr int kMaxDots = 200005;        // entries of dot (at most 199,999 used)
constexpr int kMaxTimes = 10000;        // frames of the per-frame tables
constexpr int kMapPixels = 5'000'000;   // pixels of curMap, spMap and diffBuf
constexpr std::uint16_t kNoMapEntry = 65000;
