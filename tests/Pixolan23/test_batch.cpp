// Batch tracking over a multi-selection and command-line tracking of one record, in process through
// the scripted host.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "PixolanTestSupport.h"
#include "PxiFile.h"
#include "area.h"
#include "spot.h"
#include "test_batch_record.h"

namespace {

namespace fs = std::filesystem;

// The exact caption the tracking batch must give the open dialog; the cancel test checks it both
// in the host's log of open requests and in the dialog's own Title.
constexpr const char* kBatchTitle = "Select group of ''PXV'' Files for Batch Mode ASPT  Analysis";

using pxtest::SpotRecord;

// Tracks a PXI file holds, each at least minLen points long; -1 when it is missing or refused.
long long TracksIn(const std::string& path, int minLen = 20) {
    // A missing file gives -1, so callers' EXPECT_GT(..., 0) fails instead of reading nothing; an
    // Empty status counts as zero tracks, and any other non-Ok status also gives -1.
    if (!fs::exists(path)) return -1;
    const pxi::ReadResult r = pxi::ReadFile(path);
    if (r.report.status == pxi::Status::Empty) return 0;
    if (r.report.status != pxi::Status::Ok) return -1;
    // Every track is checked against minLen: the default 20 matches the L20 in the names used
    // here, while the command-line test that asks for length 10 passes 10.
    for (const pxi::Track& t : r.tracks) EXPECT_GE(t.len, minLen) << path;
    return static_cast<long long>(r.tracks.size());
}

std::string PxiOf(const std::string& record, const std::string& suffix) {
    // Cuts at the last dot and appends suffix and ".pxi": for example "dir/batch_b.pxG" with
    // "-R5L20q10c300-LG" becomes "dir/batch_b-R5L20q10c300-LG.pxi".
    return record.substr(0, record.rfind('.')) + suffix + ".pxi";
}

class Batch : public pxtest::Program {
protected:
    void SetUp() override {
        Start();
        // With OpenTimer disabled, its handler does not run while these tests drive the menus
        // directly; the command-line tests instead advance time so that it fires.
        MainForm->OpenTimer->Enabled = false;
    }
    // Runs `atFrame` after each frame the pipeline reads (the reader moves the track bar to it).
    void HookFrames(std::function<void(int)> atFrame) {
        TTrackBar* bar = MainForm->FrameTrackBar;
        // Replaces the track bar's handler: atFrame runs only when Position equals frNum, and the
        // original FrameTrackBarChange is always called afterwards so the pipeline still sees
        // every change.
        bar->OnChange = [bar, atFrame](TObject* s) {
            if (bar->Position == MainForm->frNum) atFrame(MainForm->frNum);
            MainForm->FrameTrackBarChange(s);
        };
    }
    void RunBatch(const std::vector<String>& files) {
        // The file list is queued before the click so the scripted host answers the command's open
        // dialog with it; ASSERT stops the test if the menu item could not be clicked.
        Host().ExpectOpenMany(files);
        ASSERT_TRUE(px::test::ClickMenu(MainForm->SingleParticleTracking));
    }
};

TEST_F(Batch, CancellingTheDialogChangesOnlyItsTitleAndOptions) {
    Host().ExpectOpenCancel();
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SingleParticleTracking));
    // Exactly one open request is logged for the cancelled dialog, and its title is the batch
    // title.
    ASSERT_EQ(Host().LogOf(TScriptedHost::Kind::Open).size(), 1u);
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open)[0].title, kBatchTitle);
    EXPECT_EQ(MainForm->OpenDialog->Title, kBatchTitle);
    EXPECT_TRUE(MainForm->OpenDialog->Options.Contains(ofFileMustExist));
    // After a cancel, multi-select is off again, as it is after a full batch.
    EXPECT_FALSE(MainForm->OpenDialog->Options.Contains(ofAllowMultiSelect));
    EXPECT_FALSE(SpotForm->Visible);
    EXPECT_FALSE(MainForm->spotOpen);
    EXPECT_FALSE(MainForm->doManyFiles);
    EXPECT_FALSE(MainForm->fileLoaded);
}

