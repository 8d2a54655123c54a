#pragma once

namespace qz::misc {

// The C library's pseudo-random generator as the scripts' `std.rand` knows it: one 32-bit state,
// state * 214013 + 2531011 per draw, bits 16 to 30 of the new state as the number (0 to 32767).
// glibc's `rand` gives another sequence, and the game's random choices must match the scripts'.
int CRandom();
void CSeedRandom(unsigned seed);

} // namespace qz::misc
