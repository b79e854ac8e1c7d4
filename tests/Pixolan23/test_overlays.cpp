// Overlays drawn from small hand-made tables of the analysis windows: tracks up to the current frame,
// colours, circles, pairs and their statistics, crosses between rise and drop, the blinking marks and
// their bounds.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "PixolanTestSupport.h"
#include "detect.h"
#include "spot.h"
#include "tracking.h"

using pxtest::Program;

namespace {

// One recorded canvas call: its name, the numbers that follow it, and the rest of the line.
struct Call {
    // The canvas method name, for example "LineTo".
    String name;
    // The numbers at the start of the line, in order, with all pairs flattened.
    std::vector<int> n;
    // Every word after the first word that is not a number, joined by single spaces.
    String rest;
};

// Collects every log line that starts with name plus a space. Words that start with a digit or '-'
// are split into ints across any one-character separator. The first other word ends the numbers,
// and it and the words after it go to rest. "LineTo 49,98 50,100 pen=$FFFFFF,1,psSolid" gives n
// {49, 98, 50, 100}.
std::vector<Call> Calls(const std::vector<String>& log, const String& name) {
    std::vector<Call> out;
    for (const String& line : log) {
        if (line.rfind(name + " ", 0) != 0) continue;
        Call c{name, {}, {}};
        std::istringstream in(line.substr(name.size() + 1));
        String word;
        bool numbers = true;
        while (in >> word) {
            // The cast to unsigned char keeps isdigit defined for bytes above 127.
            if (numbers && !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-')) {
                std::istringstream w(word);
                int v;
                char sep;
                while (w >> v) {
                    c.n.push_back(v);
                    // Skips one separator; at the end of the word the next read fails and the loop
                    // ends.
                    w >> sep;
                }
            } else {
                numbers = false;
                c.rest += (c.rest.empty() ? "" : " ") + word;
            }
        }
        out.push_back(c);
    }
    return out;
}

String PenColor(const Call& c) {
    const auto p = c.rest.find("pen=");
    // Seven characters after "pen=": '$' and six hex digits such as "$FFFFFF". The result is empty
    // when the line has no pen.
    return p == String::npos ? "" : c.rest.substr(p + 4, 7);
}

String BrushColor(const Call& c) {
    const auto p = c.rest.find("brush=");
    // The same seven-character cut as PenColor, taken after "brush=".
    return p == String::npos ? "" : c.rest.substr(p + 6, 7);
}

// Opens a 70-frame 4 × 4 record, sets 1000 nm per pixel so that 1 µm equals one image pixel, and
// logs every call on a 200 × 200 bitmap's canvas into log. Tests fill the analysis windows' tables
// by hand and then call a draw method.
class Overlays : public Program {
protected:
    static constexpr int kFrames = 70;
    void Open(int variant = 0) {
        // variant selects the build that Start runs; the partners test reopens with 1.
        Start({}, variant);
        OpenNamed(pxtest::WriteRecord("overlays.pxv", kFrames, 4, 4));
        ASSERT_TRUE(MainForm->fileLoaded);
        MainForm->OpenTimer->Enabled = false;
        MainForm->prm[0].X_nm_pix = MainForm->prm[0].Y_nm_pix = 1000.0f;   // 1 pixel per µm
        bmp = std::make_unique<TBitmap>(200, 200);
        px::test::SetRecorder(bmp->Canvas, &log, false);
    }
    void SetUp() override { Open(); }
    // A closed track over frames first .. first + len - 1 whose point in frame f is image pixel (f, 2f);
    // its arrays hold `frames` entries.
    void AddTrack(int first, int len, int frames = kFrames) {
        // The arrays are kept in xs and ys so that the SPOT's cX and cY pointers outlive this
        // call. A reallocation of the outer vector moves the inner vectors without moving their
        // buffers.
        auto &x = xs.emplace_back(frames), &y = ys.emplace_back(frames);
        for (int f = 0; f < frames; ++f) {
            x[f] = static_cast<float>(f);
            y[f] = 2.0f * f;
        }
        // Appends to the spot table and advances mSpotNum.
        SPOT& s = SpotForm->mSpot[SpotForm->mSpotNum++];
        s.closed = true;
        s.first = first;
        s.len = len;
        s.cX = x.data();
        s.cY = y.data();
    }
    std::vector<Call> Drawn(const String& name) { return Calls(log, name); }
    std::unique_ptr<TBitmap> bmp;
    std::vector<String> log;
    std::vector<std::vector<float>> xs, ys;
};

TEST_F(Overlays, TracksInTimeDrawTheTracksNotEndedUpToTheCurrentFrame) {
    TMainForm& m = *MainForm;
    SpotForm->TracksInTime->Checked = true;
    // Frames 10..39; it ends before frame 50, so it is not drawn.
    AddTrack(10, 30);   // ended at frame 40
    AddTrack(45, 20);
    AddTrack(3, 5);
    SpotForm->mSpot[2].closed = false;   // an open track is never drawn
    m.frNum = 50;
    m.zoom = 1;
    m.DrawSpotTracks(bmp.get());
    const auto moves = Drawn("MoveTo");
    const auto lines = Drawn("LineTo");
    ASSERT_EQ(moves.size(), 1u);
    // At zoom 1 with no pan, frame 45's point (45, 90) is drawn as it is.
    EXPECT_EQ(moves[0].n, (std::vector<int>{45, 90}));
    ASSERT_EQ(lines.size(), 6u);   // frames 45 .. 50
    // The last segment runs from frame 49's point to frame 50's (50, 100); frame 51 onward is not
    // drawn yet.
    EXPECT_EQ(lines.back().n, (std::vector<int>{49, 98, 50, 100}));
    EXPECT_EQ(PenColor(lines[0]), "$FFFFFF");
}

TEST_F(Overlays, ShowTracksDrawsEveryClosedTrackInFullThroughThePixelCentres) {
    TMainForm& m = *MainForm;
    SpotForm->ShowTracks->Checked = true;
    AddTrack(10, 30);
    AddTrack(3, 5);
    m.frNum = 50;
    m.zoom = 4;
    m.shX = 8;
    m.shY = 4;
    m.ThinTracks->Checked = false;
    m.TrackCircle->Checked = false;
    m.DrawSpotTracks(bmp.get());
    const auto lines = Drawn("LineTo");
    // The full tracks are drawn whatever frNum is: 30 + 5 segments.
    ASSERT_EQ(lines.size(), 35u);
    // frame 39 of the first track: (39*4 - 8 + 2, 78*4 - 4 + 2)
    EXPECT_EQ(lines[29].n[2], 150);
    EXPECT_EQ(lines[29].n[3], 310);
    // The pen width is 4 / 5 + 1 = 1.
    EXPECT_NE(lines[0].rest.find(",1,psSolid"), String::npos);   // pen zoom/5 + 1
    EXPECT_TRUE(Drawn("Ellipse").empty());
    // The canvas pen width is 1 again after drawing.
    EXPECT_EQ(bmp->Canvas->Pen->Width, 1);
}

TEST_F(Overlays, TrackCirclesOnlyAboveZoomTwoAndBeforeTheLastFrame) {
    TMainForm& m = *MainForm;
    SpotForm->TracksInTime->Checked = true;
    AddTrack(3, 5);
    m.frNum = 5;
    m.profWidth = 6;
    for (int zoom : {1, 2, 3}) {
        log.clear();
        m.zoom = zoom;
        m.DrawSpotTracks(bmp.get());
        const auto circles = Drawn("Ellipse");
        // At zoom 1 and 2 no circles are drawn.
        if (zoom <= 2) {
            EXPECT_TRUE(circles.empty()) << zoom;
            continue;
        }
        // The track covers frames 3..7 and frNum is 5, so circles appear for frames 3 and 4 only.
        ASSERT_EQ(circles.size(), 2u);   // frames 3 and 4; none at the current frame
        // frame 3 at (3*3 + 1, 6*3 + 1), diameter 6
        EXPECT_EQ(circles[0].n, (std::vector<int>{7, 16, 13, 22}));
    }
}

TEST_F(Overlays, TwoColorTracksTurnYellowAfterHalfAndRainbowGivesLightColours) {
    TMainForm& m = *MainForm;
    SpotForm->ShowTracks->Checked = true;
    SpotForm->TwoColorTracks->Checked = true;
    // Ten tracks of three frames each, starting at frames 0..9; each gives three segments.
    for (int i = 0; i < 10; ++i) AddTrack(i, 3);
    m.frNum = 0;
    m.DrawSpotTracks(bmp.get());
    auto lines = Drawn("LineTo");
    ASSERT_EQ(lines.size(), 30u);
    // Tracks 6..9 get pen "$00FFFF" and tracks 0..5 get white.
    for (int t = 0; t < 10; ++t) EXPECT_EQ(PenColor(lines[3 * t]), t >= 6 ? "$00FFFF" : "$FFFFFF") << t;

    SpotForm->TwoColorTracks->Checked = false;
    // Rainbow is chosen through its menu item, and the radio group moves the check away from
    // White.
    ASSERT_TRUE(px::test::ClickMenu(m.Rainbow));
    EXPECT_TRUE(m.Rainbow->Checked);
    EXPECT_FALSE(m.White->Checked);
    std::vector<String> seen;
    for (int paint = 0; paint < 2; ++paint) {
        log.clear();
        m.DrawSpotTracks(bmp.get());
        lines = Drawn("LineTo");
        ASSERT_EQ(lines.size(), 30u);
        for (int t = 0; t < 10; ++t) {
            const unsigned c = std::stoul(PenColor(lines[3 * t]).substr(1), nullptr, 16);
            // All three channels are checked, so byte order does not matter.
            for (int shift : {0, 8, 16}) {
                const unsigned ch = (c >> shift) & 0xFF;
                EXPECT_GE(ch, 150u);
                EXPECT_LE(ch, 249u);
            }
            seen.push_back(PenColor(lines[3 * t]));
        }
    }
    std::sort(seen.begin(), seen.end());
    // Sorting and then std::unique leaves the distinct colours; more than 10 among 20 means the
    // second paint did not repeat the first.
    EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 10);   // new colours on every repaint
}

