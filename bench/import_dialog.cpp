// Imports of the running program's import dialog: one 1,000-frame 512 x 512 16-bit RAW file, little-
// and big-endian, beside a plain copy of that file (as cp does), and a sequence of 1,000 8-bit BMP
// pictures of 512 x 512. items_per_second is frames (pictures) per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "BenchSupport.h"
#include "Common.h"
#include "Graphics.h"

namespace {

// One RAW frame is 512 x 512 x 2 = 524,288 bytes, so the source file is 524,288,000 bytes.
constexpr int kFrames = 1000, kSide = 512;

const std::string kRaw = bench::TmpPath("bench_import_src.raw");
const std::string kOut = bench::TmpPath("bench_import_out.pxv");
const std::string kCopy = bench::TmpPath("bench_import_copy.raw");
const std::string kBmpDir = bench::TmpPath("bench_import_bmp");

// Creates the sources once. ok is true only when every RAW frame, the closing of the file and
// every BMP save succeeded. The destructor deletes the source, the output, the copy and the
// picture directory.
struct Files {
    bool ok = false;
    Files() {
        bench::StartPixolan(true);
        std::vector<std::uint8_t> frame(std::size_t(kSide) * kSide * 2);
        std::FILE* f = std::fopen(kRaw.c_str(), "wb");
        if (!f) return;
        bool written = true;
        // Writing stops at the first short write.
        for (int k = 0; k < kFrames && written; ++k) {
            // Byte i of frame k is (i * 7 + k * 13) mod 256, so frames differ. For i = 1, k = 1
            // this gives 20.
            for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::uint8_t(i * 7 + std::size_t(k) * 13);
            written = std::fwrite(frame.data(), 1, frame.size(), f) == frame.size();
        }
        // A failed close also clears written.
        written = std::fclose(f) == 0 && written;
        std::error_code ec;
        // Errors land in ec instead of throwing, so the BMP saves below decide ok.
        std::filesystem::create_directories(kBmpDir, ec);
        TBitmap b(kSide, kSide, pf8bit);
        for (int y = 0; y < kSide; ++y) {
            auto* row = static_cast<std::uint8_t*>(b.ScanLine(y));
            // x + y wraps at 256 in the 8-bit pixel.
            for (int x = 0; x < kSide; ++x) row[x] = std::uint8_t(x + y);
        }
        try {
            // The same picture is saved 1000 times, as pic0.bmp to pic999.bmp.
            for (int k = 0; k < kFrames; ++k) b.SaveToFile(kBmpDir + "/pic" + std::to_string(k) + ".bmp");
        } catch (const Exception&) {
            written = false;
        }
        ok = written;
        ComForm->MakeVisual();
    }
    ~Files() {
        std::error_code ec;
        for (const std::string& p : {kRaw, kOut, kCopy}) std::filesystem::remove(p, ec);
        std::filesystem::remove_all(kBmpDir, ec);
    }
};

const Files& Setup() {
    // A function-local static: it is built on the first call and destroyed at exit, which removes
    // the files.
    static const Files files;
    return files;
}

// dynamic_cast gives null when the dialog host is of another type.
TScriptedHost* Host() { return dynamic_cast<TScriptedHost*>(&DialogHost()); }

// Items are iterations x frames, so items_per_second reads as frames per second.
void Finish(benchmark::State& state, int framesPerRun) { state.SetItemsProcessed(state.iterations() * framesPerRun); }

void BM_CopyRawFile(benchmark::State& state) {
    if (!Setup().ok) return state.SkipWithError("no source");
    for (auto _ : state) std::filesystem::copy_file(kRaw, kCopy, std::filesystem::copy_options::overwrite_existing);
    Finish(state, kFrames);
}
BENCHMARK(BM_CopyRawFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void RawImport(benchmark::State& state, bool littleEndian) {
    if (!Setup().ok) return state.SkipWithError("no source");
    TComForm& c = *ComForm;
    c.prm.width = kSide;
    c.prm.height = kSide;
    c.BytesChBox->Checked = true;
    c.LEorderBox->Checked = littleEndian;
    c.TypeComBox->ItemIndex = 0;
    for (auto _ : state) {
        // Each click uses up the queued open and save answers, so they are queued anew every
        // iteration. Answers still pending after the click mean the dialogs were not asked.
        Host()->ExpectOpen(kRaw).ExpectSave(kOut);
        c.GoBtClick(nullptr);
        if (Host()->Pending()) state.SkipWithError("dialogs not used");
    }
    // Only the last run's caption is checked.
    if (c.ProgLab->Caption() != "1000 frames written") state.SkipWithError("not every frame imported");
    Finish(state, kFrames);
}
void BM_OneRawFileLittleEndian(benchmark::State& state) { RawImport(state, true); }
void BM_OneRawFileBigEndian(benchmark::State& state) { RawImport(state, false); }
BENCHMARK(BM_OneRawFileLittleEndian)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OneRawFileBigEndian)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BmpSequence(benchmark::State& state) {
    if (!Setup().ok) return state.SkipWithError("no pictures");
    TComForm& c = *ComForm;
    c.TypeComBox->ItemIndex = 2;
    for (auto _ : state) {
        // Only the first picture is given to the open dialog.
        Host()->ExpectOpen(kBmpDir + "/pic0.bmp").ExpectSave(kOut);
        c.GoBtClick(nullptr);
        if (Host()->Pending()) state.SkipWithError("dialogs not used");
    }
    if (c.ProgLab->Caption() != "1000 frames written") state.SkipWithError("not every picture imported");
    Finish(state, kFrames);
}
BENCHMARK(BM_BmpSequence)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}   // namespace
