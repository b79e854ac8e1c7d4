#include "stats/TextTable.h"

#include "SysUtils.h"

#include <charconv>

namespace glidex {

bool TextTable::Open(const std::string& path) {
    buf_.clear();
    buf_.reserve(kBlock + 4096);
    ok_ = out_.Open(path) == px::ReplaceStatus::Ok;
    return ok_;
}

void TextTable::Num(double value) { AppendFloatToStr(buf_, value); }

void TextTable::Int(long long value) {
    char t[24];
    buf_.append(t, std::to_chars(t, t + sizeof t, value).ptr);
}

void TextTable::Flush() {
    if (ok_ && !out_.Write(buf_.data(), buf_.size())) ok_ = false;
    buf_.clear();
}

bool TextTable::Commit() {
    Flush();
    if (ok_ && out_.Commit() != px::ReplaceStatus::Ok) ok_ = false;
    out_.Abort();
    return ok_;
}

}  // namespace glidex
