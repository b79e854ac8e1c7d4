// Numbers of the track window on plain data: the velocity row with its running SD, extremes of
// rows, axis ranges that a graph can draw, the note's cut decimals and the point selection.
// Units: positions µm, times s, velocities µm/s; indices are point indices of one track.
#pragma once

namespace glidex {

struct WindowVelocityOptions {
    int velStep = 3;                 // frames between the two points of a speed
    double dTime_s = 0.03;           // frame interval
    bool independentPairs = false;   // one speed per velStep points (blocks), else one per point
    bool absoluteX = false;          // a step towards smaller X counts negative
};

// Speeds over velStep frames for i = first, first + step, … while i < last - velStep - 1, written into
// vel_umPerS[i .. i + step - 1]; sd_umPerS[first .. last - 1] = 0, then sd[i + 5] = the SD of the ten
// speeds vel[i .. i + 9] for i = first .. last - 11. Points no step reaches keep their vel values.
// Result: the mean of the speeds computed, 0 when none (or velStep < 1).
float WindowVelocity_umPerS(const float* x_um, const float* y_um, float* vel_umPerS, float* sd_umPerS, int first,
                            int last, const WindowVelocityOptions& o);

// Largest (smallest) of start and the first num values of v.
float FindMax(int num, const float* v, double start);
float FindMin(int num, const float* v, double start);

// value with its decimals beyond `decimals` cut off (towards zero); non-finite values unchanged.
double CutDecimals(double value, int decimals);

// An axis range a graph can draw: a range that is empty, inverted or not finite becomes
// value − 0.5 … value + 0.5 around the data's value (0 … 1 when value is not finite: no data).
// True when the range was replaced.
bool MendRange(double& lo, double& hi, double value);

// Both ends of a point selection put inside 0 … len − 1 (0 for an empty track).
void ClampSelection(int& a, int& b, int len);

}   // namespace glidex
