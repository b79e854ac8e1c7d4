// Text exports of the running track-statistics program over 100,000 tracks x 100 points:
// - "Save X+Y+Int data (TXT)" in the rows layout (aim: at most 3 s);
// - "Save Individ MSD-dT (TXT)" (aim: at most 3 s).
// The files go to $TMPDIR (or /tmp); their sizes are reported beside the times.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GlidexBench.h"
#include "ScriptedHost.h"

namespace {

std::string TmpPath(const std::string& name) {
    const char* d = std::getenv("TMPDIR");
    return std::string(d && *d ? d : "/tmp") + "/" + name;
}

TScriptedHost* gHost = nullptr;

TMainForm& Ready() {
    static bool filled = false;
    if (!gHost) {
        auto host = std::make_unique<TScriptedHost>();
        host->AutoAnswerMessages = true;
        gHost = host.get();
        SetDialogHost(std::move(host));
    }
    TMainForm& f = glidexbench::StartGlidex();
    if (!filled) {
        filled = true;
        glidexbench::FillSyntheticTracks(f, 100000, 100, 0);
    }
    return f;
}

void Run(benchmark::State& state, void (TMainForm::*command)(TObject*), const char* name) {
    TMainForm& f = Ready();
    const std::string path = TmpPath(name);
    for (auto _ : state) {
        gHost->ExpectSave(path);
        (f.*command)(nullptr);
    }
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}

void BM_SaveXYIntRows(benchmark::State& state) { Run(state, &TMainForm::SaveXYIntDataClick, "bench_glidex_xyint.txt"); }
BENCHMARK(BM_SaveXYIntRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveMsdTable(benchmark::State& state) { Run(state, &TMainForm::SaveMSDdTClick, "bench_glidex_msd.txt"); }
BENCHMARK(BM_SaveMsdTable)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
