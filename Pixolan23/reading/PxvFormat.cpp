/*
 * Encodes and decodes PXV frames: fixed little-endian offsets for the header and its extension,
 * geometry and size checks, pixel blocks of one or two bytes, and writers to byte vectors or
 * streams. Reader pulls frames from a stream or a byte span through ReadBytes, which keeps
 * position_ current; NextHeader must come before each NextPixels, and done_ makes the first non-Ok
 * status stick. ReadRecord repeats Next until it stops and gathers the frames with the final
 * status and byte count.
 */
#include "reading/PxvFormat.h"

#include "ByteOrder.h"
#include "OpenFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <sys/types.h>

namespace pxv {

using px::le::Get;
using px::le::Put;

// Every enumerator has its own text; "unknown" is only for values outside them.
const char* StatusText(Status s) {
    switch (s) {
    case Status::Ok: return "ok";
    case Status::End: return "end of record";
    case Status::EndPartialHeader: return "end of record (incomplete header ignored)";
    case Status::FrameLimit: return "frame limit reached";
    case Status::TruncatedExtension: return "header extension cut short";
    case Status::TruncatedPixels: return "pixel block cut short";
    case Status::ZeroBin: return "binning factor is zero";
    case Status::BadGeometry: return "frame width or height below one pixel";
    case Status::FrameTooLarge: return "frame has too many pixels";
    case Status::SizeMismatch: return "pixel count differs from the frame size";
    case Status::BadFrSize: return "pixel count out of range";
    case Status::BadBitsPix: return "more than 16 bits per pixel";
    case Status::OutOfMemory: return "out of memory";
    case Status::OpenFailed: return "file cannot be opened";
    case Status::ReadError: return "read error";
    case Status::WriteError: return "write error";
    }
    return "unknown";
}

// End, EndPartialHeader and FrameLimit end a record normally, so a caller can keep the frames
// read.
bool IsError(Status s) {
    return s != Status::Ok && s != Status::End && s != Status::EndPartialHeader && s != Status::FrameLimit;
}

// Bytes 0 to 35 hold the 4-byte fields, 36 to 41 the single bytes and 42 to 47 the 2-byte fields,
// the same offsets as PRM's static_asserts.
std::array<std::uint8_t, kHeaderBytes> EncodeHeader(const PRM& h) {
    std::array<std::uint8_t, kHeaderBytes> b{};
    std::uint8_t* p = b.data();
    Put(p + 0, h.left);
    Put(p + 4, h.width);
    Put(p + 8, h.top);
    Put(p + 12, h.height);
    Put(p + 16, h.exposureMs);
    Put(p + 20, h.frSize);
    Put(p + 24, h.frTimeMs);
    Put(p + 28, h.X_nm_pix);
    Put(p + 32, h.Y_nm_pix);
    p[36] = h.gain;
    p[37] = h.reserve;
    p[38] = h.bitsPix;
    p[39] = h.bin;
    p[40] = h.params;
    p[41] = h.addInfo;
    Put(p + 42, h.laserPower);
    Put(p + 44, h.temperature);
    Put(p + 46, h.illumTime);
    return b;
}

// Reads exactly the offsets EncodeHeader writes, so a header survives an encode and decode.
PRM DecodeHeader(std::span<const std::uint8_t, kHeaderBytes> b) {
    const std::uint8_t* p = b.data();
    PRM h;
    h.left = Get<std::int32_t>(p + 0);
    h.width = Get<std::int32_t>(p + 4);
    h.top = Get<std::int32_t>(p + 8);
    h.height = Get<std::int32_t>(p + 12);
    h.exposureMs = Get<std::int32_t>(p + 16);
    h.frSize = Get<std::int32_t>(p + 20);
    h.frTimeMs = Get<std::int32_t>(p + 24);
    h.X_nm_pix = Get<float>(p + 28);
    h.Y_nm_pix = Get<float>(p + 32);
    h.gain = p[36];
    h.reserve = p[37];
    h.bitsPix = p[38];
    h.bin = p[39];
    h.params = p[40];
    h.addInfo = p[41];
    h.laserPower = Get<std::uint16_t>(p + 42);
    h.temperature = Get<std::uint16_t>(p + 44);
    h.illumTime = Get<std::uint16_t>(p + 46);
    return h;
}

// Ten 4-byte fields at offsets 0 to 36; DecodeExtension reads the same offsets.
std::array<std::uint8_t, kExtensionBytes> EncodeExtension(const ADD_PRM& a) {
    std::array<std::uint8_t, kExtensionBytes> b{};
    std::uint8_t* p = b.data();
    Put(p + 0, a.stageXnm);
    Put(p + 4, a.stageYnm);
    Put(p + 8, a.focusZnm);
    Put(p + 12, a.roiSize);
    Put(p + 16, a.beadNum);
    Put(p + 20, a.int3);
    Put(p + 24, a.TIRangle);
    Put(p + 28, a.BeamZoom);
    Put(p + 32, a.float3);
    Put(p + 36, a.float4);
    return b;
}

ADD_PRM DecodeExtension(std::span<const std::uint8_t, kExtensionBytes> b) {
    const std::uint8_t* p = b.data();
    ADD_PRM a;
    a.stageXnm = Get<std::int32_t>(p + 0);
    a.stageYnm = Get<std::int32_t>(p + 4);
    a.focusZnm = Get<std::int32_t>(p + 8);
    a.roiSize = Get<std::int32_t>(p + 12);
    a.beadNum = Get<std::int32_t>(p + 16);
    a.int3 = Get<std::int32_t>(p + 20);
    a.TIRangle = Get<float>(p + 24);
    a.BeamZoom = Get<float>(p + 28);
    a.float3 = Get<float>(p + 32);
    a.float4 = Get<float>(p + 36);
    return a;
}

FrameGeometry FrameGeometryOf(const PRM& h) {
    FrameGeometry g;
    std::int64_t sx, sy;
    if (h.params & prmPixelCounts) {
        sx = h.width;
        sy = h.height;
    } else {
        if (h.bin == 0) {
            g.status = Status::ZeroBin;
            return g;
        }
        // 64-bit differences: edges and origins may be any int32.
        sx = (std::int64_t{h.width} - h.left) / h.bin;
        sy = (std::int64_t{h.height} - h.top) / h.bin;
    }
    if (sx < 1 || sy < 1) {
        g.status = Status::BadGeometry;
        return g;
    }
    // Each side is checked alone first, so sx × sy is only formed for sides up to kMaxFramePixels
    // and cannot overflow 64 bits.
    if (sx > kMaxFramePixels || sy > kMaxFramePixels || sx * sy > kMaxFramePixels) {
        g.status = Status::FrameTooLarge;
        return g;
    }
    g.sizeX = static_cast<std::int32_t>(sx);
    g.sizeY = static_cast<std::int32_t>(sy);
    return g;
}

Status CheckHeader(const PRM& h) {
    // frSize is checked first, so a negative or huge value is refused even when the geometry is
    // also bad.
    if (h.frSize < 0 || h.frSize > kMaxFramePixels) return Status::BadFrSize;
    const FrameGeometry g = FrameGeometryOf(h);
    if (!g.ok()) return g.status;
    // Example: 512 × 512 is 262,144 pixels; frSize 262,143 gives SizeMismatch, while 262,144 or
    // more passes.
    if (std::int64_t{g.sizeX} * g.sizeY > h.frSize) return Status::SizeMismatch;
    if (h.bitsPix > 16) return Status::BadBitsPix;
    return Status::Ok;
}

PRM ToPixelCountForm(const PRM& h) {
    if (h.params & prmPixelCounts) return h;
    const FrameGeometry g = FrameGeometryOf(h);
    // Unusable geometry returns h itself, so bin is never zero in the divisions below.
    if (!g.ok()) return h;
    PRM r = h;
    // Origins are integer-divided by bin like the sizes, e.g. left 101 at bin 2 becomes 50.
    r.left = h.left / h.bin;
    r.top = h.top / h.bin;
    r.width = g.sizeX;
    r.height = g.sizeY;
    r.params = static_cast<std::uint8_t>(h.params | prmPixelCounts);
    return r;
}

// Every bitsPix from 9 to 255 gives 2.
int BytesPerPixel(std::uint8_t bitsPix) { return bitsPix > 8 ? 2 : 1; }

std::int64_t PixelBlockBytes(const PRM& h) {
    // Example: frSize 262,144 at bitsPix 12 gives 524,288 bytes.
    return h.frSize > 0 ? std::int64_t{h.frSize} * BytesPerPixel(h.bitsPix) : 0;
}

std::int64_t FrameBytes(const PRM& h) {
    // Example: addInfo 1, frSize 1000, bitsPix 8 gives 48 + 40 + 1000 = 1088 bytes.
    return static_cast<std::int64_t>(kHeaderBytes + (h.addInfo == 1 ? kExtensionBytes : 0)) + PixelBlockBytes(h);
}

void DecodePixels(std::span<const std::uint8_t> bytes, int bytesPerPixel, std::span<WORD> counts) {
    const std::size_t n = counts.size();
    if (bytesPerPixel == 1) {
        for (std::size_t i = 0; i < n; ++i) counts[i] = bytes[i];
        return;
    }
    // On a little-endian host the file's byte order is WORD's memory layout, so one copy does;
    // otherwise each pair is joined low byte first.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(counts.data(), bytes.data(), n * 2);
    } else {
        for (std::size_t i = 0; i < n; ++i) counts[i] = static_cast<WORD>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
}

void EncodePixels(std::span<const WORD> counts, int bytesPerPixel, std::vector<std::uint8_t>& out) {
    const std::size_t n = counts.size();
    // Appends after out's existing bytes, so several frames can be built in one vector.
    const std::size_t at = out.size();
    out.resize(at + n * static_cast<std::size_t>(bytesPerPixel));
    std::uint8_t* p = out.data() + at;
    if (bytesPerPixel == 1) {
        // Counts above 255 are written as 255, e.g. 300 becomes 255.
        for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(std::min<WORD>(counts[i], 255));
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        // The guard keeps memcpy from running for an empty span whose data may be null.
        if (n) std::memcpy(p, counts.data(), n * 2);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            p[2 * i] = static_cast<std::uint8_t>(counts[i]);
            p[2 * i + 1] = static_cast<std::uint8_t>(counts[i] >> 8);
        }
    }
}