TEST_F(Overlays, TrackNumbersAtTheStartOfStartedTracks) {
    TMainForm& m = *MainForm;
    SpotForm->ShowTracks->Checked = true;
    SpotForm->TrackNumbers->Checked = true;
    AddTrack(3, 5);
    // This track starts at frame 20, after frNum 10, so it gets no number.
    AddTrack(20, 5);
    m.frNum = 10;
    m.DrawSpotTracks(bmp.get());
    const auto texts = Drawn("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    // The label "0" is placed at track 0's first point (3, 6).
    EXPECT_EQ(texts[0].n, (std::vector<int>{3, 6}));
    EXPECT_EQ(texts[0].rest.substr(0, 3), "\"0\"");
}

TEST_F(Overlays, TracksStayWithinTheRecordsFrames) {
    TMainForm& m = *MainForm;
    SpotForm->ShowTracks->Checked = true;
    // Its length is clipped to the record's last frame, giving frames 60..69 and 10 segments.
    AddTrack(60, 500);      // arrays of the record's 70 frames
    AddTrack(-5, 10);       // a corrupt start
    AddTrack(kFrames, 3);   // starts after the record
    // A copy of track 0 whose cX is null.
    SpotForm->mSpot[3] = SpotForm->mSpot[0];
    SpotForm->mSpot[3].cX = nullptr;   // no arrays
    SpotForm->mSpotNum = 4;
    m.DrawSpotTracks(bmp.get());
    // Only track 0 draws; tracks 1 to 3 add no segments.
    EXPECT_EQ(Drawn("LineTo").size(), 10u);   // frames 60 .. 69 of the first
    log.clear();
    // The count is held to the table size, so the same 10 segments result.
    SpotForm->mSpotNum = kMaxSpots + 100;   // more than the table holds
    m.DrawSpotTracks(bmp.get());
    EXPECT_EQ(Drawn("LineTo").size(), 10u);
}

TEST_F(Overlays, DetectedSpotPairsWithTheirStatistics) {
    TMainForm& m = *MainForm;
    SpotForm->showPairs = true;
    m.zoom = 2;
    // Offsets are in µm. The 0.6 pair is left out; the other three give |dX| mean 0.75 / 3 = 0.25
    // µm = 250 nm, |dY| mean 0.002 / 3 µm ≈ 0.7 nm, dX mean (0.25 + 0.125 - 0.375) / 3 = 0 and dY
    // mean 0.7 nm.
    const float dX[] = {0.25f, 0.125f, -0.375f, 0.6f};
    const float dY[] = {0.0f, 0.0f, 0.002f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        SPOT& s = SpotForm->mSpot[SpotForm->mSpotNum++];
        s.x = 10 + 10 * i;
        s.y = 20;
        s.dX = dX[i];
        s.dY = dY[i];
    }
    m.DrawDetectedSpots(bmp.get());
    EXPECT_EQ(px::test::PanelText(SpotForm->StatBar, 0), "|dXabs|=250nm, |dYabs|=0.7nm, dXav=0nm, dYav=0.7nm, 3 pairs");
    const auto squares = Drawn("Rectangle");
    ASSERT_EQ(squares.size(), 3u);   // the 0.6 µm pair: no square, no label, no line
    EXPECT_EQ(squares[0].n, (std::vector<int>{14, 34, 28, 48}));
    const auto texts = Drawn("TextOut");
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].n, (std::vector<int>{30, 40}));
    // The first pair's label is its |dX| in nm.
    EXPECT_EQ(texts[0].rest.substr(0, 5), "\"250\"");
    const auto lines = Drawn("LineTo");
    ASSERT_EQ(lines.size(), 3u);
    // from the centre back by the offset, one screen pixel per nm at zoom 1
    EXPECT_EQ(lines[0].n, (std::vector<int>{20, 40, 20 - 500, 40}));
    // The pen colour is the value that the Red menu item sets.
    EXPECT_EQ(PenColor(lines[0]), "$0000FF");

    // Two pairs are too few for statistics.
    SpotForm->StatBar->Panels->Items[0]->Text = "old";
    SpotForm->mSpotNum = 2;
    m.DrawDetectedSpots(bmp.get());
    // The "old" text survives, which shows the statistics were not written.
    EXPECT_EQ(px::test::PanelText(SpotForm->StatBar, 0), "old");
}

