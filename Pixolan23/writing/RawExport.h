// RAW exports: the pixels of processed frames without any header, 1 byte (the low byte of each count)
// or 2 bytes (unsigned, little-endian) per pixel, and the region of a frame as the single RAW file
// holds it. Frames are sizeX x sizeY 16-bit counts, row-major; sizes and regions are in pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Types.h"
#include "writing/RecordWriting.h"

namespace pxwrite {

// Bytes per pixel of a RAW export: 1 when the record has at most 256 count levels, else 2.
int RawBytesPerPixel(int palSize);

// The n counts of `in` as RAW bytes into out (n or 2 n bytes).
void PackRaw(const WORD* in, std::size_t n, int bytesPerPixel, std::uint8_t* out);

// Pixels of the region [left, right) x [top, bottom) of the frame, rows top to bottom, into out
// (region width x height counts); region pixels outside the frame are 0 and not read.
void CopyRegion(const WORD* frame, Geometry g, const TRect& region, WORD* out);

}   // namespace pxwrite
