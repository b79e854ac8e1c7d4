// BMP files: uncompressed 8-, 24- and 32-bit pictures with a BITMAPINFOHEADER.
// Written bottom-up with rows padded to 4 bytes; read bottom-up or top-down (negative height).
#include "Graphics.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "FileReplace.h"

namespace {

// Sizes of the file header and of the smallest info header; every offset passed to Get and Put
// counts from the start of the file, so the info header's fields begin at 14.
constexpr size_t kFileHeader = 14, kInfoHeader = 40;
constexpr int kPelsPerMeter = 3780;   // 96 dpi
// Files above 2 GiB are refused before their bytes are read into memory.
constexpr long long kMaxFileBytes = 1LL << 31;

void Put16(std::vector<BYTE>& v, size_t at, unsigned x) {
    v[at] = BYTE(x);
    v[at + 1] = BYTE(x >> 8);
}
// Little-endian, low byte first: Put32 of 0x12345678 stores 78 56 34 12.
void Put32(std::vector<BYTE>& v, size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = BYTE(x >> (8 * i));
}
unsigned Get16(const std::vector<BYTE>& v, size_t at) { return unsigned(v[at]) | unsigned(v[at + 1]) << 8; }
std::uint32_t Get32(const std::vector<BYTE>& v, size_t at) {
    return std::uint32_t(v[at]) | std::uint32_t(v[at + 1]) << 8 | std::uint32_t(v[at + 2]) << 16 |
           std::uint32_t(v[at + 3]) << 24;
}

// Names the source in error messages; a load without a file name is called "the data".
String Quoted(const String& name) { return name.empty() ? String("the data") : "\"" + name + "\""; }

[[noreturn]] void Bad(const String& name, const String& why) {
    throw EInvalidGraphic("Bitmap image " + Quoted(name) + " is not valid: " + why);
}

}   // namespace

// Lays out the file header, the info header, a 256-entry palette for 8-bit pictures only, and then
// the rows; offBits and the total size written into the headers come from the same sums as the
// vector's length.
std::vector<BYTE> TBitmap::SaveToBytes() const {
    const int bpp = BitsPerPixel();
    const size_t paletteBytes = bpp == 8 ? 256 * 4 : 0;
    const size_t offBits = kFileHeader + kInfoHeader + paletteBytes;
    const size_t imageBytes = size_t(stride_) * size_t(height_);
    std::vector<BYTE> out(offBits + imageBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, std::uint32_t(out.size()));
    Put32(out, 10, std::uint32_t(offBits));
    Put32(out, 14, kInfoHeader);
    Put32(out, 18, std::uint32_t(width_));
    Put32(out, 22, std::uint32_t(height_));   // positive: bottom-up
    Put16(out, 26, 1);
    Put16(out, 28, unsigned(bpp));
    Put32(out, 30, 0);   // BI_RGB
    Put32(out, 34, std::uint32_t(imageBytes));
    Put32(out, 38, kPelsPerMeter);
    Put32(out, 42, kPelsPerMeter);
    Put32(out, 46, bpp == 8 ? 256 : 0);
    Put32(out, 50, 0);
    if (bpp == 8)
        for (int i = 0; i < 256; ++i) Put32(out, kFileHeader + kInfoHeader + size_t(i) * 4, palette_[size_t(i)]);
    const size_t rowBytes = size_t(width_) * size_t(bpp / 8);   // padding stays 0
    // Memory row y goes to file row height-1-y because a positive height means bottom-up; a zero
    // width leaves the zero-filled rows as they are.
    for (int y = 0; y < height_ && rowBytes > 0; ++y)
        std::memcpy(out.data() + offBits + size_t(height_ - 1 - y) * size_t(stride_),
                    Bits() + size_t(y) * size_t(stride_), rowBytes);
    return out;
}

void TBitmap::SaveToFile(const String& fileName) const {
    const std::vector<BYTE> data = SaveToBytes();
    // Written beside the file and renamed over it only when complete: a failure keeps the old file.
    px::FileReplacer out;
    const px::ReplaceStatus opened = out.Open(fileName);
    if (opened == px::ReplaceStatus::NotRegularFile)
        throw EFCreateError("Cannot create file \"" + fileName + "\". Not a regular file");
    if (opened != px::ReplaceStatus::Ok)
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    // Cleared so that a failure which sets no errno is reported as EIO rather than as a stale
    // error.
    errno = 0;
    if (!out.Write(data.data(), data.size()) || out.Commit() != px::ReplaceStatus::Ok)
        throw EWriteError("Cannot write file \"" + fileName + "\". " + std::strerror(errno ? errno : EIO));
}

void TBitmap::LoadFromFile(const String& fileName) {
    // Opened at its end so tellg gives the size; seekg then returns to the start for the read.
    std::ifstream f(fileName, std::ios::binary | std::ios::ate);
    if (!f) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    const std::streamoff size = f.tellg();
    if (size < 0) throw EFOpenError("Cannot open file \"" + fileName + "\".");
    if (size > kMaxFileBytes) Bad(fileName, "the file is too large");
    std::vector<BYTE> data(static_cast<size_t>(size));
    f.seekg(0);
    // An empty file skips the read and is then refused by LoadFromBytes as not a BMP file.
    if (!data.empty() && !f.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size())))
        throw EReadError("Cannot read file \"" + fileName + "\".");
    LoadFromBytes(data, fileName);
}

