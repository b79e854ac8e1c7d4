// The tracking window's track measures and distributions as the window shows them: the averaged MSD
// handed to the measurements window, the once-per-run notes, the pair of distributions and their hand-
// over, track browsing and one track in the measurements window, the bin-size dialogs, the velocity
// note and step, the outline distances and the graph settings by mouse position.
#include <cmath>

#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "PxgraphDlg.h"
#include "area.h"
#include "spot.h"

using pxtest::Program;

namespace {

constexpr int kFrames = 40;

class SpotMeasures : public Program {
protected:
    void SetUp() override {
        Start();
        MainForm->maxFrNum = kFrames;
        SpotForm->AllocBuf();
        ASSERT_TRUE(SpotForm->FrameArraysHeld());
        for (int i = 0; i < kFrames; ++i) SpotForm->time[i] = 0.1f * float(i);
        MainForm->Ftime = SpotForm->time[kFrames - 1];   // the record's end, as an open leaves it
    }
    // A closed good track over frames first .. first+len-1 moving by (vx, vy) µm per frame, intensity g.
    SPOT& Put(int k, int first, int len, float vx, float vy, float g = 100) {
        SPOT& s = SpotForm->mSpot[k];
        s.closed = s.good = true;
        s.first = first;
        s.len = len;
        s.x = k;
        s.y = 2 * k;
        s.greenInt = g;
        for (int i = 0; i < len; ++i) {
            s.spInt[first + i] = g;
            s.redInt[first + i] = g / 2;
            s.cX[first + i] = vx * float(i) + 0.3f * float(i % 2);
            s.cY[first + i] = vy * float(i);
        }
        SpotForm->mSpotNum = std::max(SpotForm->mSpotNum, k + 1);
        return s;
    }
};

TEST_F(SpotMeasures, CalcDlatMSDMeasuresTheClosedTracksAndShowsTheAveragedCurve) {
    TSpotForm& s = *SpotForm;
    Put(0, 0, 10, 0.1f, 0);
    Put(1, 5, 10, 0, 0.2f).closed = false;
    Put(2, 20, 10, 0.05f, 0.05f, 40);
    Put(3, 2, 12, 0.1f, 0.1f, 60);
    s.numOFspots = 77;
    s.showDlat = true;
    s.ShowMSDdTClick(nullptr);
    EXPECT_EQ(Host().SleptMs(), 0u);   // no note
    EXPECT_EQ(s.numOFspots, 3);
    EXPECT_FLOAT_EQ(s.spot[1].greenInt, 40.0f * 9 / 10);   // every point but the last, over len
    EXPECT_FLOAT_EQ(s.spot[1].Dlat, s.mSpot[2].Dlat);
    EXPECT_GT(s.mSpot[0].Dlat, 0.0f);
    EXPECT_FLOAT_EQ(s.mSpot[1].Dlat, 0.0f);
    EXPECT_EQ(s.MSDlen, 11);
    EXPECT_NEAR(s.dTime, 0.1, 1e-6);
    EXPECT_TRUE(AreaForm->Visible);
    EXPECT_TRUE(AreaForm->MSDver_dT->Checked);
    EXPECT_FLOAT_EQ(AreaForm->data[2][3], s.avMSD[3]);
    EXPECT_FLOAT_EQ(AreaForm->data[4][10], 1.0f);   // only the 12-point track reaches lag 10
    EXPECT_GT(s.msdSD[3], 0.0f);
    EXPECT_DOUBLE_EQ(MainForm->averSpotInt, s.averIntens);   // ShowMSDdT ends with CalcDist on the summary
    EXPECT_EQ(MainForm->spotsNum, 3);
    EXPECT_TRUE(s.data_ready);
    EXPECT_EQ(s.PxgraphRight->axXlab, "Dlat (µm2/s)");
}

TEST_F(SpotMeasures, EachNoteOfARunIsShownOnceAndTooFewEntriesMeasureNothing) {
    TSpotForm& s = *SpotForm;
    for (int k = 0; k < 6; ++k) Put(k, 3 * k, 8, 0.1f, 0, 0);   // no intensity
    Host().ExpectMessage("Intens=0, 0-7");
    s.CalcDlatMSD();
    EXPECT_EQ(Host().SleptMs(), 0u);

    // A record without time stamps: every track loses closed, the note comes once, for track 0.
    std::fill_n(s.time, kFrames, 0.0f);
    std::vector<String> shown;
    px::test::SetRecorder(MainForm->MessageBmp->Canvas, &shown, false);
    s.CalcDlatMSD();
    px::test::SetRecorder(MainForm->MessageBmp->Canvas, nullptr);
    EXPECT_EQ(Host().SleptMs(), 3000u);
    std::erase_if(shown, [](const String& l) { return l.rfind("TextOut", 0) != 0; });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("\"Wrong Time, spot 0, begTm=0, first=0, endTm=0, last=7\""), String::npos) << shown[0];
    for (int k = 0; k < 6; ++k) EXPECT_FALSE(s.mSpot[k].closed);

