/*
 * Builds the histograms of the measurements window: spot intensity and distance, velocity with its
 * intensity, and jumps. Each side goes through FillSide, which calls FillHistogram through
 * Distribution and records the bin, the largest value and the last bin. Refusals become DistNote
 * entries, and the run structs carry flags such as beep, show and handOver for the caller. Small
 * helpers clamp bin counts, cut decimals, measure outlines and clip a track's frames to the
 * record.
 */
#include "measures/Distributions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "measures/Curves.h"

namespace pxmeas {

float Distribution(const float* data, HistRows rows, int limD, int limO, float stepSz, std::vector<DistNote>* notes) {
    HistStatus st = HistStatus::Ok;
    // The bin count is cut to rows.cap so no row is written past its capacity. NoPositive adds no
    // note here; the callers add their own refusal.
    const float maxV = FillHistogram(data, rows.xVals, rows.yVals, limD, std::min(limO, rows.cap), stepSz, &st);
    if (notes && st == HistStatus::NegativeValue) notes->push_back({"Distribution - val < 0.0", false});
    if (notes && st == HistStatus::TooManyBins) notes->push_back({"Too many bins", false});
    return maxV;
}

int BinsOf(double v, double bin) {
    const double q = v / bin;
    if (std::isnan(q)) return 0;
    if (q >= double(INT_MAX)) return INT_MAX;
    if (q <= double(INT_MIN)) return INT_MIN;
    // 7.5 over bin 2 gives 3. NaN gives 0, and quotients beyond int are clamped to its limits.
    return int(q);
}

double CutTo1Decimal(double v) { return std::trunc(v * 10) / 10; }
// The factor 1000.001 lifts values stored just under a thousandth: 0.2889999 gives 289.0002 and so
// 0.289 instead of 0.288.
double CutTo3DecimalsVel(double v) { return std::trunc(v * 1000.001) / 1000; }

namespace {

struct Summary {
    double mean = 0;
    float max = 0;   // from 0
};
Summary SummaryOf(const float* v, int n) {
    Summary s;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += v[i];
        if (v[i] > s.max) s.max = v[i];
    }
    if (n > 0) s.mean = sum / n;
    return s;
}

double ChooseBin(const BinSettings& set, double maxV, double div, double bySize) {
    // roundTick is used only when automatic bins are on and one is set.
    return set.autoBin && set.roundTick ? set.roundTick(maxV, div) : bySize;
}

// One graph's histogram into side; when it yields 0, `refusal` is noted (as a box or on the image) and
// false returned. Otherwise lastXval = the bins of the largest value over `binsOver` (at least 3).
bool FillSide(const float* v, int n, double bin, int bins, HistRows rows, HistSide* side, std::vector<DistNote>* notes,
              DistNote refusal, double binsOver) {
    side->tried = true;
    side->bin = bin;
    side->maxValue = Distribution(v, rows, n, bins, float(bin), notes);
    if (side->maxValue == 0) {
        notes->push_back(refusal);
        return false;
    }
    side->done = true;
    // A largest value of 47 with bin 10 gives 4; anything under 3 bins becomes 3.
    side->lastXval = std::max(BinsOf(side->maxValue, binsOver), 3);
    return true;
}

void SetXaxis(HistSide* side, double end) {
    side->setXax = true;
    side->lastXaxVal = end;
}

}   // namespace

SpotDistRun SpotDistributionsOf(const float* intens, const float* right, int n, const BinSettings& set, HistRows left,
                                HistRows rightRows, float* intensRow) {
    SpotDistRun run;
    run.count = n;
    if (n < 2) {
        run.beep = true;
        return run;
    }
    const Summary si = SummaryOf(intens, n);
    run.averIntens = si.mean;
    const double lb = ChooseBin(set, si.max, 20, set.leftBinSize);
    const bool leftOk =
        FillSide(intens, n, lb, kDistBins, left, &run.left, &run.notes, {"Wrong Intens limit", false}, lb);
    if (intensRow) {
        // The intensity row is copied even when the left fill was refused.
        std::copy(left.yVals, left.yVals + std::min(kIntensDistrBins, left.cap), intensRow);
        run.intensRowWritten = true;
    }
    // The distance side is filled only after the intensity side succeeded. handOver needs both
    // sides, and show also needs at least three objects.
    if (!leftOk) return run;
    if (set.autoScaling) SetXaxis(&run.left, double(run.left.maxValue) + 5);

    const Summary sr = SummaryOf(right, n);
    run.averDist = sr.mean;
    const double rb = ChooseBin(set, sr.max, 20, set.rightBinSize);
    if (!FillSide(right, n, rb, kDistBins, rightRows, &run.right, &run.notes, {"Wrong D limit", false}, rb)) return run;
    if (set.autoScaling) SetXaxis(&run.right, double(run.right.maxValue) + 0.2);
    run.handOver = true;
    run.show = n >= 3;
    return run;
}

