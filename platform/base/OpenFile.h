// Files read with stdio, closed by their holder on every path out of the code that opened them.
// Header only and free of the toolkit, so the file codecs use it too.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace px {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// An open stdio file, closed when its holder goes (or at reset()); null when the open failed.
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen(path, mode), held.
inline UniqueFile OpenFile(const std::string& path, const char* mode) {
    return UniqueFile(std::fopen(path.c_str(), mode));
}

}   // namespace px
