#include "platform/data/file_cache.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct Asset {
  std::string text;
};

TEST(FileCache, MakesOnceKeepsNothingFromAFailureAndNeverReplaces) {
  engine::FileCache<Asset> cache;
  int made = 0;
  auto make = [&made] {
    ++made;
    return std::make_unique<Asset>(Asset{"first"});
  };
  Asset* a = cache.GetOrMake("goblin", make);
  EXPECT_EQ(cache.GetOrMake("goblin", make), a);
  EXPECT_EQ(made, 1);

  // No such asset, or a bad file: nothing is kept, and the next call tries again.
  EXPECT_EQ(cache.GetOrMake("ghost", [] { return std::unique_ptr<Asset>(); }), nullptr);
  EXPECT_THROW(
      cache.GetOrMake("ghost",
                      []() -> std::unique_ptr<Asset> { throw std::runtime_error("bad file"); }),
      std::runtime_error);
  EXPECT_EQ(cache.Find("ghost"), nullptr);
  EXPECT_NE(cache.GetOrMake("ghost", make), nullptr);

  // A taken name keeps its asset; pointers stay valid until removed or cleared.
  EXPECT_EQ(cache.Add("goblin", std::make_unique<Asset>(Asset{"second"})), a);
  EXPECT_EQ(a->text, "first");
  cache.Remove("goblin");
  EXPECT_EQ(cache.Find("goblin"), nullptr);
  cache.Clear();
  EXPECT_TRUE(cache.Empty());
}

}  // namespace
