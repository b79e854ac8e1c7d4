// The small generated record that the batch and command-line tests track.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PixolanTestSupport.h"
#include "synth/PxvSynth.h"

namespace pxtest {

// 64 x 64 pixels, 40 frames 30 ms apart, 6 spots of FWHM 250 nm; the same seed gives the same record.
inline pxvsynth::Options SpotRecordOptions(std::uint32_t seed = 1) {
    pxvsynth::Options o;
    o.width = 64;
    o.height = 64;
    o.frames = 40;
    o.spots = 6;
    o.fwhmNm = 250;
    o.frameIntervalMs = 30;
    o.backgroundCounts = 100;
    o.peakCounts = 400;
    o.diffusionUm2PerS = 0.05;
    o.seed = seed;
    return o;
}

inline pxvsynth::SynthRecord SpotRecordFrames(std::uint32_t seed = 1) {
    return pxvsynth::Generate(SpotRecordOptions(seed));
}

// That record written under a name in the test folder.
inline std::string SpotRecord(const std::string& name, std::uint32_t seed = 1) {
    const std::string path = TmpPath(name);
    EXPECT_EQ(pxvsynth::WriteRecordFile(path, SpotRecordFrames(seed)), pxv::Status::Ok);
    return path;
}

// The same record without spots: nothing to track.
inline std::string EmptyRecord(const std::string& name) {
    pxvsynth::Options o;
    o.width = 64;
    o.height = 64;
    o.frames = 40;
    o.spots = 0;
    o.backgroundCounts = 100;
    const std::string path = TmpPath(name);
    EXPECT_EQ(pxvsynth::WriteRecordFile(path, pxvsynth::Generate(o)), pxv::Status::Ok);
    return path;
}

// The same record with a pixel size that the open refuses (NaN in every header).
inline std::string RefusedScaleRecord(const std::string& name) {
    pxvsynth::SynthRecord r = SpotRecordFrames();
    for (pxv::Frame& f : r.frames) f.prm.X_nm_pix = std::nanf("");
    const std::string path = TmpPath(name);
    EXPECT_EQ(pxvsynth::WriteRecordFile(path, r), pxv::Status::Ok);
    return path;
}

}   // namespace pxtest
