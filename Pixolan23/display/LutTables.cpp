/*
 * Fills palette look-up tables from a count offset, a shape parameter and a threshold, works out
 * the step sizes that the LUT window's keys, clicks and wheel apply, and reduces a frame to a
 * histogram, mean, spread and above-threshold count. Each builder first limits n to the table
 * through Levels and ends with ZeroBelow, so no builder writes past entry n - 1. The zeroing is
 * applied only after the curve has been computed.
 */
#include "display/LutTables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pxlut {

namespace {

// Limits n to 0 .. table size, so a too-large n can never write past the span and a negative n
// writes nothing.
int Levels(std::span<int> table, int n) { return std::clamp(n, 0, static_cast<int>(table.size())); }

// Entries below the threshold or the offset become 0.
void ZeroBelow(std::span<int> table, int n, int limit) {
    // A limit of zero or below writes nothing.
    for (int i = 0; i < n && i < limit; ++i) table[i] = 0;
}

}   // namespace

void BuildLinear(std::span<int> table, int n, int d, double slope, int thresh) {
    n = Levels(table, n);
    ZeroBelow(table, n, d);
    // Example: d = 2, slope 0.5, n = 5 gives 0, 0, 0, 1, 1, because v runs 0.5, 1.0, 1.5 from
    // entry 2. With d = -4 and the same slope, v starts at 2, so entry 0 is trunc(2.5) = 2.
    double v = 0.0;
    int start = d;
    if (d < 0) {
        v = std::trunc(-static_cast<double>(d) * slope);
        start = 0;
    }
    const double top = n - 1;
    for (int i = std::max(start, 0); i < n; ++i) {
        // The slope is added before the first store, so the first entry written is already one
        // step above the start value.
        v = std::clamp(v + slope, 0.0, top);
        table[i] = static_cast<int>(v);
    }
    ZeroBelow(table, n, thresh);
}

void BuildGamma(std::span<int> table, int n, int d, double gamma, int thresh) {
    n = Levels(table, n);
    // With fewer than two levels, n - 1 would be 0 and the division below would divide by zero.
    if (n < 2) return;
    gamma = std::max(gamma, 0.0);
    const double a = n - 1;
    // pow(0, 0) is 1, so a gamma of 0 sets every entry to the top value n - 1.
    for (int i = 0; i < n; ++i) table[i] = static_cast<int>(std::pow(i / a, gamma) * a);
    if (d < 0) {
        const std::int64_t keep = std::int64_t{n} + d;   // entries that take a value from the right
        // Example: n = 5 and gamma 1 give 0, 1, 2, 3, 4; with d = -2, keep is 3, entries 0 .. 2
        // take 2, 3, 4 and the rest take 4. When d <= -n, keep is not positive and the whole table
        // becomes the top value.
        for (std::int64_t i = 0; i < keep; ++i) table[i] = table[i - d];
        for (std::int64_t i = std::max<std::int64_t>(keep, 0); i < n; ++i) table[i] = static_cast<int>(a);
    } else if (d > 0) {
        // Runs from the top down so each source entry is read before it is overwritten. With d = 2
        // the same table becomes 0, 1, 0, 1, 2 before the zeroing and 0, 0, 0, 1, 2 after it.
        for (int i = n - 1; i >= d; --i) table[i] = table[i - d];
    }
    ZeroBelow(table, n, std::max(thresh, d));
}

void BuildSigmoid(std::span<int> table, int n, int d, double sigK, int thresh) {
    n = Levels(table, n);
    if (n < 2) return;
    const double a = n - 1;
    // Example: n = 5 and d = 0 put the centre at 2, so entry 2 is trunc(0.5 * 4) = 2. A positive d
    // moves the midpoint to the right.
    const double centre = a / 2.0 + d;
    // Entry 0 is left as it was and changes only when thresh or d zeroes it.
    for (int i = 1; i < n; ++i) table[i] = static_cast<int>(1.0 / (1.0 + std::exp(-sigK * (i - centre))) * a);
    ZeroBelow(table, n, std::max(thresh, d));
}

