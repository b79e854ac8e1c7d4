// Record writers of the running program over a whole 1,000-frame 512 x 512 16-bit record with no filter:
// "Part of the Record" (all frames), "2X2 bin", the drift-corrected writer of Pixolan23-L, the RAW file,
// the BMP sequence and the shifted-shrunk record, each beside a plain copy of the source file (as cp
// does). items_per_second is frames per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchSupport.h"
#include "spot.h"

namespace {

constexpr int kFrames = 1000;

// The started program with the record loaded; the source file is kept for the copy.
const std::string& Source() {
    static const std::string path = [] {
        pxvsynth::Options o;
        o.width = 512;
        o.height = 512;
        o.frames = kFrames;
        o.spots = 50;
        o.bitsPix = 16;
        o.poissonNoise = false;
        const std::string p = bench::WriteRecord("bench_writers_src.pxv", o);
        bench::StartPixolan(true);
        MainForm->filename = p;
        MainForm->nameGiven = true;
        MainForm->OpenClick(nullptr);
        return MainForm->maxFrNum == kFrames ? p : std::string();
    }();
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    } cleanup;
    return path;
}

TScriptedHost* Host() { return dynamic_cast<TScriptedHost*>(&DialogHost()); }

const std::string kOut = bench::TmpPath("bench_writers_out.pxv");
const std::filesystem::path kBmpDir = bench::TmpPath("bench_writers_bmp");

void Finish(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kFrames);
    std::error_code ec;
    std::filesystem::remove(kOut, ec);
    std::filesystem::remove_all(kBmpDir, ec);
}

void BM_CopySourceFile(benchmark::State& state) {
    if (Source().empty()) return state.SkipWithError("no record");
    for (auto _ : state) {
        std::filesystem::copy_file(Source(), kOut, std::filesystem::copy_options::overwrite_existing);
    }
    Finish(state);
}
BENCHMARK(BM_CopySourceFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PartOfTheRecord(benchmark::State& state) {
    if (Source().empty()) return state.SkipWithError("no record");
    for (auto _ : state) {
        Host()->ExpectInput("0").ExpectInput(IntToStr(kFrames)).ExpectSave(kOut);
        MainForm->SavePartOfSeqClick(nullptr);
        if (Host()->Pending()) state.SkipWithError("dialogs not used");
    }
    Finish(state);
}
BENCHMARK(BM_PartOfTheRecord)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Bin2x2(benchmark::State& state) {
    if (Source().empty()) return state.SkipWithError("no record");
    for (auto _ : state) {
        Host()->ExpectSave(kOut);
        MainForm->bin2X2Click(nullptr);
    }
    Finish(state);
}
BENCHMARK(BM_Bin2x2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Second build's ten-times-finer resampling with a drift of a fraction of a pixel in every frame.
void BM_DriftCorrectedSecondBuild(benchmark::State& state) {
    if (Source().empty()) return state.SkipWithError("no record");
    for (int f = 0; f < kFrames; ++f) {
        SpotForm->corrX[f] = 0.0137f * f;
        SpotForm->corrY[f] = -0.0071f * f;
    }
    pxBuildVariant = 1;
    for (auto _ : state) {
        Host()->ExpectSave(kOut);
        MainForm->DriftCorrectedRecClick(nullptr);
    }
    pxBuildVariant = 0;
    Finish(state);
}
BENCHMARK(BM_DriftCorrectedSecondBuild)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_DriftCorrectedFirstBuild(benchmark::State& state) {
    if (Source().empty()) return state.SkipWithError("no record");
    for (auto _ : state) {
        Host()->ExpectSave(kOut);
        MainForm->DriftCorrectedRecClick(nullptr);
    }
    Finish(state);
}
BENCHMARK(BM_DriftCorrectedFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_RawDataFile(benchmark::State& state) {
    if (Source().empty()) return state.SkipWithError("no record");
    for (auto _ : state) {
        Host()->ExpectSave(kOut);
        MainForm->SaveAsRAWClick(nullptr);
    }
    Finish(state);
}
BENCHMARK(BM_RawDataFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// At zoom 1, the whole painted bitmap of the window.
void BM_BmpSequence(benchmark::State& state) {
    if (Source().empty()) return state.SkipWithError("no record");
    MainForm->zoom = 1;
    std::filesystem::create_directories(kBmpDir);
    for (auto _ : state) {
        Host()->ExpectSave((kBmpDir / "pic.bmp").string());
        MainForm->SaveAsBMPSeqClick(nullptr);
    }
    state.counters["picture_pixels"] = static_cast<double>(MainForm->Bmp24->Width() * MainForm->Bmp24->Height());
    Finish(state);
}
BENCHMARK(BM_BmpSequence)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A shift and a scaling in every frame; state.range(0) is the build (1: the finer resampling).
void BM_ShiftedShrunkRec(benchmark::State& state) {
    if (Source().empty()) return state.SkipWithError("no record");
    pxBuildVariant = static_cast<int>(state.range(0));
    MainForm->shiftX = 1.37;
    MainForm->shiftY = -0.71;
    MainForm->shrinkX = 0.97;
    MainForm->shrinkY = 1.04;
    for (auto _ : state) {
        Host()->ExpectSave(kOut);
        MainForm->SaveShiftSrinkRecClick(nullptr);
    }
    MainForm->shiftX = MainForm->shiftY = 0;
    MainForm->shrinkX = MainForm->shrinkY = 1;
    pxBuildVariant = 0;
    Finish(state);
}
BENCHMARK(BM_ShiftedShrunkRec)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}   // namespace
