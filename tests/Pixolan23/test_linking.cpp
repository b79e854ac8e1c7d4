// Detection-pass linking, track ends and "Link Tracks" on track tables built in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "detection/SpotDetect.h"
#include "linking/TrackPasses.h"
#include "test_linking_table.h"

namespace {

using Pos = std::pair<int, int>;
using FrameSpots = std::vector<Pos>;

using Table = LinkTestTable;

// The window's record serves as track and as spot of the frame.
static_assert(pxlink::TrackRecord<SPOT>);
static_assert(pxlink::SpotRecord<SPOT>);

std::vector<pxdet::DetectedSpot> Spots(const FrameSpots& p) {
    std::vector<pxdet::DetectedSpot> s(p.size());
    for (std::size_t k = 0; k < p.size(); ++k) {
        s[k].x = p[k].first;
        s[k].y = p[k].second;
        s[k].num = static_cast<int>(k);
        s[k].greenInt = 100.0f + static_cast<float>(k);
    }
    return s;
}

// The whole detection pass over the given spots (frames beyond the list have none).
std::vector<pxlink::FrameLinkResult> Detect(Table& t, const std::vector<FrameSpots>& frames, int maxRad,
                                            int minTrackLen, int size = 64) {
    pxlink::BeginDetection(t.st, t.View());
    // Begin, one LinkFrame per frame in ascending order from 0, then End. Frames past the given
    // list get an empty spot list. The same size serves as both width and height, so every spot
    // coordinate must lie below it.
    pxlink::LinkSettings s{maxRad, minTrackLen};
    std::vector<pxlink::FrameLinkResult> out;
    for (int f = 0; f < t.frames; ++f) {
        // An empty `FrameSpots` gives a frame with no spots. Any track still open then fails to
        // link and is either closed or freed.
        auto spots = Spots(f < static_cast<int>(frames.size()) ? frames[f] : FrameSpots{});
        out.push_back(pxlink::LinkFrame(t.st, t.View(), f, std::span(spots), nullptr, nullptr, size, size, s));
    }
    pxlink::EndDetection(t.st, t.View(), minTrackLen);
    return out;
}

// A spot moving one pixel right per frame, present in frames [from, to).
std::vector<FrameSpots> Mover(int frames, int from, int to, int x0 = 10, int y0 = 20) {
    // `to` must not exceed `frames`. For example, Mover(30, 2, 5) puts (10,20), (11,20) and
    // (12,20) in frames 2, 3 and 4 and leaves every other frame empty.
    std::vector<FrameSpots> v(static_cast<std::size_t>(frames));
    for (int f = from; f < to; ++f) v[f].push_back({x0 + f - from, y0});
    return v;
}

}   // namespace

TEST(Linking, OneSpotMovingThirtyFramesGivesOneTrackBothRoutines) {
    // Radius 5 takes the window-scan route and 7 the spot-loop route, since the plain pass below
    // switches at R <= 6. Both must give the same single track.
    for (int radius : {5, 7}) {
        Table t(20, 30);
        Detect(t, Mover(30, 0, 30), radius, 20);
        ASSERT_EQ(t.Closed(), std::vector<int>{0}) << radius;
        EXPECT_EQ(t.numOfClosed, 1);
        const SPOT& s = t.slot[0];
        EXPECT_EQ(s.first, 0);
        // `len` counts links, not points: 30 positions joined in sequence give 29.
        EXPECT_EQ(s.len, 29);
        // After the pass, x and y hold the track's first position, not its last, as the closing
        // loop of the plain pass sets them.
        EXPECT_EQ(s.x, 10);
        EXPECT_EQ(s.y, 20);
        for (int f = 0; f < 30; ++f) {
            EXPECT_EQ(s.cX[f], 10.0f + f);
            EXPECT_EQ(s.cY[f], 20.0f);
            // Only input spot 0 exists in each frame, so every stored intensity is 100 + 0.
            EXPECT_EQ(s.spInt[f], 100.0f);
        }
    }
}

