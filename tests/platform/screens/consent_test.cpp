/*
 * Drives the advertising consent setting and the default consent dialog through their public calls
 * and through the dialog's own buttons. Show builds the dialog as objects in the fixture's world,
 * clicks change the toggle data, and a later frame brings the view into line with it. Completing
 * the dialog hides it and passes a ConsentResult to its listeners. Settings, the default dialog,
 * templates, asset roots and the URL handler are process-wide, so whatever a test changes there
 * has to be put back.
 */
#include "platform/screens/consent.h"

#include <gtest/gtest.h>

#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/services/url_opener.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"
#include "test_support.h"

namespace {

using engine::ConsentDialog;
using engine::ConsentResult;
using engine::ConsentService;
using engine::ConsentStatus;
using testing_support::LogCapture;
using testing_support::RunFrames;

// Resets the shared state on both sides of a test, so edits to toggles or stored answers do not
// carry over. The world is a member and outlives TearDown, so it still exists while the dialog is
// reloaded.
class ConsentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Settings::SetFolder("");
    ConsentService::ReloadDefaultDialog();
  }
  void TearDown() override {
    ConsentService::ReloadDefaultDialog();
    engine::Settings::SetFolder("");
    engine::Templates::Clear();  // before the engine's own statics go
  }
  // Asks the service on every call, so no reference to the dialog is kept across
  // ReloadDefaultDialog.
  ConsentDialog& Dialog() { return ConsentService::DefaultDialog(); }
  // Returns null when nothing has that path, and also finds inactive objects, which the checks on
  // Close rely on. TextOf does no null check, so its path must name an existing object with a
  // Text.
  engine::Object* Part(const std::string& path) {
    return world.FindByPath("ConsentDialog/Panel/" + path);
  }
  std::string TextOf(const std::string& path) {
    return Part(path)->GetComponent<engine::Text>()->text;
  }

  engine::World world;
};

// Granted is stored as 1 and revoked as 0, while a missing key means the player has not answered.
// Keeping 0 apart from a missing key is what stops a refusal from being treated as a question
// still to ask.
TEST_F(ConsentTest, TheAnswerIsKeptUnderTheServicesOwnKey) {
  LogCapture log;
  EXPECT_EQ(ConsentService::AdvertisingConsent(), ConsentStatus::Unknown);
  ConsentService::GrantAdvertisingConsent();
  EXPECT_EQ(ConsentService::AdvertisingConsent(), ConsentStatus::Granted);
  EXPECT_EQ(engine::Settings::GetInt(ConsentService::kAdvertisingConsentKey), 1);
  ConsentService::RevokeAdvertisingConsent();
  EXPECT_EQ(ConsentService::AdvertisingConsent(), ConsentStatus::Revoked);
  EXPECT_EQ(engine::Settings::GetInt(ConsentService::kAdvertisingConsentKey), 0);
  ConsentService::DeleteAdvertisingConsent();
  EXPECT_EQ(ConsentService::AdvertisingConsent(), ConsentStatus::Unknown);
  // The status alone would not prove the deletion, since a damaged value reads as Unknown too, so
  // the key itself is checked.
  EXPECT_FALSE(engine::Settings::HasKey(ConsentService::kAdvertisingConsentKey));
  // A damaged value asks again rather than guessing an answer.
  engine::Settings::SetInt(ConsentService::kAdvertisingConsentKey, 5);
  EXPECT_EQ(ConsentService::AdvertisingConsent(), ConsentStatus::Unknown);
  EXPECT_EQ(engine::ConsentStatusName(ConsentStatus::Granted), std::string("Granted"));
  EXPECT_EQ(engine::ConsentStatusName(ConsentStatus::Revoked), std::string("Revoked"));
  EXPECT_EQ(engine::ConsentStatusName(ConsentStatus::Unknown), std::string("Unknown"));
}