// b grows while 2^b is still at most maxCount: 255 stops at 8, 256 at 9; the b < 16 bound keeps
// 65535 at 16.
std::uint8_t BitsPixForMax(WORD maxCount) {
    std::uint8_t b = 1;
    while (b < 16 && (1u << b) <= maxCount) ++b;
    return b;
}

PRM HeaderForWriting(const PRM& prm, std::span<const WORD> counts, bool twoBytes) {
    PRM h = prm;
    h.params = static_cast<std::uint8_t>(h.params | prmPixelCounts);
    h.frSize = static_cast<std::int32_t>(counts.size());
    // An empty frame counts as maximum 0, which gives bitsPix 1.
    const WORD maxCount = counts.empty() ? WORD{0} : *std::max_element(counts.begin(), counts.end());
    h.bitsPix = BitsPixForMax(maxCount);
    // 9 is the smallest bitsPix that BytesPerPixel maps to 2 bytes.
    if (twoBytes && h.bitsPix < 9) h.bitsPix = 9;
    return h;
}

Status AppendFrame(std::vector<std::uint8_t>& out, const PRM& prm, const ADD_PRM& add, std::span<const WORD> counts) {
    // The size check comes before any insert, so a mismatch leaves out unchanged.
    if (prm.frSize < 0 || static_cast<std::size_t>(prm.frSize) != counts.size()) return Status::SizeMismatch;
    const auto hb = EncodeHeader(prm);
    out.insert(out.end(), hb.begin(), hb.end());
    if (prm.addInfo == 1) {
        const auto eb = EncodeExtension(add);
        out.insert(out.end(), eb.begin(), eb.end());
    }
    EncodePixels(counts, BytesPerPixel(prm.bitsPix), out);
    return Status::Ok;
}

