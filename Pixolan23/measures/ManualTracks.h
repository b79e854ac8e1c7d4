// Objects tracked by hand: step velocities, their averages and distribution, the number text of the
// exports, the four text tables and the PXI records of the objects, on plain data.
// Units: positions nm (-1 = no point), frame times s, velocities µm/s, PXI columns µm.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Decimals.h"   // TruncDecimals
#include "PxiFile.h"
#include "Types.h"

// One manually tracked object. The per-frame tables are owned by the window; each holds the table
// length (`frNumLim`) of floats.
struct OBJ {
    float* x = nullptr;       // nm per frame, -1 = no point
    float* y = nullptr;       // nm
    float* ang = nullptr;     // angle table, -1 = none; moved with the object, otherwise unused
    float* spInt = nullptr;   // spot intensity per frame (from a PXI file), -1 = none
    double avVel = 0;         // mean step velocity, µm/s
    double velSD = 0;         // mean absolute deviation of the step velocities, µm/s
    bool active = false;      // selected: counts in the averages, drawn wider, written to files
    TColor color = clWhite;
    int num = 0;          // index of the entry in the table
    int numOfMes = 0;     // steps with a velocity
    int firstFrame = 0;   // of a track read from a PXI file
    int numOfFrames = 0;
};

constexpr int kManualMaxObjects = 99;         // made by hand
constexpr int kManualMaxRead = 100;           // read from a file
constexpr int kManualEntries = 101;           // entries of the object table
constexpr int kManualVelRows = 103;           // rows of the velocity table
constexpr int kManualMaxFrames = 2000;        // per-frame table length at most
constexpr float kManualGap = -100000008.0f;   // velocity curve value that breaks a line-with-gaps

// Colour of object i (0x00BBGGRR), repeating every ten objects.
TColor ManualObjectColor(int i);

// Overall results of the velocity pass.
struct ManualTotals {
    int activeObjects = 0;
    int measurements = 0;   // steps of active objects with a velocity
    double averVel = 0;     // µm/s
    double averSD = 0;      // mean absolute deviation, µm/s
};

// Step velocities of objects[0 .. n-1] (µm/s) into velocity[i * rowLen + j] for steps j = 1 ..
// lastFrame (frames j-1 -> j; -1 where there is none: a point missing, at 0 or below, dt not above 0, or
// a velocity that is not finite), with each object's avVel, velSD, numOfMes and the totals over the
// active objects. time_s holds rowLen frame times.
ManualTotals CalcManualVelocities(std::span<OBJ> objects, const float* time_s, int lastFrame, float* velocity,
                                  int rowLen);

// Velocity curves of objects first .. last into rows 1.. of velData (rowLen floats a row) for columns
// 1 .. lastFrame: the step velocity, or where there is none kManualGap when lineDot[k] (curve k), else 0.
void FillManualVelCurves(std::span<const OBJ> objects, const float* velocity, int velRowLen, int lastFrame, int first,
                         int last, const bool* lineDot, float* velData, int rowLen);

// Velocity distribution: bins of width binWidth (µm/s), row 0 bin centres, row 1 active objects by
// avVel, row 2 every step velocity of every object. Not ready when no velocity is above 0.
struct ManualDistribution {
    bool ready = false;
    double maxVel = 0;     // largest step velocity, µm/s
    double binWidth = 0;   // µm/s
    int bins = 0;          // filled bins 0 .. bins-1
    int maxObjects = 0;    // largest count of row 1
    int maxSteps = 0;      // largest count of row 2
};
// tickRule: the graphs' tick rule (TPxgraph::RoundTickDist), which gives the bin width for 25 bins.
ManualDistribution CalcManualDistribution(std::span<const OBJ> objects, const float* velocity, int velRowLen,
                                          int lastFrame, float* distData, int rowLen,
                                          double (*tickRule)(double val, double div));

// Number text of the exports and the hint: "0" below 1e-7, 4 significant digits above 1 (exponent form
// above 100000), 1 significant digit otherwise.
String FvalToStr(double v);
// Shortened mean velocity of a button label: whole number, or 1 to 4 decimals for small values
// (truncated toward zero, in floating point).
double ManualLabelValue(double avVel);
// Status line of the window: the current object and the counts, `between`, the averages.
String ManualStatusLine(int curObj, const ManualTotals& t, int numOfObjects, char between = ' ');

// Text tables (lines end with '\n'); only active objects, k = index + 1.
std::string ManualVelocityTable(std::span<const OBJ> objects, const float* velocity, int velRowLen, const float* time_s,
                                int lastFrame, const ManualTotals& t);
std::string ManualObjectSummary(std::span<const OBJ> objects, const ManualTotals& t);
std::string ManualDistributionTable(const float* distData, int rowLen, int bins);
std::string ManualPositionsTable(std::span<const OBJ> objects, const float* time_s, int lastFrame);

// PXI records (2016 layout) of the active objects: the first run of frames with x above 0 of each,
// intensity spInt when above 0 else 50 + index, start pixel from the given scale (nm per pixel).
std::vector<pxi::Track> ManualPxiTracks(std::span<const OBJ> objects, int rowLen, float xNmPix, float yNmPix);

// A PXI file checked whole for the object table before anything is taken.
struct ManualPxiFile {
    enum class Outcome { Nothing, Refused, Read } outcome = Outcome::Nothing;
    pxi::Layout layout = pxi::Layout::None;
    std::vector<pxi::Track> tracks;   // Read: the tracks to take (at most kManualMaxRead)
    bool truncated = false;           // Read: kManualMaxRead tracks were read
    String message;                   // Refused: the message to show
    String caption;                   // Refused on a 2016 record out of range: the window caption
};
ManualPxiFile ReadManualPxi(const std::string& path, int frNumLim);

// Positions (nm) of one point of a track read from a file: 2016 µm * 1000; older layout relative to the
// centre of the start pixel.
void ManualPointFromPxi(const pxi::Track& t, std::size_t k, float xNmPix, float yNmPix, float& xNm, float& yNm);

// Whole buttons of btXsz pixels in a row of a panel panelWidth pixels wide, with 2 pixels to spare:
// the first count i of 0 .. 29 with (i + 1) * btXsz + 2 > panelWidth; `previous` when even 30 fit.
int ManualButtonsInRow(int panelWidth, int btXsz, int previous);
