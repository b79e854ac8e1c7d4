// Spot detection on small frames built in the test, and the optimised scan against a plain
// pixel-by-pixel reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "detection/Filaments.h"
#include "detection/SpotDetect.h"
#include "fitting/SpotModel.h"
#include "synth/PxvSynth.h"

using namespace pxdet;

namespace {

using Frame = std::vector<WORD>;

// Centre and height of one Gaussian spot for SpotFrame and DenseField.
struct Gauss {
    double x, y, peak;   // pixels, counts above background
};

// Background plus Gaussian spots of width sigmaPx, rounded to whole counts.
Frame SpotFrame(int w, int h, double background, const std::vector<Gauss>& spots, double sigmaPx) {
    Frame f(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = background;
            for (const auto& s : spots)
                v += s.peak * std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / (2 * sigmaPx * sigmaPx));
            // Rounded and clamped to 0 to 65535 so that sums of bright spots cannot wrap the
            // 16-bit pixel.
            f[static_cast<std::size_t>(y) * w + x] = static_cast<WORD>(std::clamp(std::round(v), 0.0, 65535.0));
        }
    return f;
}

// Width in pixels from FWHM = 2.355 σ. For example, 250 nm at 100 nm per pixel gives σ ≈ 1.06 px,
// the value DenseField builds in.
double SigmaOf(const DetectSettings& s) { return s.fwhmNm / (2.355 * s.nmPerPixel); }

// ---- Reference: the detection written pixel by pixel from its description --------------------

float RefScaling11(float* w) {
    // Cell (i, j) is w[11·i + j]. The ring is class 1 (32 cells), the core class 4 (5 cells), and
    // the inner part classes 3 and 4 (21 cells), the counts MaskClassesAndIndexOrder checks.
    float ring = 0, core = 0, inner = 0;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            const int c = pxfit::kMask11[i][j];
            if (c == 1) ring += w[11 * i + j];
            if (c == 4) core += w[11 * i + j];
            if (c == 3 || c == 4) inner += w[11 * i + j];
        }
    ring /= 32;
    core /= 5;
    inner /= 21;
    // A contrast below 3 returns 0 and leaves the window as it was. At exactly 3 the window is
    // scaled.
    if (core - ring < 3) return 0;
    // Rescales so the ring mean becomes 0 and the core mean 100. With ring 100 and core 103, each
    // count above the ring is worth 100 / 3.
    for (int k = 0; k < 121; ++k) w[k] = (w[k] - ring) * (100 / (core - ring));
    // The amplitude is the inner mean less the ring, 2115 / 21 - 100 ≈ 0.71 for that window.
    return inner - ring;
}

float RefSpotAmplitude(const Frame& buf, int cX, int cY, int sizeX, bool removeBkgr, bool noZeroPix) {
    float ring = 0, core = 0;
    int zeros = 0;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            const int c = pxfit::kMask11[i][j];
            // i runs along x and j along y, the same layout RefCandidate copies.
            const float v = buf[(cY - 5 + j) * sizeX + cX - 5 + i];
            if (c == 1) ring += v;
            // Classes 3 and 4 form the 21-cell core. Zero cells are counted for the noZeroPix
            // mean.
            if (c >= 3) core += v, zeros += v == 0;
        }
    // noZeroPix averages the core over its non-zero cells without removing background. It gives 0
    // when all 21 cells are zero.
    if (noZeroPix) return 21 - zeros == 0 ? 0.0f : core / (21 - zeros);
    float r = core / 21;
    // Background removal subtracts the ring mean and clamps the result at 0.
    if (removeBkgr) r = std::max(r - ring / 32, 0.0f);
    return r;
}

// Reference result: accepted pixels in scan order, spots, the integer mean amplitude, and whether
// the pixel limit stopped the scan.
struct RefDetection {
    std::vector<DetectedPixel> pix;
    std::vector<DetectedSpot> spots;
    int mean = 0;
    bool limit = false;
};

void RefTemplate(const DetectSettings& s, float gauss[11][11]) {
    // The template peaks at 100 on cell (5, 5) and falls off with the spot's σ. A σ of 0 or one
    // that is not finite gives an all-zero template.
    const float sigma = static_cast<float>(s.fwhmNm / (2.355 * s.nmPerPixel));
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
            gauss[i][j] = (sigma == 0 || !std::isfinite(sigma))
                              ? 0.0f
                              : static_cast<float>(100 * std::exp(-((i - 5.0) * (i - 5.0) + (j - 5.0) * (j - 5.0)) /
                                                                  (2.0 * sigma * sigma)));
}

// One position of the scan: its amplitude and Q; true when the pixel is accepted.
bool RefCandidate(const Frame& data, int sizeX, int x, int y, const DetectSettings& s, const float gauss[11][11],
                  float& amplitude, float& Q) {
    float w[121];
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) w[11 * i + j] = data[(y - 5 + j) * sizeX + x - 5 + i];
    // The amplitude is truncated toward zero to a whole number before it is compared with the
    // template fit.
    amplitude = static_cast<float>(static_cast<int>(RefScaling11(w)));
    // The residual compares the template with the scaled window only over the cells of classes 1
    // to 4, leaving class 0 out.
    float residual = 0;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
            if (pxfit::kMask11[i][j] != 0) {
                const float d = gauss[i][j] - w[11 * i + j];
                residual += d * d;
            }
    const float delta = std::sqrt(residual / 89) * 0.1f;
    // A perfect fit, delta 0, gives Q 0 and is rejected below.
    Q = delta == 0 ? 0 : amplitude / delta;
    // Three tests in order: amplitude at least half of sensThr, delta not zero, then Q at least
    // sensThr. With sensThr 0 a window that Scaling11 left unscaled, amplitude 0, still passes the
    // first test.
    if (amplitude < s.sensThr * 0.5f) return false;
    if (delta == 0) return false;
    return Q >= s.sensThr;
}

