#include "stats/TrackFile.h"

#include "measures/Measures.h"
#include "tracks/Checked.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace glidex {

namespace {

// The measure pass over table[from .. to): every record with its own useZ. Records are independent,
// so they are shared out over threads, each with its own copy of the settings and work arrays; the
// last record is measured on the caller's work arrays, which then hold its values.
void MeasureRecords(const TrackSink& sink, int from, int to, const std::vector<char>& useZ) {
    if (from >= to) return;
    const int last = to - 1;
    const int many = last - from;
    unsigned threads = sink.threads > 0 ? unsigned(sink.threads) : std::min(8u, std::thread::hardware_concurrency());
    if (threads < 1) threads = 1;
    if (many < 256) threads = 1;
    auto work = [&](int begin, int end) {
        auto s = std::make_unique<GlidexSettings>(*sink.settings);
        std::vector<float> msd(kTimeTable), dl(kTimeTable);
        for (int i = begin; i < end; ++i) {
            s->useZ = useZ[std::size_t(i - from)] != 0;
            MeasureTrack(sink.table[i], *s, msd.data(), dl.data(), true);
        }
    };
    if (threads == 1) {
        work(from, last);
    } else {
        std::vector<std::thread> pool;
        const int per = (many + int(threads) - 1) / int(threads);
        int begin = from;
        try {
            for (; begin < last; begin += per) pool.emplace_back(work, begin, std::min(last, begin + per));
        } catch (const std::exception&) {
            work(begin, last);   // no more threads: the rest here
        }
        for (std::thread& t : pool) t.join();
    }
    GlidexSettings s = *sink.settings;
    s.useZ = useZ[std::size_t(last - from)] != 0;
    MeasureTrack(sink.table[last], s, sink.msd_um2, sink.dl_um2PerT, true);
}

// Copies len values of a column read from the file (the column holds at least len).
void CopyColumn(float* dst, const std::vector<float>& src, int len) {
    if (len > 0) std::memcpy(dst, src.data(), std::size_t(len) * sizeof(float));
}

}   // namespace

const char* TrackFileMessage(TrackFileEnd end) {
    switch (end) {
    case TrackFileEnd::Ok: return "";
    case TrackFileEnd::OldFormat: return "OLD FORMAT => use OLDER Glidex to convert this file, Aborting";
    case TrackFileEnd::NoMemory: return "Can not allocate memory for Int, X, Y data !!!";
    case TrackFileEnd::Overflow: return "Data Overflow";
    case TrackFileEnd::Corrupt: return "Corrupt track record => reading stopped";
    case TrackFileEnd::Cut: return "Track file cut short => reading stopped";
    }
    return "";
}

std::string CutShortMessage(const std::string& path) {
    return std::string(TrackFileMessage(TrackFileEnd::Cut)) + ": " + path;
}

float TruncatedFrameInterval_s(float value_s) {
    const std::optional<int> w = TruncToInt(double(value_s) * 10000.0);
    return w ? float(*w * 0.0001) : 0.0f;
}

