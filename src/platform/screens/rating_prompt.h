// The store rating prompt: our own small dialog over everything else ("Enjoying the game?",
// with Rate and Later), drawn with the UI frames of the game's art. Rate opens the store page
// through UrlOpener (https only); Later just closes it.
//
// Like the stores' own prompts it shows at most once in a while: the time it last showed is
// kept in the stored settings (minutes since 1970 under "WB_RatingPromptShownAt", written when
// it shows, so a prompt the player never answered still counts), and once the player chose
// Rate it never shows again ("WB_RatingGiven"). A stored time in the future (a clock set back)
// counts from now. Whether to ask during play at all is the caller's choice: the game asks on
// its end screens only.
//
// The dialog lives in the current scene as "RatingPrompt": its shade takes every press, its
// buttons are "RatingPrompt/Panel/Rate" and "RatingPrompt/Panel/Later".
#pragma once

#include <functional>
#include <string>

namespace engine {

class RatingPrompt {
 public:
  static constexpr const char* kShownAtKey = "WB_RatingPromptShownAt";
  static constexpr const char* kRatedKey = "WB_RatingGiven";
  static constexpr int kDaysBetweenPrompts = 30;

  // Shows the dialog unless it is showing, showed less than kDaysBetweenPrompts ago, or the
  // player rated. True when it showed.
  static bool RequestRating();
  // Builds the dialog hidden in the current scene when it may show later, so that showing it
  // in play makes nothing new. Scenes that may ask call it as they start.
  static void Prepare();
  static bool IsShowing();
  // The dialog's buttons.
  static void Rate();
  static void Later();

  // The store page Rate opens.
  static void SetStoreUrl(std::string url);
  static const std::string& StoreUrl();
  // Minutes since 1970; tests set their own. An empty clock restores the system's. Returns
  // the previous one.
  using Clock = std::function<long long()>;
  static Clock SetClock(Clock clock);
};

}  // namespace engine
