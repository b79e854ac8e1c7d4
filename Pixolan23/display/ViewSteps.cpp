/*
 * Computes the main window's zoom steps, the frame page layout and where a printed record name
 * starts.
 */
#include "display/ViewSteps.h"

#include <algorithm>

namespace pxview {

int ZoomInStep(int zoom) {
    if (zoom < 4) return zoom + 1;
    if (zoom < 50) return zoom + 2;
    return zoom;
}

int ZoomOutStep(int zoom) {
    if (zoom < 2) return zoom;
    return zoom > 5 ? zoom - 2 : zoom - 1;
}

PageSize PageOfFrames(int tileW, int tileH, int frames) {
    PageSize p;
    p.width = (tileW + kTileGap) * kTilesPerRow + kTileGap;
    // Example: 10 frames of 100 x 80 give a width of 104 * 8 + 4 = 836 and a height of 2 * 84 + 4
    // = 172.
    p.height = (frames / kTilesPerRow + 1) * (tileH + kTileGap) + kTileGap;
    return p;
}

TileCorner TileOrigin(int k, int tileW, int tileH) {
    return {kTileGap + (k % kTilesPerRow) * (tileW + kTileGap), kTileGap + (k / kTilesPerRow) * (tileH + kTileGap)};
}

int PrintNameFirstChar(int length, int widthPx) {
    if (length * 10 <= widthPx) return 0;
    // Example: a name of 30 characters under a 200-pixel picture starts at (300 - 200) * 0.16 =
    // 16.
    const int first = static_cast<int>((length * 10 - widthPx) * 0.16);
    return std::clamp(first, 0, length);
}

}   // namespace pxview