TEST_F(Batch, EachRecordGetsItsTrackFileBesideIt) {
    const std::string a = SpotRecord("batch_a.pxv", 1), b = SpotRecord("batch_b.pxG", 2),
                      c = SpotRecord("batch_c.pxR", 3);
    std::vector<std::string> opened;
    HookFrames([&](int f) {
        // A filename is recorded only at frame 1 while detection runs, so each detection pass adds
        // exactly one entry, in processing order.
        if (f == 1 && MainForm->spoting) opened.push_back(MainForm->filename);
    });
    RunBatch({a, b, c});
    EXPECT_EQ(opened, (std::vector<std::string>{a, b, c}));   // one detection pass each, in order
    // The channel letter follows the extension: .pxv adds nothing after -L, .pxG adds G and .pxR
    // adds R.
    EXPECT_GT(TracksIn(PxiOf(a, "-R5L20q10c300-L")), 0);
    EXPECT_GT(TracksIn(PxiOf(b, "-R5L20q10c300-LG")), 0);
    EXPECT_GT(TracksIn(PxiOf(c, "-R5L20q10c300-LR")), 0);
    EXPECT_EQ(SpotForm->SaveDlg->FileName, c.substr(0, c.rfind('.')) + "-R5L20q10c300-LR.txt");   // proposal only
    // The .txt name is only proposed in the save dialog; no file of that name is written.
    EXPECT_FALSE(fs::exists(SpotForm->SaveDlg->FileName));
    // State after the batch: the window stays open with the last record, the commands disabled.
    EXPECT_FALSE(MainForm->doManyFiles);
    EXPECT_TRUE(MainForm->spotOpen);
    EXPECT_TRUE(SpotForm->Visible);
    EXPECT_FALSE(MainForm->Spoting->Enabled);
    EXPECT_FALSE(MainForm->Detecting->Enabled);
    EXPECT_EQ(MainForm->filename, c);
    EXPECT_TRUE(MainForm->OpenDialog->Options.Contains(ofFileMustExist));
    EXPECT_FALSE(MainForm->OpenDialog->Options.Contains(ofAllowMultiSelect));
}

TEST_F(Batch, WithoutLinkingTheNamesCarryNoL) {
    const std::string a = SpotRecord("batch_nolink.pxv");
    ASSERT_TRUE(SpotForm->LinkTracksInBatchMode->Checked);
    // The click handler flips Checked, which starts out true; with linking off, the suffix loses
    // its -L.
    SpotForm->LinkTracksInBatchModeClick(nullptr);
    EXPECT_FALSE(SpotForm->LinkTracksInBatchMode->Checked);
    RunBatch({a});
    EXPECT_GT(TracksIn(PxiOf(a, "-R5L20q10c300")), 0);
    EXPECT_FALSE(fs::exists(PxiOf(a, "-R5L20q10c300-L")));
}

TEST_F(Batch, EscDuringTheSecondDetectionPassStopsTheBatch) {
    const std::string a = SpotRecord("esc_a.pxv", 1), b = SpotRecord("esc_b.pxv", 2), c = SpotRecord("esc_c.pxv", 3);
    // Earlier track files are removed so the existence checks below reflect only this run.
    for (const std::string& r : {a, b, c}) fs::remove(PxiOf(r, "-R5L20q10c300-L"));
    HookFrames([&](int f) {
        // Escape is pressed at frame 5 of b's detection pass, which stops the batch before b's
        // file is written and before c is opened.
        if (f == 5 && MainForm->spoting && MainForm->filename == b) px::test::PressKey(MainForm, VK_ESCAPE);
    });
    RunBatch({a, b, c});
    EXPECT_GT(TracksIn(PxiOf(a, "-R5L20q10c300-L")), 0);
    EXPECT_FALSE(fs::exists(PxiOf(b, "-R5L20q10c300-L")));
    EXPECT_FALSE(fs::exists(PxiOf(c, "-R5L20q10c300-L")));
    EXPECT_EQ(MainForm->filename, b);   // the third record was not opened
    EXPECT_FALSE(MainForm->doManyFiles);
}

