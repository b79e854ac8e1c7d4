// The built program run as a process without a display: command-line tracking of a generated record.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "PixolanTestSupport.h"
#include "PxiFile.h"
#include "test_batch_record.h"

namespace {

namespace fs = std::filesystem;

// Holds one finished run. `status` stays -1 if popen fails or the child did not exit normally.
// `out` is its standard output and `err` the text it wrote to standard error.
struct ProcessRun {
    int status = -1;
    std::string out, err;
};

// Wraps the text in single quotes for the shell, so spaces and other signs pass as one argument.
// Each embedded quote becomes '\'' (close the quote, add an escaped quote, reopen), so it's turns
// into 'it'\''s'.
std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the program offscreen with the arguments; its standard error goes to a file beside the record.
ProcessRun RunProgram(const std::string& args) {
    // Every run writes the same error file. The shell's 2> truncates it first, so `err` only ever
    // holds this run's messages.
    const std::string errPath = pxtest::TmpPath("process.err");
    // The variable prefix applies to the child alone. `args` goes in unquoted, so callers quote
    // the record themselves, and a literal '' in `args` reaches the program as an empty argument.
    const std::string cmd =
        "QT_QPA_PLATFORM=offscreen " + Quoted(PX_PIXOLAN23_EXE) + " " + args + " 2>" + Quoted(errPath);
    ProcessRun r;
    // Mode "r" connects the pipe to the child's standard output only; standard error goes to the
    // file.
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the child and returns a wait status. A child ended by a signal fails
    // WIFEXITED and is reported as -1.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // The error file is read only after pclose, when the child has ended and the file is complete.
    const auto bytes = pxtest::ReadBytes(errPath);
    r.err.assign(bytes.begin(), bytes.end());
    return r;
}

TEST(BatchProcess, TracksARecordAndReportsTheTrackFile) {
    const std::string rec = pxtest::SpotRecord("process.pxG");
    // The record path loses its four-character ".pxG" ending. The expected name then carries the
    // values 5, 20, 10 and 300 of the arguments below; the fifth value, 250, is not part of it.
    const std::string pxiPath = rec.substr(0, rec.size() - 4) + "-R5L20q10c300-LG.pxi";
    // Removing a file left by an earlier run means the existence check below can only pass if this
    // run wrote it.
    fs::remove(pxiPath);

    const ProcessRun r = RunProgram(Quoted(rec) + " 5 20 10 300 250");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(pxiPath)) << r.err;
    const pxi::ReadResult file = pxi::ReadFile(pxiPath);
    const std::size_t tracks = file.tracks.size();
    EXPECT_GT(tracks, 0u);
    EXPECT_EQ(file.report.status, pxi::Status::Ok);
    // Standard output must be exactly one line: the track file path, a tab, the track count, a
    // newline. The count comes from reading the file back, so the printed and written counts must
    // agree.
    EXPECT_EQ(r.out, pxiPath + "\t" + std::to_string(tracks) + "\n");
}

TEST(BatchProcess, AMissingRecordPrintsTheMessageAndEndsWithStatusOne) {
    const ProcessRun r = RunProgram(Quoted(pxtest::TmpPath("process_missing.pxv")) + " 5 20 10 300 250");
    EXPECT_EQ(r.status, 1);
    // A run that fails writes nothing to standard output; its message goes to standard error only.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Can not open data file"), std::string::npos) << r.err;
}

// Without a display each message of the run is a line on standard error that names the record.
TEST(BatchProcess, EachMessageOnStandardErrorNamesTheRecord) {
    const std::string missing = pxtest::TmpPath("process_gone.pxv"), unreadable = pxtest::TmpPath("process_bad.pxv");
    fs::remove(missing);
    // Five bytes are too short to hold one frame.
    pxtest::WriteBytes(unreadable, {1, 2, 3, 4, 5});
    const std::string empty = pxtest::EmptyRecord("process_empty.pxv"),
                      nanRec = pxtest::RefusedScaleRecord("process_nan2.pxv");
    const std::pair<std::string, std::string> cases[] = {
        {missing, "Can not open data file"},
        {unreadable, "No complete frame in data file"},
        {empty, "No tracks found: nothing written"},
        {nanRec, "NO Tracking: the pixel size (nm/pix) in this record is missing or wrong"},
    };
    for (const auto& [record, message] : cases) {
        const ProcessRun r = RunProgram(Quoted(record) + " 5 20 10 300 250");
        EXPECT_EQ(r.status, 1) << record;
        // Prefixing "\n" lets the first line match too. The search then requires a whole line
        // reading exactly "record: message", not merely the text somewhere inside.
        EXPECT_NE(("\n" + r.err).find("\n" + record + ": " + message + "\n"), std::string::npos) << r.err;
    }
}

// Runs that must end before any tracking: status 1, the message on standard error, no track file.
TEST(BatchProcess, RefusedRunsEndWithStatusOneAndWriteNoTrackFile) {
    const std::string nanRec = pxtest::RefusedScaleRecord("process_nan.pxG");
    const std::string rec = pxtest::SpotRecord("process_args.pxG");

    struct Case {
        std::string record, args, message;
    };
    // The record counts as argument 1, so the first setting is argument 2. The shell's '' passes
    // an empty argument. 10.5 and 1e3 are refused although they parse as numbers, because only
    // whole numbers are accepted.
    const Case cases[] = {
        {nanRec, "5 20 10 300 250", "NO Tracking: the pixel size (nm/pix) in this record is missing or wrong"},
        {rec, "5 abc 10 300 250", "Argument 3 (minimum track length) \"abc\" is not a whole number"},
        {rec, "5 20 '' 300 250", "Argument 4 (Q threshold) \"\" is not a whole number"},
        {rec, "10.5 20 10 300 250", "Argument 2 (linking radius) \"10.5\" is not a whole number"},
        {rec, "5 20 10 1e3 250", "Argument 5 (cluster threshold) \"1e3\" is not a whole number"},
    };
    for (const Case& c : cases) {
        // Track files named after the record.
        const auto pxiFiles = [&] {
            const std::string stem = fs::path(c.record).stem().string();
            int n = 0;
            for (const auto& e : fs::directory_iterator(fs::path(c.record).parent_path()))
                n += e.path().extension() == ".pxi" && e.path().filename().string().rfind(stem, 0) == 0;
            return n;
        };
        const ProcessRun r = RunProgram(Quoted(c.record) + " " + c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // Evaluated after the run, so a file written by this refused run would be counted.
        EXPECT_EQ(pxiFiles(), 0) << c.args;
    }
}

// A whole number beyond int is out of range: the setting is kept and the later arguments count.
TEST(BatchProcess, AHugeWholeNumberKeepsTheSettingAndTheRunGoesOn) {
    const std::string rec = pxtest::SpotRecord("process_huge.pxG");
    // 99999999999 does not fit an int. The run is still expected to succeed with the remaining
    // four settings applied.
    const ProcessRun r = RunProgram(Quoted(rec) + " 99999999999 20 10 300 250");
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the part of the name built from the later arguments is checked; the linking radius part
    // is left out of the search.
    EXPECT_NE(r.out.find("L20q10c300"), std::string::npos) << r.out;
}

}   // namespace
