// Reading the red record of a two-colour recording into the red store. Unlike the green record, a
// red record is taken whole or not at all: any frame that cannot be read refuses it.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <span>

#include "reading/FrameStore.h"
#include "reading/PxvFormat.h"

namespace pxv {

enum class RedLoadStatus {
    Ok,
    TooBig,      // a frame of kMaxFramePixels pixels or more
    NoMemory,    // a frame's pixels could not be allocated
    ReadError,   // a cut frame, or a header whose size or geometry cannot describe its pixels
};

// Where the red frames go: one entry per frame slot (at least kMaxFrames each).
struct RedSlots {
    std::span<FrameBuf> pixels;   // frSize counts per frame
    std::span<PRM> prm;           // headers in pixel-count form
    std::span<ADD_PRM> addPrm;    // zeroed where addInfo is not 1
};

struct RedLoadResult {
    RedLoadStatus status = RedLoadStatus::Ok;
    int frames = 0;    // frames stored (also those before a refusing frame)
    int palSize = 0;   // count levels: largest 1 << bitsPix of the frames, within 4 .. 65,536
    bool ok() const { return status == RedLoadStatus::Ok; }
};

// Reads frames from the current position of `file` until its end or kMaxFrames. Each header is
// brought into pixel-count form; a frSize of kMaxFramePixels or more refuses the record as TooBig,
// a negative frSize, an empty geometry, one promising more pixels than frSize, more than 16 bits
// per pixel, a cut frame or a file without one complete frame as ReadError. The slot of every frame read is replaced (the previous
// pixels released first), side by side in large blocks as the green record's (FrameAllocator); a
// record taken empties the pixel slots after its last frame. onFrame(n) runs after frame n is stored.
RedLoadResult LoadRedRecord(std::FILE* file, const RedSlots& slots, const std::function<void(int)>& onFrame = {});

// Message box text of a refusal; empty for Ok.
const char* RedLoadMessage(RedLoadStatus s);

}   // namespace pxv