TEST(Linking, TwentyLinksFreedBeforeTheEndKeptAtTheEnd) {
    {
        Table t(20, 30);
        // Frames 2..22 give 20 links. The spot is missing at frame 23, and mid-record a track
        // closes only when len > minLen, so 20 > 20 fails and the slot is freed with x and len
        // reset.
        Detect(t, Mover(30, 2, 23), 5, 20);   // 21 frames, ends at frame 23 < 29
        EXPECT_TRUE(t.Closed().empty());
        EXPECT_EQ(t.numOfClosed, 0);
        EXPECT_EQ(t.slot[0].x, 0);
        EXPECT_EQ(t.slot[0].len, 0);
    }
    {
        Table t(20, 30);
        // Frames 9..29 also give 20 links, but at the record's end the rule is len >= minLen, so
        // this track is kept.
        Detect(t, Mover(30, 9, 30), 5, 20);   // the record's last 21 frames
        ASSERT_EQ(t.Closed().size(), 1u);
        const SPOT& s = t.slot[t.Closed()[0]];
        EXPECT_EQ(s.first, 9);
        EXPECT_EQ(s.len, 20);
        EXPECT_EQ(s.x, 10);
    }
    {
        Table t(20, 30);
        // Frames 2..23 give 21 links, and 21 > 20 closes the track when frame 24 brings no spot.
        Detect(t, Mover(30, 2, 24), 5, 20);   // 21 links, ends before the end: closed
        ASSERT_EQ(t.Closed().size(), 1u);
        EXPECT_EQ(t.slot[t.Closed()[0]].first, 2);
        EXPECT_EQ(t.slot[t.Closed()[0]].len, 21);
    }
}

// Two spots at the same distance from a track at (20, 20): (18, 20) is spot 0, (20, 18) spot 1.
// The window scan meets row 18 first; the spot loop meets index 0 first.
TEST(Linking, TiesByScanOrderInFoxAndByIndexInSpotter) {
    // Both frame-1 spots lie at d² = 4 from (20, 20). Candidates replace the best only on a
    // strictly smaller d², so whichever is met first wins. The window scan runs rows upward from y
    // = 15 and meets (20, 18) first; the spot loop meets index 0, (18, 20), first.
    const std::vector<FrameSpots> frames{{{20, 20}}, {{18, 20}, {20, 18}}};
    for (int radius : {5, 7}) {
        Table t(10, 2);
        Detect(t, frames, radius, 3);
        const SPOT& s = t.slot[0];
        EXPECT_EQ(s.len, 1);
        if (radius == 5) {
            EXPECT_EQ(s.cX[1], 20.0f);
            EXPECT_EQ(s.cY[1], 18.0f);
            EXPECT_EQ(s.tagSpNum, 1);
        } else {
            EXPECT_EQ(s.cX[1], 18.0f);
            EXPECT_EQ(s.cY[1], 20.0f);
            EXPECT_EQ(s.tagSpNum, 0);
        }
        // The other spot opens a new track in a free slot.
        EXPECT_EQ(t.slot[1].len, 0);
        // The spot not taken goes to the first free slot as a new track, with len 0 and its
        // position stored at frame 1.
        EXPECT_EQ(t.slot[1].cX[1], radius == 5 ? 18.0f : 20.0f);
    }
}

TEST(Linking, LinkLimitIsBelowRadiusSquaredPlusOne) {
    struct Case {
        int radius, dx, dy;
        bool linked;
    };
    // The limit is d² <= R²: 5,0 gives 25 <= 25 (linked), 4,4 gives 32 (not), 3,4 gives 25
    // (linked), and radius 0 links only the same pixel. For 7, 7,0 gives 49 (linked) but 5,5 gives
    // 50 (not). For 8, 6,5 gives 61 <= 64 (linked).
    const Case cases[] = {{5, 5, 0, true},  {5, 4, 4, false}, {5, 3, 4, true},  {0, 0, 0, true},
                          {0, 1, 0, false}, {7, 7, 0, true},  {7, 5, 5, false}, {8, 6, 5, true}};
    for (const Case& c : cases) {
        Table t(10, 3);
        // The empty third frame ends the track, so len reads 1 exactly when frame 1 linked.
        Detect(t, {{{30, 30}}, {{30 + c.dx, 30 + c.dy}}, {}}, c.radius, 0);
        EXPECT_EQ(t.slot[0].len == 1, c.linked) << c.radius << " " << c.dx << "," << c.dy;
    }
}

