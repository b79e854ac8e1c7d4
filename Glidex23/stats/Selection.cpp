/*
 * Chooses the tracks that take part in the statistics and sets the per-track flags that this
 * choice reads. FindStops and FindFastMovement count runs of velocity samples above or below
 * thresholds. FirstFailedTest reads the stopTime, fastMoving and nonStop values that these two
 * set, so they must run before SelectTracks.
 */
#include "stats/Selection.h"

#include <cmath>
#include <cstdint>

namespace glidex {

int FirstFailedTest(const SPOT& t, const TrackFilters& f, const GlidexSettings& s) {
    if (f.timeWindow) {
        // 64-bit arithmetic keeps the sums from overflowing: with start 100 and minNumDataPoints
        // 5, a track passes when it starts by frame 105 and reaches frame 100.
        const std::int64_t first = t.first, start = s.startFrame;
        if (!(first + t.len >= start && first <= start + s.minNumDataPoints)) return 1;
    }
    const double dlat = t.Dlat, intens = t.intens, vel = t.vel, st = t.Stest;
    // The tests are negated comparisons, so a NaN field fails them.
    if (f.lowDlat && !(dlat <= s.DlatSet)) return 2;
    if (f.highDlat && !(dlat >= s.DlatSet)) return 3;
    if (f.shortTracks && !(t.len <= s.pointThresh)) return 4;
    if (f.longTracks && !(t.len >= s.pointThresh)) return 5;
    if (f.weakInt && !(intens <= s.intThresh)) return 6;
    if (f.brightInt && !(intens > s.intThresh)) return 7;
    if (f.lowVel && !(vel <= s.velThresh)) return 8;
    if (f.highVel && !(vel > s.velThresh)) return 9;
    if (f.twoSteps && !(st >= s.StestThresh)) return 10;
    if (f.stopping && t.stopTime[0] == 0) return 11;
    if (f.fastMoving && !t.fastMoving) return 12;
    if (f.slowMoving && t.fastMoving) return 13;
    if (f.nonStop && !t.nonStop) return 14;
    if (!t.good) return 15;
    return 0;
}

int SelectTracks(SPOT* tracks, int n, const TrackFilters& f, const GlidexSettings& s) {
    int selected = 0;
    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[i];
        t.selected = FirstFailedTest(t, f, s) == 0;
        if (t.selected) ++selected;
    }
    return selected;
}

int SelectedValues(const SPOT* tracks, int n, float SPOT::*field, float* out, int cap) {
    int k = 0;
    for (int i = 0; i < n && k < cap; ++i)
        if (tracks[i].selected) out[k++] = tracks[i].*field;
    return k;
}

namespace {

// Calls visit(j, v) for each velocity sample of t in order.
template <class Visit>
void ForEachSample(const SPOT& t, const GlidexSettings& s, Visit visit) {
    const int step = s.velStep;
    if (step < 1 || !t.X || !t.Y) return;
    const int stride = s.IndependentPairs ? step : 1;
    // A track no longer than velStep gives end <= 0 and no samples; with len 10 and step 3, j = 0,
    // 3, 6 with IndependentPairs, else 0 .. 6.
    const long long end = (long long)t.len - step;
    for (int j = 0; j < end; j += stride) visit(j, SampleSpeed(t, j, s));
}

}   // namespace

float SampleSpeed(const SPOT& t, int j, const GlidexSettings& s) {
    const int step = s.velStep;
    const float dx = t.X[j + step] - t.X[j];
    const float dy = t.Y[j + step] - t.Y[j];
    const float dt = float(s.dTime * step * s.timeMult);
    return std::sqrt(dx * dx + dy * dy) / dt;
}

void FindStops(SPOT& t, const GlidexSettings& s) {
    for (int k = 0; k <= 5; ++k) t.stopTime[k] = t.firstPoint[k] = 0;
    int slow = 0, fast = 0, stops = 0;
    const int minRun = s.minNumDataPoints;
    ForEachSample(t, s, [&](int j, float v) {
        if (v < s.lowVelThresh) {
            ++slow;
        } else {
            // A slow run is recorded only when a faster sample ends it, so a run lasting to the
            // track's end is lost; after 5 stops, later runs are ignored.
            if (slow >= minRun && stops < 5) {
                t.stopTime[stops] = slow;
                t.firstPoint[stops] = j - slow;
                ++stops;
            }
            slow = 0;
        }
        // Once fast reaches minRun it is never reset, so it only records whether such a run
        // occurred.
        if (v > s.highVelThresh) ++fast;
        else if (fast < minRun) fast = 0;
    });
    if (fast < minRun) t.stopTime[0] = 0;
}

void FindFastMovement(SPOT& t, const GlidexSettings& s) {
    int slow = 0, fast = 0;
    const int minRun = s.minNumDataPoints;
    ForEachSample(t, s, [&](int j, float v) {
        if (s.AbsoluteXspeed && t.X[j + s.velStep] - t.X[j] < 0) v = -v;
        if (v > s.highVelThresh) ++fast;
        else if (fast < minRun) fast = 0;
        if (v < s.lowVelThresh) ++slow;
        else if (slow < minRun) slow = 0;
    });
    t.fastMoving = fast >= minRun;
    // slow holds the same way once it reaches minRun, so one long slow run makes nonStop false.
    t.nonStop = slow < minRun;
}

}   // namespace glidex
