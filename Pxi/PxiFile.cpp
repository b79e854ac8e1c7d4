/*
 * Reads and writes PXI track files. Each record is a head of 32-bit little-endian words followed
 * by float columns: time for the 2022 layout only, then intensity, x and y. Reader delivers one
 * record per Next call from a FILE or a byte span. The first word fixes the layout, allocation is
 * bounded by the bytes still present, and the report records why and where reading stopped.
 * ReadAll, DecodeBytes and ReadFile collect all records. Writing passes CheckTrack, then
 * EncodeHead and the column helpers, into a byte vector (EncodeTracks) or a replacement file that
 * FileWriter puts in place only on Commit.
 */
#include "PxiFile.h"

#include "ByteOrder.h"
#include "FileReplace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include <sys/stat.h>
#include <sys/types.h>

namespace pxi {

namespace {

constexpr bool kLittleHost = std::endian::native == std::endian::little;
// When the file size is unknown, as for a pipe, a column grows by at most this many values (4 MiB)
// per step, so a huge point count in a head is not allocated at once.
constexpr std::size_t kChunkValues = std::size_t{1} << 20;   // column piece when the size is unknown

// Reverses the bytes of a word, e.g. 0x11223344 becomes 0x44332211; only big-endian hosts need it.
std::uint32_t Swap32(std::uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24); }

// Head words are little-endian on disk whatever the host's byte order.
void PutWord(std::uint8_t* p, std::uint32_t v) { px::le::Put(p, v); }
std::uint32_t GetWord(const std::uint8_t* p) { return px::le::Get<std::uint32_t>(p); }

std::uint32_t FloatBits(float f) { return std::bit_cast<std::uint32_t>(f); }
float BitsFloat(std::uint32_t w) { return std::bit_cast<float>(w); }

// File values of a column read in host order on a big-endian host: turn them around.
void FixColumnOrder(float* v, std::size_t n) {
    // On a little-endian host the bytes fread placed are already the right floats, so nothing is
    // done.
    if constexpr (!kLittleHost)
        for (std::size_t i = 0; i < n; ++i) v[i] = BitsFloat(Swap32(FloatBits(v[i])));
    else (void)v, (void)n;
}

// Older-layout records share the 2016 head size; only L2022 uses the other one.
std::size_t HeadBytes(Layout layout) { return layout == Layout::L2022 ? kHead2022Bytes : kHead2016Bytes; }

// Head words of a record of n points (n and first already checked).
std::size_t EncodeHead(const TrackView& t, std::size_t n, std::uint8_t* p) {
    // The 2016 head carries the point count and first frame as floats, which is why CheckTrack
    // bounds both by kMaxWhole2016. Word 1 is tagCopy, written back as it was read.
    if (t.layout == Layout::L2016) {
        PutWord(p + 0, static_cast<std::uint32_t>(kTag2016));
        PutWord(p + 4, t.tagCopy);
        PutWord(p + 8, FloatBits(t.frameInterval));
        PutWord(p + 12, FloatBits(t.startX));
        PutWord(p + 16, FloatBits(t.startY));
        PutWord(p + 20, FloatBits(static_cast<float>(n)));
        PutWord(p + 24, FloatBits(static_cast<float>(t.first)));
        return kHead2016Bytes;
    }
    // Negative first or addInfo values keep their two's-complement bits through the cast to
    // uint32.
    PutWord(p + 0, static_cast<std::uint32_t>(kTag2022));
    PutWord(p + 4, static_cast<std::uint32_t>(n));
    PutWord(p + 8, static_cast<std::uint32_t>(t.first));
    PutWord(p + 12, static_cast<std::uint32_t>(t.addInfo));
    return kHead2022Bytes;
}

// Columns in file order.
std::size_t ColumnsOf(const TrackView& t, std::span<const float> cols[4]) {
    std::size_t k = 0;
    if (t.layout == Layout::L2022) cols[k++] = t.time;
    cols[k++] = t.intensity;
    cols[k++] = t.x;
    cols[k++] = t.y;
    return k;
}

// Grows out once per column. A little-endian host copies the floats as they are; a big-endian one
// encodes each word. bad_alloc from resize reaches AppendRecord's catch.
void AppendColumn(std::vector<std::uint8_t>& out, std::span<const float> col) {
    const std::size_t at = out.size();
    out.resize(at + col.size() * 4);
    std::uint8_t* p = out.data() + at;
    if constexpr (kLittleHost) {
        if (!col.empty()) std::memcpy(p, col.data(), col.size() * 4);
    } else {
        for (std::size_t i = 0; i < col.size(); ++i) PutWord(p + 4 * i, FloatBits(col[i]));
    }
}

// The big-endian path converts through a 4096-byte buffer, 1024 values per fwrite. Any short write
// returns false.
bool WriteColumn(std::FILE* f, std::span<const float> col) {
    if (col.empty()) return true;
    if constexpr (kLittleHost) {
        return std::fwrite(col.data(), 4, col.size(), f) == col.size();
    } else {
        std::uint8_t buf[4096];
        for (std::size_t i = 0; i < col.size();) {
            const std::size_t n = std::min<std::size_t>(col.size() - i, sizeof buf / 4);
            for (std::size_t j = 0; j < n; ++j) PutWord(buf + 4 * j, FloatBits(col[i + j]));
            if (std::fwrite(buf, 4, n, f) != n) return false;
            i += n;
        }
        return true;
    }
}

}   // namespace

