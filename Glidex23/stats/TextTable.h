// Tab-separated text tables of the track-statistics program: lines are built in memory and written in
// large blocks to a file that replaces its target only when every write and the close succeeded (a
// failed export keeps the earlier file). Numbers are written as FloatToStr does (up to 15 significant
// digits, no trailing zeros), after the rounding or truncation the caller applies (Rounded does both).
#pragma once

#include "FileReplace.h"
#include "Types.h"

#include <string>

namespace glidex {

class TextTable {
public:
    // False when the file cannot be created.
    bool Open(const std::string& path);
    void Num(double value);          // the number's text
    // The text of TPxgraph::Rounding(value, decimals), written from its whole number of units.
    void Rounded(double value, int decimals);
    void Int(long long value);       // a whole number
    void Text(const char* text) { buf_ += text; }
    void Tab() { buf_.push_back('\t'); }
    void Line() {
        buf_.push_back('\n');
        if (buf_.size() >= kBlock) Flush();
    }
    // Writes the rest, closes and replaces the target; false when anything failed since Open.
    bool Commit();
    bool Ok() const { return ok_; }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    void Flush();
    px::FileReplacer out_;
    String buf_;
    bool ok_ = false;
};

}  // namespace glidex