// Grouping: each group grown from the lowest ungrouped pixel over every pixel within one pixel
// in x and y, until it stops growing.
int RefGrouping(std::vector<DetectedPixel>& pix, int maxGroups) {
    const int n = static_cast<int>(pix.size());
    // Every pixel starts ungrouped at -1. The map lists all indices at each position, so duplicate
    // positions join the same group.
    for (auto& p : pix) p.grp = -1;
    std::map<std::pair<int, int>, std::vector<int>> at;
    for (int i = 0; i < n; ++i) at[{pix[i].x, pix[i].y}].push_back(i);
    int groups = 0;
    for (int first = 0; first < n; ++first) {
        if (pix[first].grp != -1) continue;
        // Once maxGroups groups exist no new group is started, and every pixel not yet grouped
        // keeps -1.
        if (groups >= maxGroups) break;
        const int g = groups++;
        std::vector<int> todo{first};
        pix[first].grp = g;
        // Depth-first growth with an explicit stack. Each pixel taken pulls in every ungrouped
        // pixel of its 3 × 3 neighbourhood, its own position included.
        while (!todo.empty()) {
            const int i = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    auto it = at.find({pix[i].x + dx, pix[i].y + dy});
                    if (it == at.end()) continue;
                    for (int k : it->second)
                        if (pix[k].grp == -1) pix[k].grp = g, todo.push_back(k);
                }
        }
    }
    return groups;
}

RefDetection RefDetect(const Frame& data, int sizeX, int sizeY, const DetectSettings& s) {
    RefDetection r;
    float gauss[11][11];
    RefTemplate(s, gauss);
    // Window centres run over x = 5 to sizeX - 7 and y = 5 to sizeY - 7, which is 5 to 53 for a
    // width of 60.
    for (int y = 5; y < sizeY - 6 && !r.limit; ++y)
        for (int x = 5; x < sizeX - 6; ++x) {
            // The limit is checked before each position, so the scan keeps exactly 50000 pixels
            // and sets the flag only when another position remains.
            if (r.pix.size() == 50000) {
                r.limit = true;
                break;
            }
            float amplitude = 0, Q = 0;
            if (!RefCandidate(data, sizeX, x, y, s, gauss, amplitude, Q)) continue;
            DetectedPixel p;
            // num is the index in scan order, and cent is the raw count at the centre.
            p.x = x, p.y = y, p.num = static_cast<int>(r.pix.size()), p.cent = data[y * sizeX + x],
            p.greenInt = amplitude;
            r.pix.push_back(p);
        }
    long long sum = 0;
    for (const auto& p : r.pix) sum += static_cast<long long>(p.greenInt);
    // Integer mean of the truncated amplitudes, or 0 when nothing was accepted.
    r.mean = r.pix.empty() ? 0 : static_cast<int>(sum / static_cast<long long>(r.pix.size()));

    auto& pix = r.pix;
    // Pixels the group limit leaves at -1 take part in no centre.
    const int groups = RefGrouping(pix, s.maxGroups);
    std::vector<long long> sx(groups), sy(groups), cnt(groups);
    for (const auto& p : pix)
        if (p.grp >= 0) sx[p.grp] += p.x, sy[p.grp] += p.y, ++cnt[p.grp];
    r.spots.resize(groups);
    for (int i = 0; i < groups; ++i) {
        auto& sp = r.spots[i];
        sp.num = i;
        // Centres are integer-divided mean positions. Each group holds at least its first pixel,
        // so cnt is never 0.
        sp.x = static_cast<int>(sx[i] / cnt[i]);
        sp.y = static_cast<int>(sy[i] / cnt[i]);
        // Spot amplitudes are read from the same frame at each centre, using the settings'
        // background and zero-pixel rules.
        sp.greenInt = RefSpotAmplitude(data, sp.x, sp.y, sizeX, s.subtractBkgr, s.noZeroPix);
    }
    for (int i = 0; i < groups; ++i) {
        // With a single spot the start value stays: 10000 pixels, which is 1000 µm at 100 nm per
        // pixel, as OneSpotGivesOneGroupAroundItsCentre expects.
        long long best = 100000000;
        for (int k = 0; k < groups; ++k)
            if (k != i) {
                const long long dx = r.spots[k].x - r.spots[i].x, dy = r.spots[k].y - r.spots[i].y;
                best = std::min(best, dx * dx + dy * dy);
            }
        // The nearest other centre in pixels times nmPerPixel × 0.001, so the distance is in
        // micrometres.
        r.spots[i].dist = static_cast<float>(std::sqrt(static_cast<double>(best)) * s.nmPerPixel * 0.001);
    }
    return r;
}

void ExpectSameAsReference(const Frame& f, int w, int h, const DetectSettings& s, const char* what) {
    // Floats are compared by bit pattern, so any rounding difference between the two scans fails
    // the test.
    SCOPED_TRACE(what);
    Detection d;
    // Filled with 7 so that a cell the scan fails to reset shows up. The data frame also serves as
    // the amplitude frame.
    std::vector<std::uint16_t> curMap(f.size(), 7);
    const int n = DetectGaussSpots(f.data(), w, h, 0, w, 0, h, s, d, f.data(), curMap.data());
    const RefDetection r = RefDetect(f, w, h, s);
    ASSERT_EQ(n, static_cast<int>(r.pix.size()));
    ASSERT_EQ(d.pix.size(), r.pix.size());
    for (std::size_t i = 0; i < r.pix.size(); ++i) {
        const auto &a = d.pix[i], &b = r.pix[i];
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.num == b.num && a.cent == b.cent && a.grp == b.grp &&
                    std::bit_cast<std::uint32_t>(a.greenInt) == std::bit_cast<std::uint32_t>(b.greenInt))
            << "pixel " << i << " at " << b.x << "," << b.y;
    }
    EXPECT_EQ(d.meanAmplitude, r.mean);
    EXPECT_EQ(d.pixelLimitReached, r.limit);
    ASSERT_EQ(d.spots.size(), r.spots.size());
    for (std::size_t i = 0; i < r.spots.size(); ++i) {
        const auto &a = d.spots[i], &b = r.spots[i];
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.num == b.num && !a.engaged &&
                    std::bit_cast<std::uint32_t>(a.greenInt) == std::bit_cast<std::uint32_t>(b.greenInt) &&
                    std::bit_cast<std::uint32_t>(a.dist) == std::bit_cast<std::uint32_t>(b.dist))
            << "spot " << i;
    }
    std::size_t marked = 0;
    for (std::size_t k = 0; k < curMap.size(); ++k)
        if (curMap[k] != kNoSpot) {
            ++marked;
            const auto& sp = d.spots.at(curMap[k]);
            EXPECT_EQ(static_cast<std::size_t>(sp.x + sp.y * w), k);
        }
    std::vector<std::size_t> centres;
    for (const auto& sp : d.spots) centres.push_back(static_cast<std::size_t>(sp.x + sp.y * w));
    std::sort(centres.begin(), centres.end());
    // Spots sharing a centre mark a single cell, so the marked cells equal the distinct centres.
    EXPECT_EQ(marked, static_cast<std::size_t>(std::unique(centres.begin(), centres.end()) - centres.begin()));
}

