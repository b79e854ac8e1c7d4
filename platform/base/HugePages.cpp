/*
 * Maps fresh anonymous memory aligned to a huge-page boundary and asks the kernel to back it with
 * huge pages; AdviseHugePages gives the same advice to memory allocated elsewhere, limited to the
 * whole small pages inside it.
 */
#include "HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace px {

namespace {

std::uintptr_t RoundUp(std::uintptr_t v, std::size_t to) { return (v + to - 1) / to * to; }

}   // namespace

void* MapHugePages(std::size_t bytes, bool reserveSwap) {
    // Refuses a size whose extra huge page would overflow size_t.
    if (bytes > SIZE_MAX - kHugePageBytes) return nullptr;
    // Reserved one huge page larger, so that a 2 MB boundary can start the block; the rest goes back.
    const std::size_t mapBytes = bytes + kHugePageBytes;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (reserveSwap ? 0 : MAP_NORESERVE);
    void* map = ::mmap(nullptr, mapBytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    auto* base = static_cast<char*>(map);
    auto* start = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(base), kHugePageBytes));
    // Head and tail add up to one huge page: a mapping at 0x1000 gives start 0x200000, head
    // 0x1FF000 and tail 0x1000.
    const std::size_t head = static_cast<std::size_t>(start - base), tail = mapBytes - head - bytes;
    if (head) ::munmap(base, head);
    if (tail) ::munmap(start + bytes, tail);
    (void)::madvise(start, bytes, MADV_HUGEPAGE);
    return start;
}

void AdviseHugePages(void* p, std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = RoundUp(start, page);
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > first) (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}   // namespace px