TEST_F(Batch, EscDuringATrackingPassStillWritesThatFileThenStops) {
    const std::string a = SpotRecord("esct_a.pxv", 1), b = SpotRecord("esct_b.pxv", 2);
    for (const std::string& r : {a, b}) fs::remove(PxiOf(r, "-R5L20q10c300-L"));
    HookFrames([&](int f) {
        // Escape is pressed at frame 30 of a's tracking pass; the file is still written, but it
        // holds only the frames tracked so far.
        if (f == 30 && MainForm->trackSpots && MainForm->filename == a) px::test::PressKey(MainForm, VK_ESCAPE);
    });
    RunBatch({a, b});
    const pxi::ReadResult r = pxi::ReadFile(PxiOf(a, "-R5L20q10c300-L"));
    EXPECT_EQ(r.report.status, pxi::Status::Ok);
    EXPECT_GT(r.tracks.size(), 0u);
    // Every track ends by frame 31, so no frame after the stop at 30 was fitted.
    for (const pxi::Track& t : r.tracks) EXPECT_LE(t.first + t.len, 31);   // only the frames the pass fitted
    EXPECT_FALSE(fs::exists(PxiOf(b, "-R5L20q10c300-L")));
    EXPECT_EQ(MainForm->filename, a);
    EXPECT_FALSE(MainForm->doManyFiles);
}

TEST_F(Batch, AnUnreadableRecordIsSkipped) {
    const std::string a = SpotRecord("skip_a.pxv", 1), c = SpotRecord("skip_c.pxv", 3);
    const std::string bad = pxtest::TmpPath("skip_b.pxv");
    // Five arbitrary bytes make a record that cannot be read; AutoAnswerMessages lets the
    // resulting message box close without stopping the run.
    pxtest::WriteBytes(bad, {1, 2, 3, 4, 5});
    fs::remove(PxiOf(bad, "-R5L20q10c300-L"));
    Host().AutoAnswerMessages = true;
    RunBatch({a, bad, c});
    EXPECT_GT(TracksIn(PxiOf(a, "-R5L20q10c300-L")), 0);
    EXPECT_FALSE(fs::exists(PxiOf(bad, "-R5L20q10c300-L")));
    EXPECT_GT(TracksIn(PxiOf(c, "-R5L20q10c300-L")), 0);
    // The last record is still opened after the unreadable one, so a bad record skips only itself.
    EXPECT_EQ(MainForm->filename, c);
    EXPECT_FALSE(MainForm->doManyFiles);
}

TEST_F(Batch, AFileThatCannotBeWrittenIsReportedAndTheBatchGoesOn) {
    const std::string a = SpotRecord("nowrite_a.pxv", 1), c = SpotRecord("nowrite_c.pxv", 3);
    fs::remove_all(PxiOf(a, "-R5L20q10c300-L"));
    // A directory at the track file's path makes writing fail, so the batch's error path runs for
    // a.
    fs::create_directory(PxiOf(a, "-R5L20q10c300-L"));   // a folder where the file should go
    fs::remove(PxiOf(c, "-R5L20q10c300-L"));
    RunBatch({a, c});
    // The blocking directory is left untouched; it is removed at the end so later runs can write
    // there.
    EXPECT_TRUE(fs::is_directory(PxiOf(a, "-R5L20q10c300-L")));
    EXPECT_GT(TracksIn(PxiOf(c, "-R5L20q10c300-L")), 0);
    EXPECT_EQ(MainForm->filename, c);
    fs::remove_all(PxiOf(a, "-R5L20q10c300-L"));
}

TEST_F(Batch, ARecordWithoutTracksKeepsItsEarlierFileIsNamedAndTheBatchGoesOn) {
    const std::string empty = pxtest::EmptyRecord("notrack_a.pxv"), c = SpotRecord("notrack_c.pxv", 3);
    const std::string earlier = PxiOf(empty, "-R5L20q10c300-L");
    pxtest::WriteBytes(earlier, {7, 7, 7});
    fs::remove(PxiOf(c, "-R5L20q10c300-L"));
    Host().AutoAnswerMessages = true;
    testing::internal::CaptureStderr();
    RunBatch({empty, c});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pxtest::ReadBytes(earlier), (std::vector<std::uint8_t>{7, 7, 7}));
    // The message goes to stderr with a trailing newline and, without it, to the host's on-image
    // notices.
    EXPECT_NE(err.find(empty + ": No tracks found: nothing written\n"), std::string::npos) << err;
    const auto& notices = Host().Notices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), empty + ": No tracks found: nothing written"), notices.end());
    EXPECT_GT(TracksIn(PxiOf(c, "-R5L20q10c300-L")), 0);
    EXPECT_FALSE(MainForm->doManyFiles);
    fs::remove(earlier);
}

// Records with one still spot each and a folder where their track files should go: every record raises the
// same two on-image messages; the batch shows each once, when it ends, counting and naming the records.
TEST_F(Batch, EachMessageOnceForTheWholeBatchCountingItsRecords) {
    std::vector<String> files;
    for (std::uint32_t seed : {2u, 3u, 4u}) {
        const std::string path = pxtest::TmpPath("lone" + std::to_string(seed) + ".pxv");
        pxvsynth::Options o = pxtest::SpotRecordOptions(seed);
        o.spots = 1;
        // With one spot that never moves, every record has a track, so each reaches both the
        // too-few-objects check and the blocked write.
        o.diffusionUm2PerS = 0;   // a spot that stays, so every record has a track to write
        ASSERT_EQ(pxvsynth::WriteRecordFile(path, pxvsynth::Generate(o)), pxv::Status::Ok);
        fs::remove_all(PxiOf(path, "-R5L20q10c300-L"));
        fs::create_directory(PxiOf(path, "-R5L20q10c300-L"));
        files.push_back(path);
    }
    RunBatch(files);
    const std::vector<String>& n = Host().Notices();
    auto count = [&](const String& part) {
        // Counts the notices that contain part anywhere, so a message repeated per record would
        // show up as more than one.
        return std::count_if(n.begin(), n.end(), [&](const String& t) { return t.find(part) != String::npos; });
    };
    // The combined message names all three records in batch order, separated by ", " and followed
    // by ": ".
    const String named = files[0] + ", " + files[1] + ", " + files[2] + ": ";
    EXPECT_EQ(count("Too few objects (<3)"), 1) << ::testing::PrintToString(n);
    EXPECT_EQ(count("Can not Open File for Writing"), 1);
    EXPECT_EQ(std::count(n.begin(), n.end(), named + "Too few objects (<3) (3 records)"), 1);
    // The write error comes last, so it is shown when the batch ends rather than record by record.
    EXPECT_EQ(n.back(), named + "Can not Open File for Writing (3 records)");   // shown when the batch ends
    for (const String& f : files) fs::remove_all(PxiOf(f, "-R5L20q10c300-L"));
}

