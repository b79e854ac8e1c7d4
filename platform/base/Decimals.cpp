/*
 * Converts values to whole numbers of decimal units and back, for rounding and truncating to a
 * number of decimals. Powers of ten for 0 to 18 decimals come from tables built once; other counts
 * call std::pow. When a Units function returns false, its Decimals counterpart returns the value
 * unchanged.
 */
#include "Decimals.h"

#include <cmath>

namespace {
// std::pow(10, d) and std::pow(0.1, d) for the usual numbers of decimals, taken once (tables of many
// numbers round every value).
struct DecimalPowers {
    static constexpr int kCount = 19;
    double ten[kCount], tenth[kCount];
    DecimalPowers() {
        for (int d = 0; d < kCount; ++d) {
            ten[d] = std::pow(10.0, d);
            tenth[d] = std::pow(0.1, d);
        }
    }
};
const DecimalPowers& Powers() {
    static const DecimalPowers p;
    return p;
}
}   // namespace

double DecimalPower(int d) { return d >= 0 && d < DecimalPowers::kCount ? Powers().ten[d] : std::pow(10.0, d); }
double DecimalFraction(int d) { return d >= 0 && d < DecimalPowers::kCount ? Powers().tenth[d] : std::pow(0.1, d); }

bool RoundingUnits(double value, int decimals, long long& units) {
    const double scaled = value * DecimalPower(decimals);
    // 9.2e18 lies just below 2^63, so the cast to long long below stays in range.
    if (!std::isfinite(scaled) || std::abs(scaled) >= 9.2e18) return false;   // no decimals to cut
    long long intRes = static_cast<long long>(scaled);
    // A fraction of exactly one half stays with the truncated units: 2.5 at 0 decimals gives 2,
    // while 2.6 gives 3.
    if (value > 0 && scaled - double(intRes) > 0.5) intRes += 1;
    if (value < 0 && scaled - double(intRes) < -0.5) intRes -= 1;
    units = intRes;
    return true;
}

double RoundDecimals(double value, int decimals) {
    long long units = 0;
    if (!RoundingUnits(value, decimals, units)) return value;
    return double(units) * DecimalFraction(decimals);
}

bool TruncUnits(double value, int decimals, double& units) {
    const double scaled = value * DecimalPower(decimals);
    if (!(std::abs(scaled) < 4503599627370496.0)) return false;   // 2^52: no fraction left
    units = std::trunc(scaled);
    return true;
}

double TruncDecimals(double value, int decimals) {
    double units = 0;
    if (!TruncUnits(value, decimals, units)) return value;
    return units / DecimalPower(decimals);
}
