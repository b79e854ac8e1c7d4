// The BMP imports of the image-analysis program: a picture of a BMP sequence loaded, checked for its
// size and turned into counts (pximport::PictureCounts), and the same picture joined above itself
// (pximport::JoinAboveBelow) as the two-sequence import joins its pair.
#include "FuzzInput.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "reading/Import.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<WORD[]> frame(new WORD[std::size_t(pximport::kMaxImportPixels)]);
    TBitmap picture, joined;
    try {
        picture.LoadFromFile(pxfuzz::Input().Write(data, size));
        if (static_cast<std::int64_t>(picture.Width) * picture.Height <= pximport::kMaxImportPixels)
            pximport::PictureCounts(picture, frame.get());
        if (pximport::JoinedPixels(picture, picture) <= pximport::kMaxJoinedPixels)
            pximport::JoinAboveBelow(picture, picture, joined);
    } catch (const Exception&) {
    }
    return 0;
}
