/*
 * Draws uniform integers from one Mersenne Twister, created and clock-seeded on first use;
 * RandSeed reseeds it for repeatable sequences.
 */
#include "Random.h"

#include <chrono>
#include <random>

namespace {
std::mt19937& Generator() {
    static std::mt19937 g(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return g;
}
}  // namespace

int Random(int range) {
    if (range <= 0) return 0;
    return std::uniform_int_distribution<int>(0, range - 1)(Generator());
}

void RandSeed(unsigned seed) { Generator().seed(seed); }
