// What the toolkit-free half keeps in every program for its tests, off until a test sets it: the write
// limit of the files a FileReplacer opens. TestHooks.h includes this; programs never call it.
#pragma once

#include <atomic>
#include <cstdint>

namespace px::test {

// Bytes each file opened by a FileReplacer accepts from now on (-1: no limit). Writes past it fail
// with ENOSPC as on a full disk; the stream then reports the error at its next flush or write.
// testing/TestDisk.h sets it for a scope (FailWritesAfter).
inline std::atomic<std::int64_t>& WriteLimit() {
    static std::atomic<std::int64_t> limit{-1};
    return limit;
}

// With a limit set, only files whose name (links resolved) ends in this text take it; empty or null:
// every file. The text must outlive its use (FailWritesAfter keeps it).
inline std::atomic<const char*>& WriteLimitSuffix() {
    static std::atomic<const char*> suffix{nullptr};
    return suffix;
}

}   // namespace px::test
