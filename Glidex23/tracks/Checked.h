// The one conversion of real values (from files, settings, computed bins) to whole numbers.
// A value that is NaN, infinite or outside the target range has no whole number: callers treat it as
// lying outside every range (a histogram skips it, a reader refuses the head, a setting refuses it).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace glidex {

// trunc(v) when v is finite and trunc(v) lies in [lo, hi]; empty otherwise.
inline std::optional<std::int64_t> TruncIn(double v, std::int64_t lo, std::int64_t hi) {
    if (!std::isfinite(v)) return std::nullopt;
    const double t = std::trunc(v);
    if (t < double(lo) || t > double(hi)) return std::nullopt;
    return std::int64_t(t);
}

// trunc(v) as an int32; empty when v is not finite or its whole part lies outside int32.
inline std::optional<int> TruncToInt(double v) {
    auto r = TruncIn(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!r) return std::nullopt;
    return int(*r);
}

// Bin index trunc(v) in [0, nBins); empty for anything else (so a histogram skips the value).
inline std::optional<int> BinIndex(double v, int nBins) {
    auto r = TruncIn(v, 0, std::int64_t(nBins) - 1);
    if (!r) return std::nullopt;
    return int(*r);
}

}   // namespace glidex
