// Batch single-fluorophore tests over a multi-selection, in process through the scripted host: the
// selection, the order of the passes per record, the stops, the records passed over and the tables
// against those written by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "PixolanTestSupport.h"
#include "detect.h"
#include "sfda/DetectText.h"
#include "synth/PxvSynth.h"

namespace {

namespace fs = std::filesystem;

// Runs the three batch SFDA commands end to end through the scripted host and checks what each run
// leaves behind. The fixture hooks the frame track bar so that each pass logs its record's name
// once, into `detected` or `traced` by the pass's flag. An optional `atFrame` callback acts
// mid-pass, for example pressing Esc or changing the allocation limit. Records are synthetic files
// with a fixed seed, and `Table` derives the name a record's table is expected under.
// `SfdaBatchTables` replays the same steps through the menus so that the batch tables can be
// compared with them byte for byte.
constexpr const char* kTitleSP = "Select group of ''PXV'' Files for Batch Mode SFDA Analysis";
// Only the MS-test gets its own dialog title; the S-test and P-test both use kTitleSP.
constexpr const char* kTitleMS = "Select group of ''PXV'' Files for Batch Mode SFDA MS-test";

// 48 x 48 pixels, `frames` frames 40 ms apart, still spots that light up or bleach at their own frames.
std::string BleachingRecord(const std::string& name, std::uint32_t seed, int frames = 90) {
    pxvsynth::Options o;
    o.width = o.height = 48;
    o.frames = frames;
    o.spots = 4;
    o.fwhmNm = 300;
    o.frameIntervalMs = 40;
    o.peakCounts = 1500;
    o.diffusionUm2PerS = 0;
    o.seed = seed;
    // One pair per spot. The seed shifts the first and third pairs' second value, so seed 2 gives
    // {0, 32} and {0, 68}, and records with different seeds differ.
    o.spotOnOff = {{0, 30 + int(seed)}, {10, 60}, {0, 70 - int(seed)}, {0, 1000}};
    const std::string path = pxtest::TmpPath(name);
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
    // returning void.
    EXPECT_EQ(pxvsynth::WriteRecordFile(path, pxvsynth::Generate(o)), pxv::Status::Ok);
    return path;
}

std::string Table(const std::string& record, const char* suffix) {
    // Cuts at the last dot, so "/tmp/sb_b.pxG" with "-Stest15w10thr10" becomes
    // "/tmp/sb_b-Stest15w10thr10.txt", whatever the record's extension.
    return record.substr(0, record.rfind('.')) + suffix + ".txt";
}

std::string Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // Reads the whole file in binary mode; a file that cannot be opened yields an empty string, so
    // a byte comparison against it fails rather than throwing.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class SfdaBatch : public pxtest::Program {
protected:
    void SetUp() override {
        Start();
        MainForm->OpenTimer->Enabled = false;
        // Which record each pass ran on, seen at its second frame.
        TTrackBar* bar = MainForm->FrameTrackBar;
        // Logs a name only when the bar's position equals the current frame number. Because frNum
        // is 1 once per pass, each detection or tracking pass adds its record exactly once.
        bar->OnChange = [this, bar](TObject* s) {
            if (bar->Position == MainForm->frNum) {
                if (MainForm->frNum == 1 && MainForm->detecting) detected.push_back(MainForm->filename);
                if (MainForm->frNum == 1 && MainForm->intTracing) traced.push_back(MainForm->filename);
                // Called for every matching frame with its number, so a test's callback must
                // itself pick the frame, pass and record it acts on.
                if (atFrame) atFrame(MainForm->frNum);
            }
            // Forwarded after the bookkeeping so the program's own frame handling still runs for
            // every change.
            MainForm->FrameTrackBarChange(s);
        };
    }
    // The selection is queued on the host before the click, because the command asks for its files
    // while the click is being handled.
    void Run(TMenuItem* command, const std::vector<String>& files) {
        Host().ExpectOpenMany(files);
        ASSERT_TRUE(px::test::ClickMenu(command));
    }
    // The detection window's settings that a batch must leave as they were.
    struct Settings {
        // Compared with the defaulted operator==, so a change to any one field fails
        // EXPECT_EQ(Current(), before).
        int windLen, span, areaSize, numOfSteps, dropThresh, stepThresh, pedThresh, twoSthresh;
        double timeBin, intBin;
        bool noBackgr, stepsApart;
        bool operator==(const Settings&) const = default;
    };
    static Settings Current() {
        const TDetectForm& d = *DetectForm;
        return {d.windLen,
                d.span,
                d.areaSize,
                d.numOfSteps,
                d.dropThresh,
                d.stepThresh,
                d.pedThresh,
                d.twoSthresh,
                d.timeBin,
                d.intBin,
                d.NoBackgrSubtr->Checked,
                d.SaveStepsSeparately->Checked};
    }
    // Each test gets a fresh fixture, so these start empty; within one test they are not cleared
    // between runs.
    std::vector<std::string> detected, traced;
    // Empty unless a test sets it, and the handler checks it before calling.
    std::function<void(int)> atFrame;
};

