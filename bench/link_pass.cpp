// Detection pass and tracking pass of the automatic tracking on 512 x 512 16-bit frames with about
// 100 spots (generated record of 100 frames played forth and back, so the spots move on smoothly).
// items_per_second is frames per second.
//   BM_DetectAndLink: detection (scan, grouping, centres, distances) and linking per frame, the
//     window's per-frame work (aim: >= 200 frames/s on one core); radius 5 (small-radius linking)
//     and 7 (large-radius linking).
//   BM_LinkOnly: the linking step alone on stored detections.
//   BM_TrackFrame: the tracking step (edge and brightness tests, 13 x 13 fits) at about 100
//     tracks (aim: >= 100 frames/s).
//   BM_PassMemory10000Frames: a 10,000-frame linking pass over track slots sized for 10,000
//     frames (10,000 slots x 4 arrays, allocated zeroed as the window does): memory grows with what
//     the tracks write, not with slots x frames.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "detection/SpotDetect.h"
#include "linking/TrackPasses.h"
#include "linking/TrackRecords.h"
#include "synth/PxvSynth.h"

namespace {

constexpr int kSize = 512;
constexpr int kRecord = 100;   // generated frames

const std::vector<std::vector<WORD>>& Frames() {
    static const auto frames = [] {
        pxvsynth::Options o;
        o.width = kSize;
        o.height = kSize;
        o.frames = kRecord;
        o.spots = 100;
        o.fwhmNm = 250;
        o.peakCounts = 1000;
        o.backgroundCounts = 100;
        o.diffusionUm2PerS = 0.05;
        std::vector<std::vector<WORD>> f;
        for (auto& fr : pxvsynth::Generate(o).frames) f.push_back(std::move(fr.pixels));
        return f;
    }();
    return frames;
}

// Frame n of the endless record: 0, 1, .., 99, 98, .., 1, 0, 1, ..
const std::vector<WORD>& FrameAt(long n) {
    const long p = n % (2 * (kRecord - 1));
    return Frames()[static_cast<std::size_t>(p < kRecord ? p : 2 * (kRecord - 1) - p)];
}

pxdet::DetectSettings DetSettings() {
    pxdet::DetectSettings s;
    s.fwhmNm = 250;
    s.nmPerPixel = 100;
    return s;
}

// Track slots with per-frame arrays as the window allocates them: one zeroed block per array.
struct Slots {
    int slots, frames;
    std::vector<SPOT> slot;
    float* block[4]{};
    int mSpotNum = 0, numOfClosed = 0;
    pxlink::PassState st;
    Slots(int n, int f) : slots(n), frames(f), slot(static_cast<std::size_t>(n)) {
        for (float*& b : block) b = static_cast<float*>(std::calloc(static_cast<std::size_t>(n) * f, sizeof(float)));
        for (int i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * f;
            slot[i].spInt = block[0] + at;
            slot[i].cX = block[1] + at;
            slot[i].cY = block[2] + at;
            slot[i].redInt = block[3] + at;
        }
        st.written.Reset(n, f, true);
    }
    ~Slots() {
        for (float* b : block) std::free(b);
    }
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    pxlink::TrackTable<SPOT> View() { return {slot.data(), slots, frames, mSpotNum, numOfClosed}; }
};

struct FrameWork {
    pxdet::Detection det;
    std::vector<std::uint16_t> curMap = std::vector<std::uint16_t>(static_cast<std::size_t>(kSize) * kSize);
    std::vector<float> spMap = std::vector<float>(static_cast<std::size_t>(kSize) * kSize);
};

void DetectAndLink(Slots& t, FrameWork& w, long n, int f, int maxRad) {
    const auto& px = FrameAt(n);
    pxdet::DetectGaussSpots(px.data(), kSize, kSize, 0, kSize, 0, kSize, DetSettings(), w.det, px.data(),
                            w.curMap.data());
    pxlink::LinkFrame(t.st, t.View(), f, std::span(w.det.spots), w.curMap.data(), w.spMap.data(), kSize, kSize,
                      pxlink::LinkSettings{maxRad, 20});
}

void BM_DetectAndLink(benchmark::State& state) {
    const int maxRad = static_cast<int>(state.range(0));
    Frames();
    Slots t(pxdet::kMaxGroups, 2000);
    FrameWork w;
    pxlink::BeginDetection(t.st, t.View());
    long n = 0;
    for (auto _ : state) {
        const int f = static_cast<int>(n % t.frames);
        if (f == 0 && n > 0) pxlink::BeginDetection(t.st, t.View());
        DetectAndLink(t, w, n, f, maxRad);
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["spots"] = static_cast<double>(w.det.spots.size());
    state.counters["closed"] = t.numOfClosed;
}
BENCHMARK(BM_DetectAndLink)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

// The detections (spots and centre map) of the generated frames, made once.
using StoredFrame = std::pair<std::vector<pxdet::DetectedSpot>, std::vector<std::uint16_t>>;
const StoredFrame& StoredAt(long n) {
    static const auto stored = [] {
        std::vector<StoredFrame> v;
        FrameWork w;
        for (int k = 0; k < kRecord; ++k) {
            const auto& px = Frames()[static_cast<std::size_t>(k)];
            pxdet::DetectGaussSpots(px.data(), kSize, kSize, 0, kSize, 0, kSize, DetSettings(), w.det, px.data(),
                                    w.curMap.data());
            v.emplace_back(w.det.spots, w.curMap);
        }
        return v;
    }();
    const long p = n % (2 * (kRecord - 1));
    return stored[static_cast<std::size_t>(p < kRecord ? p : 2 * (kRecord - 1) - p)];
}

void BM_LinkOnly(benchmark::State& state) {
    const int maxRad = static_cast<int>(state.range(0));
    Slots t(pxdet::kMaxGroups, 2000);
    std::vector<float> spMap(static_cast<std::size_t>(kSize) * kSize);
    std::vector<pxdet::DetectedSpot> spots;
    StoredAt(0);   // the detections are made here, before the timing
    pxlink::BeginDetection(t.st, t.View());
    long n = 0;
    for (auto _ : state) {
        const int f = static_cast<int>(n % t.frames);
        if (f == 0 && n > 0) pxlink::BeginDetection(t.st, t.View());
        const auto& d = StoredAt(n);
        spots = d.first;
        pxlink::LinkFrame(t.st, t.View(), f, std::span(spots), d.second.data(), spMap.data(), kSize, kSize,
                          pxlink::LinkSettings{maxRad, 20});
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinkOnly)->Arg(5)->Arg(7)->Unit(benchmark::kMicrosecond);

// The tracking pass over the 198 frames of one back-and-forth cycle after its detection pass.
void BM_TrackFrame(benchmark::State& state) {
    constexpr int kFrames = 2 * (kRecord - 1);
    Slots t(pxdet::kMaxGroups, kFrames);
    FrameWork w;
    pxlink::BeginDetection(t.st, t.View());
    for (int f = 0; f < kFrames; ++f) DetectAndLink(t, w, f, f, 5);
    pxlink::EndDetection(t.st, t.View(), 20);
    // Keep the detection result to start every pass from it.
    const std::vector<SPOT> slots0 = t.slot;
    std::vector<std::vector<float>> arrays0(4);
    for (int k = 0; k < 4; ++k) arrays0[k].assign(t.block[k], t.block[k] + static_cast<std::size_t>(t.slots) * kFrames);
    const int closed0 = t.numOfClosed, num0 = t.mSpotNum;

    pxlink::TrackingSettings s;
    s.maxRad = 5;
    s.minTrackLen = 20;
    s.clustThr = 100000;
    s.scaleUm = 0.1;
    s.fit.fwhmNm = 250;
    s.fit.nmPerPixel = 100;
    double tracks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.slot = slots0;
        for (int k = 0; k < 4; ++k) std::copy(arrays0[k].begin(), arrays0[k].end(), t.block[k]);
        t.numOfClosed = closed0;
        t.mSpotNum = num0;
        state.ResumeTiming();
        pxlink::BeginTracking(t.st, t.View(), s);
        for (int f = 0; f < kFrames; ++f)
            pxlink::TrackFrame(t.st, t.View(), f, pxlink::TrackFrameImages{FrameAt(f).data(), kSize, kSize}, s);
        pxlink::EndTracking(t.st, t.View(), s);
        tracks = t.numOfClosed;
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["tracks_at_start"] = closed0;
    state.counters["tracks_kept"] = tracks;
}
BENCHMARK(BM_TrackFrame)->Unit(benchmark::kMillisecond);

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

void BM_PassMemory10000Frames(benchmark::State& state) {
    constexpr int kFrames = 10000;
    StoredAt(0);
    for (auto _ : state) {
        const long before = ResidentKiB();
        auto t = std::make_unique<Slots>(pxdet::kMaxGroups, kFrames);
        std::vector<float> spMap(static_cast<std::size_t>(kSize) * kSize);
        std::vector<pxdet::DetectedSpot> spots;
        pxlink::BeginDetection(t->st, t->View());
        for (int f = 0; f < kFrames; ++f) {
            const auto& d = StoredAt(f);
            spots = d.first;
            pxlink::LinkFrame(t->st, t->View(), f, std::span(spots), d.second.data(), spMap.data(), kSize, kSize,
                              pxlink::LinkSettings{5, 20});
        }
        pxlink::EndDetection(t->st, t->View(), 20);
        const long after = ResidentKiB();
        state.counters["arrays_allocated_MB"] = 4.0 * pxdet::kMaxGroups * kFrames * sizeof(float) / 1e6;
        state.counters["resident_growth_MB"] = (after - before) / 1024.0;
        state.counters["closed"] = t->numOfClosed;
        state.counters["slots_used"] = t->mSpotNum;
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MB"] = ru.ru_maxrss / 1024.0;
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PassMemory10000Frames)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace
