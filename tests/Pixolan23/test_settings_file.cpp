// The settings file: its lines and keys on plain data, and the main window's reader and writer with
// every caption a key rewrites.
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>

#include "PixolanTestSupport.h"
#include "detect.h"
#include "reading/SettingsFile.h"
#include "spot.h"

using pxtest::Program;

namespace {

// Reads in binary mode, so CR bytes stay in the returned text and comparisons see the exact file.
std::string Slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Replaces any existing file. The temporary stream is closed at the end of the statement, so the
// file is complete before the next line runs.
void Put(const std::string& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// The settings after reading text as a file.
pxset::Settings ReadText(const std::string& text) {
    pxset::Settings s;
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    EXPECT_NE(f, nullptr);
    if (!f) return s;
    EXPECT_TRUE(pxset::ForEachLine(f, [&](std::string_view line) { pxset::ApplyParam(s, line); }));
    std::fclose(f);
    return s;
}

// Exactly the text SettingsText gives for default Settings and the text SaveSettings writes:
// fourteen LF-ended lines in this order.
const char* kDefaultsFile =
    "TrackingLimit 0.1\nFWHM(nm) 250\nVelocityStep 3\nRunningBufSize 3\nProfileWidth 1\nScaleBarSize 5\n"
    "PrintZoom 3\nLocalBackgrRad 3\nZoom 1\nMaxTrackingJump 5\nMinTrackLength 20\nQ_threshold 10\n"
    "ClusterThreshold 300\nDetectWindow 10\n";

// The key ends at the first blank and the value ends at the next one. Two blanks give an empty
// value, and a leading blank gives an empty key with "Zoom" as the value.
TEST(SettingsFile, KeyRunsToTheFirstBlankAndTheValueToTheNext) {
    const struct {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {{"Zoom 5", "Zoom", "5"}, {"Zoom 5 more words", "Zoom", "5"},
                 {"Zoom", "Zoom", ""},    {"Zoom  5", "Zoom", ""},
                 {" Zoom 5", "", "Zoom"}, {"", "", ""}};
    for (const auto& c : cases) {
        const pxset::ParamLine p = pxset::SplitParam(c.line);
        EXPECT_EQ(p.key, c.key) << c.line;
        EXPECT_EQ(p.value, c.value) << c.line;
    }
}

TEST(SettingsFile, LinesNeedTheirLineFeedAndKeysMatchExactly) {
    const pxset::Settings d;
    // No line feed after the last line: not read.
    EXPECT_EQ(ReadText("Zoom 4\nPrintZoom 7").printZoom, d.printZoom);
    EXPECT_EQ(ReadText("Zoom 4\nPrintZoom 7").zoom, 4);
    // CR LF lines read as LF lines.
    const pxset::Settings crlf = ReadText("Zoom 6\r\nTrackingLimit 0.25\r\n");
    EXPECT_EQ(crlf.zoom, 6);
    EXPECT_DOUBLE_EQ(crlf.fitStep, 0.25);
    // A 2,000-character line is read whole.
    EXPECT_EQ(ReadText("Zoom 7 " + std::string(2000, 'x') + "\nPrintZoom 8\n").zoom, 7);
    EXPECT_EQ(ReadText(std::string(2000, 'x') + "\nPrintZoom 8\n").printZoom, 8);
    // Unknown keys, other case, a missing value, junk: nothing changes; a key twice counts twice.
    const pxset::Settings s = ReadText("zoom 5\nZoom\nUnknown 3\n\nZoom 9\nZoom 2\nZoom 40\n#x\n");
    EXPECT_EQ(s.zoom, 2);
    EXPECT_EQ(ReadText("ProfileWidth abc\n").profWidth, d.profWidth);
}

// 250.5 and 7.5 are not integers, so the defaults 250 and 5 stay. nan and abc leave the limit at
// 0.1.
TEST(SettingsFile, DecimalValuesOfIntegerKeysAreIgnored) {
    EXPECT_DOUBLE_EQ(ReadText("FWHM(nm) 250.5\n").curFWHMnm, 250);
    EXPECT_DOUBLE_EQ(ReadText("FWHM(nm) 400\n").curFWHMnm, 400);
    EXPECT_DOUBLE_EQ(ReadText("ScaleBarSize 7.5\n").scaleBarSize, 5);
    EXPECT_DOUBLE_EQ(ReadText("TrackingLimit nan\n").fitStep, 0.1);
    EXPECT_DOUBLE_EQ(ReadText("TrackingLimit abc\n").fitStep, 0.1);
}

// The changed values include the highest cluster threshold, 64999. Comparing texts checks every
// key at once.
TEST(SettingsFile, DefaultsWriteTheFourteenLinesAndReadBack) {
    pxset::Settings s;
    EXPECT_EQ(pxset::SettingsText(s), kDefaultsFile);
    s.fitStep = 0.0125;
    s.curFWHMnm = 312;
    s.scaleBarSize = 20;
    s.windLen = 4;
    s.clustThr = 64999;
    const pxset::Settings back = ReadText(pxset::SettingsText(s));
    EXPECT_EQ(pxset::SettingsText(back), pxset::SettingsText(s));
}

// ---- in the program ----

class SettingsReader : public Program {
protected:
    // Reads a file holding `text` through "Read Settings (INI)".
    void ReadThroughMenu(const std::string& text) {
        // Always the same path. Put replaces the file for every row, and the open dialog is
        // answered with it.
        const std::string p = pxtest::TmpPath("settings.ini");
        Put(p, text);
        Host().ExpectOpen(p);
        ASSERT_TRUE(px::test::ClickMenu(MainForm->ReadSettingsFile));
    }
};

// Each key gets four rows: just below its range, lowest, highest and just above. Keys run one
// after another on the same program, so values persist from one key to the next.
TEST_F(SettingsReader, EachKeyTakesItsRangeAndRewritesItsCaption) {
    Start();
    TMainForm& m = *MainForm;
    using Get = std::function<double()>;
    using Caption = std::function<String()>;
    struct Key {
        const char* key;
        const char* rows[4];   // just below, lowest, highest, just above the range
        Get value;
        Caption caption;      // null for a key without caption
        const char* before;   // caption text around the value
        const char* after;
    };
    // clang-format off
    const Key keys[] = {
        {"TrackingLimit", {"0.0049", "0.005", "0.5", "0.5001"}, [&] { return m.fitStep; },
         [&] { return SpotForm->SetFittingStep->Caption(); }, "Set Fitting Limit (", ")"},
        {"FWHM(nm)", {"9", "10", "250.5", "250"}, [&] { return m.curFWHMnm; },
         [&] { return SpotForm->SetFWHM->Caption(); }, "Set FWHM (", "nm)"},
        {"VelocityStep", {"0", "1", "100", "101"}, [&] { return m.velStep; },
         [&] { return m.SetVelocityStep->Caption(); }, "Set Velocity Step (", ")"},
        {"RunningBufSize", {"1", "2", "10", "11"}, [&] { return m.runningNum; },
         [&] { return m.RunningBufferSizeSet->Caption(); }, "Running Buf. Size=", ""},
        {"ProfileWidth", {"1", "2", "50", "51"}, [&] { return m.profWidth; },
         [&] { return m.ProfileWidth->Caption(); }, "Profile Width (", ")"},
        {"ScaleBarSize", {"1", "2", "99999", "100000"}, [&] { return m.scaleBarSize; }, nullptr, "", ""},
        {"PrintZoom", {"0", "1", "10", "11"}, [&] { return m.printZoom; },
         [&] { return m.SetPrintZoom->Caption(); }, "Print Zoom(", ")"},
        {"LocalBackgrRad", {"0", "1", "20", "21"}, [&] { return m.localBkgrRad; },
         [&] { return m.SetLocalBackgr->Caption(); }, "Local Backgr Rad=", ""},
        {"Zoom", {"0", "1", "30", "40"}, [&] { return m.zoom; }, [&] { return m.View->Caption(); }, "View (Z=", ")"},
        {"MaxTrackingJump", {"0", "1", "30", "31"}, [&] { return SpotForm->maxRad; }, nullptr, "", ""},
        {"MinTrackLength", {"4", "5", "9999", "10000"}, [&] { return SpotForm->minTrackLen; }, nullptr, "", ""},
        {"Q_threshold", {"1", "2", "999", "1000"}, [&] { return SpotForm->sensThr; }, nullptr, "", ""},
        {"ClusterThreshold", {"2", "3", "64999", "65000"}, [&] { return SpotForm->clustThr; }, nullptr, "", ""},
        {"DetectWindow", {"0", "1", "10", "11"}, [&] { return DetectForm->windLen; },
         [&] { return DetectForm->WindLen->Caption(); }, "Window=", "fr"},
    };
    // clang-format on
    for (const Key& k : keys) {
        // Taken before the rows, so the refused first row must leave exactly this value.
        const double start = k.value();
        // In force after each row: unchanged, lowest, highest, highest (FWHM: 10, 10, 250).
        const bool fwhm = String(k.key) == "FWHM(nm)";
        // FWHM rows are 9, 10, 250.5, 250. The 250.5 is not an integer and is ignored, so 10
        // remains until 250 is read.
        const double expected[4] = {start, StrToFloat(k.rows[1]), fwhm ? 10.0 : StrToFloat(k.rows[2]),
                                    fwhm ? 250.0 : StrToFloat(k.rows[2])};
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(String(k.key) + " " + k.rows[r]);
            ReadThroughMenu(String(k.key) + " " + k.rows[r] + "\n");
            EXPECT_DOUBLE_EQ(k.value(), expected[r]);
            if (k.caption) {
                // For example, "Running Buf. Size=" + "10" + "" gives "Running Buf. Size=10".
                EXPECT_EQ(k.caption(), k.before + FloatToStr(expected[r]) + k.after);
            }
        }
    }
    // Both windows' captions of the fitting limit and FWHM; the tracking window's labels refreshed.
    EXPECT_EQ(m.SetStep->Caption(), "Set Fitting Limit (0.5)");
    EXPECT_EQ(m.SetFWHM->Caption(), "Set FWHM (250nm)");
    EXPECT_EQ(SpotForm->MaxRadius->Caption(), "Max.(R)adius=30 pix");
    EXPECT_EQ(SpotForm->ClustThr->Caption(), "(C)lastThr=64999 counts/pixel");
    EXPECT_FALSE(m.readDefault);
    // The read dialog: INI filter and "*.ini".
    const auto open = Host().LogOf(TScriptedHost::Kind::Open);
    EXPECT_EQ(m.OpenTXTdlg->FilterIndex, 2);
    EXPECT_EQ(open.at(0).fileName, pxtest::TmpPath("settings.ini"));
}

// Variant 1 starts with a different profile width, and its caption shows it from the start.
TEST_F(SettingsReader, CaptionsShowTheValuesInForceFromTheStart) {
    Start();
    EXPECT_EQ(MainForm->SetPrintZoom->Caption(), "Print Zoom (3)");
    EXPECT_EQ(MainForm->ProfileWidth->Caption(), "Profile Width (1)");
    DestroyPixolanForms();
    Start({}, 1);
    EXPECT_EQ(MainForm->ProfileWidth->Caption(), "Profile Width (3)");
}

TEST_F(SettingsReader, MenuReadReportsAMissingFileAndACancelDoesNothing) {
    Start();
    Host().ExpectOpenCancel();
    ASSERT_TRUE(px::test::ClickMenu(MainForm->ReadSettingsFile));
    const auto first = Host().LogOf(TScriptedHost::Kind::Open);
    ASSERT_EQ(first.size(), 1u);
    // A cancelled dialog offered "*.ini" as its initial name.
    EXPECT_EQ(first[0].fileName, "*.ini");
    Host().ExpectOpen(pxtest::TmpPath("no-such.ini")).ExpectMessage("Can not open file");
    ASSERT_TRUE(px::test::ClickMenu(MainForm->ReadSettingsFile));
    EXPECT_EQ(Messages(), std::vector<String>{"Can not open file"});
    // A pipe is no settings file: refused at once instead of waiting for a writer.
    const std::string fifo = pxtest::TmpPath("pipe.ini");
    // Removed first, so mkfifo does not fail on a pipe left from an earlier run.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Host().ExpectOpen(fifo).ExpectMessage("Can not open file");
    ASSERT_TRUE(px::test::ClickMenu(MainForm->ReadSettingsFile));
    EXPECT_FALSE(MainForm->readDefault);
}

// Pixolan.ini is the one file in a fresh folder, with a CR LF line and a last line lacking its
// line feed.
TEST_F(SettingsReader, StartUpReadsPixolanIniOfTheWorkingFolderWithoutADialog) {
    const std::filesystem::path dir = std::filesystem::path(PX_TEST_TMP) / "startup-ini";
    std::filesystem::create_directories(dir);
    Put((dir / "Pixolan.ini").string(), "Zoom 3\r\nQ_threshold 2\nDetectWindow 6\nTrackingLimit 0.2");
    const auto cwd = std::filesystem::current_path();
    // The working folder is changed before Start and restored right after the start-up work.
    // EXPECT checks follow, so the restore also runs when they fail.
    std::filesystem::current_path(dir);
    Start();
    Host().ExpectOpenCancel();   // the record dialog only
    // The start-up reading of Pixolan.ini happens within these 250 ms of test time, before the
    // checks below.
    px::test::AdvanceTime(250);
    std::filesystem::current_path(cwd);
    // The only open dialog is the record one; the settings were read without asking.
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open).size(), 1u);
    EXPECT_EQ(MainForm->zoom, 3);
    EXPECT_EQ(MainForm->View->Caption(), "View (Z=3)");
    EXPECT_EQ(SpotForm->sensThr, 2);
    EXPECT_EQ(SpotForm->SensThr->Caption(), "(Q)-Thresh=2");
    EXPECT_EQ(DetectForm->windLen, 6);
    // The TrackingLimit line lacks its line feed, so the limit stays at 0.1.
    EXPECT_DOUBLE_EQ(MainForm->fitStep, 0.1);   // last line without line feed
    EXPECT_FALSE(MainForm->readDefault);
}

