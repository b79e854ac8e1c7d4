// The tracking window's PXI track file: both layouts byte for byte, read-backs, the refusals that keep
// the table, the reader's limits and mends, the selected-only option, the MSD-dT table and write
// failures that keep an earlier file.

#include <cmath>
#include <cstring>
#include <filesystem>

#include "PixolanTestSupport.h"
#include "PxiFile.h"
#include "TestDisk.h"
#include "spot.h"
#include "synth/PxvSynth.h"

using pxtest::Program;

namespace {

// Little-endian words of a hand-made PXI file.
struct Bytes {
    std::vector<std::uint8_t> b;
    // Copies the int's bit pattern into an unsigned word and emits it through W, so -1 becomes FF
    // FF FF FF.
    Bytes& I(std::int32_t v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return W(u);
    }
    // Emits the float's own IEEE bit pattern, not a conversion to an integer, so F(3) and I(3)
    // give different bytes.
    Bytes& F(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return W(u);
    }
    // Lowest byte first: I(2022), 0x7E6, appends E6 07 00 00.
    Bytes& W(std::uint32_t u) {
        for (int k = 0; k < 4; ++k) b.push_back(std::uint8_t(u >> (8 * k)));
        return *this;
    }
    Bytes& Fs(const std::vector<float>& v) {
        for (float x : v) F(x);
        return *this;
    }
};

// Frame count of the record in every SpotPxi test; per-frame arrays, the reader's limit checks and
// the mended tail of `time` all span frames 0 to 11.
constexpr int kFrames = 12;

class SpotPxi : public Program {
protected:
    // maxFrNum is set before AllocBuf so the per-frame arrays it allocates, checked by the assert,
    // cover kFrames frames; with AutoAnswerMessages off every message box must be announced to
    // Host() beforehand.
    void SetUp() override {
        Start();
        MainForm->maxFrNum = kFrames;
        SpotForm->AllocBuf();
        ASSERT_TRUE(SpotForm->FrameArraysHeld());
        MainForm->dT = 0.0301;
        Host().AutoAnswerMessages = false;
    }
    // Track k of the table: closed and good, frames first .. first+len-1, column values from seed.
    SPOT& Put(int k, int first, int len, int x, int y, float seed) {
        // Fills only the frames first to first+len-1; other frames keep whatever the slot held,
        // which the read-back tests rely on to see clearing.
        SPOT& s = SpotForm->mSpot[k];
        s.closed = s.good = true;
        s.first = first;
        s.len = len;
        s.x = x;
        s.y = y;
        // For Put(1, 2, 3, 5, 7, 100): spInt[2..4] = 100,101,102, redInt 150..152, cX
        // 10,10.25,10.5, cY 10,9.5,9.
        for (int i = 0; i < len; ++i) {
            s.spInt[first + i] = seed + i;
            s.redInt[first + i] = seed + 50 + i;
            s.cX[first + i] = seed / 10 + 0.25f * i;
            s.cY[first + i] = seed / 10 - 0.5f * i;
        }
        // The table count only grows, so filling slot 3 after slot 1 leaves mSpotNum at 4.
        SpotForm->mSpotNum = std::max(SpotForm->mSpotNum, k + 1);
        return s;
    }
    // Two tracks to write between a track that is not closed and one that is not good.
    void TwoTracks() {
        // Slots 0 and 2 fail the closed or good test, so only slots 1 and 3 may appear in any
        // written file, in that order.
        Put(0, 1, 3, 0, 0, 10).closed = false;
        Put(1, 2, 3, 5, 7, 100);
        Put(2, 4, 2, 1, 1, 20).good = false;
        Put(3, 0, 2, 9, 3, 200);
    }
    // The slice of a per-frame column that the track covers, in frame order.
    std::vector<float> Col(const SPOT& s, float* a) { return std::vector<float>(a + s.first, a + s.first + s.len); }
    std::vector<float> Times(int first, int len) {
        return std::vector<float>(SpotForm->time + first, SpotForm->time + first + len);
    }
    // Each 2022 record is tag, point count, first frame and a zero word, then the times and the
    // intensity, cX and cY columns; slot 1 gives 16 + 4·3·4 = 64 bytes and slot 3 gives 48.
    Bytes Expected2022() {
        const SPOT &a = SpotForm->mSpot[1], &b = SpotForm->mSpot[3];
        Bytes e;
        e.I(2022).I(3).I(2).I(0).Fs(Times(2, 3)).Fs(Col(a, a.spInt)).Fs(Col(a, a.cX)).Fs(Col(a, a.cY));
        e.I(2022).I(2).I(0).I(0).Fs(Times(0, 2)).Fs(Col(b, b.spInt)).Fs(Col(b, b.cX)).Fs(Col(b, b.cY));
        return e;
    }
    // The 2016 head repeats the tag, then dT, x, y, len and first all as floats, with no times;
    // `red` picks redInt instead of spInt as the intensity column.
    Bytes Expected2016(bool red) {
        const SPOT &a = SpotForm->mSpot[1], &b = SpotForm->mSpot[3];
        const float dT = float(MainForm->dT);
        Bytes e;
        e.I(2016)
            .I(2016)
            .F(dT)
            .F(5)
            .F(7)
            .F(3)
            .F(2)
            .Fs(Col(a, red ? a.redInt : a.spInt))
            .Fs(Col(a, a.cX))
            .Fs(Col(a, a.cY));
        e.I(2016)
            .I(2016)
            .F(dT)
            .F(9)
            .F(3)
            .F(2)
            .F(0)
            .Fs(Col(b, red ? b.redInt : b.spInt))
            .Fs(Col(b, b.cX))
            .Fs(Col(b, b.cY));
        return e;
    }
    // The answer for the save dialog is queued first because the click opens the dialog at once.
    void Save(const std::string& path) {
        Host().ExpectSave(path);
        SpotForm->SavePXIfileClick(nullptr);
    }
    // Reads path through the open dialog; `message`: the message box expected.
    void Read(const std::string& path, const String& message = "") {
        // An empty `message` queues no message box, so a read that shows one fails the test.
        Host().ExpectOpen(path);
        if (!message.empty()) Host().ExpectMessage(message);
        SpotForm->ReadPXIfileClick(nullptr);
    }
    // The track table as the tests compare it.
    struct Snapshot {
        int count, closedCount, first1, len1;
        float cx1;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Snap() {
        const SPOT& s = SpotForm->mSpot[1];
        int closed = 0;
        // Counts closed slots below mSpotNum, so the unclosed slot 0 keeps TwoTracks' count at 3.
        for (int k = 0; k < SpotForm->mSpotNum; ++k) closed += SpotForm->mSpot[k].closed;
        return {SpotForm->mSpotNum, closed, s.first, s.len, s.cX[3]};
    }
};

TEST_F(SpotPxi, WritesTheClosedGoodTracksInBothLayoutsByteForByte) {
    TwoTracks();
    const std::string p22 = pxtest::TmpPath("two22.pxi"), p16 = pxtest::TmpPath("two16.pxi"),
                      pRed = pxtest::TmpPath("two16red.pxi");
    Save(p22);
    EXPECT_EQ(pxtest::ReadBytes(p22), Expected2022().b);
    // The click toggles the option; the second click below turns it off again.
    SpotForm->OldPXIformatClick(nullptr);
    EXPECT_TRUE(SpotForm->OldPXIformat->Checked);
    Save(p16);
    EXPECT_EQ(pxtest::ReadBytes(p16), Expected2016(false).b);
    // The red writer: 2016 whatever the option says, red intensities, no MSD-dT table.
    SpotForm->OldPXIformatClick(nullptr);
    // Turns the MSD-dT table on, so the missing .csv beside the red file shows that the red writer
    // ignores it.
    SpotForm->SaveMSDdTasCSVClick(nullptr);
    Host().ExpectSave(pRed);
    SpotForm->SaveRedIntClick(nullptr);
    EXPECT_EQ(pxtest::ReadBytes(pRed), Expected2016(true).b);
    EXPECT_FALSE(std::filesystem::exists(pxtest::TmpPath("two16red.csv")));
    EXPECT_TRUE(SpotForm->lastPxiWriteOk);
}

TEST_F(SpotPxi, CancelledSaveWritesNothingAndTheBatchWritesWithoutADialog) {
    TwoTracks();
    const std::string p = pxtest::TmpPath("batch.pxi");
    // Removed first so the existence check after the cancel proves nothing was written.
    std::filesystem::remove(p);
    Host().ExpectSaveCancel();
    SpotForm->SavePXIfileClick(nullptr);
    EXPECT_FALSE(std::filesystem::exists(p));
    // In batch mode the path is taken from SaveDataDlg->FileName and no dialog answer is queued.
    MainForm->doManyFiles = true;
    SpotForm->SaveDataDlg->FileName = p;
    SpotForm->SavePXIfileClick(nullptr);
    EXPECT_EQ(pxtest::ReadBytes(p), Expected2022().b);
    EXPECT_TRUE(SpotForm->lastPxiWriteOk);
    // A folder that does not exist: the on-image message for 2 s, nothing written, the batch told.
    SpotForm->SaveDataDlg->FileName = pxtest::TmpPath("no_such_dir/batch.pxi");
    SpotForm->SavePXIfileClick(nullptr);
    // The on-image message is held by a 2000 ms sleep.
    EXPECT_EQ(Host().SleptMs(), 2000u);
    EXPECT_FALSE(SpotForm->lastPxiWriteOk);
}

TEST_F(SpotPxi, SelectedOnlyWithNoneSelectedWritesAnEmptyFileThatReadsAsOldFormat) {
    TwoTracks();
    // Turns the selected-only option on while no track is selected, so the writer emits a
    // zero-byte file.
    SpotForm->SelectedOnlyClick(nullptr);
    const std::string p = pxtest::TmpPath("none.pxi");
    Save(p);
    EXPECT_TRUE(std::filesystem::exists(p));
    EXPECT_EQ(std::filesystem::file_size(p), 0u);
    const Snapshot before = Snap();
    // A path that cannot be opened leaves the table as it was and, with no message queued, proves
    // no box appears.
    Read(pxtest::TmpPath("missing.pxi"));   // cannot be opened: nothing happens, no message
    EXPECT_EQ(Snap(), before);
    Read(p, "OLD format => use older Pixolan to read. Aborting");
    EXPECT_EQ(Snap(), before);
    SpotForm->mSpot[3].selected = true;
    Save(p);
    // Only slot 3 is written: a 16-byte head plus four columns of two floats, 16 + 16·2 = 48
    // bytes.
    EXPECT_EQ(pxtest::ReadBytes(p).size(), 16u + 16u * 2);
    EXPECT_EQ(Snap(), before);
}

TEST_F(SpotPxi, ReadBack2016GivesPositionsHeadsAndColumnsAndMendsTheTable) {
    TwoTracks();
    SpotForm->OldPXIformatClick(nullptr);
    const std::string p = pxtest::TmpPath("back16.pxi");
    Save(p);
    // Copies taken before the read, since reading overwrites slots 0 and 1.
    const SPOT a = SpotForm->mSpot[1], b = SpotForm->mSpot[3];
    const std::vector<float> aX = Col(a, a.cX), bI = Col(b, b.spInt), bY = Col(b, b.cY);
    // What the slots held before: red intensities and a selection.
    SpotForm->mSpot[0].selected = true;
    std::fill_n(SpotForm->mSpot[0].redInt, kFrames, 7.0f);
    SpotForm->Tracking->Enabled = true;
    // Lets any message box the read shows be answered without queuing it.
    Host().AutoAnswerMessages = true;
    Read(p);
    TSpotForm& s = *SpotForm;
    ASSERT_EQ(s.mSpotNum, 2);
    EXPECT_EQ(s.numOFspots, s.mSpotNum);
    EXPECT_EQ(s.numOfClosed, 2);
    EXPECT_EQ(s.mSpot[0].x, 5);
    EXPECT_EQ(s.mSpot[0].y, 7);
    EXPECT_EQ(s.mSpot[0].first, 2);
    EXPECT_EQ(s.mSpot[0].len, 3);
    EXPECT_EQ(Col(s.mSpot[0], s.mSpot[0].cX), aX);
    EXPECT_EQ(s.mSpot[1].x, 9);
    EXPECT_EQ(s.mSpot[1].y, 3);
    EXPECT_EQ(Col(s.mSpot[1], s.mSpot[1].spInt), bI);
    EXPECT_EQ(Col(s.mSpot[1], s.mSpot[1].cY), bY);
    // Slot 1 now holds the track of frames 0 and 1, so frame 5 comes from clearing, not from
    // TwoTracks' data.
    EXPECT_FLOAT_EQ(s.mSpot[1].spInt[5], 0.0f);                                     // cleared outside the track
    EXPECT_TRUE(s.mSpot[0].selected);                                               // the selection survives a read
    for (int f = 0; f < kFrames; ++f) EXPECT_EQ(s.mSpot[0].redInt[f], 0.0f) << f;   // no stale red
    EXPECT_FALSE(s.mSpot[2].closed);
    EXPECT_TRUE(s.tracksReady);
    EXPECT_TRUE(s.showDlat);
    EXPECT_FALSE(s.Tracking->Enabled);
    EXPECT_TRUE(s.SavePXIfile->Enabled && s.SaveXYInt->Enabled && s.LinkTracks->Enabled && s.LinkTracksL->Enabled);
    // After a read the main window's last index and time point at the record's last frame, index
    // 11.
    EXPECT_EQ(MainForm->lastValInd, kFrames - 1);
    EXPECT_FLOAT_EQ(float(MainForm->Ftime), s.time[kFrames - 1]);
}

TEST_F(SpotPxi, ReadBack2022TakesTimesFromTheRecordAndReadsLaterTagsAsTheFirst) {
    Bytes f;
    // Two points from frame 3; the fourth head word 8 and the times 99, 98 do not reach the table.
    f.I(2022).I(2).I(3).I(8).Fs({99, 98}).Fs({1, 2}).Fs({0.5f, 0.6f}).Fs({0.7f, 0.8f});
    // A later record's tag is not checked again, so 2016 here is parsed with the 2022 layout.
    f.I(2016).I(1).I(0).I(0).Fs({97}).Fs({3}).Fs({1.5f}).Fs({1.7f});   // read as 2022
    // A zero-point record is still a track: len 0, first 11.
    f.I(2022).I(0).I(11).I(0);                                         // no points
    const std::string p = pxtest::TmpPath("back22.pxi");
    pxtest::WriteBytes(p, f.b);
    Put(0, 0, 4, 3, 3, 1);
    Host().AutoAnswerMessages = true;
    Read(p);
    TSpotForm& s = *SpotForm;
    ASSERT_EQ(s.mSpotNum, 3);
    EXPECT_EQ(s.mSpot[0].first, 3);
    EXPECT_EQ(s.mSpot[0].x, 0);   // 2022 has no position in pixels
    // The second point lands on frame 4, first + 1.
    EXPECT_FLOAT_EQ(s.mSpot[0].spInt[4], 2.0f);
    EXPECT_FLOAT_EQ(s.mSpot[0].cY[3], 0.7f);
    EXPECT_FLOAT_EQ(s.mSpot[1].cX[0], 1.5f);
    EXPECT_EQ(s.mSpot[2].len, 0);
    EXPECT_EQ(s.mSpot[2].first, 11);
    EXPECT_FLOAT_EQ(s.time[3], 0.09f);   // the file's times are not taken
}

// Worked cases: 4.9996 + 0.001 → 5, 2.998 → 2.999 → 2, 2.9996 → 3.0006 → 3, 6.998 → 6.999 → 6, so
// x = 5, y = 2, len = 3, first = 6.
TEST_F(SpotPxi, HeadFloatsAreWholeNumbersFromValuePlusAThousandth) {
    Bytes f;
    // The second word is zero rather than a repeated tag, and the reader accepts it.
    f.I(2016).W(0).F(0).F(4.9996f).F(2.998f).F(2.9996f).F(6.998f).Fs({1, 2, 3}).Fs({4, 5, 6}).Fs({7, 8, 9});
    f.I(2016).I(2016).F(0).F(0).F(0).F(0).F(1);   // no points
    const std::string p = pxtest::TmpPath("heads16.pxi");
    pxtest::WriteBytes(p, f.b);
    Host().AutoAnswerMessages = true;
    Read(p);
    TSpotForm& s = *SpotForm;
    ASSERT_EQ(s.mSpotNum, 2);
    EXPECT_EQ(s.mSpot[0].x, 5);
    EXPECT_EQ(s.mSpot[0].y, 2);
    EXPECT_EQ(s.mSpot[0].len, 3);
    EXPECT_EQ(s.mSpot[0].first, 6);
    // Three points on frames 6 to 8; cY's third value 9 sits at frame 8.
    EXPECT_FLOAT_EQ(s.mSpot[0].cY[8], 9.0f);
    EXPECT_EQ(s.mSpot[1].len, 0);
    EXPECT_EQ(s.mSpot[1].first, 1);
}

TEST_F(SpotPxi, RefusedFilesKeepTheTableCountsAndMenus) {
    // Frame 10: a three-point track starting there would need frames 10 to 12, one past the last.
    const int kLast = kFrames - 2;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
        const char* caption;   // window caption set by the refusal, or null
    };
    Bytes good;
    // A valid one-point record leads the bad one, so a refusal after a good track must still roll
    // back the whole table; the captions name record 1.
    good.I(2022).I(1).I(0).I(0).Fs({0}).Fs({1}).Fs({2}).Fs({3});
    auto with = [&](Bytes tail) {
        Bytes b = good;
        b.b.insert(b.b.end(), tail.b.begin(), tail.b.end());
        return b;
    };
    const char* old = "OLD format => use older Pixolan to read. Aborting";
    const char* timing = "ERROR track timing is outside record length - ABORT";
    std::vector<Case> cases;
    cases.push_back({"unknown.pxi", Bytes().I(2017).I(0), old, nullptr});
    cases.push_back({"beyond.pxi", with(Bytes().I(2022).I(3).I(kLast).I(0).Fs(std::vector<float>(12, 1))), timing,
                     "1  first=10 len=3"});
    cases.push_back({"negLen.pxi", with(Bytes().I(2022).I(-1).I(0).I(0)), timing, "1  first=0 len=-1"});
    cases.push_back(
        {"negFirst.pxi", with(Bytes().I(2022).I(1).I(-4).I(0).Fs({1, 2, 3, 4})), timing, "1  first=-4 len=1"});
    cases.push_back({"nanLen16.pxi", Bytes().I(2016).I(2016).F(0).F(0).F(0).F(std::nanf("")).F(0), timing, nullptr});
    // NaN position and a length of 1e30 must be refused rather than turned into integers.
    cases.push_back({"nanHead16.pxi", Bytes().I(2016).I(2016).F(std::nanf("")).F(std::nanf("")).F(0).F(1e30f).F(0),
                     timing, nullptr});
    TwoTracks();
    SpotForm->Tracking->Enabled = true;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = pxtest::TmpPath(c.name);
        pxtest::WriteBytes(p, c.bytes.b);
        SpotForm->Caption = "before";
        const Snapshot before = Snap();
        Read(p, c.message);
        EXPECT_EQ(Snap(), before);
        // Every queued dialog answer and message was consumed by the read.
        EXPECT_EQ(Host().Pending(), 0u);
        EXPECT_FALSE(SpotForm->SaveXYInt->Enabled);
        EXPECT_TRUE(SpotForm->Tracking->Enabled);
        if (c.caption) {
            EXPECT_EQ(String(SpotForm->Caption), c.caption);
        }
        // Compares pointers, not text; it holds because each timing case stores the `timing`
        // pointer itself.
        if (c.message == timing) {
            EXPECT_NE(String(SpotForm->Caption), "before");
        }
    }
}

