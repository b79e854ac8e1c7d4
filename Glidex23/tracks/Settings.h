// Settings of the track-statistics program that the measures and analyses read, with their defaults,
// and the frame-time table. Plain data: the main window holds one, batch code and tests make their own.
#pragma once

#include "tracks/Spot.h"

#include <string>

namespace glidex {

struct GlidexSettings {
    double dTime = 0.03;              // frame interval, s
    double timeMult = 1.0;            // s -> displayed time unit (0.01666666666 for minutes)
    std::string timeUnit = "s";       // displayed time unit
    std::string DlatUnit = "µm2/s";   // displayed Dlat unit
    int pointThresh = 100;            // track length threshold, points
    double intThresh = 50.0;          // intensity threshold, counts per pixel
    double DlatSet = 0.05;            // Dlat threshold, µm²/s
    double velThresh = 0.5;           // speed threshold, µm/s
    double StestThresh = 1.5;         // S-test threshold
    double lowVelThresh = 1.0;        // speed below which a track stops, µm/s
    double highVelThresh = 2.0;       // speed above which a track moves fast, µm/s
    int minNumDataPoints = 10;        // shortest run of points that counts
    int velStep = 3;                  // frames between the two positions of a speed sample
    int filterLen = 10;               // window of the S-test, points on each side
    int fitMSDupTo = 50;              // largest lag of the MSD-slope fit, intervals
    int startFrame = 0;               // first frame of the time window
    double distLimit = 0.2;           // critical distance of a pair, µm
    double intBin = 5.0;              // intensity histogram bin, counts per pixel
    double DlatBin = 0.02;            // Dlat histogram bin, µm²/s
    double velBin = 0.1;              // speed histogram bin, µm/s
    double distanceBin = 7.2;         // distance autocorrelation bin, nm
    int printZoom = 2;                // printer pixels per picture pixel, 1 to 20

    // Check marks the measures read (the main window keeps them in its menu items).
    bool IndependentPairs = false;   // non-overlapping displacements in MSD and speed
    bool AbsoluteXspeed = false;     // movement towards smaller X counts as negative speed
    bool UseMSDslope = false;        // Dlat from the MSD slope instead of the mean of per-lag values
    bool useZ = false;               // the tracks carry a third coordinate Z

    // time[j] = dTime · timeMult · j in s (or min), j = 0 .. kTimeTableFilled - 1; the rest stays 0.
    float time[kTimeTable] = {};

    GlidexSettings() { FillTimeTable(); }
    // Refills `time` from the current dTime and timeMult.
    void FillTimeTable();
    // The interval every caller of the MSD routines passes: dTime · timeMult as a float.
    float MsdInterval() const { return float(dTime * timeMult); }
};

// time[j] = float(dTime · timeMult · float(j)) for j < kTimeTableFilled; entries from there on are 0.
void FillFrameTimeTable(float* time, double dTime, double timeMult);

}   // namespace glidex
