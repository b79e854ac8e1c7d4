// The generators' command line: numbers written whole and finite, options, flags and refusals, and
// both generators run with good and with non-finite arguments.
#include "RunTool.h"
#include "args/ToolArgs.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tooltest::RunTool;

TEST(ToolArgs, NumbersAreTheWholeTextAndFinite) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Accepted texts must parse in full to a finite value. Refused are the NaN and infinity
    // spellings, 1e999 (which overflows a double), empty text and trailing characters.
    for (Case c : {Case{"1.5", true, 1.5}, Case{"-2", true, -2}, Case{"1e3", true, 1000}, Case{"0", true, 0},
                   Case{"nan", false, 0}, Case{"NaN", false, 0}, Case{"-nan", false, 0}, Case{"inf", false, 0},
                   Case{"-inf", false, 0}, Case{"Infinity", false, 0}, Case{"1e999", false, 0}, Case{"", false, 0},
                   Case{"1.5x", false, 0}, Case{"abc", false, 0}}) {
        double v = -7;
        EXPECT_EQ(pxtools::ParseNumber(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;   // a refused text leaves the value as it was
    }
}

TEST(ToolArgs, WholeNumbersWithinTheirRange) {
    int v = -1;
    // The bounds are inclusive: 10000 passes at the top, while 0 and 10001, just outside, are
    // refused. After each refusal, v still holds 10000.
    EXPECT_TRUE(pxtools::ParseWhole("10000", 1, 10000, v));
    EXPECT_EQ(v, 10000);
    for (const char* bad : {"0", "10001", "1.5", "1e3", "", "12a", "nan", "99999999999999999999"})
        EXPECT_FALSE(pxtools::ParseWhole(bad, 1, 10000, v)) << bad;
    EXPECT_EQ(v, 10000);
    long long seed = 0;
    // The upper bound 0xFFFFFFFF shows that a seed range reaches 4294967295 when stored in a long
    // long.
    EXPECT_TRUE(pxtools::ParseWhole("4294967295", 0, 0xFFFFFFFFLL, seed));
    EXPECT_EQ(seed, 4294967295LL);
}

TEST(ToolArgs, TruthTableBesideTheOutput) {
    // TruthPath replaces the extension after the last slash. A dot that appears only in a
    // directory name is not an extension, so "rec" simply gains the suffix.
    EXPECT_EQ(pxtools::TruthPath("/tmp/a.pxv"), "/tmp/a.truth.tsv");
    EXPECT_EQ(pxtools::TruthPath("/tmp/dir.d/rec"), "/tmp/dir.d/rec.truth.tsv");
    EXPECT_EQ(pxtools::TruthPath("rec.x.pxi"), "rec.x.truth.tsv");
}

// Reads a temporary file from its start to EOF and then closes it, so f must not be used
// afterwards.
std::string Contents(std::FILE* f) {
    std::string s;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
    std::fclose(f);
    return s;
}

class ToolCommandLine : public testing::Test {
protected:
    struct Parsed {
        int status;
        std::string output, out, err;
    };
    // Defines a numeric option, a whole option limited to 1..9 and a flag, all writing into
    // fixture fields. It prepends "tool" as argv[0] and sends out and err to temporary files so
    // their text can be compared.
    Parsed Parse(std::vector<const char*> words) {
        pxtools::CommandLine args("tool", "usage\n");
        args.Option("--d", pxtools::Number(d), "--d needs a number");
        args.Option("--n", pxtools::Whole(1, 9, n), "--n must be 1 to 9");
        args.Flag("--flag", [this] { flag = true; });
        args.out = std::tmpfile();
        args.err = std::tmpfile();
        words.insert(words.begin(), "tool");
        Parsed p;
        p.status = args.Parse(int(words.size()), words.data());
        p.output = args.Output();
        p.out = Contents(args.out);
        p.err = Contents(args.err);
        return p;
    }
    double d = 0;
    int n = 0;
    bool flag = false;
};

TEST_F(ToolCommandLine, TakesTheOutputOptionsAndFlags) {
    const Parsed p = Parse({"a.pxv", "--d", "2.5", "--flag", "--n", "3"});
    // A status of −1 means the program should go on; help gives 0 and a refusal gives 2, as the
    // other cases assert.
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(p.output, "a.pxv");
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(flag);
    EXPECT_EQ(p.err, "");
    // -h gives status 0 and prints the usage to out, even with an unknown option after it.
    const Parsed help = Parse({"a.pxv", "-h", "--bogus"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, "usage\n");
}

TEST_F(ToolCommandLine, RefusesWithTheMessageAndTheUsage) {
    struct Case {
        std::vector<const char*> words;
        const char* message;
    };
    for (const Case& c :
         {Case{{"a", "--d", "nan"}, "--d needs a number"}, Case{{"a", "--d", "-inf"}, "--d needs a number"},
          Case{{"a", "--d", "1e400"}, "--d needs a number"}, Case{{"a", "--n", "10"}, "--n must be 1 to 9"},
          Case{{"a", "--n"}, "missing value for --n"}, Case{{"a", "b"}, "more than one output file: b"},
          Case{{"--d", "1"}, "no output file given"}, Case{{"a", "--bogus", "1"}, "unknown option --bogus"}}) {
        const Parsed p = Parse(c.words);
        EXPECT_EQ(p.status, 2) << c.message;
        // Every refusal writes "tool: ", the message and a newline, followed by the usage, to err
        // only.
        EXPECT_EQ(p.err, std::string("tool: ") + c.message + "\nusage\n");
        EXPECT_EQ(p.out, "");
    }
}

TEST(ToolProcesses, GeneratorsWriteWithGoodArgumentsAndRefuseNonFiniteNumbers) {
    const std::string dir = PX_TEST_TMP;
    EXPECT_EQ(RunTool(PX_PXVSYNTH_EXE, dir + "/good.pxv", "--frames 2 --size 8x6 --spots 1 --fwhm 250").first, 0);
    EXPECT_TRUE(fs::exists(dir + "/good.pxv"));
    EXPECT_TRUE(fs::exists(dir + "/good.truth.tsv"));
    EXPECT_EQ(RunTool(PX_GLIDEXSYNTH_EXE, dir + "/good.pxi", "--tracks 2 --len 3 --velocity 0.5 --truth -").first, 0);
    EXPECT_TRUE(fs::exists(dir + "/good.pxi"));

    struct Case {
        const char* exe;
        const char* args;
        const char* message;
    };
    for (Case c : {Case{PX_PXVSYNTH_EXE, "--fwhm nan", "pxvsynth: --fwhm needs a number\n"},
                   Case{PX_PXVSYNTH_EXE, "--peak inf", "pxvsynth: --peak needs a number\n"},
                   Case{PX_PXVSYNTH_EXE, "--dt -Infinity", "pxvsynth: --dt needs a number\n"},
                   Case{PX_GLIDEXSYNTH_EXE, "--velocity -inf", "glidexsynth: bad --velocity\n"},
                   Case{PX_GLIDEXSYNTH_EXE, "--diffusion 0.1:nan", "glidexsynth: bad --diffusion\n"}}) {
        // Every case uses the same output path. Each one must exit with status 2, its error text
        // must begin with the expected message, and no output file may exist afterwards.
        const std::string out = dir + "/nonfinite.out";
        const auto [status, err] = RunTool(c.exe, out, c.args);
        EXPECT_EQ(status, 2) << c.args;
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
        EXPECT_FALSE(fs::exists(out)) << c.args;
    }
}

}   // namespace