TEST(Linking, TwoFramesApartNeverJoined) {
    auto frames = Mover(30, 0, 30);
    frames[12].clear();
    Table t(10, 30);
    Detect(t, frames, 5, 5);
    ASSERT_EQ(t.Closed().size(), 2u);
    // Frames 0..11 give 11 links, closed at the empty frame 12. Frames 13..29 give 16 links,
    // closed at the end. The detection pass never bridges the missing frame.
    EXPECT_EQ(t.slot[t.Closed()[0]].len + t.slot[t.Closed()[1]].len, 11 + 16);
}

TEST(Linking, FoxAtSixAndSpotterAtSevenGiveTheSameTracks) {
    // Well-separated spots (a 40-pixel grid) moving less than 6 pixels per frame, appearing and
    // disappearing at random.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-4, 4), coin(0, 9);
    const int frames = 80, size = 256;
    std::vector<FrameSpots> spots(frames);
    for (int gx = 0; gx < 5; ++gx)
        for (int gy = 0; gy < 5; ++gy) {
            // Each spot stays clamped within 12 of its grid centre, so two spots are at least 45 -
            // 24 = 21 apart. A frame step is at most 4 per axis, d² <= 32, within both 6² and 7².
            // The two routes therefore face no ties and no competing candidates.
            int x = 30 + gx * 45, y = 30 + gy * 45;
            bool on = true;
            for (int f = 0; f < frames; ++f) {
                // With one chance in ten per frame, a spot vanishes or reappears, so tracks end
                // and new ones open.
                if (coin(rng) == 0) on = !on;
                x = std::clamp(x + step(rng), 30 + gx * 45 - 12, 30 + gx * 45 + 12);
                y = std::clamp(y + step(rng), 30 + gy * 45 - 12, 30 + gy * 45 + 12);
                if (on) spots[f].push_back({x, y});
            }
        }
    // Shuffling makes spot index order differ from scan order, which would expose any dependence
    // on it.
    for (auto& f : spots) std::shuffle(f.begin(), f.end(), rng);
    Table a(200, frames), b(200, frames);
    Detect(a, spots, 6, 5, size);
    Detect(b, spots, 7, 5, size);
    ASSERT_GT(a.numOfClosed, 10);
    EXPECT_EQ(a.numOfClosed, b.numOfClosed);
    EXPECT_EQ(a.mSpotNum, b.mSpotNum);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(a.slot[i].closed, b.slot[i].closed) << i;
        EXPECT_EQ(a.slot[i].first, b.slot[i].first) << i;
        EXPECT_EQ(a.slot[i].len, b.slot[i].len) << i;
    }
    // Comparing the whole float block bytewise requires every stored per-frame value to match
    // exactly, not just the track summaries.
    EXPECT_EQ(0, std::memcmp(a.block.data(), b.block.data(), a.block.size() * sizeof(float)));
}

// A free slot below mSpotNum has no position in frame f - 1 and refuses nothing.
TEST(Linking, SpotterFreeSlotDoesNotRefuseSpotsNearTheCorner) {
    Table t(10, 3);
    // Frame 0: tracks 0 at (11, 10) and 1 at (50, 50); frame 1: track 1 ends (freed);
    // frame 2: a spot at (5, 5), d² 61 from track 0, 50 from (0, 0).
    Detect(t, {{{11, 10}, {50, 50}}, {{11, 10}}, {{5, 5}}}, 8, 10);
    // No new spot arrives beyond the two slots already used, so `mSpotNum` does not grow.
    EXPECT_EQ(t.mSpotNum, 2);
    EXPECT_EQ(t.slot[1].x, 0);
    EXPECT_EQ(t.slot[0].len, 2);
    EXPECT_EQ(t.slot[0].cX[2], 5.0f);
    EXPECT_EQ(t.slot[0].cY[2], 5.0f);
}

