#include "measures/Distributions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "measures/Curves.h"

namespace pxmeas {

float Distribution(const float* data, HistRows rows, int limD, int limO, float stepSz, std::vector<DistNote>* notes) {
    HistStatus st = HistStatus::Ok;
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
    return int(q);
}

double CutTo1Decimal(double v) { return std::trunc(v * 10) / 10; }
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
    return set.autoBin && set.roundTick ? set.roundTick(maxV, div) : bySize;
}

}  // namespace

SpotDistRun SpotDistributionsOf(const float* intens, const float* right, int n, const BinSettings& set,
                                HistRows left, HistRows rightRows, float* intensRow) {
    SpotDistRun run;
    run.count = n;
    if (n < 2) {
        run.beep = true;
        return run;
    }
    const Summary si = SummaryOf(intens, n);
    run.averIntens = si.mean;
    run.left.tried = true;
    run.left.bin = ChooseBin(set, si.max, 20, set.leftBinSize);
    const float maxI = Distribution(intens, left, n, kDistBins, float(run.left.bin), &run.notes);
    run.left.maxValue = maxI;
    if (intensRow) {
        std::copy(left.yVals, left.yVals + std::min(kIntensDistrBins, left.cap), intensRow);
        run.intensRowWritten = true;
    }
    if (maxI == 0) {
        run.notes.push_back({"Wrong Intens limit", false});
        return run;
    }
    run.left.done = true;
    if (set.autoScaling) {
        run.left.setXax = true;
        run.left.lastXaxVal = double(maxI) + 5;
    }
    run.left.lastXval = std::max(BinsOf(maxI, run.left.bin), 3);

    const Summary sr = SummaryOf(right, n);
    run.averDist = sr.mean;
    run.right.tried = true;
    run.right.bin = ChooseBin(set, sr.max, 20, set.rightBinSize);
    const float maxD = Distribution(right, rightRows, n, kDistBins, float(run.right.bin), &run.notes);
    run.right.maxValue = maxD;
    if (maxD == 0) {
        run.notes.push_back({"Wrong D limit", false});
        return run;
    }
    run.right.done = true;
    run.right.lastXval = std::max(BinsOf(maxD, run.right.bin), 3);
    if (set.autoScaling) {
        run.right.setXax = true;
        run.right.lastXaxVal = double(maxD) + 0.2;
    }
    run.handOver = true;
    run.show = n >= 3;
    return run;
}

void VelocityIntensityHalf(const float* intens, int n, const BinSettings& set, HistRows left, VelDistRun* run) {
    run->count = n;
    const Summary s = SummaryOf(intens, n);
    run->averIntens = s.mean;
    if (n < 3) {
        run->notes.push_back({"Too few objects", true});
        return;
    }
    run->left.tried = true;
    run->left.bin = ChooseBin(set, s.max, 10, set.leftBinSize);
    const float maxI = Distribution(intens, left, n, kVelBins, float(run->left.bin), &run->notes);
    run->left.maxValue = maxI;
    if (maxI == 0) {
        run->notes.push_back({"Wrong Intens limit", true});
        return;
    }
    run->left.done = true;
    run->left.setXax = true;
    run->left.lastXaxVal = double(maxI) + 5;
    run->left.lastXval = std::max(BinsOf(maxI, run->left.bin), 3);
}

void VelocityHalf(const float* vel, int n, const BinSettings& set, HistRows right, VelDistRun* run) {
    const Summary s = SummaryOf(vel, n);
    run->averVel = s.mean;
    double sq = 0;
    for (int i = 0; i < n; ++i) sq += (vel[i] - s.mean) * (vel[i] - s.mean);
    run->velSD = n > 0 ? std::sqrt(sq / n) : 0;
    run->right.tried = true;
    run->right.bin = ChooseBin(set, s.max, 10, set.rightBinSize);
    const float maxV = Distribution(vel, right, n, kVelBins, float(run->right.bin), &run->notes);
    run->right.maxValue = maxV;
    if (maxV == 0) {
        run->notes.push_back({"Wrong velocity limit", true});
        return;
    }
    run->right.done = true;
    run->right.setXax = true;
    run->right.lastXaxVal = double(maxV) * 1.2;
    run->right.lastXval = std::max(BinsOf(maxV, run->right.bin) + 1, 3);
    run->show = true;
}

int OutlineLength(const TPoint* outline, int cap) {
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
    return float(std::sqrt(best) * nmPerPixel * 0.001);
}

JumpDistRun JumpDistribution(const std::vector<float>& values, const BinSettings& set, double tickDistXax,
                             HistRows right) {
    JumpDistRun run;
    run.right.tried = true;
    run.right.bin = set.autoBin ? tickDistXax : set.rightBinSize;
    const float maxV =
        Distribution(values.data(), right, int(values.size()), kJumpBins, float(run.right.bin), &run.notes);
    run.right.maxValue = maxV;
    if (maxV == 0) {
        run.notes.push_back({"No Jump data", true});
        return run;
    }
    run.right.done = true;
    run.right.setXax = true;
    run.right.lastXaxVal = double(maxV) + 0.1;
    run.right.lastXval = std::max(BinsOf(maxV, tickDistXax), 3);
    return run;
}

FrameRange TrackFramesInRecord(int first, int len, int frames) {
    FrameRange r;
    r.begin = std::max(first, 0);
    const long long end = std::min<long long>(static_cast<long long>(first) + std::max(len, 0), frames);
    r.end = int(std::max<long long>(end, r.begin));
    return r;
}

}  // namespace pxmeas
