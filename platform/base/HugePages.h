// Transparent huge pages for large blocks of memory (record stores, track points, the detection
// tables): a block first written page by page meets far fewer page faults in 2 MB pages. Every
// request is a hint: where the kernel gives no huge pages the memory works in small pages. No toolkit.
#pragma once

#include <cstddef>

namespace px {

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// `bytes` (a multiple of kHugePageBytes) of fresh anonymous memory, zero, starting on a huge-page
// boundary and asked for in huge pages; nullptr when it cannot be mapped. Without `reserveSwap` it is
// mapped with MAP_NORESERVE (no swap set aside for pages never written). Given back with munmap.
void* MapHugePages(std::size_t bytes, bool reserveSwap = true);

// Asks for huge pages for the whole pages within [p, p + bytes) (memory from malloc or calloc).
void AdviseHugePages(void* p, std::size_t bytes);

}   // namespace px
