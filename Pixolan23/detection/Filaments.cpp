/*
 * Builds eight direction masks from Gaussians laid along rays out of a 19 × 19 window's centre,
 * and scores windows of a frame against them to find filament pixels. FillActinMasks must fill the
 * masks before DetectFilaments uses them. DetectFilaments first gets a ring-and-core contrast at
 * each position from rolling row prefix sums. Only positions whose truncated contrast reaches half
 * the sensitivity threshold are scored against every direction mask. Those pixels are recorded
 * with their amplitude, may be written to a response map, and are then grouped and centred.
 */
#include "detection/Filaments.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fitting/SpotModel.h"

namespace pxdet {

bool FillActinMasks(double fwhmNm, double nmPerPixel, ActinMasks& masks) {
    // A sigma of zero or one that is not finite gives false, and the masks are then left as they
    // were.
    const float sigma = pxfit::SigmaPx(fwhmNm, nmPerPixel);
    if (sigma == 0 || !std::isfinite(sigma)) return false;
    // There are eight unit steps, one every 45°, starting along +x.
    static constexpr int kDir[kActinDirections][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                                      {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    masks = ActinMasks{};
    const double twoSigma2 = 2.0 * static_cast<double>(sigma) * sigma;
    for (int m = 0; m < kActinDirections; ++m) {
        auto& a = masks.m[m];
        // Each mask sums 15 Gaussians of weight 10, centred at the window centre (9, 9) and then 1
        // to 14 cells further along the direction, so it traces a ray from the centre.
        for (int k = 0; k < 15; ++k)
            for (int i = 0; i < kWin19; ++i)
                for (int j = 0; j < kWin19; ++j) {
                    const double dx = i - 9 + k * kDir[m][0], dy = j - 9 + k * kDir[m][1];
                    a[i][j] += static_cast<float>(10.0 * std::exp(-(dx * dx + dy * dy) / twoSigma2));
                }
        float top = 0;
        for (auto& row : a)
            for (float v : row) top = std::max(top, v);
        // A mask that is all zero stays that way.
        if (top == 0) continue;
        // Each mask is rescaled so that its peak becomes 50: with a top of 20 the scale is 5, so a
        // cell of 4 becomes −30 and a cell of 0 becomes −50.
        const float scale = 100.0f / top;
        for (auto& row : a)
            for (float& v : row) v = v * scale - 50.0f;
    }
    return true;
}

float Scaling19(const float w[kWin19Cells]) {
    float ring = 0, core = 0;
    for (int k = 0; k < kWin19Cells; ++k) {
        // Window cell k lies at mask row k / 19 and column k % 19. Class 1 cells add to the ring
        // and class 2 cells to the core, while the rest are ignored.
        const int c = kMask19.m[k / kWin19][k % kWin19];
        if (c == 1) ring += w[k];
        if (c == 2) core += w[k];
    }
    const float contrast = core / kMask19.max19 - ring / kMask19.min19;
    // Contrasts below 5 count as 0.
    return contrast < 5.0f ? 0.0f : contrast;
}

int DetectFilaments(const WORD* data, int sizeX, int sizeY, int bX, int eX, int bY, int eY, const DetectSettings& s,
                    const ActinMasks& masks, WORD* responseOut, Detection& out, const WORD* ampFrame,
                    std::uint16_t* curMap) {
    // The region is clipped to the frame and must then span at least 23 cells each way, or −1 is
    // returned.
    bX = std::max(bX, 0);
    bY = std::max(bY, 0);
    eX = std::min(eX, sizeX);
    eY = std::min(eY, sizeY);
    if (!data || eX - bX < 23 || eY - bY < 23) return -1;

    const std::size_t pixels = static_cast<std::size_t>(sizeX) * sizeY;
    const WORD* src = data;
    // If the response buffer overlaps the frame, the scan reads a copy of the frame, so responses
    // already written do not change later windows.
    if (responseOut && responseOut < data + pixels && data < responseOut + pixels) {
        // The response map goes into the frame being scanned: scan a copy of it as it was.
        out.scratch.frameCopy.assign(data, data + pixels);
        src = out.scratch.frameCopy.data();
    }
    if (!ampFrame) ampFrame = src;

    // The amplitude threshold is half the sensitivity: sensThr 30 gives 15.
    const float ampThr = static_cast<float>(s.sensThr) * 0.5f;
    out.pix.clear();
    out.pixelLimitReached = false;
    out.centresFailed = false;

    // Disc rows: window row j holds class 1 or 2 in columns 9 - r1[j] .. 9 + r1[j], class 2 alone
    // in 9 - r2[j] .. 9 + r2[j] (r2 = -1: none).
    int r1[kWin19], r2[kWin19];
    for (int j = 0; j < kWin19; ++j) {
        r1[j] = r2[j] = -1;
        for (int i = 0; i < kWin19; ++i) {
            // Class 1 and class 2 cells set r1, and only class 2 cells set r2. Each is the widest
            // offset from column 9 found in mask column j.
            if (kMask19.m[i][j] != 0) r1[j] = std::max(r1[j], std::abs(i - 9));
            if (kMask19.m[i][j] == 2) r2[j] = std::max(r2[j], std::abs(i - 9));
        }
    }
    // Rolling prefix sums of the rows y - 9 .. y + 9 over the region's columns: class sums of a
    // position from two lookups per row. The sums are whole numbers below 2^24, so they equal the
    // single-precision sums of Scaling19.
    const int W = eX - bX;
    const std::size_t stride = static_cast<std::size_t>(W) + 1;
    auto& pre = out.scratch.prefix;
    pre.assign(stride * kWin19, 0);
    // Nineteen prefix rows are kept in a ring, with row r in slot (r − bY) % 19.
    auto rowPrefix = [&](int row) { return pre.data() + static_cast<std::size_t>((row - bY) % kWin19) * stride; };
    auto load = [&](int row) {
        std::int64_t* P = rowPrefix(row);
        const WORD* r = src + static_cast<std::size_t>(row) * sizeX + bX;
        P[0] = 0;
        for (int k = 0; k < W; ++k) P[k + 1] = P[k] + r[k];
    };
    // Rows bY+1 to bY+18 are loaded now. The first y, bY+10, then loads bY+19, so slots hold
    // exactly y−9 to y+9.
    for (int r = bY + 1; r < bY + kWin19; ++r) load(r);

    float w[kWin19Cells];
    const std::int64_t* P[kWin19];
    // y runs from bY+10 to eY−12 and x from bX+10 to eX−12, so each 19 × 19 window stays inside
    // the region.
    for (int y = bY + 10; y < eY - 11; ++y) {
        load(y + 9);
        for (int j = 0; j < kWin19; ++j) P[j] = rowPrefix(y - 9 + j);
        for (int x = bX + 10; x < eX - 11; ++x) {
            // The check comes before each pixel and uses >, so up to kMaxPixels + 1 pixels can be
            // stored. Grouping still runs after the jump.
            if (static_cast<int>(out.pix.size()) > kMaxPixels) {
                out.pixelLimitReached = true;
                goto scanned;
            }
            const std::size_t at = static_cast<std::size_t>(y) * sizeX + x;
            // Every scanned position's response is cleared first, so only positions that pass keep
            // a value.
            if (responseOut) responseOut[at] = 0;
            const int t = x - bX;
            std::int64_t disc = 0, core = 0;
            for (int j = 0; j < kWin19; ++j) {
                // Each row contributes the sum over columns t−r to t+r, taken as P[t+r+1] −
                // P[t−r]. The disc includes the core, so the ring is disc − core.
                disc += P[j][t + r1[j] + 1] - P[j][t - r1[j]];
                if (r2[j] >= 0) core += P[j][t + r2[j] + 1] - P[j][t - r2[j]];
            }
            const float contrast =
                static_cast<float>(core) / kMask19.max19 - static_cast<float>(disc - core) / kMask19.min19;
            const float amplitude = std::trunc(contrast < 5.0f ? 0.0f : contrast);
            if (amplitude < ampThr) continue;
            for (int i = 0; i < kWin19; ++i)
                for (int j = 0; j < kWin19; ++j)
                    w[kWin19 * i + j] = src[static_cast<std::size_t>(y - 9 + j) * sizeX + (x - 9 + i)];
            float best = 0;
            for (int m = 0; m < kActinDirections; ++m) {
                float sum = 0;
                for (int k = 0; k < kWin19Cells; ++k)
                    if (kMask19.m[k / kWin19][k % kWin19] != 0) sum += masks.m[m][k / kWin19][k % kWin19] * w[k];
                if (sum > best) best = sum;
            }
            // best starts at 0, so when every direction gives a negative sum the response is 0 and
            // the pixel is skipped.
            const float response = std::sqrt(best / kMask19.min19);
            if (!(response > 0) || !std::isfinite(response)) continue;
            // The response map holds ten times the response, truncated and capped at 65535.
            if (responseOut) responseOut[at] = static_cast<WORD>(std::min(std::trunc(response * 10.0f), 65535.0f));
            DetectedPixel p;
            p.x = x;
            p.y = y;
            p.num = static_cast<int>(out.pix.size());
            p.cent = src[at];
            // grp stays −1 until grouping sets it.
            p.grp = -1;
            p.greenInt = amplitude;
            out.pix.push_back(p);
        }
    }
scanned:
    // Grouping and centring read ampFrame, which is the scanned frame unless another one was
    // given.
    GroupAndCentre(out, ampFrame, sizeX, sizeY, s, curMap);
    return static_cast<int>(out.pix.size());
}

}   // namespace pxdet