Status WriteFrame(std::FILE* file, const PRM& prm, const ADD_PRM& add, std::span<const WORD> counts) {
    if (!file) return Status::WriteError;
    if (prm.frSize < 0 || static_cast<std::size_t>(prm.frSize) != counts.size()) return Status::SizeMismatch;
    // Header and extension are gathered into one buffer and written with a single fwrite.
    std::uint8_t head[kHeaderBytes + kExtensionBytes];
    const auto hb = EncodeHeader(prm);
    std::memcpy(head, hb.data(), kHeaderBytes);
    std::size_t headLen = kHeaderBytes;
    if (prm.addInfo == 1) {
        const auto eb = EncodeExtension(add);
        std::memcpy(head + kHeaderBytes, eb.data(), kExtensionBytes);
        headLen += kExtensionBytes;
    }
    if (std::fwrite(head, 1, headLen, file) != headLen) return Status::WriteError;
    const int bpp = BytesPerPixel(prm.bitsPix);
    const std::size_t pixBytes = counts.size() * static_cast<std::size_t>(bpp);
    // An empty frame is written as its header alone.
    if (pixBytes == 0) return Status::Ok;
    // On a little-endian host 2-byte counts are already in file order and are written without a
    // copy.
    if (bpp == 2 && std::endian::native == std::endian::little) {
        if (std::fwrite(counts.data(), 1, pixBytes, file) != pixBytes) return Status::WriteError;
        return Status::Ok;
    }
    std::vector<std::uint8_t> buf;
    try {
        // Reserving first turns a failed allocation into OutOfMemory; EncodePixels then grows buf
        // within that capacity.
        buf.reserve(pixBytes);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    EncodePixels(counts, bpp, buf);
    if (std::fwrite(buf.data(), 1, pixBytes, file) != pixBytes) return Status::WriteError;
    return Status::Ok;
}

Reader::Reader(std::FILE* file) : file_(file) {
    if (!file_) {
        done_ = Status::ReadError;
        return;
    }
    const off_t at = ftello(file_);
    // Position counts from the file's start so it matches byte offsets; a failed ftello (-1)
    // starts at 0.
    position_ = at > 0 ? static_cast<std::int64_t>(at) : 0;
}

Reader::Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

std::size_t Reader::ReadBytes(void* dst, std::size_t n) {
    std::size_t got;
    if (file_) {
        got = std::fread(dst, 1, n, file_);
    } else {
        // position_ never passes bytes_.size(): each read takes at most what is left, and
        // NextHeader's skip adds exactly what is left.
        const std::size_t left = bytes_.size() - static_cast<std::size_t>(position_);
        got = std::min(n, left);
        if (got) std::memcpy(dst, bytes_.data() + position_, got);
    }
    // Both sources advance by the bytes actually obtained, not by n.
    position_ += static_cast<std::int64_t>(got);
    return got;
}

namespace {

// Bytes of a stream after `position`; -1 when unknown (not a regular file).
std::int64_t FileBytesAfter(std::FILE* file, std::int64_t position) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    // A position past the end gives 0 rather than a negative count.
    return std::max<std::int64_t>(static_cast<std::int64_t>(st.st_size) - position, 0);
}

}   // namespace

