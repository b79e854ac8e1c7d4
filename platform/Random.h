// The runtime's random integers: one generator per process, seeded at start from the clock and
// re-seeded by RandSeed (tests seed it for repeatable draws).
#pragma once

// Uniform integer in [0, range); 0 when range <= 0.
int Random(int range);
void RandSeed(unsigned seed);
