// Tests: a disk that fills up. While a FileSizeLimit lives, every write beyond `bytes` into any file
// of the process fails (RLIMIT_FSIZE, with SIGXFSZ ignored), as on a full disk.
#pragma once

#include <csignal>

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
// `bytes` bytes and fails every write after them (ENOSPC).
struct FailWritesAfter {
    explicit FailWritesAfter(std::int64_t bytes) : old(px::WriteLimitForTests().exchange(bytes)) {}
    ~FailWritesAfter() { px::WriteLimitForTests() = old; }
    FailWritesAfter(const FailWritesAfter&) = delete;
    FailWritesAfter& operator=(const FailWritesAfter&) = delete;
    std::int64_t old;
};

}  // namespace px::test