// A track that stood closer to the candidate in frame f - 1 still refuses it (Spotter).
TEST(Linking, SpotterRefusesACandidateCloserToAnotherTrack) {
    Table t(10, 2);
    // Track 0 at (20, 20), track 1 at (27, 20); the spot at (25, 20) is 5 from track 0, 2 from track 1.
    Detect(t, {{{20, 20}, {27, 20}}, {{25, 20}}}, 8, 10);
    EXPECT_EQ(t.slot[0].len, 0);
    EXPECT_EQ(t.slot[1].len, 1);
    EXPECT_EQ(t.slot[1].cX[1], 25.0f);
}

TEST(Linking, FullTableReportedOnceAndNoTrackBeyondTheSlots) {
    // Each frame has four spots for a table of three slots, so frame 0 can open only three tracks.
    std::vector<FrameSpots> frames(6, FrameSpots{{10, 20}, {30, 20}, {50, 20}, {10, 45}});
    for (int f = 1; f < 6; ++f)   // every spot moves out of reach: all tracks end, new ones open
        for (auto& p : frames[f]) p.second += 3 * f * (f % 2 ? 1 : -1);
    Table t(3, 6);
    const auto res = Detect(t, frames, 1, 0);
    EXPECT_EQ(t.mSpotNum, 3);
    int reports = 0, full = 0;
    for (const auto& r : res) {
        reports += r.reportTableFull;
        full += r.tableFull;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_GE(full, 1);
    EXPECT_TRUE(res[0].newTracks == 3);
    // These checks show the message lists that each combination of the two flags produces; the
    // number appears only when both are true.
    EXPECT_EQ(pxlink::TableFullMessages(true, true, 20000),
              (std::vector<std::string>{"Too many spots to track!!!", "20000"}));
    EXPECT_EQ(pxlink::TableFullMessages(false, true, 10000), std::vector<std::string>{"Too many spots"});
    EXPECT_EQ(pxlink::TableFullMessages(true, false, 20000), std::vector<std::string>{"Run out of mSpots"});
    // Within a pass this returns true once for a true argument and false after that.
    EXPECT_TRUE(t.st.FirstPixelLimit(true));
    EXPECT_FALSE(t.st.FirstPixelLimit(true));
    EXPECT_FALSE(t.st.FirstPixelLimit(false));
    // The next pass shows each once again.
    const auto again = Detect(t, frames, 1, 0);
    EXPECT_TRUE(again[1].reportTableFull);
    EXPECT_TRUE(t.st.FirstPixelLimit(true));
}

// A second pass on a used table clears only what was written, yet ends as a pass on a fresh table.
TEST(Linking, SecondPassOnAUsedTableEqualsAFreshTable) {
    std::mt19937 rng(3);
    auto randomFrames = [&](int frames) {
        std::uniform_int_distribution<int> pos(8, 120), step(-2, 2), coin(0, 6);
        std::vector<FrameSpots> v(static_cast<std::size_t>(frames));
        std::vector<Pos> p(12);
        for (auto& q : p) q = {pos(rng), pos(rng)};
        for (int f = 0; f < frames; ++f)
            for (auto& q : p) {
                q.first = std::clamp(q.first + step(rng), 8, 120);
                q.second = std::clamp(q.second + step(rng), 8, 120);
                if (coin(rng)) v[f].push_back(q);
            }
        return v;
    };
    const auto first = randomFrames(60), second = randomFrames(60);
    for (int radius : {3, 8}) {
        Table used(40, 60), fresh(40, 60);
        Detect(used, first, radius, 4, 128);
        // Each red value written here is marked in the written-frames record at the same slot and
        // frame. Equality with the fresh table at the end requires that the next pass clears every
        // marked frame.
        for (int i = 0; i < 40; ++i) used.slot[i].redInt[i] = 7.0f;   // a tracking pass wrote red values
        for (int i = 0; i < 40; ++i) used.st.written.Mark(pxlink::WrittenFrames::Red, i, i);
        Detect(used, second, radius, 4, 128);
        Detect(fresh, second, radius, 4, 128);
        EXPECT_EQ(used.numOfClosed, fresh.numOfClosed);
        EXPECT_EQ(0, std::memcmp(used.block.data(), fresh.block.data(), used.block.size() * sizeof(float))) << radius;
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(used.slot[i].closed, fresh.slot[i].closed);
            EXPECT_EQ(used.slot[i].len, fresh.slot[i].len);
            // `first` is compared only for closed tracks, because open or freed slots do not get
            // it set.
            if (fresh.slot[i].closed) {
                EXPECT_EQ(used.slot[i].first, fresh.slot[i].first);
            }
        }
    }
}

