// The fuzz input as a real file, so each target opens it the way the programs do (fopen or a path).
// One memory-backed file per process, rewritten for every input.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pxfuzz {

class InputFile {
public:
    InputFile() {
        fd_ = memfd_create("fuzz-input", 0);
        if (fd_ < 0) std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    // Replaces the file's contents by the input; returns its path.
    const std::string& Write(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(fd_, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, data + done, size - done, off_t(done));
            if (n <= 0) std::abort();
            done += std::size_t(n);
        }
        return path_;
    }
    // The input opened for binary reading, as the programs open their files (closed by the caller).
    std::FILE* Open(const std::uint8_t* data, std::size_t size) {
        std::FILE* f = std::fopen(Write(data, size).c_str(), "rb");
        if (!f) std::abort();
        return f;
    }

private:
    int fd_ = -1;
    std::string path_;
};

inline InputFile& Input() {
    static InputFile file;
    return file;
}

}   // namespace pxfuzz
