// Reading a whole PXV record into the record store, the consistency checks run after the read, and
// the texts an open shows. Plain data only: the main window calls these and shows the results.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "reading/FrameStore.h"
#include "reading/PxvFormat.h"

namespace pxv {

// Where a read puts the record; every span has one entry per frame slot (at least kMaxFrames).
// A slot is replaced only when its frame was read completely, so a read that stores no frame leaves
// the slots as they were; a read that stores frames empties the pixel slots after its last frame, so
// the memory of a longer record read before goes with it.
struct RecordSlots {
    std::span<FrameBuf> pixels;   // frSize counts per frame
    std::span<PRM> prm;           // headers as stored in the file
    std::span<ADD_PRM> addPrm;    // zeroed where addInfo is not 1
    std::span<float> mean;        // kMaxFramePixels counts: mean image of the frames read
};

struct LoadResult {
    int frames = 0;                // complete frames stored, 0 .. kMaxFrames
    Status status = Status::End;   // how the read ended (End, EndPartialHeader, FrameLimit or an error)
    std::int64_t bytesRead = 0;    // file position after the read, bytes
};

// Reads frames from the current position of `file` until its end, kMaxFrames, or the first frame that
// cannot be read (a refused header, a short block, no memory: that frame is dropped). Pixel memory is
// allocated without being touched before the read fills it, frames side by side in large blocks of
// huge pages (FrameAllocator). The mean image is zeroed at the first
// complete frame and then summed and divided over the frames read (untouched when none is read).
// onFrame(n) runs after frame n is stored.
LoadResult LoadRecord(std::FILE* file, const RecordSlots& slots, const std::function<void(int)>& onFrame = {});

// The message box text for how a read ended; empty when it ended normally.
std::string LoadMessage(Status s);

// Frame time in s of a header, in single precision: frTimeMs x 0.001.
float FrameTimeS(const PRM& prm);

// Mean frame interval in s of frame times in s, plus 0.0001 s (0.0001 for fewer than two frames).
double MeanFrameIntervalS(std::span<const float> timesS);

// What the checks after a read found; the scale repair is applied to the headers.
struct RecordChecks {
    int palSize = 0;             // largest 1 << bitsPix of the frames, count levels
    bool sizeWarning = false;    // a frame's frSize is neither equal to, nor half, nor twice frame 0's
    bool timeWarning = false;    // a frame time earlier than the one before
    bool scaleWarning = false;   // a pixel size below 1 nm was repaired
};
// X_nm_pix below 1 becomes 1; then Y_nm_pix below 1 becomes X_nm_pix.
RecordChecks CheckRecord(std::span<PRM> prm, std::span<const float> timesS);

// The on-image warnings of the checks, in the order they are shown.
std::vector<std::string> RecordWarnings(const RecordChecks& c);

// "Pixolan - <file> (<n> frames, <size> Mb)", size the bytes read in tenths of a million bytes.
std::string RecordCaption(const std::string& filename, int frames, std::int64_t bytesRead);

}   // namespace pxv
