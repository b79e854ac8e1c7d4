// The settings file read of the image-analysis program: pxset::ForEachLine, each line through
// pxset::ApplyParam.
#include "FuzzInput.h"
#include "reading/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pxset::Settings s;
    std::FILE* f = pxfuzz::Input().Open(data, size);
    pxset::ForEachLine(f, [&](std::string_view line) { (void)pxset::ApplyParam(s, std::string(line)); });
    std::fclose(f);
    (void)pxset::SettingsText(s);
    return 0;
}
