// The small components the menus are built from: random and version texts, links, the frame
// rate, debug-only objects and the cheats.
#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/screens/consent.h"
#include "platform/services/application.h"
#include "platform/services/url_opener.h"
#include "platform/storage/settings.h"
#include "prefs/player_preferences.h"
#include "test_support.h"
#include "ui/cheats.h"
#include "ui/destroy_if_not_debuguild.h"
#include "ui/set_application_version_text.h"
#include "ui/target_framerate.h"
#include "ui/text_randomizer.h"
#include "ui/url_opener.h"

namespace {

using testing_support::LogCapture;
using testing_support::RunFrames;

// Gives each test its own world. The debug tools request and the settings are static, so TearDown
// resets them for the next test.
class MenuUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Settings::SetFolder(""); }
  void TearDown() override {
    engine::Settings::SetFolder("");
    engine::Application::SetDebugToolsRequested(false);
  }
  // An inactive object does not wake its components, so a test can set their fields first and
  // choose the moment of waking with SetActive(true).
  engine::Object* Hidden(const char* name) {
    engine::Object* o = world.CreateObject(name);
    o->SetActive(false);
    return o;
  }
  engine::World world;
};

// Records the first three draws for seed 5, then seeds again so that the component gets the same
// sequence: draws[0] when enabled, draws[1] at start and draws[2] when enabled again.
TEST_F(MenuUtilitiesTest, ARandomTextPicksAtEnableThenAtStartAndLaterOncePerEnable) {
  std::vector<std::string> variations;
  for (int i = 0; i < 1000; ++i) variations.push_back("line " + std::to_string(i));
  engine::Random::Seed(5);
  std::vector<int> draws;
  for (int i = 0; i < 3; ++i) draws.push_back(engine::Random::Range(0, 1000));

  engine::Random::Seed(5);
  engine::Object* o = Hidden("Flavour");
  auto* text = o->AddComponent<engine::Text>();
  auto* r = o->AddComponent<_local::Scripts::UI::TextRandomizer>();
  r->randomizeOnEnable = true;
  r->randomizeOnStart = true;
  r->textVariations = variations;
  o->SetActive(true);
  RunFrames(world, 1);
  EXPECT_EQ(text->text, variations[static_cast<std::size_t>(draws[1])]);  // picked twice
  // Start does not run a second time, so enabling again uses one draw and not two.
  o->SetActive(false);
  o->SetActive(true);
  RunFrames(world, 1);
  EXPECT_EQ(text->text, variations[static_cast<std::size_t>(draws[2])]);
}

// The error must not cost the object its text, so "kept" has to survive the frame.
TEST_F(MenuUtilitiesTest, ARandomTextWithoutVariationsIsAnError) {
  LogCapture log;
  engine::Object* o = Hidden("Flavour");
  o->AddComponent<engine::Text>()->text = "kept";
  o->AddComponent<_local::Scripts::UI::TextRandomizer>();
  o->SetActive(true);
  RunFrames(world, 1);
  EXPECT_TRUE(log.Has("'Flavour' has no text variations to pick from")) << log.Joined();
  EXPECT_EQ(o->GetComponent<engine::Text>()->text, "kept");
}

// Replacement must go on past the first match, as the template with two placeholders shows, and
// the misspelt "{versio}" must stay as written.
TEST_F(MenuUtilitiesTest, TheVersionReplacesEveryPlaceholderOfTheTemplate) {
  const std::string v = engine::Application::Version();
  struct Case {
    const char* textTemplate;
    std::string shown;
  } cases[] = {{"v{version}", "v" + v},
               {"{version} / {version}", v + " / " + v},
               {"No version here", "No version here"},
               {"{versio}", "{versio}"},
               {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textTemplate);
    engine::Object* o = Hidden("Version");
    auto* text = o->AddComponent<engine::Text>();
    auto* shower = o->AddComponent<Whirlboom::Scripts::UI::SetApplicationVersionText>();
    shower->textField = engine::Ref<engine::Text>(text);
    shower->textTemplate = c.textTemplate;
    o->SetActive(true);
    RunFrames(world, 1);
    EXPECT_EQ(text->text, c.shown);
  }
}

// Expects three groups of digits, as in 1.2.3, and not 0.0.0.
TEST(Application, TheVersionComesFromTheBuild) {
  const std::string& v = engine::Application::Version();
  EXPECT_NE(v, "0.0.0");
  int dots = 0;
  for (char c : v) {
    // The cast is needed because isdigit is undefined for a negative char.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || c == '.') << v;
    dots += c == '.';
  }
  EXPECT_EQ(dots, 2) << v;
}

