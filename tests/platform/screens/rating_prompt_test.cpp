/*
 * Checks when the rating dialog may appear, how it waits hidden until it is wanted, and what its
 * buttons do. The fixture puts its own clock and URL opener in place of the real ones, so a test
 * sets the time in minutes and collects store links instead of opening them. The tests are tables
 * of cases that share one world, so each case first clears the settings and leaves no dialog
 * behind for the next. Taps run through scripted pointer events and whole frames.
 */
#include "platform/screens/rating_prompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../ui/ui_test_support.h"
#include "platform/services/url_opener.h"
#include "platform/storage/settings.h"

namespace engine::uitest {
namespace {

// In minutes, the unit of the prompt's clock: 24 * 60 = 1440.
constexpr long long kDay = 24 * 60;
constexpr long long kNow = 29'500'000;  // minutes since 1970, early 2026

// What the game's pointer sees.
class PressCounter : public Component {
 public:
  int presses = 0;

 protected:
  // Polls the pointer as game code would, so a press that the dialog takes for itself leaves the
  // count at 0.
  void Update() override { presses += Input::PointerPressed(); }
};

class RatingPromptTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Settings::SetFolder("");
    Settings::DeleteAll();
    // Both setters return the handler they replace, which is kept for TearDown. The lambda reads
    // the member on each call, so assigning it moves the time.
    previousClock_ = RatingPrompt::SetClock([this] { return now; });
    previousOpener_ = UrlOpener::SetHandler([this](std::string_view url) {
      // Copied into a string, because a view need not outlive the call.
      opened.emplace_back(url);
      return openSucceeds;
    });
  }
  void TearDown() override {
    // The two lambdas point at this fixture, so they must be gone before it is destroyed, or a
    // later test could call into a dead object.
    RatingPrompt::SetClock(std::move(previousClock_));
    UrlOpener::SetHandler(std::move(previousOpener_));
    Settings::DeleteAll();
    UiTest::TearDown();
  }
  // Presses and releases on the middle of an object of the dialog.
  void Tap(const std::string& path) {
    Object* o = world.FindByPath(path);
    // An ASSERT in a helper leaves only the helper: the calling test goes on after a missing
    // object.
    ASSERT_NE(o, nullptr) << path;
    auto [topLeft, bottomRight] = Corners(o);
    const Vec2 at = (topLeft + bottomRight) * 0.5f;
    // Pointer events are keyed by frame number. With frameCount at 10, the press comes in frame 11
    // and the release in frame 12, which are the first two Frame calls below.
    const long long next = world.time().frameCount + 1;
    pointer->at[next] = [at] { Input::PointerDown(at); };
    pointer->at[next + 1] = [at] { Input::PointerUp(at); };
    Frame();
    Frame();
    Frame();  // the dialog is gone at the end of the frame that closed it
  }

  long long now = kNow;
  bool openSucceeds = true;
  std::vector<std::string> opened;

 private:
  RatingPrompt::Clock previousClock_;
  UrlOpener::Handler previousOpener_;
};

