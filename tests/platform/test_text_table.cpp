// The shared text-table writer: numbers written from whole units give the text FloatToStr gives, the
// cuts to decimals, and the file that is replaced only when everything was written.
#include "Decimals.h"
#include "SysUtils.h"
#include "TestDisk.h"
#include "TextTable.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte, the two of µ included, and a missing file gives an empty string.
std::string Read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Writes each case through the table and through FloatToStr; reports the first lines that differ.
template <class Cases>
void ExpectSameText(Cases&& cases) {
    // One table collects every case's line and one string the expected text, so a run of a million
    // cases costs a single comparison when nothing differs.
    px::TextTable out;
    std::string expected;
    long long n = 0;
    // Each case gives a writer that puts a number into the table, and the plain value whose
    // FloatToStr text that line must equal.
    cases([&](auto write, double plain) {
        write(out);
        out.Line();
        expected += FloatToStr(plain) + "\n";
        ++n;
    });
    const std::string& got = out.str();
    if (got == expected) return;
    std::size_t a = 0, b = 0;
    // Both texts are walked line by line, reporting at most ten lines that differ.
    for (int shown = 0; shown < 10 && a < got.size() && b < expected.size();) {
        const std::size_t ea = got.find('\n', a), eb = expected.find('\n', b);
        if (got.compare(a, ea - a, expected, b, eb - b) != 0) {
            ++shown;
            ADD_FAILURE() << got.substr(a, ea - a) << " vs " << expected.substr(b, eb - b);
        }
        a = ea + 1;
        b = eb + 1;
    }
    // The failure gives the total number of cases.
    FAIL() << n << " cases";
}

TEST(TextTable, RoundedAndTruncatedMatchFloatToStr) {
    ExpectSameText([](auto each) {
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> mant(-10.0, 10.0);
        std::uniform_int_distribution<int> exp10(-9, 17), dec(0, 9);
        // With leading 9s, rounding at the 15th digit can carry into a new digit, as
        // 999999999999999.9 becomes 1E15.
        std::uniform_real_distribution<double> nines(9.0, 10.0);   // the least room at the 15th digit
        for (int i = 0; i < 1000000; ++i) {
            const double v = (i % 2 ? mant(rng) : nines(rng)) * std::pow(10.0, exp10(rng));
            const int d = dec(rng);
            each([&](px::TextTable& t) { t.Rounded(v, d); }, RoundDecimals(v, d));
            each([&](px::TextTable& t) { t.Truncated(v, d); }, TruncDecimals(v, d));
        }
        // single-precision measurements as the tables hold them
        std::uniform_real_distribution<float> um(-50.0f, 200.0f);
        for (int i = 0; i < 300000; ++i) {
            const float v = um(rng);
            each([&](px::TextTable& t) { t.Rounded(v, 3); }, RoundDecimals(v, 3));
            each([&](px::TextTable& t) { t.Rounded(v, 1); }, RoundDecimals(v, 1));
        }
        for (double v : {0.0, -0.0, -0.0004, 0.00005, 2.5, -1e300, 1e-300, 1e15, 999999999999999.0, DBL_MAX,
                         std::numeric_limits<double>::infinity(), std::nan("")}) {
            // -1 decimals and nine or more are tried on the edge values as well.
            for (int d : {0, 3, 5, 8, 9, -1}) {
                each([&](px::TextTable& t) { t.Rounded(v, d); }, RoundDecimals(v, d));
                each([&](px::TextTable& t) { t.Truncated(v, d); }, TruncDecimals(v, d));
            }
        }
    });
}

