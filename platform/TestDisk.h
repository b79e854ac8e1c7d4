// Tests: a disk that fills up. While a FileSizeLimit lives, every write beyond `bytes` into any file
// of the process fails (RLIMIT_FSIZE, with SIGXFSZ ignored), as on a full disk.
#pragma once

#include <csignal>

#include <sys/resource.h>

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

}  // namespace px::test