Frame Generated(int w, int h, int spots, double fwhmNm, double peak, double background, unsigned seed) {
    pxvsynth::Options o;
    o.width = w;
    o.height = h;
    o.frames = 1;
    o.spots = spots;
    o.fwhmNm = fwhmNm;
    o.peakCounts = peak;
    o.backgroundCounts = background;
    o.seed = seed;
    // One synthetic frame from the generator, the same for the same seed.
    return pxvsynth::Generate(o).frames[0].pixels;
}

// A field of spots every `spacing` pixels with noise; bright ones close together reach the pixel limit.
Frame DenseField(int w, int h, unsigned seed, double noiseSd = 8, int spacing = 4, double peak = 400) {
    std::vector<Gauss> g;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    // A grid from (2, 2) every `spacing` pixels, each centre moved by up to half a pixel.
    for (int y = 2; y < h; y += spacing)
        for (int x = 2; x < w; x += spacing) g.push_back({x + jitter(rng), y + jitter(rng), peak});
    // Spots only affect pixels within 6 pixels: build the frame tile by tile.
    Frame f(static_cast<std::size_t>(w) * h, 100);
    // 2σ² for σ = 1.06, the default width in pixels.
    const double s2 = 2 * 1.06 * 1.06;
    for (const auto& s : g)
        for (int y = std::max(0, int(s.y) - 6); y < std::min(h, int(s.y) + 7); ++y)
            for (int x = std::max(0, int(s.x) - 6); x < std::min(w, int(s.x) + 7); ++x)
                f[y * w + x] = static_cast<WORD>(std::min(
                    65535.0, f[y * w + x] +
                                 std::round(s.peak * std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / s2))));
    std::normal_distribution<double> noise(0, noiseSd);
    // Noise is added after the spots and clamped to the 16-bit range.
    for (auto& v : f) v = static_cast<WORD>(std::clamp(v + std::round(noise(rng)), 0.0, 65535.0));
    return f;
}

}   // namespace

// ---- Spot model -----------------------------------------------------------------------------------

TEST(SpotModel, MaskClassesAndIndexOrder) {
    // The five classes cover all 121 cells: 48 + 32 + 20 + 16 + 5.
    int count[5] = {};
    for (auto& row : pxfit::kMask11)
        for (int c : row) ++count[c];
    EXPECT_EQ(count[0], 48);
    EXPECT_EQ(count[1], 32);
    EXPECT_EQ(count[2], 20);
    EXPECT_EQ(count[3], 16);
    EXPECT_EQ(count[4], 5);
    EXPECT_TRUE(std::is_sorted(pxfit::kMaskIndex.begin(), pxfit::kMaskIndex.end()));
    EXPECT_EQ(kMask19.min19, 256.0f);
    EXPECT_EQ(kMask19.max19, 29.0f);
}

TEST(SpotModel, Scaling11AtContrastThreeScalesAndBelowLeavesTheWindow) {
    // 103 gives contrast 3, the lowest that scales. 102.9 falls below it and must leave the window
    // unchanged.
    for (float centre : {103.0f, 102.9f}) {
        float w[121];
        for (int k = 0; k < 121; ++k) w[k] = pxfit::kMask11[k / 11][k % 11] == 4 ? centre : 100.0f;
        float before[121];
        std::memcpy(before, w, sizeof w);
        const float a = pxfit::Scaling11(w);
        if (centre == 103.0f) {
            EXPECT_EQ(a, 2115.0f / 21.0f - 100.0f);   // inner mean less the ring
            // The centre cell is core, so (103 - 100) · 100 / 3 = 100. w[0], at 100 counts like
            // the ring, becomes 0.
            EXPECT_FLOAT_EQ(w[60], 100.0f);           // centre cell
            EXPECT_EQ(w[0], 0.0f);
        } else {
            EXPECT_EQ(a, 0.0f);
            EXPECT_EQ(std::memcmp(before, w, sizeof w), 0);
        }
    }
}

TEST(SpotModel, TemplatePeakAndUnusableWidths) {
    float T[121];
    // SigmaPx(250, 100) ≈ 1.06. The centre cell holds the peak 100, and its neighbour one pixel
    // away follows exp(-1 / 2σ²).
    pxfit::Template11(pxfit::SigmaPx(250, 100), T);
    EXPECT_EQ(T[60], 100.0f);
    EXPECT_FLOAT_EQ(
        T[61], static_cast<float>(100 * std::exp(-1 / (2.0 * pxfit::SigmaPx(250, 100) * pxfit::SigmaPx(250, 100)))));
    for (double nm : {std::nan(""), 0.0}) {   // sigma NaN or infinite
        pxfit::Template11(pxfit::SigmaPx(250, nm), T);
        EXPECT_TRUE(std::all_of(T, T + 121, [](float v) { return v == 0; }));
    }
    // A σ of exactly 0 also gives the zero template.
    pxfit::Template11(0.0f, T);
    EXPECT_TRUE(std::all_of(T, T + 121, [](float v) { return v == 0; }));
}

// ---- Detection on small frames --------------------------------------------------------------------

TEST(Detection, FlatFrameGivesNothingInBothScans) {
    // A flat frame has no contrast, so no window scales and nothing is accepted.
    const Frame f(64 * 48, 500);
    DetectSettings s;
    Detection d;
    // curMap starts at 1 everywhere. With no spots the scan resets every cell to kNoSpot.
    std::vector<std::uint16_t> curMap(f.size(), 1);
    EXPECT_EQ(DetectGaussSpots(f.data(), 64, 48, 0, 64, 0, 48, s, d, f.data(), curMap.data()), 0);
    EXPECT_TRUE(d.pix.empty());
    EXPECT_TRUE(d.spots.empty());
    EXPECT_EQ(d.meanAmplitude, 0);
    EXPECT_FALSE(d.pixelLimitReached);
    EXPECT_TRUE(std::all_of(curMap.begin(), curMap.end(), [](auto v) { return v == kNoSpot; }));
    // The status text gives objects, pixels, mean counts per pixel and completed tracks. The spot
    // count in the map is added only when that flag is set.
    EXPECT_EQ(DetectionStatus(0, 0, d.meanAmplitude, 0, false, 0),
              "0 objects (0 pixels, 0 cnts/pix), 0 completed tracks");
    EXPECT_EQ(DetectionStatus(3, 12, 40, 7, true, 250),
              "3 objects (12 pixels, 40 cnts/pix), 7 completed tracks, (250 Spots in Map)");

    ActinMasks masks;
    ASSERT_TRUE(FillActinMasks(s.fwhmNm, s.nmPerPixel, masks));
    Frame shown = f;
    // The filament scan of the same frame also finds nothing.
    EXPECT_EQ(
        DetectFilaments(shown.data(), 64, 48, 0, 64, 0, 48, s, masks, shown.data(), d, shown.data(), curMap.data()), 0);
    EXPECT_TRUE(d.pix.empty());
    EXPECT_TRUE(d.spots.empty());
}

