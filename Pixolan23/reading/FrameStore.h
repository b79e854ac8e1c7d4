// Pixel memory of the record store: one buffer per frame, either an array of its own or a share of
// a large block that holds many frames side by side in transparent huge pages (fewer, larger page
// faults when a record is read into fresh memory; the block is released with its last frame).
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "Types.h"

namespace pxv {

// A block of pixel memory, aligned to 2 MB and asked for in huge pages where the kernel gives them.
class PixelBlock {
public:
    // A block of at least `pixels` counts, null when the memory cannot be had. Pages are taken only
    // when first written.
    static std::shared_ptr<PixelBlock> Make(std::size_t pixels);
    ~PixelBlock();
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;
    WORD* data() const { return data_; }
    std::size_t size() const { return pixels_; }   // counts
    // Bytes mapped by all blocks alive in the process.
    static std::size_t MappedBytes();

private:
    PixelBlock(WORD* data, std::size_t pixels) : data_(data), pixels_(pixels) {}
    WORD* data_;   // the mapping, whole
    std::size_t pixels_;
};

// One frame's pixels (counts). Moves only; empty when default-made.
class FrameBuf {
public:
    FrameBuf() = default;
    explicit FrameBuf(WORD* owned) : own_(owned) {}   // an array made with new WORD[n]
    FrameBuf(std::shared_ptr<PixelBlock> block, WORD* at) : block_(std::move(block)), at_(at) {}
    WORD* get() const { return own_ ? own_.get() : at_; }
    WORD& operator[](std::size_t i) const { return get()[i]; }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const FrameBuf& b, std::nullptr_t) { return !b; }
    // Releases the frame and takes `owned` (an array made with new WORD[n], or null).
    void reset(WORD* owned = nullptr) {
        block_.reset();
        at_ = nullptr;
        own_.reset(owned);
    }

private:
    std::unique_ptr<WORD[]> own_;
    std::shared_ptr<PixelBlock> block_;
    WORD* at_ = nullptr;
};

// Hands out frame buffers side by side from blocks that start at 2 MB (or four frames) and double up
// to kMaxBlockPixels counts, so a short record takes little; a frame larger than that gets a block of
// its own, and a frame that no block can take gets an array of its own. Each frame starts on a
// 64-byte boundary.
class FrameAllocator {
public:
    static constexpr std::size_t kMinBlockPixels = std::size_t(1) << 20;    // 2 MB
    static constexpr std::size_t kMaxBlockPixels = std::size_t(32) << 20;   // 64 MB
    // A buffer of `count` counts; empty when no memory is left.
    FrameBuf Take(std::size_t count);

private:
    std::shared_ptr<PixelBlock> block_;
    std::size_t used_ = 0;                 // counts of the current block handed out
    std::size_t next_ = kMinBlockPixels;   // counts of the next block
};

// Empties every slot from `from` on: their frames are released, and a block goes when its last
// frame does.
void ReleaseFrom(std::span<FrameBuf> slots, std::size_t from);

}   // namespace pxv