TEST_F(SfdaBatch, TheCommandsSitUnderBatchActions) {
    EXPECT_EQ(MainForm->BatchStest->Caption, "S-test (SFDA)");
    EXPECT_EQ(MainForm->BatchPtest->Caption, "P-test (SFDA)");
    EXPECT_EQ(MainForm->MStest->Caption, "MS-test (SFDA)");
    for (TMenuItem* it : {MainForm->BatchStest, MainForm->BatchPtest, MainForm->MStest})
        EXPECT_EQ(it->GetParent(), MainForm->BatchActions);
}

// For each command, a cancelled selection must log exactly one open, titled for that command. The
// dialog must end with ofFileMustExist and without ofAllowMultiSelect, and no record, window or
// batch flag may be left set.
TEST_F(SfdaBatch, CancellingTheSelectionChangesOnlyTheDialogsOptionsAndTitle) {
    const struct {
        TMenuItem* command;
        const char* title;
    } cases[] = {{MainForm->BatchStest, kTitleSP}, {MainForm->BatchPtest, kTitleSP}, {MainForm->MStest, kTitleMS}};
    for (const auto& c : cases) {
        Host().Clear();
        Host().ExpectOpenCancel();
        // Set beforehand so that the check below proves the command does not reset it.
        MainForm->cancel = true;
        ASSERT_TRUE(px::test::ClickMenu(c.command));
        const auto opens = Host().LogOf(TScriptedHost::Kind::Open);
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].title, c.title);
        EXPECT_EQ(MainForm->OpenDialog->Title, c.title);
        EXPECT_TRUE(MainForm->OpenDialog->Options.Contains(ofFileMustExist));
        EXPECT_FALSE(MainForm->OpenDialog->Options.Contains(ofAllowMultiSelect));
        EXPECT_TRUE(MainForm->cancel);   // left as it was
        EXPECT_FALSE(MainForm->doManyFiles);
        EXPECT_FALSE(MainForm->fileLoaded);
        EXPECT_FALSE(MainForm->detectOpen);
        EXPECT_FALSE(DetectForm->Visible);
    }
}

