// Little-endian numbers in files, whatever the host's byte order. Header only, no toolkit: the file
// codecs (PXV records, PXI tracks) use it without linking the rest of the platform layer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace px::le {

// Unsigned word of T's size; float is carried as its 32-bit pattern.
template <class T>
using Word = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>, std::int32_t, T>>;

// Writes v (an integer, or a float) at p, least significant byte first.
template <class T>
void Put(std::uint8_t* p, T v) {
    static_assert(!std::is_floating_point_v<T> || sizeof(T) == 4, "floats in files are 32-bit");
    Word<T> u;
    if constexpr (std::is_floating_point_v<T>) u = std::bit_cast<std::uint32_t>(v);
    else u = static_cast<Word<T>>(v);
    for (std::size_t i = 0; i < sizeof(u); ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Reads a T written by Put.
template <class T>
T Get(const std::uint8_t* p) {
    static_assert(!std::is_floating_point_v<T> || sizeof(T) == 4, "floats in files are 32-bit");
    Word<T> u = 0;
    for (std::size_t i = 0; i < sizeof(u); ++i) u = static_cast<Word<T>>(u | (static_cast<Word<T>>(p[i]) << (8 * i)));
    if constexpr (std::is_floating_point_v<T>) return std::bit_cast<float>(static_cast<std::uint32_t>(u));
    else return static_cast<T>(u);
}

}   // namespace px::le
