/*
 * Builds the text of the measurements window's two exports and the bead time course from plain row
 * pointers, so no window is needed. CurveTableText and EventTableText start from their head lines
 * and append numbers through AppendFloatToStr. The curve table cuts values with TruncDecimals,
 * while the event table rounds with RoundDecimals. BeadCourse fills four rows owned by the caller
 * and returns their ranges in the same pass.
 */
#include "measures/MeasureTables.h"

#include <algorithm>
#include <cmath>

#include "Decimals.h"
#include "SysUtils.h"

std::string CurveTableText(const std::string& fileName, const std::string& note0, const CurveTableView& v) {
    std::string out = fileName + "\n" + note0 + "\n\n";
    const float* x = v.rows[0];
    const int last = std::min(v.lastXval, v.points - 1);
    if (!x || last < 0) return out;
    // The start index i moves to the first point at or above the axis start but stops at last, and
    // the end index e moves back but never below i. So at least one row is written even when no
    // point lies in the shown range.
    int i = 0;
    while (i < last && x[i] < v.firstXaxVal) ++i;
    int e = last;
    while (e > i && x[e] > v.lastXaxVal) --e;
    // Row 0 is X, so at most kCurveTableRows - 1 curves are written; hidden or null rows add no
    // column.
    const int curves = std::min(v.numOfGraphs, kCurveTableRows - 1);
    for (int p = i; p <= e; ++p) {
        AppendFloatToStr(out, TruncDecimals(x[p], 3));
        for (int g = 1; g <= curves; ++g) {
            if (!v.shown[g] || !v.rows[g]) continue;
            out += '\t';
            AppendFloatToStr(out, TruncDecimals(v.rows[g][p], 4));
        }
        out += '\n';
    }
    return out;
}

std::string EventTableText(const std::string& fileName, const std::string& note0, const std::string& note1,
                           const std::string& note2, const EventTableView& v) {
    std::string out = fileName + "\n" + note0 + "\n" + note1 + "\n" + note2 + "\n\n" +
                      "Time\trelGreenInt\tFitSlope\tDropIntensity\tDropTime\trelRedIntens\n";
    const auto R = [](double x, int n) { return RoundDecimals(x, n); };
    const auto cell = [&out](double value, bool lastCol) {
        AppendFloatToStr(out, value);
        out += lastCol ? '\n' : '\t';
    };
    // Rows run from 40 before the rise to 40 past the drop, and u counts rows. E.g. with
    // firstIndex 100 and lastIndex 300, a goes 60 .. 339 and d goes 100 .. 379, which is cut at
    // end (340) and at recLen.
    const long long end = (long long)v.lastIndex + 40;
    long long u = 0;
    for (long long a = (long long)v.firstIndex - 40; a < end; ++a, ++u) {
        const bool in = a >= 0 && a < v.recLen;
        const long long d = (long long)v.lastIndex - 200 + u;
        const bool dropIn = d >= 0 && d < v.recLen && d < end;
        // Outside the record the time is a·dT and the other cells are 0, so no row is read out of
        // range.
        cell(in ? R(v.time[a], 3) : R(double(a) * v.dT, 3), false);
        cell(in ? R(v.green[a], 1) : 0, false);
        cell(in ? R(v.fit[a], 1) : 0, false);
        cell(dropIn ? R(v.green[d], 1) : 0, false);
        cell(dropIn ? R(v.time[d], 2) : 0, false);
        cell(in ? R(v.red[a], 1) : 0, true);
    }
    return out;
}

BeadRanges BeadCourse(const int* timesMs, const float* left, const float* right, const float* top, const float* bot,
                      int n, float* const rows[4]) {
    BeadRanges r;
    for (int i = 0; i < n; ++i) {
        rows[0][i] = float(timesMs[i] * 0.001);
        rows[1][i] = ((right[i] - left[i]) + (bot[i] - top[i])) * 0.5f;
        rows[2][i] = left[i];
        rows[3][i] = top[i];
        r.maxY0 = std::max(r.maxY0, double(rows[1][i]));
        r.minY0 = std::min(r.minY0, double(rows[1][i]));
        for (int k = 2; k <= 3; ++k) {
            r.maxY1 = std::max(r.maxY1, double(rows[k][i]));
            r.minY1 = std::min(r.minY1, double(rows[k][i]));
        }
    }
    return r;
}