TEST_F(SfdaBatch, EveryRecordRunsTheWholeRoadInSelectionOrder) {
    // Three different extensions in one selection show that each of them is taken.
    const std::string a = BleachingRecord("sb_a.pxv", 1), b = BleachingRecord("sb_b.pxG", 2),
                      c = BleachingRecord("sb_c.pxR", 3);
    // The table name carries this value: windLen 7 turns "w10" into "w7".
    DetectForm->windLen = 7;
    const Settings before = Current();
    // Message boxes are answered automatically so that none of them halts the batch.
    Host().AutoAnswerMessages = true;
    Run(MainForm->BatchStest, {a, b, c});
    EXPECT_EQ(detected, (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(traced, (std::vector<std::string>{a, b, c}));
    // The save dialog ends on the last record's table, named with the windLen of 7 set above.
    EXPECT_EQ(DetectForm->SaveDlg->FileName, Table(c, "-Stest15w7thr10"));
    EXPECT_FALSE(MainForm->doManyFiles);
    EXPECT_TRUE(MainForm->detectOpen);
    EXPECT_TRUE(DetectForm->Visible);
    EXPECT_EQ(MainForm->filename, c);
    // The batch must leave every detection setting as it found it, including the changed windLen.
    EXPECT_EQ(Current(), before);
    EXPECT_TRUE(MainForm->OpenDialog->Options.Contains(ofFileMustExist));
    EXPECT_FALSE(MainForm->OpenDialog->Options.Contains(ofAllowMultiSelect));
    // The rise was subtracted before the tracking pass.
    EXPECT_FALSE(DetectForm->SubtrMaxRise->Enabled);
    EXPECT_TRUE(DetectForm->AddMaxRise->Enabled);
}

// The P-test ends with the rise added back, the reverse of the S-test's menu state. The MS-test
// then touches neither item, so both stay enabled.
TEST_F(SfdaBatch, PtestAddsTheRiseBackAndMStestLeavesItAlone) {
    const std::string a = BleachingRecord("sbp_a.pxv", 1);
    DetectForm->pedThresh = 20;
    Host().AutoAnswerMessages = true;
    Run(MainForm->BatchPtest, {a});
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open)[0].title, kTitleSP);
    EXPECT_EQ(traced, std::vector<std::string>{a});
    // In the P-test name, pedThresh 20 appears as "Ptest20", while the MS-test name below still
    // shows 15.
    EXPECT_EQ(DetectForm->SaveDlg->FileName, Table(a, "-Ptest20w10thr10"));
    EXPECT_TRUE(DetectForm->SubtrMaxRise->Enabled);
    EXPECT_FALSE(DetectForm->AddMaxRise->Enabled);

    // Only the host log is cleared; `traced` keeps the P-test's entry, so the MS-test run appends
    // a second `a`.
    Host().Clear();
    Host().AutoAnswerMessages = true;
    Run(MainForm->MStest, {a});
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open)[0].title, kTitleMS);
    EXPECT_EQ(traced, (std::vector<std::string>{a, a}));
    EXPECT_EQ(DetectForm->SaveDlg->FileName, Table(a, "-MStest15w10thr10"));
    EXPECT_TRUE(DetectForm->SubtrMaxRise->Enabled);   // as "Detect" left them
    EXPECT_TRUE(DetectForm->AddMaxRise->Enabled);
    EXPECT_FALSE(MainForm->doManyFiles);
}

// Esc in b's detection pass ends the batch. Record a is complete with its table, b gets none, c is
// never opened, and the save name stays at a's table.
TEST_F(SfdaBatch, EscDuringTheSecondDetectStopsTheBatch) {
    const std::string a = BleachingRecord("sbe_a.pxv", 1), b = BleachingRecord("sbe_b.pxv", 2),
                      c = BleachingRecord("sbe_c.pxv", 3);
    // Stale tables from earlier runs are removed so that the exists checks reflect this run only.
    for (const std::string& r : {a, b, c}) fs::remove(Table(r, "-Stest15w10thr10"));
    atFrame = [&](int f) {
        // Tied to b's detection pass at frame 20, so the key is pressed once, in the middle of
        // that pass.
        if (f == 20 && MainForm->detecting && MainForm->filename == b) px::test::PressKey(MainForm, VK_ESCAPE);
    };
    Host().AutoAnswerMessages = true;
    Run(MainForm->BatchStest, {a, b, c});
    EXPECT_EQ(detected, (std::vector<std::string>{a, b}));
    EXPECT_EQ(traced, std::vector<std::string>{a});
    EXPECT_TRUE(fs::exists(Table(a, "-Stest15w10thr10")));
    EXPECT_FALSE(fs::exists(Table(b, "-Stest15w10thr10")));
    EXPECT_FALSE(fs::exists(Table(c, "-Stest15w10thr10")));
    EXPECT_EQ(MainForm->filename, b);   // the third record was not opened
    EXPECT_EQ(DetectForm->SaveDlg->FileName, Table(a, "-Stest15w10thr10"));
    EXPECT_FALSE(MainForm->doManyFiles);
}

