// Output names of batch and command-line tracking and of the batch single-fluorophore tests; the
// messages of a pass over many items.
#include <gtest/gtest.h>

#include "batch/BatchNames.h"
#include "batch/PassMessages.h"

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
        {"/data/cell7.pxg", true, true, "/data/cell7-R5L20q10c300-L.pxi"},    // case matters
        {"/data/cell7.pxG", true, false, "/data/cell7-R5L20q10c300-L.pxi"},   // second build
        {"/data/cell7.pxR", false, false, "/data/cell7-R5L20q10c300.pxi"},
        {"/data/cell7", true, true, "/data/cell7-R5L20q10c300-L.pxi"},                // no extension
        {"/data/run.G2/cell7", false, true, "/data/run.G2/cell7-R5L20q10c300.pxi"},   // dotted folder
        {"/data/a.b.pxG", false, true, "/data/a.b-R5L20q10c300G.pxi"},                // last dot counts
        {"cell7.pxG", false, true, "cell7-R5L20q10c300G.pxi"},                        // no folder
        {"/data/c.G", false, true, "/data/c-R5L20q10c300.pxi"},                       // too short for a letter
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

TEST(BatchNames, SingleFluorophoreTables) {
    using pxbatch::SfdaTest;
    const pxbatch::SfdaSettings defaults;
    pxbatch::SfdaSettings ped20 = defaults, wind7 = defaults, other = defaults;
    ped20.pedThresh = 20;
    wind7.windLen = 7;
    other = {3, 125, 40, 8, 99};
    struct Case {
        const char* input;
        SfdaTest test;
        pxbatch::SfdaSettings s;
        const char* table;
    };
    const Case cases[] = {
        {"/rec/cell1.pxv", SfdaTest::S, defaults, "/rec/cell1-Stest15w10thr10.txt"},
        {"/rec/cell1.pxv", SfdaTest::P, defaults, "/rec/cell1-Ptest15w10thr10.txt"},
        {"/rec/cell1.pxv", SfdaTest::MS, defaults, "/rec/cell1-MStest15w10thr10.txt"},
        {"/rec/a.pxG", SfdaTest::P, ped20, "/rec/a-Ptest20w10thr10.txt"},
        {"/rec/a.pxG", SfdaTest::S, ped20, "/rec/a-Stest15w10thr10.txt"},   // only the test's own threshold
        {"/rec/b.pxR", SfdaTest::S, wind7, "/rec/b-Stest15w7thr10.txt"},
        {"/rec/b.pxR", SfdaTest::MS, wind7, "/rec/b-MStest15w7thr10.txt"},
        {"/rec/c.pxv", SfdaTest::S, other, "/rec/c-Stest40w3thr125.txt"},
        {"/rec/c.pxv", SfdaTest::P, other, "/rec/c-Ptest8w3thr125.txt"},
        {"/rec/c.pxv", SfdaTest::MS, other, "/rec/c-MStest99w3thr125.txt"},
        {"/rec/cell1", SfdaTest::S, defaults, "/rec/cell1-Stest15w10thr10.txt"},               // no extension
        {"/rec/day.2/cell1", SfdaTest::S, defaults, "/rec/day.2/cell1-Stest15w10thr10.txt"},   // dotted folder
        {"/rec/day.2/cell1.pxv", SfdaTest::P, defaults, "/rec/day.2/cell1-Ptest15w10thr10.txt"},
        {"/rec/cell1.raw.pxv", SfdaTest::S, defaults, "/rec/cell1.raw-Stest15w10thr10.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pxbatch::SfdaTableName(c.input, c.test, c.s), c.table) << c.input << " " << int(c.test);
}

// Each kind once, in the order of first appearance, with its first text and the number of distinct
// items it came up for; one item keeps the text as it is.
TEST(PassMessages, EachKindOnceCountingItsItems) {
    pxbatch::PassMessages m("frames");
    EXPECT_TRUE(m.Empty());
    for (long long f = 1; f <= 280; ++f) m.Add("Too few objects on image", f);
    m.Add("Too few objects on image", 280);   // the same frame again
    m.Add("BAD LINK sp=2", 3, "BAD LINK");
    m.Add("BAD LINK sp=7", 9, "BAD LINK");   // differs in its numbers only: the same message
    m.Add("Can not Open File for Writing", 5, {}, false, 2);
    m.Add("Can not Open File for Writing", 1, {}, false, 2);   // items in any order
    m.Add("Too many bins", 4, {}, false, 2);
    const auto shown = m.Messages();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, "Too few objects on image (280 frames)");
    EXPECT_TRUE(shown[0].box);
    EXPECT_EQ(shown[1].text, "BAD LINK sp=2 (2 frames)");
    EXPECT_EQ(shown[2].text, "Can not Open File for Writing (2 frames)");
    EXPECT_FALSE(shown[2].box);
    EXPECT_EQ(shown[2].seconds, 2);
    EXPECT_EQ(shown[3].text, "Too many bins");
    EXPECT_EQ(pxbatch::CountedText("Done", 0, "records"), "Done");
}

// A message names the named items it came up for, each name once, in item order; up to three by name,
// then their number.
TEST(PassMessages, EachMessageNamesItsItems) {
    pxbatch::PassMessages m("records");
    for (long long r = 0; r < 6; ++r) m.Name(r, "r" + std::to_string(r) + ".pxv");
    m.Name(6, "r0.pxv");   // the same record again (a playback's second round)
    m.Add("Can not open data file", 2);
    m.Add("No spots", 4);
    m.Add("No spots", 1);
    m.Add("No spots", 6);
    m.Add("File write ERROR", 7);   // an item without a name
    for (long long r = 0; r < 6; ++r) m.Add("Too few objects", r);
    const auto shown = m.Messages();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].about, "r2.pxv");
    EXPECT_EQ(shown[0].text, "Can not open data file");
    EXPECT_EQ(shown[1].about, "r1.pxv, r4.pxv, r0.pxv");
    EXPECT_EQ(shown[1].text, "No spots (3 records)");
    EXPECT_EQ(shown[2].about, "");
    EXPECT_EQ(shown[3].about, "r0.pxv, r1.pxv, r2.pxv and 3 more");
    EXPECT_EQ(shown[3].text, "Too few objects (6 records)");
}

}   // namespace