TEST_F(RatingPromptTest, ShowsAtMostOnceInAWhile) {
  // The wait is 30 days, or 43200 minutes: a gap of 43199 is refused and one of exactly 43200
  // shows the dialog. A stored date in the future is refused too, but it is rewritten to the
  // present, so the wait runs from now and not from that date. A refusal for another reason leaves
  // the date as it was.
  const struct {
    const char* what;
    std::optional<long long> shownAt;
    bool rated;
    bool shows;
    long long storedAfter;  // WB_RatingPromptShownAt afterwards
  } cases[] = {
      {"never asked", std::nullopt, false, true, kNow},
      {"asked ten days ago", kNow - 10 * kDay, false, false, kNow - 10 * kDay},
      {"a minute short of thirty days", kNow - 30 * kDay + 1, false, false, kNow - 30 * kDay + 1},
      {"thirty days ago", kNow - 30 * kDay, false, true, kNow},
      {"a year ago", kNow - 365 * kDay, false, true, kNow},
      {"dated in the future (a clock set back)", kNow + 5 * kDay, false, false, kNow},
      {"the player rated", kNow - 365 * kDay, true, false, kNow - 365 * kDay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settings::DeleteAll();
    // The narrowing loses nothing: the dates are near 29.5 million minutes, and a year is only
    // 525600 more or less.
    if (c.shownAt) Settings::SetInt(RatingPrompt::kShownAtKey, static_cast<int>(*c.shownAt));
    if (c.rated) Settings::SetInt(RatingPrompt::kRatedKey, 1);
    EXPECT_EQ(RatingPrompt::RequestRating(), c.shows);
    EXPECT_EQ(RatingPrompt::IsShowing(), c.shows);
    // A refused request must not leave a dialog object in the scene either.
    EXPECT_EQ(world.FindByPath("RatingPrompt") != nullptr, c.shows);
    EXPECT_EQ(Settings::GetInt(RatingPrompt::kShownAtKey, -1), c.storedAfter);
    if (c.shows) {
      EXPECT_FALSE(RatingPrompt::RequestRating()) << "one dialog at a time";
      // Closed before the next case, whose request would otherwise be refused because a dialog is
      // up. The frame lets the object go.
      RatingPrompt::Later();
      Frame();
    }
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(logged.empty()) << logged.front();
}

// Prepare follows the same rules as a request: it builds nothing when the last showing is too
// recent or the player has rated. What it builds stays inactive until RequestRating turns it on.
TEST_F(RatingPromptTest, APreparedDialogWaitsHiddenAndShowsWithoutBuilding) {
  const struct {
    const char* what;
    std::optional<long long> shownAt;
    bool rated;
    bool builds;
  } cases[] = {
      {"never asked", std::nullopt, false, true},
      {"asked 31 days ago", kNow - 31 * kDay, false, true},
      {"asked yesterday", kNow - kDay, false, false},
      {"rated", std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settings::DeleteAll();
    if (c.shownAt) Settings::SetInt(RatingPrompt::kShownAtKey, static_cast<int>(*c.shownAt));
    if (c.rated) Settings::SetInt(RatingPrompt::kRatedKey, 1);
    RatingPrompt::Prepare();
    RatingPrompt::Prepare();  // once per scene
    Frame();
    Object* hidden = world.FindByPath("RatingPrompt");
    EXPECT_EQ(hidden != nullptr, c.builds);
    EXPECT_FALSE(RatingPrompt::IsShowing());
    if (!c.builds) continue;
    EXPECT_FALSE(hidden->ActiveSelf());
    // In the rows that get here the key is missing or 31 days old, so a value of kNow could only
    // come from Prepare counting itself as a showing.
    EXPECT_FALSE(Settings::HasKey(RatingPrompt::kShownAtKey) &&
                 Settings::GetInt(RatingPrompt::kShownAtKey, 0) == kNow)
        << "a hidden dialog has not been shown";
    // Counted after the preparation: the same pointer and the same count afterwards show that the
    // request created nothing.
    const std::size_t objects = world.ObjectCount();
    ASSERT_TRUE(RatingPrompt::RequestRating());
    EXPECT_EQ(world.FindByPath("RatingPrompt"), hidden);
    EXPECT_EQ(world.ObjectCount(), objects);
    EXPECT_TRUE(RatingPrompt::IsShowing());
    Frame();
    Tap("RatingPrompt/Panel/Later");
    EXPECT_FALSE(RatingPrompt::IsShowing());
    // Closing removes the prepared dialog as well, so the next row's Prepare starts from an empty
    // scene.
    EXPECT_EQ(world.FindByPath("RatingPrompt"), nullptr);
  }
}

TEST_F(RatingPromptTest, TheButtonsCloseItAndRateOpensTheStore) {
  PressCounter* game = world.CreateObject("Game")->AddComponent<PressCounter>();
  // Only a store page that really opened marks the player as having rated. When the opener fails,
  // the dialog still closes but the key stays unset.
  const struct {
    const char* what;
    const char* tap;
    bool openSucceeds;
    bool closes;
    int opens;
    bool rated;
  } cases[] = {
      {"rate", "RatingPrompt/Panel/Rate", true, true, 1, true},
      {"rate, but the store page does not open", "RatingPrompt/Panel/Rate", false, true, 1, false},
      {"later", "RatingPrompt/Panel/Later", true, true, 0, false},
      {"the panel beside the buttons", "RatingPrompt/Panel/Message", true, false, 0, false},
      {"the shade around the panel", "RatingPrompt/Shade", true, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settings::DeleteAll();
    opened.clear();
    openSucceeds = c.openSucceeds;
    ASSERT_TRUE(RatingPrompt::RequestRating());
    Frame();
    // Tap aims at an object's middle, but the shade is to be hit outside the panel, so this case
    // picks its own point.
    if (std::string(c.tap) == "RatingPrompt/Shade") {
      // Near the top of the screen, well away from the panel.
      pointer->at[world.time().frameCount + 1] = [] { Input::PointerDown({270, 40}); };
      pointer->at[world.time().frameCount + 2] = [] { Input::PointerUp({270, 40}); };
      Frame();
      Frame();
      Frame();
    } else {
      Tap(c.tap);
    }
    EXPECT_EQ(RatingPrompt::IsShowing(), !c.closes);
    EXPECT_EQ(world.FindByPath("RatingPrompt") == nullptr, c.closes);
    EXPECT_EQ(static_cast<int>(opened.size()), c.opens);
    if (c.opens) {
      EXPECT_EQ(opened.front(), RatingPrompt::StoreUrl());
    }
    EXPECT_EQ(Settings::GetInt(RatingPrompt::kRatedKey, 0), c.rated ? 1 : 0);
    // The counter is never reset, so a press that leaked through in an earlier row would show here
    // too.
    EXPECT_EQ(game->presses, 0) << "the dialog takes every press";
    if (RatingPrompt::IsShowing()) {
      RatingPrompt::Later();
      Frame();
    }
  }
  EXPECT_TRUE(UrlOpener::IsAllowed(RatingPrompt::StoreUrl()));
}

}  // namespace
}  // namespace engine::uitest