// Size of a whole record, e.g. a 2022 record of 10 points is kHead2022Bytes + 160. Layout::None
// gives 0.
std::uint64_t RecordBytes(Layout layout, std::uint64_t len) {
    switch (layout) {
    case Layout::L2016: return kHead2016Bytes + 12 * len;
    case Layout::L2022: return kHead2022Bytes + 16 * len;
    case Layout::Older: return kHead2016Bytes + 12 * len;
    case Layout::None: break;
    }
    return 0;
}

// True for +0, -0 and every sign-set word except NaN. So 0xBF800000 (-1.0) and 0xFF800000 (-inf)
// pass, while 0x3F800000 (1.0) and 0xFFC00000 (a NaN) fail. This is how an older-layout first
// word, a float at or below zero, is recognised.
bool FloatWordAtOrBelowZero(std::uint32_t word) {
    const bool nan = (word & 0x7f800000u) == 0x7f800000u && (word & 0x007fffffu) != 0;
    if (nan) return false;
    return (word & 0x7fffffffu) == 0 || (word & 0x80000000u) != 0;
}

std::optional<std::int32_t> WholeFromHeadFloat(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Away from zero, so that a negative whole number stored a little off keeps its value too.
    const double v = static_cast<double>(value);
    const double w = std::trunc(v >= 0 ? v + 0.001 : v - 0.001);
    if (w < std::numeric_limits<std::int32_t>::min() || w > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(w);
}

// The spans refer to the track's vectors, so the track must outlive the view and keep those
// vectors unresized while it is used. negativeFirst is not set here.
TrackView ViewOf(const Track& t) {
    TrackView v;
    v.layout = t.layout;
    v.first = t.first;
    v.addInfo = t.addInfo;
    v.tagCopy = t.tagCopy;
    v.frameInterval = t.frameInterval;
    v.startX = t.startX;
    v.startY = t.startY;
    v.time = t.time;
    v.intensity = t.intensity;
    v.x = t.x;
    v.y = t.y;
    return v;
}

const char* StatusText(Status s) {
    switch (s) {
    case Status::Ok: return "ok";
    case Status::Empty: return "empty file: no record";
    case Status::UnknownLayout: return "first word is neither 2016 nor 2022: not a PXI layout";
    case Status::CutRecord: return "last record cut short by the end of the file";
    case Status::CutHead: return "file ends inside a record head";
    case Status::BadLen: return "record with a negative or unusable number of points";
    case Status::BadFirst: return "record with a negative or unusable first frame";
    case Status::BadStart: return "older-layout record with an unusable start pixel";
    case Status::BadTag: return "older-layout record whose first word is above 0";
    case Status::RecordLimit: return "more records than the reader takes";
    case Status::OpenFailed: return "file cannot be opened";
    case Status::ReadError: return "read error";
    case Status::OutOfMemory: return "out of memory";
    case Status::BadTrack: return "track cannot be written: columns of unequal length or bad head";
    case Status::MixedLayouts: return "records of both layouts in one file";
    case Status::NotRegularFile: return "target is not a regular file";
    case Status::WriteError: return "write error";
    }
    return "unknown";
}

// True only when the file could not be opened, held no record, or its first word matched no
// layout.
bool IsRefused(Status s) { return s == Status::OpenFailed || s == Status::Empty || s == Status::UnknownLayout; }

// ---- reading ----

Reader::Reader(std::FILE* file, ReadOptions options) : file_(file), options_(options) {
    // A null FILE ends the reader at once with ReadError.
    if (!file_) {
        report_.status = Status::ReadError;
        done_ = true;
        return;
    }
    // Reading starts at the stream's current position; an ftello error (-1) counts as 0.
    const off_t at = ftello(file_);
    position_ = at > 0 ? static_cast<std::int64_t>(at) : 0;
    struct stat st;
    // fileSize_ is set only for a regular file. For other streams it stays unknown, which sends
    // SkipBytes, ReadColumn and MoreBytes down their read-and-check paths.
    if (fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) fileSize_ = static_cast<std::int64_t>(st.st_size);
}

Reader::Reader(std::span<const std::uint8_t> bytes, ReadOptions options)
    : bytes_(bytes), fileSize_(static_cast<std::int64_t>(bytes.size())), options_(options) {}

// At the end of a span the copy shrinks to what is left. A short fread is not an error by itself;
// only ferror sets readError_.
std::size_t Reader::ReadBytes(void* dst, std::size_t n) {
    std::size_t got;
    if (file_) {
        got = std::fread(dst, 1, n, file_);
        if (got < n && std::ferror(file_)) readError_ = true;
    } else {
        got = std::min(n, bytes_.size() - static_cast<std::size_t>(position_));
        if (got) std::memcpy(dst, bytes_.data() + position_, got);
    }
    position_ += static_cast<std::int64_t>(got);
    return got;
}

bool Reader::SkipBytes(std::uint64_t n) {
    if (n == 0) return true;
    // A known size seeks but never beyond the end. For n = 40 with 12 bytes left it moves 12 and
    // returns false.
    if (fileSize_ >= 0) {
        const std::uint64_t left = static_cast<std::uint64_t>(std::max<std::int64_t>(fileSize_ - position_, 0));
        const std::uint64_t s = std::min(n, left);
        if (file_ && fseeko(file_, static_cast<off_t>(s), SEEK_CUR) != 0) {
            readError_ = true;
            return false;
        }
        position_ += static_cast<std::int64_t>(s);
        return s == n;
    }
    // An unknown size reads and discards through a 64 KiB scratch buffer.
    scratch_.resize(64 * 1024);
    while (n > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, scratch_.size()));
        const std::size_t got = ReadBytes(scratch_.data(), want);
        n -= got;
        if (got < want) return false;
    }
    return true;
}

