// A ring and maps of their own for the drop and rise pass's plain functions, as the detection window
// holds them: the expected result of a pass.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "sfda/DropRise.h"

namespace pxtest {

struct SfdaTables {
    SfdaTables(int w, int h) : slots(std::size_t(pxsfda::kRingSlots) * w * h), store(4 * std::size_t(w) * h) {
        ring.buf = slots.data();
        ring.sizeX = w;
        ring.sizeY = h;
        const std::size_t n = N();
        maps = {store.data(), store.data() + n, store.data() + 2 * n, store.data() + 3 * n};
    }
    std::size_t N() const { return std::size_t(ring.sizeX) * ring.sizeY; }
    // A pass as "Detect" runs it over frames [first, end) that pass(f) lets through (all when empty):
    // maps cleared, ring position 0, border cleared; normalised when areaSize is above 0.
    void Pass(const std::function<const std::uint16_t*(int)>& frame, int end, pxsfda::PassSettings s, int first = 0,
              int areaSize = 0, const std::function<bool(int)>& pass = {}) {
        std::fill(store.begin(), store.end(), 0);
        ring.current = 0;
        pxsfda::ClearRingBorder(ring, s.span);
        for (int f = first; f < end; ++f)
            if (!pass || pass(f)) pxsfda::DetectFrame(ring, maps, frame(f), f, s);
        if (areaSize > 0) pxsfda::Normalise(maps, N(), areaSize);
    }
    int At(const std::int32_t* map, int x, int y) const { return map[y * ring.sizeX + x]; }
    std::vector<std::int32_t> slots, store;
    pxsfda::Ring ring;
    pxsfda::Maps maps;
};

}   // namespace pxtest
