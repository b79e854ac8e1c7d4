/*
 * Converts foreign image data into 16-bit counts and checks the values of the import dialog. Raw
 * frames go through ReadRawFrame, which skips a per-frame gap, makes sure a regular file still
 * holds the frame, reads its bytes into a reusable scratch buffer and hands them to
 * DecodeRawPixels. SplitNumberedName and NumberedFileName walk a numbered file sequence by adding
 * a step to the digits as text. Pictures given as px::PixelRows become grey counts, or are joined
 * one above the other into a 24-bit picture through ColourAt.
 */
#include "reading/Import.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

#include "SysUtils.h"

namespace pximport {

// Only OneByte gives 1; both two-byte layouts give 2.
int BytesPerPixel(RawPixels layout) { return layout == RawPixels::OneByte ? 1 : 2; }

// out must hold `pixels` values and bytes must hold pixels × BytesPerPixel bytes; example: bytes
// 0x34 0x12 decode to 0x1234 little-endian and to 0x3412 big-endian.
void DecodeRawPixels(const std::uint8_t* bytes, RawPixels layout, std::size_t pixels, WORD* out) {
    switch (layout) {
    case RawPixels::OneByte:
        for (std::size_t i = 0; i < pixels; ++i) out[i] = bytes[i];
        break;
    case RawPixels::TwoBytesLittleEndian:
        for (std::size_t i = 0; i < pixels; ++i) out[i] = WORD(bytes[2 * i] | bytes[2 * i + 1] << 8);
        break;
    case RawPixels::TwoBytesBigEndian:
        for (std::size_t i = 0; i < pixels; ++i) out[i] = WORD(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        break;
    }
}

namespace {

// Skips n bytes forward: a seek, or reading and dropping where the stream cannot seek.
bool Skip(std::FILE* file, std::int64_t n) {
    // A zero or negative gap moves nothing and succeeds.
    if (n <= 0) return true;
    // On a regular file a seek past the end still succeeds; Holds then refuses the frame.
    if (::fseeko(file, static_cast<off_t>(n), SEEK_CUR) == 0) return true;
    std::uint8_t buf[4096];
    while (n > 0) {
        // Drops at most one 4096-byte buffer per pass; a short read before n reaches 0 means the
        // stream ended inside the gap.
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(n, sizeof buf));
        if (std::fread(buf, 1, want, file) != want) return false;
        n -= static_cast<std::int64_t>(want);
    }
    return true;
}

// False when `file` is a regular file with fewer than n bytes after its position.
bool Holds(std::FILE* file, std::size_t n) {
    struct stat st;
    // Pipes, terminals and a failed fstat give no size, so the check passes and the later fread
    // decides.
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return true;   // unknown: the read decides
    const off_t at = ::ftello(file);
    // An unknown position also passes; example: size 1000, position 952 and n 48 fit exactly.
    return at < 0 || st.st_size - at >= static_cast<off_t>(n);
}

}   // namespace

bool ReadRawFrame(std::FILE* file, std::int64_t skipBytes, RawPixels layout, std::size_t pixels, WORD* out,
                  std::vector<std::uint8_t>& scratch) {
    // The gap is skipped before the size check, so Holds measures from the frame's first byte.
    if (!Skip(file, skipBytes)) return false;
    const std::size_t bytes = pixels * static_cast<std::size_t>(BytesPerPixel(layout));
    if (!Holds(file, bytes)) return false;   // no frame memory for bytes the file does not have
    // Scratch grows but never shrinks, so after the largest frame no further allocation happens.
    if (scratch.size() < bytes) scratch.resize(bytes);
    if (std::fread(scratch.data(), 1, bytes, file) != bytes) return false;
    // Decoding runs only after a full read, so out is untouched on every false return.
    DecodeRawPixels(scratch.data(), layout, pixels, out);
    return true;
}

// ---- numbered names ----

NumberedName SplitNumberedName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot inside a folder name, or no dot at all, means no extension: "/a.b/cell9" gives head
    // "/a.b/cell", digits "9", ext "".
    if (dot == std::string::npos || dot < nameStart) dot = path.size();
    // Walks back over the digits right before the extension, stopping at the name's start:
    // "/data/img0999.pxv" gives head "/data/img", digits "0999", ext ".pxv"; "123.tif" gives an
    // empty head.
    std::size_t first = dot;
    while (first > nameStart && path[first - 1] >= '0' && path[first - 1] <= '9') --first;
    NumberedName n;
    n.head = path.substr(0, first);
    n.digits = path.substr(first, dot - first);
    n.ext = path.substr(dot);
    return n;
}

