// The optical-table designer's layout file read: optics::ReadLayoutFile on the file's path.
#include "FuzzInput.h"
#include "optics/LayoutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static OPTICAL_COMPONENT opt[optics::kTableSlots];
    optics::FillDefaultSlots(opt);
    (void)optics::ReadLayoutFile(pxfuzz::Input().Write(data, size), opt);
    return 0;
}
