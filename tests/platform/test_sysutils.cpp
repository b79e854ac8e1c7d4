/*
 * These tests pin down the SysUtils conversions between numbers and text, trimming and case,
 * splitting of file names, file and folder checks, and the command-line accessors. Float output is
 * checked against fixed strings, against FloatToStrF's general format on random values, and under
 * a locale with a decimal comma. Each rejected text must raise EConvertError with a message that
 * quotes the input. The command-line test changes process-wide state through SetCommandLine and
 * clears it again with a zero count before it ends.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>

namespace {

// Pairs a double with the exact text expected for it; the FloatToStr and Gcvt5 tables both use it.
struct FloatCase {
    double value;
    const char* text;
};

// The cases fix 15 significant digits with trailing zeros dropped: 1/3 gives fifteen 3s and 2/3
// rounds its last digit to 7. The exponent form has an uppercase E, no plus sign and no padding,
// and starts below 0.0001 and at 1E15, so 0.0001 and 999999999999999 still print plain.
TEST(FloatToStr, ShortestFormWithFifteenDigits) {
    const double inf = std::numeric_limits<double>::infinity();
    const FloatCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.0, "3"},
        {250.0, "250"},
        {0.1, "0.1"},
        {0.05, "0.05"},
        {-0.25, "-0.25"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {12345.678, "12345.678"},
        {0.0001, "0.0001"},
        {1e-5, "1E-5"},
        {-1.25e-10, "-1.25E-10"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},   // rounds up to the next power of ten
        {1.5e20, "1.5E20"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {std::nan(""), "NAN"},
        {inf, "INF"},
        {-inf, "-INF"},
    };
    // Streaming the expected text names the failing case in the output.
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
}

// The fast path gives the exact expansion's 15-digit form: compared with the general format on values of
// every magnitude, on exact halves at the 16th digit, and appended to a text.
TEST(FloatToStr, FastPathMatchesTheExactExpansion) {
    // A fixed seed gives the same 200000 values on every run.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    // Exponents from -30 to 30 on a mantissa in [1, 10) reach both the plain and the exponent
    // forms.
    std::uniform_int_distribution<int> exp10(-30, 30);
    for (int i = 0; i < 200000; ++i) {
        double v = mant(rng) * std::pow(10.0, exp10(rng));
        // Every third value is cut to three decimals, so trailing zeros of the 15-digit form must
        // be dropped.
        if (i % 3 == 0) v = std::round(v * 1000) / 1000;
        // Odd indices are negated so that the sign is compared too.
        if (i % 2) v = -v;
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(FloatToStr(v), FloatToStrF(v, ffGeneral, 15, 0)) << v;
    }
    // 16-digit whole numbers ending in 5 are exact doubles below 2^53: halves go away from zero.
    EXPECT_EQ(FloatToStr(1000000000000005.0), "1.00000000000001E15");
    // 2.000000000000025E15 has a 5 in its 16th digit, so the 15th digit rises from 2 to 3 and the
    // sign is kept.
    EXPECT_EQ(FloatToStr(-2000000000000025.0), "-2.00000000000003E15");
    // 2^52 - 0.5 is exact: 450359962737049|5.5 rounds up to 450359962737050, and the trailing zero
    // is dropped.
    EXPECT_EQ(FloatToStr(4503599627370495.5), "4.5035996273705E15");
    String s = "x\t";
    // The number is added after the existing text, which stays in place.
    AppendFloatToStr(s, 2.5);
    EXPECT_EQ(s, "x\t2.5");
}

TEST(FloatToStr, IgnoresTheCLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The string setlocale returns may be overwritten by the next call, so it is copied before the
    // locale changes.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(FloatToStr(2.5), "2.5");
    EXPECT_EQ(FloatToStrF(2.5, ffFixed, 15, 2), "2.50");
    EXPECT_EQ(Gcvt5(2.5), "2.5");
    EXPECT_DOUBLE_EQ(StrToFloat("2.5"), 2.5);
    // EXPECT does not return early, so the locale is restored even when a check fails.
    std::setlocale(LC_ALL, saved.c_str());
}

// Precision counts significant digits; for the general and exponent formats digits is the least
// number of exponent digits (5E-006 pads to three), and for the fixed format it is the number of
// decimals.
TEST(FloatToStrF, GeneralExponentAndFixed) {
    struct Case {
        double v;
        TFloatFormat f;
        int precision, digits;
        const char* text;
    } cases[] = {
        // general with few digits: the graph axis labels
        {0.456, ffGeneral, 1, 3, "0.5"},
        {0.0456, ffGeneral, 1, 3, "0.05"},
        {1.0, ffGeneral, 1, 3, "1"},
        {0.25, ffGeneral, 1, 3, "0.3"},   // halves round away from zero
        {-2.5, ffGeneral, 1, 0, "-3"},
        {0.00000456, ffGeneral, 1, 3, "5E-006"},   // minimum exponent digits
        {1234.0, ffGeneral, 2, 0, "1.2E3"},
        {123.456, ffGeneral, 4, 0, "123.5"},
        // exponent: all digits kept, sign always
        {1234.5, ffExponent, 4, 2, "1.235E+03"},
        {-0.000123, ffExponent, 3, 0, "-1.23E-4"},
        {0.0, ffExponent, 3, 2, "0.00E+00"},
        // fixed
        {1.23456789, ffFixed, 15, 2, "1.23"},
        {1.23456789, ffFixed, 4, 6, "1.235000"},
        {2.5, ffFixed, 15, 0, "3"},
        {0.005, ffFixed, 15, 2, "0.01"},
        {-0.001, ffFixed, 15, 2, "0.00"},
        {99.996, ffFixed, 15, 2, "100.00"},
        {123456.0, ffFixed, 3, 1, "1.23E+5"},   // more integer digits than the precision
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStrF(c.v, c.f, c.precision, c.digits), c.text) << c.text;
}

// As with C's %g at five digits: a lowercase e and an exponent with a sign and at least two
// digits; 99999.5 rounds to 100000, six digits, so it switches to the exponent form.
TEST(Gcvt5, FiveSignificantDigitsAsTheCLibrary) {
    const FloatCase cases[] = {
        {0.0, "0"},         {12.0, "12"},       {12.345678, "12.346"},    {-0.001, "-0.001"}, {0.0001, "0.0001"},
        {0.00001, "1e-05"}, {12345.0, "12345"}, {123456.0, "1.2346e+05"}, {99999.5, "1e+05"}, {1.5e300, "1.5e+300"},
    };
    for (const auto& c : cases) EXPECT_EQ(Gcvt5(c.value), c.text) << c.text;
}

// Spaces around the number, a plus sign and hex with $ or 0x are accepted, up to the full 32-bit
// range.
TEST(StrToInt, ParsesAndReportsBadText) {
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt(" -17 "), -17);
    EXPECT_EQ(StrToInt("+5"), 5);
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("0x10"), 16);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    // Written as -2147483647 - 1 because 2147483648 does not fit an int before negation.
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    // Values one past either limit, doubled signs, a lone $ and fractions must all be rejected.
    for (const char* bad : {"", " ", "12a", "1.5", "2147483648", "-2147483649", "--1", "$", "abc"}) {
        try {
            StrToInt(bad);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, "'" + String(bad) + "' is not a valid integer value");
        }
    }
    // The default comes back instead of an exception.
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    EXPECT_EQ(StrToIntDef("7", -1), 7);
}

TEST(StrToFloat, ParsesAndReportsBadText) {
    EXPECT_DOUBLE_EQ(StrToFloat("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -1e-3 "), -0.001);
    EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
    EXPECT_DOUBLE_EQ(StrToFloat("5."), 5.0);
    EXPECT_DOUBLE_EQ(StrToFloat("+3E2"), 300.0);
    // Underflow gives zero, while the overflowing 1e999 below is rejected.
    EXPECT_EQ(StrToFloat("1e-400"), 0.0);
    // A decimal comma, nan, inf and hex floats are refused.
    for (const char* bad : {"", "abc", "1,5", "1e", "1e+", ".", "nan", "inf", "0x1p3", "1e999", "1.2.3"}) {
        try {
            StrToFloat(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, "'" + String(bad) + "' is not a valid floating point value");
        }
    }
    EXPECT_DOUBLE_EQ(StrToFloatDef("junk", 1.5), 1.5);
    // round trip of the general form
    for (double v : {0.1, 1e-5, 1.5e20, -123.456, 6.02214076e23}) EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), v);
}

TEST(Text, TrimAndCase) {
    // Tab, CR and LF count as spaces to trim.
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim(""), "");
    // The non-ASCII µ passes through unchanged.
    EXPECT_EQ(UpperCase("abc1µ"), "ABC1µ");
    EXPECT_EQ(LowerCase("ABC1"), "abc1");
    EXPECT_EQ(IntToStr(-12), "-12");
}

TEST(FileNames, PartsOfPaths) {
    EXPECT_EQ(ExtractFileName("/data/run1/rec.pxv"), "rec.pxv");
    // ExtractFilePath keeps the trailing separator and ExtractFileDir drops it.
    EXPECT_EQ(ExtractFilePath("/data/run1/rec.pxv"), "/data/run1/");
    EXPECT_EQ(ExtractFileDir("/data/run1/rec.pxv"), "/data/run1");
    EXPECT_EQ(ExtractFileExt("/data/run1/rec.pxv"), ".pxv");
    // A dot in a folder name is not an extension.
    EXPECT_EQ(ExtractFileExt("/data/run.1/rec"), "");
    EXPECT_EQ(ExtractFileName("C:\\data\\rec.pxG"), "rec.pxG");
    EXPECT_EQ(ExtractFilePath("rec.pxv"), "");
    EXPECT_EQ(ChangeFileExt("/a/rec.pxv", ".bmp"), "/a/rec.bmp");
    EXPECT_EQ(ChangeFileExt("/a.b/rec", ".txt"), "/a.b/rec.txt");
    // An empty extension removes only the last one.
    EXPECT_EQ(ChangeFileExt("rec.tar.gz", ""), "rec.tar");
}

TEST(FileNames, Exists) {
    const String dir = PX_TEST_TMP;
    const String file = dir + "/sysutils_exists.txt";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is checked.
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir));   // a folder is not a file
    EXPECT_TRUE(DirectoryExists(dir));
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(FileExists(""));
}

TEST(CommandLine, ParamStr) {
    char a0[] = "prog", a1[] = "/data/rec.pxv", a2[] = "5";
    char* argv[] = {a0, a1, a2};
    SetCommandLine(3, argv);
    // ParamCount leaves out argv[0].
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(1), "/data/rec.pxv");
    EXPECT_EQ(ParamStr(2), "5");
    EXPECT_EQ(ParamStr(3), "");
    EXPECT_EQ(ParamStr(-1), "");
    // ParamStr(0) must start with '/', so it is not simply the "prog" passed in.
    EXPECT_FALSE(ParamStr(0).empty());   // the program's path
    EXPECT_EQ(ParamStr(0).front(), '/');
    // A zero count clears the stored arguments so that later tests see none.
    SetCommandLine(0, nullptr);
    EXPECT_EQ(ParamCount(), 0);
}

}   // namespace
