// The detection window's object view and tables on plain data: stepping through the objects above
// threshold, the fitted lines, the two note texts, the fit refresh, and the statistics, step,
// distribution and trace tables byte for byte; the multi-step test's derivative.
#include <random>
#include <string>
#include <vector>

#include "SysUtils.h"
#include "sfda/DetectText.h"
#include "sfda/StepTests.h"

using namespace pxsfda;

namespace {

// One entry per flag; every entry is marked good and only the threshold flag varies.
std::vector<PIX> Table(const std::vector<bool>& above) {
    std::vector<PIX> t(above.size());
    for (std::size_t i = 0; i < above.size(); ++i) {
        t[i].aboveThr = above[i];
        t[i].good = true;
    }
    return t;
}

// Runs fn against a fresh TextOut and returns everything written to it.
template <class Fn>
std::string Text(Fn&& fn) {
    pxwrite::TextOut out;
    fn(out);
    return out.str();
}

}   // namespace

TEST(DetectStepping, TableOfCases) {
    struct Case {
        std::vector<bool> above;
        int cur;
        bool next;
        int wantCur;
        bool wantShow;
    };
    // Next and Prev move to the nearest object above threshold and show it. When there is none,
    // they move to the last entry or to 0 without showing anything.
    const Case cases[] = {
        {{}, 0, false, 0, false},                                         // empty: Prev does nothing
        {{}, 0, true, 0, false},                                          // empty: Next does nothing
        {{true, false, false, false, false, true}, 5, false, 0, true},    // Prev from 5 shows 0
        {{true, false, false, false, false, true}, 0, false, 0, false},   // Prev again: nothing
        {{false, false, false, true}, 0, true, 3, true},                  // only the last above: Next shows it
        {{true, true, false, false}, 1, true, 3, false},                  // all later below: stops on the last
        {{true, true, false, false}, 3, true, 3, false},                  // at the end: nothing
        {{false, false, true}, 2, false, 0, false},                       // none before above: stops on 0
    };
    for (const Case& c : cases) {
        const std::vector<PIX> t = Table(c.above);
        const StepTo s =
            c.next ? NextObject(t.data(), int(t.size()), c.cur) : PrevObject(t.data(), int(t.size()), c.cur);
        EXPECT_EQ(s.cur, c.wantCur) << c.cur << (c.next ? " next" : " prev");
        EXPECT_EQ(s.show, c.wantShow) << c.cur << (c.next ? " next" : " prev");
    }
}

TEST(DetectFitLine, SAndPTestLines) {
    PIX p;
    p.up = 100;
    p.down = 20;
    p.rise = 50;
    std::vector<float> line(12);
    FitLine(p, Mode::Stest, 5, 0, 10, 11, line.data());
    // S-test: the up level before the drop frame 5, the down level from frame 5 on.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(line[i], i < 5 ? 100.0f : 20.0f) << i;
    FitLine(p, Mode::Drops, 0, 0, 10, 11, line.data());
    // With the drop frame at 0, the first point already holds the down level.
    EXPECT_EQ(line[0], 20.0f);
    // The plateau strictly between the rise and the drop frame.
    FitLine(p, Mode::Ptest, 8, 3, 10, 11, line.data());
    // The plateau is down plus rise: 20 + 50 = 70.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(line[i], i > 3 && i < 8 ? 70.0f : 20.0f) << i;
}

TEST(DetectFitLine, MultiStepStaircase) {
    PIX p;
    p.drNum = 3;
    p.drTm[0] = 30;
    p.drTm[1] = 40;
    p.drTm[2] = 50;
    p.amp[0] = 90;
    p.amp[1] = 60;
    p.amp[2] = 30;
    p.amp[3] = 5;
    p.rise = 40;
    p.rs_tm = 12;   // frame of the rise, more than windLen before the first step
    std::vector<float> line(60);
    FitLine(p, Mode::Mtest, 0, 0, 10, 59, line.data());
    for (int i = 0; i < 60; ++i) {
        // Before the rise frame 12 the level is the first amplitude less the rise, 90 − 40 = 50.
        // Each later level starts at its step frame.
        const float want = i < 12 ? 50.0f : i < 30 ? 90.0f : i < 40 ? 60.0f : i < 50 ? 30.0f : 5.0f;
        EXPECT_EQ(line[i], want) << i;
    }
    // The rise within windLen of the first step: no level before it.
    p.rs_tm = 25;
    FitLine(p, Mode::Mtest, 0, 0, 10, 59, line.data());
    // With the rise at frame 25, only 5 frames before the step at 30, the first amplitude starts
    // right away.
    EXPECT_EQ(line[0], 90.0f);
}

