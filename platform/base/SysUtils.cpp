/*
 * Converts numbers to text and back, trims and cases ASCII text, splits file names, stores the
 * command line and steps a process-wide random generator. Formatting a double expands it exactly
 * to decimal digits, rounds them half away from zero, and lays the Decimal out in general,
 * exponent or fixed form; FloatToStr mostly takes to_chars's shortest digits and uses the exact
 * expansion only where a tie is possible. Parsing checks the text's shape itself before from_chars
 * converts it.
 */
#include "SysUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

// Number formatting goes through std::to_chars / std::from_chars: they ignore the C locale, which the GUI
// toolkit sets from the environment, so '.' stays the decimal separator everywhere.

String IntToStr(int value) { return std::to_string(value); }
String IntToStr(long long value) { return std::to_string(value); }

namespace {

// |value| as decimal digits d1 d2 ... (first digit non-zero, no trailing zeros; "" for 0) times
// 10^(exponent - digits + 1), with its sign.
struct Decimal {
    bool negative = false;
    String digits;
    // Exponent of the first digit: 1234.5 has digits 12345 and exponent 3, 0.05 has digits 5 and
    // exponent -2.
    int exponent = 0;
};

// The exact decimal expansion of a double (at most 767 significant digits).
Decimal Exact(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    // Zero has no digits; the sign bit is kept, so -0 is marked negative.
    if (value == 0) return d;
    char buf[800];
    // 780 digits after the point cover every significant digit of any double, so the text is
    // exact; the zeros past its end are stripped below.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 780);
    const char* e = std::find(buf, r.ptr, 'e');
    for (const char* p = buf; p < e; ++p)
        if (*p != '.') d.digits.push_back(*p);
    // A '+' is skipped because from_chars does not read one; a '-' it reads itself.
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, r.ptr, d.exponent);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps `keep` significant digits, rounding halves away from zero; keep <= 0 rounds at a digit left of the
// first one (0 or one unit of that place).
Decimal RoundTo(Decimal d, int keep) {
    if (d.digits.empty() || keep >= int(d.digits.size())) return d;
    // With keep 0 only the first digit decides: 0.7 (digits 7, exponent -1) becomes digits 1 at
    // exponent 0, that is 1, while 0.3 becomes 0.
    if (keep < 0) return Decimal{d.negative, "", 0};
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        // Carry: 9.96 kept to 2 digits cuts 996 to 99, the carry turns both into 0 and prepends 1
        // with exponent 1, and stripping trailing zeros leaves 10.
        int i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
        if (i >= 0) ++d.digits[size_t(i)];
        else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
    return d;
}

Decimal ToDecimal(double value, int precision) { return RoundTo(Exact(value), precision); }

String ExponentText(int e, int minDigits, bool plusSign) {
    String t = std::to_string(std::abs(e));
    if (int(t.size()) < minDigits) t.insert(0, size_t(minDigits) - t.size(), '0');
    if (e < 0) t.insert(0, 1, '-');
    else if (plusSign) t.insert(0, 1, '+');
    return t;
}

String NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

String FormatGeneral(double value, int precision, int expDigits) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = ToDecimal(value, precision);
    if (d.digits.empty()) return "0";
    String out = d.negative ? "-" : "";
    const size_t n = d.digits.size();
    // 123456 at precision 5 rounds to digits 12346 with exponent 5, which is >= precision, so it
    // prints 1.2346E5 when expDigits is 0.
    if (d.exponent < -4 || d.exponent >= precision) {
        out.push_back(d.digits[0]);
        if (n > 1) out.append(1, '.').append(d.digits, 1, String::npos);
        out.push_back('E');
        out.append(ExponentText(d.exponent, expDigits, false));
    } else if (d.exponent < 0) {
        out.append("0.").append(size_t(-d.exponent - 1), '0').append(d.digits);
    } else {
        // Trailing zeros of whole numbers come back here: 1200 is digits 12, exponent 3, so 12 and
        // then 00.
        const size_t intDigits = size_t(d.exponent) + 1;
        out.append(d.digits, 0, std::min(n, intDigits));
        if (n < intDigits) out.append(intDigits - n, '0');
        if (n > intDigits) out.append(1, '.').append(d.digits, intDigits, String::npos);
    }
    return out;
}