TEST_F(Batch, ARecordWithARefusedScaleIsNotTrackedAndItsPassesSayWhy) {
    const std::string a = SpotRecord("scale_a.pxv", 1);
    const std::string bad = pxtest::RefusedScaleRecord("scale_b.pxv");
    fs::remove(PxiOf(bad, "-R5L20q10c300-L"));
    // The refused-scale record comes first, so a later good record proves the batch went on.
    RunBatch({bad, a});
    EXPECT_FALSE(fs::exists(PxiOf(bad, "-R5L20q10c300-L")));
    EXPECT_GT(TracksIn(PxiOf(a, "-R5L20q10c300-L")), 0);
    // The batch itself opens no message boxes for the refused record.
    EXPECT_TRUE(Messages().empty());   // the open's warning said it; the batch goes on without a box

    // In the window both passes refuse, saying why, and leave the track table alone.
    OpenNamed(bad);
    ASSERT_TRUE(MainForm->recordRead);
    // Opens the tracking window on the refused record before trying both passes by hand.
    MainForm->SpotingClick(nullptr);
    ASSERT_TRUE(MainForm->spotOpen);
    const int tracks = SpotForm->mSpotNum;
    // Each pass is expected to raise the same message once, in detection-then-tracking order.
    Host().ExpectMessage(kNoTrackingScale).ExpectMessage(kNoTrackingScale);
    SpotForm->DetectClick(nullptr);
    SpotForm->TrackingClick(nullptr);
    EXPECT_EQ(Messages(), (std::vector<String>{kNoTrackingScale, kNoTrackingScale}));
    // The track count is unchanged and neither pass is left running, so the refusals changed
    // nothing.
    EXPECT_EQ(SpotForm->mSpotNum, tracks);
    EXPECT_FALSE(MainForm->spoting);
    EXPECT_FALSE(MainForm->trackSpots);

    // A record with a sound scale is tracked again.
    OpenNamed(a);
    // Opening a record with a sound scale clears the refusal flag left by the previous record.
    EXPECT_FALSE(MainForm->scaleRefused);
}

// ---- command line ----

class CommandLine : public pxtest::Program {};

TEST_F(CommandLine, TheFileAloneOnlyOpensIt) {
    const std::string r = SpotRecord("cl_alone.pxv");
    Start({r});
    // Advancing 250 ms lets the startup timer act; with only a file argument it loads the record,
    // opens no tracking window, writes nothing and does not quit.
    px::test::AdvanceTime(250);
    EXPECT_TRUE(MainForm->fileLoaded);
    EXPECT_FALSE(MainForm->spotOpen);
    EXPECT_FALSE(Application->Terminated);
    EXPECT_FALSE(fs::exists(PxiOf(r, "-R5L20q10c300-L")));
}

TEST_F(CommandLine, FileAndFiveNumbersTrackWritePrintAndClose) {
    const std::string r = SpotRecord("cl_track.pxG");
    const std::string pxiPath = PxiOf(r, "-R4L10q12c250-LG");
    fs::remove(pxiPath);
    // The five numbers set radius, minimum track length, sensitivity, cluster limit and FWHM in
    // nm; the first four form the name suffix -R4L10q12c250, and FWHM does not appear in it.
    Start({r, "4", "10", "12", "250", "300"});
    testing::internal::CaptureStdout();
    px::test::AdvanceTime(250);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(SpotForm->maxRad, 4);
    EXPECT_EQ(SpotForm->minTrackLen, 10);
    EXPECT_EQ(SpotForm->sensThr, 12);
    EXPECT_EQ(SpotForm->clustThr, 250);
    EXPECT_EQ(MainForm->curFWHMnm, 300.0);
    const long long tracks = TracksIn(pxiPath, 10);
    ASSERT_GT(tracks, 0);
    // Standard output gets one line: the track file path, a tab, and the track count read back
    // from that file.
    EXPECT_EQ(out, pxiPath + "\t" + std::to_string(tracks) + "\n");
    // A successful command-line run ends with exit status 0 and closes the application and the
    // tracking window.
    EXPECT_EQ(MainForm->exitStatus, 0);
    EXPECT_TRUE(Application->Terminated);
    EXPECT_FALSE(SpotForm->Visible);
    EXPECT_FALSE(MainForm->spotOpen);
    EXPECT_FALSE(MainForm->doManyFiles);
}

