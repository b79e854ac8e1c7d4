// PXI track file codec: records of tracks back to back, no file header, no trailer.
// Little-endian 32-bit words (int32 two's complement, float32 IEEE). The first record's tag
// decides the layout of the whole file; the tags of later records are read and not checked.
//
//   2022 record (16 + 16*len bytes): int32 2022, int32 len, int32 first, int32 addInfo,
//        float32 time[len] (s), intensity[len], X[len] (um), Y[len] (um).
//   2016 record (28 + 12*len bytes): int32 2016, word 2 (tag copy), float32 frame interval (s),
//        float32 start x, start y (pixels), float32 len, float32 first,
//        float32 intensity[len], X[len] (um), Y[len] (um).
//   older record (28 + 12*len bytes, read only, on request): like 2016, its first word read as a
//        float 0 or below (compared exactly, no flush-to-zero); words 2 and 3 unused; start x, start y
//        (pixels), len, first as floats taken as trunc(value + 0.001); X and Y in um from the centre
//        of the start pixel. Every record's first word is checked.
//
// Pure code on bytes and streams: no window, no message. Errors come back as values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FileReplace.h"

namespace pxi {

enum class Layout : std::int32_t {
    None = 0,   // no record read (empty or refused file)
    L2016 = 2016,
    L2022 = 2022,
    Older = 1,   // read only, with ReadOptions::olderLayout
};

constexpr std::int32_t kTag2016 = 2016;
constexpr std::int32_t kTag2022 = 2022;
// Word 2 of a 2016 record: automatic tracking writes int32 2016, the other writers float 0.0.
constexpr std::uint32_t kTagCopyTracking = 2016u;
constexpr std::uint32_t kTagCopyNone = 0u;   // bits of float 0.0
// 2016 heads hold len and first as floats: whole numbers above this are not exact.
constexpr std::int64_t kMaxWhole2016 = 1 << 24;

constexpr std::size_t kHead2022Bytes = 16;
constexpr std::size_t kHead2016Bytes = 28;

// Bytes of one record of len points (0 for Layout::None).
std::uint64_t RecordBytes(Layout layout, std::uint64_t len);

// The word read as a float is 0 or below (either zero, or negative and not NaN), from its bits:
// no flush-to-zero can turn a tiny positive number (2022 read as a float) into 0.
bool FloatWordAtOrBelowZero(std::uint32_t word);

// Whole number from a head float: trunc(value + 0.001), so 7.9996 gives 8 and 7.998 gives 7;
// negative values symmetrically, trunc(value - 0.001), so -5.0 stays -5.
// Empty when the value is not finite or the result lies outside int32.
std::optional<std::int32_t> WholeFromHeadFloat(float value);

// One track record. Reading fills every field; the columns hold the points kept (see ReadOptions).
struct Track {
    Layout layout = Layout::L2022;
    std::array<std::uint32_t, 7> head{};   // head words as read (4 for 2022, 7 for 2016); ignored by the writer
    std::int32_t len = 0;                  // points stored in the file (the columns may hold fewer)
    // Reading: the points every column holds in the file, whatever ReadOptions::maxPoints kept: len,
    // or for a cut record those before the cut in its last column (0 when the cut comes earlier).
    // These are the points of a cut record that are there whole. Ignored by the writer.
    std::int32_t wholePoints = 0;
    std::int32_t first = 0;                     // index of the first frame
    std::int32_t addInfo = 0;                   // 2022: 0 from the image-analysis program, 8 = three-dimensional track
    std::uint32_t tagCopy = kTagCopyTracking;   // 2016: word 2 as stored
    float frameInterval = 0.0f;                 // 2016: s; 0.0 = unknown
    float startX = 0.0f;                        // 2016: start position, pixels; 0.0 = unknown
    float startY = 0.0f;
    std::vector<float> time;        // s; 2022 only
    std::vector<float> intensity;   // counts per pixel (a 3-D track: the third coordinate)
    std::vector<float> x;           // um
    std::vector<float> y;           // um
    bool cut = false;               // the file ended inside this record: each column holds what was there

