// Distance autocorrelation view of the right graph and its multi-Gaussian step fit. Glue: the numbers
// come from stats/AutoCorr.
#include "main.h"

#include "SysUtils.h"
#include "stats/AutoCorr.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// Bins the step distances of all objNum tracks in bins of distanceBin and copies both histograms
// into P and Q as floats, so that callers get plain arrays; the returned count is the pairs that
// went into P.
long long TMainForm::CalcPDF(SPOT* tracks, float* P, float* Q) {
    auto h = std::make_unique<glidex::StepHistograms>();
    glidex::StepDistanceHistograms(tracks, objNum, distanceBin, *h);
    for (int k = 0; k < glidex::kStepBins; ++k) {
        P[k] = float(h->p[k]);
        Q[k] = float(h->q[k]);
    }
    return h->pairs;
}

void TMainForm::FFT(float* a, int nn, int isign) { glidex::FFT(a, nn, isign); }

// Copies the four amplitudes, step size, step and noise widths and error of the fit into the
// members that CalcStepDist reads for curves 4 to 6 and Note1, so a fit shows only after the next
// draw.
void TMainForm::MultiGaussFit(float* y, float* x, int n) {
    const glidex::StepFit f = glidex::MultiGaussFit(y, x, n, [this](double h) {
        // The grid step as progress; painted at once, no user input runs inside the fit.
        ShowInCaption(FloatToStr(h));
        Repaint();
    });
    amp0fit = f.a0;
    amp1fit = f.a1;
    amp2fit = f.a2;
    amp3fit = f.a3;
    stepFit = f.s;
    stepSigma = f.sigmaS;
    noiseSigma = f.sigmaN;
    bestStepFit = f.error;
}

void TMainForm::MGaussFitClick(TObject*) {
    // fitInput and the bin range are filled only by the step view with frequencies, so the fit
    // runs only then; the clamps keep from + n within kStepBins, e.g. firstBin 10, lastBin 40
    // gives from 10 and n 30.
    if (R_ShowStepDistr->Checked && ShowFreq->Checked) {
        const int from = std::clamp(firstBin, 0, glidex::kStepBins - 1);
        const int n = std::clamp(lastBin - from, 0, glidex::kStepBins - from);
        MultiGaussFit(fitInput + from, dataX, n);
    }
    // Redraws so that the new fit members reach the graph.
    CalcDist(spot);
}

