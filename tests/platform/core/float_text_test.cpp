/*
 * Compares ShortestFloatChars with std::to_chars, which without a precision gives the shortest
 * text that reads back as the same value. Chosen edge values come first, then random bit patterns,
 * game-sized numbers and the powers of two.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/core/format.h"

namespace {

using engine::detail::ShortestFloatChars;

template <class T>
std::string Standard(T v) {
  char buf[64];
  // to_chars writes no terminating zero, so the string is built from the returned end pointer.
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

template <class T>
std::string Fallback(T v) {
  char buf[64];
  return std::string(buf, ShortestFloatChars(buf, v));
}

TEST(ShortestFloatChars, SpellsNumbersAsTheStandardLibraryDoes) {
  for (float v : {0.0f, -0.0f, 1.0f, -2.5f, 0.5166667f, 100000.0f, 123456.0f, 1e7f, 1.5e-7f, 0.001f,
                  1e-4f, 3.4028235e38f, 1e-45f, 1.17549435e-38f, 16777216.0f,
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    EXPECT_EQ(Fallback(v), Standard(v)) << Standard(v);
  for (double v : {0.1, 1.0 / 3, 1e21, 1e22, 123456789012345680.0, 5e-324, 2.2250738585072014e-308,
                   1.7976931348623157e308, 0.3, 1e-5})
    EXPECT_EQ(Fallback(v), Standard(v)) << Standard(v);
  EXPECT_EQ(Fallback(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(ShortestFloatChars, MatchesOverManyValues) {
  // The fixed seed makes a failure repeatable.
  std::mt19937_64 random(7);
  int mismatches = 0;
  std::string first;
  auto check = [&](auto v) {
    if (Fallback(v) == Standard(v)) return;
    // Keeps only the first mismatch as an example, so a broken routine does not print thousands of
    // lines.
    if (mismatches++ == 0) first = Standard(v) + " spelled " + Fallback(v);
  };
  for (int i = 0; i < 100000; ++i) {
    // Random bits reach very small and very large exponents alike; infinities and NaNs are
    // skipped.
    const auto bits = static_cast<std::uint32_t>(random());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) check(f);
    double d;
    const std::uint64_t wide = random();
    std::memcpy(&d, &wide, sizeof d);
    if (std::isfinite(d)) check(d);
    // Game-sized numbers: times, positions, scales.
    check(static_cast<float>(static_cast<int>(random() % 200000) - 100000) / 64.0f);
    check(static_cast<float>(random() % 100000) * 0.001f);
  }
  // The range runs from the smallest subnormal, 2^-149, to 2^127. At a power of two the neighbour
  // below is usually nearer than the one above, a hard case for finding the shortest digits.
  for (int e = -149; e <= 127; ++e) check(std::ldexp(1.0f, e));  // powers of two
  for (int e = -1074; e <= 1023; ++e) check(std::ldexp(1.0, e));
  EXPECT_EQ(mismatches, 0) << first;
}

}  // namespace
