// Intensity traces of collected pixels and the step tests on them: the candidates of the collection,
// one frame of box-minus-ring values, the S-test (one drop), the P-test (a rise, a plateau, a drop)
// and the multi-step test. Positions in pixels, frames from 0, values in counts per pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "sfda/DropRise.h"

namespace pxsfda {

// Pixels in the ring around a (2·span+1)² box inside the (2·span+5)² square: 24, 40, 56.
int RingCount(int span);

// Collects, scanning image (sizeX × sizeY) row by row, the pixels with value ≥ thresh, drop frame
// (dr_tm map) not 0 and at least margin pixels from every edge, at most cap of them, into pix
// (x, y, good, aboveThr set). Returns the count.
int CollectCandidates(const std::uint16_t* image, int sizeX, int sizeY, int thresh, const std::int32_t* drTmMap,
                      int margin, PIX* pix, int cap);

// What a pass of trace collection took at its start.
struct TraceSettings {
    int span = 2;            // half-width of the box, pixels
    int areaSize = 25;       // pixels of the box
    bool noBackgr = false;   // the ring is not subtracted
};

// Frame f (sizeX × sizeY counts) into data[f] of the n pixels: box mean minus ring mean (single
// precision). Pixels whose ring leaves the frame are passed over. A pixel whose drop (rise) frame
// in the maps is f gets dr_tm (rs_tm) = frameTimeS.
void TraceFrame(const std::uint16_t* frame, int sizeX, int sizeY, PIX* pix, int n, int f, float frameTimeS,
                const std::int32_t* drTmMap, const std::int32_t* rsTmMap, const TraceSettings& s);

// The trace collection of a pass, a block of frames at a time. Each frame's values go into a tile
// of kBlockFrames frames × the pixels, written in pixel order; the tile is laid out into the traces
// (kBlockFrames values of a pixel at once) when a frame of another block comes and at Finish. The
// traces get the values TraceFrame writes; until Finish they may lag by up to kBlockFrames frames.
class TraceCollector {
public:
    static constexpr int kBlockFrames = 16;

    // Starts a pass over pix[0 .. n − 1] (positions read here and kept) on frames of sizeX × sizeY
    // pixels with the settings s. Without memory for the tile, frames are written straight through.
    void Start(const PIX* pix, int n, int sizeX, int sizeY, const TraceSettings& s);
    // Frame f of the pass: as TraceFrame on the first n pixels of the pass (n ≤ the count started).
    void Frame(const std::uint16_t* frame, PIX* pix, int n, int f, float frameTimeS, const std::int32_t* drTmMap,
               const std::int32_t* rsTmMap);
    // Lays the staged frames below traceLen out into the traces of pix[0 .. n − 1] and ends the pass
    // (its memory released).
    void Finish(PIX* pix, int n, int traceLen);
    // Ends the pass without writing the staged frames (the traces are gone).
    void Drop();

private:
    void Flush(PIX* pix, int n, int traceLen);
    int sizeX_ = 0, sizeY_ = 0, n_ = 0;
    TraceSettings s_;
    std::vector<std::int32_t> at_;          // per pixel: y·(sizeX + 1) + x, or −1 when its ring leaves the frame
    std::vector<std::int32_t> mapAt_;       // per pixel: y·sizeX + x
    std::vector<std::uint32_t> integral_;   // (sizeX + 1) × (sizeY + 1) sums of the current frame
    std::vector<float> tile_;               // kBlockFrames rows of n values; empty: written straight through
    int block_ = -1;                        // first frame of the staged block
    std::uint32_t rows_ = 0;                // bit r: frame block_ + r staged
};

enum class TestNote { None, WrongTiming, WrongSD };

// S-test of p over frames 0 .. n − 1 of its trace with drop frame dt (double precision).
TestNote Stest(PIX& p, int dt, int n, int windLen);

// P-test of p over frames 0 .. n − 1 with drop frame dt and rise frame rt (single precision).
TestNote Ptest(PIX& p, int dt, int rt, int n);

// Multi-step test of p over frames 0 .. n − 1 (single precision); timeS[f] is the time of frame f
// (s); der and stepFunc are work rows of at least n values.
void MStest(PIX& p, int n, int windLen, int numOfSteps, const float* timeS, float* der, float* stepFunc);

}   // namespace pxsfda