void TMainForm::CalcStepDist(SPOT* tracks, TPxgraph* graph) {
    using glidex::kStepBins;
    constexpr int kZero = glidex::kStepZeroBin;
    auto h = std::unique_ptr<glidex::StepHistograms>(new (std::nothrow) glidex::StepHistograms);
    auto P = std::unique_ptr<float[]>(new (std::nothrow) float[kStepBins]);
    auto Q = std::unique_ptr<float[]>(new (std::nothrow) float[kStepBins]);
    if (!h || !P || !Q) {
        RefuseView("Memory Allocation ERROR in CalcStepDist", true);
        return;
    }
    // Used when P has no occupied bin from bin 1 up: the range then stays 0 to 1.
    lastBin = 1;
    firstBin = 0;
    glidex::StepDistanceHistograms(tracks, objNum, distanceBin, *h);
    const long long pairs = h->pairs;

    // firstBin is one bin below the lowest occupied bin, which leaves one empty bin at the left
    // edge; lastBin is the highest occupied bin.
    for (int k = 1; k < kStepBins; ++k)
        if (h->p[k] > 0) {
            firstBin = k - 1;
            break;
        }
    for (int k = kStepBins - 1; k >= 1; --k)
        if (h->p[k] > 0) {
            lastBin = k;
            break;
        }
    // X is counted from the zero bin, e.g. firstBin = kZero - 3 with distanceBin 8 gives xmin =
    // -24 nm.
    const double xmin = (firstBin - kZero) * distanceBin, xmax = (lastBin - kZero) * distanceBin;
    ShowInCaption("min=" + FloatToStr(xmin) + "    max=" + FloatToStr(xmax));
    const int drawn = lastBin - firstBin + 1;
    for (int i = 0; i < drawn; ++i) data[0][i] = float(xmin + i * distanceBin);

    // Whole-number counts, or each histogram over its largest bin (only when that exceeds 1).
    const bool freq = ShowFreq->Checked;
    std::int64_t pMax = 1, qMax = 1;
    if (freq)
        for (int k = 1; k < kStepBins; ++k) {
            pMax = std::max(pMax, h->p[k]);
            qMax = std::max(qMax, h->q[k]);
        }
    for (int k = 0; k < kStepBins; ++k) {
        // With frequencies and a largest P bin of 50, a bin holding 20 becomes 0.4.
        P[k] = pMax > 1 ? float(double(h->p[k]) / double(pMax)) : float(h->p[k]);
        Q[k] = qMax > 1 ? float(double(h->q[k]) / double(qMax)) : float(h->q[k]);
    }
    if (freq)
        for (int k = 1; k < kStepBins; ++k) {
            fitInput[k] = P[k];
            dataX[k] = data[0][k];
        }

    // The Fourier row is filled only for bins kZero to kZero + 250, as the square of the odd
    // entries of the transformed buffer; every other bin gets 0.
    float buf[glidex::kStepFftBuffer];
    glidex::StepTransformInput(P.get(), buf);
    glidex::FFT(buf, 512, 1);

    float D = 0, F = 0;
    for (int i = 0; i < drawn; ++i) {
        const int k = firstBin + i;
        data[1][i] = P[k];
        data[2][i] = Q[k];
        data[3][i] = 0;
        if (k >= kZero && k <= kZero + 250) {
            const float re = buf[2 * (k - kZero) + 1];
            data[3][i] = re * re;
        }
        // D is the highest of both histograms and F the highest of the Fourier row; they set the
        // two axes at 1.2 times their value.
        D = std::max({D, data[1][i], data[2][i]});
        F = std::max(F, data[3][i]);
    }
    // Rows 4 to 6 are cleared on every draw so that a view without frequencies keeps no curve from
    // an earlier fit.
    for (int r = 4; r <= 6; ++r) std::fill_n(data[r], kRowLen, 0.0f);
    if (freq)
        for (int i = 0; i < drawn; ++i) {
            const double x = data[0][i];
            // The peaks sit at one, two and three times stepFit, all of width stepSigma, each with
            // its own amplitude.
            data[4][i] = float(amp1fit * Gauss(stepFit - x, stepSigma));
            data[5][i] = float(amp2fit * Gauss(2 * stepFit - x, stepSigma));
            data[6][i] = float(amp3fit * Gauss(3 * stepFit - x, stepSigma));
        }

    // The Fourier curve is drawn against the right axis, which starts at 0.
    graph->graphAttr[3].useY1 = true;
    graph->firstY1axVal = 0;
    // Counts or frequencies are never negative: an empty histogram keeps a drawable axis of 0 … 1.
    const float topD = D > 0 ? 1.2f * D : 1.0f, topF = F > 0 ? 1.2f * F : 1.0f;
    graph->lastY1axVal = topF;
    graph->tickDistY1ax = 5;
    graph->axXlab = "Distance (nm)";
    graph->axY0lab = freq ? "Frequency" : "Number";
    graph->axY1lab = "Fourier Transform (A.U.)";
    graph->graphAttr[1].grType = gtBar;
    // Curves 4 to 6 hold the fitted step peaks, which are there with frequencies only.
    for (int c = 4; c <= 6; ++c) graph->graphAttr[c].show = freq;
    graph->numOfGraphs = 6;
    // lastXval is the count of drawn points, not an X value.
    graph->lastXval = drawn;
    if (AutoScaling->Checked) SetAxis(graph, float(xmin), float(xmax), 0, topD, 0, topF, 5);

    graph->Note0 = IntToStr(numOFgood) + " objects, " + IntToStr(pairs) + " dataPoints";
    graph->Note1 = "StepSize=" + FloatToStr(stepFit) + "nm, stepS=" + FloatToStr(stepSigma) +
                   ", NoiseS=" + FloatToStr(noiseSigma) + " (a0=" + IntToStr(int(amp0fit)) +
                   ", a1=" + IntToStr(int(amp1fit)) + ", a2=" + IntToStr(int(amp2fit)) +
                   ", a3=" + IntToStr(int(amp3fit)) + ") BestFit=" + FloatToStr(bestStepFit);
    // All seven rows are copied, including the cleared fit rows.
    CopyRows(graph, kRows);
}
