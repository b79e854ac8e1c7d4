// PXV record codec: frame headers, frame geometry, pixel blocks, frame reader and writer.
// A PXV file is frames back to back without file header: PRM (48 bytes), ADD_PRM (40 bytes,
// only when addInfo is 1), then frSize pixels at 1 byte (bitsPix <= 8) or 2 bytes little-endian.
// Pure functions on bytes and stdio streams; errors are returned as values, never thrown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "Types.h"

// Header of one frame (48 bytes on disk, little-endian, no padding).
struct PRM {
    std::int32_t left = 0;         // x of the first column on the camera
    std::int32_t width = 0;        // pixel count (params bit 7) or right edge in unbinned pixels
    std::int32_t top = 0;          // y of the first row on the camera
    std::int32_t height = 0;       // pixel count (params bit 7) or bottom edge in unbinned pixels
    std::int32_t exposureMs = 0;   // exposure time, ms
    std::int32_t frSize = 0;       // pixels in the pixel block
    std::int32_t frTimeMs = 0;     // time stamp, ms
    float X_nm_pix = 0.0f;         // pixel width, nm
    float Y_nm_pix = 0.0f;         // pixel height, nm
    std::uint8_t gain = 0;
    std::uint8_t reserve = 0;
    std::uint8_t bitsPix = 0;   // significant bits per pixel
    std::uint8_t bin = 0;       // camera binning factor (1 = none)
    std::uint8_t params = 0;    // bit set, see prm* constants
    std::uint8_t addInfo = 0;   // 1: an ADD_PRM follows the header
    std::uint16_t laserPower = 0;
    std::uint16_t temperature = 0;   // tenths of a degree Celsius
    std::uint16_t illumTime = 0;     // ms, valid with prmIllumTimeValid

    bool operator==(const PRM&) const = default;
};

// Header extension (40 bytes on disk), present when PRM::addInfo is 1.
struct ADD_PRM {
    std::int32_t stageXnm = 0;
    std::int32_t stageYnm = 0;
    std::int32_t focusZnm = 0;
    std::int32_t roiSize = 0;
    std::int32_t beadNum = 0;
    std::int32_t int3 = 0;
    float TIRangle = 0.0f;   // degrees
    float BeamZoom = 0.0f;
    float float3 = 0.0f;
    float float4 = 0.0f;

    bool operator==(const ADD_PRM&) const = default;
};

static_assert(sizeof(PRM) == 48);
static_assert(offsetof(PRM, frTimeMs) == 24 && offsetof(PRM, X_nm_pix) == 28 && offsetof(PRM, gain) == 36);
static_assert(offsetof(PRM, bitsPix) == 38 && offsetof(PRM, params) == 40 && offsetof(PRM, addInfo) == 41);
static_assert(offsetof(PRM, laserPower) == 42 && offsetof(PRM, temperature) == 44 && offsetof(PRM, illumTime) == 46);
static_assert(sizeof(ADD_PRM) == 40);
static_assert(offsetof(ADD_PRM, int3) == 20 && offsetof(ADD_PRM, TIRangle) == 24 && offsetof(ADD_PRM, float4) == 36);

// PRM::params bits. Bits 3 and 4 carry no meaning and are kept unchanged.
constexpr std::uint8_t prmLaser1On = 0x01;
constexpr std::uint8_t prmLaser2On = 0x02;
constexpr std::uint8_t prmLampOn = 0x04;
constexpr std::uint8_t prmRegionMark = 0x20;       // kept per frame by the region statistics
constexpr std::uint8_t prmIllumTimeValid = 0x40;   // illumTime is valid
constexpr std::uint8_t prmPixelCounts = 0x80;      // width/height are pixel counts, else edges

