// Spot detection as the tracking window runs it on the main window's processed frame: tables,
// messages, status text, the work map, the display commands and the filament masks.
#include <algorithm>
#include <cmath>

#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "fitting/SpotModel.h"
#include "spot.h"

using pxtest::Program;

namespace {

class SpotDetection : public Program {
protected:
    // A w x h processed frame of `background` counts with Gaussian spots of the current FWHM.
    void Frame(int w, int h, WORD background) {
        // The sizes are set directly; the buffer must already hold w * h words.
        MainForm->sizeX = w;
        MainForm->sizeY = h;
        MainForm->sizeXY = w * h;
        std::fill_n(MainForm->greenOutBuf.get(), w * h, background);
    }
    void AddSpot(double cx, double cy, double peak) {
        // The width of each spot follows the current FWHM and the nm-per-pixel scale of frame 0.
        const float sigma = pxfit::SigmaPx(MainForm->curFWHMnm, MainForm->prm[0].X_nm_pix);
        WORD* f = MainForm->greenOutBuf.get();
        for (int y = 0; y < MainForm->sizeY; ++y)
            for (int x = 0; x < MainForm->sizeX; ++x)
                f[x + y * MainForm->sizeX] += static_cast<WORD>(peak * pxfit::Gauss2D(x - cx, y - cy, sigma));
    }
    int DetectWhole() {
        // Returns the number of pixels detected, which the tests compare with detectPixs.
        return SpotForm->DetectGaussSpots(0, MainForm->sizeX, 0, MainForm->sizeY, MainForm->greenOutBuf.get());
    }
};

TEST_F(SpotDetection, FlatFrameFindsNothing) {
    // Each pass starts fresh and destroys its forms at the end, so the filament setting of one
    // pass does not carry into the next.
    for (bool filaments : {false, true}) {
        SCOPED_TRACE(filaments);
        Start();
        SpotForm->TrackFilaments->Checked = filaments;
        Frame(64, 48, 100);
        EXPECT_EQ(DetectWhole(), 0);
        EXPECT_EQ(SpotForm->detectPixs, 0);
        EXPECT_EQ(SpotForm->numOFspots, 0);
        EXPECT_EQ(px::test::PanelText(SpotForm->StatBar, 0), "0 objects (0 pixels, 0 cnts/pix), 0 completed tracks");
        EXPECT_EQ(SpotForm->PxgraphRight->axXlab, "Min. Distance (µm)");
        DestroyPixolanForms();
    }
}

TEST_F(SpotDetection, OneSpotGivesOneGroupOneCentreAndTheLoneDistance) {
    Start();
    Frame(64, 48, 100);
    AddSpot(30, 20, 1000);
    const int n = DetectWhole();
    TSpotForm& s = *SpotForm;
    ASSERT_GT(n, 0);
    EXPECT_EQ(s.detectPixs, n);
    ASSERT_EQ(s.numOFspots, 1);
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        // Each detected pixel belongs to group 0, is numbered by its index, lies within 2 pixels
        // of the centre, carries the frame value as `cent`, and has a whole-number intensity.
        EXPECT_EQ(s.pix[i].grp, 0);
        EXPECT_EQ(s.pix[i].num, i);
        EXPECT_LE(std::abs(s.pix[i].x - 30), 2);
        EXPECT_LE(std::abs(s.pix[i].y - 20), 2);
        EXPECT_EQ(s.pix[i].cent, MainForm->greenOutBuf[s.pix[i].x + s.pix[i].y * 64]);
        EXPECT_EQ(s.pix[i].greenInt, std::trunc(s.pix[i].greenInt));
        sx += s.pix[i].x;
        sy += s.pix[i].y;
    }
    // The spot centre is the mean of its pixels' coordinates, truncated.
    EXPECT_EQ(s.spot[0].x, static_cast<int>(sx / n));
    EXPECT_EQ(s.spot[0].y, static_cast<int>(sy / n));
    EXPECT_EQ(s.spot[0].num, 0);
    EXPECT_FALSE(s.spot[0].engaged);
    // A lone spot with no neighbour gets 10000 * 100 * 0.001 = 1000.
    EXPECT_FLOAT_EQ(s.spot[0].dist, 10000.0f * 100.0f * 0.001f);
    EXPECT_GT(s.spot[0].greenInt, 0.0f);
    // The work map holds index 0 only at the spot centre and kNoMapEntry everywhere else.
    for (int i = 0; i < 64 * 48; ++i)
        EXPECT_EQ(s.curMap[i], i == s.spot[0].x + s.spot[0].y * 64 ? 0 : kNoMapEntry) << i;
    EXPECT_EQ(px::test::PanelText(s.StatBar, 0).substr(0, 10), "1 objects ");
    // With the spot map on, the status text counts its entries.
    s.SpotMap->Checked = true;
    s.spotsInMap = 17;
    DetectWhole();
    const String status = px::test::PanelText(s.StatBar, 0);
    EXPECT_TRUE(status.ends_with("completed tracks, (17 Spots in Map)")) << status;
}

