// Tab-separated text tables written to a file: lines are composed in memory and written in large
// blocks to a file that replaces its target only when every write and the close succeeded (a failed
// export keeps the earlier file). Without a file the text just collects in memory (str()).
// Numbers are written as FloatToStr does (up to 15 significant digits, no trailing zeros); the cut
// forms write the text of RoundDecimals / TruncDecimals without formatting a double where the whole
// number of units gives the same digits.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "FileReplace.h"

namespace px {

class TextTable {
public:
    TextTable() = default;
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // False when the file cannot be created.
    bool Open(const std::string& path);
    void Num(double value);   // FloatToStr(value)
    // FloatToStr(value) where value is `units` · 10^-decimals up to rounding (units a whole number);
    // the digits come from the units when they give the same text, from value otherwise.
    void NumUnits(double value, double units, int decimals);
    void Rounded(double value, int decimals);     // FloatToStr(RoundDecimals(value, decimals))
    void Truncated(double value, int decimals);   // FloatToStr(TruncDecimals(value, decimals))
    void Int(long long value);                    // a whole number
    void Text(std::string_view text) {
        if (text.empty()) return;
        std::memcpy(Room(text.size()), text.data(), text.size());
        len_ += text.size();
    }
    void Tab() { *Room(1) = '\t', ++len_; }
    void Line() {
        *Room(1) = '\n', ++len_;
        if (open_ && len_ >= kBlock) Flush();
    }
    // Writes the rest, closes and replaces the target; false when anything failed since Open, or when
    // no file was opened.
    bool Commit();
    bool Ok() const { return ok_; }
    // The text not yet written (all of it when no file is open).
    std::string str() const { return len_ ? std::string(buf_.get(), len_) : std::string(); }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    // n more bytes at the end of the text, which the caller fills and counts in len_
    char* Room(std::size_t n) {
        if (cap_ - len_ < n) Grow(n);
        return buf_.get() + len_;
    }
    void Grow(std::size_t n);
    void Flush();
    FileReplacer out_;
    std::unique_ptr<char[]> buf_;
    std::size_t len_ = 0, cap_ = 0;
    std::string scratch_;   // FloatToStr's text
    bool open_ = false, ok_ = false;
};

}   // namespace px
