// The BMP imports of the image-analysis program: a picture of a BMP sequence loaded, checked for its
// size and turned into counts (pximport::PictureCounts), and the same picture joined above itself
// (pximport::JoinAboveBelow, into 24-bit rows) as the two-sequence import joins its pair.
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
        const px::PixelRows rows = picture.Rows();
        if (static_cast<std::int64_t>(picture.Width) * picture.Height <= pximport::kMaxImportPixels)
            pximport::PictureCounts(rows, frame.get());
        if (pximport::JoinedPixels(rows, rows) <= pximport::kMaxJoinedPixels) {
            const pximport::PictureSize joinedSize = pximport::JoinedSize(rows, rows);
            joined.SetSize(0, 0);
            joined.SetPixelFormat(pf24bit);
            joined.SetSize(joinedSize.width, joinedSize.height);
            pximport::JoinAboveBelow(rows, rows, joined.Rows());
        }
    } catch (const Exception&) {}
    return 0;
}
