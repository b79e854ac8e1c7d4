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

// Spot map. Every term 0.2 I exp(-(dx^2 + dy^2) I / (2 sigma^2)) goes into the float map as the float
// nearest its exact value: it is computed in double to within 2^-38 (exp included), and a value that
// lies within kSpotTol of a point halfway between two floats is computed again in long double.
constexpr int kSpotBox = 10;           // the box reaches 10 pixels from the centre
constexpr double kSpotTol = 0x1p-34;   // relative; about one term in a thousand is computed again

// Float nearest 0.2 I exp(-((x + 0.5 - cx)^2 + (y + 0.5 - cy)^2) I / (2 sigma^2)), all in pixels.
float SpotTerm(double I, double sigma, double cx, double cy, int x, int y) {
    const long double dx = (x + 0.5L) - cx, dy = (y + 0.5L) - cy;
    return float(0.2L * I * expl(-(dx * dx + dy * dy) * I / (2.0L * sigma * sigma)));
}

// True when every value within kSpotTol of v rounds to the same float.
inline bool Settled(double v) {
    const double e = v * kSpotTol;
    return float(v - e) == float(v + e);
}

#ifndef PX_NO_TARGET_CLONES
#define PX_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PX_CLONES
#endif

typedef double v4d __attribute__((vector_size(32)));
typedef std::uint64_t v4u __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));
typedef std::int32_t v4i __attribute__((vector_size(16)));
typedef std::uint64_t v2u __attribute__((vector_size(16)));

// exp(a) lane by lane for a <= 700, within 2^-50 relative; 0 below -700 (the value is below 1e-304).
// Range reduction by ln 2 and a degree-12 polynomial, evaluated in the Estrin scheme.
[[gnu::always_inline]] inline void ExpLanes(const v4d& a, v4d& out) {
    const v4d x = a > -700 ? a : v4d{} - 700.0;
    const double shifter = 0x1.8p52;
    const v4d t = x * 0x1.71547652b82fep0 + shifter;   // x / ln 2 rounded to an integer n, in the low bits
    const v4d nd = t - shifter;
    const v4d r = (x - nd * 0x1.62e42fefap-1) - nd * 0x1.cf79abc9e3b3ap-40;   // |r| <= ln 2 / 2
    const v4d r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const v4d p01 = 1 + r, p23 = 0.5 + r * (1.0 / 6), p45 = 1.0 / 24 + r * (1.0 / 120),
              p67 = 1.0 / 720 + r * (1.0 / 5040), p89 = 1.0 / 40320 + r * (1.0 / 362880),
              pab = 1.0 / 3628800 + r * (1.0 / 39916800);
    const v4d p = (p01 + r2 * p23) + r4 * (p45 + r2 * p67) + r8 * ((p89 + r2 * pab) + r4 * (1.0 / 479001600));
    const v4d scale = (v4d)(((v4u)t + 1023) << 52);   // 2^n
    out = a > -700 ? p * scale : v4d{};
}

// Points whose every nonzero term lies in the 3 x 3 pixels around the centre and inside the frame,
// taken 4 at a time: one lane per point.
struct SpotBatch {
    static constexpr int kLanes = 4;
    double cx[kLanes], cy[kLanes], k[kLanes], peak[kLanes], q2[kLanes], I[kLanes];
    int x0[kLanes], y0[kLanes];
    int count = 0;

    void Add(double cX, double cY, double kk, double pk, double qq, double ii) {
        cx[count] = cX, cy[count] = cY, k[count] = kk, peak[count] = pk, q2[count] = qq, I[count] = ii;
        x0[count] = int(cX) - 1, y0[count] = int(cY) - 1;
        ++count;
    }
};

