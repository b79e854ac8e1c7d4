// Spots among the collected pixels, the intensity and time distributions of a table of objects, the
// exponential fit of the times and the Gaussian fit of the intensities. Positions in pixels,
// intensities in counts per pixel, times in s.
#pragma once

#include "sfda/DropRise.h"

namespace pxsfda {

// Spot finding over the n collected pixels of a sizeX × sizeY frame: each pixel's drop (plus its
// rise when addRise) as a map, local maxima by the 5 × 5 weight mask (outer ring as well when
// areaSize is 25). Spots are copied into spots (trace values 0 .. frames − 1), at most
// kMaxSpots. Returns their number, −1 when the map cannot be had.
int FindSpots(const PIX* pix, int n, int sizeX, int sizeY, int areaSize, bool addRise, int frames, PIX* spots);

// Rows of a distribution matrix: bin centres, counts, fitted curve; 1000 bins.
using DistRows = float[3][1000];

enum class DistEnd { Done, TooFew, IntNegative, IntTooLarge, TimeNegative, TimeTooLarge, NoGood };

struct DistResult {
    int numOFgood = 0;
    double aver_int = 0, aver_tm = 0, averSN = 0;   // counts per pixel, s, S/N (0 with no contribution)
    int intLast = 10, tmLast = 10;                  // lastXval of the graphs: highest bin + 1
    double intAxEnd = 10, tmAxEnd = 10;             // lastXaxVal of the graphs
};

// Histograms and averages of the good objects above threshold of obj[0 .. n − 1] for mode;
// timeS[f] is the time of frame f (MS-test mode). Rows 0 and 1 are rewritten unless fewer than
// 3 objects qualify.
DistEnd Histograms(const PIX* obj, int n, Mode mode, double intBin, double timeBin, const float* timeS,
                   DistRows& intDist, DistRows& tmDist, DistResult& r);

// Mean squared difference of rows 2 and 1 over bins first .. end − 1.
double LeastSq(const DistRows& d, int first, int end);
// 1 − Σ(row2 − row1)² / (Σ row1² − (Σ row1)² / m) over bins first .. end − 1; 0 without spread.
double R2calc(const DistRows& d, int first, int end);

struct TauFit {
    int firstCol = -1;
    double tau = 0, tauScale = 0;   // s, counts
    bool fitted = false;            // false: no bin above 10 counts, tau 0 and the curve all 0
};
// Exponential A·exp(−t/τ) fitted to bins 0 .. L − 1 of the time histogram; row 2 written.
TauFit TauCalc(DistRows& tmDist, int L);

// Gaussian fitted to bins 0 .. L − 1 of the intensity histogram; row 2 written. False when the
// spread is not positive (row 2 all 0, centre not set); centre in counts per pixel.
bool GaussFit(DistRows& intDist, int L, double intBin, double& centre);

}   // namespace pxsfda