TEST_F(Overlays, RedSpotsAreCirclesAtTheirPositionsInTheCurrentFrame) {
    TMainForm& m = *MainForm;
    m.zoom = 3;
    m.shX = 6;
    // 12.5 µm at 1000 nm per pixel falls in pixel 12.
    SpotForm->redSpot[0].absX = 12.5f;   // µm: pixel 12
    SpotForm->redSpot[0].absY = 5.0f;
    SpotForm->redSpotNum = 1;
    m.DrawDetectedSpots(bmp.get());
    const auto circles = Drawn("Ellipse");
    ASSERT_EQ(circles.size(), 1u);
    // The circle is centred from x = 12 × 3 - 6 = 30 and y = 5 × 3 = 15.
    EXPECT_EQ(circles[0].n, (std::vector<int>{36 - 6 - 9, 15 - 9, 36 - 6 + 12, 15 + 12}));
    EXPECT_EQ(PenColor(circles[0]), "$0000FF");
}

TEST_F(Overlays, SecondBuildShowsPartnersAndTreatsAMissingPartnerAsNone) {
    // Restarts the program with build variant 1.
    TearDown();
    Open(1);
    TMainForm& m = *MainForm;
    SpotForm->redSpotNum = 1;
    SpotForm->redSpot[0].absX = 1.0f;
    struct Row {
        int tag;
        float dist;
    };
    // The rows are a near partner, a partner 0.7 away, no partner, and a tag past redSpotNum 1.
    const Row rows[] = {{0, 0.2f}, {0, 0.7f}, {-1, 0}, {5, 0.1f}};   // 5: beyond the red table
    for (const Row& r : rows) {
        SPOT& s = SpotForm->mSpot[SpotForm->mSpotNum++];
        s.x = 10;
        s.y = 10;
        s.absX = 1.5f;
        s.redInd = r.tag;
        s.dist = r.dist;
    }
    m.DrawDetectedSpots(bmp.get());
    const auto texts = Drawn("TextOut");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].rest.substr(0, 3), "\"0\"");
    EXPECT_EQ(texts[2].rest.substr(0, 3), "\"2\"");
    // A tag outside the red table is handled like -1, and the label shows the spot's own index.
    EXPECT_EQ(texts[3].rest.substr(0, 3), "\"3\"");   // own index: no partner
    const auto lines = Drawn("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].n, (std::vector<int>{10, 10, 15, 10}));
    const auto squares = Drawn("Rectangle");
    ASSERT_EQ(squares.size(), 3u);   // none for the distant partner
    EXPECT_EQ(PenColor(squares[1]), "$0000FF");
    EXPECT_EQ(PenColor(squares[2]), "$0000FF");
    // This build writes no statistics.
    EXPECT_TRUE(px::test::PanelText(SpotForm->StatBar, 0).empty());
}

