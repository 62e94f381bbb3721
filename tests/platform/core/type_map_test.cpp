#include "platform/core/type_map.h"

#include <gtest/gtest.h>

#include <array>
#include <typeinfo>
#include <utility>

namespace {

template <int N>
struct Tag {};

// 300 distinct types: past the inline room of 128 and through several growths from 16.
template <int... N>
std::array<const std::type_info*, sizeof...(N)> Types(std::integer_sequence<int, N...>) {
  return {&typeid(Tag<N>)...};
}
const auto kTypes = Types(std::make_integer_sequence<int, 300>{});

template <class Map>
void ExpectKeepsEveryType(Map& map) {
  for (std::size_t i = 0; i < kTypes.size(); ++i) {
    EXPECT_EQ(map.Find(kTypes[i]), nullptr) << i;
    map.Insert(kTypes[i], static_cast<int>(i));
    // Everything placed so far is still found after each growth.
    for (std::size_t j = 0; j <= i; j += 37) ASSERT_NE(map.Find(kTypes[j]), nullptr) << i << j;
  }
  for (std::size_t i = 0; i < kTypes.size(); ++i) {
    const int* v = map.Find(kTypes[i]);
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(*v, static_cast<int>(i));
  }
  EXPECT_EQ(map.size(), kTypes.size());
  EXPECT_EQ(map.Find(&typeid(int)), nullptr);
}

TEST(TypeMap, KeepsEveryTypeThroughItsGrowthWithOrWithoutInlineRoom) {
  static engine::TypeMap<int, 256> inlineMap;  // as the cast cache keeps its map
  ExpectKeepsEveryType(inlineMap);
  engine::TypeMap<int> heapMap;
  ExpectKeepsEveryType(heapMap);
  engine::TypeMap<int> sized(512);  // as the component index makes its own
  ExpectKeepsEveryType(sized);
}

}  // namespace
