/*
 * Finds a bead's edges and centre from mean-intensity profiles, builds bead and ring model masks,
 * and locates a ring by least-squares matching against a model. FindBeadXY averages a band of
 * lines into a profile and doubles its resolution with ZoomProfile. FindMaxSlopes then fits LinReg
 * lines at the steepest fall and rise and finds where they cross the image mean. FindRingXYZ
 * scales both the image and each CreateRingMask model with ScaleToBackground, so both share a
 * 0..100 range before they are compared.
 */
#include "fitting/Beads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace pxfit {

void ZoomProfile(float* data, int len) {
    if (len <= 0) return;
    // The input is copied first because writing sample 2k overwrites input samples not yet read.
    // Example: [2, 4, 8] becomes [2, 3, 4, 6, 8, 8].
    const std::vector<float> in(data, data + len);
    for (int k = 0; k < len; ++k) {
        data[2 * k] = in[k];
        data[2 * k + 1] = k + 1 < len ? (in[k] + in[k + 1]) * 0.5f : in[k];
    }
}

bool LinReg(const float* x, const float* y, int len, float* offset, float* slope) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < len; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    // Zero when all x are equal or len is 0, and the line is then refused. Example: x = 0, 1, 2
    // gives 3 * 5 - 9 = 6.
    const double den = len * sxx - sx * sx;
    if (den == 0 || !std::isfinite(den)) return false;
    *offset = static_cast<float>((sxx * sy - sx * sxy) / den);
    *slope = static_cast<float>((len * sxy - sx * sy) / den);
    return true;
}

void FindMaxSlopes(const float* data, int len, int fitLen, float level, float* pos0, float* pos1) {
    *pos0 = *pos1 = 0;
    if (fitLen < 2 || len - fitLen <= 0) return;
    int cross0 = 0, cross1 = 0;
    float maxDrop = 0, maxRise = 0;
    // Windows span fitLen samples. Strict comparisons keep the first of equal extremes, and both
    // extremes start at 0, so a profile that never falls (or never rises) leaves that crossing at
    // 0.
    for (int x = 0; x < len - fitLen; ++x) {
        const float d = data[x] - data[x + fitLen - 1];
        if (d > maxDrop) {
            maxDrop = d;
            cross0 = x;
        }
        if (d < maxRise) {
            maxRise = d;
            cross1 = x;
        }
    }
    // A crossing left at sample 0 counts as missing, and both edges are returned as 0.
    if (cross0 == 0 || cross1 == 0) return;
    std::vector<float> xs(static_cast<std::size_t>(fitLen));
    float off0 = 0, sl0 = 0, off1 = 0, sl1 = 0;
    for (int i = 0; i < fitLen; ++i) xs[i] = static_cast<float>(cross0 + i);
    const bool ok0 = LinReg(xs.data(), data + cross0, fitLen, &off0, &sl0);
    for (int i = 0; i < fitLen; ++i) xs[i] = static_cast<float>(cross1 + i);
    const bool ok1 = LinReg(xs.data(), data + cross1, fitLen, &off1, &sl1);
    // A flat line has no crossing: no edge.
    if (!ok0 || !ok1 || sl0 == 0 || sl1 == 0) return;
    *pos0 = (level - off0) / sl0;
    *pos1 = (level - off1) / sl1;
}

namespace {

// Profile of `len` samples, each the mean over the band lines [k0, k1] clipped to [0, lines): with
// `rows` sample i of line k is data[k * szX + i] (a horizontal profile), else data[i * szX + k].
// Doubled in resolution: 2 * len values.
std::vector<float> BandProfile(const WORD* data, int szX, int len, int lines, int k0, int k1, bool rows) {
    std::vector<float> pr(2 * static_cast<std::size_t>(len), 0.0f);
    k0 = std::max(k0, 0);
    // Example: a band of rows -2..2 at the top edge is clipped to 0..2 and averaged over 3 lines.
    k1 = std::min(k1, lines - 1);
    const int n = k1 - k0 + 1;
    if (n > 0) {
        for (int i = 0; i < len; ++i) {
            double s = 0;
            for (int k = k0; k <= k1; ++k)
                s += rows ? data[static_cast<std::size_t>(k) * szX + i] : data[static_cast<std::size_t>(i) * szX + k];
            pr[i] = static_cast<float>(s / n);
        }
    }
    ZoomProfile(pr.data(), len);
    return pr;
}

}   // namespace