TEST_F(Overlays, CrossesShowBetweenRiseAndDrop) {
    TMainForm& m = *MainForm;
    auto at = [](int x, int y, float dr, float rs, bool good, bool above) {
        PIX p;
        p.x = x;
        p.y = y;
        p.dr_tm = dr;
        p.rs_tm = rs;
        p.good = good;
        p.aboveThr = above;
        return p;
    };
    PIX spots[3] = {at(5, 6, 2.0f, 1.0f, true, true), at(7, 7, 9.0f, 0.0f, false, true),   // not good
                    at(8, 8, 9.0f, 0.0f, true, false)};                                    // below the threshold
    DetectForm->obj = spots;
    DetectForm->collected_spots = 3;
    DetectForm->show_spots = true;
    struct Case {
        int frameMs;
        bool ptest;
        bool shown;
    };
    // The rise is 1000 ms and the drop 2000 ms. Without ShowPtest, 960 and 2000 still show and
    // 2040 does not; with ShowPtest the cross appears at 1000 but not at 960.
    const Case cases[] = {{1960, false, true}, {2000, false, true}, {2040, false, false},
                          {960, false, true},  {960, true, false},  {1000, true, true}};
    m.frNum = 3;
    m.zoom = 2;
    for (const Case& c : cases) {
        log.clear();
        m.prm[3].frTimeMs = c.frameMs;
        DetectForm->ShowPtest->Checked = c.ptest;
        m.DrawCrosses(bmp.get());
        const auto lines = Drawn("LineTo");
        ASSERT_EQ(lines.size(), c.shown ? 4u : 0u) << c.frameMs << " " << c.ptest;
        if (c.shown) {
            // Pixel (5, 6) at zoom 2 is centred at (11, 13); this arm runs from 7 × zoom to 3 ×
            // zoom left of the centre.
            EXPECT_EQ(lines[0].n, (std::vector<int>{11 - 14, 13, 11 - 6, 13}));
        }
    }
    // Pixels, not spots: no crosses.
    log.clear();
    DetectForm->show_spots = false;
    m.prm[3].frTimeMs = 1000;
    m.DrawCrosses(bmp.get());
    EXPECT_TRUE(Drawn("LineTo").empty());
    // spots is a local array, so the pointer is cleared before the test ends.
    DetectForm->obj = nullptr;
    DetectForm->collected_spots = 0;
}

