// Track measures over the tracking window's track table: frame interval, Dlat, MSD intercept, velocity,
// intensities, the averaged MSD with its spread, the summary table, the once-per-run notes, and the
// growth of the MSD between lags.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "linking/TrackRecords.h"
#include "measures/Motion.h"
#include "measures/TrackMeasures.h"

using namespace pxmeas;

namespace {

// A track table of SPOT records whose per-frame arrays the fixture owns, frame times and lag tables.
struct Table {
    explicit Table(int frames, float frameStep_s = 0.1f) : frames(frames), time(frames) {
        for (int i = 0; i < frames; ++i) time[i] = frameStep_s * float(i);
    }
    // A closed track over frames first .. first+len-1 with positions from pos(k) (k = point index).
    template <class Pos>
    SPOT& Add(int first, int len, Pos pos, float green = 100, float red = 10) {
        auto& a = arrays.emplace_back();
        for (auto& v : a) v.assign(frames, 0.0f);
        for (int k = 0; k < len && first + k < frames; ++k) {
            const auto p = pos(k);
            a[0][first + k] = green;
            a[1][first + k] = p.first;
            a[2][first + k] = p.second;
            a[3][first + k] = red;
        }
        SPOT s;
        s.closed = true;
        s.good = true;
        s.first = first;
        s.len = len;
        s.x = 7;
        s.y = 9;
        tracks.push_back(s);
        return tracks.back();
    }
    SPOT& Straight(int first, int len, float step = 0.1f) {
        return Add(first, len, [step](int k) { return std::pair<float, float>(step * k, 0); });
    }
    MeasureRun Run(const MeasureSettings& set = {}) {
        for (size_t j = 0; j < tracks.size(); ++j) {
            tracks[j].spInt = arrays[j][0].data();
            tracks[j].cX = arrays[j][1].data();
            tracks[j].cY = arrays[j][2].data();
            tracks[j].redInt = arrays[j][3].data();
        }
        const LagTables tab{msd.data(), dlat.data(), tm.data(), avMSD.data(), nMSD.data(), msdSD.data()};
        return MeasureTrackTable(tracks.data(), int(tracks.size()), time.data(), frames, set, tab, summary.data(),
                                 int(summary.size()));
    }
    int frames;
    std::vector<float> time;
    std::vector<SPOT> tracks;
    std::vector<std::array<std::vector<float>, 4>> arrays;
    std::vector<SPOT> summary = std::vector<SPOT>(kMaxSpots);
    std::vector<float> msd = std::vector<float>(kLagTable), dlat = std::vector<float>(kLagTable),
                       tm = std::vector<float>(kLagTable), avMSD = std::vector<float>(kLagTable),
                       nMSD = std::vector<float>(kLagTable), msdSD = std::vector<float>(kLagTable);
};

TEST(TrackMeasures, TenPointsAtTenthSecondsGiveDt009AndFitOverFiveLags) {
    for (int fitLen : {20, 3}) {
        Table t(50);
        t.Straight(2, 10, 0.2f);
        t.Straight(20, 10, 0.3f);
        t.Straight(30, 10, 0.2f);
        t.dlat[5] = t.dlat[6] = -7;   // lags the Dlat table leaves alone for 10 points
        MeasureSettings set;
        set.msdFitLen = fitLen;
        const MeasureRun r = t.Run(set);
        EXPECT_EQ(r.measured, 3);
        // Last track: span 0.9 s over 10 points.
        const float dT = (t.time[39] - t.time[30]) / 10;
        EXPECT_NEAR(dT, 0.09f, 1e-6);
        for (int k = 0; k <= 9; ++k) EXPECT_FLOAT_EQ(t.tm[k], float(k) * dT);
        const int m = std::min(5, fitLen);
        // The fit line went into the Dlat table over lags 1 .. m only.
        EXPECT_NE(t.dlat[m], -7.0f);
        EXPECT_EQ(t.dlat[6], -7.0f);
        if (m < 5) {
            EXPECT_EQ(t.dlat[5], -7.0f);
        }
        std::vector<float> out(10);
        const LineFit f = FitLine(t.tm.data() + 1, t.msd.data() + 1, out.data(), m);
        ASSERT_TRUE(f.ok);
        EXPECT_FLOAT_EQ(t.tracks[2].MSD0, f.intercept);
        // Dlat: MSD/(4·dT·L) averaged over lags 2 .. 4 of a straight walk of 0.2 µm per point.
        double d = 0;
        for (int L = 2; L <= 4; ++L) d += 0.04 * L * L * 0.25 / (dT * L);
        EXPECT_NEAR(t.tracks[2].Dlat, d / 3, 1e-5);
        // Velocity over the default one-frame step: 0.2 µm per 0.1 s.
        EXPECT_NEAR(t.tracks[2].averVel, 2.0f, 1e-4);
    }
}

TEST(TrackMeasures, LongTrackMeasuredOver4999PointsIntensityOverAllPoints) {
    Table t(6100, 0.01f);
    std::mt19937 rng(5);
    std::normal_distribution<float> step(0, 0.03f);
    std::vector<float> x(6000), y(6000);
    for (int i = 1; i < 6000; ++i) {
        x[i] = x[i - 1] + step(rng);
        y[i] = y[i - 1] + step(rng);
    }
    t.Straight(0, 8);
    t.Straight(10, 8);
    t.Add(50, 6000, [&](int k) { return std::pair<float, float>(x[k], y[k]); });
    for (int i = 0; i < 6000; ++i) {
        t.arrays[2][0][50 + i] = float(i + 1);
        t.arrays[2][3][50 + i] = 2.0f * float(i + 1);
    }
    const MeasureRun r = t.Run();
    ASSERT_EQ(r.measured, 3);
    const float dT = (t.time[6049] - t.time[50]) / 6000;
    std::vector<float> msd(5000), dlat(5000);
    const double d = MsdAndDlat(x.data(), y.data(), msd.data(), dlat.data(), dT, 4999);
    EXPECT_FLOAT_EQ(t.tracks[2].Dlat, float(d));
    for (int L : {1, 100, 4998}) EXPECT_EQ(t.msd[L], msd[L]) << L;
    EXPECT_EQ(t.msd[4999], 0.0f);
    // Sum of the first 5999 points (1 .. 5999) over 6000 points, not over the capped 4999.
    EXPECT_FLOAT_EQ(t.tracks[2].greenInt, float(5999.0 * 6000 / 2 / 6000));
    EXPECT_FLOAT_EQ(t.tracks[2].averRedInt, float(5999.0 * 6000 / 6000));
    EXPECT_EQ(r.lags, 4998);
    EXPECT_TRUE(r.showAveraged);
    EXPECT_DOUBLE_EQ(r.dTime_s, (double(t.time[4998]) - t.time[0]) / 4998);
    EXPECT_EQ(t.nMSD[4998], 1.0f);
    EXPECT_EQ(t.nMSD[8], 1.0f);
    EXPECT_EQ(t.nMSD[7], 3.0f);
}

TEST(TrackMeasures, TwoPointTracksGiveOneLagAndNoCurve) {
    Table t(40);
    for (int k = 0; k < 4; ++k) t.Straight(5 * k, 2);
    t.avMSD[3] = t.nMSD[3] = t.msdSD[3] = 9;   // cleared by the run
    const MeasureRun r = t.Run();
    EXPECT_EQ(r.measured, 4);
    EXPECT_EQ(r.lags, 1);
    EXPECT_FALSE(r.showAveraged);
    EXPECT_EQ(r.dTime_s, 0.0);
    EXPECT_EQ(t.nMSD[1], 4.0f);
    EXPECT_EQ(t.nMSD[3], 0.0f);
    EXPECT_EQ(t.avMSD[3], 0.0f);
    EXPECT_NEAR(t.avMSD[1], 0.01f, 1e-7);
    // Fewer than 6 points: Dlat 0, still in the summary table.
    EXPECT_EQ(r.summaryCount, 4);
    for (const SPOT& s : t.tracks) EXPECT_EQ(s.Dlat, 0.0f);
    EXPECT_EQ(t.summary[3].greenInt, t.tracks[3].greenInt);
}

TEST(TrackMeasures, FewEntriesAndNoClosedTrackLeaveTheSummary) {
    Table t(40);
    t.Straight(0, 10);
    t.Straight(15, 10);
    t.nMSD[2] = 5;
    t.summary[0].greenInt = 42;
    MeasureRun r = t.Run();
    EXPECT_TRUE(r.tooFewEntries);
    EXPECT_EQ(r.measured, 0);
    EXPECT_EQ(t.nMSD[2], 0.0f);   // tables cleared before the count is checked
    EXPECT_EQ(t.tracks[0].Dlat, 0.0f);
    EXPECT_EQ(t.summary[0].greenInt, 42.0f);

    t.Straight(30, 5);
    for (SPOT& s : t.tracks) s.closed = false;
    r = t.Run();
    EXPECT_FALSE(r.tooFewEntries);
    EXPECT_EQ(r.summaryCount, 0);
    EXPECT_EQ(t.summary[0].greenInt, 42.0f);
    EXPECT_FALSE(r.showAveraged);
}

TEST(TrackMeasures, TimeThatDoesNotIncreaseIsReportedOncePerRun) {
    // A record without time stamps: every frame at 0 s.
    Table t(100, 0.0f);
    for (int k = 0; k < 8; ++k) t.Straight(10 * k + 1, 8);
    MeasureRun r = t.Run();
    EXPECT_EQ(r.wrongTime, 8);
    EXPECT_EQ(r.measured, 0);
    ASSERT_TRUE(r.wrongTimeNote.has_value());
    EXPECT_EQ(r.wrongTimeNote->track, 0);
    EXPECT_EQ(r.wrongTimeNote->firstFrame, 1);
    EXPECT_EQ(r.wrongTimeNote->lastFrame, 8);
    for (const SPOT& s : t.tracks) {
        EXPECT_FALSE(s.closed);
        EXPECT_EQ(s.Dlat, 0.0f);
        EXPECT_EQ(s.MSD0, 0.0f);
    }
    EXPECT_EQ(r.summaryCount, 0);

    // One bad track among good ones: only it loses closed; its note names it.
    Table u(100);
    u.Straight(0, 10);
    u.Straight(20, 10);
    u.Straight(40, 10);
    u.time[40] = u.time[49] = 9;   // the third track ends at the time it started
    r = u.Run();
    EXPECT_EQ(r.wrongTime, 1);
    ASSERT_TRUE(r.wrongTimeNote.has_value());
    EXPECT_EQ(r.wrongTimeNote->track, 2);
    EXPECT_EQ(r.wrongTimeNote->begin_s, 9.0f);
    EXPECT_EQ(r.wrongTimeNote->end_s, 9.0f);
    EXPECT_TRUE(u.tracks[0].closed);
    EXPECT_FALSE(u.tracks[2].closed);
    EXPECT_EQ(r.summaryCount, 2);
}

TEST(TrackMeasures, ZeroIntensityReportedOnceMeasuresKept) {
    Table t(100);
    t.Straight(0, 10);
    t.Straight(20, 10, 0.2f).len = 10;
    t.Straight(40, 12, 0.2f);
    for (int i = 0; i < 100; ++i) t.arrays[1][0][i] = t.arrays[2][0][i] = 0;
    const MeasureRun r = t.Run();
    EXPECT_EQ(r.zeroIntensity, 2);
    ASSERT_TRUE(r.zeroIntensityNote.has_value());
    EXPECT_EQ(r.zeroIntensityNote->firstFrame, 20);
    EXPECT_EQ(r.zeroIntensityNote->lastFrame, 29);
    EXPECT_TRUE(t.tracks[1].closed);
    EXPECT_GT(t.tracks[1].Dlat, 0.0f);
    EXPECT_EQ(r.summaryCount, 3);
}

TEST(TrackMeasures, DlatFromMsdFitAndTracksWithoutAFit) {
    Table t(100);
    t.Straight(0, 20, 0.2f);
    t.Straight(30, 3, 0.5f);   // one lag to fit: keeps CalcDlat's Dlat (0 under 6 points)
    t.Straight(40, 20, 0.1f);
    MeasureSettings set;
    set.dlatFromMsdFit = true;
    MeasureRun r = t.Run(set);
    ASSERT_TRUE(r.fitDone);
    // Slope of the MSD line of the last track over lags 1 .. 10.
    const float dT = (t.time[59] - t.time[40]) / 20;
    std::vector<float> lag(11), msd(11), out(11);
    for (int L = 1; L <= 10; ++L) {
        lag[L] = float(L) * dT;
        msd[L] = 0.01f * L * L;
    }
    const LineFit f = FitLine(lag.data() + 1, msd.data() + 1, out.data() + 1, 10);
    EXPECT_NEAR(t.tracks[2].Dlat, f.slope * 0.25, 1e-4);
    EXPECT_NEAR(r.lastFitSlope, f.slope, 1e-3);
    EXPECT_EQ(t.tracks[1].Dlat, 0.0f);
    // A fit length of 1: no track has a fit, each keeps its own mean Dlat.
    set.msdFitLen = 1;
    r = t.Run(set);
    EXPECT_FALSE(r.fitDone);
    std::vector<float> mm(20), dd(20), xs(20), ys(20, 0);
    for (int k = 0; k < 20; ++k) xs[k] = 0.1f * k;
    EXPECT_FLOAT_EQ(t.tracks[2].Dlat, float(MsdAndDlat(xs.data(), ys.data(), mm.data(), dd.data(), dT, 20)));
    EXPECT_EQ(t.tracks[2].MSD0, 0.0f);
}

TEST(TrackMeasures, SpreadOfAveragedMsdIsStandardErrorOfTheMean) {
    Table t(60);
    t.Straight(0, 8, 1);
    t.Straight(10, 8, 2);
    t.Straight(20, 10, 3);   // lags 8 and 9 reached by this track only
    const MeasureRun r = t.Run();
    ASSERT_EQ(r.lags, 9);
    // Lag 1: the tracks' MSDs are 1, 4 and 9.
    const double mean = 14.0 / 3,
                 sd = std::sqrt(((1 - mean) * (1 - mean) + (4 - mean) * (4 - mean) + (9 - mean) * (9 - mean)) / 3);
    EXPECT_NEAR(t.avMSD[1], mean, 1e-5);
    EXPECT_NEAR(t.msdSD[1], sd / std::sqrt(3.0), 1e-5);
    EXPECT_NEAR(t.avMSD[8], 9.0 * 64, 1e-3);
    EXPECT_EQ(t.msdSD[8], 0.0f);
    EXPECT_EQ(t.msdSD[9], 0.0f);
    EXPECT_EQ(t.msdSD[10], 0.0f);
}

TEST(TrackMeasures, TracksOutsideTheRecordAreDroppedNotRead) {
    Table t(50);
    t.Straight(0, 10);
    t.Straight(10, 10);
    t.Straight(45, 10);   // arrays only to frame 49: last frame 54 is beyond
    t.Straight(20, 10).first = -3;
    t.Straight(30, 0);
    const MeasureRun r = t.Run();
    EXPECT_EQ(r.measured, 2);
    EXPECT_EQ(r.outsideRecord, 3);
    EXPECT_FALSE(r.wrongTimeNote.has_value());
    EXPECT_FALSE(t.tracks[2].closed);
    EXPECT_EQ(r.summaryCount, 2);
}

TEST(TrackMeasures, RandomWalksGiveDBack) {
    // Per-axis steps of variance 2·D·dT. The track's dT is its span over len points, (n-1)/n of the
    // frame interval, so Dlat reads n/(n-1) too high; the averaged curve uses the record's interval.
    const double D = 0.2, step_s = 0.04;
    const int tracks = 300, n = 150;
    Table t(n + 10, float(step_s));
    std::mt19937 rng(21);
    std::normal_distribution<double> step(0, std::sqrt(2 * D * step_s));
    for (int k = 0; k < tracks; ++k) {
        std::vector<float> x(n), y(n);
        double px = 0, py = 0;
        for (int i = 1; i < n; ++i) {
            x[i] = float(px += step(rng));
            y[i] = float(py += step(rng));
        }
        t.Add(0, n, [&](int i) { return std::pair<float, float>(x[i], y[i]); });
    }
    const MeasureRun r = t.Run();
    ASSERT_EQ(r.measured, tracks);
    double mean = 0;
    for (const SPOT& s : t.tracks) mean += s.Dlat;
    mean /= tracks;
    EXPECT_NEAR(mean * (n - 1) / n, D, 0.04 * D);
    ASSERT_TRUE(r.showAveraged);
    EXPECT_NEAR(r.dTime_s, step_s, 1e-5);
    std::vector<float> lag(21), out(21);
    for (int L = 1; L <= 20; ++L) lag[L] = float(r.dTime_s * L);
    const LineFit f = FitLineWeighted(lag.data() + 1, t.avMSD.data() + 1, t.nMSD.data() + 1, out.data() + 1, 20);
    ASSERT_TRUE(f.ok);
    EXPECT_NEAR(f.slope * 0.25, D, 0.04 * D);
    // The spread is small against the curve and grows with the lag.
    EXPECT_GT(t.msdSD[1], 0.0f);
    EXPECT_LT(t.msdSD[1], 0.1f * t.avMSD[1]);
    EXPECT_GT(t.msdSD[20], t.msdSD[1]);
}

TEST(MsdGrowth, StraightWalksAndShortTracks) {
    struct Case {
        int len, span;
        float s;
    };
    for (const Case c : {Case{10, 3, 1}, Case{10, 1, 0.5f}, Case{50, 7, 0.1f}, Case{5, 3, 2}}) {
        std::vector<float> x(c.len), y(c.len);
        for (int i = 0; i < c.len; ++i) {
            x[i] = 0.6f * c.s * i;
            y[i] = 0.8f * c.s * i;
        }
        EXPECT_NEAR(MsdGrowth(x.data(), y.data(), c.len, c.span), (c.span * c.span - 1) * c.s * c.s,
                    1e-4 * c.span * c.span)
            << c.len << " " << c.span;
    }
    // No pairs over the span (len - span - 1 <= 0) or no step at all: those means count as 0.
    float x[4] = {0, 1, 2, 3}, y[4] = {};
    EXPECT_EQ(MsdGrowth(x, y, 4, 3), -1.0f);
    EXPECT_EQ(MsdGrowth(x, y, 1, 1), 0.0f);
    EXPECT_EQ(MsdGrowth(x, y, 0, 5), 0.0f);
}

}   // namespace
