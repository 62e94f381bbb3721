// The one shared random generator. Unseeded (from the clock and the OS) unless a run
// seeds it, so a run with --seed is reproducible.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  // Integer from a to b - 1 (a when b <= a).
  static int Range(int a, int b);
  // Float from a to b, both ends possible.
  static float Range(float a, float b);
  // Float from 0 to 1, both ends possible.
  static float Value() { return Range(0.0f, 1.0f); }
  static void Seed(std::uint64_t seed);
  static void SeedFromEntropy();

 private:
  static std::uint64_t Next();
};

}  // namespace engine
