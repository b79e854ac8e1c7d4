#include "measures/Measures.h"

#include "measures/KeptMsdOps.h"

#include <cmath>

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

// msd[L] for L = 1 .. min(w-1, lastLag) over points 0 .. w-1; z may be null (two-dimensional).
void MsdPerLag(const float* x, const float* y, const float* z, float* msd, int w, bool independentPairs,
               int lastLag = 1 << 30) {
    for (int L = 1; L < w && L <= lastLag; ++L) {
        const int stride = independentPairs ? L : 1;
        float sum = 0;
        int terms = 0;
        for (int j = 0; j + L < w; j += stride) {
            sum += z ? Sq3(x, y, z, j, j + L) : Sq2(x, y, j, j + L);
            ++terms;
        }
        msd[L] = sum / float(terms > 0 ? terms : 1);
    }
}

}  // namespace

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
}

Line LinRegWeight(const float* x, const float* y, const float* w, float* fit, int n) {
    Line r;
    if (n < 1) return r;
    double ws = 0, sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        ws += w[i];
        sx += x[i] * w[i];
        sy += y[i] * w[i];
    }
    if (ws != 0 && std::isfinite(ws)) {
        const double mx = sx / ws, my = sy / ws;
        double sxy = 0, sxx = 0;
        for (int i = 0; i < n; ++i) {
            if (!(w[i] > 0)) continue;
            const double dxy = (x[i] - mx) * (y[i] - my), dxx = (x[i] - mx) * (x[i] - mx);
            if (w[i] > kMaxRepeats) {
                const double c = std::ceil(w[i]);
                sxy += c * dxy;
                sxx += c * dxx;
                continue;
            }
            for (int k = 0; k < w[i]; ++k) {
                sxy += dxy;
                sxx += dxx;
            }
        }
        r.slope = sxx != 0 ? sxy / sxx : 0.0;
        const double b = my - r.slope * mx;
        r.intercept = float(b);
        for (int i = 0; i < n; ++i) fit[i] = float(b + r.slope * x[i]);
        return r;
    }
    for (int i = 0; i < n; ++i) fit[i] = 0;
    return r;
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

}  // namespace glidex
