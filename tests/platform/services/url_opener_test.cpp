/*
 * Swaps in a handler that records what reaches it, then runs a table of addresses through both the
 * check and the opening call.
 */
#include "platform/services/url_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(UrlOpener, OpensOnlyHttpsAddresses) {
  std::vector<std::string> opened;
  UrlOpener::Handler previous = UrlOpener::SetHandler([&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  });
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.org/privacy", true},
      {"https://example.org", true},
      {"http://example.org", false},
      {"HTTPS://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed);
    // The handler answers true to whatever it gets, so a false here comes from the refusal itself.
    EXPECT_EQ(UrlOpener::Open(c.url), c.allowed);
  }
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://example.org/privacy", "https://example.org"}));
  // The handler refers to the local list, so it must be gone before the test returns.
  UrlOpener::SetHandler(std::move(previous));
}

}  // namespace
}  // namespace engine
