// Shared fixtures of the image-analysis program's tests: small PXV records written to the test folder
// and the whole program started and stopped in the test process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Forms.h"
#include "TestDriver.h"
#include "main.h"
#include "reading/PxvFormat.h"

namespace pxtest {

inline std::string TmpPath(const std::string& name) { return std::string(PX_TEST_TMP) + "/px23_" + name; }

// Header of a w x h frame in pixel-count form, 100 nm pixels, time stamp in ms.
inline PRM CountsHeader(int w, int h, int bitsPix, int timeMs = 0) {
    PRM p;
    p.width = w;
    p.height = h;
    p.frSize = w * h;
    p.bitsPix = static_cast<std::uint8_t>(bitsPix);
    p.bin = 1;
    p.params = prmPixelCounts;
    p.X_nm_pix = 100.0f;
    p.Y_nm_pix = 100.0f;
    p.frTimeMs = timeMs;
    p.exposureMs = 40;
    return p;
}

// Pixel i of frame `seed`: a value that differs from frame to frame and fits the bit depth.
inline WORD PixelOf(int seed, int i, int bitsPix) {
    return static_cast<WORD>((i * 7 + seed * 13) % (1 << std::min(bitsPix, 16)));
}

inline pxv::Frame MakeFrame(const PRM& prm, int seed) {
    pxv::Frame f;
    f.prm = prm;
    f.pixels.resize(static_cast<std::size_t>(prm.frSize));
    for (int i = 0; i < prm.frSize; ++i) f.pixels[i] = PixelOf(seed, i, prm.bitsPix);
    return f;
}

inline std::vector<std::uint8_t> EncodeFrames(const std::vector<pxv::Frame>& frames) {
    std::vector<std::uint8_t> out;
    for (const auto& f : frames) EXPECT_EQ(pxv::AppendFrame(out, f.prm, f.addPrm, f.pixels), pxv::Status::Ok);
    return out;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::vector<std::uint8_t> b;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

// n frames of w x h pixels, time stamps 40 ms apart.
inline std::string WriteRecord(const std::string& name, int n, int w, int h, int bitsPix = 16) {
    std::vector<pxv::Frame> frames;
    for (int k = 0; k < n; ++k) frames.push_back(MakeFrame(CountsHeader(w, h, bitsPix, 40 * k), k));
    const std::string path = TmpPath(name);
    WriteBytes(path, EncodeFrames(frames));
    return path;
}

// The main window's current processed frame set by hand: w x h pixels all `fill`, 100 nm pixels,
// frame 0 of a record of n frames (headers only).
inline void SetCurrentFrame(int w, int h, WORD fill = 0, int n = 1) {
    TMainForm& m = *MainForm;
    m.sizeX = w;
    m.sizeY = h;
    m.sizeXY = w * h;
    m.zoom = 1;
    m.frNum = 0;
    m.maxFrNum = n;
    m.fileLoaded = true;
    for (int i = 0; i < n; ++i) m.prm[i] = CountsHeader(w, h, 16);
    std::fill_n(m.greenOutBuf.get(), w * h, fill);
}

// The program started with a command line and stopped after the test.
class Program : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& args = {}, int variant = 0) {
        std::vector<std::string> all{"Pixolan23"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        SetCommandLine(static_cast<int>(argv.size()), argv.data());
        pxBuildVariant = variant;
        Application->Initialize();
        Application->Title = "Pixolan23";
        CreatePixolanForms();
    }
    // Opens a record as the command line and the batch commands do (no dialog).
    void OpenNamed(const std::string& path) {
        MainForm->filename = path;
        MainForm->nameGiven = true;
        MainForm->OpenClick(nullptr);
    }
    void TearDown() override {
        if (MainForm) DestroyPixolanForms();
        char prog[] = "Pixolan23";
        char* argv[] = {prog};
        SetCommandLine(1, argv);
        pxBuildVariant = 0;
    }
    TScriptedHost& Host() { return px::test::Host(); }
    // Texts of the message boxes shown so far, in order.
    std::vector<String> Messages() {
        std::vector<String> out;
        for (const auto& e : Host().LogOf(TScriptedHost::Kind::Message)) out.push_back(e.text);
        return out;
    }
};

}   // namespace pxtest