TEST(Detection, OneSpotGivesOneGroupAroundItsCentre) {
    DetectSettings s;   // 250 nm at 100 nm per pixel
    // Checked at two scales, so the distance of a lone spot follows nmPerPixel: 1000 µm at 100 nm,
    // 800 µm at 80 nm.
    for (double nm : {100.0, 80.0}) {
        s.nmPerPixel = nm;
        // A spot between pixels at (30.3, 21.6), whose accepted pixels lie within 3 of (30, 22).
        const Frame f = SpotFrame(60, 50, 100, {{30.3, 21.6, 800}}, SigmaOf(s));
        Detection d;
        std::vector<std::uint16_t> curMap(f.size());
        const int n = DetectGaussSpots(f.data(), 60, 50, 0, 60, 0, 50, s, d, f.data(), curMap.data());
        ASSERT_GT(n, 0);
        ASSERT_EQ(d.spots.size(), 1u);
        long sx = 0, sy = 0;
        for (const auto& p : d.pix) {
            EXPECT_EQ(p.grp, 0);
            EXPECT_LE(std::abs(p.x - 30), 3);
            EXPECT_LE(std::abs(p.y - 22), 3);
            EXPECT_EQ(p.cent, f[p.y * 60 + p.x]);
            // Pixel amplitudes are whole numbers, since the scan truncates them.
            EXPECT_EQ(p.greenInt, std::trunc(p.greenInt));
            EXPECT_GE(p.greenInt, 5.0f);
            sx += p.x, sy += p.y;
        }
        const auto& sp = d.spots[0];
        // The spot centre is the truncated mean of its pixels' positions.
        EXPECT_EQ(sp.x, sx / n);
        EXPECT_EQ(sp.y, sy / n);
        // The map cell at the centre holds spot index 0.
        EXPECT_EQ(curMap[sp.x + sp.y * 60], 0);
        EXPECT_FLOAT_EQ(sp.dist, static_cast<float>(10000 * nm * 0.001));
        EXPECT_FLOAT_EQ(sp.greenInt, SpotAmplitude(f.data(), sp.x, sp.y, 60, 50, true, false));
        EXPECT_GT(sp.greenInt, 200.0f);
    }
}

TEST(Detection, TwoSpotsGiveTheirDistanceInMicrons) {
    DetectSettings s;
    // Spots at (20, 20) and (50, 24) are 30 by 4 pixels apart: √916 ≈ 30.27 px, or 3.027 µm at 100
    // nm per pixel.
    const Frame f = SpotFrame(80, 40, 100, {{20, 20, 900}, {50, 24, 900}}, SigmaOf(s));
    Detection d;
    DetectGaussSpots(f.data(), 80, 40, 0, 80, 0, 40, s, d);
    ASSERT_EQ(d.spots.size(), 2u);
    EXPECT_EQ(d.spots[0].x, 20);
    EXPECT_EQ(d.spots[1].x, 50);
    EXPECT_FLOAT_EQ(d.spots[0].dist, static_cast<float>(std::sqrt(30.0 * 30 + 4 * 4) * 0.1));
    // Each spot is the other's nearest, so both get the same distance.
    EXPECT_EQ(d.spots[0].dist, d.spots[1].dist);
}

TEST(Detection, CandidateColumnsAndRowsOfTheRegion) {
    // Region x in [20, 60), y in [10, 50) of an 80 x 60 frame: candidates x = 25 .. 53, y = 15 .. 43.
    DetectSettings s;
    // Each spot sits one position outside the candidate range on its side, so the extremes found
    // are the range's bounds.
    const Frame f = SpotFrame(80, 60, 100, {{24, 30, 900}, {54, 30, 900}, {40, 14, 900}, {40, 44, 900}}, SigmaOf(s));
    Detection d;
    ASSERT_GT(DetectGaussSpots(f.data(), 80, 60, 20, 60, 10, 50, s, d), 0);
    int minX = 1000, maxX = 0, minY = 1000, maxY = 0;
    for (const auto& p : d.pix)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    EXPECT_EQ(minX, 25);   // bX + 4 = 24, the spot's own centre, is never a candidate
    EXPECT_EQ(maxX, 53);   // eX - 7
    EXPECT_EQ(minY, 15);
    EXPECT_EQ(maxY, 43);
    // The whole frame finds the four centres themselves.
    DetectGaussSpots(f.data(), 80, 60, 0, 80, 0, 60, s, d);
    auto has = [&](int x, int y) {
        return std::any_of(d.pix.begin(), d.pix.end(), [&](const auto& p) { return p.x == x && p.y == y; });
    };
    // Over the whole frame the four centres lie inside the range and each is accepted.
    EXPECT_TRUE(has(24, 30) && has(54, 30) && has(40, 14) && has(40, 44));
}

TEST(Detection, RegionTooSmallReturnsMinusOneAndKeepsTheTables) {
    DetectSettings s;
    const Frame f = SpotFrame(100, 100, 100, {{50, 50, 900}}, SigmaOf(s));
    Detection d;
    ASSERT_GT(DetectGaussSpots(f.data(), 100, 100, 0, 100, 0, 100, s, d), 0);
    const auto pix = d.pix.size();
    const auto spots = d.spots.size();
    // A 12-column region, or a frame 12 pixels wide, is too small. The call returns -1 without
    // touching the tables from the earlier scan.
    EXPECT_EQ(DetectGaussSpots(f.data(), 100, 100, 0, 12, 0, 100, s, d), -1);
    EXPECT_EQ(DetectGaussSpots(f.data(), 12, 100, 0, 12, 0, 100, s, d), -1);
    EXPECT_EQ(DetectGaussSpots(f.data(), 100, 100, 40, 100, 90, 102, s, d), -1);   // clipped to 10 rows
    EXPECT_EQ(d.pix.size(), pix);
    EXPECT_EQ(d.spots.size(), spots);
    ActinMasks masks;
    FillActinMasks(s.fwhmNm, s.nmPerPixel, masks);
    // The filament scan refuses a 22-column region the same way.
    EXPECT_EQ(DetectFilaments(f.data(), 100, 100, 0, 22, 0, 100, s, masks, nullptr, d), -1);
    EXPECT_EQ(d.pix.size(), pix);
    EXPECT_STREQ(kMsgAreaTooSmall, "Area is too small");
}

