// The command line of the generators (pxvsynth, glidexsynth): `TOOL OUT [--option VALUE | --flag]...`,
// one output file and options, each with one value or none. Numbers are the whole argument and finite.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace pxtools {

// A number written as the whole text (decimal or exponent form), finite: "nan", "inf" and values
// beyond the double range are refused.
bool ParseNumber(const std::string& text, double& v);
// A whole decimal number written as the whole text, within lo .. hi.
bool ParseWhole(const std::string& text, long long lo, long long hi, long long& v);
bool ParseWhole(const std::string& text, int lo, int hi, int& v);
// "A<sep>B" cut at the first separator; false without one.
bool Split(const std::string& text, char sep, std::string& a, std::string& b);
// The table of true parameters beside OUT: OUT with its extension (from the name's last dot)
// replaced by ".truth.tsv".
std::string TruthPath(const std::string& out);

using Taker = std::function<bool(const std::string& value)>;   // false: the value is refused
// Takers of option values: a number as ParseNumber takes it, a whole number within lo .. hi.
Taker Number(double& to);
Taker Whole(int lo, int hi, int& to);

class CommandLine {
public:
    // `usage` is printed after every refusal and for --help (-h).
    CommandLine(std::string tool, std::string usage) : tool_(std::move(tool)), usage_(std::move(usage)) {}

    // An option with a value: `take` reads it and returns false to refuse it, which ends the parse with
    // `refusal` as the message.
    void Option(const std::string& name, Taker take, std::string refusal);
    // An option without a value.
    void Flag(const std::string& name, std::function<void()> set);

    // Reads the arguments after the program name. Returns -1 when the tool is to run, else its exit
    // status: 0 after the usage for --help, 2 after a refusal (the message and the usage on `err`):
    // an unknown option, a missing or refused value, a second output file or none.
    int Parse(int argc, const char* const* argv);
    const std::string& Output() const { return out_; }
    // Prints "TOOL: message" and the usage on `err`; returns 2, the exit status of bad arguments.
    int Refuse(const std::string& message) const;

    std::FILE* out = stdout;   // where --help goes
    std::FILE* err = stderr;   // where refusals go

private:
    struct Entry {
        Taker take;                  // options with a value
        std::function<void()> set;   // flags
        std::string refusal;
    };
    std::string tool_, usage_, out_;
    std::map<std::string, Entry> entries_;
};

}   // namespace pxtools