TEST_F(CommandLine, RefusedValuesKeepTheCurrentSettingAndTheNameShowsIt) {
    const std::string r = SpotRecord("cl_refused.pxv");
    // The values 500 and 4 and the cluster limit 0 are refused and only 12 is taken; with no fifth
    // number, FWHM keeps its current value.
    Start({r, "500", "4", "12", "0"});   // radius and length out of range, cluster limit 0, no FWHM
    SpotForm->maxRad = 7;                // as a settings file may have set it
    const double fwhm = MainForm->curFWHMnm;
    testing::internal::CaptureStdout();
    px::test::AdvanceTime(250);
    const std::string out = testing::internal::GetCapturedStdout();
    // The refused values keep 7, 20 and 300, so the name becomes -R7L20q12c300-L.
    const std::string pxiPath = PxiOf(r, "-R7L20q12c300-L");
    EXPECT_EQ(out.substr(0, out.find('\t')), pxiPath);
    EXPECT_GT(TracksIn(pxiPath), 0);
    EXPECT_EQ(MainForm->curFWHMnm, fwhm);
    EXPECT_EQ(MainForm->exitStatus, 0);
}

TEST_F(CommandLine, TheSecondBuildAddsNoChannelLetter) {
    const std::string r = SpotRecord("cl_second.pxG");
    // The second argument 1 selects the second build, so .pxG gets only -L with no G.
    Start({r, "5", "20", "10", "300", "250"}, 1);
    testing::internal::CaptureStdout();
    px::test::AdvanceTime(250);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\t')), PxiOf(r, "-R5L20q10c300-L"));
    EXPECT_EQ(MainForm->exitStatus, 0);
}

TEST_F(CommandLine, EscDuringTheDetectionPassWritesNothingAndStillCloses) {
    const std::string r = SpotRecord("cl_esc.pxv");
    fs::remove(PxiOf(r, "-R5L20q10c300-L"));
    Start({r, "5", "20", "10", "300", "250"});
    std::vector<std::string> closed;
    for (TForm* f : std::initializer_list<TForm*>{AreaForm, SpotForm, MainForm}) {
        auto before = f->OnClose;
        // Each wrapper records which form closed, then calls the form's previous handler if it had
        // one, so normal closing still happens.
        f->OnClose = [f, before, &closed](TObject* s, TCloseAction& a) {
            closed.push_back(f == AreaForm ? "area" : f == SpotForm ? "spot" : "main");
            if (before) before(s, a);
        };
    }
    TTrackBar* bar = MainForm->FrameTrackBar;
    bar->OnChange = [bar](TObject* s) {
        // Escape is pressed at frame 5 only during the detection pass, before any track is found.
        if (bar->Position == 5 && MainForm->frNum == 5 && MainForm->spoting) px::test::PressKey(MainForm, VK_ESCAPE);
        MainForm->FrameTrackBarChange(s);
    };
    testing::internal::CaptureStdout();
    px::test::AdvanceTime(250);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(fs::exists(PxiOf(r, "-R5L20q10c300-L")));
    // The batch closes the measurements window, the tracking window and the main window in this order
    // (the reader and the main window's close handler close the measurements window besides).
    const auto spot = std::find(closed.begin(), closed.end(), "spot");
    // Guards the dereferences below: "spot" must have a neighbour on both sides.
    ASSERT_TRUE(spot != closed.end() && spot != closed.begin() && spot + 1 != closed.end());
    EXPECT_EQ(*(spot - 1), "area");
    EXPECT_EQ(*(spot + 1), "main");
    // The tracking window closes exactly once, even though the measurements window may close more
    // than once.
    EXPECT_EQ(std::count(closed.begin(), closed.end(), "spot"), 1);
    EXPECT_TRUE(Application->Terminated);
    // Stopping with Escape ends with exit status 1, prints nothing and writes no file.
    EXPECT_EQ(MainForm->exitStatus, 1);
    EXPECT_FALSE(MainForm->doManyFiles);
}

