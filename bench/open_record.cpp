// Opening a record: a 1,000-frame 512 x 512 16-bit record (about 524 MB) read into the record store
// from the page cache, beside `cat file > /dev/null` of the same file and beside a plain read of the
// whole file into fresh memory (malloc, fread, free: the aim of the open is at most 1.5 times that).
// Peak memory is reported as a counter (peak_rss_over_record: peak resident size divided by the
// record's bytes). CPU time is the process's (the open sums on a second thread). The same record read
// as a red record, and the memory left resident after a 1-frame record is read over it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "reading/RecordLoad.h"
#include "reading/RedRecord.h"

namespace {

constexpr int kFrames = 1000, kW = 512, kH = 512;

const std::string& RecordPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir && *dir ? dir : "/tmp") + "/bench_open_record.pxv";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (!f) return std::string();
        PRM h;
        h.width = kW;
        h.height = kH;
        h.frSize = kW * kH;
        h.bitsPix = 16;
        h.bin = 1;
        h.params = prmPixelCounts;
        h.X_nm_pix = h.Y_nm_pix = 100.0f;
        std::vector<WORD> px(static_cast<std::size_t>(kW * kH));
        for (int n = 0; n < kFrames; ++n) {
            h.frTimeMs = 40 * n;
            for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<WORD>((i * 7 + n * 13) & 0xFFFF);
            if (pxv::WriteFrame(f, h, ADD_PRM{}, px) != pxv::Status::Ok) {
                std::fclose(f);
                return std::string();
            }
        }
        // On disk before any timing: writing back the dirty pages would slow the first reads.
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        static char toRemove[4096];
        std::snprintf(toRemove, sizeof toRemove, "%s", p.c_str());
        std::atexit([] { std::remove(toRemove); });
        return p;
    }();
    return path;
}

std::int64_t RecordBytes() { return static_cast<std::int64_t>(kFrames) * (48 + 2LL * kW * kH); }

// Anonymous resident memory of the process (RssAnon of /proc/self/status), MB.
double ResidentAnonMB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return static_cast<double>(kb) / 1024.0;
}

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A record store as the main window holds it: frame slots, headers and the mean image.
struct Store {
    std::vector<pxv::FrameBuf> pixels = std::vector<pxv::FrameBuf>(10005);
    std::vector<PRM> prm = std::vector<PRM>(10005);
    std::vector<ADD_PRM> add = std::vector<ADD_PRM>(10005);
    std::unique_ptr<float[]> mean{new float[pxv::kMaxFramePixels]};
    pxv::RecordSlots Green() { return {pixels, prm, add, std::span(mean.get(), pxv::kMaxFramePixels)}; }
    pxv::RedSlots Red() { return {pixels, prm, add}; }
};

void BM_CatToDevNull(benchmark::State& state) {
    const std::string& path = RecordPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the record");
        return;
    }
    const std::string cmd = "cat '" + path + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cat failed");   // warms the page cache
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cat failed");
    state.SetBytesProcessed(state.iterations() * RecordBytes());
}
BENCHMARK(BM_CatToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_OpenRecord(benchmark::State& state) {
    const std::string& path = RecordPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the record");
        return;
    }
    // Frames are replaced slot by slot as in a re-open.
    Store store;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const pxv::LoadResult r = pxv::LoadRecord(f, store.Green());
        std::fclose(f);
        if (r.frames != kFrames) state.SkipWithError("short read");
        benchmark::DoNotOptimize(store.pixels[kFrames - 1].get());
    }
    state.SetBytesProcessed(state.iterations() * RecordBytes());
    state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
    state.counters["record_MB"] = static_cast<double>(RecordBytes()) / (1024.0 * 1024.0);
    state.counters["peak_rss_over_record"] =
        static_cast<double>(PeakRssKb()) * 1024.0 / static_cast<double>(RecordBytes());
}
BENCHMARK(BM_OpenRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(6);

// The same record read as the red record of a two-colour recording into the red store.
void BM_OpenRedRecord(benchmark::State& state) {
    const std::string& path = RecordPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the record");
        return;
    }
    Store store;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const pxv::RedLoadResult r = pxv::LoadRedRecord(f, store.Red());
        std::fclose(f);
        if (!r.ok() || r.frames != kFrames) state.SkipWithError("short read");
        benchmark::DoNotOptimize(store.pixels[kFrames - 1].get());
    }
    state.SetBytesProcessed(state.iterations() * RecordBytes());
}
BENCHMARK(BM_OpenRedRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(6);

// Memory left resident after a 1-frame record is read over the 1,000-frame one (resident_after_MB,
// with resident_before_MB before the first read).
void BM_ShortRecordAfterLongOne(benchmark::State& state) {
    const std::string& path = RecordPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the record");
        return;
    }
    std::vector<std::uint8_t> one;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        one.resize(static_cast<std::size_t>(RecordBytes() / kFrames));
        if (!f || std::fread(one.data(), 1, one.size(), f) != one.size()) state.SkipWithError("short read");
        if (f) std::fclose(f);
    }
    const double before = ResidentAnonMB();
    Store store;
    double after = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        pxv::LoadRecord(f, store.Green());
        std::fclose(f);
        f = fmemopen(one.data(), one.size(), "rb");
        const pxv::LoadResult r = pxv::LoadRecord(f, store.Green());
        std::fclose(f);
        if (r.frames != 1) state.SkipWithError("short read");
        after = ResidentAnonMB();
    }
    state.counters["resident_before_MB"] = before;
    state.counters["resident_after_MB"] = after;
}
BENCHMARK(BM_ShortRecordAfterLongOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_PlainReadIntoFreshMemory(benchmark::State& state) {
    const std::string& path = RecordPath();
    if (path.empty()) {
        state.SkipWithError("cannot write the record");
        return;
    }
    const auto bytes = static_cast<std::size_t>(RecordBytes());
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        void* mem = std::malloc(bytes);
        if (!f || !mem || std::fread(mem, 1, bytes, f) != bytes) state.SkipWithError("short read");
        benchmark::DoNotOptimize(mem);
        std::free(mem);
        if (f) std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * RecordBytes());
}
BENCHMARK(BM_PlainReadIntoFreshMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(6);

}   // namespace
