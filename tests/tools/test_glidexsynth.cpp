// glidexsynth's start positions: spread over the field, written in the truth table, the rest of the
// tracks as the seed makes them; the track-statistics program finds no duplicates and pairs among them.
#include "../Glidex23/GlidexTable.h"
#include "PxiFile.h"
#include "RunTool.h"
#include "stats/Duals.h"
#include "stats/Editing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tooltest::RunTool;

// The truth table's rows, their cells as text.
std::vector<std::vector<std::string>> Truth(const std::string& path) {
    // A path that cannot be opened gives no rows, so a missing truth table shows up as the size
    // check of 300 failing, not as an exception.
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    // The first line holds the column names and is dropped, so row i belongs to track i.
    std::getline(in, line);   // heading
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream cut(line);
        for (std::string c; std::getline(cut, c, '\t');) cells.push_back(c);
        rows.push_back(cells);
    }
    return rows;
}
// Zero-based cell indices: x0_um is the eighth cell of a row.
constexpr std::size_t kX0 = 7, kY0 = 8;   // columns x0_um, y0_um

const char* kTracks = "--tracks 300 --len 200 --diffusion 0.02:0.4 --noise 10 --step 120,60";

TEST(GlidexSynthTool, StartsSpreadOverTheFieldInTheTruthTableAndTheSeedKeepsTheRest) {
    const std::string dir = PX_TEST_TMP;
    struct Field {
        const char* option;
        double w, h;
    };
    // The empty option runs the tool's default field, which the test takes as 50 by 50; a single
    // number gives a square field, 7 by 7 here.
    const Field fields[] = {{"", 50, 50}, {"--field 10x20", 10, 20}, {"--field 7", 7, 7}};
    std::vector<pxi::ReadResult> files;
    std::vector<std::vector<std::vector<std::string>>> truths;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.option);
        // Outputs are field0.pxi, field1.pxi and field2.pxi by case index; the truth table beside
        // each uses the same stem, hence files.size() - 1 after the push below.
        const std::string out = dir + "/field" + std::to_string(files.size()) + ".pxi";
        ASSERT_EQ(RunTool(PX_GLIDEXSYNTH_EXE, out, std::string(kTracks) + " " + f.option).first, 0);
        files.push_back(pxi::ReadFile(out));
        truths.push_back(Truth(dir + "/field" + std::to_string(files.size() - 1) + ".truth.tsv"));
        const auto& tracks = files.back().tracks;
        const auto& truth = truths.back();
        ASSERT_EQ(tracks.size(), 300u);
        ASSERT_EQ(truth.size(), 300u);
        int quadrant[4] = {};
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const double x0 = std::stod(truth[i][kX0]), y0 = std::stod(truth[i][kY0]);
            EXPECT_TRUE(x0 >= 0 && x0 < f.w && y0 >= 0 && y0 < f.h) << i << ": " << x0 << ", " << y0;
            EXPECT_NEAR(tracks[i].x[0], x0, 1e-5) << i;   // the first point is the start written
            EXPECT_NEAR(tracks[i].y[0], y0, 1e-5) << i;
            // Index 0 to 3: plus 1 for the right half, plus 2 for the lower half; in the 10 by 20
            // field a start at (6, 4) counts in quadrant 1.
            ++quadrant[(x0 < f.w / 2 ? 0 : 1) + (y0 < f.h / 2 ? 0 : 2)];
        }
        // 300 uniform starts give 75 per quadrant, and 50 and 100 allow a third either side.
        for (int q : quadrant) EXPECT_TRUE(q > 50 && q < 100) << q;   // 75 each when uniform
    }
    // The same seed in another field: the same times, intensities, steps and other truth columns.
    for (std::size_t k = 1; k < files.size(); ++k) {
        SCOPED_TRACE(fields[k].option);
        for (std::size_t i = 0; i < 300; ++i) {
            const pxi::Track &a = files[0].tracks[i], &b = files[k].tracks[i];
            EXPECT_EQ(a.time, b.time);
            EXPECT_EQ(a.intensity, b.intensity);
            // Every 20th point is compared as its offset from the track's first point, so the
            // different starts cancel.
            for (std::size_t p = 0; p < a.x.size(); p += 20) {
                EXPECT_NEAR(a.x[p] - a.x[0], b.x[p] - b.x[0], 2e-5);
                EXPECT_NEAR(a.y[p] - a.y[0], b.y[p] - b.y[0], 2e-5);
            }
            std::vector<std::string> ra = truths[0][i], rb = truths[k][i];
            // With the start cells blanked on both sides, every other truth cell must match as
            // text.
            ra[kX0] = ra[kY0] = rb[kX0] = rb[kY0] = "";
            EXPECT_EQ(ra, rb) << i;
        }
    }
    // Zero, negative, incomplete, infinite and oversized fields each end the tool with exit status
    // 2; rfind at position 0 checks only that standard error starts with the message.
    for (const char* bad : {"--field 0", "--field -3", "--field 10x", "--field 5xinf", "--field 2e6"}) {
        const auto [status, err] = RunTool(PX_GLIDEXSYNTH_EXE, dir + "/bad.pxi", bad);
        EXPECT_EQ(status, 2) << bad;
        EXPECT_EQ(err.rfind("glidexsynth: bad --field\n", 0), 0u) << err;
    }
}

TEST(GlidexSynthTool, GeneratedTracksAreNeitherDuplicatesNorPairs) {
    const std::string out = std::string(PX_TEST_TMP) + "/spread.pxi";
    ASSERT_EQ(RunTool(PX_GLIDEXSYNTH_EXE, out, std::string(kTracks) + " --truth -").first, 0);
    static GlidexTable t;
    ASSERT_EQ(t.ReadAnew(out).end, glidex::TrackFileEnd::Ok);
    ASSERT_EQ(t.objNum, 300);
    EXPECT_LT(glidex::RemoveDuplicates(t.spots.get(), t.objNum), 300 / 4);   // most tracks are kept
    // The file is read again so the pair search works on the tracks as written, whatever the
    // duplicate pass did to the table.
    t.ReadAnew(out);
    // Every track is selected before the pair search, which uses the table's own distance limit
    // and minimum point count and must find none.
    for (int i = 0; i < t.objNum; ++i) t[i].selected = true;
    EXPECT_EQ(glidex::FindDualTracks(t.spots.get(), t.objNum, t.settings.distLimit, t.settings.minNumDataPoints), 0);
}

}   // namespace
