/*
 * Checks when the consent dialog is shown, what the controller does with the answer and how it
 * rewrites the analytics toggle. A test wakes a controller in its own world, finishes or dismisses
 * the shared default dialog, then reads the recorded consent and the captured log. The dialog, the
 * consent and the opt-out address are static and outlive a test, so the fixture resets them on
 * both sides. A LogCapture sees just the lines logged after it is made, so where it is created
 * decides what a test counts.
 */
#include "ui/gdpr_controller.h"

#include <gtest/gtest.h>

#include "platform/data/loader.h"
#include "platform/storage/settings.h"
#include "test_support.h"

namespace {

using engine::ConsentResult;
using engine::ConsentService;
using engine::ConsentStatus;
using testing_support::LogCapture;
using Whirlboom::GDPRController;

class GDPRTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Settings::SetFolder("");
    ConsentService::ReloadDefaultDialog();
    GDPRController::VeltoAnalyticsOptOutURL.reset();
  }
  void TearDown() override {
    ConsentService::ReloadDefaultDialog();
    GDPRController::VeltoAnalyticsOptOutURL.reset();
    engine::Settings::SetFolder("");
    engine::Templates::Clear();  // before the engine's own statics go
  }
  // The object is already active, so the component wakes inside AddComponent and the tests can
  // look at the dialog without running a frame.
  GDPRController* Wake() { return world.CreateObject("Menu")->AddComponent<GDPRController>(); }
  engine::ConsentDialog& Dialog() { return ConsentService::DefaultDialog(); }
  // Finishes the dialog with this toggle map, as the service does.
  void Complete(std::vector<std::pair<std::string, bool>> toggles) {
    // Raises the event with a result built here, so a test can pass toggles the dialog does not
    // have, such as toggle_newsletter, or none.
    ConsentResult r;
    r.buttonId = "confirm";
    r.toggles = std::move(toggles);
    Dialog().completed.Raise(Dialog(), r);
  }
  engine::ConsentToggle& Analytics() { return *Dialog().FindToggle("toggle_velto_analytics"); }

  engine::World world;
};

TEST_F(GDPRTest, AnAnsweredPlayerIsNotAskedAndTheLogNamesTheAnswer) {
  for (auto [status, name] : {std::pair{ConsentStatus::Granted, "Granted"},
                              std::pair{ConsentStatus::Revoked, "Revoked"}}) {
    SCOPED_TRACE(name);
    // A new capture for each status keeps the expected count at 1; it must exist before Wake,
    // which writes the line.
    LogCapture log;
    if (status == ConsentStatus::Granted)
      ConsentService::GrantAdvertisingConsent();
    else
      ConsentService::RevokeAdvertisingConsent();
    Wake();
    EXPECT_FALSE(ConsentService::IsAnyDialogShowing());
    EXPECT_EQ(
        log.Count(std::string("[info] Not showing GDPR dialog: advertisingConsent status is ") +
                  name + "."),
        1)
        << log.Joined();
  }
}

// The status is still Unknown at the second wake, so it is the showing dialog, not an earlier
// answer, that holds the second one back.
TEST_F(GDPRTest, AnUnansweredPlayerIsAskedUnlessADialogAlreadyShows) {
  Wake();
  EXPECT_TRUE(Dialog().IsShowing());
  LogCapture log;
  Wake();  // a second menu while the first dialog is up
  EXPECT_TRUE(log.Has("[info] Not showing GDPR dialog: advertisingConsent status is Unknown."));
}

// One answer to the dialog: the toggles raised, the advertising status afterwards and the complete
// log it must leave.
struct CompletionCase {
  const char* name;
  std::vector<std::pair<std::string, bool>> toggles;
  ConsentStatus status;
  std::vector<std::string> lines;  // in order
};

class GDPRCompletion : public GDPRTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(GDPRCompletion, RecordsTheAdsAnswerAndLogsEveryToggle) {
  const CompletionCase& c = GetParam();
  // Wakes before the capture starts, so that lines logged by waking stay out of the exact
  // comparison below.
  Wake();
  LogCapture log;
  Complete(c.toggles);
  EXPECT_EQ(ConsentService::AdvertisingConsent(), c.status);
  EXPECT_EQ(log.Lines(), c.lines);
}

