// Output names of batch and command-line tracking.
#include <gtest/gtest.h>

#include "batch/BatchNames.h"

namespace {

TEST(BatchNames, SuffixOfSettingsLinkingAndChannel) {
    struct Case {
        const char* input;
        bool link, letters;
        const char* pxi;
    };
    const Case cases[] = {
        {"/data/cell7.pxG", true, true, "/data/cell7-R5L20q10c300-LG.pxi"},
        {"/data/cell7.pxG", false, true, "/data/cell7-R5L20q10c300G.pxi"},
        {"/data/cell7.pxR", true, true, "/data/cell7-R5L20q10c300-LR.pxi"},
        {"/data/cell7.pxv", true, true, "/data/cell7-R5L20q10c300-L.pxi"},
        {"/data/cell7.pxv", false, true, "/data/cell7-R5L20q10c300.pxi"},
        {"/data/cell7.pxg", true, true, "/data/cell7-R5L20q10c300-L.pxi"},       // case matters
        {"/data/cell7.pxG", true, false, "/data/cell7-R5L20q10c300-L.pxi"},      // second build
        {"/data/cell7.pxR", false, false, "/data/cell7-R5L20q10c300.pxi"},
        {"/data/cell7", true, true, "/data/cell7-R5L20q10c300-L.pxi"},           // no extension
        {"/data/run.G2/cell7", false, true, "/data/run.G2/cell7-R5L20q10c300.pxi"},  // dotted folder
        {"/data/a.b.pxG", false, true, "/data/a.b-R5L20q10c300G.pxi"},           // last dot counts
        {"cell7.pxG", false, true, "cell7-R5L20q10c300G.pxi"},                   // no folder
        {"/data/c.G", false, true, "/data/c-R5L20q10c300.pxi"},                  // too short for a letter
    };
    const pxbatch::TrackSettings s{5, 20, 10, 300};
    for (const Case& c : cases) {
        const pxbatch::OutputNames n = pxbatch::TrackOutputNames(c.input, s, c.link, c.letters);
        EXPECT_EQ(n.pxi, c.pxi) << c.input << " link " << c.link << " letters " << c.letters;
        EXPECT_EQ(n.txt, n.base + n.suffix + ".txt") << c.input;
    }
}

TEST(BatchNames, NumbersArePlainDecimalsOfAnyLength) {
    const std::string longDir(400, 'd');   // no limit on the path's length
    const pxbatch::OutputNames n =
        pxbatch::TrackOutputNames("/" + longDir + "/r.pxv", {499, 999, 5000, 100000}, false, true);
    EXPECT_EQ(n.base, "/" + longDir + "/r");
    EXPECT_EQ(n.suffix, "-R499L999q5000c100000");
    EXPECT_EQ(n.txt, "/" + longDir + "/r-R499L999q5000c100000.txt");
}

}  // namespace
