// Plain pieces of the main window's display: palette ramps, the frame-to-screen pixel mapping,
// the view layout with its scroll bars, and the texts of the status bar, time label and scale bar.
#pragma once

#include <cstdint>

#include "Types.h"
#include "reading/PxvFormat.h"

namespace pxdisp {

constexpr int kMinPalEntries = 4;
constexpr int kMaxPalEntries = 65536;   // every 16-bit count gets its own entry

// Entries of a palette of `size` entries as the tables can hold it: within 4 .. 65,536.
int PaletteEntries(int size);

// Fills pal[0 .. n-1] with the colour ramp of palette kind `kind` (PAL_TYPE), colours 0x00RRGGBB.
// n must lie within 4 .. 65,536. False, and pal unchanged, for a kind without a ramp.
bool FillPalette(int* pal, int n, int kind);

// Pan offset (screen pixels) kept inside the frame: 0 .. frame size * zoom - shown size.
int ClampPan(int shift, int framePixels, int zoom, int shownPixels);

// Maps the frame (sizeX pixels per row) into windX x windY 32-bit rows: screen pixel (j, i) shows
// frame pixel ((j + shX) / zoom, (i + shY) / zoom) through lut, then pal, the palette index limited
// to 0 .. limit. With add the colour is added to the row pixel, else it replaces it. The caller
// keeps the mapped pixels inside the frame (ClampPan). rows: first row, stride in bytes.
void MapFrame(const WORD* frame, int sizeX, int zoom, int shX, int shY, const int* lut, const int* pal, int limit,
              std::uint8_t* rows, int strideBytes, int windX, int windY, bool add);

// The shown area and the scroll bars for a frame of sizeX x sizeY pixels at `zoom` in a client
// area of clientW x clientH screen pixels, of which `bars` pixels at the bottom hold bars.
struct ViewLayout {
    int windX = 0, windY = 0;   // shown size, screen pixels (at least 1)
    bool vVisible = false;
    int vPage = 0, vHeight = 0, vLeft = 0, vMax = 0;
    bool hVisible = false;
    int hPage = 0, hWidth = 0, hTop = 0, hMax = 0;
};
ViewLayout LayoutView(int sizeX, int sizeY, int zoom, int clientW, int clientH, int bars);

// Status bar panels from a frame header: 0 geometry and pixel size, 1 camera (wide: 350 pixels
// for the illumination time, else 250), 4 temperature, lasers, lamp and the header extension.
String StatusGeometryText(const PRM& h);
String StatusCameraText(const PRM& h, bool& wide);
String StatusStateText(const PRM& h, const ADD_PRM& a);

// Time label of a frame stamped frTimeMs (ms): seconds with 3, 2 or 1 decimals, whole seconds
// above 1,000,000 ms, whole minutes above 10,000,000 ms ("1.234s", "2000s", "200min").
String TimeLabelText(int frTimeMs);

// Scale-bar label of a bar of scaleBarUm µm: the whole µm, or whole mm above 1000 µm.
struct ScaleLabel {
    int value = 0;
    String unit;
};
ScaleLabel ScaleBarLabel(double scaleBarUm);
// Length of the scale bar in screen pixels for pixels of nmPerPixel nm at `zoom`.
int ScaleBarLengthPx(int zoom, double scaleBarUm, float nmPerPixel);

// The palette strip over the picture, screen pixels: the ramp in its top 15 rows, its labels below.
constexpr int kPalStripWidth = 256;
constexpr int kPalStripHeight = 30;

// Width kept for the top label of the palette strip (pixels) for the count maxPal.
int PalLabelWidth(int maxPal);

// Mean of the 5 x 5 box with top-left pixel (x0, y0) of a frame of sizeX x sizeY pixels; false
// when the box does not lie inside the frame.
bool BoxMean5(const WORD* frame, int sizeX, int sizeY, int x0, int y0, float& mean);

}   // namespace pxdisp
