// The detection window's second pass on plain data, one core: traces of 200,000 collected pixels over
// a 512 x 512 16-bit record (aim: at least 200 frames/s), the S- and P-tests of those pixels over
// 1,000 frames (aim: at most 1 s), and both fits on the widest histograms (aim: at most 1 s).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "sfda/SpotFinding.h"
#include "sfda/StepTests.h"

namespace {

constexpr int kW = 512, kH = 512, kFrames = 1000;

struct Collected {
    Collected() : traces(std::size_t(pxsfda::kMaxPixs) * kFrames), pix(pxsfda::kMaxPixs) {
        int k = 0;
        for (int y = 4; y < kH - 4 && k < pxsfda::kMaxPixs; ++y)
            for (int x = 4; x < kW - 4 && k < pxsfda::kMaxPixs; ++x, ++k) {
                pix[k].x = x;
                pix[k].y = y;
                pix[k].data = traces.data() + std::size_t(k) * kFrames;
            }
    }
    std::vector<float> traces;
    std::vector<PIX> pix;
};

// Frames 0 .. 999 in turn, as the frame loop gives them, the staged blocks laid out as they fill.
void BM_TraceFrames(benchmark::State& state) {
    Collected c;
    std::vector<std::uint16_t> frame(std::size_t(kW) * kH);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::uint16_t(100 + (i * 2654435761u >> 20) % 50);
    std::vector<std::int32_t> dr(frame.size(), 50), rs(frame.size(), 20);
    pxsfda::TraceCollector collector;
    collector.Start(c.pix.data(), pxsfda::kMaxPixs, kW, kH, {2, 25, false});
    int f = 0;
    for (auto _ : state) {
        collector.Frame(frame.data(), c.pix.data(), pxsfda::kMaxPixs, f, 0.04f * f, dr.data(), rs.data());
        f = (f + 1) % kFrames;
    }
    collector.Finish(c.pix.data(), pxsfda::kMaxPixs, kFrames);
    state.SetItemsProcessed(state.iterations());   // frames/s
}
BENCHMARK(BM_TraceFrames)->Unit(benchmark::kMillisecond);

// A whole pass of 1,000 frames into traces freshly allocated as the window allocates them (zeroed,
// pages mapped when first written): the first "Tracking" after the window opens.
void BM_TraceFirstPass(benchmark::State& state) {
    Collected c;
    std::vector<float>().swap(c.traces);
    std::vector<std::uint16_t> frame(std::size_t(kW) * kH);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::uint16_t(100 + (i * 2654435761u >> 20) % 50);
    std::vector<std::int32_t> dr(frame.size(), 50), rs(frame.size(), 20);
    for (auto _ : state) {
        float* traces = static_cast<float*>(std::calloc(std::size_t(pxsfda::kMaxPixs) * kFrames, sizeof(float)));
        if (!traces) {
            state.SkipWithError("no memory for the traces");
            break;
        }
        for (int k = 0; k < pxsfda::kMaxPixs; ++k) c.pix[k].data = traces + std::size_t(k) * kFrames;
        pxsfda::TraceCollector collector;
        collector.Start(c.pix.data(), pxsfda::kMaxPixs, kW, kH, {2, 25, false});
        for (int f = 0; f < kFrames; ++f)
            collector.Frame(frame.data(), c.pix.data(), pxsfda::kMaxPixs, f, 0.04f * f, dr.data(), rs.data());
        collector.Finish(c.pix.data(), pxsfda::kMaxPixs, kFrames);
        state.PauseTiming();
        std::free(traces);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_TraceFirstPass)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same frames written straight into the traces, one value per pixel and frame.
void BM_TraceFramesStraight(benchmark::State& state) {
    Collected c;
    std::vector<std::uint16_t> frame(std::size_t(kW) * kH);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::uint16_t(100 + (i * 2654435761u >> 20) % 50);
    std::vector<std::int32_t> dr(frame.size(), 50), rs(frame.size(), 20);
    int f = 0;
    for (auto _ : state) {
        pxsfda::TraceFrame(frame.data(), kW, kH, c.pix.data(), pxsfda::kMaxPixs, f, 0.04f * f, dr.data(), rs.data(),
                           {2, 25, false});
        f = (f + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());   // frames/s
}
BENCHMARK(BM_TraceFramesStraight)->Unit(benchmark::kMillisecond);

void BM_StepTests(benchmark::State& state) {
    Collected c;
    for (std::size_t i = 0; i < c.traces.size(); ++i)
        c.traces[i] = float((i % kFrames) < 500 ? 100 : 20) + float((i * 2654435761u >> 22) % 11) - 5;
    for (auto _ : state)
        for (PIX& p : c.pix) {
            pxsfda::Stest(p, 500, kFrames, 10);
            pxsfda::Ptest(p, 500, 200, kFrames);
        }
}
BENCHMARK(BM_StepTests)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Fits(benchmark::State& state) {
    pxsfda::DistRows in = {}, tm = {};
    const double intBin = 132.0, timeBin = 1.0;   // drops up to about 130,000 counts over 991 bins
    for (int k = 0; k < 1000; ++k) {
        in[0][k] = float(k * intBin + intBin / 2);
        tm[0][k] = float(k * timeBin + timeBin / 2);
        in[1][k] = k < 991 ? float(1 + 1000 * std::exp(-(k - 20) * (k - 20) / 800.0)) : 0;
        tm[1][k] = k < 991 ? float(1 + 5000 * std::exp(-k / 7.0)) : 0;
    }
    for (auto _ : state) {
        pxsfda::TauCalc(tm, 991);
        double centre = 0;
        pxsfda::GaussFit(in, 991, intBin, centre);
        benchmark::DoNotOptimize(centre);
    }
}
BENCHMARK(BM_Fits)->Unit(benchmark::kMillisecond)->Iterations(1);

}   // namespace