// Esc during a's tracking pass stops before a's table is written. Since b is never detected, it
// also ends the rest of the batch.
TEST_F(SfdaBatch, EscDuringTrackingStopsBeforeTheTable) {
    const std::string a = BleachingRecord("sbt_a.pxv", 1), b = BleachingRecord("sbt_b.pxv", 2);
    for (const std::string& r : {a, b}) fs::remove(Table(r, "-Stest15w10thr10"));
    atFrame = [&](int f) {
        if (f == 20 && MainForm->intTracing && MainForm->filename == a) px::test::PressKey(MainForm, VK_ESCAPE);
    };
    // Emptied first so that any save name the batch set would show up in the check below.
    DetectForm->SaveDlg->FileName = "";
    Host().AutoAnswerMessages = true;
    Run(MainForm->BatchStest, {a, b});
    EXPECT_EQ(traced, std::vector<std::string>{a});
    EXPECT_EQ(detected, std::vector<std::string>{a});
    EXPECT_EQ(DetectForm->SaveDlg->FileName, "");   // no name set, no table
    EXPECT_FALSE(fs::exists(Table(a, "-Stest15w10thr10")));
    EXPECT_FALSE(fs::exists(Table(b, "-Stest15w10thr10")));
    EXPECT_FALSE(MainForm->doManyFiles);
}

TEST_F(SfdaBatch, AnUnreadableRecordIsPassedOver) {
    const std::string a = BleachingRecord("sbu_a.pxv", 1), c = BleachingRecord("sbu_c.pxv", 3);
    const std::string bad = pxtest::TmpPath("sbu_b.pxv");
    // Five bytes are not a readable record, so the reader reports it and the batch moves on to c.
    pxtest::WriteBytes(bad, {1, 2, 3, 4, 5});
    for (const std::string& r : {a, bad, c}) fs::remove(Table(r, "-Stest15w10thr10"));
    Host().AutoAnswerMessages = true;
    Run(MainForm->BatchStest, {a, bad, c});
    EXPECT_EQ(detected, (std::vector<std::string>{a, c}));
    EXPECT_EQ(traced, (std::vector<std::string>{a, c}));
    EXPECT_FALSE(Messages().empty());   // the reader's own message
    EXPECT_TRUE(fs::exists(Table(a, "-Stest15w10thr10")));
    EXPECT_FALSE(fs::exists(Table(bad, "-Stest15w10thr10")));
    EXPECT_TRUE(fs::exists(Table(c, "-Stest15w10thr10")));
    EXPECT_EQ(MainForm->filename, c);
    EXPECT_FALSE(MainForm->doManyFiles);
}

// The allocation limit is 120 * 212000 * 4 = 101,760,000 bytes when a float is 4 bytes. Only the
// 160-frame record b goes over it. The 90-frame records on either side still get their tables, and
// the window stays open.
TEST_F(SfdaBatch, ARecordWhoseTablesCannotBeHadIsPassedOver) {
    // The second record is longer: its traces need more than the limit lets the window take.
    const std::string a = BleachingRecord("sba_a.pxv", 1), b = BleachingRecord("sba_b.pxv", 2, 160),
                      c = BleachingRecord("sba_c.pxv", 3);
    for (const std::string& r : {a, b, c}) fs::remove(Table(r, "-Stest15w10thr10"));
    DetectForm->allocLimit = std::size_t(120) * 212000 * sizeof(float);
    Host().AutoAnswerMessages = true;
    Run(MainForm->BatchStest, {a, b, c});
    EXPECT_EQ(detected, (std::vector<std::string>{a, c}));
    EXPECT_EQ(traced, (std::vector<std::string>{a, c}));
    const std::vector<String> m = Messages();
    // The message starts with the record's path and a newline, so the user can tell which record
    // was passed over.
    EXPECT_NE(std::find(m.begin(), m.end(), b + "\nPixel Data can not be allocated"), m.end());
    EXPECT_TRUE(fs::exists(Table(a, "-Stest15w10thr10")));
    EXPECT_FALSE(fs::exists(Table(b, "-Stest15w10thr10")));
    EXPECT_TRUE(fs::exists(Table(c, "-Stest15w10thr10")));
    EXPECT_EQ(DetectForm->SaveDlg->FileName, Table(c, "-Stest15w10thr10"));
    EXPECT_TRUE(DetectForm->Visible);
    EXPECT_FALSE(MainForm->doManyFiles);
}

