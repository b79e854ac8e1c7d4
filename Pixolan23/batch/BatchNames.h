// Output names of the batch commands: the record's path without its extension and a suffix of the
// settings; ".pxi" for the track file or ".txt" for the text proposal of batch and command-line
// tracking, ".txt" for the statistics table of the single-fluorophore tests.
#pragma once

#include <optional>
#include <string>

namespace pxbatch {

// The tracking settings that the suffix shows.
struct TrackSettings {
    int maxRadPx = 0;      // linking radius, pixels
    int minTrackLen = 0;   // points
    int sensThr = 0;       // Q threshold
    int clustThr = 0;      // single-spot brightness limit, counts per pixel
};

struct OutputNames {
    std::string base;     // input path without '.' and extension
    std::string suffix;   // "-R5L20q10c300", then "-L" with linking, then the channel letter
    std::string pxi;      // base + suffix + ".pxi"
    std::string txt;      // base + suffix + ".txt"
};

// The path without the '.' and the extension, which is what follows the last '.' of the file name
// (after the last '/'); a name without an extension is the whole path.
std::string WithoutExtension(const std::string& path);

// The extension is what follows the last '.' of the file name (after the last '/'); a name without
// one keeps the whole path as base and gets no channel letter. The channel letter ("G" or "R", case
// sensitive) is the extension's third character; channelLetters false (the second build) drops it.
OutputNames TrackOutputNames(const std::string& inputPath, const TrackSettings& settings, bool linkTracks,
                             bool channelLetters);

// What batch and command-line tracking report for a record whose tracking found no track (no file
// is written then, an earlier one stays).
inline constexpr const char* kNoTracksText = "No tracks found: nothing written";

// The single-fluorophore test a batch runs.
enum class SfdaTest { S, P, MS };

// The detection window's settings that the table name shows.
struct SfdaSettings {
    int windLen = 10;      // frames
    int dropThresh = 10;   // counts per pixel
    int stepThresh = 15;   // S-test, ten times a signal-to-noise ratio
    int pedThresh = 15;    // P-test, likewise
    int twoSthresh = 15;   // multi-step test, likewise
};

// The statistics table of a record: WithoutExtension(path) + "-Stest" stepThresh, "-Ptest" pedThresh
// or "-MStest" twoSthresh, then "w" windLen "thr" dropThresh ".txt".
std::string SfdaTableName(const std::string& recordPath, SfdaTest test, const SfdaSettings& settings);

// A tracking setting given on the command line: the text as a decimal whole number (a sign allowed,
// blanks around it ignored) when it lies within [lo, hi], 0 (the setting is kept) when it lies
// outside, however many digits it has; nullopt when the text is no decimal whole number ("", "abc",
// "10.5", "1e3", "0x10").
std::optional<int> CommandLineSetting(const std::string& text, int lo, int hi);

}   // namespace pxbatch
