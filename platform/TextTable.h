// Tab-separated text tables written to a file: lines are composed in memory and written in large
// blocks to a file that replaces its target only when every write and the close succeeded (a failed
// export keeps the earlier file). Without a file the text just collects in memory (str()).
// Numbers are written as FloatToStr does (up to 15 significant digits, no trailing zeros); the cut
// forms write the text of RoundDecimals / TruncDecimals without formatting a double where the whole
// number of units gives the same digits.
#pragma once

#include <string>
#include <string_view>

#include "FileReplace.h"

namespace px {

class TextTable {
public:
    // False when the file cannot be created.
    bool Open(const std::string& path);
    void Num(double value);   // FloatToStr(value)
    // FloatToStr(value) where value is `units` · 10^-decimals up to rounding (units a whole number);
    // the digits come from the units when they give the same text, from value otherwise.
    void NumUnits(double value, double units, int decimals);
    void Rounded(double value, int decimals);     // FloatToStr(RoundDecimals(value, decimals))
    void Truncated(double value, int decimals);   // FloatToStr(TruncDecimals(value, decimals))
    void Int(long long value);                    // a whole number
    void Text(std::string_view text) { buf_ += text; }
    void Tab() { buf_.push_back('\t'); }
    void Line() {
        buf_.push_back('\n');
        if (open_ && buf_.size() >= kBlock) Flush();
    }
    // Writes the rest, closes and replaces the target; false when anything failed since Open, or when
    // no file was opened.
    bool Commit();
    bool Ok() const { return ok_; }
    // The text not yet written (all of it when no file is open).
    const std::string& str() const { return buf_; }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    void Flush();
    FileReplacer out_;
    std::string buf_;
    bool open_ = false, ok_ = false;
};

}  // namespace px
