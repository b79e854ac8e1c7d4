/*
 * Reads a red record frame by frame through Reader: each header is checked, its pixels are taken
 * from a FrameAllocator and read, and the frame is stored in the next slot with its header in
 * pixel-count form. Any header status other than the three end states refuses the record through
 * Refusal. The largest count-level figure among the stored frames gives palSize, and
 * RedLoadMessage turns a refusal into its message text.
 */
#include "reading/RedRecord.h"

#include <algorithm>

namespace pxv {

namespace {

// The caller's PRM is value-initialised, so a refused header whose frSize was left at 0 maps to
// ReadError rather than TooBig.
RedLoadStatus Refusal(Status s, const PRM& prm) {
    if (s == Status::OutOfMemory) return RedLoadStatus::NoMemory;
    // The size is judged before anything else of the frame.
    if (prm.frSize >= kMaxFramePixels) return RedLoadStatus::TooBig;
    return RedLoadStatus::ReadError;
}

}   // namespace

RedLoadResult LoadRedRecord(std::FILE* file, const RedSlots& slots, const std::function<void(int)>& onFrame) {
    RedLoadResult res;
    Reader reader(file);
    reader.SetMaxFrames(static_cast<int>(
        std::min({slots.pixels.size(), slots.prm.size(), slots.addPrm.size(), static_cast<std::size_t>(kMaxFrames)})));
    int levels = 0;
    FrameAllocator store;
    for (;;) {
        PRM prm{};
        ADD_PRM add;
        const Status s = reader.NextHeader(prm, add);
        if (s == Status::End || s == Status::EndPartialHeader || s == Status::FrameLimit) break;
        if (s != Status::Ok) {
            res.status = Refusal(s, prm);
            break;
        }
        if (prm.frSize >= kMaxFramePixels) {
            res.status = RedLoadStatus::TooBig;
            break;
        }
        const int n = res.frames;
        // The slot's old pixels are released before the new block is taken, so both are never held
        // at once; a refusal after this point leaves that slot empty.
        slots.pixels[n].reset();
        FrameBuf pixels = store.Take(static_cast<std::size_t>(prm.frSize));
        if (!pixels) {
            res.status = RedLoadStatus::NoMemory;
            break;
        }
        if (reader.NextPixels(prm, pixels.get()) != Status::Ok) {
            res.status = RedLoadStatus::ReadError;
            break;
        }
        slots.pixels[n] = std::move(pixels);
        slots.prm[n] = ToPixelCountForm(prm);
        slots.addPrm[n] = prm.addInfo == 1 ? add : ADD_PRM{};
        levels = std::max(levels, 1 << prm.bitsPix);
        ++res.frames;
        if (onFrame) onFrame(n);
    }
    if (res.ok() && res.frames == 0) res.status = RedLoadStatus::ReadError;   // not one complete frame
    if (res.ok()) ReleaseFrom(slots.pixels, static_cast<std::size_t>(res.frames));
    // No frame leaves levels at 0 and bitsPix 1 gives 2, both raised to 4; bitsPix 12 gives 4096.
    res.palSize = std::clamp(levels, 4, 65536);
    return res;
}

const char* RedLoadMessage(RedLoadStatus s) {
    switch (s) {
    case RedLoadStatus::Ok: return "";
    case RedLoadStatus::TooBig: return "Red Image Size is too big";
    case RedLoadStatus::NoMemory: return "Can not alloc Red Buf";
    case RedLoadStatus::ReadError: return "Red Frame Read Error!!!";
    }
    return "";
}

}   // namespace pxv