// Track A ends at frame 10 at (1.0, 1.0) µm, track B starts at frame 12 at (1.2, 1.0) µm.
TEST(Linking, LinkTracksFillsTheMissingFrameWithTheMidpoint) {
    Table t(5, 40);
    // Unlike the detection pass, `len` here is the number of points written, so frames
    // first..first+len-1 are filled and marked as written.
    auto put = [&](int i, int first, int len, float x0, float y, float step) {
        SPOT& s = t.slot[i];
        s.closed = true;
        s.first = first;
        s.len = len;   // points
        for (int f = first; f < first + len; ++f) {
            s.cX[f] = x0 + step * (f - first);
            s.cY[f] = y;
            s.spInt[f] = 10.0f * i;
            s.redInt[f] = 1.0f * i;
        }
        t.st.written.Mark(pxlink::WrittenFrames::Main, i, first, first + len - 1);
    };
    put(1, 0, 11, 0.0f, 1.0f, 0.1f);   // A: frames 0..10, ends at (1.0, 1.0)
    put(3, 12, 8, 1.2f, 1.0f, 0.0f);   // B: frames 12..19
    put(4, 21, 5, 1.2f, 3.0f, 0.0f);   // one missing frame after B, too far away
    put(2, 22, 5, 1.2f, 1.0f, 0.0f);   // two missing frames after B, close by
    t.mSpotNum = 5;
    t.numOfClosed = 4;
    // A ends at frame 10 at x = 1.0 and B starts at frame 12 at x = 1.2, one missing frame apart,
    // so they join. Frame 11 gets the averages: x (1.0+1.2)/2 = 1.1, spInt (10+30)/2 = 20, redInt
    // (1+3)/2 = 2. The length becomes 11 + 8 + 1 = 20.
    const auto r = pxlink::LinkTracks(t.st, t.View(), 5, 0.1);
    EXPECT_EQ(r.joins, 1);
    const SPOT& a = t.slot[1];
    EXPECT_EQ(a.len, 11 + 8 + 1);
    EXPECT_FLOAT_EQ(a.cX[11], 1.1f);
    EXPECT_FLOAT_EQ(a.cY[11], 1.0f);
    EXPECT_FLOAT_EQ(a.spInt[11], 20.0f);
    EXPECT_FLOAT_EQ(a.redInt[11], 2.0f);
    EXPECT_EQ(a.cX[15], 1.2f);
    EXPECT_FALSE(t.slot[3].closed);
    // Slot 4 is one frame after B's new end but 2 µm away in y, and slot 2 is close but two frames
    // away. Neither joins, and B's slot is emptied, so `numOfClosed` drops from 4 to 3.
    EXPECT_TRUE(t.slot[4].closed);
    EXPECT_TRUE(t.slot[2].closed);
    EXPECT_EQ(t.numOfClosed, 3);
    EXPECT_TRUE(r.badLinks.empty());
}

