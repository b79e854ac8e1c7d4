/*
 * Parses and writes the settings text. ApplyParam splits a line with SplitParam, finds its key by
 * comparing it with KeyName of each entry of kKeys, parses the value and stores it only inside
 * that key's range. SettingsText walks the same kKeys array, so the writer's order and the
 * reader's set of known keys come from one list. ForEachLine cuts raw file bytes into the lines
 * ApplyParam takes.
 */
#include "reading/SettingsFile.h"

#include <cstdio>

#include "SysUtils.h"

namespace pxset {

namespace {

// This is the order SettingsText writes in; with fewer initialisers the trailing entries would be
// value-initialised to Key::None.
constexpr Key kKeys[kKeyCount] = {
    Key::TrackingLimit,  Key::FWHM,        Key::VelocityStep,     Key::RunningBufSize, Key::ProfileWidth,
    Key::ScaleBarSize,   Key::PrintZoom,   Key::LocalBackgrRad,   Key::Zoom,           Key::MaxTrackingJump,
    Key::MinTrackLength, Key::Q_threshold, Key::ClusterThreshold, Key::DetectWindow};

// Stores v into target when lo <= v <= hi.
bool Take(int& target, int v, int lo, int hi) {
    if (v < lo || v > hi) return false;
    target = v;
    return true;
}

}   // namespace

const char* KeyName(Key key) {
    switch (key) {
    case Key::TrackingLimit: return "TrackingLimit";
    case Key::FWHM: return "FWHM(nm)";
    case Key::VelocityStep: return "VelocityStep";
    case Key::RunningBufSize: return "RunningBufSize";
    case Key::ProfileWidth: return "ProfileWidth";
    case Key::ScaleBarSize: return "ScaleBarSize";
    case Key::PrintZoom: return "PrintZoom";
    case Key::LocalBackgrRad: return "LocalBackgrRad";
    case Key::Zoom: return "Zoom";
    case Key::MaxTrackingJump: return "MaxTrackingJump";
    case Key::MinTrackLength: return "MinTrackLength";
    case Key::Q_threshold: return "Q_threshold";
    case Key::ClusterThreshold: return "ClusterThreshold";
    case Key::DetectWindow: return "DetectWindow";
    case Key::None: break;
    }
    return "";
}

ParamLine SplitParam(std::string_view line) {
    ParamLine p;
    // With "Zoom 3 x" the key is "Zoom" and the value is "3"; with "Zoom  3" (two blanks) the
    // value is empty and parses to 0, which Zoom's range rejects.
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        p.key = line;
        return p;
    }
    p.key = line.substr(0, blank);
    const std::string_view rest = line.substr(blank + 1);
    // When no second blank follows, find gives npos and substr runs to the end of the line.
    p.value = rest.substr(0, rest.find(' '));
    return p;
}

Applied ApplyParam(Settings& s, std::string_view line) {
    const ParamLine p = SplitParam(line);
    Applied a;
    // Each KeyName is distinct, so at most one key matches; there is no early break, and the loop
    // compares all 14 names.
    for (Key k : kKeys)
        if (p.key == KeyName(k)) a.key = k;
    if (a.key == Key::None) return a;

    const String text(p.value);
    if (a.key == Key::TrackingLimit) {
        // A value that is no number becomes 0.0, which fails the lower bound, so the setting keeps
        // its value.
        const double v = StrToFloatDef(text, 0.0);
        if (v > 0.0049 && v <= 0.5) {   // false for NaN
            s.fitStep = v;
            a.accepted = true;
        }
        return a;
    }
    const int v = StrToIntDef(text, 0);
    // ScaleBarSize is a double but is read as a whole number through this temporary, so
    // "ScaleBarSize 5" stores 5.0.
    int whole = 0;
    switch (a.key) {
    case Key::FWHM:
        if (v >= 10) {
            s.curFWHMnm = v;
            a.accepted = true;
        }
        break;
    case Key::VelocityStep: a.accepted = Take(s.velStep, v, 1, 100); break;
    case Key::RunningBufSize: a.accepted = Take(s.runningNum, v, 2, 10); break;
    case Key::ProfileWidth: a.accepted = Take(s.profWidth, v, 2, 50); break;
    case Key::ScaleBarSize:
        a.accepted = Take(whole, v, 2, 99999);
        if (a.accepted) s.scaleBarSize = whole;
        break;
    case Key::PrintZoom: a.accepted = Take(s.printZoom, v, 1, 10); break;
    case Key::LocalBackgrRad: a.accepted = Take(s.localBkgrRad, v, 1, 20); break;
    case Key::Zoom: a.accepted = Take(s.zoom, v, 1, 30); break;
    case Key::MaxTrackingJump: a.accepted = Take(s.maxRad, v, 1, 30); break;
    case Key::MinTrackLength: a.accepted = Take(s.minTrackLen, v, 5, 9999); break;
    case Key::Q_threshold: a.accepted = Take(s.sensThr, v, 2, 999); break;
    case Key::ClusterThreshold: a.accepted = Take(s.clustThr, v, 3, 64999); break;
    case Key::DetectWindow: a.accepted = Take(s.windLen, v, 1, 10); break;
    default: break;
    }
    return a;
}

bool ForEachLine(std::FILE* f, const std::function<void(std::string_view)>& line) {
    std::string current;
    char buf[4096];
    std::size_t n;
    // current is kept across fread calls, so a line longer than the 4096-byte buffer, or one split
    // between two reads, still arrives whole.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') {
                current.push_back(buf[i]);
                continue;
            }
            // Only one carriage return right before the line feed is dropped, so "Zoom 3\r\n"
            // arrives as "Zoom 3".
            if (!current.empty() && current.back() == '\r') current.pop_back();
            line(current);
            current.clear();
        }
    }
    // fread returns 0 both at end of file and on error; ferror tells the two apart.
    return !std::ferror(f);
}

std::string SettingsText(const Settings& s) {
    // The lambdas turn each numeric value into a std::string so that it can be appended to t.
    const auto I = [](int v) { return std::string(IntToStr(v)); };
    const auto D = [](double v) { return std::string(FloatToStr(v)); };
    std::string t;
    for (Key k : kKeys) {
        t += KeyName(k);
        t += ' ';
        switch (k) {
        case Key::TrackingLimit: t += D(s.fitStep); break;
        case Key::FWHM: t += D(s.curFWHMnm); break;
        case Key::VelocityStep: t += I(s.velStep); break;
        case Key::RunningBufSize: t += I(s.runningNum); break;
        case Key::ProfileWidth: t += I(s.profWidth); break;
        case Key::ScaleBarSize: t += D(s.scaleBarSize); break;
        case Key::PrintZoom: t += I(s.printZoom); break;
        case Key::LocalBackgrRad: t += I(s.localBkgrRad); break;
        case Key::Zoom: t += I(s.zoom); break;
        case Key::MaxTrackingJump: t += I(s.maxRad); break;
        case Key::MinTrackLength: t += I(s.minTrackLen); break;
        case Key::Q_threshold: t += I(s.sensThr); break;
        case Key::ClusterThreshold: t += I(s.clustThr); break;
        case Key::DetectWindow: t += I(s.windLen); break;
        // None is not in kKeys, so this case only keeps the switch complete.
        case Key::None: break;
        }
        t += '\n';
    }
    return t;
}

}   // namespace pxset