TEST_F(ConsentTest, ShowingBuildsTheDialogFromItsDataAndKeepsItOverSceneLoads) {
  ASSERT_GE(Dialog().toggles.size(), 2u);
  EXPECT_FALSE(ConsentService::IsAnyDialogShowing());
  Dialog().Show(false);
  EXPECT_TRUE(ConsentService::IsAnyDialogShowing());
  EXPECT_EQ(TextOf("Title"), Dialog().title);
  EXPECT_EQ(TextOf("Body"), Dialog().text);
  for (const engine::ConsentToggle& t : Dialog().toggles) {
    SCOPED_TRACE(t.id);
    // The object path is built from the toggle's id, which is one reason ids must be unique. This
    // is an ASSERT because the lines after it dereference what they find under the same path.
    ASSERT_NE(Part("Toggles/" + t.id + "/Switch"), nullptr);
    EXPECT_EQ(TextOf("Toggles/" + t.id + "/Title"), t.title);
    EXPECT_EQ(Part("Toggles/" + t.id + "/Switch/On")->ActiveSelf(), t.isOn);
  }
  EXPECT_NE(Part("Buttons/confirm"), nullptr);
  EXPECT_FALSE(Part("Close")->ActiveSelf());  // not dismissible
  // Swaps in an empty scene, which would take an ordinary object away. The dialog has to survive,
  // or a scene load could drop the question before it is answered.
  world.ReplaceScene({}, {"Other", 1});
  RunFrames(world, 1);
  EXPECT_TRUE(Dialog().IsShowing());
  Dialog().Show(false);  // already showing: nothing more
  int dialogs = 0;
  // Counts by hand because a lookup by path returns a single object and would hide a duplicate.
  // Destroyed objects can still be in the list, so they are skipped.
  for (const auto& o : world.Objects())
    if (!o->IsDestroyed() && o->Name() == "ConsentDialog") ++dialogs;
  EXPECT_EQ(dialogs, 1);
}

TEST_F(ConsentTest, TheSwitchFlipsTheAnswerAndTheViewFollowsTheData) {
  Dialog().Show(false);
  engine::ConsentToggle* ads = Dialog().FindToggle("toggle_advertising");
  ASSERT_NE(ads, nullptr);
  const bool before = ads->isOn;
  Part("Toggles/toggle_advertising/Switch")->GetComponent<engine::Button>()->Click();
  // The data flips within the click itself, while the On object and the description are checked
  // after a frame has run.
  EXPECT_EQ(ads->isOn, !before);
  RunFrames(world, 1);
  EXPECT_EQ(Part("Toggles/toggle_advertising/Switch/On")->ActiveSelf(), !before);
  EXPECT_EQ(TextOf("Toggles/toggle_advertising/Description"),
            ads->isOn ? ads->descriptionOn : ads->descriptionOff);
  // A fixed toggle does not move, and its description does not switch.
  engine::ConsentToggle* fixed = Dialog().FindToggle("toggle_velto_analytics");
  fixed->interactable = false;
  fixed->switchDescription = false;
  fixed->descriptionOn = "Always counted.";
  fixed->isOn = false;
  // Calls Flip directly, past the button, so the refusal must come from the toggle's interactable
  // flag and not just from a button that cannot be clicked.
  Dialog().Flip("toggle_velto_analytics");
  EXPECT_FALSE(fixed->isOn);
  RunFrames(world, 1);
  // The toggle is off, yet descriptionOn is shown: with switchDescription false that text serves
  // both states.
  EXPECT_EQ(TextOf("Toggles/toggle_velto_analytics/Description"), "Always counted.");
  EXPECT_FALSE(
      Part("Toggles/toggle_velto_analytics/Switch")->GetComponent<engine::Button>()->interactable);
}

