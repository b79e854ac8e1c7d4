#include "detection/SpotDetect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "fitting/SpotModel.h"

namespace pxdet {

using pxfit::kMask11;
using pxfit::kMaskCells;
using pxfit::kMaskIndex;
using pxfit::kWin;
using pxfit::kWinCells;

namespace {

// The vector loops come in an AVX2 and a baseline version, chosen at load time; both give the
// same bits (IEEE operations lane by lane, no contraction).
#ifndef PX_NO_TARGET_CLONES
#define PX_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PX_CLONES
#endif

typedef float v8f __attribute__((vector_size(32)));
constexpr int kLanes = 8;
constexpr int kRowPad = 16;   // floats after a row, so the last vector of positions reads in bounds

// Unaligned view of 8 floats for loads.
typedef float v8fu __attribute__((vector_size(32), aligned(4), may_alias));

typedef int v8i __attribute__((vector_size(32)));

// Amplitudes of n positions of one row (n rounded up to whole vectors), with their ring and
// centre means. R[j] is window row j (frame row y - 5 + j), R[j][t + i] the pixel in window
// column i of position t. Sums of whole pixel values below 2^24 are exact in single precision,
// so grouping them by class and by row gives the very sums of Scaling11; divisions and
// subtractions keep its order. Positions whose centre contrast is below 3 get amplitude 0.
// passes[b] tells whether an amplitude of block b (8 positions) reaches `atLeast`.
PX_CLONES void RowAmplitudes(const float* const* R, int n, float atLeast, float* amp, float* ringOut, float* coreOut,
                             std::uint8_t* passes) {
    for (int t = 0; t < n; t += kLanes) {
#define PX_L(j, i) (*reinterpret_cast<const v8fu*>(R[j] + t + (i)))
        const v8f s1 = PX_L(0, 4) + PX_L(0, 5) + PX_L(0, 6) + PX_L(1, 2) + PX_L(1, 3) + PX_L(1, 7) + PX_L(1, 8) +
                       PX_L(2, 1) + PX_L(2, 2) + PX_L(2, 8) + PX_L(2, 9) + PX_L(3, 1) + PX_L(3, 9) + PX_L(4, 0) +
                       PX_L(4, 10) + PX_L(5, 0) + PX_L(5, 10) + PX_L(6, 0) + PX_L(6, 10) + PX_L(7, 1) + PX_L(7, 9) +
                       PX_L(8, 1) + PX_L(8, 2) + PX_L(8, 8) + PX_L(8, 9) + PX_L(9, 2) + PX_L(9, 3) + PX_L(9, 7) +
                       PX_L(9, 8) + PX_L(10, 4) + PX_L(10, 5) + PX_L(10, 6);
        const v8f s4 = PX_L(4, 5) + PX_L(5, 4) + PX_L(5, 5) + PX_L(5, 6) + PX_L(6, 5);
        const v8f s3 = PX_L(3, 4) + PX_L(3, 5) + PX_L(3, 6) + PX_L(4, 3) + PX_L(4, 4) + PX_L(4, 6) + PX_L(4, 7) +
                       PX_L(5, 3) + PX_L(5, 7) + PX_L(6, 3) + PX_L(6, 4) + PX_L(6, 6) + PX_L(6, 7) + PX_L(7, 4) +
                       PX_L(7, 5) + PX_L(7, 6);
#undef PX_L
        const v8f ring = s1 / 32.0f;
        const v8f core = s4 / 5.0f;
        const v8f inner = (s3 + s4) / 21.0f;
        const v8f a = inner - ring;
        const v8f zero = {};
        const v8f r = (core - ring >= 3.0f) ? a : zero;
        std::memcpy(amp + t, &r, sizeof r);
        std::memcpy(ringOut + t, &ring, sizeof ring);
        std::memcpy(coreOut + t, &core, sizeof core);
        const v8i hit = r >= atLeast;
        std::uint64_t lanes[4];
        std::memcpy(lanes, &hit, sizeof lanes);
        passes[t / kLanes] = (lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0;
    }
}

// Window row and column of the 73 mask cells in ascending window index.
struct MaskCells {
    std::uint8_t row[kMaskCells], col[kMaskCells];
};
constexpr MaskCells kCells = [] {
    MaskCells m{};
    for (int n = 0; n < kMaskCells; ++n) {
        m.row[n] = static_cast<std::uint8_t>(kMaskIndex[n] % kWin);
        m.col[n] = static_cast<std::uint8_t>(kMaskIndex[n] / kWin);
    }
    return m;
}();

// Template residuals of the 8 positions t0 .. t0 + 7: per position the sum over the 73 mask cells,
// in ascending window index, of (T - w)^2 with w the scaled window value, or the raw one where the
// centre contrast is below 3 (Scaling11 leaves such a window unchanged). Lane by lane the same
// operations in the same order as one position at a time.
PX_CLONES void BlockResiduals(const float* const* R, int t0, const float* ring, const float* core, const float* T,
                              float* residuals) {
    v8f rg, cr;
    std::memcpy(&rg, ring + t0, sizeof rg);
    std::memcpy(&cr, core + t0, sizeof cr);
    const v8f contrast = cr - rg;
    const v8i scaled = contrast >= 3.0f;
    const v8f scale = 100.0f / contrast;
    v8f res = {};
    for (int n = 0; n < kMaskCells; ++n) {
        const v8f v = *reinterpret_cast<const v8fu*>(R[kCells.row[n]] + t0 + kCells.col[n]);
        const v8f w = scaled ? (v - rg) * scale : v;
        const v8f d = T[kMaskIndex[n]] - w;
        res += d * d;
    }
    std::memcpy(residuals, &res, sizeof res);
}

}   // namespace

int DetectGaussSpots(const WORD* data, int sizeX, int sizeY, int bX, int eX, int bY, int eY, const DetectSettings& s,
                     Detection& out, const WORD* ampFrame, std::uint16_t* curMap) {
    bX = std::max(bX, 0);
    bY = std::max(bY, 0);
    eX = std::min(eX, sizeX);
    eY = std::min(eY, sizeY);
    if (!data || eX - bX < 13 || eY - bY < 13) return -1;

    const float ampThr = static_cast<float>(s.sensThr) * 0.5f;
    const float sensThr = static_cast<float>(s.sensThr);
    float T[kWinCells];
    pxfit::Template11(pxfit::SigmaPx(s.fwhmNm, s.nmPerPixel), T);

    out.pix.clear();
    out.pixelLimitReached = false;
    out.centresFailed = false;
    auto& sc = out.scratch;

    const int W = eX - bX;
    const int stride = W + kRowPad;
    const int x0 = bX + 5, x1 = eX - 6;   // positions x0 .. x1 - 1
    const int y0 = bY + 5, y1 = eY - 6;
    const int nx = x1 - x0;
    const int nxr = (nx + kLanes - 1) / kLanes * kLanes;
    sc.rows.assign(static_cast<std::size_t>(kWin) * stride, 0.0f);
    sc.amp.resize(static_cast<std::size_t>(3 * nxr));
    sc.passes.resize(static_cast<std::size_t>(nxr / kLanes));
    float* amp = sc.amp.data();
    float* ring = amp + nxr;
    float* core = ring + nxr;
    std::uint8_t* passes = sc.passes.data();
    // Block filter: trunc(a) >= thr for thr > 0 exactly when a >= ceil(thr); otherwise every block.
    const float atLeast = ampThr > 0 ? std::ceil(ampThr) : -INFINITY;
    auto slot = [&](int row) { return sc.rows.data() + static_cast<std::size_t>((row - bY) % kWin) * stride; };
    auto load = [&](int row) {
        float* dst = slot(row);
        const WORD* src = data + static_cast<std::size_t>(row) * sizeX + bX;
        for (int k = 0; k < W; ++k) dst[k] = src[k];
    };
    for (int r = bY; r < bY + kWin - 1; ++r) load(r);

    const float* R[kWin];
    bool done = false;
    for (int y = y0; y < y1 && !done; ++y) {
        load(y + 5);
        for (int j = 0; j < kWin; ++j) R[j] = slot(y - 5 + j);
        RowAmplitudes(R, nxr, atLeast, amp, ring, core, passes);
        for (int t0 = 0; t0 < nx && !done; t0 += kLanes) {
            if (!passes[t0 / kLanes]) continue;
            const int tEnd = std::min(t0 + kLanes, nx);
            bool any = false;
            for (int t = t0; t < tEnd; ++t) any = any || std::trunc(amp[t]) >= ampThr;
            if (!any) continue;
            float residuals[kLanes];
            BlockResiduals(R, t0, ring, core, T, residuals);
            for (int t = t0; t < tEnd; ++t) {
                const float amplitude = std::trunc(amp[t]);
                if (amplitude < ampThr) continue;
                const float residual = residuals[t - t0];
                const float delta = std::sqrt(residual / pxfit::kResidualDivisor) * 0.1f;
                if (delta == 0) continue;
                const float Q = amplitude / delta;
                if (Q < sensThr) continue;
                const int x = x0 + t;
                DetectedPixel p;
                p.x = x;
                p.y = y;
                p.num = static_cast<int>(out.pix.size());
                p.cent = data[static_cast<std::size_t>(y) * sizeX + x];
                p.grp = -1;
                p.greenInt = amplitude;
                out.pix.push_back(p);
                if (static_cast<int>(out.pix.size()) == kMaxPixels) {
                    // The scan ends; the limit is reported when a position was left unvisited.
                    out.pixelLimitReached = !(x == x1 - 1 && y == y1 - 1);
                    done = true;
                    break;
                }
            }
        }
    }

    GroupAndCentre(out, ampFrame ? ampFrame : data, sizeX, sizeY, s, curMap);
    return static_cast<int>(out.pix.size());
}

void GroupAndCentre(Detection& out, const WORD* ampFrame, int sizeX, int sizeY, const DetectSettings& s,
                    std::uint16_t* curMap) {
    std::int64_t sum = 0;
    for (const auto& p : out.pix) sum += static_cast<std::int64_t>(p.greenInt);
    out.meanAmplitude = out.pix.empty() ? 0 : static_cast<int>(sum / static_cast<std::int64_t>(out.pix.size()));
    const int groups = out.pix.empty() ? 0 : Grouping(out.pix, s.maxGroups, out.scratch);
    out.centresFailed = !DetectCenters(out.pix, groups, ampFrame, sizeX, sizeY, s, out.spots, curMap, out.scratch);
}

int Grouping(std::span<DetectedPixel> pix, int maxGroups) {
    Detection::Scratch scratch;
    return Grouping(pix, maxGroups, scratch);
}

int Grouping(std::span<DetectedPixel> pix, int maxGroups, Detection::Scratch& sc) {
    const int n = static_cast<int>(pix.size());
    for (auto& p : pix) p.grp = -1;
    if (n == 0 || maxGroups <= 0) return 0;

    // Scan order (y, then x); pixels from the scan already come in it.
    auto& order = sc.order;
    order.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[i] = i;
    auto before = [&](int a, int b) { return pix[a].y != pix[b].y ? pix[a].y < pix[b].y : pix[a].x < pix[b].x; };
    bool sorted = true;
    for (int i = 1; i < n && sorted; ++i) sorted = !before(i, i - 1);
    if (!sorted) std::stable_sort(order.begin(), order.end(), before);

    auto& parent = sc.parent;
    parent.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) parent[i] = i;
    auto find = [&](int a) {
        while (parent[a] != a) {
            parent[a] = parent[parent[a]];
            a = parent[a];
        }
        return a;
    };
    auto unite = [&](int a, int b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (a < b) parent[b] = a;
        else parent[a] = b;
    };