std::string NumberedFileName(const NumberedName& name, int step) {
    // Step 0 returns the chosen name even when it has no number.
    if (step == 0) return name.head + name.digits + name.ext;
    if (!name.Numbered() || step < 0) return {};
    // Decimal addition on the text, so numbers of any length neither overflow nor lose their zeros.
    std::string d = name.digits;
    unsigned carry = static_cast<unsigned>(step);
    // Adds step at the last digit and carries leftwards until the carry is zero: "0999" + 1 gives
    // "1000"; "07" + 25 gives "32" (7 + 25 = 32, digit 2, carry 3 onto the 0).
    for (std::size_t i = d.size(); i-- > 0 && carry;) {
        const unsigned v = static_cast<unsigned>(d[i] - '0') + carry;
        d[i] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    // Carry left over past the first digit becomes new leading digits: "9" + 1 gives "10", "5" +
    // 123 gives "128" (5 + 123 = 128, digit 8, carry 12).
    if (carry) d.insert(0, std::to_string(carry));
    return name.head + d + name.ext;
}

// ---- field checks ----

int FieldInt(const std::string& text, int fallback) { return StrToIntDef(text, fallback); }
double FieldDecimal(const std::string& text, double fallback) { return StrToFloatDef(text, fallback); }

// Width is checked before the size, so a narrow image reports its width even when it is also too
// large.
const char* WidthRefusal(std::int64_t width, std::int64_t height) {
    if (width < 5) return "Image Width is too small";
    if (width * height > kMaxImportPixels) return "Image Size is too Big (>4 Mpix)";
    return nullptr;
}

// Same order as WidthRefusal: height below 5 first, then the pixel product against
// kMaxImportPixels.
const char* HeightRefusal(std::int64_t width, std::int64_t height) {
    if (height < 5) return "Image Height is too Small";
    if (width * height > kMaxImportPixels) return "Image Size is too Big (>4 Mpix)";
    return nullptr;
}

// Accepts 1 to 1,000,000 ms, both ends included.
const char* IntervalRefusal(std::int64_t intervalMs) {
    return intervalMs >= 1 && intervalMs <= 1'000'000 ? nullptr : "Wrong time interval";
}

namespace {
// Accepts 0.001 to 1,000,000 nm per pixel, both ends included.
bool ScaleInRange(double v) { return v >= 0.001 && v <= 1'000'000.0; }   // false for NaN too
}   // namespace

const char* ScaleXRefusal(double nmPerPixel) { return ScaleInRange(nmPerPixel) ? nullptr : "Scale X is out of order"; }
const char* ScaleYRefusal(double nmPerPixel) { return ScaleInRange(nmPerPixel) ? nullptr : "Scale Y is out of order"; }
// A gap of 0 bytes is accepted; only negative sizes are refused.
const char* OffsetRefusal(std::int64_t bytes) { return bytes >= 0 ? nullptr : "Offset size should be >= 0 bytes"; }
const char* HeaderRefusal(std::int64_t bytes) { return bytes >= 0 ? nullptr : "Frame header should be >= 0 bytes"; }

std::optional<std::int32_t> FrameTimeMs(int intervalMs, int k) {
    // The product of two ints always fits 64 bits; example: intervalMs 1,000,000 at frame 9999
    // gives 9,999,000,000, above INT32_MAX, so nullopt.
    const std::int64_t t = static_cast<std::int64_t>(intervalMs) * k;
    if (t > INT32_MAX || t < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(t);
}

// ---- pictures ----

namespace {

// Colour of picture pixel (x, y) as 0x00RRGGBB.
DWORD ColourAt(const px::PixelRows& p, int x, int y) {
    // 8-bit pixels index the palette; 24-bit pixels take three bytes with the first as the low
    // byte; other depths read a 4-byte pixel and drop its top byte.
    const std::uint8_t* row = p.Row(y);
    switch (p.bitsPerPixel) {
    case 8: return p.palette[row[x]];
    case 24: return DWORD(row[3 * x]) | DWORD(row[3 * x + 1]) << 8 | DWORD(row[3 * x + 2]) << 16;
    default: return reinterpret_cast<const DWORD*>(row)[x] & 0xFFFFFFu;
    }
}

}   // namespace

// out must hold width × height values; 8-bit pictures copy the index byte, others average the
// first three bytes of each 3- or 4-byte pixel, e.g. 10, 20, 40 gives 23, so a count never exceeds
// 255.
void PictureCounts(const px::PixelRows& picture, WORD* out) {
    const int w = picture.width, h = picture.height;
    const int bpp = picture.bitsPerPixel;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = picture.Row(y);
        WORD* dst = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        if (bpp == 8) {
            for (int x = 0; x < w; ++x) dst[x] = row[x];
        } else {
            const int step = bpp / 8;
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* px = row + step * x;
                dst[x] = WORD((px[0] + px[1] + px[2]) / 3);
            }
        }
    }
}

PictureSize JoinedSize(const px::PixelRows& first, const px::PixelRows& second) {
    return {std::max(first.width, second.width), first.height + second.height};
}

// Width times summed heights is taken in 64 bits, so the pixel count of two large pictures does
// not overflow int.
std::int64_t JoinedPixels(const px::PixelRows& first, const px::PixelRows& second) {
    const std::int64_t w = std::max(first.width, second.width);
    return w * (static_cast<std::int64_t>(first.height) + second.height);
}

void JoinAboveBelow(const px::PixelRows& first, const px::PixelRows& second, const px::PixelRows& joined) {
    const PictureSize size = JoinedSize(first, second);
    const int w = size.width, h1 = first.height, h = size.height;
    // Every joined row is cleared to black first, so the area right of the narrower picture stays
    // black.
    if (w > 0)   // rows of an empty picture have no memory
        for (int y = 0; y < h; ++y) std::memset(joined.Row(y), 0, static_cast<std::size_t>(w) * 3);
    // Writes each pixel's three bytes back in ColourAt's order, so a 24-bit source keeps its byte
    // order and palette colours are expanded.
    auto copy = [&](const px::PixelRows& src, int top) {
        for (int y = 0; y < src.height; ++y) {
            std::uint8_t* dst = joined.Row(top + y);
            for (int x = 0; x < src.width; ++x) {
                const DWORD c = ColourAt(src, x, y);
                dst[3 * x] = std::uint8_t(c);
                dst[3 * x + 1] = std::uint8_t(c >> 8);
                dst[3 * x + 2] = std::uint8_t(c >> 16);
            }
        }
    };
    copy(first, 0);
    // second starts at the row just below first's last row, at the left edge.
    copy(second, h1);
}

}   // namespace pximport