TEST_F(SfdaBatch, ARecordWithoutARingIsPassedOver) {
    // While the second record is read the window may take its maps but not its ring.
    const std::string a = BleachingRecord("sbr_a.pxv", 1), b = BleachingRecord("sbr_b.pxv", 2),
                      c = BleachingRecord("sbr_c.pxv", 3);
    for (const std::string& r : {a, b, c}) fs::remove(Table(r, "-Stest15w10thr10"));
    // Before each record starts playing, the limit is lowered to 4 * 48 * 48 * 4 = 36,864 bytes
    // for b and set back to SIZE_MAX for any other record, so c is not affected by b's limit.
    atFrame = [&](int) {
        if (!MainForm->playing)   // the open reads its first frames
            DetectForm->allocLimit = MainForm->filename == b ? std::size_t(4) * 48 * 48 * 4 : SIZE_MAX;
    };
    Host().AutoAnswerMessages = true;
    Run(MainForm->BatchStest, {a, b, c});
    EXPECT_EQ(detected, (std::vector<std::string>{a, c}));
    EXPECT_EQ(traced, (std::vector<std::string>{a, c}));
    const std::vector<String> m = Messages();
    EXPECT_NE(std::find(m.begin(), m.end(), b + "\nCan not allocate memory for detection buffers"), m.end());
    EXPECT_TRUE(fs::exists(Table(a, "-Stest15w10thr10")));
    EXPECT_FALSE(fs::exists(Table(b, "-Stest15w10thr10")));
    EXPECT_TRUE(fs::exists(Table(c, "-Stest15w10thr10")));
    EXPECT_EQ(MainForm->filename, c);
    EXPECT_FALSE(MainForm->doManyFiles);
}

// ---- the tables ----

class SfdaBatchTables : public SfdaBatch {
protected:
    // The same road by hand through the menus, the table saved under `table`.
    void ByHand(const std::string& record, pxbatch::SfdaTest test, const std::string& table) {
        using pxbatch::SfdaTest;
        // The manual steps follow the order the batch uses: open, detect, start tracking, subtract
        // or add the rise (S-test and P-test only), collect, show the test, pick spot pixels
        // (S-test and P-test only), then save.
        OpenNamed(record);
        ASSERT_TRUE(MainForm->recordRead);
        ASSERT_TRUE(px::test::ClickMenu(MainForm->Detecting));
        TDetectForm& d = *DetectForm;
        ASSERT_TRUE(px::test::ClickMenu(d.StartTr));
        if (test != SfdaTest::MS) {
            ASSERT_TRUE(px::test::ClickMenu(test == SfdaTest::S ? d.SubtrMaxRise : d.AddMaxRise));
        }
        ASSERT_TRUE(px::test::ClickMenu(d.Collect));
        ASSERT_TRUE(px::test::ClickMenu(test == SfdaTest::S   ? d.ShowStest
                                        : test == SfdaTest::P ? d.ShowPtest
                                                              : d.ShowMStest));
        if (test != SfdaTest::MS) {
            ASSERT_TRUE(px::test::ClickMenu(d.SpotPix));
        }
        // Removed first so that a stale file cannot pass the comparison. The host is then told
        // which name to answer the save dialog with.
        fs::remove(table);
        Host().ExpectSave(table);
        ASSERT_TRUE(px::test::ClickMenu(d.SaveTXT));
    }
};