void VelocityIntensityHalf(const float* intens, int n, const BinSettings& set, HistRows left, VelDistRun* run) {
    run->count = n;
    const Summary s = SummaryOf(intens, n);
    run->averIntens = s.mean;
    // Count and mean are set before this check, so they are reported even when there are too few
    // objects.
    if (n < 3) {
        run->notes.push_back({"Too few objects", true});
        return;
    }
    const double lb = ChooseBin(set, s.max, 10, set.leftBinSize);
    if (FillSide(intens, n, lb, kVelBins, left, &run->left, &run->notes, {"Wrong Intens limit", true}, lb))
        SetXaxis(&run->left, double(run->left.maxValue) + 5);
}

void VelocityHalf(const float* vel, int n, const BinSettings& set, HistRows right, VelDistRun* run) {
    const Summary s = SummaryOf(vel, n);
    run->averVel = s.mean;
    double sq = 0;
    for (int i = 0; i < n; ++i) sq += (vel[i] - s.mean) * (vel[i] - s.mean);
    run->velSD = n > 0 ? std::sqrt(sq / n) : 0;
    const double rb = ChooseBin(set, s.max, 10, set.rightBinSize);
    if (!FillSide(vel, n, rb, kVelBins, right, &run->right, &run->notes, {"Wrong velocity limit", true}, rb)) return;
    SetXaxis(&run->right, double(run->right.maxValue) * 1.2);
    // This is one bin more than FillSide set, and still at least 3.
    run->right.lastXval = std::max(BinsOf(run->right.maxValue, rb) + 1, 3);
    run->show = true;
}

int OutlineLength(const TPoint* outline, int cap) {
    // Returns the index of the last point before the first negative x: -1 for an empty outline,
    // and cap - 1 when no x is negative.
    for (int i = 0; i < cap; ++i)
        if (outline[i].x < 0) return i - 1;
    return cap - 1;
}

float DistanceToOutline_um(int x, int y, const TPoint* outline, int m, double nmPerPixel) {
    double best = 1000000000.0;
    for (int k = 0; k < m; ++k) {
        const double dx = double(x) - outline[k].x, dy = double(y) - outline[k].y;
        best = std::min(best, dx * dx + dy * dy);
    }
    // The nearest squared pixel distance becomes nm and then µm, so 5 pixels at 100 nm per pixel
    // gives 0.5.
    return float(std::sqrt(best) * nmPerPixel * 0.001);
}

JumpDistRun JumpDistribution(const std::vector<float>& values, const BinSettings& set, double tickDistXax,
                             HistRows right) {
    JumpDistRun run;
    const double bin = set.autoBin ? tickDistXax : set.rightBinSize;
    if (FillSide(values.data(), int(values.size()), bin, kJumpBins, right, &run.right, &run.notes,
                 {"No Jump data", true}, tickDistXax))
        SetXaxis(&run.right, double(run.right.maxValue) + 0.1);
    return run;
}

FrameRange TrackFramesInRecord(int first, int len, int frames) {
    FrameRange r;
    r.begin = std::max(first, 0);
    // The sum is taken in long long so first + len cannot overflow, and a negative len counts as
    // 0. First -3, len 10 and frames 5 give 0 .. 5; first 8 gives the empty 8 .. 8.
    const long long end = std::min<long long>(static_cast<long long>(first) + std::max(len, 0), frames);
    r.end = int(std::max<long long>(end, r.begin));
    return r;
}

}   // namespace pxmeas
