// Every random choice of the aquarium goes through these two draws, fed by one
// replaceable source of uniform 32-bit values (the OS secure generator by default).
#pragma once

#include <cstdint>
#include <functional>

namespace bw {

using RandomSource = std::function<uint32_t()>;

// Installs a source (tests use a scripted one, --seed a seeded one); an empty
// function puts the secure generator back.
void setRandomSource(RandomSource source);
uint32_t nextRandom32();

// Uniform integer in the inclusive range between a and b (bounds swapped when a > b).
int32_t randomInRange(int32_t a, int32_t b);
// Uniform real in [low, high], not rounded.
double randomReal(double low, double high);

// A small deterministic generator for repeatable runs (--seed).
RandomSource seededRandomSource(uint64_t seed);

}  // namespace bw
