/*
 * Doubles a rectangle of a 16-bit frame with interpolation, and evens out pixels lying at equal
 * distance from the centre of a square, odd-sided image. EnlargeROI fills a zeroed local buffer in
 * stages, where each stage reads values the earlier stages set. It then copies the buffer to out
 * and smooths the inner input pixels from the unsmoothed buffer. CentreRound copies the input and
 * overwrites symmetric groups with their mean, always reading the original input. Both return an
 * ImageStatus, and ImageStatusText gives its message.
 */
#include "detection/ImageHelpers.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pximg {

const char* ImageStatusText(ImageStatus s) {
    switch (s) {
    case ImageStatus::Ok: return "";
    case ImageStatus::TooBigEnlargement: return "Too big enlargement";
    case ImageStatus::NotSquareOdd: return "Not a square and even image";
    case ImageStatus::BadRectangle: return "The region is not inside the image";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

ImageStatus EnlargeROI(ROI roi, WORD* out) {
    if (!roi.image || !out || roi.sizeX < 1 || roi.sizeY < 1 || roi.bX < 0 || roi.bY < 0 || roi.eX > roi.sizeX ||
        roi.eY > roi.sizeY || roi.eX <= roi.bX || roi.eY <= roi.bY)
        return ImageStatus::BadRectangle;
    const int w = roi.eX - roi.bX, h = roi.eY - roi.bY;
    const int W = 2 * w, H = 2 * h;
    // Example: a 700 x 400 rectangle doubles to 1400 x 800 and is refused, since 1400 > 1300.
    if (W > kMaxEnlargedWidth || H > kMaxEnlargedHeight) return ImageStatus::TooBigEnlargement;

    // Zero-filled, so every position no stage writes reaches out as 0.
    std::vector<WORD> T(static_cast<std::size_t>(W) * H, 0);
    auto t = [&](int q, int r) -> WORD& { return T[static_cast<std::size_t>(r) * W + q]; };
    for (int j = 0; j < h; ++j) {
        const WORD* row = roi.image + static_cast<std::size_t>(roi.bY + j) * roi.sizeX + roi.bX;
        for (int i = 0; i < w; ++i) t(2 * i, 2 * j) = row[i];
    }
    // Centres of the input squares.
    for (int r = 1; r < H - 1; r += 2)
        for (int q = 1; q < W - 1; q += 2)
            t(q, r) = static_cast<WORD>((t(q - 1, r - 1) + t(q + 1, r - 1) + t(q - 1, r + 1) + t(q + 1, r + 1)) / 4);
    // Each cross mean reads two input pixels and two square centres, so the centres must be filled
    // first; values 10, 20, 30, 40 give 25 by integer division.
    auto cross = [&](int q, int r) {
        return static_cast<WORD>((t(q - 1, r) + t(q, r - 1) + t(q + 1, r) + t(q, r + 1)) / 4);
    };
    // Between two input pixels of a row, then of a column.
    for (int r = 2; r < H - 2; r += 2)
        for (int q = 1; q < W - 2; q += 2) t(q, r) = cross(q, r);
    for (int r = 1; r < H - 2; r += 2)
        for (int q = 2; q < W - 2; q += 2) t(q, r) = cross(q, r);

    // The copy comes before smoothing, so each smoothed pixel reads unsmoothed neighbours from T
    // and writes only to out.
    std::copy(T.begin(), T.end(), out);
    // Light smoothing of the inner input pixels.
    for (int r = 2; r < H - 2; r += 2)
        for (int q = 2; q < W - 2; q += 2) {
            // The centre has weight 4 and its eight neighbours weight 1, hence the divisor 12; a
            // flat area of 100 stays (400 + 800) / 12 = 100.
            int sum = 4 * t(q, r);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy) sum += t(q + dx, r + dy);
            out[static_cast<std::size_t>(r) * W + q] = static_cast<WORD>(sum / 12);
        }
    return ImageStatus::Ok;
}

ImageStatus CentreRound(ROI roi, WORD* out) {
    if (!roi.image || !out || roi.sizeX < 1 || roi.sizeY < 1) return ImageStatus::BadRectangle;
    if (roi.sizeX != roi.sizeY || roi.sizeX % 2 == 0) return ImageStatus::NotSquareOdd;
    const int S = roi.sizeX, c = S / 2;
    const std::size_t n = static_cast<std::size_t>(S) * S;
    // Pixels outside the averaged groups keep their input values.
    std::copy(roi.image, roi.image + n, out);
    auto in = [&](int x, int y) -> int { return roi.image[static_cast<std::size_t>(y) * S + x]; };
    // All the given pixels take the mean of their input values.
    auto average = [&](std::initializer_list<std::pair<int, int>> pts) {
        int sum = 0;
        for (auto [x, y] : pts) sum += in(x, y);
        // At most eight WORD values, so the sum fits in int; the mean is truncated.
        const WORD mean = static_cast<WORD>(sum / static_cast<int>(pts.size()));
        for (auto [x, y] : pts) out[static_cast<std::size_t>(y) * S + x] = mean;
    };
    // k stops at c - 2. For S = 7 (c = 3) only distance 1 is averaged on the axes and diagonals,
    // and the pixels at distance c - 1 keep their copied values.
    for (int k = 1; k <= c - 2; ++k) {
        average({{c - k, c}, {c, c - k}, {c + k, c}, {c, c + k}});
        average({{c - k, c - k}, {c + k, c - k}, {c + k, c + k}, {c - k, c + k}});
    }
    // S is odd, so both S > 5 and S > 6 mean S >= 7, where c + 3 = S - 1 is still inside the
    // image.
    if (S > 5)
        average({{c - 2, c - 1},
                 {c + 2, c - 1},
                 {c - 2, c + 1},
                 {c + 2, c + 1},
                 {c - 1, c - 2},
                 {c + 1, c - 2},
                 {c - 1, c + 2},
                 {c + 1, c + 2}});
    if (S > 6)
        average({{c - 3, c - 1},
                 {c + 3, c - 1},
                 {c - 3, c + 1},
                 {c + 3, c + 1},
                 {c - 1, c - 3},
                 {c + 1, c - 3},
                 {c - 1, c + 3},
                 {c + 1, c + 3}});
    return ImageStatus::Ok;
}

}   // namespace pximg