// With sensThr 10 the amplitude threshold is 5 counts per pixel: a window of amplitude 5 whose Q
// passes 11 is a candidate at sensThr 10 and not at 11 (threshold 5.5).
TEST(Detection, AmplitudeThresholdIsHalfTheQThreshold) {
    DetectSettings s;
    // A 400 nm FWHM widens the template to σ ≈ 1.70 px.
    s.fwhmNm = 400;
    float gauss[11][11];
    RefTemplate(s, gauss);
    float core = 0;   // template mean over the centre cross
    for (int k = 0; k < 121; ++k)
        if (pxfit::kMask11[k / 11][k % 11] == 4) core += gauss[k / 11][k % 11] / 5;
    bool seen = false;
    // k is stepped by 0.0005 until the rounded frame yields an amplitude of exactly 5 with Q at
    // least 11.
    for (double k = 0.03; k < 0.2 && !seen; k += 0.0005) {
        // 13 x 13 frame: the template with its centre cross raised to a mean of 100, times k, on 1000.
        Frame f(13 * 13, 1000);
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j)
                f[(1 + j) * 13 + 1 + i] = static_cast<WORD>(
                    std::round(1000 + k * (gauss[i][j] + (pxfit::kMask11[i][j] == 4 ? 100 - core : 0))));
        float amplitude = 0, Q = 0;
        RefCandidate(f, 13, 6, 6, s, gauss, amplitude, Q);
        if (amplitude != 5 || Q < 11) continue;
        seen = true;
        auto found = [&](int sensThr) {
            s.sensThr = sensThr;
            Detection d;
            DetectGaussSpots(f.data(), 13, 13, 0, 13, 0, 13, s, d);
            return std::any_of(d.pix.begin(), d.pix.end(), [](const auto& p) { return p.x == 6 && p.y == 6; });
        };
        // At sensThr 10, an amplitude of 5 meets the threshold of 5 and Q passes 10. At 11, Q
        // still passes but 5 < 5.5.
        EXPECT_TRUE(found(10));
        EXPECT_FALSE(found(11));
    }
    // Without a frame found by the search, the test would check nothing.
    EXPECT_TRUE(seen);
}

TEST(Detection, SpotAmplitudeBackgroundAndZeroPixels) {
    // Ring 40, class 2 999 (never read), core 100 with `zeros` zero cells.
    auto frame = [](int zeros, int core, int ring) {
        // A 21 × 21 frame with the window at offset 5, centred on (10, 10). Cells outside the
        // window hold 7.
        Frame f(21 * 21, 7);
        int z = 0;
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j) {
                const int c = pxfit::kMask11[i][j];
                WORD v = 7;
                if (c == 1) v = static_cast<WORD>(ring);
                if (c == 2) v = 999;
                // The first `zeros` core cells in window order are set to 0.
                if (c >= 3) v = static_cast<WORD>(z++ < zeros ? 0 : core);
                f[(5 + j) * 21 + 5 + i] = v;
            }
        return f;
    };
    struct Case {
        int zeros, core, ring;
        bool removeBkgr, noZeroPix;
        float expected;
    } cases[] = {
        {0, 100, 40, true, false, 100.0f - 40.0f},
        {0, 100, 40, false, false, 100.0f},
        {0, 30, 40, true, false, 0.0f},   // background above the core: clamped
        {0, 30, 40, false, false, 30.0f},
        {6, 100, 40, true, true, 100.0f},   // mean of the 15 non-zero core pixels, no background
        {6, 100, 40, true, false, 1500.0f / 21 - 40.0f},
        {21, 100, 40, true, true, 0.0f},   // all zero
    };
    for (const auto& c : cases) {
        const Frame f = frame(c.zeros, c.core, c.ring);
        // With 6 zeros, 15 non-zero cells of 100 remain. noZeroPix gives 1500 / 15 = 100, while
        // the plain mean with background is 1500 / 21 - 40 ≈ 31.4.
        EXPECT_FLOAT_EQ(SpotAmplitude(f.data(), 10, 10, 21, 21, c.removeBkgr, c.noZeroPix), c.expected)
            << c.zeros << " " << c.core << " " << c.removeBkgr << c.noZeroPix;
    }
    const Frame f = frame(0, 100, 40);
    // A centre at x 4 needs column -1, and a centre at y 16 needs row 21 of a 21-row frame.
    EXPECT_EQ(SpotAmplitude(f.data(), 4, 10, 21, 21, true, false), 0.0f);   // window would leave the frame
    EXPECT_EQ(SpotAmplitude(f.data(), 10, 16, 21, 21, true, false), 0.0f);
}

