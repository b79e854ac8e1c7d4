// Pairs of tracks that move together, the runs in which they are co-localised, the actions built on
// them (cutting to the runs, keeping observed binding and unbinding, fitting tracks onto each other)
// and the nearest-neighbour distances of the tracks' mean positions. Positions µm, runs in frames
// (points of the lead track), intensities counts per pixel.
#pragma once

#include "tracks/Spot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace glidex {

constexpr float kCrosstalk = 0.09f;     // share of the lead track's intensity seen in the partner's channel
constexpr int kPairRunsRecorded = 5;    // runs a candidate walk records at most
constexpr int kPairFieldsCleared = 6;   // firstPoint / stopTime entries cleared per track

// Pairs the selected tracks of t[0 .. n-1]: doubleInd on both tracks, the run fields (stopTime,
// firstPoint, framesBefore, framesAfter, timeBeforeBinding, frames) on the lead track, iRed of every
// examined candidate's close points; every track left without partner loses `good`. distLimit_um: a
// point pair is close when its distance is below it; minRunFrames: the shortest co-localised run.
// Returns the number of pairs. Only candidates whose frames overlap and whose bounding boxes come
// within distLimit_um are walked, still in table order: the result is that of FindDualTracksAll.
int FindDualTracks(SPOT* t, int n, double distLimit_um, int minRunFrames);
// The same by walking every candidate of every track (the definition; quadratic in the tracks).
int FindDualTracksAll(SPOT* t, int n, double distLimit_um, int minRunFrames);

// Cuts every lead track (stopTime[0] != 0) to its co-localised run (I, X, Y moved, len and first
// set; from point max(firstPoint[0], 0), at most the points the track has) and drops every other
// track (`good` cleared). The pair fields stay.
void LeaveDualsPartsOnly(SPOT* t, int n);

// Drops every good track with fewer than 3 frames before or after its run (`good`, `selected` and
// stopTime[0] cleared), then gives `good` back to the partner of every track still good.
void DynamicBinding(SPOT* t, int n);

// One step of fitting tracks together: the first longest track whose `red` is clear becomes the
// reference (track 0 when none has points) and gets `red`; every track whose `red` is still clear is
// translated by its mean offset from the reference (points compared by index). Returns the reference.
int ShiftTrack(SPOT* t, int n);
// Every track fitted onto the next longer one (as objNum ShiftTrack steps after clearing every `red`,
// each track aligned once), then every Y raised by 1 µm; every track ends with `red` set.
void FitTracksTogether(SPOT* t, int n);

// Mean X and Y (µm) of every track: float sums over its len points divided by len (NaN for len 0).
void MeanPositions(const SPOT* t, int n, float* meanX, float* meanY);
// For every selected track in table order, the distance (µm) from its mean position to the nearest
// other selected track's (1e15 squared, i.e. about 3.2e7 µm, when there is none); written to
// dist[0 .. count-1], returns the count. Searches a uniform grid over the mean positions; the values
// equal those of NearestNeighbourDistancesAll bit for bit.
int NearestNeighbourDistances(const SPOT* t, int n, const float* meanX, const float* meanY, float* dist);
// The same by comparing every pair of selected tracks.
int NearestNeighbourDistancesAll(const SPOT* t, int n, const float* meanX, const float* meanY, float* dist);

// ---- binding-time exports ----

// One line of eleven fields: the leading value, then the track's intensity and first position.
struct BindingLine {
    double lead = 0;               // seconds before binding, or the intensity ratio
    double intens = 0;             // mean intensity truncated toward zero, counts per pixel
    double x0_um = 0, y0_um = 0;   // first point truncated toward zero
};
// Lines of an export with the `good` and `selected` flags the tracks get once the file is written.
struct BindingTable {
    std::vector<BindingLine> lines;
    std::vector<std::uint8_t> good, selected;   // per track
};
// "Save Time Before Binding": lead tracks with a run and at least 3 frames before it; the leading
// value is timeBeforeBinding · dTime_s truncated to whole milliseconds. Only they stay good and selected.
BindingTable TimeBeforeBinding(const SPOT* t, int n, double dTime_s);
// "Save Bound Time": good tracks with intRatio <= 0.8 (the ratio truncated to 4 decimals); their
// partners lose `good`.
BindingTable BoundTime(const SPOT* t, int n);
// Writes a table's flags into the tracks.
void ApplyFlags(SPOT* t, int n, const BindingTable& table);

constexpr int kTraceCells = 50;   // cells of an intensity trace
constexpr int kTraceAlign = 25;   // cell of the aligned point
// One trace: cells 0 .. 49, cell c the intensity at point c - 25 + at truncated to 2 decimals, NaN
// where the track has no such point.
using Trace = std::vector<double>;
// Green good tracks with at least 3 frames before their run, aligned on the run's start.
std::vector<Trace> BindingTraces(const SPOT* t, int n);
// The split point of a track: the end of the last recorded run that starts above point 0; -1 when
// there is none.
int SplitPoint(const SPOT& t);
// Green good tracks with a split point and at least 5 points from it on, aligned on the split point.
std::vector<Trace> SplittingTraces(const SPOT* t, int n);

}   // namespace glidex
