/*
 * Cuts a setting to fixed decimals by truncation: 1.239, addend 0, two decimals gives 123 / 100 =
 * 1.23.
 */
#include "tracks/SettingValues.h"

#include "tracks/Checked.h"

#include <cmath>

namespace glidex {

std::optional<double> CutSettingValue(double v, double addend, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const std::optional<int> t = TruncToInt((v + addend) * scale);
    if (!t) return std::nullopt;
    return double(*t) / scale;
}

}   // namespace glidex
