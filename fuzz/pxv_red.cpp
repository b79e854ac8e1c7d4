// The red record read of a two-colour recording: pxv::LoadRedRecord on the file.
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "reading/RedRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<pxv::FrameBuf> pixels(pxv::kMaxFrames);
    static std::vector<PRM> prm(pxv::kMaxFrames);
    static std::vector<ADD_PRM> add(pxv::kMaxFrames);
    const pxv::RedSlots slots{pixels, prm, add};
    std::FILE* f = pxfuzz::Input().Open(data, size);
    (void)pxv::LoadRedRecord(f, slots);
    std::fclose(f);
    for (auto& p : pixels) p.reset();
    return 0;
}
