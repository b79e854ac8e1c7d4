// Tests: a disk that fills up. While a FileSizeLimit lives, every write beyond `bytes` into any file
// of the process fails (RLIMIT_FSIZE, with SIGXFSZ ignored), as on a full disk.
#pragma once

#include <csignal>
#include <string>
#include <utility>

#include <sys/resource.h>

#include "FileReplace.h"

namespace px::test {

struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    rlimit old{};
};

// Tests: while a FailWritesAfter lives, every file a writer opens through px::FileReplacer accepts
// `bytes` bytes and fails every write after them (ENOSPC); -1: no limit. With `onlyNamesEndingIn`
// (e.g. ".csv") only files whose name ends so are limited, the others are written whole.
struct FailWritesAfter {
    explicit FailWritesAfter(std::int64_t bytes, std::string onlyNamesEndingIn = {})
        : suffix(std::move(onlyNamesEndingIn)),
          old(WriteLimit().exchange(bytes)),
          oldSuffix(WriteLimitSuffix().exchange(suffix.c_str())) {}
    ~FailWritesAfter() {
        WriteLimit() = old;
        WriteLimitSuffix() = oldSuffix;
    }
    FailWritesAfter(const FailWritesAfter&) = delete;
    FailWritesAfter& operator=(const FailWritesAfter&) = delete;
    std::string suffix;
    std::int64_t old;
    const char* oldSuffix;
};

}   // namespace px::test