// Toggles are logged in the order given, and just the advertising one changes the status. An
// unknown toggle gets its info line first and then an error, and the status stays Unknown.
INSTANTIATE_TEST_SUITE_P(
    GDPR, GDPRCompletion,
    ::testing::Values(
        CompletionCase{
            "AdsOn",
            {{"toggle_velto_analytics", true}, {"toggle_advertising", true}},
            ConsentStatus::Granted,
            {"[info] Toggle ID: toggle_velto_analytics; Value: True",
             "[info] Toggle ID: toggle_advertising; Value: True", "[info] Enabled tailored ads"}},
        CompletionCase{
            "AdsOff",
            {{"toggle_advertising", false}},
            ConsentStatus::Revoked,
            {"[info] Toggle ID: toggle_advertising; Value: False", "[info] Disabled tailored ads"}},
        CompletionCase{"AnalyticsOnly",
                       {{"toggle_velto_analytics", true}},
                       ConsentStatus::Unknown,
                       {"[info] Toggle ID: toggle_velto_analytics; Value: True"}},
        CompletionCase{"Unmanaged",
                       {{"toggle_newsletter", true}},
                       ConsentStatus::Unknown,
                       {"[info] Toggle ID: toggle_newsletter; Value: True",
                        "[error] Found unmanaged toggle in GDPR dialog content: toggle_newsletter "
                        "with value True"}},
        CompletionCase{"NoToggles", {}, ConsentStatus::Unknown, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ends the dialog through its own Dismiss, unlike the NoToggles case, which raises a result with
// an empty map. Both must leave the log empty and the status Unknown.
TEST_F(GDPRTest, AResultWithoutToggleMapChangesNothing) {
  Wake();
  LogCapture log;
  Dialog().Dismiss();
  EXPECT_TRUE(log.Lines().empty()) << log.Joined();
  EXPECT_EQ(ConsentService::AdvertisingConsent(), ConsentStatus::Unknown);
}

TEST_F(GDPRTest, ShowDialogCustomisesTheAnalyticsToggleWithOrWithoutTheOptOutAddress) {
  // With an answer on record the wake shows nothing, so the dialog seen below was opened by
  // ShowDialog itself.
  ConsentService::GrantAdvertisingConsent();
  GDPRController* gdpr = Wake();
  // Switched off first, so that finding it on afterwards proves ShowDialog set it.
  Analytics().isOn = false;
  gdpr->ShowDialog();
  EXPECT_TRUE(Dialog().IsShowing());  // whatever the player answered before
  EXPECT_EQ(Analytics().title, "Analytics*");
  EXPECT_FALSE(Analytics().interactable);
  EXPECT_FALSE(Analytics().switchDescription);
  EXPECT_TRUE(Analytics().isOn);
  EXPECT_EQ(Analytics().descriptionOn, GDPRController::AnalyticsToggleUnavailDesc);
  // Closes the first showing, so that the next ShowDialog opens the dialog again, this time with
  // an address to put in the text.
  Dialog().Complete("confirm");

  LogCapture log;
  GDPRController::OnVeltoAnalyticsOptOutUrlReceived("https://velto.example/out");
  EXPECT_TRUE(log.Has("[info] Fetched Velto Analytics opt-out url: https://velto.example/out"));
  gdpr->ShowDialog();
  EXPECT_NE(Analytics().descriptionOn.find("<a href=\"https://velto.example/out\">this link</a>"),
            std::string::npos)
      << Analytics().descriptionOn;
  // The placeholder must be gone altogether, not merely followed by the link.
  EXPECT_EQ(Analytics().descriptionOn.find("VELTO_ANALYTICS_URL"), std::string::npos);
  GDPRController::OnVeltoAnalyticsOptOutUrlFailed("offline");
  EXPECT_TRUE(
      log.Has("[error] Failed to receive Velto Data Privacy URL for Analytics Opt-out: offline"));
  // A failed fetch logs its error but leaves the address received earlier in place.
  EXPECT_EQ(GDPRController::VeltoAnalyticsOptOutURL, "https://velto.example/out");
}

TEST_F(GDPRTest, ShowDialogWhileOneShowsOnlyCustomises) {
  GDPRController* gdpr = Wake();  // shows, with the dialog's own analytics text
  ASSERT_TRUE(Dialog().IsShowing());
  // Copied, not referenced, because ShowDialog overwrites the description in place.
  const std::string own = Analytics().descriptionOn;
  gdpr->ShowDialog();
  EXPECT_NE(Analytics().descriptionOn, own);
  LogCapture log;
  // Wake added one listener. Had ShowDialog added another while the dialog was up, the line would
  // appear twice.
  Complete({{"toggle_advertising", true}});
  EXPECT_EQ(log.Count("Enabled tailored ads"), 1);  // no second listener
}

// Two showings, one from Wake and one from ShowDialog, leave two listeners, so a single answer is
// logged twice. Both must fall silent once the controller is destroyed.
TEST_F(GDPRTest, EveryShowingAddsItsListenerAndAGoneControllerHearsNothing) {
  GDPRController* gdpr = Wake();
  Dialog().Complete("confirm");
  gdpr->ShowDialog();
  LogCapture log;
  Complete({{"toggle_advertising", false}});
  EXPECT_EQ(log.Count("Disabled tailored ads"), 2);
  world.Destroy(&gdpr->object());
  // The frame lets the destruction take effect before the event is raised again.
  world.RunFrame(1.0f / 60);
  // Drops the two lines from before, so that an empty log means nobody heard the second answer.
  log.Clear();
  Complete({{"toggle_advertising", true}});
  EXPECT_TRUE(log.Lines().empty()) << log.Joined();
}

TEST_F(GDPRTest, ReopenedTheDialogShowsTheAnswerGivenBeforeSoConfirmingKeepsIt) {
  GDPRController* gdpr = Wake();
  // Closes the dialog opened by the wake, so each pass of the loop starts with none showing.
  Dialog().Complete("confirm");
  for (auto [status, on] :
       {std::pair{ConsentStatus::Granted, true}, std::pair{ConsentStatus::Revoked, false}}) {
    if (status == ConsentStatus::Granted)
      ConsentService::GrantAdvertisingConsent();
    else
      ConsentService::RevokeAdvertisingConsent();
    // Set to the opposite of the expected value. For Revoked the toggle goes to true, ShowDialog
    // must turn it back to false, and confirming then records Revoked again.
    Dialog().FindToggle("toggle_advertising")->isOn = !on;
    gdpr->ShowDialog();
    EXPECT_EQ(Dialog().FindToggle("toggle_advertising")->isOn, on);
    Dialog().Complete("confirm");
    EXPECT_EQ(ConsentService::AdvertisingConsent(), status);
  }
}

}  // namespace
