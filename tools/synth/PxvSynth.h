// Synthetic PXV records: diffraction-limited spots moving over a noisy background, with the true
// spot positions beside them, and tiny records with chosen header faults for reader tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reading/PxvFormat.h"

namespace pxvsynth {

struct Options {
    int width = 64;    // pixels
    int height = 64;   // pixels
    int frames = 100;
    int spots = 10;
    double fwhmNm = 300.0;           // spot FWHM, nm
    double nmPerPixel = 100.0;       // X_nm_pix and Y_nm_pix
    double frameIntervalMs = 50.0;   // frTimeMs of frame n = round(n * frameIntervalMs)
    int exposureMs = 50;
    int bitsPix = 16;                  // 1..16; 8 or less gives 1-byte pixels; counts clip at 2^bitsPix - 1
    double backgroundCounts = 100.0;   // counts per pixel
    double peakCounts = 1000.0;        // spot peak above background, counts
    double diffusionUm2PerS = 0.1;     // Brownian motion, µm²/s (0: none)
    double velocityUmPerS = 0.0;       // directed motion, µm/s (0: none)
    double directionDeg = 0.0;         // direction of the directed motion: 0 = +x, 90 = +y (down)
    int bleachFrame = -1;              // every spot is dark from this frame on; -1: never
    // Per spot k < size: lit in frames [first, second) only (bleachFrame does not apply to it).
    std::vector<std::pair<int, int>> spotOnOff;
    bool poissonNoise = true;        // shot noise on every pixel (normal approximation above 30 counts)
    bool pixelCountHeaders = true;   // params bit 7; else edge form with left = top = 0, bin 1
    bool withExtension = false;      // addInfo 1 and an ADD_PRM on every frame
    std::uint32_t seed = 1;          // same seed, same record
};

// True state of one spot in one frame.
struct SpotTruth {
    int frame = 0;
    double timeS = 0.0;   // frTimeMs * 0.001
    int spot = 0;
    double xPx = 0.0;         // pixel centres are at integer coordinates; x to the right
    double yPx = 0.0;         // y downwards
    double intensity = 0.0;   // peak counts above background; 0 once bleached
};

struct SynthRecord {
    std::vector<pxv::Frame> frames;
    std::vector<SpotTruth> truth;   // frame by frame, spot by spot
    double nmPerPixel = 100.0;
};

// Empty when the options are usable, else the reason (for the command line).
std::string CheckOptions(const Options& o);
// Builds the record in memory; the options must pass CheckOptions.
SynthRecord Generate(const Options& o);
// The record as PXV file bytes.
std::vector<std::uint8_t> EncodeRecord(const SynthRecord& rec);
// Writes the record; OpenFailed or WriteError on failure.
pxv::Status WriteRecordFile(const std::string& path, const SynthRecord& rec);
// Tab-separated truth table: header line, then frame, time_s, spot, x_px, y_px, x_um, y_um, intensity.
std::string TruthTable(const SynthRecord& rec);
bool WriteTruthFile(const std::string& path, const SynthRecord& rec);

// Tiny records of 4 x 3 pixels with one header quirk, for reader tests. Quirks that make a frame
// unreadable apply to the last frame only, so the frames before it stay readable.
enum class Quirk {
    None,                 // well-formed 16-bit frames
    EdgeCoordinates,      // bit 7 clear: left 100, top 50, right 108, bottom 56, bin 2 (4 x 3 pixels)
    Extension,            // addInfo 1 with an ADD_PRM on every frame
    AddInfoTwo,           // addInfo 2: no extension follows
    Bits8,                // 1-byte pixels
    Bits12,               // bitsPix 12: 2-byte pixels up to 4095
    FrSizeMismatch,       // last frame: frSize 11 (11 pixels written) for 4 x 3
    ZeroBin,              // last frame: bit 7 clear and bin 0
    NegativeWidth,        // last frame: width -4
    HugeSize,             // last frame: 100000 x 100000 pixels claimed
    BitsPix32,            // last frame: bitsPix 32
    TruncatedPixels,      // last frame cut inside its pixel block
    TruncatedExtension,   // last frame: addInfo 1 and the file ends inside the extension
    PartialHeader,        // 20 stray bytes after the last frame
};
constexpr int kQuirkWidth = 4;
constexpr int kQuirkHeight = 3;
std::vector<std::uint8_t> QuirkRecordBytes(Quirk q, int frames = 3);
// The same record written to a file (for readers that take a path); OpenFailed or WriteError on failure.
pxv::Status WriteQuirkRecordFile(const std::string& path, Quirk q, int frames = 3);
// The pixel value that QuirkRecordBytes stores at pixel index i of frame f.
WORD QuirkPixel(int frame, int index, int bitsPix);

}   // namespace pxvsynth
