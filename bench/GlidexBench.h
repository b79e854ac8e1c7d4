// The track-statistics program started offscreen in a benchmark, with a table of synthetic tracks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../Glidex23/Program.h"
#include "../Glidex23/main.h"
#include "Dialogs.h"
#include "Forms.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "tracksynth/TrackSynth.h"

namespace glidexbench {

// name in $TMPDIR (or /tmp).
inline std::string TmpPath(const std::string& name) {
    const char* d = std::getenv("TMPDIR");
    return std::string(d && *d ? d : "/tmp") + "/" + name;
}

// A PXI file of `tracks` tracks of 100 points (intensity 150 to 80 at point 60, noise SD 10, D from
// 0.02 µm²/s up by 0.002 every 1,000 tracks) at TmpPath(name), generated in pieces of 1,000 tracks,
// so generating leaves no high-water mark of its own; the path, or empty when it could not be written.
inline std::string WriteTracks(const std::string& name, pxi::Layout layout, int tracks, std::uint32_t seed) {
    const std::string path = TmpPath(name);
    pxi::FileWriter w;
    if (w.Open(path) != pxi::Status::Ok) return {};
    glidex::synth::TrackSpec spec;
    spec.len = 100;
    spec.intensityBefore = 150;
    spec.intensityAfter = 80;
    spec.stepPoint = 60;
    spec.intensityNoise_SD = 10;
    for (int done = 0; done < tracks; done += 1000) {
        spec.D_um2PerS = 0.02 + 0.002 * (done / 1000 % 100);
        for (const pxi::Track& t :
             glidex::synth::MakeTracks(spec, std::min(1000, tracks - done), seed + unsigned(done), layout))
            if (w.Append(t) != pxi::Status::Ok) return {};
    }
    return w.Commit() == pxi::Status::Ok ? path : std::string();
}

// The scripted dialog host of a program started with StartGlidex(true); null otherwise.
inline TScriptedHost*& Host() {
    static TScriptedHost* host = nullptr;
    return host;
}

// Starts the program once in this process, offscreen (start-up timer off, graph pictures sized), and
// returns its main window. With `scripted` its dialogs go to a scripted host (Host()) that answers
// every message box at once; the benchmark queues the file dialogs' answers on it.
inline TMainForm& StartGlidex(bool scripted = false) {
    static bool started = false;
    if (!started) {
        started = true;
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static char prog[] = "Glidex23";
        static char* argv[] = {prog};
        SetCommandLine(1, argv);
        Application->Initialize();
        if (scripted) {
            auto host = std::make_unique<TScriptedHost>();
            host->AutoAnswerMessages = true;
            Host() = host.get();
            SetDialogHost(std::move(host));
        }
        CreateGlidexForms();
        MainForm->Timer->Enabled = false;
        MainForm->FormResize(nullptr);
    }
    return *MainForm;
}

// n Brownian tracks of `points` points with D from 0.01 to 0.5 µm²/s, every third also directed at
// 1.5 µm/s, every stopEvery-th (0: none) with a stop of 15 points from point 20; each measured as the
// reader does, and objNum set. Fixed seed, so every run fills the same table.
inline void FillSyntheticTracks(TMainForm& f, int n, int points, int stopEvery) {
    std::mt19937 rng(7);
    glidex::synth::TrackSpec spec;
    spec.len = points;
    for (int i = 0; i < n; ++i) {
        spec.D_um2PerS = 0.01 + 0.49 * (i % 1000) / 1000.0;
        spec.speed_umPerS = i % 3 == 0 ? 1.5 : 0.0;
        spec.angle_rad = 0.01 * (i % 628);
        spec.stops = stopEvery > 0 && i % stopEvery == 0 ? std::vector<glidex::synth::Run>{{20, 15}}
                                                         : std::vector<glidex::synth::Run>{};
        SPOT& t = f.spot[i];
        glidex::synth::FillSpot(t, glidex::synth::MakeTrack(spec, rng), f.dTime);
        f.MeasureTrack(t, true);
    }
    f.objNum = n;
}

}   // namespace glidexbench