BeadEdges FindBeadXY(const WORD* data, int szX, int szY, int profWidth, int fitLen) {
    BeadEdges b;
    if (!data || szX <= 0 || szY <= 0) return b;
    const int cY = szY / 2, halfW = std::max(profWidth, 0) / 2;
    double total = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(szX) * szY; ++i) total += data[i];
    // The edge level is the mean of the whole image, not of the profile.
    const float level = static_cast<float>(total / (static_cast<double>(szX) * szY));

    auto horizontal = [&](int row) {
        const std::vector<float> pr = BandProfile(data, szX, szX, szY, row - halfW, row + halfW, true);
        FindMaxSlopes(pr.data(), 2 * szX, fitLen, level, &b.x0, &b.x1);
        // After doubling, profile samples are half pixels, so edge positions are halved back to
        // pixels.
        b.x0 *= 0.5f;
        b.x1 *= 0.5f;
        b.cx = b.x0 + (b.x1 - b.x0) / 2;
    };
    horizontal(cY);
    // Rounded to the nearest column. Missing edges give cx 0, and the vertical band then sits at
    // the left border.
    const int newCX = static_cast<int>(b.cx + 0.5f);
    const std::vector<float> pr = BandProfile(data, szX, szY, szX, newCX - halfW, newCX + halfW, false);
    FindMaxSlopes(pr.data(), 2 * szY, fitLen, level, &b.y0, &b.y1);
    b.y0 *= 0.5f;
    b.y1 *= 0.5f;
    b.cy = b.y0 + (b.y1 - b.y0) / 2;
    const int newCY = static_cast<int>(b.cy + 0.5f);
    // The second horizontal pass overwrites x0, x1 and cx. It is skipped when the rounded centre
    // row equals the middle row.
    if (newCY != cY) horizontal(newCY);
    return b;
}

std::vector<std::uint8_t> MakeBeadMask(int szX, int szY, int rad) {
    std::vector<std::uint8_t> m(static_cast<std::size_t>(std::max(szX, 0)) * std::max(szY, 0), 0);
    // Integer division: a width of 5 centres on column 2, and a width of 4 also on column 2.
    const double cx = szX / 2, cy = szY / 2;
    for (int y = 0; y < szY; ++y)
        for (int x = 0; x < szX; ++x) {
            const double dev = std::hypot(x - cx, y - cy);
            std::uint8_t c = 0;
            if (dev < 3.0 * rad) c = 1;
            // Class 2 overrides class 1. Example with rad 4: distance 0 gives 1, 2 gives 2, 5
            // gives 1, 12 gives 0.
            if (dev > 1 && dev < rad) c = 2;
            m[static_cast<std::size_t>(y) * szX + x] = c;
        }
    return m;
}

void ScaleToBackground(int size, float* buf) {
    if (size <= 0) return;
    double sum = 0;
    float mx = 0;
    for (int i = 0; i < size; ++i) {
        sum += buf[i];
        mx = std::max(mx, buf[i]);
    }
    const float average = static_cast<float>(sum / size);
    // Also catches a not-a-number mean or maximum. Because mx starts at 0, an all-negative buffer
    // also becomes 0.
    if (!(mx - average > 0)) {
        std::fill(buf, buf + size, 0.0f);
        return;
    }
    // Example: [0, 0, 0, 4] has mean 1 and max 4, so the scale is 100 / 3, giving [0, 0, 0, 100].
    const float scale = 100.0f / (mx - average);
    for (int i = 0; i < size; ++i) buf[i] = std::max(buf[i] - average, 0.0f) * scale;
}

