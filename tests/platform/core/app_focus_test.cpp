/*
 * Walks AppFocus through reports about window focus and foreground, and checks that it is in focus
 * only while both hold and that Changed is raised only when this combined value flips. The steps
 * build on one another and on both flags being true at the start, so their order matters.
 */
#include "platform/core/app_focus.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(AppFocus, RaisesOnlyWhenFocusAndForegroundTogetherChange) {
  std::vector<bool> raised;
  const ListenerId id = AppFocus::Changed().Add([&](bool inFocus) { raised.push_back(inFocus); });
  struct Step {
    const char* what;
    void (*report)(bool);
    bool value;
    bool inFocus;
    std::vector<bool> raised;  // by this step
  } steps[] = {
      {"the window loses the focus", &AppFocus::SetWindowFocused, false, false, {false}},
      {"said twice", &AppFocus::SetWindowFocused, false, false, {}},
      {"then the tab is hidden", &AppFocus::SetInForeground, false, false, {}},
      {"focus back while hidden", &AppFocus::SetWindowFocused, true, false, {}},
      {"shown again", &AppFocus::SetInForeground, true, true, {true}},
      {"shown twice", &AppFocus::SetInForeground, true, true, {}},
      {"the phone locks", &AppFocus::SetInForeground, false, false, {false}},
      {"unlocked", &AppFocus::SetInForeground, true, true, {true}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Leaves only what this step raises, so a repeated report must give an empty list.
    raised.clear();
    s.report(s.value);
    EXPECT_EQ(AppFocus::InFocus(), s.inFocus);
    EXPECT_EQ(raised, s.raised);
  }
  AppFocus::Changed().Remove(id);
}

}  // namespace
}  // namespace engine
