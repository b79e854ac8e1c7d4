#include "TextTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Decimals.h"
#include "SysUtils.h"

namespace px {

bool TextTable::Open(const std::string& path) {
    len_ = 0;
    open_ = ok_ = out_.Open(path) == ReplaceStatus::Ok;
    if (ok_ && cap_ < kBlock + 4096) Grow(kBlock + 4096);
    return ok_;
}

void TextTable::Grow(std::size_t n) {
    const std::size_t cap = std::max({cap_ * 2, len_ + n, std::size_t{4096}});
    std::unique_ptr<char[]> b(new char[cap]);
    if (len_) std::memcpy(b.get(), buf_.get(), len_);
    buf_ = std::move(b);
    cap_ = cap;
}

void TextTable::Num(double value) {
    scratch_.clear();
    AppendFloatToStr(scratch_, value);
    Text(scratch_);
}

// FloatToStr gives the 15-significant-digit rounding of the value without trailing zeros. The decimal
// D = units · 10^-decimals has at most 15 significant digits when |units| < 10^15, so the text is D's
// whenever the value lies less than half a step of D's 15th digit from D (a tenth of that below a
// power of ten, where the digits below are finer). The distance is measured in units by one fused
// multiply-add (exact up to its single rounding, covered by the margin of the steps below). Values
// below 10^-4 (the exponent form) and all others take FloatToStr itself.
void TextTable::NumUnits(double value, double units, int decimals) {
    static constexpr unsigned long long kPow10[] = {1ULL,
                                                    10ULL,
                                                    100ULL,
                                                    1000ULL,
                                                    10000ULL,
                                                    100000ULL,
                                                    1000000ULL,
                                                    10000000ULL,
                                                    100000000ULL,
                                                    1000000000ULL,
                                                    10000000000ULL,
                                                    100000000000ULL,
                                                    1000000000000ULL,
                                                    10000000000000ULL,
                                                    100000000000000ULL,
                                                    1000000000000000ULL};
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
        if (value == 0) Text("0");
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
    constexpr std::size_t kMost = 24;   // sign, 15 digits, point, zeros
    char* const start = Room(kMost);
    char* p = start;
    if (units < 0) *p++ = '-';
    const unsigned long long scale = kPow10[decimals];
    p = std::to_chars(p, start + kMost, m / scale).ptr;
    unsigned long long frac = m % scale;
    if (frac != 0) {
        int width = decimals;
        while (frac % 10 == 0) {
            frac /= 10;
            --width;
        }
        *p++ = '.';
        for (char* d = p + width - 1; d >= p; --d, frac /= 10) *d = char('0' + frac % 10);   // with leading zeros
        p += width;
    }
    len_ += std::size_t(p - start);
}

void TextTable::Rounded(double value, int decimals) {
    long long units = 0;
    if (decimals >= 0 && decimals <= 8 && RoundingUnits(value, decimals, units))
        NumUnits(double(units) * DecimalFraction(decimals), double(units), decimals);
    else Num(RoundDecimals(value, decimals));
}

void TextTable::Truncated(double value, int decimals) {
    double units = 0;
    if (decimals >= 0 && decimals <= 8 && TruncUnits(value, decimals, units))
        NumUnits(units / DecimalPower(decimals), units, decimals);
    else Num(TruncDecimals(value, decimals));
}

void TextTable::Int(long long value) {
    char* const start = Room(24);
    len_ += std::size_t(std::to_chars(start, start + 24, value).ptr - start);
}

void TextTable::Flush() {
    if (ok_ && !out_.Write(buf_.get(), len_)) ok_ = false;
    len_ = 0;
}

bool TextTable::Commit() {
    if (!open_) return false;
    Flush();
    open_ = false;
    if (ok_ && out_.Commit() != ReplaceStatus::Ok) ok_ = false;
    out_.Abort();
    return ok_;
}

}   // namespace px