TEST_F(SpotPxi, ACutTailIsDroppedAndTooManyTracksAreTruncated) {
    Bytes f;
    f.I(2022).I(2).I(0).I(0).Fs({0, 0}).Fs({1, 2}).Fs({3, 4}).Fs({5, 6});
    // Claims three points but holds three times and one intensity, so the record is dropped and
    // one track remains.
    f.I(2022).I(3).I(0).I(0).Fs({0, 0, 0}).Fs({1});   // cut short
    const std::string p = pxtest::TmpPath("cut.pxi");
    pxtest::WriteBytes(p, f.b);
    Host().AutoAnswerMessages = true;
    Read(p);
    EXPECT_EQ(SpotForm->mSpotNum, 1);
    EXPECT_FLOAT_EQ(SpotForm->mSpot[0].cY[1], 6.0f);
    // A hostile length with nothing behind it is a cut record too.
    Bytes huge;
    // A point count of 2147483647 with one float behind it must be dropped like any cut record,
    // not used to size a read.
    huge.I(2022).I(1).I(0).I(0).Fs({0}).Fs({1}).Fs({2}).Fs({3}).I(2022).I(0x7fffffff).I(0).I(0).Fs({1});
    pxtest::WriteBytes(p, huge.b);
    Read(p);
    EXPECT_EQ(SpotForm->mSpotNum, 1);
    EXPECT_FLOAT_EQ(SpotForm->mSpot[0].cY[0], 3.0f);

    Bytes many;
    // 10001 empty records, one over the 10000-track limit; record k starts at frame k % 12.
    for (int k = 0; k < 10001; ++k) many.I(2022).I(0).I(k % kFrames).I(0);
    pxtest::WriteBytes(p, many.b);
    Host().AutoAnswerMessages = false;
    Read(p, "Too many tracks. Data truncated");
    EXPECT_EQ(SpotForm->mSpotNum, 10000);
    // The last kept record is index 9999, first = 9999 % 12 = 3.
    EXPECT_EQ(SpotForm->mSpot[9999].first, 9999 % kFrames);
}

