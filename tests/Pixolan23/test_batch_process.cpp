// The built program run as a process without a display: command-line tracking of a generated record.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "PixolanTestSupport.h"
#include "PxiFile.h"
#include "test_batch_record.h"

namespace {

namespace fs = std::filesystem;

struct ProcessRun {
    int status = -1;
    std::string out, err;
};

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the program offscreen with the arguments; its standard error goes to a file beside the record.
ProcessRun RunProgram(const std::string& args) {
    const std::string errPath = pxtest::TmpPath("process.err");
    const std::string cmd = "QT_QPA_PLATFORM=offscreen " + Quoted(PX_PIXOLAN23_EXE) + " " + args + " 2>" + Quoted(errPath);
    ProcessRun r;
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    const auto bytes = pxtest::ReadBytes(errPath);
    r.err.assign(bytes.begin(), bytes.end());
    return r;
}

TEST(BatchProcess, TracksARecordAndReportsTheTrackFile) {
    const std::string rec = pxtest::SpotRecord("process.pxG");
    const std::string pxiPath = rec.substr(0, rec.size() - 4) + "-R5L20q10c300-LG.pxi";
    fs::remove(pxiPath);

    const ProcessRun r = RunProgram(Quoted(rec) + " 5 20 10 300 250");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(pxiPath)) << r.err;
    const pxi::ReadResult file = pxi::ReadFile(pxiPath);
    const std::size_t tracks = file.tracks.size();
    EXPECT_GT(tracks, 0u);
    EXPECT_EQ(file.report.status, pxi::Status::Ok);
    EXPECT_EQ(r.out, pxiPath + "\t" + std::to_string(tracks) + "\n");
}

TEST(BatchProcess, AMissingRecordPrintsTheMessageAndEndsWithStatusOne) {
    const ProcessRun r = RunProgram(Quoted(pxtest::TmpPath("process_missing.pxv")) + " 5 20 10 300 250");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Can not open data file"), std::string::npos) << r.err;
}

}  // namespace
