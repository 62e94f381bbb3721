// FixtureAssets lives apart from the rest of test_support.cpp, which the core tests share
// without the data layer.
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "test_support.h"

namespace testing_support {

FixtureAssets::FixtureAssets() {
  engine::Assets::AddRoot(WB_FIXTURE_DIR);
}
FixtureAssets::~FixtureAssets() {
  engine::Templates::Clear();
  engine::Assets::ResetRoots();
}

}  // namespace testing_support