TEST_F(SpotPxi, MsdTableBesideThePxiFileHasItsNameAndRows) {
    TwoTracks();
    SpotForm->SaveMSDdTasCSVClick(nullptr);
    TSpotForm& s = *SpotForm;
    // With MSDlen 4 the table has rows for lags 1 to 3, lag i giving dTime·i and avMSD[i]:
    // 0.0301·2 shows as 0.06.
    s.MSDlen = 4;
    s.dTime = 0.0301;
    s.avMSD[1] = 0.012345f;
    s.avMSD[2] = 0.02f;
    s.avMSD[3] = 1.00006f;
    Save(pxtest::TmpPath("msd.pxi"));
    auto text = [](const std::string& path) {
        const auto b = pxtest::ReadBytes(path);
        return String(b.begin(), b.end());
    };
    // The table is named after the PXI file with its extension swapped for .csv.
    EXPECT_EQ(text(pxtest::TmpPath("msd.csv")), "dT,MSD\n0.03,0.0123\n0.06,0.02\n0.09,1.0001\n");
    // MSDlen 0 or 1 leaves only the header; a name without an extension gets .csv appended.
    for (int len : {0, 1}) {
        s.MSDlen = len;
        const std::filesystem::path dir = pxtest::TmpPath("msd.dir");
        std::filesystem::create_directories(dir);
        Save((dir / "noext").string());
        EXPECT_EQ(text((dir / "noext.csv").string()), "dT,MSD\n");
    }
}

