// Numbers of the main window's view commands: the zoom steps, the page of frames and the start of
// the record name under a printed picture.
#pragma once

namespace pxview {

// The next display zoom up: +1 below 4, +2 below 50, else unchanged.
int ZoomInStep(int zoom);
// The next display zoom down: unchanged below 2, -2 above 5, else -1.
int ZoomOutStep(int zoom);

// The page of frames: tiles of one frame each, kTilesPerRow to a row, kTileGap pixels around and
// between them, at most kMaxPageSide pixels each way.
constexpr int kTilesPerRow = 8;
constexpr int kTileGap = 4;
constexpr int kMaxPageSide = 2500;

struct PageSize {
    int width = 0, height = 0;   // pixels
    bool Fits() const { return width <= kMaxPageSide && height <= kMaxPageSide; }
};
// Page for `frames` tiles of tileW x tileH pixels; the row count is frames / 8 + 1 (a full last row
// leaves an empty row).
PageSize PageOfFrames(int tileW, int tileH, int frames);
struct TileCorner {
    int x = 0, y = 0;   // pixels
};
// Top-left corner of frame k's tile on the page.
TileCorner TileOrigin(int k, int tileW, int tileH);

// Extra rows under a printed picture that carry the record name.
constexpr int kPrintNameRows = 25;
// First character of a name of `length` characters written under a picture `widthPx` wide (10 pixels a
// character assumed): the tail that fits, never past the end of the name.
int PrintNameFirstChar(int length, int widthPx);

}   // namespace pxview