// Reads one column of len values, keeping at most maxPoints and skipping the rest; allocates
// no more than the bytes still there. Returns the values present in the file (len when whole).
std::uint64_t Reader::ReadColumn(std::vector<float>& col, std::uint64_t len) {
    col.clear();
    // Values past maxPoints are skipped, not stored, so the returned count can exceed col.size().
    const std::uint64_t keep = std::min<std::uint64_t>(len, options_.maxPoints);
    std::uint64_t kept = 0;
    while (kept < keep) {
        std::uint64_t step = keep - kept;
        // Each step is capped by the whole floats left in a sized file. A head claiming 2^31
        // points before a 100-byte tail allocates at most 25 values.
        if (fileSize_ >= 0)
            step = std::min<std::uint64_t>(
                step, static_cast<std::uint64_t>(std::max<std::int64_t>(fileSize_ - position_, 0)) / 4);
        else step = std::min<std::uint64_t>(step, kChunkValues);
        if (step == 0) break;
        col.resize(static_cast<std::size_t>(kept + step));
        const std::size_t want = static_cast<std::size_t>(step * 4);
        const std::size_t got = ReadBytes(col.data() + kept, want);
        // A trailing 1 to 3 bytes of a partial float are consumed but not kept.
        kept += got / 4;
        if (got < want) break;
    }
    col.resize(static_cast<std::size_t>(kept));
    FixColumnOrder(col.data(), col.size());
    if (kept < keep) return kept;
    const std::int64_t before = position_;
    // Skipped values that were present still count. With len 10, maxPoints 4 and 7 values in the
    // file, 4 are kept, the skip moves 12 bytes and 7 is returned.
    if (!SkipBytes((len - keep) * 4)) return keep + static_cast<std::uint64_t>(position_ - before) / 4;
    return len;
}

