/*
 * Measures single tracks and averages their MSD curves lag by lag over a run. MeasureRunner's
 * constructor zeroes the averaged tables, so one runner serves one run. Measure checks a track's
 * frame range and time span, clears the stale tail of the shared msd table, and calls
 * MeasureTrack, which fills msd and dlat, the velocity and intensities, and fits a line to MSD
 * against lag time. It then adds the track's lags 1 .. n-1 into avMSD, nMSD and the double sums.
 * Finish runs once after every Measure call and turns those sums into means and standard errors.
 */
#include "measures/TrackMeasures.h"

#include <algorithm>
#include <cmath>

#include "measures/Motion.h"

namespace pxmeas {

OneTrack MeasureTrack(const float* t_s, const float* x_um, const float* y_um, const float* green, const float* red,
                      int len, const MeasureSettings& set, const LagTables& tab, float* velRow) {
    OneTrack r;
    if (len < 1) return r;
    const int n = std::min(len, kMaxMeasuredPoints);
    r.measuredPoints = n;
    // The span is divided by len, not len - 1: 11 points spanning 1 s give 0.0909 s, not 0.1 s.
    r.dT_s = (t_s[len - 1] - t_s[0]) / float(len);
    r.Dlat = float(MsdAndDlat(x_um, y_um, tab.msd, tab.dlat, r.dT_s, n));
    r.averVel = TrackVelocity(t_s, x_um, y_um, n, set.velStepFrames, velRow);
    // Every point but the last, over all len points (the lag cap is for the per-lag tables only).
    double g = 0, rd = 0;
    for (int i = 0; i < len - 1; ++i) {
        g += green[i];
        rd += red[i];
    }
    r.greenInt = float(g / len);
    r.averRedInt = float(rd / len);
    // The fit covers lags 1 .. m, where m is at most half the measured points: n = 30 with
    // msdFitLen 20 gives m = 15. The arrays are passed shifted by one so that lag 0 (msd 0) stays
    // out of the fit.
    const int m = std::min(n / 2, set.msdFitLen);
    // Writes n + 1 entries, so for n = 4999 tm must hold all kLagTable floats.
    for (int k = 0; k <= n; ++k) tab.tm[k] = float(k) * r.dT_s;
    const LineFit fit = FitLine(tab.tm + 1, tab.msd + 1, tab.dlat + 1, m);
    if (fit.ok) {
        r.fitOk = true;
        r.fitSlope = fit.slope;
        r.MSD0 = fit.intercept;
        // In two dimensions MSD = 4 D t, so the slope of the line over 4 gives Dlat.
        if (set.dlatFromMsdFit) r.Dlat = float(fit.slope * 0.25);
    }
    if (r.Dlat < 0) r.Dlat = 0;
    return r;
}

MeasureRunner::MeasureRunner(const float* time_s, int frames, const MeasureSettings& set, const LagTables& tab)
    : time_(time_s),
      frames_(frames),
      set_(set),
      tab_(tab),
      msdDirty_(kLagTable),
      sum_(kLagTable, 0.0),
      sumSq_(kLagTable, 0.0),
      velRow_(kLagTable) {
    std::fill(tab.nMSD, tab.nMSD + kLagTable, 0.0f);
    std::fill(tab.avMSD, tab.avMSD + kLagTable, 0.0f);
    std::fill(tab.msdSD, tab.msdSD + kLagTable, 0.0f);
}

bool MeasureRunner::Measure(int index, int first, int len, const float* spInt, const float* cX, const float* cY,
                            const float* redInt, OneTrack* out) {
    // The test is written as first > frames_ - len so that first + len is never formed and cannot
    // overflow. These tracks are counted with no note.
    if (first < 0 || len < 1 || first > frames_ - len || !spInt || !cX || !cY || !redInt) {
        ++run.outsideRecord;
        return false;
    }
    const int last = first + len - 1;
    const float b = time_[first], e = time_[last];
    // The negated test also rejects NaN times. The post-increment keeps the note of the first such
    // track only.
    if (!(b < e)) {
        if (run.wrongTime++ == 0) run.wrongTimeNote = WrongTimeNote{index, first, last, b, e};
        return false;
    }
    ++run.measured;
    const int n = std::min(len, kMaxMeasuredPoints);
    // Only this track's lags in msd afterwards.
    tab_.msd[0] = 0;
    // Zeroes msd from n up to the previous track's length, so lags this track does not reach hold
    // no old values. Example: previous n = 50, this n = 20 clears msd[20 .. 49] and sets msdDirty_
    // = 20.
    std::fill(tab_.msd + n, tab_.msd + std::max(n, msdDirty_), 0.0f);
    msdDirty_ = n;
    *out = MeasureTrack(time_ + first, cX + first, cY + first, spInt + first, redInt + first, len, set_, tab_,
                        velRow_.data());
    // Lag 0 is skipped, so nMSD[i] counts the tracks with more than i measured points.
    for (int i = 1; i < n; ++i) {
        tab_.avMSD[i] += tab_.msd[i];
        tab_.nMSD[i] += 1;
        sum_[i] += tab_.msd[i];
        sumSq_[i] += double(tab_.msd[i]) * tab_.msd[i];
    }
    // Every such track is counted, but only the first one gets a note.
    if (out->greenInt < kZeroIntensity && run.zeroIntensity++ == 0)
        run.zeroIntensityNote = ZeroIntensityNote{first, last};
    if (out->fitOk) {
        run.fitDone = true;
        run.lastFitSlope = out->fitSlope;
    }
    return true;
}

void MeasureRunner::Finish() {
    // L is the highest lag that any track reached.
    int L = 0;
    for (int i = 1; i < kLagTable; ++i)
        if (tab_.nMSD[i] > 0) L = i;
    run.lags = L;
    for (int i = 1; i <= L; ++i) {
        const float k = tab_.nMSD[i];
        // avMSD holds sums until this point, so Finish must run exactly once, after every Measure
        // call.
        tab_.avMSD[i] = k > 0 ? tab_.avMSD[i] / k : 0.0f;
        if (k > 1) {
            // Standard error of the mean: the population spread of the tracks' MSDs over sqrt(k).
            const double mean = sum_[i] / k;
            // The max(0, ...) keeps rounding from producing a slightly negative variance before
            // the square root.
            const double var = std::max(0.0, sumSq_[i] / k - mean * mean);
            tab_.msdSD[i] = float(std::sqrt(var) / std::sqrt(double(k)));
        }
    }
    if (L >= 2) {
        run.showAveraged = true;
        // Uses the record's frame times, not a track's own times. Example: time[0] = 0 and
        // time[10] = 1 s with L = 10 give 0.1 s. A track that reached lag L had more than L frames
        // inside the record, so time_[L] exists.
        run.dTime_s = (double(time_[L]) - double(time_[0])) / L;
    }
}

float TrackVelocity(const float* t_s, const float* x_um, const float* y_um, int n, int stepFrames, float* row) {
    // A negative step gives 0 without calling into the velocity routine.
    return stepFrames >= 0 ? MeanStepVelocity_umPerS(t_s, x_um, y_um, n, stepFrames, row, true) : 0.0f;
}

float MsdGrowth(const float* x, const float* y, int len, int span) {
    float s1 = 0;
    for (int i = 0; i + 1 < len; ++i) {
        const float dx = x[i] - x[i + 1], dy = y[i] - y[i + 1];
        s1 += dx * dx + dy * dy;
    }
    const float step1 = len > 1 ? s1 / float(len - 1) : 0.0f;
    // Example: len 10 and span 3 give 6 terms, i = 0 .. 5. When span is negative, or when span >=
    // len makes terms negative, the loop is skipped and stepSpan stays 0.
    const int terms = span >= 0 ? len - span - 1 : 0;
    float s2 = 0;
    for (int i = 0; i < terms; ++i) {
        const float dx = x[i] - x[i + span], dy = y[i] - y[i + span];
        s2 += dx * dx + dy * dy;
    }
    const float stepSpan = terms > 0 ? s2 / float(terms) : 0.0f;
    return stepSpan - step1;
}

}   // namespace pxmeas
