#include "batch/BatchNames.h"

namespace pxbatch {

OutputNames TrackOutputNames(const std::string& inputPath, const TrackSettings& s, bool linkTracks,
                             bool channelLetters) {
    OutputNames n;
    const std::size_t slash = inputPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = inputPath.find_last_of('.');
    std::string ext;
    if (dot != std::string::npos && dot >= nameStart) {
        n.base = inputPath.substr(0, dot);
        ext = inputPath.substr(dot + 1);
    } else {
        n.base = inputPath;
    }
    n.suffix = "-R" + std::to_string(s.maxRadPx) + "L" + std::to_string(s.minTrackLen) + "q" +
               std::to_string(s.sensThr) + "c" + std::to_string(s.clustThr);
    if (linkTracks) n.suffix += "-L";
    if (channelLetters && ext.size() >= 3 && (ext[2] == 'G' || ext[2] == 'R')) n.suffix += ext[2];
    n.pxi = n.base + n.suffix + ".pxi";
    n.txt = n.base + n.suffix + ".txt";
    return n;
}

}  // namespace pxbatch
