// What the detection window shows of one object and writes of its tables, on plain data: stepping
// through the objects above threshold, the fitted step line of a trace, the two note texts of the
// measurements graph, and the statistics, step, distribution and trace tables. Positions in pixels,
// frames from 0, times in s, intensities in counts per pixel; Stest, Ptest and Mtest are ten times
// a signal-to-noise ratio.
#pragma once

#include <string>

#include "sfda/DropRise.h"
#include "sfda/SpotFinding.h"
#include "writing/TrackText.h"

namespace pxsfda {

// ---- stepping ----

// Where a step through the table ended: the new current index and whether the object there is shown.
struct StepTo {
    int cur = 0;
    bool show = false;
};
// To the previous (next) object above threshold of obj[0 .. n − 1] from cur; at either end nothing
// moves. Passes over objects below threshold and stops on the first (last) object.
StepTo PrevObject(const PIX* obj, int n, int cur);
StepTo NextObject(const PIX* obj, int n, int cur);

// ---- one object ----

// Last frame shown of a trace: the last collected frame numOFfr, at most the last analysed frame
// maxFrNum − 1; −1 with no analysed frame.
int LastShownFrame(int numOFfr, int maxFrNum);

// The fitted line of mode over frames 0 .. last into line (last + 1 values). dropFrame and
// riseFrame are the drop and rise frames of the object's pixel in the window's maps; windLen in frames.
void FitLine(const PIX& p, Mode mode, int dropFrame, int riseFrame, int windLen, int last, float* line);

// Summary line of an object: position (spot size for spots), drop, the test's S/N and SDs, drop time.
std::string StepText(const PIX& p, Mode mode, bool spots, int span);
// Test line: the S- and P-test values (and the multi-step test's), GOOD or BAD.
std::string TestText(const PIX& p, Mode mode);

// New fitted row of the time distribution, tauScale·exp(−t/tau) over bins 0 .. last − 1, and its R2
// over the bins from firstCol (from bin 0 when the fit found none) to last. tau in s.
double RefitTime(DistRows& tmDist, int last, double tau, double tauScale, int firstCol);

// ---- tables ----

// v cut toward zero to d decimals, in the shortest general form.
std::string TruncText(double v, int d);

// Header line of the statistics and step tables (with its newline).
extern const char* const kStatisticsHeader;

// Statistics table: header and one line for each good object above threshold of obj[0 .. n − 1];
// pTest: the SD columns hold the P-test's SDs.
void StatisticsText(const PIX* obj, int n, bool pTest, pxwrite::TextOut& out);

// File name of the step table for `steps` steps from the name of the previous one (or of the
// dialog): cut at the last '.' (steps 1) or '-' (more), ten characters removed, "-Dr<steps>.txt".
std::string StepFileName(const std::string& name, int steps);

// Step table: header and one line for each spot of spots[0 .. n − 1] with at least `steps` steps;
// timeS[f] (timeFrames values) is the time of frame f.
void StepText(const PIX* spots, int n, int steps, const float* timeS, int timeFrames, pxwrite::TextOut& out);

// Distribution tables: time bins 1, 5, 9, … below tmLast, then intensity bins 1 .. intLast − 1;
// bin centre and rows 1 .. graphs of each (at most 2) in 5 significant digits.
void DistributionsText(const DistRows& tmDist, int tmLast, int tmGraphs, const DistRows& intDist, int intLast,
                       int intGraphs, pxwrite::TextOut& out);

// Trace value as the traces table writes it: cut to one decimal, without decimals from 1000 on.
void AppendTraceValue(std::string& s, float v);

// Traces table: header of frame times (timeS, s, cut to 3 decimals) and one line per good object
// above threshold with x, y and frames 0 .. frames − 1 of its trace.
void TracesText(const PIX* obj, int n, int frames, const float* timeS, pxwrite::TextOut& out);

}   // namespace pxsfda
