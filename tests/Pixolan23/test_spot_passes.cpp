// The detection and tracking passes of the tracking window through the frame loop, on generated
// records: tracks against the generator's truth, menus and flags of both passes, Esc, closing the
// window while a pass runs, the spot map beside the passes, "Current Spots" during a pass, and the
// end of a tracking pass with too few tracks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "PixolanTestSupport.h"
#include "fitting/SpotModel.h"
#include "synth/PxvSynth.h"
#include "spot.h"

using pxtest::Program;

namespace {

// The spot generator's options for records whose spots stay bright and well inside the frame.
pxvsynth::Options BrightRecord(unsigned seed, int frames = 30) {
    pxvsynth::Options o;
    o.width = 128;
    o.height = 112;
    o.frames = frames;
    o.spots = 8;
    o.fwhmNm = 250;
    o.nmPerPixel = 100;
    o.backgroundCounts = 100;
    o.peakCounts = 3000;
    o.diffusionUm2PerS = 0.02;
    o.seed = seed;
    return o;
}

// One closed track's values, for comparing two runs bit for bit.
struct TrackCopy {
    int slot, first, len;
    std::vector<float> cX, cY, spInt, redInt;
    bool operator==(const TrackCopy&) const = default;
};

std::vector<TrackCopy> ClosedTracks() {
    const TSpotForm& s = *SpotForm;
    std::vector<TrackCopy> out;
    for (int i = 0; i < s.mSpotNum; ++i) {
        const SPOT& t = s.mSpot[i];
        if (!t.closed) continue;
        auto row = [&](const float* a) { return std::vector<float>(a, a + s.maxFrNum); };
        out.push_back({i, t.first, t.len, row(t.cX), row(t.cY), row(t.spInt), row(t.redInt)});
    }
    return out;
}

class SpotPasses : public Program {
protected:
    // Opens the generated record and the tracking window; `atFrame` runs as each frame is read.
    void Open(const pxvsynth::Options& o, int variant = 0) {
        opt = o;
        rec = pxvsynth::Generate(o);
        Start({}, variant);
        const std::string path = pxtest::TmpPath("passes.pxv");
        ASSERT_EQ(pxvsynth::WriteRecordFile(path, rec), pxv::Status::Ok);
        OpenNamed(path);
        ASSERT_TRUE(MainForm->fileLoaded);
        MainForm->OpenTimer->Enabled = false;
        MainForm->curFWHMnm = o.fwhmNm;
        ASSERT_TRUE(px::test::ClickMenu(MainForm->Spoting));
        ASSERT_TRUE(MainForm->spotOpen);
        SpotForm->minTrackLen = std::min(20, o.frames - 5);
        SpotForm->clustThr = 100000;   // the generated spots are bright
        TTrackBar* bar = MainForm->FrameTrackBar;
        bar->OnChange = [this, bar](TObject* s) {
            if (bar->Position == MainForm->frNum && MainForm->playing && atFrame) atFrame(MainForm->frNum);
            MainForm->FrameTrackBarChange(s);
        };
    }
    void Detect() { ASSERT_TRUE(px::test::ClickMenu(SpotForm->Detect)); }
    void Track() { ASSERT_TRUE(px::test::ClickMenu(SpotForm->Tracking)); }

