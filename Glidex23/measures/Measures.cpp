#include "measures/Measures.h"

#include "measures/KeptMsdOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace glidex {

namespace {

inline float Sq2(const float* x, const float* y, int j, int k) {
    const float dx = x[j] - x[k];
    const float dy = y[j] - y[k];
    return dx * dx + dy * dy;
}

inline float Sq3(const float* x, const float* y, const float* z, int j, int k) {
    const float dz = z[j] - z[k];
    return Sq2(x, y, j, k) + dz * dz;
}

typedef float Float8 __attribute__((vector_size(32)));

// Sums over the pairs (j, j + L) common to the lags L = L0 .. L0 + n - 1 (n = 16 when wide, else 8),
// j = 0 .. common - 1, one lane per lag, each lane adding its terms in j order exactly as Sq2 / Sq3
// form them (lag L0 + l into sums[l]).
__attribute__((target_clones("avx2", "default"))) void LagBlockSums(const float* x, const float* y, const float* z,
                                                                    int L0, int common, bool wide, float* sums) {
    // acc lane l += the term of the pair (j, k + l)
    auto add = [&](Float8& acc, int j, int k) {
        Float8 xk, yk;
        std::memcpy(&xk, x + k, sizeof xk);
        std::memcpy(&yk, y + k, sizeof yk);
        const Float8 dx = x[j] - xk, dy = y[j] - yk;
        if (z) {
            Float8 zk;
            std::memcpy(&zk, z + k, sizeof zk);
            const Float8 dz = z[j] - zk;
            acc += (dx * dx + dy * dy) + dz * dz;
        } else {
            acc += dx * dx + dy * dy;
        }
    };
    Float8 lo = {}, hi = {};
    for (int j = 0; j < common; ++j) {
        add(lo, j, j + L0);
        if (wide) add(hi, j, j + L0 + 8);
    }
    std::memcpy(sums, &lo, sizeof lo);
    if (wide) std::memcpy(sums + 8, &hi, sizeof hi);
}

// msd[L] for L = 1 .. min(w-1, lastLag) over points 0 .. w-1; z may be null (two-dimensional).
// Each lag's terms are summed in j order. With stride 1, lags go sixteen (then eight) at a time
// through LagBlockSums and each lag then adds the pairs the others of its block lack.
void MsdPerLag(const float* x, const float* y, const float* z, float* msd, int w, bool independentPairs,
               int lastLag = 1 << 30) {
    auto term = [&](int j, int L) { return z ? Sq3(x, y, z, j, j + L) : Sq2(x, y, j, j + L); };
    int L = 1;
    if (!independentPairs) {
        for (int n : {16, 8}) {
            for (; L + n - 1 < w && L + n - 1 <= lastLag; L += n) {
                const int common = w - (L + n - 1);
                float sums[16];
                LagBlockSums(x, y, z, L, common, n == 16, sums);
                for (int l = 0; l < n; ++l) {
                    const int pairs = w - (L + l);
                    float sum = sums[l];
                    for (int j = common; j < pairs; ++j) sum += term(j, L + l);
                    msd[L + l] = sum / float(pairs);
                }
            }
        }
    }
    for (; L < w && L <= lastLag; ++L) {
        const int stride = independentPairs ? L : 1;
        float sum = 0;
        int terms = 0;
        for (int j = 0; j + L < w; j += stride, ++terms) sum += term(j, L);
        msd[L] = sum / float(terms > 0 ? terms : 1);
    }
}

}   // namespace

int MsdWindowPoints(int len) { return len > 0 ? int(0.6 * len) : 0; }

double SpotMsdDlat_um2PerT(const SPOT& t, float* msd, float* dl, float dT, const GlidexSettings& s) {
    msd[0] = 0;
    dl[0] = 0;
    const int w = MsdWindowPoints(t.len);
    if (w < 2 || !t.X || !t.Y) return 0;
    const bool z = s.useZ && t.Z;
    MsdPerLag(t.X, t.Y, z ? t.Z.get() : nullptr, msd, w, s.IndependentPairs);
    return DlatFromMsd_um2PerT(msd, w, z, dl, dT, s);
}

double DlatFromMsd_um2PerT(const float* msd, int w, bool threeD, float* dl, float dT, const GlidexSettings& s) {
    dl[0] = 0;
    if (w < 2) return 0;
    const double f = threeD ? 1.0 / 6.0 : 0.25;
    for (int L = 1; L < w; ++L) {
        const float dtL = dT * float(L);
        dl[L] = float(double(msd[L]) * f / double(dtL));
    }
    if (s.UseMSDslope) {
        int n = s.fitMSDupTo;
        if (n > w - 1) n = w - 1;
        if (n < 2) return 0;
        return LinReg(s.time + 1, msd + 1, n).slope * f;
    }
    if (w <= 2) return 0;
    double sum = 0;
    for (int L = 2; L < w; ++L) sum += dl[L];
    return sum / double(w - 2);
}