TEST_F(ConsentTest, ConfirmingHidesTheDialogThenReportsEveryToggleInOrder) {
  Dialog().Show(false);
  // Moves one toggle away from its loaded value, so the result must carry the current answers and
  // not the defaults from the file.
  Dialog().Flip("toggle_advertising");
  std::vector<ConsentResult> results;
  bool showingInListener = true;
  // The dialog must already count as hidden when listeners run, so that one of them can go on to
  // other screens. The lambda refers to locals of this test, so the dialog must not complete again
  // once the test body has ended.
  Dialog().completed.Add([&](ConsentDialog& d, const ConsentResult& r) {
    showingInListener = d.IsShowing() || ConsentService::IsAnyDialogShowing();
    results.push_back(r);
  });
  Part("Buttons/confirm")->GetComponent<engine::Button>()->Click();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(showingInListener);
  EXPECT_EQ(results[0].buttonId, "confirm");
  ASSERT_TRUE(results[0].toggles.has_value());
  ASSERT_EQ(results[0].toggles->size(), Dialog().toggles.size());
  for (std::size_t i = 0; i < Dialog().toggles.size(); ++i) {
    // Results are matched by index, so the pairs must keep the order of the dialog's toggles.
    EXPECT_EQ((*results[0].toggles)[i].first, Dialog().toggles[i].id);
    EXPECT_EQ((*results[0].toggles)[i].second, Dialog().toggles[i].isOn);
  }
  // IsShowing turns false at once, but the objects are looked for after a frame, when their
  // removal has been carried out.
  RunFrames(world, 1);
  EXPECT_EQ(world.FindByPath("ConsentDialog"), nullptr);
  Dialog().Complete("confirm");  // not showing: nothing
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(ConsentTest, ADismissibleDialogClosesWithoutAToggleMap) {
  std::optional<ConsentResult> result;
  Dialog().completed.Add([&](ConsentDialog&, const ConsentResult& r) { result = r; });
  Dialog().Show(true);
  engine::Object* close = Part("Close");
  ASSERT_TRUE(close->ActiveSelf());
  close->GetComponent<engine::Button>()->Click();
  ASSERT_TRUE(result.has_value());
  // Closing still raises completed, but with no toggle map, so a listener can tell a dismissal
  // from a confirmed set of answers and must check before reading it.
  EXPECT_FALSE(result->toggles.has_value());
  EXPECT_FALSE(ConsentService::IsAnyDialogShowing());
}

TEST_F(ConsentTest, LinksInTheDialogOpenThroughTheUrlOpener) {
  std::vector<std::string> opened;
  // Records addresses instead of opening a browser. The handler refers to the local list, so the
  // previous one is put back before that list goes out of scope.
  auto previous = engine::UrlOpener::SetHandler([&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  });
  Dialog().FindToggle("toggle_velto_analytics")->descriptionOn =
      "Opt out <a href=\"https://velto.example/out\">here</a>.";
  Dialog().Show(false);
  RunFrames(world, 1);
  auto* text = Part("Toggles/toggle_velto_analytics/Description")->GetComponent<engine::Text>();
  ASSERT_TRUE(text->HasLinks());
  // Raises the event a click on the first link would raise. The file address after it must never
  // reach the handler, so the list ends with one entry.
  text->linkClicked.Raise(text->LinkAddress(0));
  text->linkClicked.Raise("file:///etc/passwd");  // refused by the opener
  engine::UrlOpener::SetHandler(std::move(previous));
  EXPECT_EQ(opened, std::vector<std::string>{"https://velto.example/out"});
}

TEST_F(ConsentTest, BadSettingsAreRefusedNamingTheFileAndTheField) {
  // The added folder is searched ahead of the game's assets, so the reload picks up the broken
  // settings.
  engine::Assets::AddRoot(WB_FIXTURE_DIR "/consent/broken");
  try {
    ConsentService::ReloadDefaultDialog();
    ADD_FAILURE() << "no error";
  } catch (const engine::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("consent/broken/services/consent_dialog.json"), std::string::npos) << what;
    // The index counts from zero, so the blame falls on the second toggle, the one that repeats an
    // id already taken.
    EXPECT_NE(what.find("field 'toggles[1].id'"), std::string::npos) << what;
    EXPECT_NE(what.find("the toggle id same is used twice"), std::string::npos) << what;
  }
  // Must happen before TearDown, which reloads the default dialog and would otherwise read the
  // broken file again and throw.
  engine::Assets::ResetRoots();
}

}  // namespace