Status Reader::NextHeader(PRM& prm, ADD_PRM& add) {
    // Once a final status is set, every call returns it without reading.
    if (done_ != Status::Ok) return done_;
    std::uint8_t hb[kHeaderBytes];
    const std::size_t got = ReadBytes(hb, kHeaderBytes);
    if (got < kHeaderBytes) {
        if (file_ && std::ferror(file_)) return done_ = Status::ReadError;
        // No bytes at all is End; 1 to 47 bytes is EndPartialHeader, and those bytes are dropped.
        return done_ = got == 0 ? Status::End : Status::EndPartialHeader;
    }
    // The limit is checked only after a whole header is read: a record of exactly maxFrames_
    // frames ends with End, a longer one with FrameLimit and that header's 48 bytes counted in
    // Position.
    if (framesRead_ >= maxFrames_) return done_ = Status::FrameLimit;
    prm = DecodeHeader(std::span<const std::uint8_t, kHeaderBytes>(hb, kHeaderBytes));
    // Cleared so a frame without extension does not keep the previous frame's values.
    add = ADD_PRM{};
    if (prm.addInfo == 1) {
        std::uint8_t eb[kExtensionBytes];
        if (ReadBytes(eb, kExtensionBytes) < kExtensionBytes) return done_ = Status::TruncatedExtension;
        add = DecodeExtension(std::span<const std::uint8_t, kExtensionBytes>(eb, kExtensionBytes));
    }
    // The header decides how many bytes follow: refuse it before trusting frSize.
    const Status check = CheckHeader(prm);
    if (check != Status::Ok) return done_ = check;
    // A block longer than what is left of the bytes or of a regular file is cut short: refused here,
    // before the caller takes pixel memory for it, with the position at the end as a short read leaves it.
    const std::int64_t left =
        file_ ? FileBytesAfter(file_, position_) : static_cast<std::int64_t>(bytes_.size()) - position_;
    // left is -1 for streams without size, whose short read NextPixels reports instead; example:
    // 1000 bytes left against a 524,288-byte block is truncated.
    if (left >= 0 && left < PixelBlockBytes(prm)) {
        // Seeking to the end keeps the stream position in step with position_ after it adds left.
        if (file_) fseeko(file_, 0, SEEK_END);
        position_ += left;
        return done_ = Status::TruncatedPixels;
    }
    return Status::Ok;
}