namespace pxv {

constexpr std::size_t kHeaderBytes = 48;
constexpr std::size_t kExtensionBytes = 40;
constexpr int kMaxFrames = 10000;                     // frames per record
constexpr std::int64_t kMaxFramePixels = 5'000'000;   // pixels per frame

enum class Status {
    Ok,                 // a frame was read or written
    End,                // no bytes left: the record ends
    EndPartialHeader,   // fewer than 48 bytes left: the record ends (not an error)
    FrameLimit,         // kMaxFrames frames read; the rest of the file is ignored
    TruncatedExtension,
    TruncatedPixels,
    ZeroBin,         // edge-form header with bin 0
    BadGeometry,     // width or height below one pixel
    FrameTooLarge,   // more than kMaxFramePixels pixels
    SizeMismatch,    // frSize below width x height (reading) or other than the pixels given (writing)
    BadFrSize,       // frSize below 0 or above kMaxFramePixels
    BadBitsPix,      // bitsPix above 16
    OutOfMemory,
    OpenFailed,
    ReadError,
    WriteError,
};

// Short English description of a status, for messages and logs.
const char* StatusText(Status s);
// True for the statuses that stop a read or write with a fault (not Ok, End*, FrameLimit).
bool IsError(Status s);

// Header bytes <-> header (little-endian regardless of the host).
std::array<std::uint8_t, kHeaderBytes> EncodeHeader(const PRM& prm);
PRM DecodeHeader(std::span<const std::uint8_t, kHeaderBytes> bytes);
std::array<std::uint8_t, kExtensionBytes> EncodeExtension(const ADD_PRM& add);
ADD_PRM DecodeExtension(std::span<const std::uint8_t, kExtensionBytes> bytes);

// Width and height of a frame's pixel block in pixels, with the reason when the header is unusable.
struct FrameGeometry {
    std::int32_t sizeX = 0;   // pixels
    std::int32_t sizeY = 0;   // pixels
    Status status = Status::Ok;
    bool ok() const { return status == Status::Ok; }
};
// Bit 7 set: width x height. Bit 7 clear: ((width - left) / bin) x ((height - top) / bin).
FrameGeometry FrameGeometryOf(const PRM& prm);
// Check of a header read from a file before its pixel block is trusted: 0 <= frSize <= kMaxFramePixels,
// usable geometry (bin > 0 in edge form) that promises no more pixels than frSize, bitsPix <= 16.
// A frSize above sizeX * sizeY is accepted: the block holds frSize pixels and the frame keeps them all.
Status CheckHeader(const PRM& prm);
// The same header in pixel-count form (left/top divided by bin, width/height in pixels, bit 7 set);
// a header already in that form, or with unusable geometry, comes back unchanged.
PRM ToPixelCountForm(const PRM& prm);

// 1 when bitsPix <= 8, else 2.
int BytesPerPixel(std::uint8_t bitsPix);
// Bytes of the pixel block (frSize x bytes per pixel; 0 for a negative frSize).
std::int64_t PixelBlockBytes(const PRM& prm);
// Bytes of the whole frame on disk: header, extension when addInfo is 1, pixel block.
std::int64_t FrameBytes(const PRM& prm);

// File pixels (1 byte, or 2 bytes little-endian) -> counts; counts.size() pixels are decoded
// and bytes must hold at least counts.size() * bytesPerPixel bytes.
void DecodePixels(std::span<const std::uint8_t> bytes, int bytesPerPixel, std::span<WORD> counts);
// Counts -> file pixels appended to out; 1-byte pixels saturate at 255.
void EncodePixels(std::span<const WORD> counts, int bytesPerPixel, std::vector<std::uint8_t>& out);

// Smallest b >= 1 with 2^b > maxCount (0 and 1 give 1, 255 gives 8, 256 gives 9, 65535 gives 16).
std::uint8_t BitsPixForMax(WORD maxCount);
// Header to write for these pixels: a copy of prm with bit 7 set, frSize = counts.size(),
// bitsPix from the largest count, raised to 9 (2-byte pixels) when twoBytes is set.
PRM HeaderForWriting(const PRM& prm, std::span<const WORD> counts, bool twoBytes);

// One frame in memory: the header as stored in the file and the pixels as 16-bit counts.
struct Frame {
    PRM prm;
    ADD_PRM addPrm;   // meaningful when prm.addInfo == 1
    std::vector<WORD> pixels;
};

// Appends one frame as stored (header, extension when addInfo is 1, pixels at the header's width).
// SizeMismatch when counts.size() differs from prm.frSize; nothing is appended then.
Status AppendFrame(std::vector<std::uint8_t>& out, const PRM& prm, const ADD_PRM& add, std::span<const WORD> counts);
// The same to a stream opened for binary writing; WriteError on a short write.
Status WriteFrame(std::FILE* file, const PRM& prm, const ADD_PRM& add, std::span<const WORD> counts);

// Reads frames one after another from a stream (not owned, 64-bit positions) or a byte buffer
// (not copied; it must outlive the reader). After End*, FrameLimit or an error, Next keeps
// returning that status.
class Reader {
public:
    explicit Reader(std::FILE* file);
    explicit Reader(std::span<const std::uint8_t> bytes);

    // Reads the next frame into frame. On any status but Ok the frame is left unspecified.
    Status Next(Frame& frame);
    // The same in two steps, so the caller can provide the pixel memory: the header (with its
    // extension, checked by CheckHeader), then exactly prm.frSize counts into `counts`.
    Status NextHeader(PRM& prm, ADD_PRM& add);
    Status NextPixels(const PRM& prm, WORD* counts);
    // Byte position after what has been read so far (from the file's start for a stream).
    std::int64_t Position() const { return position_; }
    int FramesRead() const { return framesRead_; }
    // Limit of frames per record (kMaxFrames by default).
    void SetMaxFrames(int n) { maxFrames_ = n; }

private:
    std::size_t ReadBytes(void* dst, std::size_t n);

    std::FILE* file_ = nullptr;
    std::span<const std::uint8_t> bytes_;
    std::int64_t position_ = 0;
    int framesRead_ = 0;
    int maxFrames_ = kMaxFrames;
    Status done_ = Status::Ok;   // sticky final status
    std::vector<std::uint8_t> byteBuf_;
};

// A whole record: the complete frames and how reading ended (an error keeps the frames before it).
struct Record {
    std::vector<Frame> frames;
    Status status = Status::End;
    std::int64_t bytesRead = 0;
};
Record ReadRecord(Reader& reader);
Record ReadRecordFile(const std::string& path);
Record ReadRecordBytes(std::span<const std::uint8_t> bytes);

}   // namespace pxv