// Always returns false so callers can return it directly. Every later Next returns false.
bool Reader::Stop(Status s) {
    report_.status = s;
    report_.bytesRead = position_;
    done_ = true;
    return false;
}

// With an unknown size one byte is read and pushed back to test for more data.
bool Reader::MoreBytes() {
    if (fileSize_ >= 0) return position_ < fileSize_;
    const int c = std::fgetc(file_);
    if (c == EOF) return false;
    std::ungetc(c, file_);
    return true;
}

bool Reader::Next(Track& track) {
    if (done_) return false;
    try {
        // At the record limit, RecordLimit is reported only if bytes follow; otherwise the end is
        // clean.
        if (report_.records >= options_.maxRecords) {
            if (MoreBytes()) {
                report_.stopOffset = position_;
                return Stop(Status::RecordLimit);
            }
            return Stop(Status::Ok);
        }
        const std::int64_t at = position_;
        std::uint8_t hb[kHead2016Bytes];
        const std::size_t gotTag = ReadBytes(hb, 4);
        if (readError_) return Stop(Status::ReadError);
        // No byte at a record boundary is a normal end, or Empty when no record was ever read.
        if (gotTag == 0) return Stop(report_.layout == Layout::None ? Status::Empty : Status::Ok);
        // The first record's first word fixes the layout, and every later record is read in it.
        if (report_.layout == Layout::None) {
            if (gotTag < 4) return Stop(Status::UnknownLayout);
            report_.firstWord = GetWord(hb);
            if (report_.firstWord == static_cast<std::uint32_t>(kTag2016)) report_.layout = Layout::L2016;
            else if (report_.firstWord == static_cast<std::uint32_t>(kTag2022)) report_.layout = Layout::L2022;
            else if (options_.olderLayout && FloatWordAtOrBelowZero(report_.firstWord)) report_.layout = Layout::Older;
            else return Stop(Status::UnknownLayout);
        }
        const Layout layout = report_.layout;
        const std::size_t headBytes = HeadBytes(layout);
        // A tag shorter than 4 bytes reads nothing further.
        const std::size_t gotHead = gotTag < 4 ? gotTag : 4 + ReadBytes(hb + 4, headBytes - 4);
        if (readError_) return Stop(Status::ReadError);
        const bool cutHead = gotHead < headBytes;
        if (cutHead) {
            // With keepCutHeads the missing head words become zeros and the record goes on. It is
            // marked cut after its columns are read.
            if (!options_.keepCutHeads || gotTag < 4) {
                report_.stopOffset = at;
                report_.missingBytes = headBytes - gotHead;
                return Stop(Status::CutHead);
            }
            std::memset(hb + gotHead, 0, headBytes - gotHead);
        }

        track.layout = layout;
        // Head words beyond headBytes / 4 stay 0.
        track.head.fill(0);
        for (std::size_t i = 0; i < headBytes / 4; ++i) track.head[i] = GetWord(hb + 4 * i);
        track.cut = false;
        track.wholePoints = 0;
        if (layout == Layout::L2022) {
            track.len = static_cast<std::int32_t>(track.head[1]);
            track.first = static_cast<std::int32_t>(track.head[2]);
            track.addInfo = static_cast<std::int32_t>(track.head[3]);
            track.tagCopy = kTagCopyTracking;
            track.frameInterval = track.startX = track.startY = 0.0f;
            report_.stopOffset = at;
            if (track.len < 0) return Stop(Status::BadLen);
            if (track.first < options_.minFirst || track.first > options_.maxFirst) return Stop(Status::BadFirst);
        } else {
            report_.stopOffset = at;
            // Every older-layout record, not only the first, must start with a float word at or
            // below zero.
            if (layout == Layout::Older && !FloatWordAtOrBelowZero(track.head[0])) return Stop(Status::BadTag);
            track.addInfo = 0;
            track.tagCopy = track.head[1];
            const std::optional<std::int32_t> len = WholeFromHeadFloat(BitsFloat(track.head[5]));
            const std::optional<std::int32_t> first = WholeFromHeadFloat(BitsFloat(track.head[6]));
            report_.stopOffset = at;
            if (!len || *len < 0) return Stop(Status::BadLen);
            if (!first || *first < options_.minFirst || *first > options_.maxFirst) return Stop(Status::BadFirst);
            track.len = *len;
            track.first = *first;
            if (layout == Layout::Older) {
                const std::optional<std::int32_t> sx = WholeFromHeadFloat(BitsFloat(track.head[3]));
                const std::optional<std::int32_t> sy = WholeFromHeadFloat(BitsFloat(track.head[4]));
                // Older records need whole-number start pixels, yet startX and startY keep their
                // float values.
                if (!sx || !sy) return Stop(Status::BadStart);
            }
            // A non-finite frame interval or start coordinate becomes 0, counted once per record
            // in nonFiniteHeads.
            float* heads[3] = {&track.frameInterval, &track.startX, &track.startY};
            bool nonFinite = false;
            for (int i = 0; i < 3; ++i) {
                const float v = BitsFloat(track.head[2 + i]);
                nonFinite |= !std::isfinite(v);
                *heads[i] = std::isfinite(v) ? v : 0.0f;
            }
            if (nonFinite) ++report_.nonFiniteHeads;
        }
        report_.stopOffset = -1;

        std::vector<float>* cols[4];
        std::size_t nCols = 0;
        if (layout == Layout::L2022) cols[nCols++] = &track.time;
        else track.time.clear();
        cols[nCols++] = &track.intensity;
        cols[nCols++] = &track.x;
        cols[nCols++] = &track.y;
        const std::uint64_t len = static_cast<std::uint64_t>(track.len);
        track.wholePoints = track.len;
        // A short column ends reading. The partial track is still delivered (true) while the
        // reader stops with CutRecord.
        for (std::size_t c = 0; c < nCols; ++c) {
            const std::uint64_t got = ReadColumn(*cols[c], len);
            if (got == len) continue;
            if (readError_) return Stop(Status::ReadError);
            for (std::size_t r = c + 1; r < nCols; ++r) cols[r]->clear();
            // The columns after this one are not there: a point is whole only in the last column's part.
            track.wholePoints = c + 1 == nCols ? static_cast<std::int32_t>(got) : 0;
            track.cut = true;
            ++report_.records;
            report_.stopOffset = at;
            // The record's present bytes run from its start to the file end, or to the read
            // position when the size is unknown. The missing bytes are what the whole record would
            // need beyond those.
            const std::uint64_t present =
                static_cast<std::uint64_t>((fileSize_ >= 0 ? std::max(fileSize_, position_) : position_) - at);
            report_.missingBytes = RecordBytes(layout, len) - std::min(present, RecordBytes(layout, len));
            // Stop's false is dropped here so the caller gets this track; the next call returns
            // false.
            Stop(Status::CutRecord);
            return true;
        }
        ++report_.records;
        // A record whose head was padded with zeros is delivered but marked cut.
        if (cutHead) {
            track.cut = true;
            report_.stopOffset = at;
            report_.missingBytes = RecordBytes(layout, len) - static_cast<std::uint64_t>(position_ - at);
            Stop(Status::CutRecord);
            return true;
        }
        report_.bytesRead = position_;
        return true;
    } catch (const std::bad_alloc&) {
        return Stop(Status::OutOfMemory);
    }
}

