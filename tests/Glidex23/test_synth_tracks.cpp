// Synthetic tracks: the generator gives what it is asked for, and the measure pass recovers it.
#include "measures/Measures.h"
#include "tracksynth/TrackSynth.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace glidex;

namespace {

// With the speed at 1 µm/s and D at 0, every frame moves X by exactly speed times the frame
// interval, so the checks below are exact.
TEST(GlidexSynthTracks, LayoutsLengthsFirstFramesStopsAndSteps) {
    synth::TrackSpec spec;
    spec.len = 40;
    spec.first = 7;
    spec.speed_umPerS = 1;
    spec.D_um2PerS = 0;
    spec.stops = {{10, 5}};
    spec.intensityBefore = 120;
    spec.intensityAfter = 70;
    spec.stepPoint = 30;
    std::mt19937 rng(3);
    const pxi::Track t = synth::MakeTrack(spec, rng);
    EXPECT_EQ(t.layout, pxi::Layout::L2022);
    EXPECT_EQ(t.len, 40);
    EXPECT_EQ(t.first, 7);
    ASSERT_EQ(t.time.size(), 40u);
    // 0.21 is first (7) times the 0.03 s frame interval that the L2016 track reports below as
    // frameInterval.
    EXPECT_FLOAT_EQ(t.time[0], 0.21f);
    EXPECT_NEAR(t.x[1] - t.x[0], 0.03, 1e-6);
    // The stop {10, 5} holds points 10 to 14 at the position of point 9, and motion starts again
    // at point 15.
    for (int p = 10; p < 15; ++p) EXPECT_EQ(t.x[size_t(p)], t.x[9]) << p;
    EXPECT_NE(t.x[15], t.x[14]);
    // stepPoint 30 is the first point that has intensityAfter.
    EXPECT_EQ(t.intensity[29], 120.0f);
    EXPECT_EQ(t.intensity[30], 70.0f);

    // The L2016 layout keeps no time column, only the frame interval.
    const pxi::Track old = synth::MakeTrack(spec, rng, pxi::Layout::L2016);
    EXPECT_TRUE(old.time.empty());
    EXPECT_FLOAT_EQ(old.frameInterval, 0.03f);

    SPOT s;
    ASSERT_TRUE(synth::FillSpot(s, old, 0.05));
    EXPECT_EQ(s.len, 40);
    // 0.05 · (7 + 1) = 0.4.
    EXPECT_FLOAT_EQ(s.time[1], 0.05f * 8);   // dTime · (first + p) without a time column
    EXPECT_EQ(s.iRed[39], -1000.0f);
    // intens is the mean over all points: (3600 + 700) / 40 = 107.5.
    EXPECT_FLOAT_EQ(s.intens, (30 * 120.0f + 10 * 70.0f) / 40);
    EXPECT_EQ(s.doubleInd, -1);
}

TEST(GlidexSynthTracks, MeasurePassRecoversDiffusionSpeedAndStep) {
    GlidexSettings s;
    float msd[kTimeTable], dl[kTimeTable];

    synth::TrackSpec brownian;
    brownian.D_um2PerS = 0.1;
    double sum = 0;
    // Dlat from a single track scatters widely, so 400 tracks are averaged before the check
    // against D.
    const auto set = synth::MakeTracks(brownian, 400, 11);
    for (const pxi::Track& t : set) {
        SPOT r;
        ASSERT_TRUE(synth::FillSpot(r, t));
        MeasureTrack(r, s, msd, dl, true);
        sum += r.Dlat;
    }
    EXPECT_NEAR(sum / double(set.size()), 0.1, 0.01);

    synth::TrackSpec directed;
    directed.D_um2PerS = 0;
    directed.speed_umPerS = 2.5;
    directed.angle_rad = M_PI;   // towards smaller X
    directed.intensityBefore = 200;
    directed.intensityAfter = 100;
    directed.stepPoint = 60;
    directed.intensityNoise_SD = 5;
    // With D at 0 the path is a straight line, so vel must match the set speed to 1e-4 and the
    // intensity step alone has to come from the noise.
    std::mt19937 rng(5);
    SPOT r;
    ASSERT_TRUE(synth::FillSpot(r, synth::MakeTrack(directed, rng)));
    MeasureTrack(r, s, msd, dl, true);
    EXPECT_NEAR(r.vel, 2.5, 1e-4);
    EXPECT_EQ(r.drTm, 60);
    EXPECT_NEAR(r.upInt, 200, 5);
    EXPECT_NEAR(r.dnInt, 100, 5);
    EXPECT_GT(r.Stest, 5);
    s.AbsoluteXspeed = true;
    // With AbsoluteXspeed the speed keeps the sign of the X motion, and angle π gives -2.5.
    EXPECT_NEAR(MeanSpeed_umPerT(r, s), -2.5, 1e-4);
}

}   // namespace