    pxvsynth::SpotTruth Truth(int f, int k) const { return rec.truth[static_cast<std::size_t>(f) * opt.spots + k]; }
    // Spots at least 7 pixels inside the frame and 16 pixels from every other spot in every frame.
    std::vector<int> WellSeparated() const {
        std::vector<int> out;
        for (int k = 0; k < opt.spots; ++k) {
            bool good = true;
            for (int f = 0; f < opt.frames && good; ++f) {
                const auto a = Truth(f, k);
                good = a.xPx >= 7 && a.yPx >= 7 && a.xPx <= opt.width - 8 && a.yPx <= opt.height - 8;
                for (int m = 0; m < opt.spots && good; ++m)
                    if (m != k) good = std::hypot(a.xPx - Truth(f, m).xPx, a.yPx - Truth(f, m).yPx) > 16;
            }
            if (good) out.push_back(k);
        }
        return out;
    }
    // The closed tracks whose first point lies within 2 pixels of spot k (positions in µm).
    std::vector<int> TracksOf(int k) const {
        std::vector<int> out;
        const TSpotForm& s = *SpotForm;
        for (int i = 0; i < s.mSpotNum; ++i) {
            const SPOT& t = s.mSpot[i];
            if (!t.closed) continue;
            const auto a = Truth(t.first, k);
            if (std::hypot(t.cX[t.first] / 0.1 - a.xPx, t.cY[t.first] / 0.1 - a.yPx) <= 2) out.push_back(i);
        }
        return out;
    }

    pxvsynth::Options opt;
    pxvsynth::SynthRecord rec;
    std::function<void(int)> atFrame;
};

TEST_F(SpotPasses, DetectThenTrackingGivesOneTrackPerSpotAtTheTruePositions) {
    int checked = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Open(BrightRecord(seed), seed == 3 ? 1 : 0);   // the last in Pixolan23-L
        TSpotForm& s = *SpotForm;
        Detect();
        EXPECT_FALSE(MainForm->spoting);
        EXPECT_EQ(px::test::PanelText(s.StatBar, 0), IntToStr(s.numOfClosed) + " completed tracks");
        EXPECT_TRUE(s.Detect->Enabled && s.Tracking->Enabled && s.Settings->Enabled);
        EXPECT_FALSE(s.LinkTracks->Enabled || s.LinkTracksL->Enabled || s.SaveXYInt->Enabled || s.tracksReady);
        // After the detection pass the tracks are whole pixels and len counts links.
        for (int k : WellSeparated()) {
            int n = 0;
            for (int i = 0; i < s.mSpotNum; ++i) {
                const SPOT& t = s.mSpot[i];
                if (!t.closed || std::hypot(t.x - Truth(t.first, k).xPx, t.y - Truth(t.first, k).yPx) > 2) continue;
                ++n;
                EXPECT_EQ(t.first, 0);
                EXPECT_EQ(t.len, opt.frames - 1);
                EXPECT_EQ(t.cX[5], std::trunc(t.cX[5]));
            }
            EXPECT_EQ(n, 1) << "spot " << k;
        }

        Track();
        EXPECT_FALSE(MainForm->trackSpots);
        EXPECT_TRUE(s.tracksReady && s.showDlat && s.diffCompleted);
        EXPECT_EQ(s.curObj, 1);
        EXPECT_TRUE(s.Detect->Enabled && s.Settings->Enabled && s.LinkTracks->Enabled && s.LinkTracksL->Enabled);
        EXPECT_TRUE(s.SavePXIfile->Enabled && s.SaveXYInt->Enabled);
        EXPECT_FALSE(s.Tracking->Enabled);
        for (int k : WellSeparated()) {
            ++checked;
            const std::vector<int> tracks = TracksOf(k);
            ASSERT_EQ(tracks.size(), 1u) << "spot " << k;
            const SPOT& t = s.mSpot[tracks[0]];
            EXPECT_EQ(t.first, 0);
            EXPECT_EQ(t.len, opt.frames);   // points from now on
            double se = 0;
            for (int f = t.first; f < t.first + t.len; ++f) {
                const auto a = Truth(f, k);
                se += std::pow(t.cX[f] / 0.1 - a.xPx, 2) + std::pow(t.cY[f] / 0.1 - a.yPx, 2);
                EXPECT_EQ(t.redInt[f], 0.0f);   // no red channel
            }
            EXPECT_LT(std::sqrt(se / (2.0 * t.len)), 0.1) << "spot " << k;
        }
        TearDown();
    }
    EXPECT_GE(checked, 6);
}