TEST_F(MenuUtilitiesTest, LinksOpenOnlyHttpsAddresses) {
  std::vector<std::string> opened;
  // Stands in for the real handler, so that no browser opens. It refers to a local vector, so the
  // previous handler has to be put back before the test returns.
  auto previous = engine::UrlOpener::SetHandler([&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  });
  LogCapture log;
  auto* link = world.CreateObject("About")->AddComponent<_local::Scripts::URLOpener>();
  for (const char* url : {"https://whirlboom.example/", "http://whirlboom.example/",
                          "file:///etc/passwd", "https://x.example/a b", "javascript:alert(1)"})
    link->OpenURL(url);
  engine::UrlOpener::SetHandler(std::move(previous));
  EXPECT_EQ(opened, std::vector<std::string>{"https://whirlboom.example/"});
  EXPECT_TRUE(log.Has(
      "[warning] Refusing to open http://whirlboom.example/: only https:// addresses are opened"));
  EXPECT_EQ(log.Count("[warning] Refusing to open"), 4) << log.Joined();
}

// Adding the component to a hidden object must not change the rate; activating it must do so at
// once, without a frame.
TEST_F(MenuUtilitiesTest, TheFrameRateIsSetAtWake) {
  const int before = engine::Time::TargetFrameRate();
  engine::Object* o = Hidden("Menu");
  o->AddComponent<_local::Scripts::TargetFramerate>()->framerate = 30;
  EXPECT_EQ(engine::Time::TargetFrameRate(), before);
  o->SetActive(true);
  EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
  EXPECT_EQ(engine::Application::TargetFrameRate(), 30);
  // The rate is shared by the whole process, so the value found at the start is put back.
  engine::Time::SetTargetFrameRate(before);
}

TEST_F(MenuUtilitiesTest, DebugOnlyObjectsGoAwayOutsideADebugBuild) {
  engine::Object* tools = Hidden("Cheats");
  engine::Object* button = world.CreateObject("Unlock", &tools->transform);
  tools->AddComponent<Whirlboom::DestroyIfNotDebuguild>();
  // Makes IsDebugBuild true whatever the build type, so this half, where the objects are kept,
  // runs everywhere.
  engine::Application::SetDebugToolsRequested(true);
  EXPECT_TRUE(engine::Application::IsDebugBuild());
  tools->SetActive(true);
  RunFrames(world, 1);
  EXPECT_TRUE(tools->ActiveSelf());
  EXPECT_FALSE(tools->IsDestroyed());

  engine::Application::SetDebugToolsRequested(false);
  // With the request withdrawn, a build that still reports debug would keep the objects, so the
  // removal half cannot be tested there.
  if (engine::Application::IsDebugBuild()) GTEST_SKIP() << "a Debug build keeps them";
  engine::Object* more = Hidden("MoreCheats");
  // Held as a Ref because the object is destroyed below: the Ref then tests false, where a plain
  // pointer would dangle.
  engine::Ref<engine::Object> child(world.CreateObject("Lock", &more->transform));
  more->AddComponent<Whirlboom::DestroyIfNotDebuguild>();
  more->SetActive(true);
  EXPECT_FALSE(more->ActiveSelf());  // hidden from its wake on
  EXPECT_FALSE(child->ActiveInHierarchy());
  // Removal takes a frame, which is why the object also has to be hidden as soon as it wakes.
  RunFrames(world, 1);
  EXPECT_FALSE(child);  // and then removed
  EXPECT_NE(button, nullptr);
}

// Unlocks before locking, so that the locked state found afterwards is the work of LockCrossbow
// and not the starting state.
TEST_F(MenuUtilitiesTest, CheatsLockAndUnlockTheCrossbowAndForgetTheConsent) {
  using Whirlboom::Storage::PlayerPreferences;
  using Whirlboom::Storage::PlayerWeapons;
  auto* cheats = world.CreateObject("Cheats")->AddComponent<Whirlboom::Cheats>();
  cheats->UnlockCrossbow();
  EXPECT_TRUE(PlayerPreferences::IsWeaponUnlocked(PlayerWeapons::Crossbow));
  cheats->LockCrossbow();
  EXPECT_FALSE(PlayerPreferences::IsWeaponUnlocked(PlayerWeapons::Crossbow));
  engine::ConsentService::GrantAdvertisingConsent();
  cheats->ResetPrivacyConsent();
  EXPECT_EQ(engine::ConsentService::AdvertisingConsent(), engine::ConsentStatus::Unknown);
  // The reset must remove the key itself, not store a value that reads as Unknown.
  EXPECT_FALSE(engine::Settings::HasKey(engine::ConsentService::kAdvertisingConsentKey));
}

}  // namespace