TEST_F(SpotDetection, SettingsReachTheDetection) {
    Start();
    MainForm->curFWHMnm = 300;
    MainForm->prm[0].X_nm_pix = 80;
    MainForm->noZeroPix = true;
    SpotForm->sensThr = 14;
    SpotForm->SubtractBkgr->Checked = false;
    pxdet::DetectSettings s = SpotForm->DetectionSettings();
    EXPECT_DOUBLE_EQ(s.fwhmNm, 300);
    EXPECT_DOUBLE_EQ(s.nmPerPixel, 80);
    EXPECT_TRUE(s.noZeroPix);
    EXPECT_EQ(s.sensThr, 14);
    EXPECT_FALSE(s.subtractBkgr);
    // Variant 0 keeps 10000 groups at most; variant 1 allows 20000 and has background subtraction
    // on after start.
    EXPECT_EQ(s.maxGroups, 10000);
    DestroyPixolanForms();
    Start({}, 1);
    EXPECT_EQ(SpotForm->DetectionSettings().maxGroups, 20000);
    EXPECT_TRUE(SpotForm->DetectionSettings().subtractBkgr);
}

TEST_F(SpotDetection, SpotAmplitudeFollowsTheBackgroundOption) {
    Start();
    Frame(40, 40, 100);
    AddSpot(20, 20, 800);
    ASSERT_EQ(DetectWhole() > 0, true);
    const float withBkgr = SpotForm->spot[0].greenInt;
    SpotForm->SubtractBkgr->Checked = false;
    DetectWhole();
    // Without subtraction the amplitude rises by about the background of 100.
    EXPECT_NEAR(SpotForm->spot[0].greenInt - withBkgr, 100.0f, 1.0f);   // the ring mean is the background
}

TEST_F(SpotDetection, PixelLimitShowsItsMessageOnceAndGroupsThePixelsFound) {
    Start();
    const int w = 512, h = 512;
    Frame(w, h, 100);
    // Bright spots every 7 pixels with a little noise: far more than 50,000 candidates.
    WORD* f = MainForm->greenOutBuf.get();
    std::uint32_t r = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // dx and dy run from -3 to 3, the offset from the nearest point of a 7-pixel lattice.
            const int dx = (x + 3) % 7 - 3, dy = (y + 3) % 7 - 3;
            // A linear congruential step; r >> 29 keeps the top three bits, so the noise is 0 to 7
            // counts.
            r = r * 1664525u + 1013904223u;
            f[x + y * w] = static_cast<WORD>(100 + 2000 * std::exp(-(dx * dx + dy * dy) / 2.25) + (r >> 29));
        }
    Host().ExpectMessage("Pixel Limit Reached => Data Truncated");
    // Detection stops at 50000 pixels and returns that count.
    EXPECT_EQ(DetectWhole(), 50000);
    EXPECT_EQ(Messages().size(), 1u);
    TSpotForm& s = *SpotForm;
    EXPECT_EQ(s.detectPixs, 50000);
    ASSERT_GT(s.numOFspots, 100);
    // Every pixel found before the limit is still assigned a group.
    for (int i = 0; i < s.detectPixs; ++i) ASSERT_GE(s.pix[i].grp, 0) << i;
    EXPECT_LT(s.pix[49999].y, h - 7);   // the scan stopped before the end of the frame
}

TEST_F(SpotDetection, SmallRegionsAreRefused) {
    Start();
    Frame(64, 100, 100);
    Host().ExpectMessage("Area is too small");
    // A 12-pixel-wide region is refused with -1.
    EXPECT_EQ(SpotForm->DetectGaussSpots(0, 12, 0, 100, MainForm->greenOutBuf.get()), -1);
    SpotForm->TrackFilaments->Checked = true;
    Host().ExpectMessage("Area is too small for filament tracking");
    // With filament tracking, even a 22-pixel-wide region is refused.
    EXPECT_EQ(SpotForm->DetectGaussSpots(0, 22, 0, 100, MainForm->greenOutBuf.get()), -1);
}