TEST(DetectFitLine, NoStepIsTheFirstLevelThroughout) {
    PIX p;
    p.drNum = 0;
    p.amp[0] = 42;
    p.rs_tm = 30;
    p.rise = 10;
    std::vector<float> line(40, -1.0f);   // exactly the frames shown
    FitLine(p, Mode::Mtest, 0, 0, 10, 39, line.data());
    for (float v : line) EXPECT_EQ(v, 42.0f);
}

TEST(DetectFitLine, LastFrameShownStaysInsideTheTrace) {
    // The result is the smaller of the given frame and the frame count minus 1; a count of 0 gives
    // -1.
    EXPECT_EQ(LastShownFrame(999, 50), 49);      // a longer record collected before this one
    EXPECT_EQ(LastShownFrame(998, 1000), 998);   // a collection: the last collected frame
    EXPECT_EQ(LastShownFrame(1500, 1000), 999);
    EXPECT_EQ(LastShownFrame(10, 0), -1);
}

TEST(DetectTexts, SummaryAndTestLines) {
    PIX p;
    p.x = 12;
    p.y = 34;
    p.up = 150.27f;
    p.down = 50.0f;
    p.dr_tm = 3.14159f;
    // The spot size is 2k + 1 for k = 2 or 0. Values are truncated, not rounded: 100.27 becomes
    // 100.2 and 3.14159 becomes 3.141.
    EXPECT_EQ(StepText(p, Mode::Drops, true, 2), "spX=12 spY=34 5X5 drop=100.2 drTm=3.141s");
    EXPECT_EQ(StepText(p, Mode::Drops, true, 0), "spX=12 spY=34 1X1 drop=100.2 drTm=3.141s");
    EXPECT_EQ(StepText(p, Mode::Drops, false, 1), "pixX=12 pixY=34 drop=100.2 drTm=3.141s");
    // S-test without a down SD: no S/N part.
    EXPECT_EQ(StepText(p, Mode::Stest, false, 2), "pixX=12 pixY=34 drop=100.2 drTm=3.141s");
    p.up = 150;
    p.down = 50;
    p.sDownSD = 20;
    p.sUpSD = 10.55f;
    // S/N is drop over down SD: 100 / 20 = 5. An up SD of 10.55 is truncated to 10.5.
    EXPECT_EQ(StepText(p, Mode::Stest, false, 2), "pixX=12 pixY=34 drop=100 (S/N=5)  upSD=10.5 dnSD=20 drTm=3.141s");
    p.pDownSD = 25;
    p.pUpSD = 12.5f;
    p.rise = 80.25f;
    p.dr_tm = 5.5f;
    p.rs_tm = 2.25f;
    EXPECT_EQ(StepText(p, Mode::Ptest, false, 2),
              "pixX=12 pixY=34 drop=100 (S/N=4)  rise=80.2 dur=3.25s upSD=12.5 dnSD=25 drTm=5.5s");
    p.drop = 123.45f;
    // In M-test mode the drop shown is the stored drop, 123.45 cut to 123.4, not up minus down.
    EXPECT_EQ(StepText(p, Mode::Mtest, true, 1), "spX=12 spY=34 3X3 drop=123.4 drTm=5.5s");

    p.Stest = 156.7f;
    p.Ptest = 0;
    p.Mtest = 88.9f;
    p.drNum = 3;
    p.good = true;
    // Test values are shown divided by 10 and truncated: 156.7 becomes 15.6 and 88.9 becomes 8.8.
    // M-test mode adds the MStest value and the drop count.
    EXPECT_EQ(TestText(p, Mode::Mtest), " Stest=15.6, Ptest=0 MStest=8.8 (3drops) GOOD");
    p.good = false;
    EXPECT_EQ(TestText(p, Mode::Stest), " Stest=15.6, Ptest=0 BAD");
}

TEST(DetectKeysFit, RefitFromBinZeroWithoutAFittedBin) {
    DistRows d = {};
    for (int i = 0; i < 1000; ++i) {
        d[0][i] = float(i);
        d[1][i] = 100.0f - float(i);
    }
    d[2][20] = -7;   // past the graph's bins: left as it is
    // The fit row becomes 50 · exp(−x / 2) over the first 20 bins, with x from row 0. Bin 4 gives
    // 50 · e^(−2).
    const double r2 = RefitTime(d, 20, 2.0, 50.0, -1);
    EXPECT_FLOAT_EQ(d[2][0], 50.0f);
    EXPECT_FLOAT_EQ(d[2][4], float(50.0 * std::exp(-2.0)));
    EXPECT_EQ(d[2][20], -7.0f);
    EXPECT_DOUBLE_EQ(r2, R2calc(d, 0, 20));
    // A fitted bin of -1 scores from bin 0; bin 3 scores from bin 3.
    EXPECT_DOUBLE_EQ(RefitTime(d, 20, 2.0, 50.0, 3), R2calc(d, 3, 20));
}

