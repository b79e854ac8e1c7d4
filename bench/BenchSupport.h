// Scratch paths, synthetic records and the offscreen program start shared by the benchmarks.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Dialogs.h"
#include "Forms.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "main.h"
#include "synth/PxvSynth.h"

namespace bench {

// Peak resident memory of the process, MB.
inline double PeakMb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// name in $TMPDIR (or /tmp).
inline std::string TmpPath(const std::string& name) {
    const char* d = std::getenv("TMPDIR");
    return std::string(d && *d ? d : "/tmp") + "/" + name;
}

// Writes a generated record to TmpPath(name); the path, or empty when it could not be written.
inline std::string WriteRecord(const std::string& name, const pxvsynth::Options& o) {
    const std::string p = TmpPath(name);
    if (pxvsynth::WriteRecordFile(p, pxvsynth::Generate(o)) != pxv::Status::Ok) {
        std::remove(p.c_str());
        return {};
    }
    return p;
}

// The image-analysis program's windows created offscreen without the start-up open; with
// autoAnswer, message boxes are answered at once (nothing waits for a person).
inline void StartPixolan(bool autoAnswer = false) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static char prog[] = "Pixolan23";
    static char* argv[] = {prog};
    SetCommandLine(1, argv);
    Application->Initialize();
    if (autoAnswer) {
        auto host = std::make_unique<TScriptedHost>();
        host->AutoAnswerMessages = true;
        SetDialogHost(std::move(host));
    }
    CreatePixolanForms();
    MainForm->OpenTimer->Enabled = false;
}

// Opens the record at path in the started program without a dialog and removes the file (the record
// is in memory then); true when a record of that many frames is loaded.
inline bool OpenInProgram(const std::string& path, int frames) {
    if (path.empty()) return false;
    MainForm->filename = path;
    MainForm->nameGiven = true;
    MainForm->OpenClick(nullptr);
    std::remove(path.c_str());
    return MainForm->fileLoaded && MainForm->maxFrNum == frames;
}

}   // namespace bench
