/*
 * Builds the per-track text tables. The two class functions walk the selected tracks twice: one
 * pass for the sums and one for the squared deviations, which yields rows that
 * WriteIntensityPerDlat and WriteDlatPerLength print. The MSD and stop writers read the track
 * table directly. Every writer emits tab-separated cells through a TextTable and ends each row
 * with Line.
 */
#include "stats/TrackTables.h"

#include "measures/Measures.h"
#include "tracks/Checked.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace glidex {

namespace {

// Mean and SD per class of (class, value) pairs; classes with too few tracks are dropped.
template <class ClassOf, class ValueOf>
std::vector<ClassRow> ClassMeans(const SPOT* table, int objNum, ClassOf classOf, ValueOf valueOf) {
    double sum[kTableClasses] = {}, dev[kTableClasses] = {};
    int count[kTableClasses] = {};
    auto each = [&](auto fn) {
        for (int i = 0; i < objNum; ++i) {
            if (!table[i].selected) continue;
            const std::optional<int> k = classOf(table[i]);
            if (k) fn(*k, valueOf(table[i]));
        }
    };
    each([&](int k, double v) {
        sum[k] += v;
        ++count[k];
    });
    // Classes with too few tracks keep mean 0; their deviations are still summed but no row is
    // made for them.
    double mean[kTableClasses] = {};
    for (int k = 0; k < kTableClasses; ++k)
        if (count[k] >= kMinClassTracks) mean[k] = sum[k] / count[k];
    each([&](int k, double v) { dev[k] += (v - mean[k]) * (v - mean[k]); });
    std::vector<ClassRow> rows;
    for (int k = 0; k < kTableClasses; ++k)
        if (count[k] >= kMinClassTracks) rows.push_back({k, mean[k], std::sqrt(dev[k] / count[k]), count[k]});
    return rows;
}

// Cell writes the full FloatToStr form of v, while Rounded below writes v cut to the given
// decimals; each is followed by a tab.
void Cell(TextTable& out, double v) {
    out.Num(v);
    out.Tab();
}

void Rounded(TextTable& out, double v, int decimals) {
    out.Rounded(v, decimals);
    out.Tab();
}

}   // namespace

std::vector<ClassRow> IntensityPerDlatClass(const SPOT* table, int objNum, double DlatBin) {
    return ClassMeans(
        table, objNum, [&](const SPOT& s) { return BinIndex(double(s.Dlat) / DlatBin, kTableClasses); },
        [](const SPOT& s) { return double(s.intens); });
}

std::vector<ClassRow> DlatPerLengthClass(const SPOT* table, int objNum) {
    return ClassMeans(
        table, objNum, [](const SPOT& s) { return BinIndex(double(s.len) - 1, kTableClasses); },
        [](const SPOT& s) { return double(s.Dlat); });
}

void WriteIntensityPerDlat(TextTable& out, const std::vector<ClassRow>& rows, double DlatBin) {
    for (const ClassRow& r : rows) {
        Rounded(out, r.k * DlatBin, 3);
        Rounded(out, r.mean, 2);
        Rounded(out, r.sd, 2);
        out.Int(r.count);
        out.Line();
    }
}

void WriteDlatPerLength(TextTable& out, const std::vector<ClassRow>& rows) {
    for (const ClassRow& r : rows) {
        out.Int(r.k);
        out.Tab();
        Rounded(out, r.mean, 3);
        Rounded(out, r.sd, 3);
        out.Int(r.count);
        out.Line();
    }
}

void WriteMsdTable(TextTable& out, const SPOT* table, int objNum, double dTime_s, bool independentPairs) {
    // The header row holds the lag times. With dTime 0.1 it begins 0.1, 0.2, and each cell is the
    // raw product as Num writes it.
    for (int k = 1; k <= kMsdTableLags; ++k) Cell(out, dTime_s * k);
    out.Line();
    float msd[kMsdTableLags + 1];
    for (int i = 0; i < objNum; ++i) {
        const SPOT& s = table[i];
        if (!s.good) continue;
        const int n = std::min(s.len, kMsdTablePoints);
        // The lags stay below n/2. A track of 10 points gives lags 1..4, and a track of under 4
        // points gives an empty line.
        const int lastLag = std::min(n / 2 - 1, kMsdTableLags);
        if (lastLag >= 1) MsdOverTrackLags_um2(s.X, s.Y, msd, n, lastLag, independentPairs);
        for (int k = 1; k <= lastLag; ++k) {
            // The MSD is truncated toward zero at 3 decimals, so 1.23456 becomes 1234 and then
            // 1.234. A non-finite value is written as it is.
            const double t = std::trunc(double(msd[k]) * 1000);
            Cell(out, std::isfinite(t) ? t / 1000 : double(msd[k]));
        }
        out.Line();
    }
}

void WriteStopTimes(TextTable& out, const SPOT* table, int objNum, double dTime_s) {
    out.Line();
    for (int i = 0; i < objNum; ++i) {
        const SPOT& s = table[i];
        if (s.stopTime[0] == 0) continue;
        const int m = *std::max_element(s.stopTime, s.stopTime + 6);
        const int intens = TruncToInt(s.intens).value_or(0);
        // The stop is truncated to whole milliseconds and then written in seconds. With m = 3 and
        // dTime 0.05, this gives 150 ms, written as 0.15. A 0 is written where TruncIn gives no
        // value.
        out.Num(double(TruncIn(m * dTime_s * 1000, INT64_MIN / 2, INT64_MAX / 2).value_or(0)) * 0.001);
        out.Tab();
        out.Int(intens);
        out.Text("\t0.0\t");
        out.Int(intens);
        out.Tab();
        out.Int(m);
        out.Text("\t0.0\t0.0\t10.0\t10.0\t");
        // A track without X or Y arrays writes 0 for that position.
        out.Int(s.X ? TruncToInt(s.X[0]).value_or(0) : 0);
        out.Tab();
        out.Int(s.Y ? TruncToInt(s.Y[0]).value_or(0) : 0);
        out.Line();
    }
}

}   // namespace glidex
