// Files read into a track table of its own as the track-statistics program reads them (measure pass
// included), with the settings' defaults: for the reader's tests and the tools' tests that hold their
// output against that program.
#pragma once

#include "SysUtils.h"
#include "stats/TrackFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct GlidexTable {
    glidex::SpotTable spots = glidex::AllocateSpotTable();
    int objNum = 0;
    glidex::GlidexSettings settings;
    std::vector<float> msd = std::vector<float>(glidex::kTimeTable), dl = std::vector<float>(glidex::kTimeTable);

    // The file's tracks after those read before (as a set of files is read).
    glidex::TrackFileResult Read(const std::string& path) {
        glidex::TrackFileReader file;
        EXPECT_TRUE(file.Open(path)) << path;
        glidex::TrackSink sink;
        sink.table = spots.get();
        sink.objNum = &objNum;
        sink.settings = &settings;
        sink.msd_um2 = msd.data();
        sink.dl_um2PerT = dl.data();
        sink.random = &Random;
        return file.Read(sink);
    }
    // The file's tracks alone (as File > Open reads one file).
    glidex::TrackFileResult ReadAnew(const std::string& path) {
        objNum = 0;
        return Read(path);
    }
    glidex::SPOT& operator[](int i) { return spots[i]; }
};
