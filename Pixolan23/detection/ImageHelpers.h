// Image operations on a rectangle of a 16-bit frame, shared by the detection window and the main
// window's view commands: the doubling with interpolation and the averaging around the centre.
#pragma once

#include "Types.h"

// An image with a rectangle (pixels; first corner inclusive, end corner exclusive).
struct ROI {
    WORD* image = nullptr;
    int sizeX = 0, sizeY = 0;
    int bX = 0, bY = 0;
    int eX = 0, eY = 0;
};

namespace pximg {

enum class ImageStatus {
    Ok,
    TooBigEnlargement,   // doubled rectangle wider than kMaxEnlargedWidth or higher than kMaxEnlargedHeight
    NotSquareOdd,        // CentreRound needs a square image with an odd side
    BadRectangle,        // no image, or a rectangle that is empty or leaves the image
};

constexpr int kMaxEnlargedWidth = 1300;    // pixels
constexpr int kMaxEnlargedHeight = 1000;   // pixels

// The message box text of a refusal ("" for Ok).
const char* ImageStatusText(ImageStatus s);

// Doubles the rectangle of roi in both directions into out (2w x 2h pixels in rows of 2w, cleared by
// the caller): input pixels on the even positions, the others interpolated from their neighbours, the
// inner input pixels lightly smoothed; the last row and column stay 0. On a refusal out is untouched.
ImageStatus EnlargeROI(ROI roi, WORD* out);

// Averages the pixels of a square image with an odd side that lie at the same distance from the centre
// pixel along the axes, along the diagonals and on two rings of eight, into out (sizeX x sizeY pixels;
// the rest copied). The rectangle is ignored. On a refusal out is untouched.
ImageStatus CentreRound(ROI roi, WORD* out);

}   // namespace pximg