    s.mSpotNum = 2;
    s.mSpot[0].closed = true;
    s.mSpot[0].Dlat = 5;
    s.CalcDlatMSD();
    EXPECT_EQ(Host().SleptMs(), 5000u);   // "Very few objects detected", 2 s
    EXPECT_FLOAT_EQ(s.mSpot[0].Dlat, 5.0f);
}

TEST_F(SpotMeasures, CalcDistWithTwoEntriesHandsTheAveragesOverWithoutDrawing) {
    TSpotForm& s = *SpotForm;
    s.spot[0].greenInt = 100;
    s.spot[1].greenInt = 300;
    s.spot[0].dist = 0.5f;
    s.spot[1].dist = 1.5f;
    s.numOFspots = 2;
    MainForm->frNum = 4;
    s.CalcDist(s.spot.data());
    EXPECT_DOUBLE_EQ(MainForm->averSpotInt, 200);
    EXPECT_DOUBLE_EQ(MainForm->interSpotDist, 1.0);
    EXPECT_EQ(MainForm->spotsNum, 2);
    EXPECT_FALSE(s.data_ready);
    float row = 0;
    for (int b = 0; b < 100; ++b) row += s.intensDistr[4 * 100 + b];
    EXPECT_FLOAT_EQ(row, 2.0f);   // the current frame's row of the intensity distribution

    // One entry: a beep, the averages cleared, nothing handed over.
    s.numOFspots = 1;
    const int beeps = Host().Beeps();
    s.CalcDist(s.spot.data());
    EXPECT_EQ(Host().Beeps(), beeps + 1);
    EXPECT_DOUBLE_EQ(s.averIntens, 0);
    EXPECT_EQ(MainForm->spotsNum, 2);

    // Three entries draw, with the notes and titles.
    s.spot[2].greenInt = 200;
    s.spot[2].dist = 1.0f;
    s.spot[2].Dlat = 0.25f;
    s.numOFspots = 3;
    s.showDlat = true;
    MainForm->dT = 0.0301;
    s.CalcDist(s.spot.data());
    EXPECT_TRUE(s.data_ready);
    EXPECT_EQ(s.PxgraphLeft->Note0.rfind("Av. Intens=200 counts (3 objects) Bin Size=", 0), 0u) << s.PxgraphLeft->Note0;
    EXPECT_EQ(s.PxgraphRight->axXlab, "Dlat (µm2/s)");
    EXPECT_NE(s.PxgraphRight->Note0.find(", FWHM=250nm, dT=0.03s, MaxDist=5pix. Bin Size="), String::npos)
        << s.PxgraphRight->Note0;
}

TEST_F(SpotMeasures, BrowsingStepsToClosedTracksAndShowsOneInTheMeasurementsWindow) {
    TSpotForm& s = *SpotForm;
    Put(0, 0, 5, 0.1f, 0).closed = false;
    Put(2, 4, 10, 0.1f, 0);
    Put(4, 10, 6, 0.2f, 0);
    s.curObj = 2;
    s.PrevSpClick(nullptr);   // the first closed track: shown again
    EXPECT_EQ(s.curObj, 2);
    EXPECT_EQ(s.StatBar->Panels->Items[0]->Text(), "spNum=2 closed");
    EXPECT_EQ(MainForm->step_str.rfind("N=2 ,Dlat=", 0), 0u) << MainForm->step_str;
    EXPECT_NE(MainForm->step_str.find(" 9 points, GreenInt=100c/p, RedInt="), String::npos);
    EXPECT_EQ(MainForm->firstValInd, 4);
    EXPECT_EQ(MainForm->lastValInd, 13);
    EXPECT_EQ(MainForm->crossX, 2);
    EXPECT_TRUE(MainForm->CrossTimer->Enabled);
    EXPECT_FLOAT_EQ(MainForm->Carea[4][5], 0.4f);
    EXPECT_EQ(s.obj, s.spot.data());
    s.NextSpClick(nullptr);
    EXPECT_EQ(s.curObj, 4);
    EXPECT_FLOAT_EQ(MainForm->Carea[1][9], 0.0f);   // the earlier track's frames are cleared
    // velocity over velStep (3) frames: 0.6 + 0.3 µm in 0.3 s
    EXPECT_NEAR(MainForm->Carea[2][10], 0.9 / 0.3, 1e-4);
    s.NextSpClick(nullptr);
    EXPECT_EQ(s.curObj, 4);
    px::test::PressKey(SpotForm, VK_NEXT);   // Page Down: "Prev Spot"
    EXPECT_EQ(s.curObj, 2);
    px::test::PressKey(SpotForm, VK_PRIOR);   // Page Up: "Next Spot"
    EXPECT_EQ(s.curObj, 4);

    // A slot never closed keeps a stale range beyond the record: only the record's frames are read.
    SPOT& stale = s.mSpot[6];
    stale.first = kFrames - 2;
    stale.len = 500;
    s.mSpotNum = 7;
    s.curObj = 6;
    s.NextSpClick(nullptr);
    EXPECT_EQ(s.StatBar->Panels->Items[0]->Text(), "spNum=6 Error");
    EXPECT_EQ(MainForm->lastValInd, kFrames - 1);
}

