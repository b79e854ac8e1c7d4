// pxi-info counts the tracks and points the track-statistics program keeps of a file, cut files
// included, and still names the cut.
#include "../Pxi/PxiWords.h"
#include "../Glidex23/GlidexTable.h"
#include "RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pxitest::Bytes;
using pxitest::Words;

namespace {

// n records of len points; 2022 with times, 2016 with a 30 ms frame interval.
Bytes Records(int layout, int n, int len) {
    // A 2022 head is four ints, layout, point count, 10 * r and 0, followed by times 0.03 apart; a
    // 2016 head is seven words, with the point count stored as a float. At 200 points a 2022
    // record is 16 + 4 * 800 = 3216 bytes, a 2016 record 28 + 3 * 800 = 2428.
    Words w;
    for (int r = 0; r < n; ++r) {
        if (layout == 2022) {
            w.I(2022).I(len).I(10 * r).I(0);
            for (int p = 0; p < len; ++p) w.F(0.03f * float(p));
        } else {
            w.I(2016).I(0).F(0.03f).F(0).F(0).F(float(len)).F(float(10 * r));
        }
        // The three value columns, in the order the case names call I, X and Y, so Y ends each
        // record.
        for (int p = 0; p < len; ++p) w.F(100 + float(p));
        for (int p = 0; p < len; ++p) w.F(float(r) + 0.01f * float(p));
        for (int p = 0; p < len; ++p) w.F(0.5f * float(r));
    }
    return w.b;
}

// Bytes go only from the end, so only the last record is damaged.
Bytes Cut(Bytes b, std::size_t dropped) {
    b.resize(b.size() - dropped);
    return b;
}

struct Counts {
    // -1 marks a value not found, as shortest when no track is counted.
    long long tracks = -1, points = -1, shortest = -1;
    bool operator==(const Counts&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Counts& c) {
    return o << c.tracks << " tracks, " << c.points << " points, shortest " << c.shortest;
}

std::string Write(const std::string& name, const Bytes& b) {
    const std::string path = std::string(PX_TEST_TMP) + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
}

// pxi-info's line on the file (and its problem lines): the counts, and the whole output.
std::pair<Counts, std::string> PxiInfo(const std::string& path) {
    const std::string out = tooltest::Run(tooltest::Quoted(PX_PXIINFO_EXE) + " " + tooltest::Quoted(path)).second;
    Counts c;
    std::smatch m;
    // The s? accepts singular forms and the shortest part is optional; output without the line
    // leaves all three counts at -1, so the comparison fails.
    if (std::regex_search(out, m, std::regex(R"(: layout \w+, (\d+) tracks?, (\d+) points?(, shortest (\d+))?)"))) {
        c.tracks = std::stoll(m[1]);
        c.points = std::stoll(m[2]);
        if (m[4].matched) c.shortest = std::stoll(m[4]);
    }
    return {c, out};
}

// What the track-statistics program keeps of the file.
Counts Glidex(const std::string& path) {
    static GlidexTable table;
    table.ReadAnew(path);
    // Tracks are objNum, points the sum of each track's len; shortest stays -1 for an empty table
    // and is set by the first track.
    Counts c{table.objNum, 0, -1};
    for (int i = 0; i < table.objNum; ++i) {
        c.points += table[i].len;
        c.shortest = c.shortest < 0 ? table[i].len : std::min<long long>(c.shortest, table[i].len);
    }
    return c;
}

TEST(PxiInfo, CountsCutFilesAsTheTrackStatisticsProgramKeepsThem) {
    // A 2022 record of 200 points ends with its Y column of 800 bytes, a 2016 record too.
    struct Case {
        const char* name;
        Bytes bytes;
        Counts want;
        const char* problem;   // what pxi-info names
    };
    // Record 4 of the 2022 file starts at 4 * 3216 = 12864; cutting 600 of its 800 Y bytes leaves
    // 200 bytes, 50 whole points, so 4 * 200 + 50 = 850 points; 601 leaves 199 bytes, 49 points;
    // 900 reaches 100 bytes into X; 3216 - 10 leaves 10 bytes of its 16-byte head. The huge
    // records claim more points than their 80 bytes, 16 + 16 * 4 and 28 + 13 * 4, hold.
    const Case cases[] = {
        {"2022 whole", Records(2022, 5, 200), {5, 1000, 200}, nullptr},
        {"2022 last record cut in Y, 50 points whole",
         Cut(Records(2022, 5, 200), 600),
         {5, 850, 50},
         "record 4 at byte 12864: last record cut short by the end of the file, 600 bytes missing "
         "(its 50 whole points counted)"},
        {"2022 cut inside a Y value", Cut(Records(2022, 5, 200), 601), {5, 849, 49}, "(its 49 whole points counted)"},
        {"2022 last record cut in X: no whole point",
         Cut(Records(2022, 5, 200), 900),
         {4, 800, 200},
         "900 bytes missing (no whole point: not counted)"},
        {"2022 cut in a record head",
         Cut(Records(2022, 5, 200), 3216 - 10),
         {4, 800, 200},
         "file ends inside a record head"},
        {"2016 last record cut in Y, 50 points whole",
         Cut(Records(2016, 5, 200), 600),
         {5, 850, 50},
         "record 4 at byte 9712: last record cut short by the end of the file, 600 bytes missing "
         "(its 50 whole points counted)"},
        {"2016 last record cut in I: no whole point",
         Cut(Records(2016, 5, 200), 2000),
         {4, 800, 200},
         "(no whole point: not counted)"},
        {"2022 record of 2,000,000,000 points in 80 bytes",
         Words().I(2022).I(2000000000).I(0).I(0).Same(16, 1.5f).b,
         {0, 0, -1},
         "record 0 at byte 0: last record cut short"},
        {"2016 record of 10^9 points in 80 bytes",
         Words().I(2016).I(0).F(0.03f).F(0).F(0).F(1e9f).F(0).Same(13, 2).b,
         {0, 0, -1},
         "(no whole point: not counted)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same info.pxi.
        const std::string path = Write("info.pxi", c.bytes);
        const auto [info, out] = PxiInfo(path);
        EXPECT_EQ(info, c.want) << out;
        // The track-statistics program must keep exactly what pxi-info reports.
        EXPECT_EQ(Glidex(path), c.want);
        // Without an expected problem, the word problem must appear nowhere in the output.
        if (c.problem) EXPECT_NE(out.find(c.problem), std::string::npos) << out;
        else EXPECT_EQ(out.find("problem"), std::string::npos) << out;
    }
}

}   // namespace