TEST(DetectTables, StatisticsTable) {
    std::vector<PIX> t(3);
    PIX& p = t[0];
    p.good = p.aboveThr = true;
    p.dr_tm = 1.23456f;
    p.drop = 0.005f;
    p.rs_tm = 0.5f;
    p.rise = 7.777f;
    p.down = 50;
    p.sUpSD = 3.33f;
    p.sDownSD = 4.44f;
    p.pUpSD = 5.55f;
    p.pDownSD = 6.66f;
    p.Stest = 123.4f;
    p.Ptest = 123.45f;
    p.x = 10;
    p.y = 20;
    t[1] = p;
    t[1].good = false;   // left out
    t[2] = p;
    t[2].aboveThr = false;   // left out
    const std::string head = "drTm\t dropA\t rsTm\t riseA\t downA\t upSD\t dnSD\t S-test\t P-test\t Xpos\t Ypos\n";
    EXPECT_EQ(Text([&](auto& o) { StatisticsText(t.data(), 3, false, o); }),
              head + "1.234\t0\t0.5\t7.77\t50\t3.3\t4.4\t12.34\t12.34\t10\t20\n");
    t[0].drop = -0.005f;
    EXPECT_EQ(Text([&](auto& o) { StatisticsText(t.data(), 1, true, o); }),
              head + "1.234\t0\t0.5\t7.77\t50\t5.5\t6.6\t12.34\t12.34\t10\t20\n");
}

TEST(DetectTables, StepFileNames) {
    // An existing -Dr suffix is replaced rather than added to. A path without an extension gets
    // .txt.
    EXPECT_EQ(StepFileName("/d/run-3/base.txt", 1), "/d/run-3/base-Dr1.txt");
    EXPECT_EQ(StepFileName("/d/run-3/base-Dr1.txt", 2), "/d/run-3/base-Dr2.txt");
    EXPECT_EQ(StepFileName("/d/run-3/base-Dr2.txt", 3), "/d/run-3/base-Dr3.txt");
    EXPECT_EQ(StepFileName("base", 1), "base-Dr1.txt");
    EXPECT_EQ(StepFileName("base.verylongextension", 1), "basextension-Dr1.txt");
}

TEST(DetectTables, StepTables) {
    std::vector<float> time(100);
    for (int f = 0; f < 100; ++f) time[f] = float(f) / 10.0f;
    std::vector<PIX> s(2);
    for (PIX& p : s) {
        p.good = p.aboveThr = true;
        p.drNum = 3;
        p.drTm[0] = 10;
        p.drTm[1] = 20;
        p.drTm[2] = 30;
        p.amp[0] = 100;
        p.amp[1] = 70;
        p.amp[2] = 40;
        p.amp[3] = 10;
        p.down = 10;
        p.sUpSD = 5;
        p.sDownSD = 6;
        p.x = 3;
        p.y = 4;
    }
    s[1].drNum = 2;
    s[1].x = 7;
    const std::string head = "drTm\t dropA\t rsTm\t riseA\t downA\t upSD\t dnSD\t S-test\t P-test\t Xpos\t Ypos\n";
    auto table = [&](int n) { return Text([&](auto& o) { StepText(s.data(), 2, n, time.data(), 100, o); }); };
    // Step n lists the time at drTm[n − 1] (frame 10 is 1 s) and the drop from the first
    // amplitude, 100 − 70 = 30. Its riseA column holds amp[n − 1].
    EXPECT_EQ(table(1), head + "1\t30\t0\t100\t10\t5\t6\t20\t20\t3\t4\n" + "1\t30\t0\t100\t10\t5\t6\t20\t20\t7\t4\n");
    EXPECT_EQ(table(2), head + "2\t60\t0\t70\t10\t5\t6\t20\t20\t3\t4\n" + "2\t60\t0\t70\t10\t5\t6\t20\t20\t7\t4\n");
    // The second object has only two steps, so it is left out of the table for step 3.
    EXPECT_EQ(table(3), head + "3\t90\t0\t40\t10\t5\t6\t20\t20\t3\t4\n");
}

