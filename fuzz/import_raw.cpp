// The RAW import of the image-analysis program: pximport::ReadRawFrame frame after frame, as the
// one-file import runs it. The first 8 input bytes stand for the import dialog (pixel layout, width,
// height, offset and frame header, each within what the dialog accepts); the rest is the file.
#include "FuzzInput.h"
#include "reading/Import.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    static const std::unique_ptr<WORD[]> frame(new WORD[std::size_t(pximport::kMaxImportPixels)]);
    const auto layout = static_cast<pximport::RawPixels>(data[0] % 3);
    const int width = 5 + (data[1] | (data[2] & 0x0f) << 8);   // 5 .. 4100 pixels
    const int height = 5 + (data[3] | (data[2] >> 4) << 8);    // 5 .. 4100 pixels
    const std::int64_t offset = data[4] | data[5] << 8;        // bytes
    const std::int64_t header = data[6] | data[7] << 8;        // bytes before every frame
    if (pximport::WidthRefusal(width, height) || pximport::HeightRefusal(width, height)) return 0;
    std::FILE* f = pxfuzz::Input().Open(data + 8, size - 8);
    std::vector<std::uint8_t> scratch;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (int j = 1; j <= pximport::kMaxImportFrames; ++j) {
        const std::int64_t skip = (j == 1 ? offset : 0) + header;
        if (!pximport::ReadRawFrame(f, skip, layout, pixels, frame.get(), scratch)) break;
    }
    std::fclose(f);
    return 0;
}
