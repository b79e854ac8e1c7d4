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

constexpr int kMaxTracks = 100000;            // tracks the readers take; one more is read before they stop
constexpr int kTableRecords = 100005;         // records of the table (room for the record past the limit)
constexpr int kMaxPoints = 10000;             // points kept per track
constexpr int kPointPad = 5;                  // each per-point array holds len + kPointPad floats
constexpr int kTimeTable = 10005;             // frame-time table and per-lag work arrays
constexpr int kTimeTableFilled = 10003;       // entries of the frame-time table that are filled
constexpr int kRunEntries = 8;                // firstPoint / stopTime entries
constexpr float kNoRedIntensity = -1000.0f;   // iRed of a point without a partner

// A per-point float array of a record: a view into the record's point storage (PointHold), null
// while the record has none. Reads like the raw pointer the measures take (X[i], X + k, passing X as
// float*). Moving it leaves the source null.
class PointArray {
public:
    PointArray() = default;
    PointArray(const PointArray&) = delete;
    PointArray& operator=(const PointArray&) = delete;
    PointArray(PointArray&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    PointArray& operator=(PointArray&& o) noexcept {
        if (this != &o) {
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }

    operator float*() const { return p_; }
    float* get() const { return p_; }

private:
    friend struct SPOT;
    float* p_ = nullptr;
};

// Zeroed memory holding the point arrays of one or more records; it is given back when the last
// record holding it lets go (Spot.cpp).
struct PointBlock;

// A record's hold on the block its point arrays lie in. Holds may be taken and let go on any thread.
class PointHold {
public:
    PointHold() = default;
    PointHold(const PointHold&) = delete;
    PointHold& operator=(const PointHold&) = delete;
    PointHold(PointHold&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
    PointHold& operator=(PointHold&& o) noexcept {
        if (this != &o) {
            Release();
            b_ = o.b_;
            o.b_ = nullptr;
        }
        return *this;
    }
    ~PointHold() { Release(); }
    void Release();
    explicit operator bool() const { return b_ != nullptr; }

private:
    friend class PointArena;
    friend struct SPOT;
    PointBlock* b_ = nullptr;
};

// Hands out the point storage of many records (a file's tracks) from few large blocks: each new block
// as large as all storage handed out so far, from kFirstBlockBytes up to kMaxBlockBytes (and at least
// what the record asks for), so the memory taken follows what was read; the unused end of a block is
// given back when the next one is started and when the arena ends. A block lives on while any record
// holds it, also after its arena has ended; a block let go is kept (up to 1 GB in all, its pages
// filled in) and handed out again, zeroed, by a later arena. One thread at a time hands out storage
// from an arena.
class PointArena {
public:
    static constexpr std::size_t kFirstBlockBytes = std::size_t(1) << 20;
    static constexpr std::size_t kMaxBlockBytes = std::size_t(64) << 20;

    PointArena() = default;
    PointArena(const PointArena&) = delete;
    PointArena& operator=(const PointArena&) = delete;
    ~PointArena();

private:
    friend struct SPOT;
    // `floats` zeroed floats, 16-byte aligned, and the hold on their block; null when the memory
    // cannot be obtained.
    float* Take(std::size_t floats, PointHold& hold);
    void Close();   // gives back the current block's unused end and lets go of it

    PointBlock* block_ = nullptr;   // the block records are taken from (held by the arena)
    std::size_t handedOut_ = 0;     // bytes handed out by this arena
};

// Point blocks that exist now (records' own storage included); for tests and diagnostics.
long PointBlocksAlive();

// Tests make obtaining a point block fail: the hook is asked before each block is obtained, with the
// bytes the block must hold at least, and refuses it by returning false; null removes it.
using PointBlockHook = bool (*)(std::size_t bytes);
void SetPointBlockHook(PointBlockHook hook);

// One track. Fields in declaration order of the program's record. Every field starts at zero
// (the table is zero-filled), so every per-point array starts null. The seven per-point arrays of a
// record and the room for its kept MSD lie side by side in one piece of storage, the record's own or
// a share of an arena's block.
struct SPOT {
    bool selected = false;              // passes every active filter
    bool good = false;                  // belongs to the data (false: removed by an action)
    bool fastMoving = false;            // has a run of fast movement
    bool red = false;                   // channel: false green, true red
    bool nonStop = false;               // has no run of slow movement
    int timeBeforeBinding = 0;          // frames before the track binds its partner
    int shift = 0;                      // spare
    int len = 0;                        // number of points, at most kMaxPoints
    int first = 0;                      // frame number of point 0
    int drTm = 0;                       // point index of the intensity step of the S-test
    int doubleInd = 0;                  // table index of the partner track; -1 = none
    int framesBefore = 0;               // frames before the co-localised run
    int framesAfter = 0;                // frames after the co-localised run
    int firstPoint[kRunEntries] = {};   // start index of each recorded run (0..4; 5 cleared with them)
    int stopTime[kRunEntries] = {};     // length of each run; stopTime[0] == 0: no run
    float dT = 0;                       // frame interval of a 2016 record, s (truncated to 0.1 ms)
    float Stest = 0;                    // S value of the best single intensity step
    float intens = 0;                   // mean intensity, counts per pixel
    float Dlat = 0;                     // lateral diffusion coefficient, µm²/s
    float vel = 0;                      // mean speed over velStep frames, µm/s
    float upInt = 0;                    // mean intensity before the step
    float dnInt = 0;                    // mean intensity after the step
    float slope = 0;                    // slope of the line fitted through the points (Y on X)
    float intRatio = 0;                 // mean intensity ratio of a pair (85.0 until computed)
    PointArray I;                       // intensity, counts per pixel
    PointArray X;                       // µm
    PointArray Y;                       // µm
    PointArray Z;                       // third coordinate (3-D tracks only)
    PointArray iRed;                    // partner's red intensity relative to this track; -1000 = none
    PointArray mob;                     // local mobility, µm²/s (the track's Dlat where no local value)
    PointArray time;                    // s
    KeptMsd keptMsd;                    // MSD per lag of the last measure pass (measures/KeptMsd.h)
    PointHold points;                   // the storage the seven arrays lie in

    // Releases the seven old arrays and takes new ones of len + kPointPad zeroed floats each (I, X, Y,
    // Z, iRed, mob, time), as the record's own storage or from the arena's blocks. False, with all
    // seven null, when the memory cannot be obtained (the record is not to be counted). len is not
    // changed here.
    bool AllocatePoints(int len);
    bool AllocatePoints(int len, PointArena& arena);
    // All seven arrays null, the storage let go.
    void ReleasePoints();
    // Last frame of the track, first + len - 1, without overflow.
    std::int64_t LastFrame() const { return std::int64_t(first) + len - 1; }

private:
    // Lays the seven arrays and the kept MSD's room out from p.
    void PlacePoints(float* p, int len);
};

// The track table: kTableRecords zero-filled records, or null when the memory cannot be obtained.
using SpotTable = std::unique_ptr<SPOT[]>;
SpotTable AllocateSpotTable();

// Tests replace the allocation to see the failure path; null restores the default.
using SpotTableAllocator = SPOT* (*)(std::size_t records);
void SetSpotTableAllocator(SpotTableAllocator a);

}   // namespace glidex