TEST(DetectTables, Distributions) {
    DistRows tm = {}, in = {};
    for (int i = 0; i < 1000; ++i) {
        tm[0][i] = float(i) * 0.5f;
        tm[1][i] = float(i);
        tm[2][i] = float(i) * 2;
        in[0][i] = float(i);
    }
    EXPECT_EQ(Text([&](auto& o) { DistributionsText(tm, 10, 2, in, 1, 2, o); }), "0.5\t1\t2\n2.5\t5\t10\n4.5\t9\t18\n");
    in[0][1] = 123456.78f;
    in[1][1] = 0.000012345f;
    in[0][2] = 3;
    // Values are printed with five significant digits in general form, so 123456.78 appears as
    // 1.2346e+05.
    EXPECT_EQ(Text([&](auto& o) { DistributionsText(tm, 1, 2, in, 3, 2, o); }), "1.2346e+05\t1.2345e-05\t0\n3\t0\t0\n");
}

TEST(DetectTables, Traces) {
    std::vector<float> time = {0, 0.1234567f, 2};
    std::vector<float> data = {999.99f, 1234.56f, -0.05f};
    std::vector<PIX> t(2);
    t[0].good = t[0].aboveThr = true;
    t[0].x = 5;
    t[0].y = 6;
    t[0].data = data.data();
    t[1] = t[0];
    t[1].good = false;
    EXPECT_EQ(Text([&](auto& o) { TracesText(t.data(), 2, 3, time.data(), o); }),
              "X\tY/Time\t0\t0.123\t2\t\n5\t6\t999.9\t1234\t0\n");
    // Each form of a value against the general form of its cut.
    for (float v : {0.0f, 0.96f, -0.96f, -3.25f, 12.0f, 999.95f, 1000.0f, -1000.04f, -12345.6f, 99999.9f, 1e9f}) {
        std::string s;
        AppendTraceValue(s, v);
        // Values are truncated toward zero at one decimal. From 1000 up (a cut of 10000 or more)
        // the decimal is dropped. Adding 0.0 turns a negative zero such as -0.05's cut into 0.
        const double cut = std::trunc(double(v) * 10.0);
        const std::string want = cut >= 10000 ? FloatToStr(std::trunc(cut / 10.0)) : FloatToStr(cut / 10.0 + 0.0);
        EXPECT_EQ(s, want) << v;
    }
    // 1,000 frames: 1,002 values a line.
    std::vector<float> times(1000, 0.5f), trace(1000, 1.5f);
    t[0].data = trace.data();
    const std::string all = Text([&](auto& o) { TracesText(t.data(), 1, 1000, times.data(), o); });
    const std::string line2 = all.substr(all.find('\n') + 1);
    // X, Y and 1000 values make 1002 fields, so 1001 tabs. Data lines end without the header's
    // trailing tab.
    EXPECT_EQ(std::count(line2.begin(), line2.end(), '\t'), 1001);
}

TEST(DetectMultiStep, DerivativeAsEachPositionSumsItsKernel) {
    // A fixed seed keeps the noisy staircase the same on every run.
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0, 5);
    for (int wl : {1, 4, 10}) {
        const int n = 300;
        std::vector<float> data(n), time(n), der(n), step(n);
        for (int f = 0; f < n; ++f) data[f] = (f < 120 ? 100.0f : f < 200 ? 60.0f : 20.0f) + noise(rng);
        PIX p;
        p.data = data.data();
        MStest(p, n, wl, 9, time.data(), der.data(), step.data());
        float kernel[21];
        // Weight 1/wl on the wl points before t, 0 on t itself, and −1/wl on the wl points after
        // it. An array of 21 holds the widest kernel, wl = 10.
        for (int q = 0; q < wl; ++q) kernel[q] = 1.0f / float(wl);
        kernel[wl] = 0;
        for (int q = wl + 1; q <= 2 * wl; ++q) kernel[q] = -1.0f / float(wl);
        for (int t = 0; t < n; ++t) {
            float s = 0;
            // Outside t ≥ wl and t ≤ n − wl − 2 the derivative is expected to be 0.
            if (t >= wl && t <= n - wl - 2)
                for (int q = 0; q <= 2 * wl; ++q) s += kernel[q] * data[t - wl + q];
            // Bitwise equality requires the derivative to sum each position's kernel in this same
            // order, not to update a running sum.
            EXPECT_EQ(std::memcmp(&s, &der[t], sizeof s), 0) << wl << " " << t;
        }
    }
}
