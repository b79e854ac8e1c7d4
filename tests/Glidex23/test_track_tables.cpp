// Per-track tables: mean intensity per Dlat class, mean Dlat per track length, the MSD curve of every
// good track and the longest stops, through the menu commands and the scripted host.
#include "GlidexFiles.h"
#include "Program.h"
#include "ScriptedHost.h"
#include "TestDisk.h"
#include "TestDriver.h"
#include "main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace glidextest;

class GlidexTables : public GlidexWindow {
protected:
    SPOT& Add(float Dlat, float intens, int len = 20, bool selected = true) {
        SPOT& t = f->spot[f->objNum++];
        t.good = true;
        t.selected = selected;
        t.Dlat = Dlat;
        t.intens = intens;
        t.len = len;
        t.AllocatePoints(len);
        return t;
    }
    std::string Save(TMenuItem* item) {
        const std::string path = dir + "/t" + std::to_string(saves++) + ".txt";
        px::test::Host().ExpectSave(path);
        EXPECT_TRUE(px::test::ClickMenu(item));
        return ReadText(path);
    }

    int saves = 0;
};

TEST_F(GlidexTables, IntensityPerDlatClass) {
    f->DlatBin = 0.01;
    for (float i : {10.f, 20.f, 30.f, 40.f}) Add(0.005f, i);
    Add(-0.005f, 50);                               // between -DlatBin and 0: class 0
    Add(0.001f, 1000, 20, false);                   // not selected
    for (int k = 0; k < 4; ++k) Add(0.035f, 70);    // 4 tracks: left out
    for (int k = 0; k < 5; ++k) Add(0.075f, 100);   // 5 tracks, the highest class
    Add(-0.0101f, 1000);                            // below -DlatBin: no class
    Add(2.5f, 1000);                                // class 250: no class
    EXPECT_EQ(Save(f->SaveDlatVersInt), "0\t30\t14.14\t5\n0.07\t100\t0\t5\n");

    // The left graph on another analysis: nothing, no dialog.
    f->L_ShowDlat->Checked = false;
    f->L_ShowIntens->Checked = true;
    ASSERT_TRUE(px::test::ClickMenu(f->SaveDlatVersInt));
    ASSERT_TRUE(px::test::ClickMenu(f->SaveDlatVerLen));
}

TEST_F(GlidexTables, DlatPerTrackLength) {
    for (float d : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}) Add(d, 50, 11);
    for (int k = 0; k < 4; ++k) Add(0.2f, 50, 21);
    for (int k = 0; k < 5; ++k) Add(0.2f, 50, 201);   // longer than 200 points: no class
    for (int k = 0; k < 5; ++k) Add(0.25f, 50, 200);
    EXPECT_EQ(Save(f->SaveDlatVerLen), "10\t0.3\t0.141\t5\n199\t0.25\t0\t5\n");
}

TEST_F(GlidexTables, MsdOfEveryGoodTrack) {
    f->dTime = 0.03;
    SPOT& a = Add(0, 0, 600, false);   // good, not selected: written
    for (int p = 0; p < 600; ++p) a.Y[p] = 0.5f * float(p);
    SPOT& b = Add(0, 0, 100);
    for (int p = 0; p < 100; ++p) b.X[p] = float(p);
    Add(0, 0, 3);
    SPOT& d = Add(0, 0, 4);
    for (int p = 0; p < 4; ++p) d.X[p] = 0.043589f * float(p);   // MSD about 0.0019 µm²
    Add(0, 0, 50).good = false;
    const auto lines = Lines(Save(f->SaveMSDdT));
    ASSERT_EQ(lines.size(), 5u);
    const auto head = Cells(lines[0]);
    ASSERT_EQ(head.size(), 254u);
    EXPECT_EQ(head[0], "0.03");
    EXPECT_EQ(head[253], "7.62");
    const auto rowA = Cells(lines[1]);
    ASSERT_EQ(rowA.size(), 254u);
    EXPECT_EQ(rowA[0], "0.25");
    EXPECT_EQ(rowA[253], "16129");   // (254 · 0.5)²
    const auto rowB = Cells(lines[2]);
    ASSERT_EQ(rowB.size(), 49u);
    EXPECT_EQ(rowB[0], "1");
    EXPECT_EQ(rowB[48], "2401");
    EXPECT_EQ(lines[3], "");          // 3 points: an empty row
    EXPECT_EQ(lines[4], "0.001\t");   // truncated, not rounded
}

TEST_F(GlidexTables, LongestStops) {
    f->dTime = 0.03;
    SPOT& a = Add(0, 45.7f, 100, false);
    a.stopTime[0] = 12;
    a.stopTime[1] = 33;
    a.stopTime[2] = 15;
    a.X[0] = 3.9f;
    a.Y[0] = -2.5f;
    Add(0, 80, 50);   // no stop: no row
    Add(0, 20, 60).stopTime[0] = 30;
    px::test::Host().ExpectMessage("Select 'Stopping Spots' in 'Settings' first or do dual tracks");
    ASSERT_TRUE(px::test::ClickMenu(f->SaveStopTimes));
    f->dualsDone = true;   // after "Find Dual Tracks" the filter is not needed
    EXPECT_EQ(Save(f->SaveStopTimes),
              "\n"
              "0.99\t45\t0.0\t45\t33\t0.0\t0.0\t10.0\t10.0\t3\t-2\n"
              "0.899\t20\t0.0\t20\t30\t0.0\t0.0\t10.0\t10.0\t0\t0\n");
}

TEST_F(GlidexTables, FailedWritesSayFileWritingError) {
    for (int k = 0; k < 5; ++k) Add(0.001f, 50, 11).stopTime[0] = 3;
    f->dualsDone = true;
    for (TMenuItem* item : {f->SaveDlatVersInt, f->SaveDlatVerLen, f->SaveMSDdT, f->SaveStopTimes}) {
        px::test::Host().ExpectSave(dir + "/none/t.txt").ExpectMessage("File Writing Error");
        ASSERT_TRUE(px::test::ClickMenu(item));
        px::test::Host().ExpectSaveCancel();
        ASSERT_TRUE(px::test::ClickMenu(item));
    }
    px::test::FileSizeLimit disk(1000);   // the MSD heading alone is longer
    px::test::Host().ExpectSave(dir + "/full.txt").ExpectMessage("File Writing Error");
    ASSERT_TRUE(px::test::ClickMenu(f->SaveMSDdT));
    EXPECT_FALSE(fs::exists(dir + "/full.txt"));
}

}   // namespace
