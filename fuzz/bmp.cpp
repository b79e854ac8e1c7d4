// The platform's BMP reader: TBitmap::LoadFromFile on the file's path (refusals throw).
#include "FuzzInput.h"
#include "Graphics.h"
#include "SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBitmap bmp;
    try {
        bmp.LoadFromFile(pxfuzz::Input().Write(data, size));
    } catch (const Exception&) {}
    return 0;
}
