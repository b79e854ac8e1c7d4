// Text tables of the measurements window and its bead time course, built from the window's rows
// (row 0 the X value in s, rows 1 to 9 the curves) so they can be written and compared without a window.
#pragma once

#include <string>

#include "Decimals.h"   // TruncDecimals

constexpr int kCurveTableRows = 10;   // rows of the window's matrix

// What "Save Data as TXT" reads of the window and its graph.
struct CurveTableView {
    const float* rows[kCurveTableRows] = {};   // each holds `points` values
    int points = 0;                            // capacity of every row
    int lastXval = -1;                         // last index with data
    double firstXaxVal = 0, lastXaxVal = 0;    // shown X range (s)
    int numOfGraphs = 0;                       // curve count of the graph
    bool shown[kCurveTableRows] = {};          // shown[g]: curve g is drawn
};

// File name, note 0, an empty line, then the points the X axis shows: X cut to 3 decimals and every
// shown curve 1 .. numOfGraphs (at most 9) cut to 4, tab-separated; lines end with '\n'.
std::string CurveTableText(const std::string& fileName, const std::string& note0, const CurveTableView& v);

// What "Save Event as TXT" reads: the X row, the intensity (row 2), the fitted lines (row 3), the red
// intensity (row 4), the rise and drop indices and the frame interval.
struct EventTableView {
    const float *time = nullptr, *green = nullptr, *fit = nullptr, *red = nullptr;   // s, counts
    int recLen = 0;                                                                  // valid points of every row
    int firstIndex = 0, lastIndex = 0;   // data indices of the rise and of the drop
    double dT = 0;                       // s per frame
};

// Five head lines (file name, notes 0 to 2, empty), the column names, then one row per data index a
// from firstIndex - 40 while a < lastIndex + 40; the drop columns follow d = lastIndex - 200 + row.
std::string EventTableText(const std::string& fileName, const std::string& note0, const std::string& note1,
                           const std::string& note2, const EventTableView& v);

// Axis ranges of the bead time course, from -1e9 (largest) and 1e9 (smallest).
struct BeadRanges {
    double maxY0 = -1e9, minY0 = 1e9;   // diameter (left axis)
    double maxY1 = -1e9, minY1 = 1e9;   // left and top edges together (right axis)
};

// Bead time course of n frames: rows[0] time (s) from timesMs, rows[1] the mean of width and height,
// rows[2] the left and rows[3] the top edge (edge units).
BeadRanges BeadCourse(const int* timesMs, const float* left, const float* right, const float* top, const float* bot,
                      int n, float* const rows[4]);
