#include "TextTable.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "Decimals.h"
#include "SysUtils.h"

namespace px {

bool TextTable::Open(const std::string& path) {
    buf_.clear();
    buf_.reserve(kBlock + 4096);
    open_ = ok_ = out_.Open(path) == ReplaceStatus::Ok;
    return ok_;
}

void TextTable::Num(double value) { AppendFloatToStr(buf_, value); }

// FloatToStr gives the 15-significant-digit rounding of the value without trailing zeros. The decimal
// D = units · 10^-decimals has at most 15 significant digits when |units| < 10^15, so the text is D's
// whenever the value lies less than half a step of D's 15th digit from D (a tenth of that below a
// power of ten, where the digits below are finer). The distance is measured in units by one fused
// multiply-add (exact up to its single rounding, covered by the margin of the steps below). Values
// below 10^-4 (the exponent form) and all others take FloatToStr itself.
void TextTable::NumUnits(double value, double units, int decimals) {
    static constexpr unsigned long long kPow10[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                                                    10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                                                    100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                                                    100000000000000ULL, 1000000000000000ULL};
    static constexpr double kTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    // 0.99 · half a step of the 15th significant digit, in units, for a leading digit at 10^k
    static constexpr double kHalfStep[] = {4.95e-15, 4.95e-14, 4.95e-13, 4.95e-12, 4.95e-11, 4.95e-10, 4.95e-9, 4.95e-8,
                                           4.95e-7,  4.95e-6,  4.95e-5,  4.95e-4,  4.95e-3,  4.95e-2,  0.495};
    const double mag = std::abs(units);
    if (decimals < 0 || decimals > 8 || !(mag < 1e15) || mag != std::trunc(mag)) {
        Num(value);
        return;
    }
    const auto m = static_cast<unsigned long long>(mag);
    if (m == 0) {
        if (value == 0) buf_.push_back('0');
        else Num(value);
        return;
    }
    if ((value < 0) != (units < 0) || (decimals > 4 && m < kPow10[decimals - 4])) {
        Num(value);
        return;
    }
    int k = 0;
    while (m >= kPow10[k + 1]) ++k;
    const double half = m == kPow10[k] ? 0.1 * kHalfStep[k] : kHalfStep[k];
    if (!(std::abs(std::fma(std::abs(value), kTen[decimals], -mag)) < half)) {
        Num(value);
        return;
    }
    char t[48];   // sign, 15 digits, point, zeros: composed here and appended at once
    char* p = t;
    if (units < 0) *p++ = '-';
    const unsigned long long scale = kPow10[decimals];
    p = std::to_chars(p, t + sizeof t, m / scale).ptr;
    unsigned long long frac = m % scale;
    if (frac != 0) {
        int width = decimals;
        while (frac % 10 == 0) {
            frac /= 10;
            --width;
        }
        *p++ = '.';
        char* digits = std::to_chars(p, t + sizeof t, frac).ptr;
        const int n = int(digits - p);
        if (n < width) {   // leading zeros of the fraction
            std::memmove(p + (width - n), p, std::size_t(n));
            std::memset(p, '0', std::size_t(width - n));
        }
        p += width;
    }
    buf_.append(t, std::size_t(p - t));
}

void TextTable::Rounded(double value, int decimals) {
    long long units = 0;
    if (decimals >= 0 && decimals <= 8 && RoundingUnits(value, decimals, units))
        NumUnits(double(units) * DecimalFraction(decimals), double(units), decimals);
    else
        Num(RoundDecimals(value, decimals));
}

void TextTable::Truncated(double value, int decimals) {
    double units = 0;
    if (decimals >= 0 && decimals <= 8 && TruncUnits(value, decimals, units))
        NumUnits(units / DecimalPower(decimals), units, decimals);
    else
        Num(TruncDecimals(value, decimals));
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
    if (!open_) return false;
    Flush();
    open_ = false;
    if (ok_ && out_.Commit() != ReplaceStatus::Ok) ok_ = false;
    out_.Abort();
    return ok_;
}

}  // namespace px