namespace {

// An empty track is added before each Next and removed when Next returns false, so tracks holds
// only delivered records. If emplace_back throws, the records read so far are kept.
ReadResult ReadAll(Reader& reader) {
    ReadResult r;
    try {
        for (;;) {
            r.tracks.emplace_back();
            if (!reader.Next(r.tracks.back())) {
                r.tracks.pop_back();
                break;
            }
        }
        r.report = reader.Report();
    } catch (const std::bad_alloc&) {
        r.report = reader.Report();
        r.report.status = Status::OutOfMemory;
    }
    return r;
}

}   // namespace

ReadResult DecodeBytes(std::span<const std::uint8_t> bytes, ReadOptions options) {
    Reader reader(bytes, options);
    return ReadAll(reader);
}

ReadResult ReadFile(const std::string& path, ReadOptions options) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // Nothing is read; the report keeps its defaults apart from OpenFailed.
    if (!f) {
        ReadResult r;
        r.report.status = Status::OpenFailed;
        return r;
    }
    // A 1 MiB buffer, or less for a smaller file.
    std::size_t bufferBytes = std::size_t{1} << 20;
    struct stat st;
    // A 10000-byte file gets a 10001-byte buffer, and a 100-byte file gets the 4096 minimum.
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < off_t(bufferBytes))
        bufferBytes = std::max<std::size_t>(std::size_t(st.st_size) + 1, 4096);
    // The buffer lives until the function returns, after fclose, as setvbuf requires.
    const auto buf = std::make_unique_for_overwrite<char[]>(bufferBytes);
    std::setvbuf(f, buf.get(), _IOFBF, bufferBytes);
    ReadResult r;
    {
        // The reader stays in its own scope so it is gone before the file is closed.
        Reader reader(f, options);
        r = ReadAll(reader);
    }
    std::fclose(f);
    return r;
}