TEST_F(SpotPasses, PassesRefuseToStartInsideARunningLoopAndTakeTheirMenusDuringThePass) {
    Open(BrightRecord(3, 12));
    TSpotForm& s = *SpotForm;
    bool seen = false;
    atFrame = [&](int f) {
        if (f != 4) return;
        seen = true;
        EXPECT_FALSE(s.Detect->Enabled || s.Tracking->Enabled || s.Settings->Enabled);
        EXPECT_FALSE(s.LinkTracks->Enabled || s.LinkTracksL->Enabled);
        EXPECT_TRUE(px::test::ClickMenu(s.ReadPXIfile));   // does nothing: no file dialog
        s.DetectClick(nullptr);                            // no second pass
        s.TrackingClick(nullptr);
        EXPECT_TRUE(MainForm->spoting);
        EXPECT_FALSE(MainForm->trackSpots);
    };
    Detect();
    EXPECT_TRUE(seen);
    EXPECT_GT(s.numOfClosed, 0);
}

// With "Build Spot Map" the frame loop refreshes the current spots before linking and tracking; the
// refresh keeps to its own table, so the tracks are those of a run without the map.
TEST_F(SpotPasses, BuildSpotMapGivesTheSameTracksAndAMapOfEveryFrame) {
    std::vector<TrackCopy> without[2], with[2];
    std::vector<int> spotsPerFrame;
    for (bool map : {false, true}) {
        Open(BrightRecord(4, 24));
        TSpotForm& s = *SpotForm;
        s.SpotMap->Checked = map;
        Detect();
        (map ? with : without)[0] = ClosedTracks();
        if (!map) {
            // Spots of every frame, as the detection pass saw them.
            for (int f = 0; f < opt.frames; ++f) {
                MainForm->frNum = f;
                MainForm->ReadFrame();
                s.DetectGaussSpots(0, MainForm->sizeX, 0, MainForm->sizeY, MainForm->greenOutBuf.get());
                spotsPerFrame.push_back(s.numOFspots);
            }
        }
        Track();
        (map ? with : without)[1] = ClosedTracks();
        if (map) {
            int total = 0;
            for (int n : spotsPerFrame) total += n;
            // The tracking pass rebuilt the map from frame 0 (the loop empties it at its start).
            ASSERT_EQ(s.spotsInMap, total);
            int at = 0;
            for (int f = 0; f < opt.frames; ++f)
                for (int k = 0; k < spotsPerFrame[f]; ++k, ++at) {
                    EXPECT_EQ(s.dot[at].frNum, f);
                    EXPECT_GT(s.dot[at].intens, 0.0f);
                }
        }
        TearDown();
    }
    ASSERT_FALSE(without[0].empty());
    EXPECT_TRUE(without[0] == with[0]);
    EXPECT_TRUE(without[1] == with[1]);
}

// Esc, or a part of the record, ends the tracking pass early: every track is cut to the frames the
// pass fitted, which hold µm (the frames after them kept whole pixels).
TEST_F(SpotPasses, NoTrackHoldsFramesTheTrackingPassDidNotReach) {
    struct Case {
        int escAt;      // -1: none
        int from, to;   // part of the record; to 0: whole record
        int first, last;
    };
    for (const Case c : {Case{11, 0, 0, 0, 11}, Case{-1, 5, 15, 5, 14}}) {
        SCOPED_TRACE(c.escAt);
        Open(BrightRecord(1));
        TSpotForm& s = *SpotForm;
        Detect();
        if (c.to > 0) {
            ASSERT_TRUE(px::test::ClickMenu(MainForm->UsePartOfRecord));
            MainForm->playFromFrame = c.from;
            MainForm->playToFrame = c.to;
        }
        atFrame = [&](int f) {
            if (f == c.escAt) px::test::PressKey(MainForm, VK_ESCAPE);
        };
        Track();
        atFrame = nullptr;
        EXPECT_EQ(MainForm->frNum, c.last);
        EXPECT_FALSE(s.diffCompleted);
        ASSERT_GT(s.numOfClosed, 0);
        int closed = 0;
        for (int i = 0; i < s.mSpotNum; ++i) {
            const SPOT& t = s.mSpot[i];
            if (!t.closed) continue;
            ++closed;
            EXPECT_EQ(t.first, c.first);
            EXPECT_EQ(t.first + t.len - 1, c.last);
            for (int f = t.first; f < t.first + t.len; ++f) EXPECT_LT(t.cX[f], opt.width * 0.1 + 1) << i << " " << f;
            EXPECT_GT(t.cX[c.last + 1], opt.width * 0.1 + 1);
        }
        EXPECT_EQ(closed, s.numOfClosed);
        TearDown();
    }
}