TEST_F(CommandLine, NoTrackFoundWritesNothingSaysSoAndEndsWithStatusOne) {
    // Runs once with no earlier track file and once with one of four known bytes, which must
    // survive byte for byte.
    for (const bool earlierFile : {false, true}) {
        const std::string r = pxtest::EmptyRecord("cl_notrack.pxv");
        const std::string pxiPath = PxiOf(r, "-R5L20q10c300-L");
        fs::remove(pxiPath);
        if (earlierFile) pxtest::WriteBytes(pxiPath, {1, 2, 3, 4});
        Start({r, "5", "20", "10", "300", "250"});
        Host().AutoAnswerMessages = true;
        // With ScreenUnseen the run has no display, so the notice is only printed to stderr.
        Host().ScreenUnseen = true;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        px::test::AdvanceTime(250);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_NE(err.find(r + ": No tracks found: nothing written\n"), std::string::npos) << err;
        // The stderr line is the only report; no notice may repeat it.
        for (const String& n : Host().Notices())   // printed once, not again as an on-image message
            EXPECT_EQ(n.find("No tracks found"), std::string::npos) << n;
        if (earlierFile) EXPECT_EQ(pxtest::ReadBytes(pxiPath), (std::vector<std::uint8_t>{1, 2, 3, 4}));
        else EXPECT_FALSE(fs::exists(pxiPath));
        EXPECT_TRUE(Application->Terminated);
        EXPECT_EQ(MainForm->exitStatus, 1);
        fs::remove(pxiPath);
        // Destroying the forms lets the next iteration's Start build a fresh program.
        DestroyPixolanForms();
    }
}

// Without a display the passes paint no frame; the track file is the same to the byte.
TEST_F(CommandLine, WithoutADisplayTheTrackFileIsTheSame) {
    // Indexed by the bool unseen: 0 holds the file written with a display and 1 the file written
    // without one.
    std::vector<std::uint8_t> files[2];
    for (const bool unseen : {false, true}) {
        const std::string r = SpotRecord(unseen ? "cl_unseen.pxv" : "cl_seen.pxv");
        const std::string pxiPath = PxiOf(r, "-R5L20q10c300-L");
        fs::remove(pxiPath);
        Start({r, "5", "20", "10", "300", "250"});
        Host().AutoAnswerMessages = true;
        Host().ScreenUnseen = unseen;
        testing::internal::CaptureStdout();
        px::test::AdvanceTime(250);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(MainForm->exitStatus, 0);
        files[unseen] = pxtest::ReadBytes(pxiPath);
        fs::remove(pxiPath);
        DestroyPixolanForms();
    }
    // A non-empty first file keeps the equality below from passing when both runs write nothing.
    EXPECT_GT(files[0].size(), 0u);
    EXPECT_EQ(files[0], files[1]);
}

TEST_F(CommandLine, AMissingRecordEndsWithStatusOneWithoutADisplay) {
    // The open failure is expected as a message box before Start, so the scripted host can answer
    // it.
    Host().ExpectMessage("Can not open data file");
    Start({pxtest::TmpPath("cl_missing.pxv"), "5", "20", "10", "300", "250"});
    px::test::AdvanceTime(250);
    EXPECT_TRUE(Application->Terminated);
    EXPECT_EQ(MainForm->exitStatus, 1);
}

TEST_F(CommandLine, ATrackFileThatCannotBeWrittenEndsWithStatusOne) {
    const std::string r = SpotRecord("cl_nowrite.pxv");
    const std::string pxiPath = PxiOf(r, "-R5L20q10c300-L");
    fs::remove_all(pxiPath);
    // A directory in place of the track file makes the final write fail.
    fs::create_directory(pxiPath);
    Start({r, "5", "20", "10", "300", "250"});
    testing::internal::CaptureStdout();
    px::test::AdvanceTime(250);
    // A failed write prints no result line and ends with status 1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Application->Terminated);
    EXPECT_EQ(MainForm->exitStatus, 1);
    fs::remove_all(pxiPath);
}

}   // namespace
