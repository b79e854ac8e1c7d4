#include "stats/TextTable.h"

#include "PxgraphClass.h"
#include "SysUtils.h"

#include <charconv>

namespace glidex {

bool TextTable::Open(const std::string& path) {
    buf_.clear();
    buf_.reserve(kBlock + 4096);
    ok_ = out_.Open(path) == px::ReplaceStatus::Ok;
    return ok_;
}

void TextTable::Num(double value) { AppendFloatToStr(buf_, value); }

// Rounding gives units · pow(0.1, decimals): within E = decimals · 5.56e-17 + 3.34e-16 (relative) of the
// decimal D = units · 10^-decimals (0.1 itself, the power's result within one unit in its last place, the
// product's rounding). When D has at
// most 15 significant digits and E · |D| stays below half a unit of its 15th digit, FloatToStr of that
// product is D, which is written here from the whole numbers. Other values, and those below 10^-4 (the
// exponent form), take FloatToStr itself.
void TextTable::Rounded(double value, int decimals) {
    static constexpr long long kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    long long units = 0;
    if (decimals < 0 || decimals > 8 || !TPxgraph::RoundingUnits(value, decimals, units)) {
        Num(TPxgraph::Rounding(value, decimals));
        return;
    }
    const unsigned long long mag = units < 0 ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    // the place of mag's leading digit
    unsigned long long lead = 1;
    while (lead <= mag / 10) lead *= 10;
    const double error = (decimals * 5.56e-17 + 3.34e-16) * 1.01;
    const bool exact = mag < 1000000000000000ULL && double(mag) * error < 5e-15 * double(lead);
    if (!exact || (mag != 0 && decimals > 4 && mag < static_cast<unsigned long long>(kPow10[decimals - 4]))) {
        Num(TPxgraph::Rounding(value, decimals));
        return;
    }
    if (units < 0) buf_.push_back('-');
    const unsigned long long scale = static_cast<unsigned long long>(kPow10[decimals]);
    char t[24];
    buf_.append(t, std::to_chars(t, t + sizeof t, mag / scale).ptr);
    unsigned long long frac = mag % scale;
    if (frac == 0) return;
    int width = decimals;
    while (frac % 10 == 0) {
        frac /= 10;
        --width;
    }
    char* end = std::to_chars(t, t + sizeof t, frac).ptr;
    buf_.push_back('.');
    buf_.append(std::size_t(width - (end - t)), '0');
    buf_.append(t, end);
}

void TextTable::Int(long long value) {
    char t[24];
    buf_.append(t, std::to_chars(t, t + sizeof t, value).ptr);
}

void TextTable::Flush() {
    if (ok_ && !out_.Write(buf_.data(), buf_.size())) ok_ = false;
    buf_.clear();
}

bool TextTable::Commit() {
    Flush();
    if (ok_ && out_.Commit() != px::ReplaceStatus::Ok) ok_ = false;
    out_.Abort();
    return ok_;
}

}  // namespace glidex