// Example: n = 4096 gives a key step of 4 and a click step of 64; n = 500 gives 1 and 7.
int KeyStep(int n) { return std::max(n / 1024, 1); }
int ClickStep(int n) { return std::max(n / 64, 1); }

double WheelSlope(double slope, bool up) {
    // Each test sees the value already raised, so the steps add up across the bands. For example,
    // 1.9 goes to 2.1 and then 2.3, and 3.9 goes through 4.1 and 4.3 to 4.7.
    if (up) {
        slope += 0.2;
        if (slope > 2) slope += 0.2;
        if (slope > 4) slope += 0.4;
        if (slope > 10) slope += 1;
    } else {
        // The slope is lowered only while above 0.21, so a positive slope stays positive. Going
        // down, 4.5 passes through 4.3 and 4.1 to about 3.7.
        if (slope > 0.21) slope -= 0.2;
        if (slope > 2) slope -= 0.2;
        if (slope > 4) slope -= 0.4;
        if (slope > 10) slope -= 1;
    }
    return slope;
}

double RoundVal(double val, int digits) {
    for (int k = 0; k < digits; ++k) val *= 10;
    // A NaN or a double outside the int64 range has no defined integer conversion, so such values
    // give 0.
    if (!(std::fabs(val) < 9.2e18)) return 0.0;   // NaN or beyond 64 bits
    // The cast truncates toward zero, which is why -1.29 becomes -1.2 rather than -1.3. The
    // repeated * 0.1 leaves the result approximate.
    double r = static_cast<double>(static_cast<std::int64_t>(val));
    for (int k = 0; k < digits; ++k) r *= 0.1;
    return r;
}

FrameStats FrameStatistics(const WORD* frame, int pixels, int n, int thresh, std::span<int> histogram) {
    FrameStats s;
    n = std::clamp(n, 0, static_cast<int>(histogram.size()));
    // The histogram is cleared before the null check, so a missing or empty frame still leaves a
    // zeroed histogram and all-zero statistics.
    std::fill_n(histogram.begin(), n, 0);
    if (!frame || pixels <= 0) return s;
    // One pass with exact integer sums (single-precision sums lose whole counts on large bright frames).
    std::uint64_t sum = 0, sumSq = 0;
    int over = 0;   // pixels at or above n, counted in the statistics only
    for (int i = 0; i < pixels; ++i) {
        const unsigned v = frame[i];
        sum += v;
        sumSq += std::uint64_t{v} * v;
        // Values at or above n have no histogram slot, but they still count in the mean, the
        // deviation and the above-threshold count.
        if (static_cast<int>(v) < n) ++histogram[v];
        else ++over;
    }
    if (thresh != 0) {
        // Because thresh <= n, every pixel in over is at or above thresh. Example: thresh 100 and
        // n 4096 sum entries 100 .. 4095 plus over.
        if (thresh >= 0 && thresh <= n) {
            int above = over;
            for (int v = thresh; v < n; ++v) above += histogram[v];
            s.pixAboveThresh = above;
        } else {
            // A negative thresh counts every pixel. A thresh above n has to scan the frame again,
            // because the histogram stops at n - 1.
            int above = 0;
            for (int i = 0; i < pixels; ++i) above += frame[i] >= thresh;
            s.pixAboveThresh = above;
        }
    }
    const double count = pixels;
    s.mean = static_cast<double>(sum) / count;
    // N * sumSq - sum^2 is exact in 128 bits: the population variance without cancellation.
    const unsigned __int128 spread = static_cast<unsigned __int128>(sumSq) * static_cast<unsigned>(pixels) -
                                     static_cast<unsigned __int128>(sum) * sum;
    // Example: two pixels, 1 and 3, give sum 4, sumSq 10 and spread 2 * 10 - 16 = 4. The variance
    // is 4 / 4 = 1, so sd is 1 and the mean is 2.
    s.sd = std::sqrt(static_cast<double>(spread) / (count * count));
    // hmax covers entries 0 .. n - 1 only, so pixels at or above n never raise it.
    for (int i = 0; i < n; ++i) s.hmax = std::max(s.hmax, histogram[i]);
    return s;
}

}   // namespace pxlut
