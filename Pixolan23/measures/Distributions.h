// The tracking window's distributions on plain data: the pair of spot or track histograms (intensity
// left; Dlat or nearest-spot distance right) with their averages, the velocity distribution of the good
// closed tracks, and the distribution of step lengths or of distances to the drawn outline. The
// histograms go through FillHistogram (measures/Curves.h); what the window shows (graph fields, notes,
// messages) comes back in the result. Units: intensities counts per pixel, distances µm, Dlat µm²/s,
// velocities µm/s, outline and track positions whole pixels.
//
// The table walks are templates over the record (the window's SPOT): entries need greenInt, Dlat, dist;
// tracks need closed, good, first, len (points), x, y (pixels), cX, cY (µm, per-frame arrays indexed by
// frame), and averVel, distToEdge, which are written.
#pragma once

#include <cmath>
#include <vector>

#include "Types.h"
#include "measures/TrackMeasures.h"

namespace pxmeas {

// One message of a command: modal box, or on the image (TMainForm::DisplayMessage) for 2 s.
struct DistNote {
    const char* text;
    bool box;
};

// Tick rule of the graphs: TPxgraph::RoundTickDist (1, 2 or 5 times a power of ten for `val` in about
// `div` ticks).
using TickRule = double (*)(double val, double div);

struct BinSettings {
    bool autoBin = true;            // "Auto Bin Size"
    bool autoScaling = true;        // "AutoScaling"
    double leftBinSize = 10;        // set by hand, counts per pixel
    double rightBinSize = 0.05;     // set by hand, units of the right values
    TickRule roundTick = nullptr;   // required when autoBin
};

// Bins of one graph: counts into yVals, bin starts into xVals (the graph's rows 1 and 0).
struct HistRows {
    float* xVals;
    float* yVals;
    int cap;   // entries of both rows (the bins used must fit)
};

// What one graph of a command got.
struct HistSide {
    bool tried = false;   // the bin size was chosen (leftBin / rightBin = bin)
    double bin = 0;
    float maxValue = 0;   // the histogram routine's result (0: nothing drawn)
    bool done = false;    // histogram filled: lastXval (and lastXaxVal when setXax) are valid
    int lastXval = 0;     // bins drawn
    bool setXax = false;
    double lastXaxVal = 0;   // X axis end
};

// Histogram with the histogram routine's messages appended to notes (on the image, 2 s).
float Distribution(const float* data, HistRows rows, int limD, int limO, float stepSz, std::vector<DistNote>* notes);

// Bin sizes set by hand ("Left Bin Size=", "Right Bin Size="): 0.001 .. 10000; text that is no number
// reads as 0 and is refused like any value outside (as is a value that is no number).
constexpr double kMinBinSize = 0.001, kMaxBinSize = 10000;
inline bool BinSizeInRange(double v) { return v >= kMinBinSize && v <= kMaxBinSize; }

// Whole part of v / bin for bin counts: cut toward zero, held within int (0 for NaN).
int BinsOf(double v, double bin);
// Note texts: trunc(v·10)/10, and the velocity note's trunc(v·1000.001)/1000.
double CutTo1Decimal(double v);
double CutTo3DecimalsVel(double v);

// ---- CalcDist ----
struct SpotDistRun {
    bool beep = false;                     // fewer than 2 entries: beep, nothing else (averages cleared)
    double averIntens = 0, averDist = 0;   // the window's averIntens, averDist (cleared by every run)
    HistSide left, right;
    // Counts of bins 0 .. 99 of the left histogram for the current frame's row of intensDistr
    // (written whenever the left histogram ran).
    bool intensRowWritten = false;
    bool handOver = false;   // TMainForm: averSpotInt = averIntens, interSpotDist = averDist, spotsNum = count
    int count = 0;
    bool show = false;   // 3 entries or more: ShowDist
    std::vector<DistNote> notes;
};
constexpr int kDistBins = 300;
constexpr int kIntensDistrBins = 100;

// intens[i], right[i] for i < n; intensRow: the 100 bins of the current frame (null: none).
SpotDistRun SpotDistributionsOf(const float* intens, const float* right, int n, const BinSettings& set, HistRows left,
                                HistRows rightRows, float* intensRow);

// CalcDist on entries px[0 .. n-1] (n = numOFspots): intensity left, Dlat (showDlat) or dist right.
template <class Entry>
SpotDistRun SpotDistributions(const Entry* px, int n, bool showDlat, const BinSettings& set, HistRows left,
                              HistRows right, float* intensRow) {
    std::vector<float> a(n > 0 ? n : 0), b(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        a[i] = px[i].greenInt;
        b[i] = showDlat ? px[i].Dlat : px[i].dist;
    }
    return SpotDistributionsOf(a.data(), b.data(), n, set, left, right, intensRow);
}

// ---- ShowVelDistClick ----
struct VelDistRun {
    int count = 0;                   // good closed tracks
    double averIntens = 0;           // set from 1 track on
    double averVel = 0, velSD = 0;   // mean and spread sqrt(sum (v - mean)² / n), µm/s
    HistSide left, right;
    bool show = false;             // both histograms filled: draw
    std::vector<DistNote> notes;   // message boxes
};
constexpr int kVelBins = 200;

// intens[i] of n good closed tracks; velocities computed by the caller only when left succeeded, so
// the two halves are separate: VelocityIntensityHalf, then VelocityHalf.
void VelocityIntensityHalf(const float* intens, int n, const BinSettings& set, HistRows left, VelDistRun* run);
void VelocityHalf(const float* vel, int n, const BinSettings& set, HistRows right, VelDistRun* run);

// Whether frames first .. first+len-1 of a track lie in a record of `frames` frames with its arrays.
template <class Track>
bool InRecord(const Track& t, int frames) {
    return t.first >= 0 && t.len >= 1 && t.first <= frames - t.len && t.cX && t.cY;
}

// Velocity distribution of the tracks that are closed and good (and lie in the record): their mean
// velocity over `velStepFrames` frames (µm/s) is written into each track's averVel.
template <class Track>
VelDistRun VelocityDistribution(Track* table, int count, const float* time_s, int frames, int velStepFrames,
                                const BinSettings& set, HistRows left, HistRows right) {
    VelDistRun run;
    std::vector<int> idx;
    std::vector<float> vals;
    for (int j = 0; j < count; ++j)
        if (table[j].closed && table[j].good && InRecord(table[j], frames)) {
            idx.push_back(j);
            vals.push_back(table[j].greenInt);
        }
    VelocityIntensityHalf(vals.data(), int(vals.size()), set, left, &run);
    if (!run.left.done) return run;
    std::vector<float> row(frames > 0 ? frames : 0);
    for (size_t k = 0; k < idx.size(); ++k) {
        Track& t = table[idx[k]];
        t.averVel = TrackVelocity(time_s + t.first, t.cX + t.first, t.cY + t.first, t.len, velStepFrames, row.data());
        vals[k] = t.averVel;
    }
    VelocityHalf(vals.data(), int(vals.size()), set, right, &run);
    return run;
}

// ---- JumpsDistrClick ----
// Outline end: index of the first point with a negative x, minus 1; cap - 1 when none is negative.
// Points 0 .. result-1 are used (none when it is 0 or below).
int OutlineLength(const TPoint* outline, int cap);

// Smallest distance (µm) from pixel (x, y) to outline points 0 .. m-1, the squared distance starting
// from 1000000000 pixels² (so with no point it is sqrt(1e9) pixels).
float DistanceToOutline_um(int x, int y, const TPoint* outline, int m, double nmPerPixel);

// The values of JumpsDistrClick: the step lengths (µm) of every closed track (frames first .. first +
// len - 2 to the next frame); in outline mode each closed track's distance to the outline, written into
// its distToEdge, replaces the steps, or follows them when no outline point has a negative x.
template <class Track>
std::vector<float> JumpValues(Track* table, int count, int frames, bool outlineMode, const TPoint* outline,
                              int outlineCap, double nmPerPixel) {
    std::vector<float> v;
    for (int j = 0; j < count; ++j) {
        const Track& t = table[j];
        if (!t.closed || !InRecord(t, frames)) continue;
        for (int f = t.first; f < t.first + t.len - 1; ++f) {
            const float dx = t.cX[f + 1] - t.cX[f], dy = t.cY[f + 1] - t.cY[f];
            v.push_back(std::sqrt(dx * dx + dy * dy));
        }
    }
    if (!outlineMode) return v;
    const int m = OutlineLength(outline, outlineCap);
    if (m < outlineCap - 1) v.clear();
    for (int j = 0; j < count; ++j) {
        Track& t = table[j];
        if (!t.closed) continue;
        t.distToEdge = DistanceToOutline_um(t.x, t.y, outline, m, nmPerPixel);
        v.push_back(t.distToEdge);
    }
    return v;
}

struct JumpDistRun {
    HistSide right;
    std::vector<DistNote> notes;   // message boxes (and the histogram routine's on-image messages)
};
constexpr int kJumpBins = 200;
// The right histogram of JumpsDistrClick; tickDistXax: the right graph's current X tick distance.
JumpDistRun JumpDistribution(const std::vector<float>& values, const BinSettings& set, double tickDistXax,
                             HistRows right);

// ---- browsing the tracks ("Prev Spot", "Next Spot") and the frames of one track ----
// The nearest closed track below (step -1) or above (step +1) cur within 0 .. count-1; cur when none.
template <class Track>
int NearestClosedTrack(const Track* table, int count, int cur, int step) {
    for (int j = cur + step; j >= 0 && j < count; j += step)
        if (table[j].closed) return j;
    return cur;
}

// Frames of a track that lie in a record of `frames` frames: [begin, end) within first .. first+len-1.
struct FrameRange {
    int begin = 0, end = 0;
};
FrameRange TrackFramesInRecord(int first, int len, int frames);

}   // namespace pxmeas