TEST_F(Overlays, ManualTracksSkipPointsAtZeroAndStayWithinTheRecord) {
    TMainForm& m = *MainForm;
    // Coordinates are in nm; points left at -1 are not drawn.
    std::vector<float> x(kFrames, -1.0f), y(kFrames, -1.0f);
    x[0] = 5000;   // nm: pixel 5
    y[0] = 3000;
    x[1] = 7000;
    y[1] = 3000;
    x[3] = 8000;
    y[3] = 8000;
    TrackForm->obj.resize(1);
    TrackForm->obj[0] = OBJ{.x = x.data(), .y = y.data(), .active = true, .color = clRed};
    TrackForm->numOfObjects = 1;
    // Drawing stops at the 70-entry arrays even though lastFrame asks for more.
    TrackForm->lastFrame = kFrames + 50;   // beyond the arrays
    m.DrawTracks(bmp.get());
    const auto lines = Drawn("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    // Points 0 and 1, (5, 3) and (7, 3), are joined; the gap at point 2 means no segment reaches
    // point 3.
    EXPECT_EQ(lines[0].n, (std::vector<int>{5, 3, 7, 3}));
    // clRed is drawn with pen width 2, while the circles use width 1.
    EXPECT_NE(lines[0].rest.find("pen=$0000FF,2,"), String::npos);
    const auto circles = Drawn("Ellipse");
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].n, (std::vector<int>{2, 0, 9, 7}));
    EXPECT_NE(circles[0].rest.find(",1,"), String::npos);
}

TEST_F(Overlays, SpotMapSetsOnePixelPerEntry) {
    TMainForm& m = *MainForm;
    m.zoom = 2;
    m.trackColor = clRed;
    SpotForm->dot[0].absX = 10.0f;   // µm
    SpotForm->dot[0].absY = 5.0f;
    SpotForm->spotsInMap = 1;
    m.DrawSpotMap(bmp.get());
    const auto px = Drawn("Pixels");
    ASSERT_EQ(px.size(), 1u);
    // 10 µm gives pixel 10, × 2 + 1 = 21; 5 µm gives 5 × 2 + 1 = 11.
    EXPECT_EQ(px[0].n, (std::vector<int>{21, 11}));
}