TEST(Linking, LinkTracksReportsLongStepsOfAJoinAndKeepsIt) {
    Table t(3, 30);
    SPOT& a = t.slot[0];
    SPOT& b = t.slot[1];
    a.closed = b.closed = true;
    a.first = 0;
    a.len = 5;
    b.first = 6;
    b.len = 4;
    for (int f = 0; f < 5; ++f) a.cX[f] = a.cY[f] = 1.0f;
    for (int f = 6; f < 10; ++f) b.cX[f] = b.cY[f] = 1.0f;
    b.cX[8] = 2.0f;   // steps 7 -> 8 and 8 -> 9 are 1 µm long
    t.mSpotNum = 2;
    t.numOfClosed = 2;
    // A (frames 0..4) and B (frames 6..9) join across frame 5, giving 5 + 4 + 1 = 10 points. The 1
    // µm steps into and out of frame 8 are each reported as a bad link, yet the join stays.
    const auto r = pxlink::LinkTracks(t.st, t.View(), 5, 0.1);
    EXPECT_EQ(r.joins, 1);
    EXPECT_EQ(a.len, 10);
    ASSERT_EQ(r.badLinks.size(), 2u);
    EXPECT_EQ(r.badLinks[0],
              "BAD LINK \n sp(I)=0, sp(J)=1, Badfr=8, OldLastFr(I)=9, NewFirstFr(I)=0, NewlastFr(I)=10, "
              "NewNumFrames(I)=10, firstFr(J)=6, NumFrames(J)=4, dist=1");
    EXPECT_NE(r.badLinks[1].find("Badfr=9"), std::string::npos);
}

TEST(Linking, LinkTracksChainsAcrossSweeps) {
    // C (index 0) follows B (index 2) which follows A (index 1): A takes B in the first sweep and C,
    // met before B in index order, in the next.
    Table t(3, 40);
    auto put = [&](int i, int first, int len) {
        SPOT& s = t.slot[i];
        s.closed = true;
        s.first = first;
        s.len = len;
        for (int f = first; f < first + len; ++f) s.cX[f] = s.cY[f] = 2.0f;
    };
    // Each gap is one frame, so A grows by 5 + 1 twice, from 5 to 17. Two of the three closed
    // tracks are absorbed, leaving one.
    put(1, 0, 5);
    put(2, 6, 5);
    put(0, 12, 5);
    t.mSpotNum = 3;
    t.numOfClosed = 3;
    const auto r = pxlink::LinkTracks(t.st, t.View(), 5, 0.1);
    EXPECT_EQ(r.joins, 2);
    EXPECT_EQ(t.slot[1].len, 17);
    EXPECT_EQ(t.numOfClosed, 1);
}

