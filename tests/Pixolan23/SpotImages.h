// Images of Gaussian spots built in the tests: counts, rows from the top.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "Types.h"

namespace pxtest {

// w x h image (pixels): the background plus one Gaussian spot centred at (cx, cy) with its peak `peak`
// counts above the background and an SD of sigmaPx pixels, each pixel rounded to whole counts.
inline std::vector<WORD> GaussSpotImage(int w, int h, double cx, double cy, double background, double peak,
                                        double sigmaPx) {
    std::vector<WORD> im(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im[y * w + x] = static_cast<WORD>(std::lround(
                background + peak * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * sigmaPx * sigmaPx))));
    return im;
}

}   // namespace pxtest
