// Values typed into the settings dialogs of the track-statistics program, cut to a fixed number of
// decimals before their range is tested.
#pragma once

#include <optional>

namespace glidex {

// T((v + addend) · 10^decimals) / 10^decimals, T the truncation toward zero to a 32-bit whole number;
// empty when the scaled value has no such whole number (too large, or not finite).
std::optional<double> CutSettingValue(double v, double addend, int decimals);

}   // namespace glidex