namespace {

// The detection pass written plainly after its description: whole-array clearing, every slot in
// the large-radius refusal test (those with a position in frame f - 1).
void PlainPass(Table& t, const std::vector<FrameSpots>& frames, int R, int minLen, int size) {
    // Every slot and the whole block are cleared up front, so the result does not depend on what
    // an earlier pass left.
    const int slots = static_cast<int>(t.slot.size());
    t.numOfClosed = 0;
    for (SPOT& s : t.slot) {
        s.x = s.y = s.len = 0;
        s.greenInt = 0;
        s.closed = false;
        s.tagSpNum = -1;
        s.dist = 1000;
        s.good = true;
    }
    std::fill(t.block.begin(), t.block.end(), 0.0f);
    // Radius 6 or less takes the window-scan route over a pixel map of this frame's spots; a
    // larger radius compares against every spot in a loop.
    const bool fox = R <= 6;
    // `curMap` maps each pixel to the index of this frame's spot there. `spMap` marks the pixels
    // where tracks have been placed in the current frame, with 65000 meaning none.
    std::vector<std::uint16_t> curMap(static_cast<std::size_t>(size) * size);
    std::vector<float> spMap(curMap.size());
    for (int f = 0; f < t.frames; ++f) {
        auto sp = Spots(f < static_cast<int>(frames.size()) ? frames[f] : FrameSpots{});
        const int n = static_cast<int>(sp.size());
        std::fill(curMap.begin(), curMap.end(), pxdet::kNoSpot);
        for (int k = 0; k < n; ++k) curMap[sp[k].y * size + sp[k].x] = static_cast<std::uint16_t>(k);
        std::fill(spMap.begin(), spMap.end(), 65000.0f);
        if (f == 0) {
            // Frame 0 opens tracks for the first spots in index order, up to the slot count, and
            // links nothing.
            t.mSpotNum = std::min(n, slots);
            for (int i = 0; i < t.mSpotNum; ++i) {
                SPOT& s = t.slot[i];
                s.cX[0] = s.x = sp[i].x;
                s.cY[0] = s.y = sp[i].y;
                s.greenInt = s.spInt[0] = sp[i].greenInt;
                spMap[sp[i].y * size + sp[i].x] = i;
            }
            continue;
        }
        // There must be room for the closed tracks plus one slot per spot, capped at the table
        // size. For example, 3 closed and 10 spots raise `mSpotNum` from 8 to 13.
        if (t.mSpotNum < t.numOfClosed + n) t.mSpotNum = std::min(t.numOfClosed + n, slots);
        for (int i = 0; i < t.mSpotNum; ++i) {
            SPOT& s = t.slot[i];
            if (s.closed) continue;
            s.tagSpNum = -1;
            // A slot at x or y zero counts as free, so it is not offered a link.
            if (s.x == 0 || s.y == 0) continue;
            // Starting at R² + 1 with a strict comparison admits only d² <= R², and on equal
            // distances the first candidate met is kept.
            int best = R * R + 1, cand = -1, cx = 0, cy = 0;
            bool link = false;
            if (fox) {
                for (int y = s.y - R; y <= s.y + R; ++y)
                    for (int x = s.x - R; x <= s.x + R; ++x) {
                        if (x < 0 || y < 0 || x >= size || y >= size || curMap[y * size + x] == pxdet::kNoSpot)
                            continue;
                        const int d2 = (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y);
                        if (d2 < best) best = d2, cand = curMap[y * size + x], cx = x, cy = y;
                    }
                // The candidate is refused when a track already placed in this frame lies nearer
                // to it than this track's own d².
                bool refused = false;
                if (cand >= 0)
                    for (int y = cy - R; y <= cy + R; ++y)
                        for (int x = cx - R; x <= cx + R; ++x)
                            if (x >= 0 && y >= 0 && x < size && y < size && spMap[y * size + x] != 65000.0f &&
                                (x - cx) * (x - cx) + (y - cy) * (y - cy) < best)
                                refused = true;
                // An engaged spot has already been taken by a lower-numbered slot in this frame.
                link = cand >= 0 && !refused && !sp[cand].engaged;
            } else {
                for (int j = 0; j < n; ++j) {
                    const int d2 = (sp[j].x - s.x) * (sp[j].x - s.x) + (sp[j].y - s.y) * (sp[j].y - s.y);
                    if (d2 < best) best = d2, cand = j;
                }
                if (cand >= 0 && !sp[cand].engaged) {
                    link = true;
                    for (int k = 0; k < t.mSpotNum; ++k) {
                        const SPOT& o = t.slot[k];
                        // Closed slots and slots without a frame f - 1 position, that is at (0,
                        // 0), cannot refuse.
                        if (o.closed || (o.cX[f - 1] == 0 && o.cY[f - 1] == 0)) continue;
                        const float dx = o.cX[f - 1] - sp[cand].x, dy = o.cY[f - 1] - sp[cand].y;
                        if (dx * dx + dy * dy < best) link = false;
                    }
                }
            }
            if (link) {
                ++s.len;
                // For example, a link at d² 25 stores 5.
                s.dist = std::sqrt(static_cast<double>(best));
                s.cX[f] = s.x = sp[cand].x;
                s.cY[f] = s.y = sp[cand].y;
                s.tagSpNum = cand;
                s.spInt[f] = sp[cand].greenInt;
                sp[cand].engaged = true;
                spMap[s.y * size + s.x] = i;
            } else {
                s.cX[f] = s.cY[f] = s.spInt[f] = 0;
                s.dist = 1000;
                s.tagSpNum = -1;
                // A track that fails to link closes only when len > minLen; otherwise its len, x
                // and y are zeroed and the slot becomes free.
                if (s.len > minLen) {
                    s.closed = true;
                    ++t.numOfClosed;
                } else {
                    s.len = s.x = s.y = 0;
                }
                // This clears the frames before the track's start. For example, a track linked
                // over frames 3..7 (len 4) that fails at f = 8 clears frames 2 and below. A freed
                // slot, whose len is already 0, clears from f - 2 down.
                for (int g = f - s.len - 2; g >= 0; --g) s.cX[g] = s.cY[g] = s.spInt[g] = 0;
            }
        }
        // Spots still unengaged go in index order to open slots that got no link this frame. The
        // loop stops when either runs out, which is how a full table drops spots.
        for (int i = 0, k = 0; i < t.mSpotNum && k < n; ++i) {
            SPOT& s = t.slot[i];
            if (s.closed || s.tagSpNum != -1) continue;
            while (k < n && sp[k].engaged) ++k;
            if (k == n) break;
            s.cX[f] = s.x = sp[k].x;
            s.cY[f] = s.y = sp[k].y;
            s.spInt[f] = sp[k].greenInt;
            s.dist = 1000;
            s.len = 0;
            // A reused slot keeps no values from its previous track in earlier frames.
            for (int g = f - 1; g >= 0; --g) s.cX[g] = s.cY[g] = s.spInt[g] = 0;
            spMap[s.y * size + s.x] = i;
            ++k;
        }
    }
    for (int i = 0; i < t.mSpotNum; ++i)
        if (!t.slot[i].closed && t.slot[i].len >= minLen) t.slot[i].closed = true, ++t.numOfClosed;
    for (SPOT& s : t.slot)
        if (s.closed)
            for (int f = 0; f < t.frames; ++f)
                if (s.cX[f] != 0 && s.cY[f] != 0) {
                    // `first`, `x` and `y` come from the earliest frame where both coordinates are
                    // nonzero.
                    s.first = f;
                    s.x = static_cast<int>(s.cX[f]);
                    s.y = static_cast<int>(s.cY[f]);
                    break;
                }
}

}   // namespace