// Closing the window releases the per-frame arrays; the pass then skips its end steps and the
// window stays usable. Meant to be run under AddressSanitizer as well.
TEST_F(SpotPasses, ClosingTheWindowDuringEitherPassReadsNoReleasedMemory) {
    for (bool tracking : {false, true}) {
        SCOPED_TRACE(tracking);
        Open(BrightRecord(2, 20));
        TSpotForm& s = *SpotForm;
        if (tracking) Detect();
        atFrame = [&](int f) {
            if (f == 7) s.Close();
        };
        if (tracking) Track();
        else Detect();
        atFrame = nullptr;
        // The detection pass stops with the close; the tracking pass runs on without the window.
        EXPECT_EQ(MainForm->frNum, tracking ? opt.frames - 1 : 7);
        EXPECT_FALSE(s.FrameArraysHeld());
        EXPECT_FALSE(MainForm->spoting || MainForm->trackSpots || MainForm->spotOpen);
        EXPECT_FALSE(s.tracksReady);
        EXPECT_EQ(s.mSpotNum, 0);
        EXPECT_EQ(s.numOfClosed, 0);
        EXPECT_TRUE(s.Detect->Enabled && s.Settings->Enabled);
        EXPECT_FALSE(s.Tracking->Enabled);
        MainForm->FormPaint(nullptr);

        // Opened again, both passes run to the end.
        ASSERT_TRUE(px::test::ClickMenu(MainForm->Spoting));
        Detect();
        Track();
        EXPECT_TRUE(s.tracksReady);
        EXPECT_GT(s.numOfClosed, 2);
        TearDown();
    }
}

TEST_F(SpotPasses, CurrentSpotsDuringAPassDoesNothing) {
    std::vector<TrackCopy> plain;
    for (bool press : {false, true}) {
        Open(BrightRecord(5, 16));
        int mSpotNumAt6 = -1;
        atFrame = [&](int f) {
            if (f != 6 || !press) return;
            mSpotNumAt6 = SpotForm->mSpotNum;
            px::test::PressKey(MainForm, VK_F8);   // the main window's key for "Current Spots"
            SpotForm->CurrentSpotsClick(nullptr);
            EXPECT_EQ(SpotForm->mSpotNum, mSpotNumAt6);
        };
        Detect();
        if (!press) plain = ClosedTracks();
        else EXPECT_TRUE(ClosedTracks() == plain);
        TearDown();
    }
}

TEST_F(SpotPasses, TwoTracksEndWithTooFewObjectsAndTracksReady) {
    pxvsynth::Options o = BrightRecord(6, 24);
    o.spots = 2;
    o.diffusionUm2PerS = 0;
    Open(o);
    TSpotForm& s = *SpotForm;
    Detect();
    ASSERT_EQ(s.numOfClosed, 2);
    std::vector<String> drawn;
    px::test::SetRecorder(MainForm->MessageBmp->Canvas, &drawn, false);
    const unsigned slept = Host().SleptMs();
    Track();
    px::test::SetRecorder(MainForm->MessageBmp->Canvas, nullptr);
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                            [](const String& l) { return l.find("\"Too few objects (<3)\"") != String::npos; }));
    EXPECT_GE(Host().SleptMs() - slept, 2000u);
    EXPECT_TRUE(s.tracksReady);
    EXPECT_EQ(s.numOfClosed, 2);
    EXPECT_TRUE(s.LinkTracks->Enabled);
}

