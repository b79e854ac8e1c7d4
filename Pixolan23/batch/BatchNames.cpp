/*
 * Builds the output file names of the batch commands from a record's path. ExtensionDot finds
 * where the file name's extension starts, and WithoutExtension and the two name builders cut the
 * path there and append a suffix of the settings. CommandLineSetting turns a command-line text
 * into a setting value within a range.
 */
#include "batch/BatchNames.h"

#include <algorithm>

namespace pxbatch {

namespace {

// Position of the '.' that starts the extension of the file name, npos when it has none.
std::size_t ExtensionDot(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // A dot before the file name's start belongs to a directory: for "a.b/rec" slash is 3,
    // nameStart 4 and dot 1, so there is no extension. A leading dot counts, so "d/.x" gives the
    // base "d/".
    return dot != std::string::npos && dot >= nameStart ? dot : std::string::npos;
}

}   // namespace

std::string WithoutExtension(const std::string& path) {
    const std::size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

OutputNames TrackOutputNames(const std::string& inputPath, const TrackSettings& s, bool linkTracks,
                             bool channelLetters) {
    OutputNames n;
    const std::size_t dot = ExtensionDot(inputPath);
    n.base = WithoutExtension(inputPath);
    const std::string ext = dot == std::string::npos ? std::string() : inputPath.substr(dot + 1);
    // With radius 5, length 20, Q 10 and limit 300 this gives "-R5L20q10c300"; a negative setting
    // keeps its minus sign, as in "-R-5".
    n.suffix = "-R" + std::to_string(s.maxRadPx) + "L" + std::to_string(s.minTrackLen) + "q" +
               std::to_string(s.sensThr) + "c" + std::to_string(s.clustThr);
    if (linkTracks) n.suffix += "-L";
    // The size check keeps ext[2] within the extension, so a short one such as "ab", or none at
    // all, adds no letter.
    if (channelLetters && ext.size() >= 3 && (ext[2] == 'G' || ext[2] == 'R')) n.suffix += ext[2];
    n.pxi = n.base + n.suffix + ".pxi";
    n.txt = n.base + n.suffix + ".txt";
    return n;
}

std::string SfdaTableName(const std::string& recordPath, SfdaTest test, const SfdaSettings& s) {
    std::string part;
    switch (test) {
    case SfdaTest::S: part = "-Stest" + std::to_string(s.stepThresh); break;
    case SfdaTest::P: part = "-Ptest" + std::to_string(s.pedThresh); break;
    case SfdaTest::MS: part = "-MStest" + std::to_string(s.twoSthresh); break;
    }
    return WithoutExtension(recordPath) + part + "w" + std::to_string(s.windLen) + "thr" +
           std::to_string(s.dropThresh) + ".txt";
}

std::optional<int> CommandLineSetting(const std::string& text, int lo, int hi) {
    std::size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    const bool negative = text[b] == '-';
    if (text[b] == '+' || text[b] == '-') ++b;
    // A sign with no digits after it ("-" or " + ") ends here, because b has moved past e.
    if (b > e) return std::nullopt;
    long long v = 0;
    for (std::size_t i = b; i <= e; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // Clamping at 2^40 keeps v from overflowing on a long run of digits.
        v = std::min(v * 10 + (text[i] - '0'), 1LL << 40);   // beyond any setting: stays out of range
    }
    if (negative) v = -v;
    return v >= lo && v <= hi ? int(v) : 0;
}

}   // namespace pxbatch