    // One sweep in scan order: each pixel meets its earlier neighbours in its own row (the pixel
    // just before it, which chains runs and equal positions) and in the row above (x - 1 .. x + 1).
    int prevBegin = 0, prevEnd = 0, rowBegin = 0, q = 0;
    for (int k = 0; k < n; ++k) {
        const DetectedPixel& p = pix[order[k]];
        if (k == 0 || pix[order[k - 1]].y != p.y) {
            const bool above = k > 0 && pix[order[k - 1]].y == p.y - 1;
            prevBegin = above ? rowBegin : k;
            prevEnd = k;
            rowBegin = k;
            q = prevBegin;
        } else if (pix[order[k - 1]].x >= p.x - 1) {
            unite(order[k], order[k - 1]);
        }
        while (q < prevEnd && pix[order[q]].x < p.x - 1) ++q;
        for (int r = q; r < prevEnd && pix[order[r]].x <= p.x + 1; ++r) unite(order[k], order[r]);
    }

    // Groups numbered by their lowest pixel index; beyond the limit no group.
    auto& label = sc.label;
    label.assign(static_cast<std::size_t>(n), -1);
    int groups = 0;
    for (int i = 0; i < n; ++i) {
        const int r = find(i);
        if (label[r] == -1) label[r] = groups < maxGroups ? groups++ : -2;
        pix[i].grp = label[r] >= 0 ? label[r] : -1;
    }
    return groups;
}

bool Neib(std::span<DetectedPixel> pix, int num, int x, int y, int spNum) {
    bool taken = false;
    num = std::min(num, static_cast<int>(pix.size()));
    for (int i = 0; i < num; ++i) {
        DetectedPixel& p = pix[i];
        if (p.grp == -1 && std::abs(p.x - x) <= 1 && std::abs(p.y - y) <= 1) {
            p.grp = spNum;
            taken = true;
        }
    }
    return taken;
}

bool DetectCenters(std::span<const DetectedPixel> pix, int numGroups, const WORD* ampFrame, int sizeX, int sizeY,
                   const DetectSettings& s, std::vector<DetectedSpot>& spots, std::uint16_t* curMap,
                   Detection::Scratch& sc) {
    numGroups = std::max(numGroups, 0);
    try {
        sc.sumX.assign(static_cast<std::size_t>(numGroups), 0);
        sc.sumY.assign(static_cast<std::size_t>(numGroups), 0);
        sc.count.assign(static_cast<std::size_t>(numGroups), 0);
        sc.order.resize(static_cast<std::size_t>(numGroups));
        spots.reserve(static_cast<std::size_t>(numGroups));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (curMap) std::fill(curMap, curMap + static_cast<std::size_t>(sizeX) * sizeY, kNoSpot);
    for (const auto& p : pix) {
        if (p.grp < 0 || p.grp >= numGroups) continue;
        sc.sumX[p.grp] += p.x;
        sc.sumY[p.grp] += p.y;
        ++sc.count[p.grp];
    }
    spots.assign(static_cast<std::size_t>(numGroups), DetectedSpot{});
    for (int i = 0; i < numGroups; ++i) {
        DetectedSpot& sp = spots[i];
        sp.num = i;
        sp.engaged = false;
        if (sc.count[i] == 0) continue;
        sp.x = static_cast<int>(sc.sumX[i] / sc.count[i]);
        sp.y = static_cast<int>(sc.sumY[i] / sc.count[i]);
        sp.greenInt = SpotAmplitude(ampFrame, sp.x, sp.y, sizeX, sizeY, s.subtractBkgr, s.noZeroPix);
        if (curMap && sp.x >= 0 && sp.y >= 0 && sp.x < sizeX && sp.y < sizeY)
            curMap[static_cast<std::size_t>(sp.y) * sizeX + sp.x] = static_cast<std::uint16_t>(i);
    }

    // Nearest other spot: the minimum of whole squared distances (exact, so any search order
    // gives it); spots sorted by x, scanned outward until dx^2 alone reaches the best.
    auto& byX = sc.order;
    for (int i = 0; i < numGroups; ++i) byX[i] = i;
    std::sort(byX.begin(), byX.end(),
              [&](int a, int b) { return spots[a].x != spots[b].x ? spots[a].x < spots[b].x : a < b; });
    for (int k = 0; k < numGroups; ++k) {
        const DetectedSpot& a = spots[byX[k]];
        std::int64_t best = kLoneDist2;
        auto visit = [&](int m) {
            const DetectedSpot& b = spots[byX[m]];
            const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
            if (dx * dx >= best) return false;
            best = std::min(best, dx * dx + dy * dy);
            return true;
        };
        for (int m = k + 1; m < numGroups && visit(m); ++m) {}
        for (int m = k - 1; m >= 0 && visit(m); --m) {}
        spots[byX[k]].dist = static_cast<float>(std::sqrt(static_cast<double>(best)) * s.nmPerPixel * 0.001);
    }
    return true;
}

float SpotAmplitude(const WORD* buf, int cX, int cY, int sizeX, int sizeY, bool removeBkgr, bool noZeroPix) {
    if (!buf || cX < 5 || cY < 5 || cX + 5 >= sizeX || cY + 5 >= sizeY) return 0;
    float ring = 0, core = 0;
    int zeros = 0;
    for (int i = 0; i < kWin; ++i)
        for (int j = 0; j < kWin; ++j) {
            const int c = kMask11[i][j];
            const WORD v = buf[static_cast<std::size_t>(cY - 5 + j) * sizeX + (cX - 5 + i)];
            if (c == 1) ring += v;
            if (c >= 3) {
                core += v;
                if (v == 0) ++zeros;
            }
        }
    if (noZeroPix) {
        const int n = 21 - zeros;
        return n == 0 ? 0.0f : core / static_cast<float>(n);
    }
    float r = core / 21.0f;
    if (removeBkgr) {
        r -= ring / 32.0f;
        if (r < 0) r = 0;
    }
    return r;
}

float BoxMean5(const WORD* frame, int w, int h, int x, int y) {
    int sum = 0;
    for (int j = y - 2; j <= y + 2; ++j)
        for (int i = x - 2; i <= x + 2; ++i)
            if (i >= 0 && i < w && j >= 0 && j < h) sum += frame[static_cast<std::size_t>(j) * w + i];
    return static_cast<float>(sum * 0.04);
}

std::string DetectionStatus(int numOFspots, int detectPixs, int meanAmplitude, int numOfClosed, bool spotMap,
                            int spotsInMap) {
    std::string t = std::to_string(numOFspots) + " objects (" + std::to_string(detectPixs) + " pixels, " +
                    std::to_string(meanAmplitude) + " cnts/pix), " + std::to_string(numOfClosed) + " completed tracks";
    if (spotMap) t += ", (" + std::to_string(spotsInMap) + " Spots in Map)";
    return t;
}

}   // namespace pxdet