void CreateRingMask(int szX, int szY, float centX, float centY, float diam, float* data) {
    constexpr double kDeg = std::numbers::pi / 180.0;
    for (int y = 0; y < szY; ++y)
        for (int x = 0; x < szX; ++x) {
            const double dx = x - centX, dy = y - centY;
            const double v = diam != 0 ? (dx * dx + dy * dy) / diam : 0.0;
            float val = 0;
            // Only the band 270..650 of v is nonzero. With diam 1.5 that means squared distances
            // 405..975, radii of about 20 to 31 pixels. The value is 0 at v = 270 and peaks at 200
            // at v = 450.
            if (v >= 270 && v <= 650) val = static_cast<float>(std::max((std::sin(v * kDeg) + 1.0) * 100.0, 0.0));
            data[static_cast<std::size_t>(y) * szX + x] = val;
        }
}

namespace {
constexpr int kRingModel = 70, kRingTable = 100;

double ModelDistance(const float* table, const float* model, int ox, int oy) {
    double s = 0;
    for (int y = 0; y < kRingModel; ++y)
        for (int x = 0; x < kRingModel; ++x) {
            const double d = table[(oy + y) * kRingTable + ox + x] - model[y * kRingModel + x];
            s += d * d;
        }
    return s;
}
}   // namespace

float FindRingXYZ(int szX, int szY, const WORD* data, float* x, float* y) {
    if (szX < kRingModel || szY < kRingModel || szX > kRingTable || szY > kRingTable || !data) {
        *x = *y = 0;
        return 0;
    }
    // The image sits in the top-left of a zero-filled 100 x 100 table, so every model offset reads
    // inside the table.
    std::vector<float> table(kRingTable * kRingTable, 0.0f), model(kRingModel * kRingModel);
    for (int j = 0; j < szY; ++j)
        for (int i = 0; i < szX; ++i) table[j * kRingTable + i] = data[j * szX + i];
    ScaleToBackground(kRingTable * kRingTable, table.data());

    double best = 1e10;
    int posX = 0, posY = 0;
    float z = 1.5f;
    for (int k = 0; k < 20; ++k) {
        const float zz = 1.5f + 0.05f * k;
        CreateRingMask(kRingModel, kRingModel, 35, 35, zz, model.data());
        ScaleToBackground(kRingModel * kRingModel, model.data());
        // Offsets run below szY - 70 and szX - 70, so a 70-pixel image tries no offset and keeps
        // position 0.
        for (int oy = 0; oy < szY - kRingModel; ++oy)
            for (int ox = 0; ox < szX - kRingModel; ++ox) {
                const double d = ModelDistance(table.data(), model.data(), ox, oy);
                if (d < best) {
                    best = d;
                    posX = ox;
                    posY = oy;
                    z = zz;
                }
            }
    }
    double fineBest = 1e300;
    float fx = 0, fy = 0, fz = z;
    for (int kz = 0; kz < 10; ++kz) {
        const float zz = z - 0.05f + 0.01f * kz;
        for (int ky = 0; ky < 20; ++ky)
            for (int kx = 0; kx < 20; ++kx) {
                const float dx = -1.0f + 0.1f * kx, dy = -1.0f + 0.1f * ky;
                CreateRingMask(kRingModel, kRingModel, 35 + dx, 35 + dy, zz, model.data());
                ScaleToBackground(kRingModel * kRingModel, model.data());
                const double d = ModelDistance(table.data(), model.data(), posX, posY);
                // Here <= lets the last of equal fine costs win, unlike the coarse search where
                // the first wins. Each of the 4000 fine trials rebuilds and rescales the model.
                if (d <= fineBest) {
                    fineBest = d;
                    fx = dx;
                    fy = dy;
                    fz = zz;
                }
            }
    }
    *x = posX - fx;
    *y = posY - fy;
    return fz;
}

}   // namespace pxfit