// ---- writing ----

Status CheckTrack(const TrackView& t) {
    // Only 2016 and 2022 records can be written; the older layout is read-only.
    if (t.layout != Layout::L2016 && t.layout != Layout::L2022) return Status::BadTrack;
    const std::size_t n = t.intensity.size();
    if (t.x.size() != n || t.y.size() != n) return Status::BadTrack;
    if (t.layout == Layout::L2022 && t.time.size() != n) return Status::BadTrack;
    // A negative first frame is allowed only for a 2016 track flagged negativeFirst.
    const bool signedFirst = t.layout == Layout::L2016 && t.negativeFirst;
    // The point count must fit the head's 32-bit word.
    if ((t.first < 0 && !signedFirst) || n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return Status::BadTrack;
    // 2016 heads carry len and first as floats: keep them exact.
    if (t.layout == Layout::L2016 && (n > kMaxWhole2016 || t.first > kMaxWhole2016 || t.first < -kMaxWhole2016))
        return Status::BadTrack;
    return Status::Ok;
}

Status AppendRecord(std::vector<std::uint8_t>& out, const TrackView& t) {
    const Status s = CheckTrack(t);
    if (s != Status::Ok) return s;
    const std::size_t n = t.intensity.size();
    try {
        std::uint8_t head[kHead2016Bytes];
        // The head buffer is sized for the larger head; EncodeHead returns how many bytes it used.
        const std::size_t hn = EncodeHead(t, n, head);
        out.insert(out.end(), head, head + hn);
        std::span<const float> cols[4];
        const std::size_t nc = ColumnsOf(t, cols);
        for (std::size_t c = 0; c < nc; ++c) AppendColumn(out, cols[c]);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    return Status::Ok;
}

// Reserves once for all records. The layout is compared with the first track's, so records before
// a mixed or bad one are already appended when the error returns.
Status EncodeTracks(std::span<const Track> tracks, std::vector<std::uint8_t>& out) {
    std::uint64_t total = out.size();
    for (const Track& t : tracks) total += RecordBytes(t.layout, t.intensity.size());
    try {
        out.reserve(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    } catch (const std::length_error&) {
        return Status::OutOfMemory;
    }
    for (const Track& t : tracks) {
        if (t.layout != tracks.front().layout) return Status::MixedLayouts;
        const Status s = AppendRecord(out, ViewOf(t));
        if (s != Status::Ok) return s;
    }
    return Status::Ok;
}

// No buffering or replacement here: on a failed write the file holds whatever part of the record
// was written.
Status WriteRecord(std::FILE* file, const TrackView& t) {
    if (!file) return Status::WriteError;
    const Status s = CheckTrack(t);
    if (s != Status::Ok) return s;
    const std::size_t n = t.intensity.size();
    std::uint8_t head[kHead2016Bytes];
    const std::size_t hn = EncodeHead(t, n, head);
    if (std::fwrite(head, 1, hn, file) != hn) return Status::WriteError;
    std::span<const float> cols[4];
    const std::size_t nc = ColumnsOf(t, cols);
    for (std::size_t c = 0; c < nc; ++c)
        if (!WriteColumn(file, cols[c])) return Status::WriteError;
    return Status::Ok;
}

Status FileWriter::Open(const std::string& path) {
    // Any file still open from before is dropped, and the counters restart.
    Abort();
    failed_ = Status::Ok;
    layout_ = Layout::None;
    records_ = 0;
    switch (file_.Open(path)) {
    case px::ReplaceStatus::Ok: break;
    case px::ReplaceStatus::NotRegularFile: return failed_ = Status::NotRegularFile;
    default: return failed_ = Status::OpenFailed;
    }
    // The 1 MiB buffer belongs to the writer and stays in use for the whole file.
    buffer_.resize(std::size_t{1} << 20);
    std::setvbuf(file_.File(), buffer_.data(), _IOFBF, buffer_.size());
    return Status::Ok;
}

// A write failure discards the file and is kept, so later Append and Commit calls return it.
Status FileWriter::Fail(Status s) {
    Abort();
    failed_ = s;
    return s;
}

Status FileWriter::Append(const TrackView& t) {
    // Without an open file, the stored failure is returned, or WriteError if none is stored.
    if (!file_.File()) return failed_ != Status::Ok ? failed_ : Status::WriteError;
    // The first appended record fixes the layout for the rest of the file.
    if (layout_ != Layout::None && t.layout != layout_) return Status::MixedLayouts;
    const Status c = CheckTrack(t);
    if (c != Status::Ok) return c;   // nothing written: the file can go on
    const Status s = WriteRecord(file_.File(), t);
    if (s != Status::Ok) return Fail(s);
    layout_ = t.layout;
    ++records_;
    return Status::Ok;
}

Status FileWriter::Commit() {
    if (!file_.File()) return failed_ != Status::Ok ? failed_ : Status::WriteError;
    // A failed commit is treated like a write failure: the file is aborted and the error kept.
    if (file_.Commit() != px::ReplaceStatus::Ok) return Fail(Status::WriteError);
    return Status::Ok;
}

void FileWriter::Abort() { file_.Abort(); }

// Opens, appends each track, then commits. The first failing status is returned, and nothing
// replaces the target unless every step succeeds.
Status WriteFile(const std::string& path, std::span<const Track> tracks) {
    FileWriter w;
    Status s = w.Open(path);
    if (s != Status::Ok) return s;
    for (const Track& t : tracks) {
        s = w.Append(t);
        if (s != Status::Ok) return s;   // the writer's destructor drops the temporary file
    }
    return w.Commit();
}

}   // namespace pxi
