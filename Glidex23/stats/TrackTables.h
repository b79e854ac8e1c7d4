// Per-track tables of the track-statistics program: mean intensity per Dlat class, mean Dlat per track
// length, the MSD curve of every good track and the longest stop of every stopping track.
// Units: Dlat µm²/s (µm²/min with time in minutes), MSD µm², times s, intensities counts per pixel.
#pragma once

#include "stats/TextTable.h"
#include "tracks/Spot.h"

#include <vector>

namespace glidex {

constexpr int kTableClasses = 200;
constexpr int kMinClassTracks = 5;      // classes with fewer tracks are left out
constexpr int kMsdTableLags = 254;      // lags of the MSD table
constexpr int kMsdTablePoints = 2000;   // points of a track the MSD table looks at

// One class: its index, the mean and standard deviation of its values and the number of tracks.
struct ClassRow {
    int k = 0;
    double mean = 0, sd = 0;
    int count = 0;
};
// The classes of the selected tracks with kMinClassTracks or more tracks, in class order: by Dlat
// (class trunc(Dlat / DlatBin), values the mean intensities) or by length (class len - 1, values Dlat).
// Tracks outside classes 0 .. kTableClasses-1 are left out.
std::vector<ClassRow> IntensityPerDlatClass(const SPOT* table, int objNum, double DlatBin);
std::vector<ClassRow> DlatPerLengthClass(const SPOT* table, int objNum);

// Rows "class start (3 decimals) \t mean intensity (2) \t SD (2) \t count\n", class start k · DlatBin.
void WriteIntensityPerDlat(TextTable& out, const std::vector<ClassRow>& rows, double DlatBin);
// Rows "steps (len - 1) \t mean Dlat (3) \t SD (3) \t count\n".
void WriteDlatPerLength(TextTable& out, const std::vector<ClassRow>& rows);

// The lag times dTime · k for k = 1 .. 254, then per good track (its first 2000 points) the MSD of lags
// 1 .. while k < n/2 and k <= 254, truncated to 3 decimals, each followed by a tab; "\n" ends each line.
void WriteMsdTable(TextTable& out, const SPOT* table, int objNum, double dTime_s, bool independentPairs);

// An empty line, then per track with a stop (stopTime[0] != 0) its longest run m of stopTime[0 .. 5]:
// trunc(m · dTime · 1000) · 0.001 s, trunc(intens), "0.0", trunc(intens), m, "0.0", "0.0", "10.0",
// "10.0", trunc(X[0]), trunc(Y[0]).
void WriteStopTimes(TextTable& out, const SPOT* table, int objNum, double dTime_s);

}   // namespace glidex
