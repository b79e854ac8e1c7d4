// Single-fluorophore detection on plain data: the object records, the ring of spot-box sums of
// recent frames, the per-pixel largest drop and rise over a record with their frames, their
// normalisation to counts per pixel, and the images and counts the detection window shows.
// Sums are in counts over the spot box; positions in pixels; frame numbers from 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "detection/ImageHelpers.h"   // ROI

// One analysed object: a collected pixel or a detected spot. Times in s, intensities and
// amplitudes in counts per pixel; Stest, Ptest, Mtest are ten times a signal-to-noise ratio.
struct PIX {
    std::int32_t x = 0, y = 0;   // pixels
    std::int32_t spot_num = 0;   // spot: own index; collected pixel: -1
    std::int32_t p_num = 0;      // pixels of a spot
    std::int32_t secDrFrame = 0;
    float drop = 0, rise = 0;     // counts per pixel
    float dr_tm = 0, rs_tm = 0;   // s (multi-step test: rs_tm is a frame index)
    float up = 0, down = 0;       // counts per pixel before and after the drop
    float sUpSD = 0, sDownSD = 0, pUpSD = 0, pDownSD = 0;
    float R2 = 0;
    float amp1 = 0, amp2 = 0, amp3 = 0, amp4 = 0;
    float Stest = 0, Ptest = 0, Mtest = 0;
    std::int32_t drTm[10] = {};   // frames of the multi-step test's steps
    std::int32_t drNum = 0;
    float amp[10] = {};      // counts per pixel between the steps
    float* data = nullptr;   // intensity trace, one value per analysed frame (not owned)
    bool good = false;
    bool aboveThr = false;
};

namespace pxsfda {

constexpr int kRingSlots = 22;        // slots allocated; a pass uses windLen + 10
constexpr int kMaxFrames = 1000;      // frames of a record that are analysed
constexpr int kPixRecords = 200005;   // collected pixels: 200,000 used
constexpr int kMaxPixs = 200000;
constexpr int kSpotRecords = 12005;   // spots: 12,000 initialised, 11,999 used
constexpr int kSpotsInit = 12000;
constexpr int kMaxSpots = 11999;

// Box sums of the frames of a pass: kRingSlots slots of sizeX·sizeY sums (counts), the frame each
// slot holds, the slot the next frame goes into, and the masks of the slots ('1' or '0').
struct Ring {
    std::int32_t* buf = nullptr;   // slot s at buf + s·sizeX·sizeY
    int sizeX = 0, sizeY = 0;      // pixels
    int bufNum[32] = {};           // frame number held by each slot
    int current = 0;
    char drMask[52] = {};   // '1': a frame older than the newest 10 (before a drop)
    char rsMask[32] = {};   // '1': one of the newest windLen frames (after a rise)
};

// Per-pixel maps of sizeX·sizeY values: largest drop and rise (sums of 10 frames' box sums during a
// pass, counts per pixel after Normalise), and their frame numbers (0: none found).
struct Maps {
    std::int32_t* drop = nullptr;
    std::int32_t* rise = nullptr;
    std::int32_t* dr_tm = nullptr;
    std::int32_t* rs_tm = nullptr;
};

struct PassSettings {
    int windLen = 10;         // frames after a rise, before a drop (1 to 10)
    int span = 2;             // half-width of the spot box in pixels (0, 1, 2)
    int tempFilterSize = 0;   // temporal median length in frames (0, 3, 5, 7)
};

// Pixels of the area a pass sums: rows and columns [span + 2, size - span - 3].
struct SummedArea {
    int x0, x1, y0, y1;   // inclusive; empty when x1 < x0 or y1 < y0
};
SummedArea AreaOf(int sizeX, int sizeY, int span);

// Sets every pixel of every slot outside the area summed with span to 0.
void ClearRingBorder(Ring& ring, int span);

// Sums of frame (sizeX × sizeY counts) over the (2·span+1)² box of every pixel of the summed area
// into slot; the other pixels of slot are not written.
void BoxSums(const std::uint16_t* frame, int sizeX, int sizeY, int span, std::int32_t* slot);

// Masks of slots 0 .. windLen + 9 for the newest frame f.
void SetMasks(Ring& ring, int windLen, int f);

// Compares, for every pixel 1 .. size − 2 of both axes, the frames the masks choose and keeps the
// largest drop and rise (strictly larger: the earliest of equal maxima stays) with their frames.
void Evaluate(const Ring& ring, int windLen, int f, const Maps& maps);

// One frame f of a pass (the frame has the ring's size): box sums into the current slot, the masks,
// and the evaluation once the ring holds windLen + 10 frames the temporal filter has finished.
// True when the frame was evaluated.
bool DetectFrame(Ring& ring, const Maps& maps, const std::uint16_t* frame, int f, const PassSettings& s);

// Drop and rise divided by 10·areaSize (truncating): counts per pixel and frame.
void Normalise(const Maps& maps, std::size_t n, int areaSize);

// drop − rise where rise < drop, else 0; and drop + rise.
void SubtractRise(std::int32_t* drop, const std::int32_t* rise, std::size_t n);
void AddRise(std::int32_t* drop, const std::int32_t* rise, std::size_t n);

// A value as a 16-bit pixel: truncated, negative values 0, values above 65,535 written as 65,535.
std::uint16_t ToPixel(double v);

// Every pixel: drop if drop > thresh, else 0.
void DropImage(const std::int32_t* drop, std::size_t n, int thresh, std::uint16_t* image);

// Which value of an object an image or count shows.
enum class Mode { Drops, Stest, Ptest, Mtest };
float ValueOf(const PIX& o, Mode mode);

// All 0, then each of the n objects whose value of mode is above thresh at its (x, y) (objects
// outside the image are left out).
void ObjectImage(const PIX* obj, int n, Mode mode, int thresh, std::uint16_t* image, int sizeX, int sizeY);

// Pixels of image above thresh with 2 ≤ x ≤ sizeX − 3 and 2 ≤ y ≤ sizeY − 3.
int CountAbove(const std::uint16_t* image, int sizeX, int sizeY, int thresh);

// Sets aboveThr of the n objects (value of mode above thresh) and counts those set.
int MarkAbove(PIX* obj, int n, Mode mode, int thresh);

}   // namespace pxsfda
