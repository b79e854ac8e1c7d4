// Measures of the tracks of the tracking window's track table: per-track frame interval, Dlat, MSD
// intercept, mean velocity and mean green and red intensities; the MSD averaged over the tracks lag by
// lag with its spread; the per-track summary the distributions read; and the growth of the MSD between
// two lags. Units: positions µm, times s, MSD µm², Dlat µm²/s, velocities µm/s, intensities counts per
// pixel. No window and no message: what the window shows comes back in the result.
//
// The table walk is a template over the track record, so the window passes its SPOT table as it is.
// A Track has the fields of SPOT: bool closed; int first, len (points); float* spInt, cX, cY, redInt
// (per-frame arrays indexed by frame); float greenInt, averRedInt, Dlat, MSD0, averVel.
#pragma once

#include <optional>
#include <vector>

namespace pxmeas {

constexpr int kLagTable = 5000;                     // entries of every per-lag table
constexpr int kMaxMeasuredPoints = kLagTable - 1;   // a track is measured over at most its first 4999 points
constexpr float kZeroIntensity = 0.00001f;          // mean green intensity below this is reported

// The per-lag tables a run fills (each at least kLagTable floats; the window passes its members).
// After a run msd, dlat and tm hold the last measured track's values (dlat overwritten by its MSD fit
// line over lags 1 .. fit length); avMSD, nMSD and msdSD hold the averaged curve.
struct LagTables {
    float* msd;     // MSD of the current track by lag, µm²
    float* dlat;    // Dlat of the current track by lag, µm²/s, then its fitted MSD line
    float* tm;      // lag times of the current track, s
    float* avMSD;   // MSD averaged over the tracks, µm²
    float* nMSD;    // number of tracks that reached each lag
    float* msdSD;   // spread of the averaged MSD (standard error of the mean), µm²
};

struct MeasureSettings {
    bool dlatFromMsdFit = false;   // "Dlat as MSD fit": Dlat = slope of the track's MSD line / 4
    int msdFitLen = 20;            // the measurements window's MSD fit length (lags)
    int velStepFrames = 1;         // the main window's velocity step (frames)
};

// What one track yields (units as above).
struct OneTrack {
    float dT_s = 0;           // frame interval: time span / len (len, not len - 1)
    int measuredPoints = 0;   // len capped to kMaxMeasuredPoints
    float Dlat = 0, MSD0 = 0, averVel = 0, greenInt = 0, averRedInt = 0;
    bool fitOk = false;    // the MSD line had at least two distinct lags
    double fitSlope = 0;   // µm²/s, valid when fitOk
};

// Measures one track of len points (arrays from its first frame; t_s the record's frame times from
// that frame). The caller has checked t_s[len - 1] > t_s[0]. Writes tab.msd[1 .. n-1], tab.dlat
// (lags 1 .. n/2-1, then the fit line over lags 1 .. fit length) and tab.tm[0 .. n], n = the capped
// length; velRow is scratch for at least n floats.
OneTrack MeasureTrack(const float* t_s, const float* x_um, const float* y_um, const float* green, const float* red,
                      int len, const MeasureSettings& set, const LagTables& tab, float* velRow);

// "Wrong Time, spot " j ", begTm=" b ", first=" f ", endTm=" e ", last=" l (b, e rounded to 3 decimals).
struct WrongTimeNote {
    int track = 0, firstFrame = 0, lastFrame = 0;
    float begin_s = 0, end_s = 0;
};
// "Intens=0, " f "-" l.
struct ZeroIntensityNote {
    int firstFrame = 0, lastFrame = 0;
};

// Outcome of a run over the table.
struct MeasureRun {
    bool tooFewEntries = false;   // fewer than 3 entries: "Very few objects detected" (2 s), nothing measured
    int measured = 0;             // closed tracks measured
    int wrongTime = 0;            // tracks whose time does not increase: Dlat, MSD0 0, no longer closed
    int outsideRecord = 0;   // tracks whose frames or arrays lie outside the record: treated as wrong time, no note
    int zeroIntensity = 0;   // tracks with mean green intensity below kZeroIntensity (measures kept)
    // The messages of a run: only the first track each concerns is reported.
    std::optional<WrongTimeNote> wrongTimeNote;           // on the image for 3 s
    std::optional<ZeroIntensityNote> zeroIntensityNote;   // modal message box
    int summaryCount = 0;        // entries written to the summary table (numOFspots when above 0)
    int lags = 0;                // largest lag reached by any track (the MSDlen candidate)
    bool showAveraged = false;   // lags >= 2: MSDlen = lags, dTime set; show the averaged MSD
    double dTime_s = 0;          // lag step of the averaged curve: (time[lags] - time[0]) / lags
    bool fitDone = false;        // some track's MSD fit had a slope ...
    double lastFitSlope = 0;     // ... this one, the last (the measurements window's linRegSlope)
};

// The bookkeeping of a run apart from the table walk (used by MeasureTrackTable).
class MeasureRunner {
public:
    MeasureRunner(const float* time_s, int frames, const MeasureSettings& set, const LagTables& tab);
    // False (and a note counted) when the track cannot be measured; then it loses closed, Dlat and MSD0.
    bool Measure(int index, int first, int len, const float* spInt, const float* cX, const float* cY,
                 const float* redInt, OneTrack* out);
    // Averages the curve, its spread and the lag step; fills run.lags, showAveraged, dTime_s.
    void Finish();
    MeasureRun run;

private:
    const float* time_;
    int frames_;
    MeasureSettings set_;
    LagTables tab_;
    int msdDirty_ = 0;                  // msd entries below this may hold an earlier track's values
    std::vector<double> sum_, sumSq_;   // per-lag sums of the tracks' MSDs for the spread
    std::vector<float> velRow_;
};

// CalcDlatMSD over table[0 .. count-1] (the track table and its number of entries mSpotNum).
// time_s: the record's frame times (s), `frames` of them (maxFrNum); a track must lie within them.
// Writes Dlat, MSD0, averVel, greenInt, averRedInt of every closed track, clears closed (and Dlat,
// MSD0) of tracks whose time does not increase, and writes greenInt and Dlat of every closed track in
// table order into summary[0 ..] (at most summaryCap entries). The window then sets numOFspots =
// summaryCount when above 0, and MSDlen = lags and dTime = dTime_s when showAveraged.
template <class Track, class Summary>
MeasureRun MeasureTrackTable(Track* table, int count, const float* time_s, int frames, const MeasureSettings& set,
                             const LagTables& tab, Summary* summary, int summaryCap) {
    MeasureRunner r(time_s, frames, set, tab);
    if (count < 3) {
        r.run.tooFewEntries = true;
        return r.run;
    }
    for (int j = 0; j < count; ++j) {
        Track& t = table[j];
        if (!t.closed) continue;
        OneTrack m;
        if (!r.Measure(j, t.first, t.len, t.spInt, t.cX, t.cY, t.redInt, &m)) {
            t.Dlat = 0;
            t.MSD0 = 0;
            t.closed = false;
            continue;
        }
        t.Dlat = m.Dlat;
        t.MSD0 = m.MSD0;
        t.averVel = m.averVel;
        t.greenInt = m.greenInt;
        t.averRedInt = m.averRedInt;
    }
    for (int j = 0; j < count; ++j) {
        const Track& t = table[j];
        if (!t.closed || r.run.summaryCount >= summaryCap) continue;
        summary[r.run.summaryCount].greenInt = t.greenInt;
        summary[r.run.summaryCount].Dlat = t.Dlat;
        ++r.run.summaryCount;
    }
    r.Finish();
    return r.run;
}

// Mean velocity of a track (µm/s) over steps of stepFrames frames (MeanStepVelocity_umPerS); row is
// scratch for n floats. 0 for a negative step.
float TrackVelocity(const float* t_s, const float* x_um, const float* y_um, int n, int stepFrames, float* row);

// Growth of the MSD from lag 1 to lag `span` over len points (units of x and y squared): the mean of
// the squared displacements over span (len - span - 1 terms) minus the mean squared step (len - 1
// terms); single-precision sums. A mean over no terms counts as 0.
float MsdGrowth(const float* x, const float* y, int len, int span);

}   // namespace pxmeas
