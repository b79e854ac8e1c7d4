#include "TrackMaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SysUtils.h"
#include "TrackMeasures.h"
#include "profiles/ProfileEdges.h"

namespace pxmeas {

namespace {

constexpr int kMobilityWindow = 10;   // points of the local MSD window
constexpr int kMobilityLag = 4;

// True when a point (pixels) is finite and lies at most `reach` pixels outside the frame; only then
// may its footprint be converted to whole pixels.
bool Reachable(double px, double py, double reach, int sizeX, int sizeY) {
    return std::isfinite(px) && std::isfinite(py) && px >= -reach && py >= -reach && px <= sizeX + reach &&
           py <= sizeY + reach;
}

// The disc walk of the mobility and velocity maps: rows from y0 while below py + R, columns from x0
// while below px + R, offsets counted from -R alongside; pixels with offset length <= R and
// lo <= x < sizeX, lo <= y < sizeY are visited (lo 0, or 1 for the velocity map).
template <class F>
void Disc(double px, double py, int x0, int y0, int R, int lo, int sizeX, int sizeY, F visit) {
    const double R2 = double(R) * R;
    int yy = -R;
    for (int y = y0; y < py + R; ++y, ++yy) {
        int xx = -R;
        for (int x = x0; x < px + R; ++x, ++xx) {
            if (double(xx) * xx + double(yy) * yy > R2) continue;
            if (x >= lo && x < sizeX && y >= lo && y < sizeY) visit(std::size_t(x) + std::size_t(y) * sizeX);
        }
    }
}

std::size_t Pixels(const MapFrame& f) { return std::size_t(std::max(f.sizeX, 0)) * std::max(f.sizeY, 0); }

}  // namespace

std::uint16_t MapWord(double v) {
    if (!(v > 0)) return 0;   // also NaN
    if (v >= 65535) return 65535;
    return std::uint16_t(v);
}

double MobilityMap(const std::vector<MapTrack>& tracks, const MapFrame& f, MapFootprint fp, float* diffBuf,
                   float* spMap) {
    const std::size_t n = Pixels(f);
    std::fill_n(diffBuf, n, 0.0f);
    std::fill_n(spMap, n, 0.0f);
    const int R = std::max(fp.R, 0);
    const double s = f.pxPerUm;
    for (const MapTrack& t : tracks) {
        const int f0 = t.first, f1 = t.first + t.len - 1;
        if (t.len < 9 || f1 >= f.frames) continue;
        const float dT = (f.time_s[f1] - f.time_s[f0]) / float(t.len);
        if (!(dT > 0)) continue;
        if (f0 >= f1 - (kMobilityWindow - 1)) continue;   // 9 or 10 points: no window of their own
        float D = 0;
        for (int j = f0; j <= f1; ++j) {
            if (j < f1 - (kMobilityWindow - 1)) {
                D = MsdGrowth(t.cX + j, t.cY + j, kMobilityWindow, kMobilityLag) / (12 * dT);
                if (D < 0) D = 0;
            }
            if (!std::isfinite(D)) continue;
            const double px = double(t.cX[j]) * s, py = double(t.cY[j]) * s;
            if (!Reachable(px, py, R, f.sizeX, f.sizeY)) continue;
            const float add = D * 1000;
            Disc(px, py, int(px - R), int(py - R), R, 0, f.sizeX, f.sizeY, [&](std::size_t i) {
                diffBuf[i] += add;
                spMap[i] += 1;
            });
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        diffBuf[i] = spMap[i] > 0 && spMap[i] >= float(fp.N) ? diffBuf[i] / spMap[i] : 0.0f;
    double area = 0;
    for (int y = 0; y < f.sizeY; ++y) {
        const float* row = spMap + std::size_t(y) * f.sizeX;
        int first = -1, last = -1;
        for (int x = 0; x < f.sizeX; ++x)
            if (row[x] > 0) {
                if (first < 0) first = x;
                last = x;
            }
        if (last > first) area += last - first;
    }
    return area / (s * s);
}

void VelocityMap(const std::vector<MapTrack>& tracks, const MapFrame& f, MapFootprint fp, int stepFrames,
                 float* floatBuf, float* spMap, std::uint16_t* out) {
    const std::size_t n = Pixels(f);
    std::fill_n(floatBuf, n, 0.0f);
    std::fill_n(spMap, n, 0.0f);
    const int R = std::max(fp.R, 0), S = stepFrames;
    const double s = f.pxPerUm;
    if (S >= 0)
        for (const MapTrack& t : tracks) {
            if (t.first + t.len - 1 >= f.frames) continue;
            for (int j = t.first; j < t.first + t.len - S; ++j) {
                const float dX = t.cX[j + S] - t.cX[j], dY = t.cY[j + S] - t.cY[j];
                const float dt = f.time_s[j + S] - f.time_s[j];
                const float v = dt > 0 ? std::sqrt(dX * dX + dY * dY) / dt : 0.0f;
                if (!std::isfinite(v)) continue;
                const double px = double(t.cX[j]) * s, py = double(t.cY[j]) * s;
                if (!Reachable(px, py, R, f.sizeX, f.sizeY)) continue;
                const float add = v * 100;
                Disc(px, py, int(px) - R, int(py) - R, R, 1, f.sizeX, f.sizeY, [&](std::size_t i) {
                    floatBuf[i] += add;
                    spMap[i] += 1;
                });
            }
        }
    for (std::size_t i = 0; i < n; ++i)
        out[i] = spMap[i] > 0 && spMap[i] >= float(fp.N) ? MapWord(floatBuf[i] / spMap[i]) : 0;
}

void DensityMap(const std::vector<MapTrack>& tracks, const MapFrame& f, int R, float* floatBuf, float* spMap,
                std::uint16_t* out) {
    const std::size_t n = Pixels(f);
    std::fill_n(floatBuf, n, 0.0f);
    std::fill_n(spMap, n, 0.0f);
    R = std::max(R, 0);
    const double s = f.pxPerUm;
    for (const MapTrack& t : tracks)
        for (int j = t.first; j < t.first + t.len; ++j) {
            const double px = double(t.cX[j]) * s, py = double(t.cY[j]) * s;
            if (!Reachable(px, py, R, f.sizeX, f.sizeY)) continue;
            for (int y = int(py - R); y < py + R; ++y)
                for (int x = int(px - R); x < px + R; ++x)
                    if (x >= 0 && x < f.sizeX && y >= 0 && y < f.sizeY) {
                        const std::size_t i = std::size_t(x) + std::size_t(y) * f.sizeX;
                        floatBuf[i] += 1;
                        spMap[i] += 1;
                    }
        }
    for (std::size_t i = 0; i < n; ++i) out[i] = spMap[i] > 0 && floatBuf[i] < 50000 ? MapWord(floatBuf[i]) : 0;
}

void SpotMapImage(const std::vector<MapTrack>& tracks, const MapFrame& f, double sigma_px, float* floatBuf,
                  float* spMap, std::uint16_t* out) {
    constexpr int kBox = 10;
    const std::size_t n = Pixels(f);
    std::fill_n(floatBuf, n, 0.0f);
    std::fill_n(spMap, n, 0.0f);
    const double s = f.pxPerUm;
    for (const MapTrack& t : tracks) {
        if (!t.spInt) continue;
        for (int j = t.first; j < t.first + t.len; ++j) {
            const double I = t.spInt[j];
            if (!(I > 0) || !std::isfinite(I)) continue;   // no width for I <= 0
            const double w = sigma_px / std::sqrt(I);
            if (w == 0 || !std::isfinite(w)) continue;
            const double cx = double(t.cX[j]) * s, cy = double(t.cY[j]) * s;
            if (!Reachable(cx, cy, kBox, f.sizeX, f.sizeY)) continue;
            int bx = std::max(int(cx - kBox), 0), ex = std::min(int(cx + kBox), f.sizeX);
            int by = std::max(int(cy - kBox), 0), ey = std::min(int(cy + kBox), f.sizeY);
            // Beyond reach the term is below 1e-46 and adds exactly 0 to a float: those pixels are skipped.
            const double lnPeak = std::log(0.2 * I);
            if (lnPeak < -110) continue;
            const double reach = w * std::sqrt(2 * (lnPeak + 110)) + 1;
            bx = std::max(bx, int(std::floor(cx - 0.5 - reach)));
            ex = std::min(ex, int(std::ceil(cx - 0.5 + reach)) + 1);
            by = std::max(by, int(std::floor(cy - 0.5 - reach)));
            ey = std::min(ey, int(std::ceil(cy - 0.5 + reach)) + 1);
            if (bx >= ex || by >= ey) continue;
            // exp of a sum as the product of one factor per column and one per row.
            const double k = 1 / (2 * w * w);
            double colF[2 * kBox + 2];
            for (int x = bx; x < ex; ++x) {
                const double dx = x - cx + 0.5;
                colF[x - bx] = std::exp(-dx * dx * k);
            }
            for (int y = by; y < ey; ++y) {
                const double dy = y - cy + 0.5;
                const double rowF = 0.2 * I * std::exp(-dy * dy * k);
                float* row = floatBuf + std::size_t(y) * f.sizeX;
                for (int x = bx; x < ex; ++x) row[x] += float(rowF * colF[x - bx]);
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = floatBuf[i] > 0 && floatBuf[i] < 60000 ? MapWord(floatBuf[i]) : 0;
}

void TrackMapImage(const float* spMap, int pixels, std::uint16_t* out) {
    for (int i = 0; i < pixels; ++i) out[i] = MapWord(spMap[i]);
}

std::string SpotMapText(const SpotMapEntry* dots, int count) {
    std::string t = "FrNum\tInt(c/pix)\tX(µm)\tY(µm)\n";
    for (int i = 0; i < count; ++i) {
        const SpotMapEntry& d = dots[i];
        t += std::to_string(d.frNum) + "\t" + pxprof::TruncText(d.intens, 1) + "\t" + pxprof::TruncText(d.absX, 3) +
             "\t" + pxprof::TruncText(d.absY, 3) + "\n";
    }
    return t;
}

std::string IntensityHistogramText(const float* intensDistr, int frames) {
    std::string t = "Intensity_Distribution\n";
    for (int i = 0; i < frames; ++i) {
        const float* row = intensDistr + std::size_t(i) * 100;
        int m = 0;
        for (int b = 99; b >= 0; --b)
            if (row[b] > 1e-7f) {
                m = b;
                break;
            }
        t += std::to_string(i);
        for (int b = 0; b < m; ++b) {
            t += '\t';
            t += pxprof::TruncText(row[b], 1);
        }
        t += "\n";
    }
    return t;
}

}  // namespace pxmeas