TEST(Detection, BoxMean5CountsPixelsOutsideTheFrameAsZero) {
    const int w = 6, h = 5;
    Frame f(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f[y * w + x] = static_cast<WORD>(1 + x + 10 * y);
    // Around (2, 2) all 25 pixels; at the corners 9, at (5, 2) 15; far outside none.
    const struct {
        int x, y;
        int sum;
    } cases[] = {{2, 2, 25 * 23}, {0, 0, 9 * 12}, {5, 4, 9 * 35}, {5, 2, 15 * 25}, {-3, 2, 0}, {2, 7, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(BoxMean5(f.data(), w, h, c.x, c.y), static_cast<float>(c.sum) / 25.0f) << c.x << " " << c.y;
}

TEST(Detection, NoZeroPixAveragesTheSpotsCoreOverItsNonZeroPixels) {
    DetectSettings s;
    s.noZeroPix = true;
    const Frame f = SpotFrame(40, 40, 20, {{20, 20, 900}}, SigmaOf(s));
    Frame amp = f;   // the amplitude frame with three zeros in the spot's core
    // Three core cells of the amplitude frame are zeroed, while detection still runs on f.
    amp[20 * 40 + 20] = amp[19 * 40 + 20] = amp[21 * 40 + 21] = 0;
    Detection d;
    DetectGaussSpots(f.data(), 40, 40, 0, 40, 0, 40, s, d, amp.data());
    ASSERT_EQ(d.spots.size(), 1u);
    const auto& sp = d.spots[0];
    ASSERT_EQ(sp.x, 20);
    ASSERT_EQ(sp.y, 20);
    float core = 0;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
            if (pxfit::kMask11[i][j] >= 3) core += amp[(15 + j) * 40 + 15 + i];
    // 21 core cells less the 3 zeros, so the core sum is divided by 18.
    EXPECT_FLOAT_EQ(sp.greenInt, core / 18);
}

TEST(Detection, PixelLimitStopsTheScanOnceAndGroupsWhatWasFound) {
    // Spots every 7 pixels with a peak of 2000 give enough accepted pixels to hit the limit inside
    // the frame.
    const Frame f = DenseField(512, 512, 3, 8, 7, 2000);
    DetectSettings s;
    Detection d;
    std::vector<std::uint16_t> curMap(f.size());
    const int n = DetectGaussSpots(f.data(), 512, 512, 0, 512, 0, 512, s, d, f.data(), curMap.data());
    EXPECT_EQ(n, kMaxPixels);
    EXPECT_TRUE(d.pixelLimitReached);
    EXPECT_GT(d.pix.back().y, 100);
    EXPECT_LT(d.pix.back().y, 490);   // stopped before the end of the frame
    ASSERT_FALSE(d.spots.empty());
    // The group limit is not reached here, so every pixel found before the stop belongs to a spot.
    EXPECT_TRUE(std::all_of(d.pix.begin(), d.pix.end(), [](const auto& p) { return p.grp >= 0; }));
    ExpectSameAsReference(f, 512, 512, s, "dense field at the limit");
}

TEST(Detection, NonFiniteScaleAcceptsNoFlatWindow) {
    DetectSettings s;
    Frame f(50 * 50, 100);
    // Every seventh pixel is raised by 12, giving weak contrast everywhere.
    for (int k = 0; k < 50 * 50; k += 7) f[k] = 112;   // weak structure everywhere
    // NaN and 0 for nmPerPixel make σ not finite, and infinity makes it 0. Each gives the all-zero
    // template.
    for (double nm : {std::nan(""), double(INFINITY), 0.0}) {
        s.nmPerPixel = nm;
        Detection d;
        DetectGaussSpots(f.data(), 50, 50, 0, 50, 0, 50, s, d);
        EXPECT_LT(d.pix.size(), 50u) << nm;
        ExpectSameAsReference(f, 50, 50, s, "non-finite scale");
    }
}

// ---- Grouping -------------------------------------------------------------------------------------

namespace {
// Detected pixels at the given positions, numbered in list order, with grp left at its default.
std::vector<DetectedPixel> Pixels(std::initializer_list<std::pair<int, int>> xy) {
    std::vector<DetectedPixel> p;
    for (auto [x, y] : xy) {
        DetectedPixel q;
        q.x = x, q.y = y, q.num = static_cast<int>(p.size());
        p.push_back(q);
    }
    return p;
}
std::vector<int> Groups(const std::vector<DetectedPixel>& p) {
    std::vector<int> g;
    for (const auto& q : p) g.push_back(q.grp);
    return g;
}
}   // namespace

TEST(Grouping, EightConnectedClustersNumberedByTheirFirstPixel) {
    struct Case {
        const char* what;
        std::vector<DetectedPixel> pix;
        int groups;
        std::vector<int> grp;
    } cases[] = {
        {"diagonal touch", Pixels({{10, 10}, {11, 11}}), 1, {0, 0}},
        {"V joined only through a later pixel",
         Pixels({{10, 10}, {14, 10}, {11, 11}, {13, 11}, {12, 12}}),
         1,
         {0, 0, 0, 0, 0}},
        {"two apart", Pixels({{10, 10}, {12, 10}}), 2, {0, 1}},
        {"row gap of one", Pixels({{10, 10}, {10, 12}}), 2, {0, 1}},
        {"U whose arms meet below",
         Pixels({{5, 1}, {9, 1}, {5, 2}, {9, 2}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}),
         1,
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"interleaved clusters", Pixels({{1, 1}, {20, 1}, {3, 1}, {2, 2}, {21, 2}}), 2, {0, 1, 0, 0, 1}},
        {"out of scan order", Pixels({{12, 12}, {10, 10}, {30, 5}, {11, 11}}), 2, {0, 0, 1, 0}},
        {"same position twice", Pixels({{4, 4}, {4, 4}, {8, 4}}), 2, {0, 0, 1}},
    };
    for (auto& c : cases) {
        // Grouping returns the group count and writes each pixel's group, numbered in the order of
        // each group's first pixel.
        EXPECT_EQ(Grouping(c.pix, kMaxGroups), c.groups) << c.what;
        EXPECT_EQ(Groups(c.pix), c.grp) << c.what;
    }
    std::vector<DetectedPixel> none;
    EXPECT_EQ(Grouping(none, kMaxGroups), 0);
}

TEST(Grouping, RandomPixelSetsInAndOutOfScanOrder) {
    std::mt19937 rng(7);
    for (int n = 0; n < 200; ++n) {
        const int side = 3 + n % 25, count = 1 + static_cast<int>(rng() % 300);
        std::uniform_int_distribution<int> c(0, side);
        std::vector<DetectedPixel> pix(static_cast<std::size_t>(count));
        for (auto& p : pix) p.x = c(rng), p.y = c(rng);
        // Even rounds are sorted into scan order and freed of duplicates. Odd rounds keep random
        // order and duplicates.
        if (n % 2 == 0)   // scan order, as the scan delivers them (duplicates removed)
        {
            std::sort(pix.begin(), pix.end(), [](auto& a, auto& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
            pix.erase(std::unique(pix.begin(), pix.end(), [](auto& a, auto& b) { return a.x == b.x && a.y == b.y; }),
                      pix.end());
        }
        auto ref = pix;
        // Every third round caps the groups at 5, so the cut-off is compared as well.
        const int limit = n % 3 == 0 ? 5 : kMaxGroups;
        ASSERT_EQ(Grouping(pix, limit), RefGrouping(ref, limit)) << n;
        ASSERT_EQ(Groups(pix), Groups(ref)) << n;
    }
}

TEST(Grouping, LimitLeavesLaterClustersOutOfEverySpot) {
    auto pix = Pixels({{10, 10}, {20, 10}, {30, 10}, {31, 11}, {40, 10}, {50, 10}});
    // Only the first three clusters get groups, and (40, 10) and (50, 10) stay at -1.
    EXPECT_EQ(Grouping(pix, 3), 3);
    EXPECT_EQ(Groups(pix), (std::vector<int>{0, 1, 2, 2, -1, -1}));
    std::vector<DetectedSpot> spots;
    Detection::Scratch sc;
    const Frame f(64 * 24, 100);
    DetectSettings s;
    std::vector<std::uint16_t> curMap(f.size());
    // Centres come from the three groups only. Spot 2 averages (30, 10) and (31, 11) to 30.5,
    // 10.5, truncated to (30, 10).
    ASSERT_TRUE(DetectCenters(pix, 3, f.data(), 64, 24, s, spots, curMap.data(), sc));
    ASSERT_EQ(spots.size(), 3u);
    EXPECT_EQ(spots[2].x, 30);
    EXPECT_EQ(spots[2].y, 10);
    // One map cell per spot; ungrouped pixels mark nothing.
    EXPECT_EQ(std::count_if(curMap.begin(), curMap.end(), [](auto v) { return v != kNoSpot; }), 3);
    EXPECT_FLOAT_EQ(spots[0].dist, 1.0f);   // 10 pixels of 100 nm
}

TEST(Grouping, NeibTakesUngroupedNeighboursOnly) {
    auto pix = Pixels({{10, 10}, {11, 11}, {12, 12}, {9, 10}, {10, 9}});
    pix[3].grp = 4;
    // Of the first 4 pixels, those within one of (10, 10) and still ungrouped get group 7. (9, 10)
    // already holds 4 and keeps it.
    EXPECT_TRUE(Neib(pix, 4, 10, 10, 7));   // the first 4 pixels: (10,10) itself and (11,11)
    EXPECT_EQ(Groups(pix), (std::vector<int>{7, 7, -1, 4, -1}));
    // With no pixel near (20, 20) the call gives false and changes nothing.
    EXPECT_FALSE(Neib(pix, 5, 20, 20, 8));
}

// ---- Optimised scan against the reference ---------------------------------------------------------

TEST(DetectionReference, RandomAndGeneratedFramesBitForBit) {
    std::mt19937 rng(11);
    for (int k = 0; k < 6; ++k) {
        const int w = 40 + 17 * k, h = 30 + 11 * k;
        DetectSettings s;
        // Six rounds vary frame size, threshold, width, background removal and the zero-pixel rule
        // together.
        s.sensThr = 2 + 3 * k;
        s.fwhmNm = 200 + 40 * k;
        s.subtractBkgr = k % 2 == 0;
        s.noZeroPix = k == 3;
        std::vector<Gauss> g;
        std::uniform_real_distribution<double> px(0, w), py(0, h), pk(5, 600);
        for (int i = 0; i < 3 + 2 * k; ++i) g.push_back({px(rng), py(rng), pk(rng)});
        Frame f = SpotFrame(w, h, 50, g, SigmaOf(s));
        std::uniform_int_distribution<int> noise(0, 4 * k + 1);
        // In round 3 some pixels are replaced by the noise value alone, giving low and zero core
        // cells for noZeroPix.
        for (auto& v : f) v = static_cast<WORD>(v + noise(rng) - (k == 3 && noise(rng) == 0 ? v : 0));
        ExpectSameAsReference(f, w, h, s, "random");
    }
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // 25 generated spots per frame, with width and peak growing with the seed.
        const Frame f = Generated(128, 96, 25, 200 + 50 * seed, 100 + 300 * seed, 100, seed);
        DetectSettings s;
        s.fwhmNm = 300;   // the generator's default width
        // Seed 1 at threshold 2 accepts weak windows, and later seeds use 20 to 40.
        s.sensThr = seed == 1 ? 2 : 10 * seed;
        ExpectSameAsReference(f, 128, 96, s, "generated");
    }
    {
        Frame f(90 * 70);
        std::uniform_int_distribution<int> any(0, 65535);
        for (auto& v : f) v = static_cast<WORD>(any(rng));
        // Noise over the whole 16-bit range gives contrasts and amplitudes of every size.
        ExpectSameAsReference(f, 90, 70, DetectSettings{.sensThr = 2}, "full-range noise");
        ExpectSameAsReference(f, 90, 70, DetectSettings{.sensThr = 0}, "threshold 0: unscaled windows too");
        // maxGroups 4 cuts grouping short, so ungrouped pixels and the spots without them are
        // compared too.
        ExpectSameAsReference(f, 90, 70, DetectSettings{.sensThr = 10, .maxGroups = 4}, "group limit");
    }
}

// ---- Filaments ------------------------------------------------------------------------------------

TEST(Filaments, MasksPointAlongTheirDirection) {
    ActinMasks m;
    ASSERT_TRUE(FillActinMasks(250, 100, m));
    for (int d = 0; d < 8; ++d) {
        float top = -1000;
        for (auto& row : m.m[d])
            for (float v : row) top = std::max(top, v);
        // Each of the eight direction masks peaks at 50.
        EXPECT_NEAR(top, 50.0f, 1e-3f);
    }
    // Mask 0 (direction (1, 0)) runs from the centre towards smaller i: high at (4, 9), low at (14, 9).
    EXPECT_GT(m.m[0][4][9], 40.0f);
    EXPECT_LT(m.m[0][14][9], -40.0f);
    EXPECT_GT(m.m[2][9][3], 40.0f);   // direction (0, 1): towards smaller j
    ActinMasks kept = m;
    // A zero width or a NaN scale is refused, and the masks keep their earlier contents.
    EXPECT_FALSE(FillActinMasks(0, 100, m));
    EXPECT_FALSE(FillActinMasks(250, std::nan(""), m));
    EXPECT_EQ(std::memcmp(&kept, &m, sizeof m), 0);
}

TEST(Filaments, ScanReadsTheFrameAsItWasAndWritesTheResponseMap) {
    // Two bright filament pieces on a dim gradient: the response is high near their ends.
    const int w = 70, h = 60;
    Frame f(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // d is the distance from the line y - 30 = 0.4 (x - 35), and e the distance from
            // column 50.
            const double d = std::abs((y - 30) - 0.4 * (x - 35)) / std::sqrt(1.16);
            const double e = std::abs(x - 50.0);
            const bool on = (x > 20 && x < 36) || (y > 12 && y < 26);
            f[y * w + x] = static_cast<WORD>(
                10 + x / 4 +
                (on ? 1000 * std::exp(-std::min(d, on && y > 12 && y < 26 ? e : d) * std::min(d, e) / 2.2) : 0));
        }
    DetectSettings s;
    s.sensThr = 4;
    ActinMasks masks;
    ASSERT_TRUE(FillActinMasks(s.fwhmNm, s.nmPerPixel, masks));

    // Untouched copy scanned, map written elsewhere.
    const Frame original = f;
    Frame map = f;
    Detection a;
    // An untouched copy is scanned while the map is written to a separate frame.
    const int na = DetectFilaments(original.data(), w, h, 0, w, 0, h, s, masks, map.data(), a, map.data());
    ASSERT_GT(na, 0);
    // In place, as the window calls it.
    Detection b;
    // In place, the map overwrites the frame being scanned. Equal results show the scan reads the
    // values from before its own writes.
    const int nb = DetectFilaments(f.data(), w, h, 0, w, 0, h, s, masks, f.data(), b, f.data());
    ASSERT_EQ(na, nb);
    EXPECT_EQ(f, map);
    for (int i = 0; i < na; ++i) {
        EXPECT_EQ(a.pix[i].x, b.pix[i].x);
        EXPECT_EQ(a.pix[i].y, b.pix[i].y);
        // cent is the frame's original value, not the response written over it.
        EXPECT_EQ(a.pix[i].cent, original[a.pix[i].y * w + a.pix[i].x]);
        EXPECT_EQ(a.pix[i].greenInt, b.pix[i].greenInt);
        EXPECT_EQ(a.pix[i].grp, b.pix[i].grp);
    }
    ASSERT_EQ(a.spots.size(), b.spots.size());
    // Scanned positions hold 0 or the response; the border keeps the frame.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Scanned centres run over x = 10 to w - 12 and y = 10 to h - 12, here 10 to 58 by 10
            // to 48.
            const bool scanned = x >= 10 && x < w - 11 && y >= 10 && y < h - 11;
            const bool accepted =
                std::any_of(a.pix.begin(), a.pix.end(), [&](auto& p) { return p.x == x && p.y == y; });
            if (!scanned) EXPECT_EQ(map[y * w + x], original[y * w + x]);
            else if (!accepted) EXPECT_EQ(map[y * w + x], 0);
            else EXPECT_GT(map[y * w + x], 0);
        }
}

TEST(Filaments, Scaling19ContrastBelowFiveIsZero) {
    float w[kWin19Cells];
    for (float core : {105.0f, 104.5f}) {
        // Class 2 cells of the 19 × 19 mask get `core`, and all other cells get 100.
        for (int k = 0; k < kWin19Cells; ++k) w[k] = kMask19.m[k / 19][k % 19] == 2 ? core : 100.0f;
        // Contrast 5 passes with amplitude 5, while 4.5 gives 0.
        EXPECT_EQ(Scaling19(w), core == 105.0f ? 5.0f : 0.0f);
    }
}

// The filament scan written position by position (window copy, Scaling19, the eight masks) on an
// untouched copy: the scan gives the same pixels, amplitudes and response map.
TEST(Filaments, SameAsThePlainScan) {
    std::mt19937 rng(9);
    for (int n = 0; n < 4; ++n) {
        const int w = 60 + 13 * n, h = 50 + 7 * n;
        DetectSettings s;
        s.sensThr = 2 + 4 * n;
        s.fwhmNm = 220 + 30 * n;
        // Short filament pieces (segments of bright line) and noise on a dim background.
        std::uniform_real_distribution<double> px(0, w), py(0, h), dir(-8, 8);
        std::vector<std::array<double, 4>> seg;
        // Six segments, each reaching up to 8 pixels along x and along y from a random start.
        for (int i = 0; i < 6; ++i) {
            const double x0 = px(rng), y0 = py(rng);
            seg.push_back({x0, y0, x0 + dir(rng), y0 + dir(rng)});
        }
        std::uniform_int_distribution<int> noise(0, 3 + 10 * n);
        Frame f(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double v = 10 + noise(rng);
                for (const auto& q : seg) {
                    const double dx = q[2] - q[0], dy = q[3] - q[1];
                    // u projects the pixel onto the segment, clamped to its ends, so (ex, ey) is
                    // the offset from the nearest point of the segment.
                    const double u = std::clamp(((x - q[0]) * dx + (y - q[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    const double ex = x - q[0] - u * dx, ey = y - q[1] - u * dy;
                    // A bright Gaussian profile across each segment, on a noisy background near
                    // 10.
                    v += 1000 * std::exp(-(ex * ex + ey * ey) / 2.2);
                }
                f[y * w + x] = static_cast<WORD>(std::min(v, 65535.0));
            }
        ActinMasks masks;
        ASSERT_TRUE(FillActinMasks(s.fwhmNm, s.nmPerPixel, masks));

        Frame refMap = f;
        std::vector<DetectedPixel> ref;
        // Reference positions run over 10 to w - 12 by 10 to h - 12, with a 19 × 19 window and i
        // along x.
        for (int y = 10; y < h - 11; ++y)
            for (int x = 10; x < w - 11; ++x) {
                float win[kWin19Cells];
                for (int i = 0; i < 19; ++i)
                    for (int j = 0; j < 19; ++j) win[19 * i + j] = f[(y - 9 + j) * w + x - 9 + i];
                // Each scanned position is cleared before its tests, so rejected positions read 0
                // in the map.
                refMap[y * w + x] = 0;
                const float amplitude = std::trunc(Scaling19(win));
                // The same half-threshold amplitude test as in the spot scan.
                if (amplitude < s.sensThr * 0.5f) continue;
                float best = 0;
                for (int m = 0; m < 8; ++m) {
                    float sum = 0;
                    for (int i = 0; i < 19; ++i)
                        for (int j = 0; j < 19; ++j)
                            if (kMask19.m[i][j] != 0) sum += masks.m[m][i][j] * win[19 * i + j];
                    // The best response over the eight masks, never below 0.
                    best = std::max(best, sum);
                }
                const float response = std::sqrt(best / 256);
                // A zero response is rejected even when the amplitude is enough.
                if (response == 0) continue;
                // The map holds ten times the response, truncated.
                refMap[y * w + x] = static_cast<WORD>(response * 10);
                DetectedPixel p;
                p.x = x, p.y = y, p.cent = f[y * w + x], p.greenInt = amplitude;
                ref.push_back(p);
            }
        Frame map = f;
        Detection d;
        // Run in place as the window calls it. The map has to match the reference built from the
        // untouched f.
        DetectFilaments(map.data(), w, h, 0, w, 0, h, s, masks, map.data(), d, map.data());
        ASSERT_EQ(d.pix.size(), ref.size()) << n;
        EXPECT_GT(ref.size(), 0u);
        for (std::size_t i = 0; i < ref.size(); ++i)
            ASSERT_TRUE(d.pix[i].x == ref[i].x && d.pix[i].y == ref[i].y && d.pix[i].cent == ref[i].cent &&
                        d.pix[i].greenInt == ref[i].greenInt)
                << n << " pixel " << i;
        EXPECT_EQ(map, refMap) << n;
    }
}
