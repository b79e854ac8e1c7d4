// The green record read of the image-analysis program (File > Open): pxv::LoadRecord on the file.
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "reading/RecordLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<pxv::FrameBuf> pixels(pxv::kMaxFrames);
    static std::vector<PRM> prm(pxv::kMaxFrames);
    static std::vector<ADD_PRM> add(pxv::kMaxFrames);
    // A mean image of 4 Ki pixels instead of kMaxFramePixels: LoadRecord sums and clears only what
    // the span holds (larger frames are summed in part), and taking and clearing 20 MB per input
    // would make the target crawl.
    static std::vector<float> mean(std::size_t{1} << 12);
    const pxv::RecordSlots slots{pixels, prm, add, mean};
    std::FILE* f = pxfuzz::Input().Open(data, size);
    const pxv::LoadResult r = pxv::LoadRecord(f, slots);
    std::fclose(f);
    if (r.frames > 0) {
        std::vector<float> times(std::size_t(r.frames));
        for (int i = 0; i < r.frames; ++i) times[std::size_t(i)] = pxv::FrameTimeS(prm[std::size_t(i)]);
        (void)pxv::CheckRecord(std::span<PRM>(prm.data(), std::size_t(r.frames)), times);
    }
    for (int i = 0; i < r.frames; ++i) pixels[std::size_t(i)].reset();   // the slots the read filled
    return 0;
}