class SettingsWriter : public Program {};

TEST_F(SettingsWriter, DefaultsAreWrittenLineByLineAndReadBack) {
    Start();
    const std::string p = pxtest::TmpPath("written.ini");
    // Removed first, so the exists check after the cancel means something.
    std::filesystem::remove(p);
    Host().ExpectSaveCancel();
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveSettings));
    EXPECT_FALSE(std::filesystem::exists(p));
    Host().ExpectSave(p);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveSettings));
    EXPECT_EQ(Slurp(p), kDefaultsFile);
    const auto save = Host().LogOf(TScriptedHost::Kind::Save);
    // at(1) is the second save dialog; the first was cancelled.
    EXPECT_EQ(save.at(1).filter, "INI file|*.ini");

    // Changed settings of all three windows go out and come back.
    MainForm->fitStep = 0.02;
    MainForm->runningNum = 7;
    SpotForm->minTrackLen = 44;
    DetectForm->windLen = 2;
    Host().ExpectSave(p);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveSettings));
    // Back to the defaults before reading, so the read alone must restore the saved values.
    MainForm->fitStep = 0.1;
    MainForm->runningNum = 3;
    SpotForm->minTrackLen = 20;
    DetectForm->windLen = 10;
    Host().ExpectOpen(p);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->ReadSettingsFile));
    EXPECT_DOUBLE_EQ(MainForm->fitStep, 0.02);
    EXPECT_EQ(MainForm->runningNum, 7);
    EXPECT_EQ(SpotForm->minTrackLen, 44);
    EXPECT_EQ(DetectForm->windLen, 2);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SettingsWriter, AFailedSaveSaysSoAndKeepsThePreviousFile) {
    Start();
    const std::string p = pxtest::TmpPath("kept.ini");
    Put(p, "Zoom 2\n");
    // A path in a folder that does not exist gives the open error.
    Host().ExpectSave(pxtest::TmpPath("no-folder/x.ini")).ExpectMessage("Can not Open File for Writing");
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveSettings));

    // A full disk: every write beyond 16 bytes fails.
    std::signal(SIGXFSZ, SIG_IGN);
    // The old limit is saved so it can be restored right after the click.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16;
    // With SIGXFSZ ignored, a write past 16 bytes returns an error instead of ending the process.
    // The defaults text is longer than 16 bytes.
    setrlimit(RLIMIT_FSIZE, &small);
    Host().ExpectSave(p).ExpectMessage("Can not write the settings file");
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveSettings));
    setrlimit(RLIMIT_FSIZE, &old);
    // The failed write left the earlier content, and each of the two failures gave one message.
    EXPECT_EQ(Slurp(p), "Zoom 2\n");
    EXPECT_EQ(Messages().size(), 2u);
}

}   // namespace
