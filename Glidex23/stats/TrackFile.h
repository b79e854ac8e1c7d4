// PXI track files as the track-statistics program reads them into its track table and writes them
// back. The records come and go through the shared codec (Pxi/); the rules of this program sit on top:
// at most kMaxPoints points per track (the surplus read and discarded), kind 8 of a 2022 record marks a
// three-dimensional track whose intensity column is the third coordinate, heads that make no sense end
// the file, a record the file cuts short keeps only its whole points and ends the file, the table takes
// one record beyond kMaxTracks and no more.
// Units: positions µm, times s, intensities counts per pixel, frame intervals s.
#pragma once

#include "tracks/Settings.h"
#include "tracks/Spot.h"

#include "PxiFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace glidex {

constexpr std::int32_t kKind3D = 8;                   // 2022 kind word of a three-dimensional track
constexpr std::int64_t kMaxFirstFrame = 1000000000;   // |first frame| a head may give
constexpr float kUnsetIntRatio = 85.0f;               // intRatio until a pair computes it

// How reading one file ended; each end but Ok has its message box.
enum class TrackFileEnd {
    Ok,          // every record read
    OldFormat,   // empty file or first word neither 2016 nor 2022: nothing read
    NoMemory,    // per-point arrays (or the reader's buffers) could not be obtained
    Overflow,    // the table exceeds kMaxTracks tracks
    Corrupt,     // a head that makes no sense, or the file could not be read on
    Cut,         // the file ends inside a record (or its head): what it holds is kept, reading stops
};
// The message box text of an end (empty for Ok); Cut names no file (see CutShortMessage).
const char* TrackFileMessage(TrackFileEnd end);
// The message box text of a file that ends inside a record, naming the file.
std::string CutShortMessage(const std::string& path);

struct TrackFileResult {
    TrackFileEnd end = TrackFileEnd::Ok;
    pxi::Layout layout = pxi::Layout::None;
    int records = 0;        // records counted into the table from this file
    bool useZ = false;      // a kind-8 record was read
    double maxTime_s = 0;   // largest point time of the records read (0 without points)
};

// Where the records go and what the measure pass needs.
struct TrackSink {
    SPOT* table = nullptr;                      // kTableRecords records
    int* objNum = nullptr;                      // tracks held; records are filled from this index on
    const GlidexSettings* settings = nullptr;   // dTime, the measure settings (useZ is taken per record)
    float* msd_um2 = nullptr;                   // the caller's per-lag work arrays (kTimeTable floats): they end
    float* dl_um2PerT = nullptr;                // holding the last record's values
    int (*random)(int range) = nullptr;         // the program's pseudo-random generator, for kind-8 intensities
    int threads = 0;                            // measure-pass threads; 0: as many as the machine has, up to 8
};

// One PXI file opened for reading, with a large read buffer; closed when destroyed.
class TrackFileReader {
public:
    TrackFileReader() = default;
    TrackFileReader(const TrackFileReader&) = delete;
    TrackFileReader& operator=(const TrackFileReader&) = delete;
    ~TrackFileReader() { Close(); }

    bool Open(const std::string& path);   // false when the file cannot be opened for reading
    // ReadTrackRecords on the open file (OldFormat when none is open).
    TrackFileResult Read(const TrackSink& sink);
    void Close();

private:
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
};

// Reads every record of an open PXI file (binary, at its start; not closed here) into the table at
// *objNum onwards and counts them; the records from *objNum on first let go of the points they held,
// and the file's points are taken in few large blocks (PointArena). For each record the head,
// len = min(n, kMaxPoints), the seven per-point arrays, times (2022: the file's; 2016: dTime ·
// (first + p)), iRed -1000, I, X, Y, kind 8 (Z = I column, I = random(10) · random(10) + 50 in record
// and point order, useZ from there on), intens, the flags, intRatio 85, dT (2016: the interval
// truncated to 0.1 ms, else 0), and the measure pass (on several threads). A record the file cuts
// short keeps the whole points the file holds (those present in every column; len is their number)
// and is not counted without one; reading ends there (Cut, as for a head the file cuts short). After
// the records the first ceil(m/2) of the file's m records are green, the rest red.
TrackFileResult ReadTrackRecords(std::FILE* file, const TrackSink& sink);

// The 2016 frame interval as the table keeps it: trunc(value · 10000) · 0.0001 s; 0 when the value is
// not finite or its whole part does not fit an int32.
float TruncatedFrameInterval_s(float value_s);

// Writes one 2016 record (tag 2016, words 2 to 5 float 0.0, len, first, I, X, Y) per track that is good
// and selected, in table order, to an open stream. Ok, WriteError, or BadTrack for a track a 2016 head
// cannot hold exactly (|first| or len beyond 2^24); nothing after the failing record is written.
pxi::Status WriteGoodSelected2016(std::FILE* file, const SPOT* table, int objNum, int* written = nullptr);

}   // namespace glidex
