// Tracks as text: the one-track import (cells, line ends, limits) and the point tables of the good
// tracks in rows and in columns, through the File commands and the scripted host.
#include "GlidexFiles.h"
#include "Program.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "TestDisk.h"
#include "TestDriver.h"
#include "main.h"
#include "tracks/TextTracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace glidextest;

// The file is opened in binary mode, so a CR byte reaches the parser unchanged, as the CR LF case
// needs.
glidex::TextTrack Parse(const std::string& text) {
    const std::string path = WriteText(TempDir("text_parse") + "/t.txt", text);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    glidex::TextTrack t = glidex::ReadTextTrack(f);
    std::fclose(f);
    return t;
}

TEST(TextTrackImport, CellsAndLineEnds) {
    struct Case {
        const char* text;
        std::vector<float> x, y;
    };
    const Case cases[] = {
        {"1.5\t2.5\n3\t4\n7\t8\n", {1.5f, 3, 7}, {2.5f, 4, 8}},
        {"1\t2\t3\n", {2}, {3}},                // X the next-to-last cell, Y the last
        {"1\t2\r\n3\t4\r\n", {1, 3}, {2, 4}},   // CR LF: the carriage return is no part of Y
        {"1\t2\n3\t4", {1}, {2}},               // a last line without line end is not read
        {"\t5\n6\t\n", {0, 6}, {5, 6}},         // an empty cell takes the cell before it (none: 0)
        {"a\t2\n1e1\tx\n", {0, 10}, {2, 0}},    // not a number: 0
        {"", {}, {}},
        {"no line end", {}, {}},
    };
    for (const Case& c : cases) {
        const glidex::TextTrack t = Parse(c.text);
        EXPECT_EQ(t.x_um, c.x) << c.text;
        EXPECT_EQ(t.y_um, c.y) << c.text;
    }
    // A cell far longer than any fixed buffer, and more lines than a track holds.
    std::string text(100000, ' ');
    text += "4\t5\n";
    for (int i = 0; i < 10500; ++i) text += std::to_string(i) + "\t1\n";
    const glidex::TextTrack t = Parse(text);
    ASSERT_EQ(t.x_um.size(), 10000u);
    EXPECT_EQ(t.x_um[0], 4);
    // Point 9999 is the 9999th numbered line, i = 9998.
    EXPECT_EQ(t.x_um[9999], 9998);
}

// f, dir and the scripted host come from GlidexWindow, and each helper here works on that one
// window.
class GlidexText : public GlidexWindow {
protected:
    // Good track i of len points: X = 10 i + p / 4, Y = p / 8, I = 100 + p / 2 (all exact in text).
    SPOT& Track(int i, int len, int first = 0) {
        SPOT& t = f->spot[i];
        t.good = true;
        t.selected = true;
        t.len = len;
        t.first = first;
        t.AllocatePoints(len);
        for (int p = 0; p < len; ++p) {
            t.X[p] = 10.0f * float(i) + 0.25f * float(p);
            t.Y[p] = 0.125f * float(p);
            t.I[p] = 100.0f + 0.5f * float(p);
            t.time[p] = 1.0f + 0.5f * float(p);
        }
        // objNum only grows, so adding tracks out of index order never drops a track that was set
        // up earlier.
        f->objNum = std::max(f->objNum, i + 1);
        return t;
    }
    // The host is told which path the save dialog returns before the click. The file is then read
    // back exactly as it was written.
    std::string Export(TMenuItem* item, const std::string& name = "out.txt") {
        const std::string path = dir + "/" + name;
        px::test::Host().ExpectSave(path);
        EXPECT_TRUE(px::test::ClickMenu(item));
        return ReadText(path);
    }
};