String FormatExponent(double value, int precision, int expDigits) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = ToDecimal(value, precision);
    String digits = d.digits;
    if (digits.empty()) d.negative = false;
    // Pads with zeros to exactly `precision` digits: 1.5 at precision 4 gives 1.500E+0 with
    // expDigits 0.
    digits.append(size_t(precision) - digits.size(), '0');
    String out = d.negative ? "-" : "";
    out.push_back(digits[0]);
    if (precision > 1) out.append(1, '.').append(digits, 1, String::npos);
    out.push_back('E');
    out.append(ExponentText(d.digits.empty() ? 0 : d.exponent, expDigits, true));
    return out;
}

String FormatFixed(double value, int precision, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = ToDecimal(value, precision);
    // The integer part needs more than `precision` digits: 123456 at precision 3 gives 1.23E+5.
    if (!d.digits.empty() && d.exponent >= precision) return FormatExponent(value, precision, 0);
    // Rounds again at the last decimal shown, and keep can be 0 or less: 0.006 with 2 decimals
    // keeps 0 digits and rounds up to 0.01, while 0.004 becomes 0.00 without a sign.
    d = RoundTo(d, d.exponent + 1 + decimals);
    String out = d.negative && !d.digits.empty() ? "-" : "";
    // digit at decimal place k (10^k) of the rounded value
    auto digitAt = [&](int k) -> char {
        int i = d.exponent - k;
        return i >= 0 && i < int(d.digits.size()) ? d.digits[size_t(i)] : '0';
    };
    // Integer places run from the highest down to 10^0, so a value below 1 still gets its leading
    // 0.
    for (int k = std::max(d.digits.empty() ? 0 : d.exponent, 0); k >= 0; --k) out.push_back(digitAt(k));
    if (decimals > 0) {
        out.push_back('.');
        for (int k = -1; k >= -decimals; --k) out.push_back(digitAt(k));
    }
    return out;
}

// C's %.<precision>g: exponent form when the exponent is < -4 or >= precision, at least two exponent digits.
String FormatC_g(double value, int precision) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    Decimal d = ToDecimal(value, precision);
    // Unlike FormatGeneral, negative zero keeps its sign here.
    if (d.digits.empty()) return d.negative ? "-0" : "0";
    // Exponent form as C writes it: lower-case e, a sign and at least two exponent digits, so
    // 0.00001 gives 1e-05.
    if (d.exponent < -4 || d.exponent >= precision) {
        String out = d.negative ? "-" : "";
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) out.append(1, '.').append(d.digits, 1, String::npos);
        out.push_back('e');
        out.append(ExponentText(d.exponent, 2, true));
        return out;
    }
    // The fixed form is the same as FormatGeneral's for a non-zero value.
    return FormatGeneral(value, precision, 0);
}

}   // namespace

// The shortest round-trip digits of a value are its 15-digit form whenever there are 15 or fewer of
// them (every 15-digit decimal survives the trip through a double). Longer ones are rounded to 15
// digits by to_chars; where its halves-to-even rounding could differ from halves away from zero (16
// digits ending in 5) the exact expansion is rounded.
void AppendFloatToStr(String& out, double value) {
    if (!std::isfinite(value)) {
        out += NonFinite(value);
        return;
    }
    if (value == 0) {
        out.push_back('0');
        return;
    }
    char buf[64];
    char digits[24];
    int n = 0, exponent = 0;
    // Splits to_chars's scientific text into the mantissa digits, without sign and point, and the
    // decimal exponent.
    auto parse = [&](const char* end) {
        n = 0;
        const char* p = buf[0] == '-' ? buf + 1 : buf;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.') digits[n++] = *p;
        // p stands on the 'e'; the exponent always carries a sign, so its digits start two further
        // on.
        const bool negative = p[1] == '-';
        exponent = 0;
        for (const char* q = p + 2; q < end; ++q) exponent = exponent * 10 + (*q - '0');
        if (negative) exponent = -exponent;
    };
    parse(std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr);
    if (n == 16 && digits[15] == '5') {
        out += FormatGeneral(value, 15, 0);   // maybe an exact half: the exact expansion decides
        return;
    }
    // Longer shortest forms are cut to 15 significant digits (14 after the point), then trailing
    // zeros go: 0.30000000000000004 gives 300000000000000, then 3, printed as 0.3.
    if (n > 15) {
        parse(std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr);
    }
    while (n > 1 && digits[n - 1] == '0') --n;
    if (value < 0) out.push_back('-');
    // Same thresholds as FormatGeneral at precision 15, with the exponent unpadded and without
    // '+': 1E-5, 1.5E20.
    if (exponent < -4 || exponent >= 15) {
        out.push_back(digits[0]);
        if (n > 1) out.append(1, '.').append(digits + 1, size_t(n - 1));
        out.push_back('E');
        char e[8];
        out.append(e, std::to_chars(e, e + sizeof e, exponent).ptr);
    } else if (exponent < 0) {
        out.append("0.").append(size_t(-exponent - 1), '0').append(digits, size_t(n));
    } else {
        const int intDigits = exponent + 1;
        out.append(digits, size_t(std::min(n, intDigits)));
        if (n < intDigits) out.append(size_t(intDigits - n), '0');
        if (n > intDigits) out.append(1, '.').append(digits + intDigits, size_t(n - intDigits));
    }
}

