// PXI track files in the running track-statistics program, from the page cache:
// - one 2016 and one 2022 file of 100,000 tracks x 100 points (123 and 162 MB) read with every
//   per-track measure and the closing selection pass (aim: at most 1 s each), peak memory reported
//   beside the file size (the table keeps seven arrays of len + 5 floats and the kept MSD per track:
//   about 330 MB for these files), and the first read of the process apart (a fresh process's
//   first and second read: bench/glidex_first_open.cpp);
// - ten 2022 files of 10,000 tracks x 100 points read as one selection (aim: at most 1.2 s);
// - the 100,000 tracks written as a 2016 file (aim: at most 0.5 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "Dialogs.h"
#include "Forms.h"
#include "Program.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "main.h"
#include "GlidexBench.h"

namespace {

using glidexbench::TmpPath;
using glidexbench::WriteTracks;

double PeakRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_OpenLargeFile(benchmark::State& state) {
    const auto layout = pxi::Layout(state.range(0));
    const std::string path = WriteTracks(
        layout == pxi::Layout::L2016 ? "bench_glidex_2016.pxi" : "bench_glidex_2022.pxi", layout, 100'000, 7);
    if (path.empty()) return state.SkipWithError("cannot write the file");
    glidexbench::StartGlidex(true);   // dialogs scripted: answers queued on Host()
    const double before = PeakRssMB();
    // The first read of a process touches the per-point arrays' memory for the first time: shown apart.
    double firstMs = -1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        MainForm->OpenFile(true, path);
        if (firstMs < 0)
            firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (MainForm->objNum != 100'000) state.SkipWithError("short read");
    }
    state.counters["first_iteration_ms"] = firstMs;
    const double fileMB = double(pxi::RecordBytes(layout, 100) * 100'000) / (1024.0 * 1024.0);
    state.counters["file_MB"] = fileMB;
    state.counters["peak_rss_MB"] = PeakRssMB();
    state.counters["rss_before_first_read_MB"] = before;
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenLargeFile)->Arg(2016)->Arg(2022)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OpenTenFilesAsOneSet(benchmark::State& state) {
    std::vector<String> files;
    for (int k = 0; k < 10; ++k) {
        files.push_back(WriteTracks("bench_glidex_ten_" + std::to_string(k) + ".pxi", pxi::Layout::L2022, 10'000,
                                    100 + std::uint32_t(k)));
        if (files.back().empty()) return state.SkipWithError("cannot write the files");
    }
    glidexbench::StartGlidex(true);
    for (auto _ : state) {
        glidexbench::Host()->ExpectOpenMany(files);
        MainForm->OpenNewFileClick(nullptr);
        if (MainForm->objNum != 100'000) state.SkipWithError("short read");
    }
    for (const String& f : files) std::remove(f.c_str());
}
BENCHMARK(BM_OpenTenFilesAsOneSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SaveAllTracks(benchmark::State& state) {
    const std::string in = WriteTracks("bench_glidex_save_in.pxi", pxi::Layout::L2022, 100'000, 7);
    if (in.empty()) return state.SkipWithError("cannot write the file");
    glidexbench::StartGlidex(true);
    MainForm->OpenFile(true, in);
    std::remove(in.c_str());
    for (int i = 0; i < MainForm->objNum; ++i) MainForm->spot[i].selected = true;
    const std::string out = TmpPath("bench_glidex_save_out.pxi");
    for (auto _ : state) {
        glidexbench::Host()->ExpectSave(out);
        MainForm->SaveDataClick(nullptr);
    }
    std::FILE* f = std::fopen(out.c_str(), "rb");
    if (!f) return state.SkipWithError("nothing written");
    std::fseek(f, 0, SEEK_END);
    state.counters["file_MB"] = double(std::ftell(f)) / (1024.0 * 1024.0);
    std::fclose(f);
    std::remove(out.c_str());
}
BENCHMARK(BM_SaveAllTracks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}   // namespace
