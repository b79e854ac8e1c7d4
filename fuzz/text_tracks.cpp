// The one-track text import of the track-statistics program: glidex::ReadTextTrack on the file.
#include "FuzzInput.h"
#include "tracks/TextTracks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = pxfuzz::Input().Open(data, size);
    (void)glidex::ReadTextTrack(f);
    std::fclose(f);
    return 0;
}