String FloatToStr(double value) {
    String s;
    AppendFloatToStr(s, value);
    return s;
}

String FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    // Precision is held to 1..17 and digits to the range each format takes; any other format value
    // prints as general.
    precision = std::clamp(precision, 1, 17);
    switch (format) {
    case ffExponent: return FormatExponent(value, precision, std::clamp(digits, 0, 4));
    case ffFixed: return FormatFixed(value, precision, std::clamp(digits, 0, 18));
    case ffGeneral:
    default: return FormatGeneral(value, precision, std::clamp(digits, 0, 4));
    }
}

String Gcvt5(double value) { return FormatC_g(value, 5); }

// ---- text to numbers ----

namespace {

// Every byte up to the space counts as blank, control characters included; bytes from 0x80 do not.
bool IsBlank(char c) { return (unsigned char)c <= ' '; }

String Trimmed(const String& s) { return Trim(s); }

bool ParseInt(const String& text, long long& out) {
    String s = Trimmed(text);
    size_t i = 0;
    bool neg = false;
    // One sign, then an optional $ or 0x/0X hex prefix after it.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it is refused.
    if (i >= s.size()) return false;
    unsigned long long v = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, base);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    // Hex up to 8 digits without a minus reads as a 32-bit two's-complement value: $80000000 gives
    // -2147483648.
    if (base == 16 && !neg && v <= 0xFFFFFFFFull) {   // $FFFFFFFF is -1, as 32-bit hex reads
        out = (long long)(std::int32_t)(std::uint32_t)v;
        return true;
    }
    // A magnitude of 2^63 fits only as a negative; -(v - 1) - 1 builds it without overflowing, so
    // -9223372036854775808 gives the smallest long long while 9223372036854775808 is refused.
    if (v > (1ull << 63)) return false;
    out = neg ? -(long long)(v - 1) - 1 : (long long)v;
    if (!neg && v == (1ull << 63)) return false;
    return true;
}

// Decimal exponent of the first non-zero digit of a well-formed number text (0 for zero).
long long DecimalMagnitude(const char* p, const char* end) {
    // intLen counts digits before the point; firstNonZero is the index of the first non-zero digit
    // among all mantissa digits.
    long long intLen = 0, firstNonZero = -1, index = 0;
    bool point = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9') continue;
        if (!point) ++intLen;
        if (firstNonZero < 0 && *p != '0') firstNonZero = index;
        ++index;
    }
    if (firstNonZero < 0) return 0;
    long long e = 0;
    // The exponent is capped at 10^9 while it is read, so a long exponent text cannot overflow.
    if (p < end) {
        ++p;
        bool neg = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end; ++p) e = std::min<long long>(e * 10 + (*p - '0'), 1000000000LL);
        if (neg) e = -e;
    }
    // 0.0012e5: intLen 1, first non-zero at index 3, so 1 - 3 - 1 + 5 = 2, as 120 is 1.2e2.
    return intLen - firstNonZero - 1 + e;
}