TEST_F(Overlays, CurrentTrackBlinksAndIgnoresAnIndexOutsideTheTable) {
    TMainForm& m = *MainForm;
    AddTrack(2, 3);
    px::test::SetRecorder(m.Canvas, &log, false);
    // -1, 1 (only one track exists) and 5000 each draw nothing.
    for (int bad : {-1, 1, 5000}) m.DrawCurrentTrack(bad);
    SpotForm->curObj = 0;
    m.spotOpen = true;
    m.CrossTimer->Enabled = true;
    // Two 200 ms ticks draw the track twice, first black and then white, each with one MoveTo and
    // three LineTo calls.
    px::test::AdvanceTime(200);
    px::test::AdvanceTime(200);
    // The timer is stopped before the recorder is removed, so no later tick draws on the canvas.
    m.spotOpen = false;
    m.CrossTimer->Enabled = false;
    px::test::SetRecorder(m.Canvas, nullptr);
    const auto moves = Drawn("MoveTo");
    const auto lines = Drawn("LineTo");
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(PenColor(lines[0]), "$000000");
    EXPECT_EQ(PenColor(lines[3]), "$FFFFFF");
    // The segment from frame 3's point to frame 4's, at zoom 1.
    EXPECT_EQ(lines[2].n, (std::vector<int>{3, 6, 4, 8}));
}

TEST_F(Overlays, SelectedCrossBlinksBlackWhiteBlack) {
    TMainForm& m = *MainForm;
    m.crossX = 20;
    m.crossY = 30;
    m.zoom = 2;
    px::test::SetRecorder(m.Canvas, &log, false);
    m.CrossTimer->Enabled = true;
    // 600 ms gives three blinks of four arrows each, coloured black, white and black.
    px::test::AdvanceTime(600);
    m.CrossTimer->Enabled = false;
    px::test::SetRecorder(m.Canvas, nullptr);
    const auto arrows = Drawn("Polygon");
    ASSERT_EQ(arrows.size(), 12u);
    EXPECT_EQ(BrushColor(arrows[0]), "$000000");
    EXPECT_EQ(BrushColor(arrows[4]), "$FFFFFF");
    EXPECT_EQ(BrushColor(arrows[8]), "$000000");
    // left arrow: tip 3 zoom left of the pixel centre (41, 61), base 7 zoom left
    EXPECT_EQ(arrows[0].n, (std::vector<int>{35, 61, 27, 59, 27, 63}));
    // The brush is left clear after the arrows are drawn.
    EXPECT_EQ(m.Canvas->Brush->Style, bsClear);
}

TEST_F(Overlays, ColourMenuSetsTheOverlayColour) {
    TMainForm& m = *MainForm;
    EXPECT_TRUE(m.White->Checked);
    EXPECT_TRUE(m.TrackCircle->Checked);
    EXPECT_EQ(String(m.TracksColor->Caption), "Track/Cross Color");
    const struct {
        TMenuItem* item;
        TColor color;
    } rows[] = {{m.Red, static_cast<TColor>(0x0000FF)},
                {m.Black, clBlack},
                {m.Yellow, static_cast<TColor>(0x00FFFF)},
                {m.White, clWhite}};
    for (const auto& r : rows) {
        ASSERT_TRUE(px::test::ClickMenu(r.item));
        EXPECT_EQ(m.trackColor, r.color);
        EXPECT_TRUE(r.item->Checked);
        // Exactly one of the five colour items is checked after each click.
        EXPECT_EQ(int(m.Red->Checked) + int(m.Black->Checked) + int(m.Yellow->Checked) + int(m.White->Checked) +
                      int(m.Rainbow->Checked),
                  1);
    }
    ASSERT_TRUE(px::test::ClickMenu(m.Rainbow));
    // Rainbow leaves trackColor at the colour set last, here white.
    EXPECT_EQ(m.trackColor, clWhite);
    ASSERT_TRUE(px::test::ClickMenu(m.TrackCircle));
    EXPECT_FALSE(m.TrackCircle->Checked);
    // TrackCircle toggles without touching the colour group.
    EXPECT_TRUE(m.Rainbow->Checked);
}

}   // namespace
