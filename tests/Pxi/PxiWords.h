// PXI file bytes built word by word in a test: little-endian int32 and float32.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace pxitest {

using Bytes = std::vector<std::uint8_t>;

struct Words {
    Bytes b;
    Words& I(std::int64_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    Words& F(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return I(u);
    }
    Words& Fs(const std::vector<float>& v) {
        for (float f : v) F(f);
        return *this;
    }
    Words& Same(int n, float f) {   // n copies of f
        for (int i = 0; i < n; ++i) F(f);
        return *this;
    }
    Words& Raw(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

}   // namespace pxitest