TEST_F(GlidexText, OpenTxtFileMakesTenTracks) {
    Track(0, 50);
    Track(1, 40);
    // This state is set up first so the test can check what an open resets (objNum, curSpot,
    // dualsDone) and what it keeps (format2022, Caption).
    f->objNum = 30;
    f->curSpot = 4;
    f->dualsDone = true;
    f->format2022 = true;
    f->Caption = "kept.pxi";
    const std::string path = WriteText(dir + "/track.txt", "1.5\t2.5\n3\t4\n7\t8\n");
    px::test::Host().ExpectOpen(path);
    ASSERT_TRUE(px::test::ClickMenu(f->OpenXYtxt));

    EXPECT_EQ(f->objNum, 10);
    EXPECT_EQ(f->curSpot, 0);
    EXPECT_FALSE(f->dualsDone);
    EXPECT_TRUE(f->format2022);
    EXPECT_EQ(f->Caption(), "kept.pxi");
    const SPOT& t = f->spot[0];
    ASSERT_EQ(t.len, 3);
    EXPECT_EQ(t.first, 0);
    double sum = 0;
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(t.X[p], (std::vector<float>{1.5f, 3, 7}[std::size_t(p)]));
        EXPECT_EQ(t.Y[p], (std::vector<float>{2.5f, 4, 8}[std::size_t(p)]));
        // The imported file gives no intensities. Each point gets a whole number from 20 to 39.
        EXPECT_GE(t.I[p], 20);
        EXPECT_LE(t.I[p], 39);
        EXPECT_EQ(t.I[p], float(int(t.I[p])));
        sum += t.I[p];
        // All seven arrays at the new length, as the analyses read them.
        EXPECT_FLOAT_EQ(t.time[p], float(f->dTime * p));
        EXPECT_EQ(t.iRed[p], -1000.0f);
        EXPECT_EQ(t.Z[p], 0.0f);
        EXPECT_EQ(t.mob[p], t.Dlat);
    }
    EXPECT_FLOAT_EQ(t.intens, float(sum / 3));
    for (int k = 0; k < 10; ++k) {
        const SPOT& s = f->spot[k];
        EXPECT_TRUE(s.good && s.red && !s.fastMoving) << k;
        EXPECT_EQ(s.doubleInd, -1) << k;
        // Tracks 1 to 9 are generated: 100 points each, inside 50 × 50 µm, with intensity below
        // 200, and already measured.
        if (k == 0) continue;
        ASSERT_EQ(s.len, 100) << k;
        for (int p = 0; p < 100; ++p) {
            ASSERT_TRUE(s.X[p] >= 0 && s.X[p] < 50 && s.Y[p] >= 0 && s.Y[p] < 50 && s.I[p] >= 0 && s.I[p] < 200);
            ASSERT_EQ(s.mob[p], s.Dlat);
        }
        EXPECT_GT(s.Dlat, 0) << k;   // measured
    }
    EXPECT_EQ(f->numOFgood, 10);
}

TEST_F(GlidexText, OpenTxtFileErrorsAndEmptyFile) {
    Track(0, 20);
    // On a missing file only the message shows, and the document keeps its single 20-point track.
    // A cancelled dialog changes nothing either.
    px::test::Host().ExpectOpen(dir + "/missing.txt").ExpectMessage("File Open Error");
    ASSERT_TRUE(px::test::ClickMenu(f->OpenXYtxt));
    EXPECT_EQ(f->objNum, 1);
    EXPECT_EQ(f->spot[0].len, 20);
    px::test::Host().ExpectOpenCancel();
    ASSERT_TRUE(px::test::ClickMenu(f->OpenXYtxt));
    EXPECT_EQ(f->objNum, 1);

    // Even an empty file gives ten tracks, with track 0 at length 0 and its mean intensity 0.
    px::test::Host().ExpectOpen(WriteText(dir + "/empty.txt", ""));
    ASSERT_TRUE(px::test::ClickMenu(f->OpenXYtxt));
    EXPECT_EQ(f->objNum, 10);
    EXPECT_EQ(f->spot[0].len, 0);
    EXPECT_EQ(f->spot[0].intens, 0);
}

TEST_F(GlidexText, RowsLayoutWritesEachGoodTrack) {
    Track(0, 3);
    Track(1, 5);
    // Each good track writes one X row and one Y row, each starting with its heading cell. Track 1
    // starts at X = 10.
    const auto lines = Lines(Export(f->SaveXYdata));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "X(µm)\t0\t0.25\t0.5");
    EXPECT_EQ(lines[1], "Y(µm)\t0\t0.125\t0.25");
    EXPECT_EQ(lines[2], "X(µm)\t10\t10.25\t10.5\t10.75\t11");
    EXPECT_EQ(lines[3], "Y(µm)\t0\t0.125\t0.25\t0.375\t0.5");
    // Intensities alone, rounded to one decimal.
    f->spot[0].I[1] = 12.34f;
    EXPECT_EQ(Lines(Export(f->SaveIntensityData))[0], "Int(c/p)\t100\t12.3\t101");
}

TEST_F(GlidexText, RowsLayoutTimes) {
    f->dTime = 0.03;
    Track(0, 3, 100);
    // This turns on the time row. Rows are then written in the order Time, X, Y, Int.
    ASSERT_TRUE(px::test::ClickMenu(f->PutTimeInTXTfile));
    auto lines = Lines(Export(f->SaveXYIntData));
    ASSERT_EQ(lines.size(), 4u);
    // Without format2022 the time is dTime · (first + p): 0.03 · 100 = 3, then 3.03 and 3.06.
    EXPECT_EQ(lines[0], "Time(s)\t3\t3.03\t3.06");
    EXPECT_EQ(lines[3], "Int(c/p)\t100\t100.5\t101");
    f->format2022 = true;   // the file's own times
    EXPECT_EQ(Lines(Export(f->SaveXYIntData))[0], "Time(s)\t1\t1.5\t2");
}