TEST_F(SpotPxi, TheMsdTableFollowsALinkAndADeviceNodeIsRefused) {
    namespace fs = std::filesystem;
    TwoTracks();
    SpotForm->SaveMSDdTasCSVClick(nullptr);
    SpotForm->MSDlen = 2;
    SpotForm->dTime = 0.5;
    SpotForm->avMSD[1] = 0.25f;
    const std::string shared = pxtest::TmpPath("msd_shared"), link = pxtest::TmpPath("msd_link.csv");
    fs::remove_all(shared);
    fs::create_directories(shared);
    fs::remove(link);
    // The .csv path is a link into another folder; the table must land in the link's target while
    // the link itself stays.
    fs::create_symlink(shared + "/table.csv", link);
    Save(pxtest::TmpPath("msd_link.pxi"));
    EXPECT_TRUE(SpotForm->lastPxiWriteOk);
    EXPECT_TRUE(fs::is_symlink(link));
    const auto b = pxtest::ReadBytes(shared + "/table.csv");
    EXPECT_EQ(String(b.begin(), b.end()), "dT,MSD\n0.5,0.25\n");

    if (!fs::is_character_file("/dev/null")) GTEST_SKIP() << "no /dev/null";
    fs::remove(link);
    // Pointing the link at a character device makes the write report "File Writing Error" instead
    // of writing through.
    fs::create_symlink("/dev/null", link);
    Host().ExpectSave(pxtest::TmpPath("msd_link.pxi")).ExpectMessage("File Writing Error");
    SpotForm->SavePXIfileClick(nullptr);
    EXPECT_FALSE(SpotForm->lastPxiWriteOk);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(SpotPxi, AFailedWriteShowsTheErrorAndKeepsTheEarlierFile) {
    TwoTracks();
    const std::string p = pxtest::TmpPath("full.pxi");
    Save(p);
    const auto earlier = pxtest::ReadBytes(p);
    // Enough points that the file cannot fit under a 4 kB file size limit.
    for (int k = 10; k < 400; ++k) Put(k, 0, kFrames, 1, 1, float(k));
    Host().ExpectSave(p);
    Host().ExpectMessage("File Writing Error");
    {
        // The limit applies only inside this block, so later file checks run without it.
        px::test::FileSizeLimit full(4096);
        SpotForm->SavePXIfileClick(nullptr);
    }
    EXPECT_FALSE(SpotForm->lastPxiWriteOk);
    EXPECT_EQ(pxtest::ReadBytes(p), earlier);
    // No file named full.pxi.<something> may be left in the folder after the failed write.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(p).parent_path()))
        EXPECT_EQ(e.path().filename().string().find("full.pxi."), std::string::npos) << e.path();
}

// ---- the whole road: a generated record, Detect, Tracking, save, read back ----

// One written track with its measures, as the table holds it.
struct TrackRow {
    int first, len, x, y;
    std::vector<float> spInt, cX, cY;
    float Dlat, MSD0, averVel, greenInt;
    bool operator==(const TrackRow&) const = default;
};

// Rows for each good closed track in slot order; withPixels false zeroes x and y to match what a
// 2022 read gives.
std::vector<TrackRow> GoodClosedTracks(bool withPixels) {
    const TSpotForm& s = *SpotForm;
    std::vector<TrackRow> out;
    for (int i = 0; i < s.mSpotNum; ++i) {
        const SPOT& t = s.mSpot[i];
        if (!t.closed || !t.good) continue;
        // Slices only the track's frames, so values outside the track do not take part in
        // comparisons.
        auto col = [&](const float* a) { return std::vector<float>(a + t.first, a + t.first + t.len); };
        out.push_back({t.first, t.len, withPixels ? t.x : 0, withPixels ? t.y : 0, col(t.spInt), col(t.cX), col(t.cY),
                       t.Dlat, t.MSD0, t.averVel, t.greenInt});
    }
    return out;
}

class SpotRoad : public Program {};

TEST_F(SpotRoad, DetectTrackSaveAndReadBackGiveTheSameTracksAndMeasures) {
    pxvsynth::Options o;
    o.width = 128;
    o.height = 112;
    o.frames = 30;
    o.spots = 8;
    o.fwhmNm = 250;
    o.nmPerPixel = 100;
    o.backgroundCounts = 100;
    o.peakCounts = 3000;
    o.diffusionUm2PerS = 0.02;
    o.seed = 5;
    Start();
    const std::string rec = pxtest::TmpPath("road.pxv");
    ASSERT_EQ(pxvsynth::WriteRecordFile(rec, pxvsynth::Generate(o)), pxv::Status::Ok);
    OpenNamed(rec);
    ASSERT_TRUE(MainForm->fileLoaded);
    MainForm->OpenTimer->Enabled = false;
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Spoting));
    TSpotForm& s = *SpotForm;
    // Only tracks at least 20 of the 30 frames long are kept.
    s.minTrackLen = 20;
    s.clustThr = 100000;   // the generated spots are bright
    ASSERT_TRUE(px::test::ClickMenu(s.Detect));
    ASSERT_TRUE(px::test::ClickMenu(s.Tracking));
    ASSERT_TRUE(s.tracksReady);
    const std::vector<TrackRow> tracked = GoodClosedTracks(true);
    // At least three tracks are needed for the comparison to mean something, and a positive Dlat
    // shows the measures were computed.
    ASSERT_GE(tracked.size(), 3u);
    EXPECT_GT(tracked[0].Dlat, 0.0f);

    for (bool old : {true, false}) {   // 2016 first: a 2022 read leaves no pixel position to write
        SCOPED_TRACE(old ? "2016" : "2022");
        // Sets the option directly, not by a click, so the loop picks each layout without
        // depending on its previous state.
        s.OldPXIformat->Checked = old;
        const std::string path = pxtest::TmpPath(old ? "road16.pxi" : "road22.pxi");
        Host().ExpectSave(path);
        ASSERT_TRUE(px::test::ClickMenu(s.SaveXYInt));
        Host().ExpectOpen(path);
        ASSERT_TRUE(px::test::ClickMenu(s.ReadPXIfile));
        EXPECT_EQ(s.mSpotNum, int(tracked.size()));
        std::vector<TrackRow> want = tracked;
        // The 2022 layout carries no pixel position, so after its read x and y are expected to be
        // 0.
        if (!old)
            for (TrackRow& r : want) r.x = r.y = 0;
        EXPECT_EQ(GoodClosedTracks(true), want);
    }
}

}   // namespace
