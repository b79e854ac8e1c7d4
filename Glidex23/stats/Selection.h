// Track selection of the track-statistics program on plain data: the filter tests, the stop runs and
// the fast/slow movement flags.
// Units: speeds in µm per time unit (µm/s, or µm/min with timeMult 0.01666666666), Dlat in µm² per time
// unit, intensities counts per pixel, lengths and runs in points or velocity samples, frames.
#pragma once

#include "tracks/Settings.h"
#include "tracks/Spot.h"

namespace glidex {

// The active filters (the check marks of the filter menus), in the order the tests run.
struct TrackFilters {
    bool timeWindow = false;    // "Use Time Window"
    bool lowDlat = false;       // Dlat <= DlatSet
    bool highDlat = false;      // Dlat >= DlatSet
    bool shortTracks = false;   // len <= pointThresh
    bool longTracks = false;    // len >= pointThresh
    bool weakInt = false;       // intens <= intThresh
    bool brightInt = false;     // intens > intThresh
    bool lowVel = false;        // vel <= velThresh
    bool highVel = false;       // vel > velThresh
    bool twoSteps = false;      // Stest >= StestThresh
    bool stopping = false;      // stopTime[0] != 0
    bool fastMoving = false;    // fastMoving
    bool slowMoving = false;    // not fastMoving
    bool nonStop = false;       // nonStop
};

// Number of the first test t fails (1 .. 15 in the order of TrackFilters, 15 = not good), 0 when it
// passes them all. Comparisons in double on the float fields; frame arithmetic in 64 bits.
int FirstFailedTest(const SPOT& t, const TrackFilters& f, const GlidexSettings& s);

// Sets `selected` on tracks[0 .. n-1] and returns how many are selected.
int SelectTracks(SPOT* tracks, int n, const TrackFilters& f, const GlidexSettings& s);

// The field (intens, Dlat, vel, …) of each selected track among tracks[0 .. n-1] in table order into
// out[0 .. cap-1]; returns how many were written (at most cap).
int SelectedValues(const SPOT* tracks, int n, float SPOT::*field, float* out, int cap);

// Speed of velocity sample j, µm per time unit, single precision: the distance between points j and
// j + velStep over dTime · velStep · timeMult.
float SampleSpeed(const SPOT& t, int j, const GlidexSettings& s);

// Stop runs of a track: runs of at least minNumDataPoints samples below lowVelThresh, ended by a sample
// that is not slow, at most 5; kept only when the track also had minNumDataPoints samples in a row
// above highVelThresh (else stopTime[0] = 0). Speeds unsigned. Samples j = 0, s, 2s, … while
// j < len - velStep (stride velStep with IndependentPairs, else 1).
void FindStops(SPOT& t, const GlidexSettings& s);
// fastMoving: minNumDataPoints samples in a row above highVelThresh; nonStop: never that many below
// lowVelThresh. With AbsoluteXspeed a sample towards smaller X counts negative.
void FindFastMovement(SPOT& t, const GlidexSettings& s);

}   // namespace glidex
