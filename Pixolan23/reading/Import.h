// Importing foreign image data: raw camera frames (1-byte or 2-byte pixels of either byte order),
// numbered file sequences, BMP pictures as counts, two pictures joined one above the other, the
// import dialog's field checks and the frame time stamps. Plain data only; sizes are in pixels,
// offsets in bytes, times in ms.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "PixelRows.h"
#include "Types.h"

namespace pximport {

constexpr int kMaxImportFrames = 9999;                  // frames per import (counter below 10,000)
constexpr std::int64_t kMaxImportPixels = 5'000'000;    // pixels per imported frame
constexpr std::int64_t kMaxJoinedPixels = 50'000'000;   // pixels of a joined picture (24-bit: 150 MB)

// ---- Raw frames ----------------------------------------------------------------------------------------

enum class RawPixels { OneByte, TwoBytesLittleEndian, TwoBytesBigEndian };
int BytesPerPixel(RawPixels layout);

// `pixels` raw pixels to 16-bit counts (a 1-byte pixel is its byte; big-endian: high × 256 + low).
void DecodeRawPixels(const std::uint8_t* bytes, RawPixels layout, std::size_t pixels, WORD* out);

// Skips `skipBytes` from the stream's position, then reads one frame of `pixels` in one block into
// `out`. False when the file cannot deliver the whole frame (a cut last frame is not decoded).
// `scratch` holds the raw bytes (it grows to one frame once).
bool ReadRawFrame(std::FILE* file, std::int64_t skipBytes, RawPixels layout, std::size_t pixels, WORD* out,
                  std::vector<std::uint8_t>& scratch);

// ---- Numbered file names ----------------------------------------------------------------------------

// A chosen file of a sequence split around its number: the run of digits just before the extension of
// the name part (the extension runs from the name part's last dot; a name may have none).
struct NumberedName {
    std::string head;     // path up to the number
    std::string digits;   // the number as written, zeros included; empty when the name has none
    std::string ext;      // the extension with its dot, or empty
    bool Numbered() const { return !digits.empty(); }
};
NumberedName SplitNumberedName(const std::string& path);

// The file `step` places after the chosen one (step 0: the chosen file): its number + step written with
// at least as many digits as the chosen number (img0999 + 1 = img1000, cell9 + 1 = cell10). Empty for
// step > 0 when the chosen name has no number.
std::string NumberedFileName(const NumberedName& name, int step);

// ---- Field checks of the import dialog -------------------------------------------------------------

// The text as an integer or decimal number; `fallback` when it is not one (or out of int range).
int FieldInt(const std::string& text, int fallback);
double FieldDecimal(const std::string& text, double fallback);
// Each returns the refusal message, or nullptr when the value is accepted. Sizes in pixels.
const char* WidthRefusal(std::int64_t width, std::int64_t height);
const char* HeightRefusal(std::int64_t width, std::int64_t height);
const char* IntervalRefusal(std::int64_t intervalMs);
const char* ScaleXRefusal(double nmPerPixel);
const char* ScaleYRefusal(double nmPerPixel);
const char* OffsetRefusal(std::int64_t bytes);
const char* HeaderRefusal(std::int64_t bytes);

// Time stamp (ms) of import frame k (counted from 1): k × intervalMs, computed in 64 bits; nullopt when
// it does not fit the header's signed 32-bit time.
std::optional<std::int32_t> FrameTimeMs(int intervalMs, int k);

// ---- Pictures ------------------------------------------------------------------------------------------

// Counts of a picture, row by row from the top (width × height values): the byte of an 8-bit picture
// whatever its palette, the grey level (mean of red, green and blue, truncated) of a 24- or 32-bit one.
void PictureCounts(const px::PixelRows& picture, WORD* out);

// Two pictures joined one above the other: as wide as the wider and as high as both (pixels).
struct PictureSize {
    int width = 0, height = 0;
};
PictureSize JoinedSize(const px::PixelRows& first, const px::PixelRows& second);
std::int64_t JoinedPixels(const px::PixelRows& first, const px::PixelRows& second);
// Writes the join into `joined`, 24-bit rows of JoinedSize: black, with `first` at the top left and
// `second` below it from the left edge, each at its own size.
void JoinAboveBelow(const px::PixelRows& first, const px::PixelRows& second, const px::PixelRows& joined);

}   // namespace pximport
