// The track record of the track-statistics program and its table.
// One SPOT describes one track; the table holds kTableRecords records allocated once, zero-filled.
// Units: positions µm, intensities counts per pixel, times s, Dlat µm²/s (µm²/min with time in
// minutes), speeds µm/s (µm/min).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tracks/KeptMsd.h"

namespace glidex {

constexpr int kMaxTracks = 100000;        // tracks the readers take; one more is read before they stop
constexpr int kTableRecords = 100005;     // records of the table (room for the record past the limit)
constexpr int kMaxPoints = 10000;         // points kept per track
constexpr int kPointPad = 5;              // each per-point array holds len + kPointPad floats
constexpr int kTimeTable = 10005;         // frame-time table and per-lag work arrays
constexpr int kTimeTableFilled = 10003;   // entries of the frame-time table that are filled
constexpr int kRunEntries = 8;            // firstPoint / stopTime entries

// A per-point float array owned by its record: null until allocated, zero-initialised when allocated.
// Reads like the raw pointer the measures take (X[i], X + k, passing X as float*).
class PointArray {
public:
    PointArray() = default;
    PointArray(const PointArray&) = delete;
    PointArray& operator=(const PointArray&) = delete;
    PointArray(PointArray&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    PointArray& operator=(PointArray&& o) noexcept {
        if (this != &o) { Release(); p_ = o.p_; o.p_ = nullptr; }
        return *this;
    }
    ~PointArray() { Release(); }

    // Releases the old array and takes a new one of n zeroed floats; false (and null) when memory fails.
    bool Allocate(std::size_t n);
    void Release() { delete[] p_; p_ = nullptr; }

    operator float*() const { return p_; }
    float* get() const { return p_; }

private:
    float* p_ = nullptr;
};

// One track. Fields in declaration order of the program's record. Every field starts at zero
// (the table is zero-filled), so every per-point array starts null.
struct SPOT {
    bool selected = false;      // passes every active filter
    bool good = false;          // belongs to the data (false: removed by an action)
    bool fastMoving = false;    // has a run of fast movement
    bool red = false;           // channel: false green, true red
    bool nonStop = false;       // has no run of slow movement
    int timeBeforeBinding = 0;  // frames before the track binds its partner
    int shift = 0;              // spare
    int len = 0;                // number of points, at most kMaxPoints
    int first = 0;              // frame number of point 0
    int drTm = 0;               // point index of the intensity step of the S-test
    int doubleInd = 0;          // table index of the partner track; -1 = none
    int framesBefore = 0;       // frames before the co-localised run
    int framesAfter = 0;        // frames after the co-localised run
    int firstPoint[kRunEntries] = {};  // start index of each recorded run (0..4; 5 cleared with them)
    int stopTime[kRunEntries] = {};    // length of each run; stopTime[0] == 0: no run
    float dT = 0;               // frame interval of a 2016 record, s (truncated to 0.1 ms)
    float Stest = 0;            // S value of the best single intensity step
    float intens = 0;           // mean intensity, counts per pixel
    float Dlat = 0;             // lateral diffusion coefficient, µm²/s
    float vel = 0;              // mean speed over velStep frames, µm/s
    float upInt = 0;            // mean intensity before the step
    float dnInt = 0;            // mean intensity after the step
    float slope = 0;            // slope of the line fitted through the points (Y on X)
    float intRatio = 0;         // mean intensity ratio of a pair (85.0 until computed)
    PointArray I;               // intensity, counts per pixel
    PointArray X;               // µm
    PointArray Y;               // µm
    PointArray Z;               // third coordinate (3-D tracks only)
    PointArray iRed;            // partner's red intensity relative to this track; -1000 = none
    PointArray mob;             // local mobility, µm²/s (the track's Dlat where no local value)
    PointArray time;            // s
    KeptMsd keptMsd;            // MSD per lag of the last measure pass (measures/KeptMsd.h)

    // Releases the seven old arrays and allocates new ones of len + kPointPad zeroed floats each, in the
    // order I, X, Y, Z, iRed, mob, time. False when any cannot be obtained (the arrays already taken
    // stay; the record is not to be counted). len is not changed here.
    bool AllocatePoints(int len);
    // The same for I, X and Y only (the text import).
    bool AllocateIXY(int len);
    // Last frame of the track, first + len - 1, without overflow.
    std::int64_t LastFrame() const { return std::int64_t(first) + len - 1; }
};

// The track table: kTableRecords zero-filled records, or null when the memory cannot be obtained.
using SpotTable = std::unique_ptr<SPOT[]>;
SpotTable AllocateSpotTable();

// Tests replace the allocation to see the failure path; null restores the default.
using SpotTableAllocator = SPOT* (*)(std::size_t records);
void SetSpotTableAllocator(SpotTableAllocator a);

}  // namespace glidex
