// Playback of a 1,000-frame 512 x 512 16-bit record through the main window's frame loop (PlayClick)
// offscreen, no filter and no analysis pass: every frame read through the pipeline and painted
// (aim: at least 300 frames/s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Forms.h"
#include "SysUtils.h"
#include "main.h"
#include "reading/PxvFormat.h"

namespace {

constexpr int kFrames = 1000, kW = 512, kH = 512;

std::string WriteRecord() {
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/bench_play_record.pxv";
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return {};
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
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<WORD>((i * 7 + n * 13) & 0x3FF);
        if (pxv::WriteFrame(f, h, ADD_PRM{}, px) != pxv::Status::Ok) {
            std::fclose(f);
            std::remove(p.c_str());
            return {};
        }
    }
    std::fclose(f);
    return p;
}

// The program started offscreen with the record loaded; false when the record could not be made.
bool StartProgram() {
    static int state = 0;   // 0: not tried, 1: ready, -1: failed
    if (state) return state > 0;
    state = -1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char prog[] = "Pixolan23";
    char* argv[] = {prog};
    SetCommandLine(1, argv);
    Application->Initialize();
    CreatePixolanForms();
    MainForm->OpenTimer->Enabled = false;
    MainForm->ClientWidth = 1000;
    MainForm->ClientHeight = 800;
    const std::string path = WriteRecord();
    if (path.empty()) return false;
    MainForm->filename = path;
    MainForm->nameGiven = true;
    MainForm->OpenClick(nullptr);
    std::remove(path.c_str());   // the record is in memory now
    if (!MainForm->fileLoaded || MainForm->maxFrNum != kFrames) return false;
    state = 1;
    return true;
}

void BM_PlayRecord(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    for (auto _ : state) MainForm->PlayClick(nullptr);
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_PlayRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
