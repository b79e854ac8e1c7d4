#include "display/TextPlacement.h"

namespace pxdisp {

TRect BelowTaken(TRect box, const std::vector<TRect>& taken) {
    // Every move goes below the bottom of a box the text overlapped, so it ends after as many moves.
    for (std::size_t moves = 0; moves <= taken.size(); ++moves) {
        const TRect* hit = nullptr;
        for (const TRect& t : taken)
            if (box.Overlaps(t) && (!hit || t.Bottom > hit->Bottom)) hit = &t;
        if (!hit) break;
        const int h = box.Bottom - box.Top;
        box.Top = hit->Bottom;
        box.Bottom = box.Top + h;
    }
    return box;
}

TRect PlaceText(const TRect& box, const std::vector<TRect>& taken, int right, int gap) {
    TRect at = box;
    for (std::size_t moves = 0; moves <= taken.size(); ++moves) {
        const TRect* hit = nullptr;
        for (const TRect& t : taken)
            if (at.Overlaps(t) && (!hit || t.Right > hit->Right)) hit = &t;
        if (!hit) return at;
        const int w = at.Right - at.Left;
        at.Left = hit->Right + gap;
        at.Right = at.Left + w;
        if (at.Right > right) break;
    }
    return BelowTaken(box, taken);
}

String PathEnd(const String& path, int width, const std::function<int(const String&)>& measure) {
    if (measure(path) <= width) return path;
    const String dots = "…";
    // From a folder on: the first separator after which the rest fits.
    for (std::size_t i = path.find('/'); i != String::npos; i = path.find('/', i + 1)) {
        const String end = dots + path.substr(i);
        if (measure(end) <= width) return end;
    }
    // Within the file name: whole characters (a UTF-8 sequence is not split).
    const std::size_t name = path.rfind('/') == String::npos ? 0 : path.rfind('/') + 1;
    for (std::size_t i = name + 1; i < path.size(); ++i) {
        if ((static_cast<unsigned char>(path[i]) & 0xC0) == 0x80) continue;
        const String end = dots + path.substr(i);
        if (measure(end) <= width) return end;
    }
    return measure(dots) <= width ? dots : String();
}

}   // namespace pxdisp