// Crowded random spots (close pairs, appearing and vanishing, a table that runs full): the pass
// gives the plain pass's tracks bit for bit.
TEST(Linking, PassEqualsThePlainPass) {
    std::mt19937 rng(11);
    const int size = 80, frames = 70;
    std::uniform_int_distribution<int> pos(5, size - 8), step(-3, 3), coin(0, 5);
    std::vector<Pos> p(30);
    for (auto& q : p) q = {pos(rng), pos(rng)};
    std::vector<FrameSpots> spots(frames);
    for (int f = 0; f < frames; ++f) {
        for (auto& q : p) {
            q = {std::clamp(q.first + step(rng), 5, size - 8), std::clamp(q.second + step(rng), 5, size - 8)};
            // Spots never share a pixel within a frame, because `curMap` can hold only one spot
            // index per pixel.
            if (coin(rng) && std::none_of(spots[f].begin(), spots[f].end(), [&](const Pos& o) { return o == q; }))
                spots[f].push_back(q);
        }
    }
    // These radii cover both routes on either side of 6, and 25 slots make the table run full.
    for (int radius : {0, 2, 4, 6, 7, 9, 14})
        for (int slots : {25, 200}) {
            Table a(slots, frames), b(slots, frames);
            Detect(a, spots, radius, 6, size);
            PlainPass(b, spots, radius, 6, size);
            const auto where = testing::Message() << "radius " << radius << " slots " << slots;
            EXPECT_EQ(a.mSpotNum, b.mSpotNum) << where;
            EXPECT_EQ(a.numOfClosed, b.numOfClosed) << where;
            for (int i = 0; i < slots; ++i) {
                const SPOT &x = a.slot[i], &y = b.slot[i];
                EXPECT_EQ(std::tie(x.closed, x.x, x.y, x.len, x.tagSpNum),
                          std::tie(y.closed, y.x, y.y, y.len, y.tagSpNum))
                    << where << " slot " << i;
                EXPECT_EQ(x.dist, y.dist) << where << " slot " << i;
                if (x.closed) {
                    EXPECT_EQ(x.first, y.first) << where << " slot " << i;
                }
            }
            EXPECT_EQ(0, std::memcmp(a.block.data(), b.block.data(), a.block.size() * sizeof(float))) << where;
        }
}
