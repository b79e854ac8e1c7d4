/*
 * Fills the frame-time table: entry j is dTime · timeMult · j as a float, and entries from
 * kTimeTableFilled on are zero.
 */
#include "tracks/Settings.h"

namespace glidex {

void FillFrameTimeTable(float* time, double dTime, double timeMult) {
    for (int j = 0; j < kTimeTableFilled; ++j) time[j] = float(dTime * timeMult * double(float(j)));
    for (int j = kTimeTableFilled; j < kTimeTable; ++j) time[j] = 0;
}

void GlidexSettings::FillTimeTable() { FillFrameTimeTable(time, dTime, timeMult); }

}   // namespace glidex