bool ParseFloat(const String& text, double& out) {
    String s = Trimmed(text);
    // [sign] digits [. digits] [e [sign] digits], at least one mantissa digit
    size_t i = 0, n = s.size();
    // The shape is checked by hand so that texts from_chars would take, such as inf or nan, are
    // refused.
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mant = 0;
    while (i < n && std::isdigit((unsigned char)s[i])) {
        ++i;
        ++mant;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit((unsigned char)s[i])) {
            ++i;
            ++mant;
        }
    }
    if (mant == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t ed = 0;
        while (i < n && std::isdigit((unsigned char)s[i])) {
            ++i;
            ++ed;
        }
        if (ed == 0) return false;
    }
    if (i != n) return false;
    const char* b = s.data();
    if (*b == '+') ++b;
    double v = 0;
    auto r = std::from_chars(b, s.data() + n, v);
    if (r.ptr != s.data() + n) return false;
    // Out of range with a magnitude above 0 is an overflow; a negative magnitude is an underflow,
    // read as 0.
    if (r.ec == std::errc::result_out_of_range) {
        // too large is an error; too small reads as 0
        if (DecimalMagnitude(b, s.data() + n) > 0) return false;
        v = 0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    out = v;
    return true;
}

}   // namespace

bool TryStrToInt(const String& s, int& value) {
    long long v;
    if (!ParseInt(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    value = int(v);
    return true;
}

int StrToInt(const String& s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int StrToIntDef(const String& s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToFloat(const String& s, double& value) { return ParseFloat(s, value); }

double StrToFloat(const String& s) {
    double v;
    if (!ParseFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const String& s, double def) {
    double v;
    return ParseFloat(s, v) ? v : def;
}

// ---- text ----

String TrimLeft(const String& s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return s.substr(b);
}

String TrimRight(const String& s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return s.substr(0, e);
}

String Trim(const String& s) { return TrimLeft(TrimRight(s)); }

String UpperCase(const String& s) {
    String r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

String LowerCase(const String& s) {
    String r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

// ---- file names ----

namespace {
size_t NameStart(const String& path) {
    auto p = path.find_last_of("/\\");
    return p == String::npos ? 0 : p + 1;
}
size_t ExtStart(const String& path) {   // position of the extension's dot, or npos
    auto dot = path.rfind('.');
    // A dot in a folder name is no extension: a.d/f has none, while dir/.rc has .rc.
    return dot == String::npos || dot < NameStart(path) ? String::npos : dot;
}
}   // namespace

String ExtractFileName(const String& path) { return path.substr(NameStart(path)); }
String ExtractFilePath(const String& path) { return path.substr(0, NameStart(path)); }

String ExtractFileDir(const String& path) {
    size_t n = NameStart(path);
    if (n > 1) --n;   // drop the separator, but keep a lone root "/"
    return path.substr(0, n);
}

String ExtractFileExt(const String& path) {
    auto d = ExtStart(path);
    return d == String::npos ? String() : path.substr(d);
}

// A name without extension gets ext appended: a/b becomes a/b.bmp.
String ChangeFileExt(const String& path, const String& ext) {
    auto d = ExtStart(path);
    return (d == String::npos ? path : path.substr(0, d)) + ext;
}

bool FileExists(const String& path) {
    std::error_code ec;
    // The error_code form makes a missing or unreadable path give false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const String& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool DeleteFile(const String& path) { return ::unlink(path.c_str()) == 0; }

// ---- command line ----

namespace {
std::vector<String>& Args() {
    static std::vector<String> args;
    return args;
}
String ExePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? String() : p.string();
}
}   // namespace

void SetCommandLine(int argc, char** argv) {
    auto& a = Args();
    a.clear();
    // A null argv or entry is stored as an empty string.
    for (int i = 0; i < argc; ++i) a.emplace_back(argv && argv[i] ? argv[i] : "");
    String exe = ExePath();
    // The first argument is replaced by the real program path where it can be read; with no
    // arguments at all the path alone is stored.
    if (a.empty()) a.push_back(exe);
    else if (!exe.empty()) a[0] = exe;
}

int ParamCount() { return Args().empty() ? 0 : int(Args().size()) - 1; }

String ParamStr(int i) {
    if (i == 0) return Args().empty() ? ExePath() : Args()[0];
    if (i < 0 || i >= int(Args().size())) return String();
    return Args()[size_t(i)];
}

std::uint32_t RandSeed = 0;

int Random(int range) {
    // The state advances on every call, also when range is 0 or less.
    RandSeed = RandSeed * 0x08088405u + 1u;
    if (range <= 0) return 0;
    // The high 32 bits of state times range fall in 0 .. range - 1: state 0x80000000 with range 10
    // gives 5.
    return int((std::uint64_t(RandSeed) * std::uint64_t(range)) >> 32);
}
