// Every random choice of an aquarium goes through these two draws, fed by the source of
// uniform 32-bit values that aquarium was given (the OS secure generator unless a test or
// --seed gives another).
#pragma once

#include <cstdint>
#include <functional>

namespace bw {

using RandomSource = std::function<uint32_t()>;

// The OS secure generator, read a block at a time.
RandomSource secureRandomSource();
// A small deterministic generator for repeatable runs (--seed).
RandomSource seededRandomSource(uint64_t seed);

// Uniform integer in the inclusive range between a and b (bounds swapped when a > b).
int32_t randomInRange(RandomSource& random, int32_t a, int32_t b);
// Uniform real in [low, high], not rounded.
double randomReal(RandomSource& random, double low, double high);

}  // namespace bw