Status Reader::NextPixels(const PRM& prm, WORD* counts) {
    if (done_ != Status::Ok) return done_;
    // Takes frSize pixels as NextHeader checked them; counts must hold that many.
    const std::size_t n = static_cast<std::size_t>(prm.frSize);
    const int bpp = BytesPerPixel(prm.bitsPix);
    if (bpp == 2 && std::endian::native == std::endian::little) {
        // Little-endian 2-byte pixels are read straight into counts without a buffer.
        if (ReadBytes(counts, n * 2) < n * 2) return done_ = Status::TruncatedPixels;
    } else {
        try {
            // byteBuf_ is kept between frames, so its memory is reused.
            byteBuf_.resize(n * bpp);
        } catch (const std::bad_alloc&) {
            return done_ = Status::OutOfMemory;
        }
        if (ReadBytes(byteBuf_.data(), n * bpp) < n * bpp) return done_ = Status::TruncatedPixels;
        DecodePixels(byteBuf_, bpp, std::span<WORD>(counts, n));
    }
    // Only complete frames count toward maxFrames_.
    ++framesRead_;
    return Status::Ok;
}

Status Reader::Next(Frame& frame) {
    const Status s = NextHeader(frame.prm, frame.addPrm);
    if (s != Status::Ok) return s;
    try {
        // Holds exactly frSize counts, including any beyond sizeX × sizeY.
        frame.pixels.resize(static_cast<std::size_t>(frame.prm.frSize));
    } catch (const std::bad_alloc&) {
        return done_ = Status::OutOfMemory;
    }
    return NextPixels(frame.prm, frame.pixels.data());
}

Record ReadRecord(Reader& reader) {
    Record rec;
    for (;;) {
        // Each pass takes a fresh Frame, moved into the record only when complete.
        Frame f;
        const Status s = reader.Next(f);
        if (s != Status::Ok) {
            // After the loop rec.status is never Ok.
            rec.status = s;
            break;
        }
        try {
            rec.frames.push_back(std::move(f));
        } catch (const std::bad_alloc&) {
            rec.status = Status::OutOfMemory;
            break;
        }
    }
    // Counts every byte consumed, including a partial header or a header refused by the frame
    // limit.
    rec.bytesRead = reader.Position();
    return rec;
}

Record ReadRecordFile(const std::string& path) {
    // The file stays open until this function returns, which covers the whole read.
    const px::UniqueFile f = px::OpenFile(path, "rb");
    if (!f) {
        Record rec;
        rec.status = Status::OpenFailed;
        return rec;
    }
    Reader reader(f.get());
    return ReadRecord(reader);
}

Record ReadRecordBytes(std::span<const std::uint8_t> bytes) {
    // The span is used only within this call, so it outlives the reader.
    Reader reader(bytes);
    return ReadRecord(reader);
}

}   // namespace pxv