// ---- current-frame commands and the main window's fit, on frames set directly ----

class CurrentFrame : public Program {
protected:
    void SetUp() override {
        Start();
        MainForm->maxFrNum = 4;
        SpotForm->AllocBuf();
        for (int f = 0; f < 4; ++f) MainForm->prm[f].X_nm_pix = MainForm->prm[f].Y_nm_pix = 100;
        MainForm->frNum = 0;
        SpotForm->scaleUm = 0.1;
        Fill(MainForm->greenOutBuf.get(), 64, 48);
        MainForm->sizeX = 64;
        MainForm->sizeY = 48;
        MainForm->sizeXY = 64 * 48;
    }
    // A w x h frame of 100 counts with Gaussian spots of the current FWHM (peak 1000) at spots + shift.
    void Fill(WORD* f, int w, int h, double shiftX = 0) {
        const float sigma = pxfit::SigmaPx(MainForm->curFWHMnm, 100);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double v = 100;
                for (const auto& c : spots) v += 1000 * pxfit::Gauss2D(x - c.first - shiftX, y - c.second, sigma);
                f[x + y * w] = static_cast<WORD>(v);
            }
    }
    std::vector<std::pair<double, double>> spots{{20.3, 15.6}, {44.0, 30.25}};
};

TEST_F(CurrentFrame, GaussFitOfTheMainWindow) {
    TMainForm& m = *MainForm;
    m.fitStep = 0.1;
    std::vector<WORD> img(41 * 61);
    const float sigma = pxfit::SigmaPx(m.curFWHMnm, 100);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 41; ++x)
            img[x + y * 41] = static_cast<WORD>(100 + 1000 * pxfit::Gauss2D(x - 20.25, y - 30.5, sigma));
    float x = -1, y = -1;
    m.spAmp = 0;
    EXPECT_GT(m.GaussFit(41, 61, img.data(), &x, &y), 0.0f);
    EXPECT_NEAR(x, 20.25, 0.0625);
    EXPECT_NEAR(y, 30.5, 0.0625);
    EXPECT_GT(m.spAmp, 100.0);
    x = y = 7;
    EXPECT_EQ(m.GaussFit(12, 40, nullptr, &x, &y), 0.0f);   // nothing read
    EXPECT_EQ(x, 0.0f);
    std::vector<WORD> flat(41 * 61, 500);
    x = y = 7;
    EXPECT_EQ(m.GaussFit(41, 61, flat.data(), &x, &y), 0.0f);
    EXPECT_EQ(y, 0.0f);
    m.prm[0].X_nm_pix = 0.5f;
    x = y = 7;
    Host().ExpectMessage("Wrong X_nm_pix");
    EXPECT_EQ(m.GaussFit(41, 61, img.data(), &x, &y), 0.0f);
    EXPECT_EQ(x, 7.0f);
    EXPECT_DOUBLE_EQ(m.Gauss2D(1, 1, 1), std::exp(-1.0));
}