    bool operator==(const Track&) const = default;
};

// What the writer takes: head fields and columns by reference (no copy of the points).
// The number of points is the columns' length; 2022 needs a time column of that length too.
struct TrackView {
    Layout layout = Layout::L2022;
    std::int32_t first = 0;
    std::int32_t addInfo = 0;                   // 2022
    std::uint32_t tagCopy = kTagCopyTracking;   // 2016
    float frameInterval = 0.0f;                 // 2016, s
    float startX = 0.0f;                        // 2016, pixels
    float startY = 0.0f;
    std::span<const float> time;   // s; 2022 only (ignored for 2016)
    std::span<const float> intensity;
    std::span<const float> x;     // um
    std::span<const float> y;     // um
    bool negativeFirst = false;   // 2016: a negative first frame may be written (for readers that take one)
};
TrackView ViewOf(const Track& t);

enum class Status {
    Ok,              // read to the end of the file / written
    Empty,           // the file holds no byte, hence no record and no layout
    UnknownLayout,   // the first word is neither 2016 nor 2022
    CutRecord,       // the last record returned is cut short by the end of the file
    CutHead,         // the file ends inside a record head; those bytes are ignored
    BadLen,          // a head len negative, not finite or beyond int32: reading stops before it
    BadFirst,        // the same for first
    BadStart,        // older layout: a start pixel not finite or beyond int32: reading stops before it
    BadTag,          // older layout: a later record whose first word read as a float is above 0
    RecordLimit,     // ReadOptions::maxRecords records returned and more bytes follow
    OpenFailed,
    ReadError,
    OutOfMemory,
    BadTrack,         // writer: columns of unequal length, negative first, or no layout
    MixedLayouts,     // writer: a record in another layout than the file's first record
    NotRegularFile,   // writer: the target exists and is not a regular file
    WriteError,
};

// Short English description, for messages and tools.
const char* StatusText(Status s);
// Nothing could be read: the file cannot be opened, is empty, or has an unknown layout.
bool IsRefused(Status s);

struct ReadOptions {
    // Points kept per record; the rest of each column is skipped (0 keeps none, reads heads only).
    std::size_t maxPoints = std::numeric_limits<std::size_t>::max();
    // Records returned at most; with more bytes after them the status is RecordLimit.
    std::size_t maxRecords = std::numeric_limits<std::size_t>::max();
    // Range a record's first frame must lie in; outside it reading stops with BadFirst.
    std::int64_t minFirst = 0;
    std::int64_t maxFirst = std::numeric_limits<std::int32_t>::max();
    // A record whose tag word is whole but whose head the file cuts short comes back as a cut
    // record (status CutRecord), the head words not there read as 0; otherwise reading ends with
    // CutHead and no record.
    bool keepCutHeads = false;
    // A first word other than 2016 and 2022 that read as a float is 0 or below gives the older
    // layout (otherwise UnknownLayout).
    bool olderLayout = false;
};

// How reading went.
struct ReadReport {
    Layout layout = Layout::None;
    Status status = Status::Ok;
    std::uint32_t firstWord = 0;      // the file's first word (0 for an empty file)
    std::size_t records = 0;          // records returned, the cut one included
    std::size_t nonFiniteHeads = 0;   // 2016 frame intervals / start positions not finite, returned as 0.0
    std::int64_t stopOffset = -1;     // byte offset of the record that stopped reading (cut, bad, limit)
    std::uint64_t missingBytes = 0;   // CutRecord / CutHead: bytes the record lacks
    std::int64_t bytesRead = 0;       // bytes consumed from the start of the source
};

// Reads records one after another from a stream (not owned; binary mode) or a byte buffer
// (not copied; it must outlive the reader). Never allocates beyond the bytes that are there.
class Reader {
public:
    explicit Reader(std::FILE* file, ReadOptions options = {});
    explicit Reader(std::span<const std::uint8_t> bytes, ReadOptions options = {});

    // The next record into track (its vectors are reused). True with a record, possibly cut
    // (track.cut); false when reading has ended: Report().status says why.
    bool Next(Track& track);
    const ReadReport& Report() const { return report_; }

private:
    std::size_t ReadBytes(void* dst, std::size_t n);
    bool SkipBytes(std::uint64_t n);
    std::uint64_t ReadColumn(std::vector<float>& col, std::uint64_t len);
    bool Stop(Status s);
    bool MoreBytes();

    std::FILE* file_ = nullptr;
    std::span<const std::uint8_t> bytes_;
    std::int64_t fileSize_ = -1;   // -1: not a regular file, size unknown
    std::int64_t position_ = 0;
    ReadOptions options_;
    ReadReport report_;
    bool done_ = false;
    bool readError_ = false;
    std::vector<std::uint8_t> scratch_;
};

struct ReadResult {
    std::vector<Track> tracks;
    ReadReport report;
};
ReadResult DecodeBytes(std::span<const std::uint8_t> bytes, ReadOptions options = {});
ReadResult ReadFile(const std::string& path, ReadOptions options = {});

// Encoding. A track is checked first (BadTrack); nothing is appended or written then.
Status CheckTrack(const TrackView& t);
Status AppendRecord(std::vector<std::uint8_t>& out, const TrackView& t);
// Whole file image; MixedLayouts when the tracks do not share the first one's layout.
Status EncodeTracks(std::span<const Track> tracks, std::vector<std::uint8_t>& out);
// One record to a stream opened for binary writing; every write checked.
Status WriteRecord(std::FILE* file, const TrackView& t);

// Writes a PXI file through a temporary file beside the target (links followed, see
// FileReplace.h), renamed over the target only by Commit. Until then (and after any failure) an
// earlier file of that name is untouched; a writer destroyed without Commit removes its temporary file.
class FileWriter {
public:
    FileWriter() = default;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    Status Open(const std::string& path);
    // Appends one record; all records of a file share the first one's layout.
    Status Append(const TrackView& t);
    Status Append(const Track& t) { return Append(ViewOf(t)); }
    // Flushes and closes (both checked), then renames over the target.
    Status Commit();
    // Drops the temporary file; the target stays as it was.
    void Abort();

    std::size_t Records() const { return records_; }
    const std::string& TempPath() const { return file_.TempPath(); }

private:
    Status Fail(Status s);

    px::FileReplacer file_;
    Layout layout_ = Layout::None;
    std::size_t records_ = 0;
    Status failed_ = Status::Ok;
    std::vector<char> buffer_;
};

// All tracks to path through a FileWriter (an empty list gives an empty file).
Status WriteFile(const std::string& path, std::span<const Track> tracks);

}   // namespace pxi