// Every check on the headers and on the room for the rows runs before pixel memory is taken. The
// picture is decoded into tmp and assigned only at the end, so any refusal throws and leaves this
// bitmap as it was.
void TBitmap::LoadFromBytes(const std::vector<BYTE>& data, const String& name) {
    const size_t size = data.size();
    if (size < 2 || data[0] != 'B' || data[1] != 'M') Bad(name, "not a BMP file");
    if (size < kFileHeader + kInfoHeader) Bad(name, "the file is truncated");
    const std::uint32_t offBits = Get32(data, 10);
    const std::uint32_t infoSize = Get32(data, 14);
    // Only these header sizes are accepted; the fields read below all lie in the first 40 bytes,
    // apart from the colour masks.
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        Bad(name, "unsupported header of " + std::to_string(infoSize) + " bytes");
    if (size < kFileHeader + infoSize) Bad(name, "the file is truncated");
    const std::int32_t width = std::int32_t(Get32(data, 18));
    const std::int32_t rawHeight = std::int32_t(Get32(data, 22));
    const unsigned planes = Get16(data, 26), bpp = Get16(data, 28);
    const std::uint32_t compression = Get32(data, 30);
    std::uint32_t colours = Get32(data, 46);
    if (planes != 1) Bad(name, "the plane count is " + std::to_string(planes));
    if (bpp != 8 && bpp != 24 && bpp != 32)
        Bad(name, std::to_string(bpp) + " bits per pixel are not supported (8, 24 or 32 only)");
    // Bit fields with 32 bits per pixel are allowed when the three masks after the 40-byte header
    // are exactly red, green and blue of 0x00RRGGBB.
    if (compression == 3 && bpp == 32) {   // bit fields: only the plain 0x00RRGGBB layout
        if (size < kFileHeader + kInfoHeader + 12) Bad(name, "the file is truncated");
        if (Get32(data, 54) != 0xFF0000u || Get32(data, 58) != 0xFF00u || Get32(data, 62) != 0xFFu)
            Bad(name, "unsupported colour masks");
    } else if (compression != 0) {
        Bad(name, "compressed pictures are not supported");
    }
    // INT32_MIN is refused because its negation below would overflow.
    if (width < 0 || rawHeight == INT32_MIN) Bad(name, "bad picture size");
    const bool topDown = rawHeight < 0;
    const std::int32_t height = topDown ? -rawHeight : rawHeight;

    // The rows must be in the file before any pixel memory is taken (rows padded to 4 bytes).
    const std::uint64_t fileStride = (std::uint64_t(width) * bpp + 31) / 32 * 4;
    if (offBits < kFileHeader + infoSize || offBits > size) Bad(name, "bad pixel data offset");
    // Example: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes a row, 30 of pixels and 2
    // of padding, and height rows of that must lie between offBits and the end. offBits <= size
    // was checked above, so the subtraction cannot wrap.
    if (fileStride * std::uint64_t(height) > size - offBits) Bad(name, "the file is truncated");

    TBitmap tmp;
    tmp.SetPixelFormat(bpp == 8 ? pf8bit : bpp == 24 ? pf24bit : pf32bit);
    try {
        // A size the allocator refuses becomes the same invalid-graphic error as the other
        // refusals.
        tmp.SetSize(width, height);
    } catch (const EOutOfResources&) {
        Bad(name, "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
    }
    if (bpp == 8) {
        // A colour count of 0 stands for the full 256-entry palette; entries past the count are
        // set to 0, and the top byte of each entry read is masked off.
        if (colours == 0) colours = 256;
        if (colours > 256) Bad(name, "the palette has " + std::to_string(colours) + " colours");
        const size_t at = kFileHeader + infoSize + (compression == 3 && infoSize == 40 ? 12 : 0);
        if (at + size_t(colours) * 4 > size) Bad(name, "the file is truncated");
        for (size_t i = 0; i < 256; ++i) tmp.palette_[i] = i < colours ? Get32(data, at + i * 4) & 0xFFFFFFu : 0;
    }
    const size_t stride = size_t(tmp.stride_), rows = size_t(height);
    for (size_t r = 0; r < rows && width > 0; ++r) {
        const BYTE* src = data.data() + offBits + r * stride;
        // Top-down files fill memory rows in file order, bottom-up ones from the last row upward.
        const size_t y = topDown ? r : rows - 1 - r;
        BYTE* dst = tmp.Bits() + y * stride;
        std::memcpy(dst, src, size_t(width) * (bpp / 8));
        if (bpp == 32)
            for (std::int32_t x = 0; x < width; ++x) dst[4 * size_t(x) + 3] = 0;
    }
    Assign(&tmp);
}