TEST_F(SpotDetection, DisplayCommandsPaintPixelsOrCentres) {
    Start();
    Frame(64, 48, 100);
    AddSpot(30, 20, 1000);
    AddSpot(12, 30, 600);
    std::vector<WORD> original(MainForm->greenOutBuf.get(), MainForm->greenOutBuf.get() + 64 * 48);

    SpotForm->Show();
    // Alt+S replaces the processed frame with each detected pixel's intensity at its position and
    // 0 everywhere else.
    px::test::PressKey(SpotForm, 'S', TShiftState(ssAlt));
    TSpotForm& s = *SpotForm;
    ASSERT_EQ(s.numOFspots, 2);
    std::vector<WORD> expect(64 * 48, 0);
    for (int i = 0; i < s.detectPixs; ++i) expect[s.pix[i].x + s.pix[i].y * 64] = static_cast<WORD>(s.pix[i].greenInt);
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), MainForm->greenOutBuf.get()));

    // The frame is restored first, because Alt+S has overwritten it.
    std::copy(original.begin(), original.end(), MainForm->greenOutBuf.get());
    // Alt+E paints only the spot centres, one value for each of the two spots.
    px::test::PressKey(SpotForm, 'E', TShiftState(ssAlt));
    std::fill(expect.begin(), expect.end(), WORD(0));
    for (int i = 0; i < s.numOFspots; ++i)
        expect[s.spot[i].x + s.spot[i].y * 64] = static_cast<WORD>(s.spot[i].greenInt);
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), MainForm->greenOutBuf.get()));
    EXPECT_EQ(std::count_if(expect.begin(), expect.end(), [](WORD v) { return v != 0; }), 2);
}

TEST_F(SpotDetection, CommandsNeedingTheMapsRepeatTheMessageWhenTheyAreMissing) {
    Start();
    OpenNamed(pxtest::WriteRecord("nomaps.pxv", 3, 32, 24));
    SpotForm->curMap.reset();
    // Each command must show the memory message, consume it, and leave spot mode off.
    for (TMenuItem* it : {SpotForm->Detect, SpotForm->RefreshSpots, SpotForm->CurrentSpots, SpotForm->ShowSpots,
                          SpotForm->ShowExtrems, SpotForm->ShowDensityMap}) {
        SCOPED_TRACE(it->PlainCaption());
        Host().ExpectMessage("Can not allocate memory for image buffers");
        ASSERT_TRUE(px::test::ClickMenu(it));
        EXPECT_EQ(Host().Pending(), 0u);
        EXPECT_FALSE(MainForm->spoting);
    }
}

TEST_F(SpotDetection, FilamentMasksFollowTheMainWindowsFwhmAndRefuseABrokenScale) {
    Start();
    SpotForm->FillActinMasks(0);   // the argument is not used
    const pxdet::ActinMasks at250 = SpotForm->actinMask;
    // With the FWHM set at start, the largest of the first 361 mask values is 50.
    EXPECT_FLOAT_EQ(*std::max_element(&at250.m[0][0][0], &at250.m[0][0][0] + 361), 50.0f);
    MainForm->curFWHMnm = 400;
    SpotForm->FillActinMasks(250);
    EXPECT_FALSE(std::equal(&at250.m[0][0][0], &at250.m[0][0][0] + 361, &SpotForm->actinMask.m[0][0][0]));

    const pxdet::ActinMasks before = SpotForm->actinMask;
    // A NaN scale makes the masks uncomputable: the message appears and all 10 * 361 values stay
    // as they were.
    MainForm->prm[0].X_nm_pix = std::nanf("");
    Host().ExpectMessage("Something wrong with the scale or FWHM");
    SpotForm->FillActinMasks(400);
    EXPECT_TRUE(std::equal(&before.m[0][0][0], &before.m[0][0][0] + 10 * 361, &SpotForm->actinMask.m[0][0][0]));
}

TEST_F(SpotDetection, FilamentScanLeavesItsResponseMapInTheProcessedFrame) {
    Start();
    Frame(64, 64, 0);
    WORD* f = MainForm->greenOutBuf.get();
    f[0] = 5;
    // A bright row at y = 32, on an otherwise empty frame apart from f[0] = 5 on the rim.
    for (int x = 5; x < 60; ++x) f[x + 32 * 64] = 1000;   // a horizontal line
    SpotForm->FillActinMasks(0);                          // as after an open
    SpotForm->TrackFilaments->Checked = true;
    const int n = DetectWhole();
    ASSERT_GT(n, 0);
    // Scanned positions hold 0 or the response x 10; the rim is untouched.
    EXPECT_EQ(f[0], 5);
    for (int i = 0; i < n; ++i) EXPECT_GT(f[SpotForm->pix[i].x + SpotForm->pix[i].y * 64], 0);
    // A scanned position far from the line is left at 0.
    EXPECT_EQ(f[20 + 12 * 64], 0);
}

}   // namespace
