// A picture's pixels as plain memory, free of the toolkit: what plain-data code reads and writes of a
// bitmap (TBitmap::Rows gives them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Types.h"

namespace px {

// Rows from the top, `stride` bytes apart: 8 bits per pixel hold palette indexes, 24 bits B,G,R bytes,
// 32 bits 0x00RRGGBB words. Valid while the picture keeps its size and format.
struct PixelRows {
    std::uint8_t* bits = nullptr;   // row 0; null when the picture has no pixels
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
    int bitsPerPixel = 32;            // 8, 24 or 32
    const DWORD* palette = nullptr;   // 256 colours 0x00RRGGBB, for 8 bits per pixel
    std::uint8_t* Row(int y) const { return bits ? bits + y * stride : nullptr; }
};

}   // namespace px