TEST_F(SpotMeasures, BinSizesOutsideTheRangeOrNoNumberAreRefused) {
    TSpotForm& s = *SpotForm;
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"abc", false}, {"0.0009", false}, {"10001", false}, {"2.5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Host().ExpectInput(c.text);
        if (!c.accepted) Host().ExpectMessage("Left Bin Size Out of Order");
        s.SetLeftBinSizeClick(nullptr);
        EXPECT_EQ(s.SetLeftBinSize->Caption(), c.accepted ? "Left Bin Size=2.5" : "Left Bin Size=10");
        EXPECT_DOUBLE_EQ(s.leftBinSize, c.accepted ? 2.5 : 10);
    }
    Host().ExpectInput("abc").ExpectMessage("Right Bin Size Out of Order");
    s.SetRightBinSizeClick(nullptr);
    EXPECT_DOUBLE_EQ(s.rightBinSize, 0.05);
    Host().ExpectInputCancel();
    s.SetRightBinSizeClick(nullptr);
    EXPECT_EQ(s.SetRightBinSize->Caption(), "Right Bin Size=0.05");
}

TEST_F(SpotMeasures, VelocityNoteIsCutToThreeDecimalsAndTheVelocityStepRedrawsIt) {
    TSpotForm& s = *SpotForm;
    for (int k = 0; k < 3; ++k) {
        SPOT& t = Put(k, 0, 20, 0, 0);
        t.greenInt = float(50 + 10 * k);
        for (int i = 0; i < 20; ++i) t.cX[i] = 0.1238f * s.time[i];   // 0.1238 µm/s
    }
    s.numOFspots = 3;
    s.ShowVelDistClick(nullptr);
    EXPECT_EQ(s.PxgraphRight->Note0, "Aver. Vel=0.123µm/s, SD=0 (VelStep=3)");
    EXPECT_EQ(s.PxgraphLeft->Note0, "Aver. Intens=60 counts (3 objects)");
    EXPECT_EQ(s.PxgraphRight->axXlab, "Velocity (µm/s)");
    EXPECT_NEAR(s.mSpot[1].averVel, 0.1238, 1e-5);

    Host().ExpectInput("abc").ExpectMessage("Velocity Step is out of order");
    MainForm->SetVelocityStepClick(nullptr);
    EXPECT_EQ(MainForm->velStep, 3);
    s.tracksReady = true;
    Host().ExpectInput("5");
    MainForm->SetVelocityStepClick(nullptr);
    EXPECT_EQ(MainForm->velStep, 5);
    EXPECT_EQ(MainForm->SetVelocityStep->Caption(), "Set Velocity Step (5)");
    EXPECT_EQ(s.PxgraphRight->Note0, "Aver. Vel=0.123µm/s, SD=0 (VelStep=5)");

    // Fewer than 3 good closed tracks.
    s.mSpot[0].good = s.mSpot[1].good = false;
    Host().ExpectMessage("Too few objects");
    s.ShowVelDistClick(nullptr);
}

TEST_F(SpotMeasures, OutlineModeWithNoOutlineGivesEveryTrackTheSameDistance) {
    TSpotForm& s = *SpotForm;
    Put(0, 0, 10, 0.1f, 0);
    Put(1, 10, 10, 0.2f, 0);
    Put(2, 20, 10, 0.05f, 0);
    MainForm->ShowOutline->Checked = true;
    MainForm->outline[0] = TPoint(-1, -1);
    MainForm->prm[0].X_nm_pix = 100;
    s.AutoBinSize->Checked = false;
    s.rightBinSize = 50;
    s.JumpsDistrClick(nullptr);
    const float d = float(std::sqrt(1e9) * 100 * 0.001);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(s.mSpot[k].distToEdge, d);
    EXPECT_TRUE(s.data_ready);
}

TEST_F(SpotMeasures, SetGraphEditsTheGraphUnderTheMouse) {
    TSpotForm& s = *SpotForm;
    for (const auto& [x, graph] :
         {std::pair{10, s.PxgraphLeft.get()}, std::pair{s.ClientWidth - 10, s.PxgraphRight.get()}}) {
        s.FormMouseMove(nullptr, {}, x, 5);
        TPxgraph* bound = nullptr;
        Host().ExpectModal([&](TForm&) { bound = PxgraphDlgForm->Graph; });
        s.SetGraphsClick(nullptr);
        EXPECT_EQ(bound, graph);
    }
}

}   // namespace