// Adds the terms of the batched points, in their order, and empties the batch.
PX_CLONES void FlushSpots(SpotBatch& b, float* buf, int sizeX, double sigma) {
    if (b.count == 0) return;
    for (int p = b.count; p < SpotBatch::kLanes; ++p)   // spare lanes repeat the first point; nothing is added
        b.cx[p] = b.cx[0], b.cy[p] = b.cy[0], b.k[p] = b.k[0], b.peak[p] = b.peak[0], b.q2[p] = b.q2[0],
        b.x0[p] = b.x0[0], b.y0[p] = b.y0[0];
    v4d dx, dy, K, Q2, P;
    for (int p = 0; p < SpotBatch::kLanes; ++p) {
        dx[p] = (b.x0[p] + 0.5) - b.cx[p];   // column x0 (row y0) to the centre, -1.5 .. -0.5
        dy[p] = (b.y0[p] + 0.5) - b.cy[p];
        K[p] = -b.k[p];
        Q2[p] = b.q2[p];
        P[p] = b.peak[p];
    }
    // exp(-(d + 1)^2 k) = exp(-d^2 k) h and exp(-(d + 2)^2 k) = exp(-(d + 1)^2 k) h exp(-2k), with
    // h = exp(-(2d + 1) k) <= exp(2k).
    v4d ex0, hx, ey0, hy;
    ExpLanes(dx * dx * K, ex0);
    ExpLanes((2 * dx + 1) * K, hx);
    ExpLanes(dy * dy * K, ey0);
    ExpLanes((2 * dy + 1) * K, hy);
    const v4d ex1 = ex0 * hx, ey1 = ey0 * hy;
    const v4d X[3] = {ex0, ex1, ex1 * hx * Q2};
    const v4d Y[3] = {P * ey0, P * ey1, P * (ey1 * hy * Q2)};
    v4d v[9];
    v4i unsettled = {};
    float add[9][SpotBatch::kLanes];
    for (int i = 0; i < 9; ++i) {
        v[i] = Y[i / 3] * X[i % 3];
        const v4d e = v[i] * kSpotTol;
        unsettled |= __builtin_convertvector(v[i] - e, v4f) != __builtin_convertvector(v[i] + e, v4f);
        const v4f a = __builtin_convertvector(v[i], v4f);
        std::memcpy(add[i], &a, sizeof a);
    }
    const v2u any = (v2u)unsettled;
    if ((any[0] | any[1]) != 0)
        for (int i = 0; i < 9; ++i)
            for (int p = 0; p < b.count; ++p)
                if (!Settled(v[i][p]))
                    add[i][p] = SpotTerm(b.I[p], sigma, b.cx[p], b.cy[p], b.x0[p] + i % 3, b.y0[p] + i / 3);
    for (int p = 0; p < b.count; ++p)
        for (int r = 0; r < 3; ++r) {
            float* row = buf + std::size_t(b.y0[p] + r) * sizeX + b.x0[p];
            row[0] += add[3 * r][p];
            row[1] += add[3 * r + 1][p];
            row[2] += add[3 * r + 2][p];
        }
    b.count = 0;
}

}   // namespace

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
    const std::size_t n = Pixels(f);
    std::fill_n(floatBuf, n, 0.0f);
    std::fill_n(spMap, n, 0.0f);
    const double s = f.pxPerUm;
    const double c = 1 / (2 * sigma_px * sigma_px);   // k = I c = 1 / (2 w^2)
    const double fastX = f.sizeX - (kSpotBox + 2), fastY = f.sizeY - (kSpotBox + 2);
    double lastI = NAN, k = 0, peak = 0, L = 0, q2 = 0;
    bool usable = false, small = false;
    SpotBatch batch;
    for (const MapTrack& t : tracks) {
        if (!t.spInt) continue;
        for (int j = t.first; j < t.first + t.len; ++j) {
            const double I = t.spInt[j];
            if (!(I == lastI)) {
                lastI = I;
                const double w = sigma_px / std::sqrt(I);   // no width for I <= 0
                k = I * c;
                usable = I > 0 && std::isfinite(I) && w != 0 && std::isfinite(w) && std::isfinite(k) && k > 0;
                if (!usable) continue;
                peak = 0.2 * I;
                // A term below 2^-150 rounds to 0 in a float: with peak < 2^e, no pixel farther than
                // sqrt(L / k) from the centre gets anything.
                int e;
                std::frexp(peak, &e);
                L = e * 0.6931471805599453 + 106;
                usable = L > 0;
                small = L < 2.25 * k && k <= 300;   // reach below 1.5 pixels; 3 k within ExpLanes' range
                q2 = std::exp(-2 * k);
            }
            if (!usable) continue;
            const double cx = double(t.cX[j]) * s, cy = double(t.cY[j]) * s;
            if (small && cx >= kSpotBox + 2 && cy >= kSpotBox + 2 && cx <= fastX && cy <= fastY) {
                batch.Add(cx, cy, k, peak, q2, I);
                if (batch.count == SpotBatch::kLanes) FlushSpots(batch, floatBuf, f.sizeX, sigma_px);
                continue;
            }
            FlushSpots(batch, floatBuf, f.sizeX, sigma_px);   // the terms go in in the order of the points
            if (!Reachable(cx, cy, kSpotBox, f.sizeX, f.sizeY)) continue;
            int bx = std::max(int(cx - kSpotBox), 0), ex = std::min(int(cx + kSpotBox), f.sizeX);
            int by = std::max(int(cy - kSpotBox), 0), ey = std::min(int(cy + kSpotBox), f.sizeY);
            const double reach = std::sqrt(L / k);
            if (reach < kSpotBox + 1) {
                bx = std::max(bx, int(std::ceil(cx - 0.5 - reach)));
                ex = std::min(ex, int(std::floor(cx - 0.5 + reach)) + 1);
                by = std::max(by, int(std::ceil(cy - 0.5 - reach)));
                ey = std::min(ey, int(std::floor(cy - 0.5 + reach)) + 1);
            }
            if (bx >= ex || by >= ey) continue;
            // exp of a sum as the product of one factor per column and one per row.
            double colF[2 * kSpotBox + 1];
            for (int x = bx; x < ex; ++x) {
                const double dx = (x + 0.5) - cx;
                colF[x - bx] = std::exp(-dx * dx * k);
            }
            for (int y = by; y < ey; ++y) {
                const double dy = (y + 0.5) - cy;
                const double rowF = peak * std::exp(-dy * dy * k);
                float* row = floatBuf + std::size_t(y) * f.sizeX;
                for (int x = bx; x < ex; ++x) {
                    const double v = rowF * colF[x - bx];
                    row[x] += Settled(v) ? float(v) : SpotTerm(I, sigma_px, cx, cy, x, y);
                }
            }
        }
    }
    FlushSpots(batch, floatBuf, f.sizeX, sigma_px);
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

}   // namespace pxmeas
