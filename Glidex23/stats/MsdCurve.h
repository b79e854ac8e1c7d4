// The averaged MSD curve of the selected tracks: per-lag mean, standard deviation and number of tracks,
// and the mean Dlat, formed from each track's MSD per lag as its measure pass kept it.
// Units: MSD µm², Dlat µm² per time unit, lags in frame intervals.
#pragma once

#include "tracks/Settings.h"
#include "tracks/Spot.h"

namespace glidex {

constexpr int kMsdLagLimit = 4999;   // the curve's lags stay below this

struct MsdCurve {
    int maxMSDlen = 0;     // largest lag below kMsdLagLimit with at least two tracks; 0 when none
    double averDlat = 0;   // sum of the tracks' Dlat (interval dT, the settings' mode) / numOfGood
};

// Over the selected tracks of tracks[0 .. n-1] in table order: each track takes part at exactly the lags
// 1 .. W - 1 of its MSD window (W = MsdWindowPoints(len)). Writes, for lags k < maxMSDlen, msd[k] = mean
// MSD, count[k] = number of tracks, msdSD[k] = standard deviation of the tracks' MSD around the mean
// (from maxMSDlen on, msd holds the undivided sums and msdSD 0); entries 0 .. 9999 of msd, count,
// msdSD, dl and scratch are cleared first; dl and scratch are work space for tracks whose kept MSD or
// Dlat must be formed again. Arrays of at least kTimeTable floats.
MsdCurve AverageMsdCurve(SPOT* tracks, int n, int numOfGood, const GlidexSettings& s, float dT, float* msd,
                         float* count, float* msdSD, float* dl, float* scratch);

}   // namespace glidex
