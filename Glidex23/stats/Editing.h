// Track editing on the track table of the track-statistics program: drift correction, trimming, removal
// of duplicate, landing and static tracks, shifting, rotation onto the fitted line, intensity
// normalisation and the running filters. Every function acts on all records given, selected or not; a
// removed track keeps its record with `good` cleared. Only I, X and Y of the points are changed (Z,
// iRed, mob and time keep their indexing). A track without points is left alone by every function.
// Units: positions µm, intensities counts per pixel, frames from 0.
#pragma once

#include "tracks/Settings.h"
#include "tracks/Spot.h"

namespace glidex {

constexpr int kDriftSteps = 10000;    // frames a drift step may start from: 0 .. 9999
constexpr int kDriftFrames = 10001;   // cumulative drift of frames 0 .. 10000

// Drift correction. The mean step of all tracks from frame f to f + 1 (single-precision differences,
// double sums; steps from frames below 0 are not counted, a track's steps from frames above 9999 are
// skipped) is cumulated into driftX_um[f], driftY_um[f] for f = 0 .. 10000 (frame 0: 0); count[f] gets
// the number of steps averaged for f = 0 .. 9999. Every point at a frame 0 .. 10000 then has the drift
// of its frame subtracted (double precision, stored as float); points at other frames stay.
// driftX_um and driftY_um hold kDriftFrames values, count at least kDriftSteps.
void CorrectForDrift(SPOT* tracks, int n, double* driftX_um, double* driftY_um, float* count);

// Drops the first and the last point of a track of 3 or more points (I, X, Y move down by one) and
// starts it one frame later; shorter tracks stay unchanged. True when the track changed.
bool RemoveEnds(SPOT& t);

// Dlat (its MSD per lag kept, measures/KeptMsdOps.h) and vel of tracks[0 .. n-1] measured again under
// s, shared out over threads with their own work arrays; the last track is measured on msd_um2 and
// dl_um2PerT (at least kTimeTable floats each), which then hold its values.
void RemeasureDlatAndSpeed(SPOT* tracks, int n, const GlidexSettings& s, float* msd_um2, float* dl_um2PerT);

// Running mean of I, X and Y over a centred window of n points (w = n / 2): point j = w .. len-w-1
// becomes the single-precision sum of points j-w .. j+w before the pass, divided by n. The first and
// last w points stay; a track of 2w points or fewer is unchanged. filter: scratch of at least len floats.
void RunningAverage(SPOT& t, int n, float* filter);

// Running median over a centred window: with h = m / 2 (m at most 10), out[j] for j = h .. n-h-1 is the
// middle value of in[j-h .. j+h] sorted ascending; the other elements of out are not written. in and
// out must not overlap.
void MedianFilter(const float* in, float* out, int n, int m);
// MedianFilter of I, X and Y of the track into themselves, each from a copy made first (copy: scratch
// of at least len floats).
void RunningMedian(SPOT& t, int m, float* copy);

// Duplicate removal in passes until a pass clears no flag. Two tracks are duplicates when both first
// points differ by less than 1 µm in X and in Y separately (each single-precision difference truncated
// toward zero is 0; a difference that is not a number never is). In a pass every good track a, in
// table order, meets every other track b that is good at that moment, in table order: of a duplicate
// pair b loses `good` when a is brighter (`intens`), otherwise a; after a has lost it a meets the
// remaining b all the same. The pairs are found through a grid of 1 µm cells of the first points, so
// only neighbouring tracks are compared; the flags are those of comparing every pair. Returns the
// number of tracks that lost `good`.
int RemoveDuplicates(SPOT* tracks, int n);

// Clears `good` of every track with a landing: a point j with I[j] < intThresh_counts and
// I[j+1] - I[j] (single precision) > intThresh_counts.
void RemoveLandings(SPOT* tracks, int n, double intThresh_counts);

// Clears `good` of every track longer than minPoints whose first minPoints intensities sum to more than
// intThresh_counts · minPoints, each partial sum truncated toward zero before the next addition.
void RemoveStaticSpots(SPOT* tracks, int n, double intThresh_counts, int minPoints);

// Every track starts one frame later (a first frame at the largest int stays).
void ShiftOneFrame(SPOT* tracks, int n);

// Mirrors the track (X = -X) when its first X is greater than its last, then fits Y = a + b·X over its
// points and, unless b is exactly 0 (also every X equal), rotates it by θ = arctan b about the origin
// of Y - a (double precision, stored as float): the fitted line becomes the X axis.
// bufX, bufY: scratch of at least len floats each.
void RotateLeftToRight(SPOT& t, float* bufX, float* bufY);
// RotateLeftToRight of every track (on several threads), each with its mean speed under s measured again.
void RotateAllLeftToRight(SPOT* tracks, int n, const GlidexSettings& s);

// Scales every track to 100 at startFrame: I[j] · 100 / I[k] with k = startFrame - first (double
// precision, stored as float); a track without a point at startFrame or with I[k] = 0 loses `good`
// and `selected`. `intens` is kept.
void NormIntensityAt(SPOT* tracks, int n, int startFrame);

// Divides every intensity by intThresh_counts (double precision, stored as float) and sets `intens`
// to the mean of the new values (single-precision sum / len).
void NormIntensityBy(SPOT* tracks, int n, double intThresh_counts);

}   // namespace glidex