// The units only hint at the digits: a value a few steps of its last bit beside the decimal, or far
// from it, is written as FloatToStr writes it.
TEST(TextTable, NumUnitsWritesTheValueWhereverItLies) {
    ExpectSameText([](auto each) {
        const double units[] = {1,
                                5,
                                10,
                                999,
                                1000,
                                12345,
                                99999999,
                                100000000,
                                123456789012345,
                                999999999999999,
                                100000000000000,
                                7,
                                -1,
                                -1000,
                                -123456789012345};
        for (double u : units)
            for (int d = 0; d <= 8; ++d) {
                // For example, u = 12345 with d = 3 gives 12.345.
                const double exact = u / std::pow(10.0, d);
                // pow(0.1, d) and 1/pow(10, d) can round to neighbouring doubles, while 0.001 and
                // 0.1 put the value far from u/10^d whenever d differs.
                for (double m : {std::pow(0.1, d), 1 / std::pow(10.0, d), 0.001, 0.1}) {
                    double x = u * m;
                    // Stepping 40 last-bit steps down and then walking 81 values checks every
                    // double within 40 steps of u*m.
                    for (int k = 0; k < 40; ++k) x = std::nextafter(x, -INFINITY);
                    for (int k = -40; k <= 40; ++k, x = std::nextafter(x, INFINITY))
                        each([&](px::TextTable& t) { t.NumUnits(x, u, d); }, x);
                }
                // A relative error of 4e-16 is about two last-bit steps above the decimal.
                each([&](px::TextTable& t) { t.NumUnits(exact * (1 + 4e-16), u, d); }, exact * (1 + 4e-16));
                each([&](px::TextTable& t) { t.NumUnits(exact * 2, u, d); }, exact * 2);
                each([&](px::TextTable& t) { t.NumUnits(-exact, u, d); }, -exact);
            }
        // pixel coordinates: µm · 10^6 / nm per pixel cut toward zero, times 0.001
        std::mt19937_64 rng(5);
        std::uniform_real_distribution<float> um(-10.0f, 300.0f);
        for (int i = 0; i < 300000; ++i) {
            // Units are cut toward zero with 107 nm per pixel, then scaled by 0.001 as the
            // coordinate.
            const double u = std::trunc(double(um(rng)) * 1000000.0 / 107.0);
            each([&](px::TextTable& t) { t.NumUnits(u * 0.001, u, 3); }, u * 0.001);
        }
        // Units that are not whole, are huge or are NaN must not change the text.
        for (double u : {0.5, 1e15, 1e300, std::nan("")}) each([&](px::TextTable& t) { t.NumUnits(1.5, u, 3); }, 1.5);
        each([&](px::TextTable& t) { t.NumUnits(1e-20, 0, 3); }, 1e-20);
    });
}

TEST(TextTable, Cuts) {
    EXPECT_DOUBLE_EQ(RoundDecimals(0.125, 2), 0.12);   // an exact half toward zero
    EXPECT_DOUBLE_EQ(RoundDecimals(-0.125, 2), -0.12);
    // -1.23456 to three decimals goes to the nearer -1.235.
    EXPECT_DOUBLE_EQ(RoundDecimals(-1.23456, 3), -1.235);
    EXPECT_DOUBLE_EQ(TruncDecimals(-2.0009, 3), -2.0);
    EXPECT_DOUBLE_EQ(TruncDecimals(12.37, 1), 12.3);
    // too large to scale, or nothing left to cut: the value itself, never infinity
    EXPECT_EQ(TruncDecimals(DBL_MAX, 3), DBL_MAX);
    EXPECT_EQ(TruncDecimals(-1e300, 4), -1e300);
    // The fraction 0.5 already fits in three decimals, so the value comes back unchanged.
    EXPECT_EQ(TruncDecimals(1e13 + 0.5, 3), 1e13 + 0.5);
    EXPECT_EQ(TruncDecimals(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(TruncDecimals(std::nan(""), 2)));
    double units = 7;
    // For 2^52 with no decimals TruncUnits returns false and leaves units as they were.
    EXPECT_FALSE(TruncUnits(4503599627370496.0, 0, units));   // 2^52
    EXPECT_EQ(units, 7);
    // The half is cut toward zero.
    EXPECT_TRUE(TruncUnits(-4503599627370495.5, 0, units));
    EXPECT_EQ(units, -4503599627370495.0);
    px::TextTable t;
    t.Truncated(DBL_MAX, 3);
    EXPECT_EQ(t.str(), FloatToStr(DBL_MAX));
}

TEST(TextTable, WritesTheFileOnlyWhenComplete) {
    const fs::path dir = fs::path(PX_TEST_TMP) / "text_table";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "t.txt").string();
    {
        px::TextTable t;
        t.Text("a");
        EXPECT_FALSE(t.Commit());   // no file opened
        ASSERT_TRUE(t.Open(path));
        t.Text("µ");
        t.Tab();
        t.Int(-12);
        t.Tab();
        // 2.5 with no decimals writes 2, the exact half going toward zero as in RoundDecimals.
        t.Rounded(2.5, 0);
        t.Line();
        ASSERT_TRUE(t.Commit());
        EXPECT_EQ(Read(path), "µ\t-12\t2\n");
    }
    {
        // a full disk: the earlier file stays, the commit says so
        px::test::FileSizeLimit limit(1 << 20);
        // About 3.3 MB of lines, 300000 of 11 bytes, exceed the 1 MiB limit.
        px::TextTable t;
        ASSERT_TRUE(t.Open(path));
        for (int i = 0; i < 300000; ++i) {
            t.Text("0123456789");
            t.Line();
        }
        EXPECT_FALSE(t.Commit());
        // Ok stays false once a write has failed.
        EXPECT_FALSE(t.Ok());
    }
    EXPECT_EQ(Read(path), "µ\t-12\t2\n");
    // The failed write leaves no extra file beside t.txt.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    px::TextTable t;
    // Opening fails when the folder does not exist.
    EXPECT_FALSE(t.Open((dir / "missing" / "t.txt").string()));
}

}   // namespace
