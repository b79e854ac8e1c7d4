// The settings file "Pixolan.ini": one setting per line, the key, one blank and the value, each line
// ended by a line feed. Reading applies each line on its own (unknown keys and values outside a
// key's range change nothing); writing gives the 14 keys in a fixed order.
// Numbers are written and read with '.' as decimal separator.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace pxset {

// The values the file carries, with the program's defaults.
struct Settings {
    double fitStep = 0.1;        // fitting limit, pixels ("TrackingLimit")
    double curFWHMnm = 250.0;    // spot FWHM, nm ("FWHM(nm)")
    int velStep = 3;             // velocity interval, frames ("VelocityStep")
    int runningNum = 3;          // running sum / average length, frames ("RunningBufSize")
    int profWidth = 1;           // profile width, pixels ("ProfileWidth")
    double scaleBarSize = 5.0;   // scale bar length, µm ("ScaleBarSize")
    int printZoom = 3;           // ("PrintZoom")
    int localBkgrRad = 3;        // local background radius, pixels ("LocalBackgrRad")
    int zoom = 1;                // display zoom ("Zoom")
    int maxRad = 5;              // tracking link radius, pixels ("MaxTrackingJump")
    int minTrackLen = 20;        // minimum track length, points ("MinTrackLength")
    int sensThr = 10;            // spot Q threshold ("Q_threshold")
    int clustThr = 300;          // cluster threshold, counts per pixel ("ClusterThreshold")
    int windLen = 10;            // detection window length, frames ("DetectWindow")
};

// The keys in the writer's order; None for a line whose key is none of them.
enum class Key {
    None,
    TrackingLimit,
    FWHM,
    VelocityStep,
    RunningBufSize,
    ProfileWidth,
    ScaleBarSize,
    PrintZoom,
    LocalBackgrRad,
    Zoom,
    MaxTrackingJump,
    MinTrackLength,
    Q_threshold,
    ClusterThreshold,
    DetectWindow,
};
constexpr int kKeyCount = 14;

// The key's text in the file ("FWHM(nm)" for Key::FWHM); "" for None.
const char* KeyName(Key key);

// Key and value of one line: the key runs to the first blank (the whole line without one), the value
// from after that blank to the next blank or the end of the line.
struct ParamLine {
    std::string_view key;
    std::string_view value;
};
ParamLine SplitParam(std::string_view line);

// Applies one line to s: the key is compared exactly, the value parsed ("TrackingLimit" as a decimal
// number, every other key as an integer; text that is no number gives 0) and stored when it lies in
// the key's range. Ranges: TrackingLimit 0.0049 < v <= 0.5, FWHM(nm) >= 10, VelocityStep 1..100,
// RunningBufSize 2..10 (the running-sum ring holds 10 frames), ProfileWidth 2..50, ScaleBarSize
// 2..99999, PrintZoom 1..10, LocalBackgrRad 1..20, Zoom 1..30, MaxTrackingJump 1..30,
// MinTrackLength 5..9999, Q_threshold 2..999, ClusterThreshold 3..64999, DetectWindow 1..10.
struct Applied {
    Key key = Key::None;     // the key found, None for an unknown one
    bool accepted = false;   // the value was stored
};
Applied ApplyParam(Settings& s, std::string_view line);

// Reads the file from f and calls `line` with each line ended by a line feed, without it (and without
// a carriage return before it). Bytes after the last line feed are no line. Lines are passed whole,
// whatever their length. False when a read error stopped the reading.
bool ForEachLine(std::FILE* f, const std::function<void(std::string_view)>& line);

// The whole file for s: the 14 keys in order, integers in plain decimal, the three decimal settings
// (fitStep, curFWHMnm, scaleBarSize) in the shortest general form, each line ended by a line feed.
std::string SettingsText(const Settings& s);

}   // namespace pxset
