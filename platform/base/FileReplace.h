// Replacing a file only once its new contents are complete: the bytes go to a temporary file beside
// the target, and only after every write, the flush and the close succeeded is it renamed over the
// target. A symbolic link is followed, so the file it points to gets the new bytes and the link stays.
// A target that exists but is no regular file (a device node, a folder) is refused.
// Header only and free of the toolkit, so the file codecs use it too. Every writer of the programs
// writes through a FileReplacer, so a test can make all of them meet a full disk (BaseTestHooks.h).
#pragma once

#include "BaseTestHooks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace px {

namespace detail {

// A stream on fd that accepts `left` bytes and fails every write after them.
struct LimitedFile {
    int fd;
    std::int64_t left;
};

inline std::FILE* OpenLimited(int fd, std::int64_t bytes) {
    cookie_io_functions_t io{};
    io.write = [](void* c, const char* buf, std::size_t n) -> ssize_t {
        auto* f = static_cast<LimitedFile*>(c);
        const std::size_t take = std::min<std::size_t>(n, static_cast<std::size_t>(std::max<std::int64_t>(f->left, 0)));
        std::size_t done = 0;
        while (done < take) {
            const ssize_t w = ::write(f->fd, buf + done, take - done);
            if (w <= 0) return done ? static_cast<ssize_t>(done) : 0;
            done += static_cast<std::size_t>(w);
        }
        f->left -= static_cast<std::int64_t>(done);
        if (done < n) errno = ENOSPC;
        return static_cast<ssize_t>(done);
    };
    io.seek = [](void* c, off64_t* at, int whence) -> int {
        const off64_t r = ::lseek64(static_cast<LimitedFile*>(c)->fd, *at, whence);
        if (r < 0) return -1;
        *at = r;
        return 0;
    };
    io.close = [](void* c) -> int {
        auto* f = static_cast<LimitedFile*>(c);
        const int r = ::close(f->fd);
        delete f;
        return r;
    };
    auto* cookie = new LimitedFile{fd, bytes};
    std::FILE* file = ::fopencookie(cookie, "wb", io);
    if (!file) delete cookie;
    return file;
}

}   // namespace detail

enum class ReplaceStatus { Ok, NotRegularFile, OpenFailed, WriteError };

// The path the bytes of `path` really live at: symbolic links followed (also a dangling one, whose
// target does not exist yet); relative link texts are taken from the link's folder.
inline std::string ResolveLinks(const std::string& path) {
    std::string p = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        if (n <= 0 || std::size_t(n) >= link.size()) break;
        link.resize(std::size_t(n));
        if (link[0] == '/') {
            p = link;
        } else {
            const std::size_t slash = p.rfind('/');
            p = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + link;
        }
    }
    return p;
}

// One replacement: Open, write through File(), then Commit. Until Commit succeeds (and after any
// failure, or when destroyed without Commit) the target is untouched and the temporary file removed.
class FileReplacer {
public:
    FileReplacer() = default;
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;
    ~FileReplacer() { Abort(); }

    ReplaceStatus Open(const std::string& path) {
        Abort();
        target_ = ResolveLinks(path);
        struct stat st;
        const bool exists = ::stat(target_.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode)) return ReplaceStatus::NotRegularFile;
        const std::size_t slash = target_.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        static std::atomic<unsigned> counter{0};
        int fd = -1;
        std::string temp;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) return ReplaceStatus::OpenFailed;
        if (exists) (void)::fchmod(fd, st.st_mode & 07777);   // the replacement keeps the old file's mode
        const std::int64_t limit = test::WriteLimit().load();
        const char* only = test::WriteLimitSuffix().load();
        const bool limited = limit >= 0 && (!only || std::string_view(target_).ends_with(only));
        file_ = limited ? detail::OpenLimited(fd, limit) : ::fdopen(fd, "wb");
        if (!file_) {
            ::close(fd);
            ::unlink(temp.c_str());
            return ReplaceStatus::OpenFailed;
        }
        temp_ = temp;
        return ReplaceStatus::Ok;
    }

    std::FILE* File() const { return file_; }
    // The file that Commit replaces (links resolved).
    const std::string& Target() const { return target_; }
    const std::string& TempPath() const { return temp_; }

    // Writes n bytes; false (and the replacement abandoned) when they cannot all be written.
    bool Write(const void* data, std::size_t n) {
        if (!file_) return false;
        if (n && std::fwrite(data, 1, n, file_) != n) {
            Abort();
            return false;
        }
        return true;
    }

    // Flushes and closes (both checked), then renames over the target.
    ReplaceStatus Commit() {
        if (!file_) return ReplaceStatus::WriteError;
        const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!flushed || !closed || std::rename(temp_.c_str(), target_.c_str()) != 0) {
            Abort();
            return ReplaceStatus::WriteError;
        }
        temp_.clear();
        return ReplaceStatus::Ok;
    }

    // Commit after a failed write: keeps only the first `bytes` bytes (those known written and flushed;
    // bytes buffered or written after them are dropped), then renames over the target.
    ReplaceStatus CommitFirst(std::int64_t bytes) {
        if (!file_) return ReplaceStatus::WriteError;
        std::fclose(file_);   // its flush may fail or add bytes past `bytes`: cut off below
        file_ = nullptr;
        if (::truncate(temp_.c_str(), static_cast<off_t>(bytes)) != 0 ||
            std::rename(temp_.c_str(), target_.c_str()) != 0) {
            Abort();
            return ReplaceStatus::WriteError;
        }
        temp_.clear();
        return ReplaceStatus::Ok;
    }

    // Drops the temporary file; the target stays as it was.
    void Abort() {
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        if (!temp_.empty()) {
            ::unlink(temp_.c_str());
            temp_.clear();
        }
    }

private:
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temp_;
};

// The whole new contents at once.
inline ReplaceStatus ReplaceFileContents(const std::string& path, const void* data, std::size_t n) {
    FileReplacer r;
    const ReplaceStatus s = r.Open(path);
    if (s != ReplaceStatus::Ok) return s;
    if (!r.Write(data, n)) return ReplaceStatus::WriteError;
    return r.Commit();
}

inline ReplaceStatus ReplaceFileContents(const std::string& path, const std::string& text) {
    return ReplaceFileContents(path, text.data(), text.size());
}

}   // namespace px
