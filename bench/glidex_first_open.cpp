// The first and the second open of a large track file in a fresh track-statistics program: every
// iteration starts the program offscreen in a child process, opens a file of 100,000 tracks x 100
// points (from the page cache) as a new set twice, and reports both opens' wall and CPU time (all
// threads) and page faults. The timed value is the first open's wall time (aim: at most 1 s on 2
// cores; run under `taskset -c 0,1`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Dialogs.h"
#include "Forms.h"
#include "Program.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "main.h"
#include "GlidexBench.h"

namespace {

using glidexbench::WriteTracks;

struct Usage {
    double wall_ms = 0, cpu_ms = 0, minorFaults = 0;
};

struct ChildResult {
    Usage first, second;
    int tracks = 0;
};

Usage Now() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    Usage r;
    r.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    r.cpu_ms = (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
               (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
    r.minorFaults = double(u.ru_minflt);
    return r;
}

Usage Between(const Usage& a, const Usage& b) {
    return {b.wall_ms - a.wall_ms, b.cpu_ms - a.cpu_ms, b.minorFaults - a.minorFaults};
}

// In the child: start the program, open the file twice, hand the figures back through the pipe.
[[noreturn]] void RunChild(const std::string& path, int out) {
    glidexbench::StartGlidex(true);
    ChildResult r;
    const Usage t0 = Now();
    MainForm->OpenFile(true, path);
    const Usage t1 = Now();
    r.tracks = MainForm->objNum;
    MainForm->OpenFile(true, path);
    const Usage t2 = Now();
    if (MainForm->objNum != r.tracks) r.tracks = -1;
    r.first = Between(t0, t1);
    r.second = Between(t1, t2);
    const bool sent = write(out, &r, sizeof r) == ssize_t(sizeof r);
    _exit(sent ? 0 : 1);   // the program's windows and tables go with the process
}

bool RunOnce(const std::string& path, ChildResult& r) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fd[0]);
        RunChild(path, fd[1]);
    }
    close(fd[1]);
    const bool got = read(fd[0], &r, sizeof r) == ssize_t(sizeof r);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_FirstOpenInFreshProcess(benchmark::State& state) {
    const auto layout = pxi::Layout(state.range(0));
    const std::string path = WriteTracks(
        layout == pxi::Layout::L2016 ? "bench_first_open_2016.pxi" : "bench_first_open_2022.pxi", layout, 100'000, 7);
    if (path.empty()) return state.SkipWithError("cannot write the file");
    ChildResult sum;
    int runs = 0;
    for (auto _ : state) {
        ChildResult r;
        if (!RunOnce(path, r) || r.tracks != 100'000) {
            state.SkipWithError("the child did not read the file");
            break;
        }
        state.SetIterationTime(r.first.wall_ms * 1e-3);
        for (auto [s, v] : {std::pair{&sum.first, &r.first}, std::pair{&sum.second, &r.second}}) {
            s->wall_ms += v->wall_ms;
            s->cpu_ms += v->cpu_ms;
            s->minorFaults += v->minorFaults;
        }
        ++runs;
    }
    std::remove(path.c_str());
    if (runs == 0) return;
    state.counters["first_open_ms"] = sum.first.wall_ms / runs;
    state.counters["first_open_cpu_ms"] = sum.first.cpu_ms / runs;
    state.counters["first_open_faults"] = sum.first.minorFaults / runs;
    state.counters["second_open_ms"] = sum.second.wall_ms / runs;
    state.counters["second_open_cpu_ms"] = sum.second.cpu_ms / runs;
    state.counters["second_open_faults"] = sum.second.minorFaults / runs;
}
BENCHMARK(BM_FirstOpenInFreshProcess)
    ->Arg(2016)
    ->Arg(2022)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}   // namespace