void MsdOverTrack_um2(const float* x, const float* y, float* msd, int n, bool independentPairs) {
    MsdOverTrackLags_um2(x, y, msd, n, n - 1, independentPairs);
}

void MsdOverTrackLags_um2(const float* x, const float* y, float* msd, int n, int lastLag, bool independentPairs) {
    if (n < 2 || !x || !y) return;
    MsdPerLag(x, y, nullptr, msd, n, independentPairs, lastLag);
}

float MeanSpeed_umPerT(const SPOT& t, const GlidexSettings& s) {
    const int step = s.velStep;
    if (step < 1 || !t.X || !t.Y) return 0;
    const double dt = s.dTime * double(step) * s.timeMult;
    const int stride = s.IndependentPairs ? step : 1;
    float sum = 0;
    int terms = 0;
    const long long end = (long long)t.len - step - 1;
    for (int j = 0; j < end; j += stride) {
        const float v = float(std::sqrt(Sq2(t.X, t.Y, j, j + step)) / dt);
        if (s.AbsoluteXspeed && t.X[j + step] - t.X[j] < 0) sum -= v;
        else sum += v;
        ++terms;
    }
    return terms > 0 ? sum / float(terms) : 0.0f;
}

StepTest SingleStepTest(const float* I, int n, int w) {
    StepTest r;
    if (n < 2 || !I) return r;
    float best = 0;
    if (w >= 1) {
        for (int k = w; k <= n - w - 1; ++k) {
            float before = 0, after = 0;
            for (int i = k - w; i < k; ++i) before += I[i];
            for (int i = k; i < k + w; ++i) after += I[i];
            if (before - after > best) {
                best = before - after;
                r.up = before / float(w);
                r.down = after / float(w);
                r.stepPoint = k;
            }
        }
    }
    const float drop = best > 0 ? best / float(w) : 0.0f;
    float vB = 0, vA = 0;
    for (int i = 0; i < r.stepPoint; ++i) vB += (I[i] - r.up) * (I[i] - r.up);
    vB /= float(r.stepPoint);
    for (int i = r.stepPoint; i < n; ++i) vA += (I[i] - r.down) * (I[i] - r.down);
    vA /= float(n - r.stepPoint);
    const float spread = vB + vA;
    r.S = spread > 0 ? drop / std::sqrt(spread) : 0.0f;
    return r;
}

float LocalMobility_um2(const float* x, const float* y, int n, int L) {
    float m1 = 0, mL = 0;
    int n1 = 0, nL = 0;
    for (int i = 0; i <= n - 2; ++i, ++n1) m1 += Sq2(x, y, i, i + 1);
    for (int j = 0; j <= n - L - 2; ++j, ++nL) mL += Sq2(x, y, j, j + L);
    if (n1 > 0) m1 /= float(n1);
    if (nL > 0) mL /= float(nL);
    return mL - m1;
}

void MobilityProfile_um2PerS(SPOT& t, double dTime_s) {
    if (!t.mob) return;
    for (int i = 0; i < t.len; ++i) t.mob[i] = t.Dlat;
    if (t.len < 10 || !t.X || !t.Y) return;
    for (int k = 0; k <= t.len - 10; ++k) {
        float m = float(LocalMobility_um2(t.X + k, t.Y + k, 10, 4) / (12.0 * dTime_s));
        if (m < 0) m = 0;
        t.mob[k + 5] = m;
    }
}

void MeasureTrack(SPOT& t, const GlidexSettings& s, float* msd, float* dl, bool withMobility) {
    t.Dlat = float(SpotMsdDlat_um2PerT(t, msd, dl, s.MsdInterval(), s));
    KeepMsd(t, msd, s);
    t.vel = MeanSpeed_umPerT(t, s);
    const StepTest st = SingleStepTest(t.I, t.len, s.filterLen);
    t.Stest = st.S;
    t.upInt = st.up;
    t.dnInt = st.down;
    t.drTm = st.stepPoint;
    if (withMobility) MobilityProfile_um2PerS(t, s.dTime);
}

Line LinReg(const float* x, const float* y, int n) {
    Line r;
    if (n < 1) return r;
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double mx = sx / n, my = sy / n;
    double sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    r.slope = sxx != 0 ? sxy / sxx : 0.0;
    r.intercept = float(my - r.slope * mx);
    return r;
}

namespace {
// Times a point of weight w enters Sxy and Sxx: once for each whole k >= 0 with k < w.
constexpr double kMaxRepeats = 1 << 20;   // beyond this a product stands in for the repeated sum
}   // namespace

