/*
 * Per-quadrat mobility of tracks. MakeQuadratGrid sizes the grid. CutPieces splits each track into
 * runs of consecutive points inside one quadrat. QuadratMobility averages the pieces' MSD lag by
 * lag in the caller's lag tables and fits a line whose slope / 4 is the quadrat's Dlat.
 * QuadratImage and QuadratTableText render that result, and MobilityFromCenter averages a mobility
 * map by radius. QuadratMobility reads set.tm_s as lag times, which MeanIntervalLagTimes can fill
 * from the frame times.
 */
#include "Quadrats.h"

#include <algorithm>
#include <cmath>

#include "Motion.h"
#include "SysUtils.h"
#include "TrackMaps.h"

namespace pxmeas {

QuadratGrid MakeQuadratGrid(int sizeX, int sizeY, double scaleUm, double quadratUm) {
    QuadratGrid g;
    g.scaleUm = scaleUm;
    // A zero, negative or NaN scale or quadrat size returns the grid with Count() 0, keeping only
    // scaleUm.
    if (!(scaleUm > 0) || !(quadratUm > 0)) return g;
    const double side = std::floor(quadratUm / scaleUm + 1);
    const double cols = std::floor(sizeX * scaleUm / quadratUm), rows = std::floor(sizeY * scaleUm / quadratUm);
    // A pixel size no record can have (quadrats by the billion) gives no grid.
    if (side > kMaxGridSide || cols * rows > kMaxQuadrats) return g;
    g.side_px = int(side);
    g.cols = int(cols);
    g.rows = int(rows);
    return g;
}

namespace {

// Grid index of a position (µm) along one axis: the i with Edge(i) < v < Edge(i+1), or -1.
int Cell(double v, const QuadratGrid& g, int n) {
    // w is a quadrat's width in µm (side_px · scaleUm), not quadratUm.
    const double w = double(g.side_px) * g.scaleUm;
    // Positions at or below 0, NaN or infinite lie in no cell.
    if (!(v > 0) || !(w > 0) || !std::isfinite(v)) return -1;
    const double c = std::floor(v / w);
    // Far values are refused before int(c), so the conversion cannot overflow.
    if (c > n + 1) return -1;
    int i = int(c);
    // The floor is only a first guess, because Edge(i) is rounded differently from v / w. These
    // two steps move i by one so that Edge(i) < v < Edge(i+1) holds. A v exactly on a grid line
    // passes the moves but fails the last test, giving -1.
    if (i > 0 && !(g.Edge(i) < v)) --i;
    if (!(v < g.Edge(i + 1))) ++i;
    if (i < 0 || i >= n || !(g.Edge(i) < v && v < g.Edge(i + 1))) return -1;
    return i;
}

}   // namespace

std::vector<std::vector<QuadratPiece>> CutPieces(const std::vector<MapTrack>& tracks, const QuadratGrid& g) {
    // One list per quadrat, with none when the grid is empty.
    std::vector<std::vector<QuadratPiece>> pieces(std::size_t(std::max(g.Count(), 0)));
    if (g.side_px <= 0) return pieces;
    // Runs outside the grid, or shorter than 11 points, are dropped. Past 5000 pieces a quadrat
    // takes no more.
    auto close = [&](int q, int track, int first, int len) {
        if (q < 0 || len < kMinPiecePoints) return;
        auto& p = pieces[std::size_t(q)];
        if (int(p.size()) < kMaxPiecesPerQuadrat) p.push_back({track, first, len});
    };
    for (int k = 0; k < int(tracks.size()); ++k) {
        const MapTrack& t = tracks[std::size_t(k)];
        int runQ = -1, runFirst = 0, runLen = 0;
        // The point arrays are indexed by frame, so a track's points are t.first .. t.first + len
        // - 1.
        for (int j = t.first; j < t.first + t.len; ++j) {
            const int cx = Cell(t.cX[j], g, g.cols), cy = Cell(t.cY[j], g, g.rows);
            const int q = cx < 0 || cy < 0 ? -1 : cx + cy * g.cols;
            // A run grows only while the point stays in the same valid quadrat. Leaving and
            // re-entering a quadrat makes two pieces. A point outside the grid opens a run of
            // length 0 that close ignores.
            if (q == runQ && q >= 0) {
                ++runLen;
                continue;
            }
            close(runQ, k, runFirst, runLen);
            runQ = q;
            runFirst = j;
            runLen = q >= 0 ? 1 : 0;
        }
        // The last run of the track is closed here.
        close(runQ, k, runFirst, runLen);
    }
    return pieces;
}

QuadratResult QuadratMobility(const std::vector<MapTrack>& tracks, const QuadratGrid& g, const QuadratSettings& set,
                              const QuadratLagTables& tab) {
    QuadratResult r;
    r.grid = g;
    const int count = std::max(g.Count(), 0);
    r.dlat.assign(std::size_t(count), 0.0f);
    r.pieces.assign(std::size_t(count), 0);
    const auto pieces = CutPieces(tracks, g);
    const bool maskInForce = set.mask && set.sizeX > 0 && set.sizeY > 0;
    int dirty = kQuadratLags;   // lag entries that may hold values: all at the start
    for (int q = 0; q < count; ++q) {
        const auto& list = pieces[std::size_t(q)];
        // Clear what the previous quadrats wrote, then add every piece's MSD below half its length.
        std::fill_n(tab.avMSD, dirty, 0.0f);
        std::fill_n(tab.nMSD, dirty, 0.0f);
        dirty = 0;
        for (const QuadratPiece& p : list) {
            const MapTrack& t = tracks[std::size_t(p.track)];
            // n is capped at kQuadratLags - 1.
            const int n = std::min(p.len, kQuadratLags - 1);
            MsdAndDlat(t.cX + p.first, t.cY + p.first, tab.msd, tab.dlat, 1.0f, n);
            // Only lags 1 .. n/2 - 1 are used. Example: an 11-point piece adds lags 1 .. 4.
            for (int lag = 1; lag < n / 2; ++lag) {
                tab.avMSD[lag] += tab.msd[lag];
                tab.nMSD[lag] += 1;
            }
            // Lags at or above the largest n/2 were never written, so the next quadrat clears only
            // up to it.
            dirty = std::max(dirty, n / 2);
        }
        // The piece count is stored even when the quadrat is masked out or gets no fit.
        r.pieces[std::size_t(q)] = int(list.size());
        if (maskInForce) {
            // The quadrat's centre pixel.
            const int x = (q % g.cols) * g.side_px + g.side_px / 2, y = (q / g.cols) * g.side_px + g.side_px / 2;
            // A centre outside the frame reads as a masked-out pixel.
            if (x >= set.sizeX || y >= set.sizeY || set.mask[std::size_t(x) + std::size_t(y) * set.sizeX] == 0)
                continue;
        }
        if (int(list.size()) < set.minPieces) continue;
        int L = 0;
        // L is the end of the unbroken run of lags from 1 in which more than 2 pieces reached the
        // lag. Example: counts 5, 4, 3, 2 give L 3, which is then refused.
        for (int lag = 1; lag < kQuadratLags && tab.nMSD[lag] > 2; ++lag) L = lag;
        if (L < 4) continue;
        for (int lag = 1; lag <= L; ++lag) tab.avMSD[lag] /= tab.nMSD[lag];
        // The fit uses lags 1 .. L, weighted by the number of pieces per lag. The fitted line goes
        // into tab.avDlat.
        const LineFit fit = FitLineWeighted(set.tm_s + 1, tab.avMSD + 1, tab.nMSD + 1, tab.avDlat + 1, L);
        if (!fit.ok) continue;   // lag times without spread: no slope, no Dlat
        r.fitDone = true;
        r.lastFitSlope = fit.slope;
        // In two dimensions MSD = 4 Dlat · t, so Dlat is a quarter of the slope.
        float D = float(0.25 * fit.slope);
        // A negative slope becomes a tiny positive Dlat, so the quadrat still counts as having a
        // result (0 means none).
        if (D < 0) D = kNegativeDlat;
        r.dlat[std::size_t(q)] = std::isfinite(D) ? D : 0.0f;
    }
    return r;
}

void QuadratImage(const QuadratResult& r, int sizeX, int sizeY, std::uint16_t* out) {
    const QuadratGrid& g = r.grid;
    // The grid's extent in pixels, in 64-bit so that cols · side_px cannot overflow.
    const long long w = (long long)g.cols * g.side_px, h = (long long)g.rows * g.side_px;
    for (int y = 0; y < sizeY; ++y)
        for (int x = 0; x < sizeX; ++x) {
            std::uint16_t v = 0;
            // Pixels past the grid get 0. Example: Dlat 0.0123 becomes ⌊12.3⌋ = 12, clamped by
            // MapWord to 0 .. 65535.
            if (x < w && y < h)
                v = MapWord(std::floor(1000.0 * r.dlat[std::size_t(x / g.side_px + (y / g.side_px) * g.cols)]));
            out[std::size_t(x) + std::size_t(y) * sizeX] = v;
        }
}

std::string QuadratTableText(const QuadratResult& r, double scaleBarUm, int minPieces) {
    const std::string bar = FloatToStr(scaleBarUm);
    std::string t =
        "Fitted Dlat (areaSize " + bar + "X" + bar + "um2), min N tracks >=" + std::to_string(minPieces) + "\n";
    for (int q = 0; q < r.grid.Count(); ++q) {
        const float D = r.dlat[std::size_t(q)];
        // Quadrats without a result are left out of the table.
        if (D == 0) continue;
        const std::string n = std::to_string(r.pieces[std::size_t(q)]);
        // Dlat is floored at 4 decimals (0.12345 becomes 0.1234), followed by the piece count
        // twice and fixed fields, then column and row.
        t += FloatToStr(std::floor(double(D) * 10000) / 10000) + "\t" + n + "\t0.0\t" + n +
             "\t0.0\t0.0\t0.0\t10.0\t10.0\t" + std::to_string(q % r.grid.cols) + "\t" +
             std::to_string(q / r.grid.cols) + "\n";
    }
    return t;
}

void MeanIntervalLagTimes(const float* time_s, int frames, float* tm_s) {
    // Example: 100 frames from 0 to 9.9 s give dt 0.1 s and tm_s[t] = 0.1 t. With one frame or
    // none every lag time is 0 and time_s is not read.
    const double dt = frames > 1 ? (double(time_s[frames - 1]) - time_s[0]) / (frames - 1) : 0;
    for (int t = 0; t < kQuadratLags; ++t) tm_s[t] = float(t * dt);
}

RadialProfile MobilityFromCenter(const float* diffBuf, int sizeX, int sizeY) {
    RadialProfile p;
    const double cx = sizeX * 0.5, cy = sizeY * 0.5;
    // Example: 512 × 512 gives a half diagonal of 362.04, so R is 362.
    p.R = int(std::floor(std::sqrt(cx * cx + cy * cy)));
    std::vector<double> sum(std::size_t(p.R), 0.0);
    p.count.assign(std::size_t(p.R), 0);
    for (int y = 0; y < sizeY; ++y)
        for (int x = 0; x < sizeX; ++x) {
            const float v = diffBuf[std::size_t(x) + std::size_t(y) * sizeX];
            // 0 in the map means no value there.
            if (v == 0) continue;
            // The radius bin is the truncated distance of the pixel's corner coordinates from the
            // frame centre.
            const int m = int(std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)));
            if (m >= p.R) continue;   // the far corners lie past the last radius
            // The map holds Dlat × 1000, so 0.001 converts back to µm²/s.
            sum[std::size_t(m)] += v * 0.001;
            ++p.count[std::size_t(m)];
        }
    p.meanDlat.assign(std::size_t(p.R), 0.0);
    // Radii without pixels keep mean 0. lastRadius ends as the largest radius that has any.
    for (int m = 0; m < p.R; ++m)
        if (p.count[std::size_t(m)] > 0) {
            p.meanDlat[std::size_t(m)] = sum[std::size_t(m)] / p.count[std::size_t(m)];
            p.lastRadius = m;
        }
    return p;
}

}   // namespace pxmeas
