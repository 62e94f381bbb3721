/*
 * Draws the engine's random numbers from one process-wide state. Both Range overloads take 64 bits
 * at a time from Next, which seeds itself from entropy if no seed was set before the first draw.
 * Since the state is shared, one extra draw anywhere shifts the later results of a seeded run.
 */
#include "platform/core/random.h"

#include <chrono>
#include <random>

namespace engine {
namespace {

// xoshiro256** state, seeded through splitmix64.
std::uint64_t g_state[4];
bool g_seeded = false;

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  // SplitMix moves x on at each call, so the four words differ even for seed 0; an all-zero state
  // would yield zeros forever.
  for (auto& s : g_state) s = SplitMix(x);
  g_seeded = true;
}

void Random::SeedFromEntropy() {
  std::random_device rd;
  std::uint64_t seed = (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                       static_cast<std::uint64_t>(
                           std::chrono::high_resolution_clock::now().time_since_epoch().count());
  Seed(seed);
}

std::uint64_t Random::Next() {
  if (!g_seeded) SeedFromEntropy();
  std::uint64_t* s = g_state;
  std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Widened to 64 bits first, since b - a can overflow an int. Range(3, 10) has span 7, so r % 7
  // gives 0..6 and the result is 3..9.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Lemire-style rejection keeps the draw uniform.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do r = Next();
  while (r >= limit);
  return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

float Random::Range(float a, float b) {
  // 2^24 + 1 equally likely steps so that both ends can come up.
  constexpr std::uint64_t kSteps = 1u << 24;
  std::uint64_t r = Next() % (kSteps + 1);
  float t = static_cast<float>(r) / static_cast<float>(kSteps);
  return a + (b - a) * t;
}

}  // namespace engine
