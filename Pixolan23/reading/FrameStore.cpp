/*
 * Gives frames pixel memory from huge-page mappings shared through reference counts.
 * PixelBlock::Make maps a block and adds it to a process-wide byte count. FrameAllocator::Take
 * carves 64-byte-aligned frames from its current block, and each FrameBuf holds a reference. A
 * block is therefore unmapped only when the allocator and its last frame have let go.
 */
#include "reading/FrameStore.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "HugePages.h"

namespace pxv {

namespace {

constexpr std::size_t kHugePage = px::kHugePageBytes;
constexpr std::size_t kAlignCounts = 64 / sizeof(WORD);

std::size_t RoundUp(std::size_t v, std::size_t to) { return (v + to - 1) / to * to; }

// Atomic, so blocks made and destroyed concurrently keep the total exact.
std::atomic<std::size_t> mappedBytes{0};

}   // namespace

std::shared_ptr<PixelBlock> PixelBlock::Make(std::size_t pixels) {
    pixels = std::max<std::size_t>(pixels, 1);
    // The margin keeps the byte count and RoundUp's addition from wrapping; the rounded block can
    // exceed the request, and size() reports the rounded count.
    if (pixels > (SIZE_MAX - 2 * kHugePage) / sizeof(WORD)) return nullptr;
    const std::size_t bytes = RoundUp(pixels * sizeof(WORD), kHugePage);
    void* start = px::MapHugePages(bytes, false);
    if (!start) return nullptr;
    auto* block = new (std::nothrow) PixelBlock(static_cast<WORD*>(start), bytes / sizeof(WORD));
    if (!block) {
        // With no PixelBlock to own it, the mapping is released here so it does not leak.
        munmap(start, bytes);
        return nullptr;
    }
    mappedBytes += bytes;
    return std::shared_ptr<PixelBlock>(block);
}

PixelBlock::~PixelBlock() {
    munmap(data_, pixels_ * sizeof(WORD));
    mappedBytes -= pixels_ * sizeof(WORD);
}

std::size_t PixelBlock::MappedBytes() { return mappedBytes; }

void ReleaseFrom(std::span<FrameBuf> slots, std::size_t from) {
    for (std::size_t i = from; i < slots.size(); ++i) slots[i].reset();
}

FrameBuf FrameAllocator::Take(std::size_t count) {
    count = std::max<std::size_t>(count, 1);
    const std::size_t at = RoundUp(used_, kAlignCounts);
    // Writing count > size - at avoids the overflow that at + count could have.
    if (!block_ || at > block_->size() || count > block_->size() - at) {
        const bool alone = count > kMaxBlockPixels;
        // Example: a first 262144-count frame asks max(1048576, 4 x 262144), 1048576 counts; next_
        // then doubles from the size actually mapped.
        const std::size_t want = alone ? count : std::min(std::max(next_, 4 * count), kMaxBlockPixels);
        std::shared_ptr<PixelBlock> b;
        try {
            b = PixelBlock::Make(want);
        } catch (const std::bad_alloc&) {}
        if (!b) {
            WORD* array = new (std::nothrow) WORD[count];
            // A failed block leaves block_ and used_ untouched, so the next call tries a block
            // again.
            return array ? FrameBuf(array) : FrameBuf();
        }
        // A frame larger than a block has its block to itself; the current block stays for the next.
        if (alone) {
            WORD* const first = b->data();
            return FrameBuf(std::move(b), first);
        }
        next_ = std::min(2 * b->size(), kMaxBlockPixels);
        block_ = std::move(b);
        used_ = 0;
    }
    const std::size_t start = RoundUp(used_, kAlignCounts);
    used_ = start + count;
    return FrameBuf(block_, block_->data() + start);
}

}   // namespace pxv