// For each command, runs the batch over three records with mixed extensions and checks the
// window's final state. It then rebuilds each table through the menus and requires identical
// bytes.
TEST_F(SfdaBatchTables, EachTableEqualsTheOneWrittenByHand) {
    using pxbatch::SfdaTest;
    const std::string recs[] = {BleachingRecord("sbh_a.pxv", 1), BleachingRecord("sbh_b.pxG", 2),
                                BleachingRecord("sbh_c.pxR", 3)};
    const struct {
        TMenuItem* command;
        SfdaTest test;
        const char* suffix;
        TMenuItem* mode;
    } cases[] = {{MainForm->BatchStest, SfdaTest::S, "-Stest15w10thr10", DetectForm->ShowStest},
                 {MainForm->BatchPtest, SfdaTest::P, "-Ptest15w10thr10", DetectForm->ShowPtest},
                 {MainForm->MStest, SfdaTest::MS, "-MStest15w10thr10", DetectForm->ShowMStest}};
    Host().AutoAnswerMessages = true;
    for (const auto& c : cases) {
        for (const std::string& r : recs) fs::remove(Table(r, c.suffix));
        // An old table of the first record is replaced without a question.
        pxtest::WriteBytes(Table(recs[0], c.suffix), {'o', 'l', 'd'});
        const Settings before = Current();
        Run(c.command, {recs[0], recs[1], recs[2]});
        EXPECT_EQ(Current(), before);
        EXPECT_FALSE(MainForm->doManyFiles);
        // The window shows the last record's spots in the test's mode.
        const TDetectForm& d = *DetectForm;
        EXPECT_TRUE(d.show_spots);
        EXPECT_EQ(d.obj, d.spot.get());
        EXPECT_TRUE(c.mode->Checked);
        EXPECT_GT(d.collected_spots, 0);
        for (const auto& e : Host().LogOf(TScriptedHost::Kind::Message)) EXPECT_EQ(e.text.find("exist"), String::npos);
        std::vector<std::string> tables;
        long lines = 0;
        for (const std::string& r : recs) {
            tables.push_back(Bytes(Table(r, c.suffix)));
            // rfind(header, 0) == 0 tests for a prefix: each table must begin with the statistics
            // header.
            EXPECT_EQ(tables.back().rfind(pxsfda::kStatisticsHeader, 0), 0u) << r << c.suffix;
            lines += std::count(tables.back().begin(), tables.back().end(), '\n');
        }
        EXPECT_GT(lines, 3) << c.suffix;   // spots beyond the three headers
        for (std::size_t i = 0; i < 3; ++i) {
            // One temporary path is reused for every manual table; ByHand removes it before each
            // save.
            const std::string hand = pxtest::TmpPath("sbh_by_hand.txt");
            ByHand(recs[i], c.test, hand);
            EXPECT_EQ(Bytes(hand), tables[i]) << recs[i] << c.suffix;
        }
    }
}

TEST_F(SfdaBatchTables, MStestWithStepsInSeparateFilesWritesTheStepFilesOnly) {
    const std::string a = BleachingRecord("sbm_a.pxv", 1);
    const std::string table = Table(a, "-MStest15w10thr10");
    std::vector<std::string> steps;
    // Each step name is derived from the previous one with the next index, not from the base table
    // name. steps[1] is checked to end in "-Dr2".
    for (std::string name = table; int(steps.size()) < DetectForm->numOfSteps;)
        steps.push_back(name = pxsfda::StepFileName(name, int(steps.size()) + 1));
    EXPECT_EQ(steps[1], Table(a, "-MStest15w10thr10-Dr2"));
    fs::remove(table);
    for (const std::string& f : steps) fs::remove(f);
    // Clicking toggles the option; the ASSERT makes sure it is now on before the batch runs.
    ASSERT_TRUE(px::test::ClickMenu(DetectForm->SaveStepsSeparately));
    ASSERT_TRUE(DetectForm->SaveStepsSeparately->Checked);
    Host().AutoAnswerMessages = true;
    Run(MainForm->MStest, {a});
    // With the option on, only the step files are written and the combined table is not. The
    // option stays checked after the batch.
    EXPECT_FALSE(fs::exists(table));
    for (const std::string& f : steps) EXPECT_EQ(Bytes(f).rfind(pxsfda::kStatisticsHeader, 0), 0u) << f;
    EXPECT_TRUE(DetectForm->SaveStepsSeparately->Checked);
}

TEST_F(SfdaBatchTables, ATableThatCannotBeWrittenIsReportedAndTheBatchGoesOn) {
    const std::string a = BleachingRecord("sbw_a.pxv", 1), c = BleachingRecord("sbw_c.pxv", 3);
    const std::string blocked = Table(a, "-Stest15w10thr10");
    fs::remove_all(blocked);
    // A directory where the table should go makes a's table impossible to open for writing. Record
    // c must still be traced and written.
    fs::create_directory(blocked);   // a folder where the table should go
    fs::remove(Table(c, "-Stest15w10thr10"));
    Host().AutoAnswerMessages = true;
    Run(MainForm->BatchStest, {a, c});
    // Exactly one message is shown, and it names the record whose table failed.
    EXPECT_EQ(Messages(), std::vector<String>{a + "\nCan not open file for writing"});   // naming its record
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_EQ(Bytes(Table(c, "-Stest15w10thr10")).rfind(pxsfda::kStatisticsHeader, 0), 0u);
    EXPECT_EQ(traced, (std::vector<std::string>{a, c}));
    // The blocking directory is removed so it cannot disturb later runs.
    fs::remove_all(blocked);
}

}   // namespace