TEST_F(CurrentFrame, RefreshFitsTheSpotsIntoTheTrackTableAndTheSpotMap) {
    TSpotForm& s = *SpotForm;
    s.SpotMap->Checked = true;
    s.spotsInMap = 3;
    MainForm->frNum = 2;
    ASSERT_TRUE(px::test::ClickMenu(s.RefreshSpots));
    ASSERT_EQ(s.numOFspots, 2);
    EXPECT_EQ(s.mSpotNum, 2);
    EXPECT_EQ(s.spotsInMap, 5);
    for (int i = 0; i < 2; ++i) {
        const SPOT& t = s.mSpot[i];
        const auto& c = spots[static_cast<std::size_t>(i)];
        EXPECT_NEAR(t.absX, c.first * 0.1, 0.007) << i;
        EXPECT_NEAR(t.absY, c.second * 0.1, 0.007) << i;
        EXPECT_EQ(t.x, static_cast<int>(t.absX * 1000 / 100));
        EXPECT_EQ(t.spInt[0], t.greenInt);
        EXPECT_NEAR(t.dist, std::hypot(s.mSpot[0].absX - s.mSpot[1].absX, s.mSpot[0].absY - s.mSpot[1].absY), 1e-6);
        const DOT& d = s.dot[static_cast<std::size_t>(3 + i)];
        EXPECT_EQ(d.frNum, 2);
        EXPECT_EQ(d.absX, t.absX);
        EXPECT_EQ(d.intens, t.greenInt);
    }
    // Without "Subtract Background" the intensity is the mean of the 5 x 5 box.
    s.SubtractBkgr->Checked = false;
    s.RefreshClick(nullptr);
    const SPOT& t = s.mSpot[0];
    int sum = 0;
    for (int y = s.spot[0].y - 2; y <= s.spot[0].y + 2; ++y)
        for (int x = s.spot[0].x - 2; x <= s.spot[0].x + 2; ++x) sum += MainForm->greenOutBuf[x + y * 64];
    EXPECT_FLOAT_EQ(t.greenInt, static_cast<float>(sum * 0.04));
    EXPECT_EQ(t.spInt[0], t.greenInt);
    EXPECT_EQ(s.spot[0].greenInt, t.greenInt);
}

TEST_F(CurrentFrame, CurrentSpotsPairsGreenAndRedInBothBuilds) {
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        if (variant == 1) {
            TearDown();
            Start({}, 1);
            MainForm->maxFrNum = 4;
            SpotForm->AllocBuf();
            MainForm->prm[0].X_nm_pix = MainForm->prm[0].Y_nm_pix = 100;
            Fill(MainForm->greenOutBuf.get(), 64, 48);
            MainForm->sizeX = 64;
            MainForm->sizeY = 48;
        }
        TMainForm& m = *MainForm;
        TSpotForm& s = *SpotForm;
        Fill(m.redOutBuf.get(), 64, 48, 0.5);
        m.showRED = true;
        m.redXsz = 64;
        m.redYsz = 48;
        s.showPairs = variant == 1;   // Pixolan23-L leaves it alone
        ASSERT_TRUE(px::test::ClickMenu(s.CurrentSpots));
        EXPECT_EQ(s.mSpotNum, 2);
        EXPECT_EQ(s.numOFspots, 2);
        EXPECT_EQ(s.redSpotNum, 2);
        EXPECT_TRUE(s.showPairs);
        for (int i = 0; i < 2; ++i) {
            const SPOT& g = s.mSpot[i];
            EXPECT_EQ(g.redInd, i);
            EXPECT_NEAR(s.redSpot[i].absX - g.absX, 0.05, 0.007);
            if (variant == 0) {
                EXPECT_NEAR(g.dX, -0.05, 0.007);
                EXPECT_NEAR(g.dY, 0.0, 0.007);
            } else {
                EXPECT_NEAR(g.dist, 0.05, 0.007);
            }
        }
        // A red frame of another size pairs nothing.
        m.redXsz = 63;
        s.CurrentSpotsClick(nullptr);
        if (variant == 0) {
            EXPECT_FALSE(s.showPairs);
            EXPECT_EQ(s.mSpot[0].dX, 1000.0f);
            EXPECT_EQ(s.mSpot[0].redInd, -1);
        } else {
            EXPECT_TRUE(s.showPairs);
        }
    }
}

