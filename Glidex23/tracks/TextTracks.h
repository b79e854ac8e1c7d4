// Tracks as plain text: the one-track import (one point per line, X and Y in µm separated by a tab)
// and the tab-separated point tables of the exports (tracks in rows or in columns).
// Units: positions µm, times s, intensities counts per pixel.
#pragma once

#include "TextTable.h"   // px::TextTable, the platform's table writer
#include "tracks/Spot.h"

#include <cstdio>
#include <vector>

namespace glidex {

// ---- import ----
constexpr int kTextTrackPoints = kMaxPoints;   // points the import takes; later lines are not read
constexpr int kSyntheticTracks = 9;            // random tracks added after the imported one
constexpr int kSyntheticPoints = 100;

// The complete lines of a text track. Each tab ends a cell that becomes X, each line feed one that
// becomes Y (so with more than two cells X is the next-to-last, Y the last); a carriage return before
// the line feed is dropped; an empty cell takes the text of the cell before it (of the file, "" at its
// start); a cell that is not a number reads 0; a last line without line end is not read. Cells and
// lines may be of any length.
struct TextTrack {
    std::vector<float> x_um, y_um;
};
TextTrack ReadTextTrack(std::FILE* file);

// Records 0 .. 9 of the import: record 0 the text track (intensities random(20) + 20 per point), records
// 1 .. 9 random tracks of 100 points (X random(50), Y random(50), I random(200) per point, in that
// order). Each gets all seven per-point arrays: time dTime · p, Z 0, iRed kNoRedIntensity,
// mob 0 (the caller sets it after the measure pass); first 0, intens the mean of I (0 without points),
// good, red, doubleInd -1, fastMoving false. False when memory for a record cannot be obtained.
bool FillTextImport(SPOT* table, const TextTrack& track, double dTime_s, int (*random)(int range));

// ---- export ----
enum class TextExportKind { XYInt = 0, XY = 1, Int = 2 };
struct TextExportOptions {
    TextExportKind kind = TextExportKind::XYInt;
    bool withTime = false;    // a time row or column per track
    bool fileTimes = false;   // times from each track's `time` (a 2022 file), else from dTime
    double dTime_s = 0;
};
constexpr int kRowsLayoutPoints = 2000;   // values per row of the rows layout

// Largest len among the good tracks (0 without any).
int LongestGoodTrack(const SPOT* table, int objNum);
// Rows layout: per good track, in table order, the lines "Time(s)" (with time; (first + k) · dTime or the
// file's times), "X(µm)" and "Y(µm)" (X+Y+Int, X+Y), "Int(c/p)" (X+Y+Int, Int), each with the first
// min(len, maxPoints) values after a tab each. Times, X and Y rounded to 3 decimals, I to 1.
void WriteTextRows(px::TextTable& out, const SPOT* table, int objNum, const TextExportOptions& o, int maxPoints);
// Columns layout: a heading line, then one line per point index up to the longest good track; a track
// without the point writes " \t" for each of its cells. Times from the start of the track (r · dTime)
// or the file's.
void WriteTextColumns(px::TextTable& out, const SPOT* table, int objNum, const TextExportOptions& o);

}   // namespace glidex