TrackFileResult ReadTrackRecords(std::FILE* file, const TrackSink& sink) {
    TrackFileResult r;
    // The first word decides the layout; the codec reads it again from the start.
    std::uint8_t word[4];
    const bool gotWord = std::fread(word, 1, 4, file) == 4;
    std::rewind(file);
    const std::uint32_t first = std::uint32_t(word[0]) | std::uint32_t(word[1]) << 8 | std::uint32_t(word[2]) << 16 |
                                std::uint32_t(word[3]) << 24;
    if (!gotWord || (first != std::uint32_t(pxi::kTag2016) && first != std::uint32_t(pxi::kTag2022))) {
        r.end = TrackFileEnd::OldFormat;
        return r;
    }
    r.layout = first == std::uint32_t(pxi::kTag2016) ? pxi::Layout::L2016 : pxi::Layout::L2022;

    int& objNum = *sink.objNum;
    const int start = objNum;
    if (objNum > kMaxTracks) {
        r.end = TrackFileEnd::Overflow;
        return r;
    }
    // The records from objNum on hold no track of the set (an earlier set's points at most): their
    // storage is let go first, so that its memory takes this file's points. Such records follow each
    // other from objNum on (a read lets go of all of them), so the first without storage ends them.
    for (int i = start; i < kTableRecords && sink.table[i].points; ++i) sink.table[i].ReleasePoints();

    pxi::ReadOptions opt;
    opt.maxPoints = kMaxPoints;
    opt.minFirst = -kMaxFirstFrame;
    opt.maxFirst = kMaxFirstFrame;
    pxi::Reader reader(file, opt);
    pxi::Track rec;
    PointArena arena;   // the file's points in few large blocks
    std::vector<char> useZ;
    const double dTime_s = sink.settings->dTime;
    bool stopped = false;
    try {
        useZ.reserve(1024);
        while (reader.Next(rec)) {
            const int len = std::min(rec.wholePoints, kMaxPoints);
            if (rec.cut && len == 0) break;   // nothing of it is whole: not a track
            SPOT& t = sink.table[objNum];
            if (!t.AllocatePoints(len, arena)) {
                r.end = TrackFileEnd::NoMemory;
                stopped = true;
                break;
            }
            t.len = len;
            t.first = rec.first;
            if (r.layout == pxi::Layout::L2022) {
                CopyColumn(t.time, rec.time, len);
                t.dT = 0;
            } else {
                for (int p = 0; p < len; ++p) t.time[p] = float(dTime_s * double(std::int64_t(t.first) + p));
                t.dT = TruncatedFrameInterval_s(rec.frameInterval);
            }
            for (int p = 0; p < len; ++p) r.maxTime_s = std::max(r.maxTime_s, double(t.time[p]));
            std::fill(t.iRed.get(), t.iRed.get() + len, kNoRedIntensity);
            CopyColumn(t.I, rec.intensity, len);
            CopyColumn(t.X, rec.x, len);
            CopyColumn(t.Y, rec.y, len);
            t.intens = 0;
            t.good = true;
            t.red = true;
            t.doubleInd = -1;
            t.fastMoving = false;
            if (r.layout == pxi::Layout::L2022 && rec.addInfo == kKind3D) r.useZ = true;
            if (r.useZ) {
                for (int p = 0; p < len; ++p) {
                    t.Z[p] = t.I[p];
                    const int a = sink.random(10);
                    const int b = sink.random(10);
                    t.I[p] = float(a * b + 50);
                }
            }
            float sum = 0;
            for (int p = 0; p < len; ++p) sum += t.I[p];
            t.intens = len > 0 ? sum / float(len) : 0.0f;
            t.intRatio = kUnsetIntRatio;
            useZ.push_back(r.useZ);
            ++objNum;
            ++r.records;
            if (objNum > kMaxTracks) {
                r.end = TrackFileEnd::Overflow;
                stopped = true;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        r.end = TrackFileEnd::NoMemory;
        stopped = true;
    }
    if (!stopped) {
        switch (reader.Report().status) {
        case pxi::Status::Ok: break;
        case pxi::Status::CutRecord:
        case pxi::Status::CutHead: r.end = TrackFileEnd::Cut; break;
        case pxi::Status::OutOfMemory: r.end = TrackFileEnd::NoMemory; break;
        default: r.end = TrackFileEnd::Corrupt; break;
        }
    }

    const int m = objNum - start;
    for (int k = 0; k < m; ++k) sink.table[start + k].red = k >= (m + 1) / 2;
    MeasureRecords(sink, start, objNum, useZ);
    return r;
}

bool TrackFileReader::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    // A read buffer of up to 1 MB, no larger than a regular file; other files and files smaller
    // than the stream's own buffer keep that.
    struct stat st {};
    if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= BUFSIZ) return true;
    try {
        buffer_.resize(std::min<std::size_t>(std::size_t{1} << 20, std::size_t(st.st_size)));
        std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    } catch (const std::bad_alloc&) {
        buffer_.clear();   // the stream keeps its own small buffer
    }
    return true;
}

TrackFileResult TrackFileReader::Read(const TrackSink& sink) {
    if (!file_) {
        TrackFileResult r;
        r.end = TrackFileEnd::OldFormat;
        return r;
    }
    return ReadTrackRecords(file_, sink);
}

void TrackFileReader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    buffer_.clear();
    buffer_.shrink_to_fit();
}

pxi::Status WriteGoodSelected2016(std::FILE* file, const SPOT* table, int objNum, int* written) {
    if (written) *written = 0;
    for (int i = 0; i < objNum; ++i) {
        const SPOT& t = table[i];
        if (!t.good || !t.selected) continue;
        const std::size_t n = std::size_t(std::max(t.len, 0));
        if (n && (!t.I || !t.X || !t.Y)) return pxi::Status::BadTrack;
        pxi::TrackView v;
        v.layout = pxi::Layout::L2016;
        v.tagCopy = pxi::kTagCopyNone;
        v.frameInterval = v.startX = v.startY = 0.0f;
        v.first = t.first;
        v.negativeFirst = true;
        v.intensity = {t.I.get(), n};
        v.x = {t.X.get(), n};
        v.y = {t.Y.get(), n};
        const pxi::Status s = pxi::WriteRecord(file, v);
        if (s != pxi::Status::Ok) return s;
        if (written) ++*written;
    }
    return pxi::Status::Ok;
}

}   // namespace glidex
