/*
 * Reads the generators' command lines. ParseNumber and ParseWhole accept a value only when the
 * whole text parses, and Number and Whole wrap them as Takers bound to a caller's variable.
 * CommandLine keeps a map from option name to entry; Option and Flag must be called before Parse,
 * and registering a name again replaces the earlier entry. Parse walks argv once, hands each
 * option its following value, and keeps the single argument that does not start with "--" as the
 * output path.
 */
#include "args/ToolArgs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace pxtools {

bool ParseNumber(const std::string& text, double& v) {
    const char* s = text.c_str();
    char* end = nullptr;
    // errno is cleared first so that only an ERANGE from this call refuses the value.
    errno = 0;
    const double d = std::strtod(s, &end);
    // end == s means no number at all ("" or "abc"), and a non-nul *end means trailing text
    // ("12ms"). isfinite refuses the "inf" and "nan" that strtod itself accepts.
    if (end == s || *end != '\0' || errno != 0 || !std::isfinite(d)) return false;
    v = d;
    return true;
}

bool ParseWhole(const std::string& text, long long lo, long long hi, long long& v) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 10: "010" is ten, and "0x10" stops at the x and is refused. strtoll skips leading
    // whitespace, so " 5" is accepted.
    const long long n = std::strtoll(s, &end, 10);
    if (end == s || *end != '\0' || errno != 0 || n < lo || n > hi) return false;
    v = n;
    return true;
}

bool ParseWhole(const std::string& text, int lo, int hi, int& v) {
    long long n = 0;
    if (!ParseWhole(text, static_cast<long long>(lo), static_cast<long long>(hi), n)) return false;
    // The cast keeps the value, since it lies within the int bounds lo..hi.
    v = static_cast<int>(n);
    return true;
}

bool Split(const std::string& text, char sep, std::string& a, std::string& b) {
    const auto at = text.find(sep);
    if (at == std::string::npos) return false;
    a = text.substr(0, at);
    // Either side may be empty, e.g. "x64" gives a = "", which the number parsers then refuse.
    b = text.substr(at + 1);
    return true;
}

std::string TruthPath(const std::string& out) {
    std::string truth = out;
    const auto dot = truth.find_last_of('.');
    const auto slash = truth.find_last_of('/');
    // A dot counts only after the last slash. "out.pxv" gives "out.truth.tsv", "run.d/out" gives
    // "run.d/out.truth.tsv" and ".hidden" gives ".truth.tsv".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) truth.resize(dot);
    return truth + ".truth.tsv";
}

Taker Number(double& to) {
    // Captures `to` by reference, so the variable must outlive Parse.
    return [&to](const std::string& v) { return ParseNumber(v, to); };
}

Taker Whole(int lo, int hi, int& to) {
    return [lo, hi, &to](const std::string& v) { return ParseWhole(v, lo, hi, to); };
}

void CommandLine::Option(const std::string& name, Taker take, std::string refusal) {
    // An empty set marks this entry as an option that takes a value.
    entries_[name] = Entry{std::move(take), {}, std::move(refusal)};
}

void CommandLine::Flag(const std::string& name, std::function<void()> set) {
    entries_[name] = Entry{{}, std::move(set), {}};
}

int CommandLine::Refuse(const std::string& message) const {
    std::fprintf(err, "%s: %s\n%s", tool_.c_str(), message.c_str(), usage_.c_str());
    return 2;
}

int CommandLine::Parse(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // --help prints the usage only if it is reached before any refusal, since an earlier bad
        // argument returns first.
        if (a == "--help" || a == "-h") {
            std::fputs(usage_.c_str(), out);
            return 0;
        }
        // Anything not starting with "--" is the output path, including "-x". Values such as "-5"
        // never reach here, because the option before them consumes them.
        if (a.rfind("--", 0) != 0) {
            if (!out_.empty()) return Refuse("more than one output file: " + a);
            out_ = a;
            continue;
        }
        const auto e = entries_.find(a);
        if (e == entries_.end()) return Refuse("unknown option " + a);
        if (e->second.set) {
            e->second.set();
            continue;
        }
        if (i + 1 >= argc) return Refuse("missing value for " + a);
        // ++i consumes the value so the loop does not read it as the next argument; a value may
        // itself begin with "--".
        if (!e->second.take(argv[++i])) return Refuse(e->second.refusal);
    }
    if (out_.empty()) return Refuse("no output file given");
    return -1;
}

}   // namespace pxtools
