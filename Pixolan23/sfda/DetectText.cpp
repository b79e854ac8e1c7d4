/*
 * Turns analysed object records into what the detection window shows and into tab-separated
 * tables. PrevObject and NextObject move an index through the objects marked above threshold.
 * FitLine draws the fitted line of one trace for a mode, StepText and TestText build its note
 * lines, and RefitTime rewrites row 2 of the time distribution. The object tables write a header
 * and then rows only for objects that are good and above threshold, through TextOut, with numbers
 * cut toward zero rather than rounded. The statistics and step tables share kStatisticsHeader, so
 * their column order must match it.
 */
#include "sfda/DetectText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "SysUtils.h"

namespace pxsfda {

// ---- stepping ----

StepTo PrevObject(const PIX* obj, int n, int cur) {
    // With cur at 0 or below there is nothing before it, so the index is returned unchanged with
    // show false.
    if (!obj || n <= 0 || cur < 1) return {cur, false};
    // cur is first clamped to n, so an index past the end starts from the last object. For
    // example, cur 5 with n 3 checks index 2 first.
    cur = std::min(cur, n) - 1;
    while (!obj[cur].aboveThr && cur > 0) --cur;
    // The loop can stop on index 0 while it is below threshold, so show reports that object's own
    // flag.
    return {cur, obj[cur].aboveThr};
}

StepTo NextObject(const PIX* obj, int n, int cur) {
    // cur at n − 1 or beyond is already the last object, so nothing moves.
    if (!obj || cur > n - 2) return {cur, false};
    // An index below −1 is raised to −1, so the search starts at object 0. For example, cur −5
    // checks index 0 first.
    cur = std::max(cur, -1) + 1;
    while (!obj[cur].aboveThr && cur < n - 1) ++cur;
    // The loop can stop on index n − 1 while it is below threshold; show reports that object's
    // flag.
    return {cur, obj[cur].aboveThr};
}

// ---- one object ----

int LastShownFrame(int numOFfr, int maxFrNum) { return std::min(numOFfr, maxFrNum - 1); }

void FitLine(const PIX& p, Mode mode, int dropFrame, int riseFrame, int windLen, int last, float* line) {
    switch (mode) {
    case Mode::Drops:
    case Mode::Stest:
        // Drops and Stest use one step: p.up before dropFrame, and p.down from dropFrame on.
        for (int i = 0; i <= last; ++i) line[i] = i < dropFrame ? p.up : p.down;
        return;
    case Mode::Ptest:
        // The raised level lies strictly between the two frames. With riseFrame 3 and dropFrame 6,
        // frames 4 and 5 get down + rise.
        for (int i = 0; i <= last; ++i) line[i] = riseFrame < i && i < dropFrame ? p.down + p.rise : p.down;
        return;
    // Mtest leaves the switch and builds the multi-step line below.
    case Mode::Mtest: break;
    }
    // The step line: amp[k] from the k-th step on; without a step amp[0] throughout.
    const int steps = std::clamp(p.drNum, 0, 9);
    for (int i = 0; i <= last; ++i) {
        int k = 0;
        while (k < steps && i >= p.drTm[k]) ++k;
        line[i] = p.amp[k];
    }
    // A rise well before the first step: the level before the fluorophore appeared.
    if (steps > 0 && float(p.drTm[0]) > p.rs_tm + float(windLen))
        for (int i = 0; i <= last && float(i) < p.rs_tm; ++i) line[i] = p.amp[0] - p.rise;
}

namespace {
// Integer part of v/10 in T1's form (the tests are stored as ten times their value).
std::string T10(float v) { return FloatToStr(std::trunc(double(v)) / 10.0 + 0.0); }
}   // namespace

// Adding 0.0 turns −0.0 into +0.0, so a small negative value cut to zero is written without a
// sign.
std::string TruncText(double v, int d) { return FloatToStr(pxwrite::TruncDecimals(v, d) + 0.0); }

std::string StepText(const PIX& p, Mode mode, bool spots, int span) {
    std::string s;
    if (spots) {
        s = "spX=" + std::to_string(p.x) + " spY=" + std::to_string(p.y);
        // span 0 or below is labelled 1X1, 1 is 3X3, and any larger span is labelled 5X5.
        s += span <= 0 ? " 1X1" : span == 1 ? " 3X3" : " 5X5";
    } else {
        s = "pixX=" + std::to_string(p.x) + " pixY=" + std::to_string(p.y);
    }
    // Mtest shows the stored drop. The other modes show the fitted step height up − down.
    const float d = mode == Mode::Mtest ? p.drop : p.up - p.down;
    s += " drop=" + TruncText(d, 1);
    // The S/N part appears only with a positive SD, which keeps the division defined.
    if (mode == Mode::Stest && p.sDownSD > 0)
        s += " (S/N=" + TruncText((p.up - p.down) / p.sDownSD, 1) + ") " + " upSD=" + TruncText(p.sUpSD, 1) +
             " dnSD=" + TruncText(p.sDownSD, 1);
    // Duration is dr_tm − rs_tm in seconds, the time between the rise and the drop.
    if (mode == Mode::Ptest && p.pDownSD > 0)
        s += " (S/N=" + TruncText((p.up - p.down) / p.pDownSD, 1) + ") " + " rise=" + TruncText(p.rise, 1) +
             " dur=" + TruncText(p.dr_tm - p.rs_tm, 3) + "s" + " upSD=" + TruncText(p.pUpSD, 1) +
             " dnSD=" + TruncText(p.pDownSD, 1);
    s += " drTm=" + TruncText(p.dr_tm, 3) + "s";
    return s;
}

std::string TestText(const PIX& p, Mode mode) {
    // T10 undoes the tenfold storage. A stored Stest of 57.9 becomes trunc 57, which is written as
    // 5.7.
    std::string s = " Stest=" + T10(p.Stest) + ", " + "Ptest=" + T10(p.Ptest);
    // The step count is written only in Mtest, the only mode that fills drNum.
    if (mode == Mode::Mtest) s += " MStest=" + T10(p.Mtest) + " (" + std::to_string(p.drNum) + "drops)";
    s += p.good ? " GOOD" : " BAD";
    return s;
}

double RefitTime(DistRows& tmDist, int last, double tau, double tauScale, int firstCol) {
    // Clamping keeps the writes inside the 1000 bins of the distribution rows.
    last = std::clamp(last, 0, 1000);
    // Row 0 holds bin centres in seconds, so row 2 becomes the exponential model at each centre.
    for (int i = 0; i < last; ++i) tmDist[2][i] = float(tauScale * std::exp(-tmDist[0][i] / tau));
    // A negative firstCol marks a fit that found no first column, so R2 is taken from bin 0.
    return R2calc(tmDist, std::max(firstCol, 0), last);
}

// ---- tables ----

const char* const kStatisticsHeader =
    "drTm\t dropA\t rsTm\t riseA\t downA\t upSD\t dnSD\t S-test\t P-test\t Xpos\t Ypos\n";

namespace {

// Every object table filters its rows through this test.
bool Written(const PIX& p) { return p.good && p.aboveThr; }

void Cut(pxwrite::TextOut& out, double v, int d) { out.Num(pxwrite::TruncDecimals(v, d) + 0.0); }

void Header(pxwrite::TextOut& out) {
    std::string h = kStatisticsHeader;
    // The stored header ends in a newline. It is removed because out.Line() ends the line.
    h.pop_back();
    out.Text(h.c_str());
    out.Line();
}

// A stored test value (ten times the test) as the test: integer part of v·10, times 0.01.
double TestColumn(float v) { return std::trunc(double(v) * 10.0) * 0.01 + 0.0; }

void Position(pxwrite::TextOut& out, const PIX& p) {
    out.Tab();
    out.Int(p.x);
    out.Tab();
    out.Int(p.y);
    // Position ends the row, so it must always be the last column written.
    out.Line();
}

void G5(pxwrite::TextOut& out, float v) { out.Text(Gcvt5(v).c_str()); }

void DistLines(const DistRows& d, int from, int last, int every, int graphs, pxwrite::TextOut& out) {
    // last and graphs are clamped so that only bins below 1000 and rows 1 and 2 are read.
    last = std::clamp(last, 0, 1000);
    graphs = std::clamp(graphs, 0, 2);
    // every is the stride. With from 1 and every 4, bins 1, 5, 9, … are written.
    for (int i = from; i < last; i += every) {
        G5(out, d[0][i]);
        for (int j = 1; j <= graphs; ++j) {
            out.Tab();
            G5(out, d[j][i]);
        }
        out.Line();
    }
}

}   // namespace

void StatisticsText(const PIX* obj, int n, bool pTest, pxwrite::TextOut& out) {
    Header(out);
    for (int k = 0; k < n; ++k) {
        const PIX& p = obj[k];
        if (!Written(p)) continue;
        // The columns follow kStatisticsHeader in order: drTm, dropA, rsTm, riseA, downA, upSD,
        // dnSD, S-test, P-test, then Xpos and Ypos from Position.
        Cut(out, p.dr_tm, 3);
        out.Tab();
        Cut(out, p.drop, 2);
        out.Tab();
        Cut(out, p.rs_tm, 3);
        out.Tab();
        Cut(out, p.rise, 2);
        out.Tab();
        Cut(out, p.down, 2);
        out.Tab();
        Cut(out, pTest ? p.pUpSD : p.sUpSD, 1);
        out.Tab();
        Cut(out, pTest ? p.pDownSD : p.sDownSD, 1);
        out.Tab();
        // TestColumn cuts the stored test to a hundredth. A stored 57.93 gives trunc(579.3) = 579,
        // which is written as 5.79.
        out.Num(TestColumn(p.Stest));
        out.Tab();
        out.Num(TestColumn(p.Ptest));
        Position(out, p);
    }
}

std::string StepFileName(const std::string& name, int steps) {
    // Steps 1 cuts at the last '.'; later steps cut at the last '-'. So "run.tif" becomes
    // "run-Dr1.txt", and that name then gives "run-Dr2.txt". A name without the separator is kept
    // whole.
    const std::size_t at = name.rfind(steps == 1 ? '.' : '-');
    std::string s = name;
    if (at != std::string::npos) s.erase(at, 10);
    return s + "-Dr" + std::to_string(steps) + ".txt";
}

void StepText(const PIX* spots, int n, int steps, const float* timeS, int timeFrames, pxwrite::TextOut& out) {
    Header(out);
    // The header is still written when steps is outside 1 .. 9; only the rows are left out. This
    // range keeps drTm[steps − 1] and amp[steps] inside their arrays.
    if (steps < 1 || steps > 9) return;
    for (int k = 0; k < n; ++k) {
        const PIX& p = spots[k];
        if (!Written(p) || p.drNum < steps) continue;
        const int f = p.drTm[steps - 1];
        // The frame of the steps-th step is turned into seconds through timeS. A frame outside
        // timeS gives 0.
        Cut(out, f >= 0 && f < timeFrames ? timeS[f] : 0.0f, 3);
        out.Tab();
        // The dropA column is the level before the first step minus the level after the steps-th
        // step.
        Cut(out, p.amp[0] - p.amp[steps], 2);
        out.Tab();
        out.Int(0);
        out.Tab();
        // The riseA column holds the level just before the steps-th step, and rsTm is written as
        // 0.
        Cut(out, p.amp[steps - 1], 2);
        out.Tab();
        Cut(out, p.down, 2);
        out.Tab();
        Cut(out, p.sUpSD, 1);
        out.Tab();
        Cut(out, p.sDownSD, 1);
        // Both test columns get the fixed value 20.
        out.Text("\t20\t20");
        Position(out, p);
    }
}

void DistributionsText(const DistRows& tmDist, int tmLast, int tmGraphs, const DistRows& intDist, int intLast,
                       int intGraphs, pxwrite::TextOut& out) {
    DistLines(tmDist, 1, tmLast, 4, tmGraphs, out);
    DistLines(intDist, 1, intLast, 1, intGraphs, out);
}

void AppendTraceValue(std::string& s, float v) {
    // The value is cut to tenths as an integer. For example, 12.37 gives 123, and −3.75 gives −37.
    const double t = std::trunc(double(v) * 10.0);
    // Magnitudes of 1e15 and above, and NaN or infinity, cannot go through long long, so the
    // general formatter takes them.
    if (!(std::fabs(t) < 1e15)) {
        AppendFloatToStr(s, t / 10.0);
        return;
    }
    const long long k = static_cast<long long>(t);
    // Only positive values drop their tenths. From −1000 down the tenths digit is still written.
    if (k >= 10000) {   // 1000 or more: the integer part alone
        s += std::to_string(k / 10);
        return;
    }
    // The magnitude is taken in unsigned arithmetic, so negating the most negative value is
    // defined.
    unsigned long long a = k < 0 ? 0ull - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
    if (k < 0) s.push_back('-');
    char digits[24];
    int len = 0;
    // Digits of the integer part are collected in reverse, then pushed from the end.
    unsigned long long whole = a / 10;
    do {
        digits[len++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (len) s.push_back(digits[--len]);
    // A zero tenth is left out. So 12.0 gives "12", −0.05 cuts to 0 and gives "0", and −37 gives
    // "-3.7".
    if (a % 10) {
        s.push_back('.');
        s.push_back(char('0' + a % 10));
    }
}

void TracesText(const PIX* obj, int n, int frames, const float* timeS, pxwrite::TextOut& out) {
    // Each time is followed by a tab, so the header line ends in a tab.
    std::string line = "X\tY/Time\t";
    for (int i = 0; i < frames; ++i) {
        AppendFloatToStr(line, pxwrite::TruncDecimals(timeS[i], 3) + 0.0);
        line.push_back('\t');
    }
    out.Text(line.c_str());
    out.Line();
    for (int k = 0; k < n; ++k) {
        const PIX& p = obj[k];
        if (!Written(p)) continue;
        line.clear();
        line += std::to_string(p.x);
        line.push_back('\t');
        line += std::to_string(p.y);
        // An object without a trace buffer gets a row holding only x and y.
        for (int j = 0; j < frames && p.data; ++j) {
            line.push_back('\t');
            AppendTraceValue(line, p.data[j]);
        }
        out.Text(line.c_str());
        out.Line();
    }
}

}   // namespace pxsfda
