/*
 * Region statistics on frames of counts. Rectangles are normalised and clipped to the frame first,
 * or bounds-checked, so every loop indexes inside sizeX × sizeY. RegionTimeCourse calls frameAt
 * once per frame. Per call it settles on one of three summing paths: ROI with ring, ROI only, or
 * pixels that pass the zero test. A masked mean may then replace the mean.
 */
#include "measures/Region.h"

#include <algorithm>
#include <cstddef>

namespace pxregion {

TRect Normalised(TRect r) {
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    return r;
}

// Example: {-5, 2, 3, 10} in a 4 × 4 frame becomes {0, 2, 3, 4}. A rectangle lying wholly right of
// the frame ends with Right < Left and so reads as empty.
TRect ClipToFrame(TRect r, int sizeX, int sizeY) {
    r = Normalised(r);
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, std::max(sizeX, 0));
    r.Bottom = std::min(r.Bottom, std::max(sizeY, 0));
    return r;
}

RegionSums SumRegion(const WORD* green, const WORD* red, const WORD* mask, int sizeX, int sizeY, TRect r,
                     bool noZeroPix) {
    RegionSums s;
    r = ClipToFrame(r, sizeX, sizeY);
    if (IsEmpty(r) || !green) return s;
    for (int y = r.Top; y < r.Bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * sizeX;
        for (int x = r.Left; x < r.Right; ++x) {
            const std::size_t i = row + x;
            // Red is summed before the mask and zero tests, so redSum covers every clipped pixel.
            if (red) s.redSum += red[i];
            if (mask && mask[i] == 0) continue;
            if (noZeroPix && green[i] == 0) continue;
            s.greenSum += green[i];
            ++s.pixNum;
        }
    }
    return s;
}

double AroundArea(const WORD* frame, int sizeX, int sizeY, int bX, int eX, int bY, int eY, int xx, int yy,
                  bool noZeroPix) {
    // The right and bottom limits are exclusive, yet eX == sizeX is refused as well.
    if (bY < 0 || bX < 0 || eY >= sizeY || eX >= sizeX || !frame) return 0;
    double sum = 0;
    long long count = 0;
    for (int y = bY; y < eY; ++y) {
        // A pixel is skipped only when both its row and its column lie in the interior. Example:
        // bX 0, eX 10, xx 3 leaves out columns 3 .. 6 of the interior rows.
        const bool innerRow = y >= bY + yy && y < eY - yy;
        const std::size_t row = static_cast<std::size_t>(y) * sizeX;
        for (int x = bX; x < eX; ++x) {
            if (innerRow && x >= bX + xx && x < eX - xx) continue;
            const WORD v = frame[row + x];
            if (noZeroPix && v == 0) continue;
            sum += v;
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

namespace {

// Exact sum of the counts row[x0 .. x1 - 1].
std::int64_t RowSum(const WORD* row, int x0, int x1) {
    // A 64-bit accumulator keeps the sum of a row exact.
    std::uint64_t sum = 0;
    for (int x = x0; x < x1; ++x) sum += row[x];
    return static_cast<std::int64_t>(sum);
}

}   // namespace

bool RegionTimeCourse(const std::function<const WORD*(int)>& frameAt, int nFrames, const TimeCourseSettings& s,
                      bool withZeroTest, bool withMask, float* mean, float* rel) {
    const TRect roi = ClipToFrame(s.roi, s.sizeX, s.sizeY);
    if (IsEmpty(roi)) return false;
    const int aX = roi.Right - roi.Left, aY = roi.Bottom - roi.Top;
    const double pixNum = static_cast<double>(aX) * aY;
    // The ring rectangle is 3aX × 3aY, nine times the ROI. The ring alone is therefore 8 × pixNum,
    // which is the divisor of the ring mean below. Example: ROI 20 .. 30 gives ring 10 .. 40.
    const TRect ring{roi.Left - aX, roi.Top - aY, roi.Right + aX, roi.Bottom + aY};
    // The zero test needs all three: the caller's request, the setting and a current frame.
    const bool noZero = withZeroTest && s.noZeroPix && s.current;
    // Right and Bottom are exclusive, yet they must lie strictly inside. Example: the ring 10 ..
    // 40 is not used in a frame 40 wide.
    const bool calcAround = ring.Left >= 0 && ring.Right < s.sizeX && ring.Top >= 0 && ring.Bottom < s.sizeY && !noZero;
    const WORD* mask = withMask ? s.mask : nullptr;
    const std::size_t sx = static_cast<std::size_t>(s.sizeX);

    for (int f = 0; f < nFrames; ++f) {
        const WORD* fr = frameAt(f);
        if (!fr) {
            // A frame of another size gives 0 in both rows.
            mean[f] = rel[f] = 0;
            continue;
        }
        double roiSum = 0, ringSum = 0;
        long long goodPix = 0;
        if (calcAround) {
            // One pass over the ring rectangle: ROI columns of ROI rows apart.
            std::int64_t inner = 0, outer = 0;
            for (int y = ring.Top; y < ring.Bottom; ++y) {
                const WORD* row = fr + y * sx;
                if (y >= roi.Top && y < roi.Bottom) {
                    outer += RowSum(row, ring.Left, roi.Left) + RowSum(row, roi.Right, ring.Right);
                    inner += RowSum(row, roi.Left, roi.Right);
                } else {
                    outer += RowSum(row, ring.Left, ring.Right);
                }
            }
            roiSum = static_cast<double>(inner);
            ringSum = static_cast<double>(outer);
        } else if (!noZero) {
            std::int64_t inner = 0;
            for (int y = roi.Top; y < roi.Bottom; ++y) inner += RowSum(fr + y * sx, roi.Left, roi.Right);
            roiSum = static_cast<double>(inner);
        } else {
            std::int64_t sum = 0;
            for (int y = roi.Top; y < roi.Bottom; ++y)
                for (int x = roi.Left; x < roi.Right; ++x) {
                    const std::size_t i = y * sx + x;
                    // The zero test reads the current frame, not the stored frame being summed.
                    if (s.current[i] == 0) continue;
                    sum += fr[i];
                    ++goodPix;
                }
            roiSum = static_cast<double>(sum);
        }
        // The mean is over all ROI pixels, zeros included.
        double m = roiSum / pixNum;
        double r = m - (calcAround ? ringSum / (8.0 * pixNum) : 0.0);
        // With the zero test the ring is ignored and rel equals the mean over the taken pixels.
        if (noZero) m = r = goodPix > 0 ? roiSum / static_cast<double>(goodPix) : 0.0;
        if (mask) {
            double maskSum = 0;
            long long maskPix = 0;
            for (int y = roi.Top; y < roi.Bottom; ++y)
                for (int x = roi.Left; x < roi.Right; ++x) {
                    const std::size_t i = y * sx + x;
                    if (mask[i] > 0) {
                        maskSum += fr[i];
                        ++maskPix;
                    }
                }
            // Only mean changes, and rel keeps its value. With no positive mask pixel the earlier
            // mean stands.
            if (maskPix > 0) m = maskSum / static_cast<double>(maskPix);
        }
        mean[f] = static_cast<float>(m);
        rel[f] = static_cast<float>(r);
    }
    return true;
}

}   // namespace pxregion
