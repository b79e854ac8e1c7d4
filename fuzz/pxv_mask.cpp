// The mask file read of the mask modes: pxv::ReadMaskFile on the file's path.
#include "FuzzInput.h"
#include "reading/MaskFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pxv::MaskFrame frame;
    (void)pxv::ReadMaskFile(pxfuzz::Input().Write(data, size), frame);
    return 0;
}