TEST_F(CurrentFrame, LinkTracksJoinsAcrossOneMissingFrameAndReportsLongSteps) {
    TSpotForm& s = *SpotForm;
    MainForm->maxFrNum = 40;
    s.AllocBuf();
    s.scaleUm = 0.1;
    s.maxRad = 5;   // limit 0.6 µm
    auto put = [&](int i, int first, int len, float x0, float step) {
        SPOT& t = s.mSpot[i];
        t.closed = true;
        t.first = first;
        t.len = len;
        for (int f = first; f < first + len; ++f) {
            t.cX[f] = x0 + step * static_cast<float>(f - first);
            t.cY[f] = 1.0f;
            t.spInt[f] = 50;
        }
        s.passState.written.Mark(pxlink::WrittenFrames::Main, i, first, first + len - 1);
    };
    put(0, 0, 11, 0.0f, 0.1f);   // ends at frame 10 at (1.0, 1.0)
    put(1, 12, 5, 1.2f, 0.0f);   // starts at frame 12 at (1.2, 1.0)
    put(2, 20, 5, 1.0f, 0.0f);
    put(3, 26, 5, 1.3f, 1.0f);   // joins slot 2, then steps of 1 µm
    s.mSpotNum = 4;
    s.numOfClosed = 4;
    s.LinkTracks->Enabled = true;
    Host().AutoAnswerMessages = true;
    ASSERT_TRUE(px::test::ClickMenu(s.LinkTracks));
    EXPECT_EQ(s.mSpot[0].len, 11 + 5 + 1);
    EXPECT_FLOAT_EQ(s.mSpot[0].cX[11], 1.1f);
    EXPECT_FALSE(s.mSpot[1].closed);
    EXPECT_EQ(s.mSpot[2].len, 11);
    EXPECT_FALSE(s.mSpot[3].closed);
    EXPECT_EQ(s.numOfClosed, 2);
    const std::vector<String> msgs = Messages();
    ASSERT_FALSE(msgs.empty());
    // One box for the four long steps of the join: the first one, counted.
    const auto bad = std::find_if(msgs.begin(), msgs.end(), [](const String& t) { return t.starts_with("BAD LINK"); });
    ASSERT_NE(bad, msgs.end());
    EXPECT_TRUE(bad->starts_with("BAD LINK \n sp(I)=2, sp(J)=3, Badfr=")) << *bad;
    EXPECT_TRUE(bad->ends_with(" (4 bad links)")) << *bad;
    EXPECT_EQ(std::count_if(msgs.begin(), msgs.end(), [](const String& t) { return t.starts_with("BAD LINK"); }), 1);
}

// A noisy record shows the pixel-limit message once in a pass, not once per frame, counting the frames.
TEST_F(SpotPasses, PixelLimitShowsOncePerPass) {
    Start();
    const int w = 512, h = 512;
    std::vector<pxv::Frame> frames;
    for (int k = 0; k < 3; ++k) {
        pxv::Frame f = pxtest::MakeFrame(pxtest::CountsHeader(w, h, 16, 40 * k), k);
        std::uint32_t r = 12345 + k;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int dx = (x + 3) % 7 - 3, dy = (y + 3) % 7 - 3;
                r = r * 1664525u + 1013904223u;
                f.pixels[x + y * w] = static_cast<WORD>(100 + 2000 * std::exp(-(dx * dx + dy * dy) / 2.25) + (r >> 29));
            }
        frames.push_back(f);
    }
    const std::string path = pxtest::TmpPath("noisy.pxv");
    pxtest::WriteBytes(path, pxtest::EncodeFrames(frames));
    OpenNamed(path);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Spoting));
    Host().AutoAnswerMessages = true;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(px::test::ClickMenu(SpotForm->Detect));
        const std::vector<String> msgs = Messages();
        EXPECT_EQ(std::count(msgs.begin(), msgs.end(), String("Pixel Limit Reached => Data Truncated (3 frames)")),
                  pass + 1);
    }
    // The spot map built while the record plays (no pass): the same, once for the loop.
    SpotForm->SpotMap->Checked = true;
    Host().Clear();
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Play));
    EXPECT_EQ(Messages(), std::vector<String>{"Pixel Limit Reached => Data Truncated (3 frames)"});
}

}   // namespace