TEST_F(GlidexText, ColumnsLayoutFillsMissingCells) {
    f->dTime = 0.03;
    // Under format2016 the times count from each track's own first point, dTime · p, whatever
    // first is (50 and 70 here).
    f->format2016 = true;
    Track(0, 2, 50);
    Track(1, 3, 70);
    ASSERT_TRUE(px::test::ClickMenu(f->PutTimeInTXTfile));
    ASSERT_TRUE(px::test::ClickMenu(f->SaveXYIntColumns));
    // There is one block of four columns per track and as many rows as the longest track. A
    // shorter track's missing cells hold a single space, and every line ends in a tab.
    EXPECT_EQ(Export(f->SaveXYIntData),
              "Time(s)\tX(µm)\tY(µm)\tInt(c/p)\tTime(s)\tX(µm)\tY(µm)\tInt(c/p)\t\n"
              "0\t0\t0\t100\t0\t10\t0\t100\t\n"
              "0.03\t0.25\t0.125\t100.5\t0.03\t10.25\t0.125\t100.5\t\n"
              " \t \t \t \t0.06\t10.5\t0.25\t101\t\n");
    // A second click turns the time columns off again, so each block has only X, Y and Int.
    ASSERT_TRUE(px::test::ClickMenu(f->PutTimeInTXTfile));
    EXPECT_EQ(Lines(Export(f->SaveXYdata))[3], " \t \t10.5\t0.25\t");
}

TEST_F(GlidexText, GoodDecidesNotSelected) {
    Track(0, 3).selected = false;
    Track(1, 4).good = false;
    Track(2, 2);
    // nullptr stands for a first pass in the rows layout. On the second pass, columns is clicked
    // before the export.
    for (TMenuItem* columns : {static_cast<TMenuItem*>(nullptr), f->SaveXYIntColumns}) {
        if (columns) {
            ASSERT_TRUE(px::test::ClickMenu(columns));
        }
        const std::string text = Export(f->SaveXYdata);
        std::size_t headings = 0;
        for (std::size_t at = 0; (at = text.find("X(µm)", at)) != std::string::npos; ++at) ++headings;
        EXPECT_EQ(headings, 2u);
        // 10.75 is track 1's X at point 3, and 20.25 is track 2's X at point 1.
        EXPECT_EQ(text.find("10.75"), std::string::npos);   // track 1 never
        EXPECT_NE(text.find("20.25"), std::string::npos);   // track 2
    }
}

TEST_F(GlidexText, LongTracksTruncatedOnlyInRows) {
    // Rows are cut to 2000 points (2001 cells with the heading) after one warning. Columns keep
    // all 2500 points without a second message.
    Track(0, 2500);
    Track(1, 10);
    px::test::Host().ExpectSave(dir + "/rows.txt").ExpectMessage("Tracks are too long -> Data will be truncated");
    ASSERT_TRUE(px::test::ClickMenu(f->SaveXYIntData));
    auto lines = Lines(ReadText(dir + "/rows.txt"));
    // There are three rows (X, Y, Int) for each of the two tracks.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(Cells(lines[0]).size(), 2001u);
    EXPECT_EQ(Cells(lines[2]).size(), 2001u);
    EXPECT_EQ(Cells(lines[3]).size(), 11u);
    ASSERT_TRUE(px::test::ClickMenu(f->SaveXYIntColumns));
    lines = Lines(Export(f->SaveXYIntData));
    EXPECT_EQ(lines.size(), 2501u);
    EXPECT_EQ(px::test::Host().LogOf(TScriptedHost::Kind::Message).size(), 1u);
}

TEST_F(GlidexText, FailedWritesSayFileWritingError) {
    Track(0, 3000);
    const std::string path = WriteText(dir + "/old.txt", "earlier");
    // A folder that does not exist makes the write fail.
    px::test::Host().ExpectSave(dir + "/no/such/folder/x.txt").ExpectMessage("File Writing Error");
    ASSERT_TRUE(px::test::ClickMenu(f->SaveXYdata));
    // In the columns layout, 3000 points are more than the 4096-byte size limit allows, so the
    // write fails partway through.
    ASSERT_TRUE(px::test::ClickMenu(f->SaveXYIntColumns));
    {
        px::test::FileSizeLimit disk(4096);
        px::test::Host().ExpectSave(path).ExpectMessage("File Writing Error");
        ASSERT_TRUE(px::test::ClickMenu(f->SaveXYIntData));
    }
    EXPECT_EQ(ReadText(path), "earlier");   // the earlier file is kept
    // Cancelling the dialog writes nothing and shows no message.
    px::test::Host().ExpectSaveCancel();
    ASSERT_TRUE(px::test::ClickMenu(f->SaveXYIntData));
}

}   // namespace
