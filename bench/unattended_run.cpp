// Unattended tracking of a 1,000-frame 512 x 512 16-bit record with 100 moving spots (argument 0), and
// of a 100-frame one with 800 spots (argument 1, dense):
//  - BM_UnattendedProcess: the built Pixolan23 run as a process offscreen with "RECORD 5 20 10 300 250",
//    from start to exit (counters: peak resident memory of the child in MB, tracks written, CPU time
//    of the child per frame in ms, start-up and open included);
//  - BM_UnattendedSteps: the same steps in this process, each timed alone (counters in seconds: open,
//    tracking window set-up, detection pass, tracking pass, gap linking, PXI file), painting of every
//    frame included as in the program.
// The record is written once to $TMPDIR (or /tmp) and removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "PxiFile.h"
#include "spot.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 1000, kW = 512, kH = 512, kSpots = 100;
constexpr int kDenseFrames = 100, kDenseSpots = 800;

int FramesOf(bool dense) { return dense ? kDenseFrames : kFrames; }

const std::string& Record(bool dense = false) {
    static std::string paths[2];
    std::string& path = paths[dense];
    if (!path.empty()) return path;
    pxvsynth::Options o;
    o.width = kW;
    o.height = kH;
    o.frames = FramesOf(dense);
    o.spots = dense ? kDenseSpots : kSpots;
    o.fwhmNm = 250;
    o.peakCounts = 400;
    o.backgroundCounts = 100;
    o.diffusionUm2PerS = 0.1;
    o.frameIntervalMs = 30.0;
    o.seed = 7;
    path = bench::WriteRecord(dense ? "bench_unattended_dense.pxv" : "bench_unattended.pxv", o);
    return path;
}

std::string PxiOf(const std::string& record) { return record.substr(0, record.rfind('.')) + "-R5L20q10c300-L.pxi"; }

long long TracksIn(const std::string& pxi) {
    pxi::ReadOptions heads;
    heads.maxPoints = 0;
    return static_cast<long long>(pxi::ReadFile(pxi, heads).tracks.size());
}

// The program beside this benchmark in the build tree.
std::string ProgramPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "Pixolan23" / "Pixolan23").string();
}

double ChildCpuS() {
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

void BM_UnattendedProcess(benchmark::State& state) {
    const bool dense = state.range(0) != 0;
    const std::string& rec = Record(dense);
    const std::string exe = ProgramPath();
    if (rec.empty() || !fs::exists(exe)) {
        state.SkipWithError("record could not be made or program not built");
        return;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::string args[] = {exe, rec, "5", "20", "10", "300", "250"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), args[6].data(), nullptr};
    int failures = 0;
    const double cpu0 = ChildCpuS();
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    posix_spawn_file_actions_destroy(&fa);
    state.counters["cpu_ms_per_frame"] =
        (ChildCpuS() - cpu0) * 1000.0 / (static_cast<double>(state.iterations()) * FramesOf(dense));
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    state.counters["peakMB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    state.counters["tracks"] = static_cast<double>(TracksIn(PxiOf(rec)));
    if (dense) {   // the sparse record stays for the steps below
        std::remove(PxiOf(rec).c_str());
        std::remove(rec.c_str());
    }
    if (failures) state.SkipWithError("the program did not end with status 0");
}
BENCHMARK(BM_UnattendedProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double SecondsOf(void (*step)()) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_UnattendedSteps(benchmark::State& state) {
    const std::string& rec = Record();
    if (rec.empty()) {
        state.SkipWithError("record could not be made");
        return;
    }
    bench::StartPixolan(true);
    double open = 0, window = 0, detect = 0, track = 0, link = 0, write = 0;
    for (auto _ : state) {
        MainForm->filename = rec;
        MainForm->doManyFiles = true;
        open += SecondsOf([] { MainForm->OpenClick(nullptr); });
        window += SecondsOf([] { MainForm->SpotingClick(nullptr); });
        detect += SecondsOf([] { SpotForm->DetectClick(nullptr); });
        track += SecondsOf([] { SpotForm->TrackingClick(nullptr); });
        link += SecondsOf([] { SpotForm->LinkTracksClick(nullptr); });
        SpotForm->SaveDataDlg->FileName = PxiOf(rec);
        write += SecondsOf([] { SpotForm->SavePXIfileClick(nullptr); });
        MainForm->doManyFiles = false;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_s"] = open / n;
    state.counters["window_s"] = window / n;
    state.counters["detect_s"] = detect / n;
    state.counters["track_s"] = track / n;
    state.counters["link_s"] = link / n;
    state.counters["write_s"] = write / n;
    state.counters["detect_fps"] = kFrames * n / detect;
    state.counters["track_fps"] = kFrames * n / track;
    state.counters["tracks"] = static_cast<double>(TracksIn(PxiOf(rec)));
    DestroyPixolanForms();
    std::remove(PxiOf(rec).c_str());
    std::remove(rec.c_str());
}
BENCHMARK(BM_UnattendedSteps)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}   // namespace