double RepeatedSum(double s, double d, long long times) {
    // While |s| stays in one binade [lo, hi) and the exact |s| ± d does too, every addition rounds to the
    // grid of that binade's ulp u, so it moves s by d rounded to a whole number of ulps (ties excluded:
    // they depend on the last bit of s). Such runs are taken at once, with whole-number arithmetic on
    // the bits of |s|; additions that leave the binade, ties, zero and non-finite values go one at a time.
    auto pow2 = [](int biased) { return std::bit_cast<double>(std::uint64_t(biased) << 52); };
    constexpr long long kUlpsPerBinade = 1LL << 52;
    while (times > 0) {
        const std::uint64_t abits = std::bit_cast<std::uint64_t>(std::fabs(s));
        const int ex = int(abits >> 52);   // |s| = lo + A·u, lo = pow2(ex), u = pow2(ex - 52)
        const double b = s > 0 ? d : -d;   // d as it moves |s|
        if (s != 0 && b != 0 && ex > 64 && ex < 1980 && std::fabs(b) < pow2(ex - 1)) {
            const double r = b * pow2(2098 - ex);   // b in ulps (times 1/u, a power of two: exact)
            // r to the nearest whole number, ties to even (|r| < 2^51), and r's floor, without calls
            const double rn = (r + 0x1.8p52) - 0x1.8p52;
            const double ri = rn > r ? rn - 1 : rn;
            if (std::fabs(r - rn) != 0.5) {
                const long long A = (long long)(abits & std::uint64_t(kUlpsPerBinade - 1));
                const long long S = (long long)rn;   // ulps each addition moves |s|
                // additions j = 0, 1, ... inside the binade: A + j·S + r < 2^52 (b > 0), >= 0 (b < 0)
                const long long room = b > 0 ? kUlpsPerBinade - A - (long long)ri - 1 : A + (long long)ri;
                if (room >= 0) {
                    if (S == 0) return s;   // no addition moves s any more
                    const long long step = S > 0 ? S : -S;
                    const long long k = __int128(times - 1) * step <= room ? times : room / step + 1;
                    const double moved = std::bit_cast<double>(abits + std::uint64_t(k * S));
                    s = s > 0 ? moved : -moved;
                    times -= k;
                    continue;
                }
            }
        }
        s += d;
        --times;
    }
    return s;
}

WeightedX LinRegWeightX(const float* x, const float* w, int n) {
    WeightedX r;
    if (n < 1) return r;
    double ws = 0, sx = 0;
    for (int i = 0; i < n; ++i) {
        ws += w[i];
        sx += x[i] * w[i];
    }
    if (!(ws != 0 && std::isfinite(ws))) return r;
    r.usable = true;
    r.ws = ws;
    r.mx = sx / ws;
    for (int i = 0; i < n; ++i) {
        if (!(w[i] > 0)) continue;
        const double dxx = (x[i] - r.mx) * (x[i] - r.mx);
        if (w[i] > kMaxRepeats) r.sxx += std::ceil(w[i]) * dxx;
        else r.sxx = RepeatedSum(r.sxx, dxx, (long long)std::ceil(w[i]));
    }
    return r;
}

Line LinRegWeightY(const WeightedX& wx, const float* x, const float* y, const float* w, float* fit, int n) {
    Line r;
    if (n < 1) return r;
    if (!wx.usable) {
        if (fit) std::fill(fit, fit + n, 0.0f);
        return r;
    }
    double sy = 0;
    for (int i = 0; i < n; ++i) sy += y[i] * w[i];
    const double mx = wx.mx, my = sy / wx.ws;
    double sxy = 0;
    for (int i = 0; i < n; ++i) {
        if (!(w[i] > 0)) continue;
        const double dxy = (x[i] - mx) * (y[i] - my);
        if (w[i] > kMaxRepeats) sxy += std::ceil(w[i]) * dxy;
        else sxy = RepeatedSum(sxy, dxy, (long long)std::ceil(w[i]));
    }
    r.slope = wx.sxx != 0 ? sxy / wx.sxx : 0.0;
    const double b = my - r.slope * mx;
    r.intercept = float(b);
    if (fit)
        for (int i = 0; i < n; ++i) fit[i] = float(b + r.slope * x[i]);
    return r;
}

Line LinRegWeight(const float* x, const float* y, const float* w, float* fit, int n) {
    return LinRegWeightY(LinRegWeightX(x, w, n), x, y, w, fit, n);
}

double LeastSq(const float* a, const float* b, int from, int to) {
    if (to <= from) return 0;
    double s = 0;
    for (int i = from; i < to; ++i) {
        const double d = a[i] - b[i];
        s += d * d;
    }
    return s / double(to - from);
}

double Gauss(double x, double sigma) {
    if (sigma == 0) return 0;
    return std::exp(-x * x / (2 * sigma * sigma)) / std::sqrt(6.28318530718 * sigma * sigma);
}

}   // namespace glidex
