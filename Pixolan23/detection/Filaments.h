// Filament variant of spot detection ("Track Filaments") on plain frames: 19 x 19 disc masks,
// eight oriented line masks and the scan that writes its response map into a frame.
// A 19 x 19 window is 361 floats; the pixel in column i, row j (centre (9, 9)) is stored at
// 19 * i + j. Sums over window cells are single precision in ascending window index.
#pragma once

#include <array>
#include <cstdint>

#include "Types.h"
#include "detection/SpotDetect.h"

namespace pxdet {

constexpr int kWin19 = 19;
constexpr int kWin19Cells = kWin19 * kWin19;
constexpr int kActinMasks = 10;   // tables kept; 8 are built and used
constexpr int kActinDirections = 8;

inline constexpr const char* kMsgFilAreaTooSmall = "Area is too small for filament tracking";
inline constexpr const char* kMsgFilPixelLimit = "Pixel Limit => Data Truncated";
inline constexpr const char* kMsgMaskScale = "Something wrong with the scale or FWHM";

// Disc classes: 2 where dx^2 + dy^2 < 10, 1 where 10 <= dx^2 + dy^2 < 90, else 0 (dx, dy = -9..9).
struct Mask19 {
    std::uint8_t m[kWin19][kWin19]{};
    float min19 = 0;   // class-1 cells (256)
    float max19 = 0;   // class-2 cells (29)
};
inline constexpr Mask19 kMask19 = [] {
    Mask19 k;
    for (int i = 0; i < kWin19; ++i)
        for (int j = 0; j < kWin19; ++j) {
            const int d2 = (i - 9) * (i - 9) + (j - 9) * (j - 9);
            k.m[i][j] = d2 < 10 ? 2 : d2 < 90 ? 1 : 0;
            if (k.m[i][j] == 1) k.min19 += 1;
            if (k.m[i][j] == 2) k.max19 += 1;
        }
    return k;
}();

// Oriented filament masks, actinMask[m][i][j] pairs with window cell (i, j).
struct ActinMasks {
    float m[kActinMasks][kWin19][kWin19]{};
};

// Builds the eight masks for a spot of FWHM fwhmNm at nmPerPixel (X_nm_pix of frame 0): mask m
// (direction (1,0), (1,1), (0,1), (-1,1), (-1,0), (-1,-1), (0,-1), (1,-1)) is a row of 15
// Gaussian spots (10 * exp, one pixel apart) from the centre towards minus the direction, scaled
// to a largest value of 100 and shifted by -50. False (kMsgMaskScale, masks unchanged) when the
// width is 0 or not finite.
bool FillActinMasks(double fwhmNm, double nmPerPixel, ActinMasks& masks);

// Contrast of a 19 x 19 window: class-2 mean less class-1 mean; below 5 it is 0.
float Scaling19(const float w[kWin19Cells]);

// The filament scan of the region (clipped to the frame): positions x = bX + 10 .. eX - 12,
// y = bY + 10 .. eY - 12; it stops once more than kMaxPixels pixels were accepted
// (pixelLimitReached, kMsgFilPixelLimit). At every position visited, responseOut (a frame of the
// same size, may be null, may be `data` itself) receives 0, or the response * 10 where a pixel
// is accepted. The scan always reads the frame as it was on entry. Returns detectPixs, or -1
// (kMsgFilAreaTooSmall) when the region is below 23 pixels in x or y. Grouping, centres and
// curMap as DetectGaussSpots; spot amplitudes are read from ampFrame after the scan, so when that
// is responseOut (the window's processed frame) they are measured on the response map.
int DetectFilaments(const WORD* data, int sizeX, int sizeY, int bX, int eX, int bY, int eY, const DetectSettings& s,
                    const ActinMasks& masks, WORD* responseOut, Detection& out, const WORD* ampFrame = nullptr,
                    std::uint16_t* curMap = nullptr);

}   // namespace pxdet
