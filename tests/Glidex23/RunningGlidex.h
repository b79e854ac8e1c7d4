// The track-statistics program started for a test, with tracks of random walks measured as the
// reader measures them.
#pragma once

#include "Program.h"
#include "main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

class RunningGlidex : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        CreateGlidexForms();
        f = MainForm;
        f->Timer->Enabled = false;
    }
    void TearDown() override { DestroyGlidexForms(); }

    struct WalkSpec {
        float stepSD_um = 0.1f;   // per axis and frame
        float xPerFrame_um = 0;   // directed part along X
        bool directedOddOnly = false;
        int stillFrom = 0, stillTo = 0;   // points [stillFrom, stillTo) stand still
    };
    // Tracks 0 .. n-1 of len points from frame 0 at intensity 60; objNum = n.
    void Walks(int n, int len, const WalkSpec& w) {
        std::mt19937 rng(5);
        std::normal_distribution<float> step(0, w.stepSD_um);
        for (int i = 0; i < n; ++i) {
            SPOT& t = f->spot[i];
            t.good = true;
            t.len = len;
            ASSERT_TRUE(t.AllocatePoints(len));
            const float directed = w.directedOddOnly && i % 2 == 0 ? 0 : w.xPerFrame_um;
            for (int p = 0; p < len; ++p) t.I[p] = 60;
            for (int p = 1; p < len; ++p) {
                const bool still = p >= w.stillFrom && p < w.stillTo;
                t.X[p] = t.X[p - 1] + (still ? 0 : step(rng) + directed);
                t.Y[p] = t.Y[p - 1] + (still ? 0 : step(rng));
            }
            t.intens = 60;
            f->MeasureTrack(t, true);
        }
        f->objNum = n;
    }

    // Track i: len points from frame `first` at (x + 0.01 p, y) µm, intensity 100, measured as the
    // reader does; objNum covers it.
    SPOT& Track(int i, int first, int len, float x, float y) {
        SPOT& s = f->spot[i];
        s.good = true;
        s.len = len;
        s.first = first;
        EXPECT_TRUE(s.AllocatePoints(len));
        for (int p = 0; p < len; ++p) {
            s.X[p] = x + 0.01f * float(p);
            s.Y[p] = y;
            s.I[p] = 100;
            s.iRed[p] = -1000;
        }
        f->MeasureTrack(s, true);
        s.intRatio = 85;
        f->objNum = std::max(f->objNum, i + 1);
        return s;
    }

    TMainForm* f = nullptr;
};
