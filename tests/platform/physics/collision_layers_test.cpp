// Collision layers: the file's rules, the game's own table, and triggers that ignore each other.
#include "platform/physics/collision_layers.h"

#include "physics_test_world.h"
#include "test_support.h"

namespace {

using engine::CollisionLayers;
using engine::DataError;
using engine::Json;
using engine::Object;
using physics_test::PhysicsTest;
using Names = std::vector<std::string>;

// The source's name goes in as Parse's second argument and has to come back in every error, so
// whoever edits a layers file knows which one to open.
TEST(CollisionLayers, EveryPairMeetsUnlessIgnoredAndBadFilesSayWhy) {
  CollisionLayers layers = CollisionLayers::Parse(
      Json::parse(R"({"layers": ["Default", "A", "B"], "ignore": [["A", "B"], ["B", "B"]]})"), "f");
  // The empty name resolves to the same index as "Default". A name the file does not list gives
  // -1, which callers have to check before they pass it to Meet.
  const int d = layers.IndexOf(""), a = layers.IndexOf("A"), b = layers.IndexOf("B");
  EXPECT_EQ(d, layers.IndexOf("Default"));
  EXPECT_TRUE(layers.Meet(a, a) && layers.Meet(a, d) && layers.Meet(d, b));
  // One entry in "ignore" works in both orders, and a pair naming B twice makes B ignore itself. A
  // has no such pair, so it still meets itself.
  EXPECT_FALSE(layers.Meet(a, b) || layers.Meet(b, a) || layers.Meet(b, b));
  EXPECT_EQ(layers.IndexOf("C"), -1);

  // Each file breaks one rule and is paired with a fragment its message must contain. The last one
  // lists "Default" and sixteen more names, seventeen in all, one above the limit of sixteen.
  const std::vector<std::pair<const char*, const char*>> bad = {
      {R"({"layers": ["A"]})", "must include \"Default\""},
      {R"({"layers": ["Default", "A", "A"]})", "\"A\" is listed twice"},
      {R"({"layers": ["Default"], "ignore": [["Default", "X"]]})", "not listed"},
      {R"({"layers": ["Default"], "ignore": [["Default"]]})", "pair of layer names"},
      {R"({"layers": ["Default"], "collide": []})", "unknown key \"collide\""},
      {R"({"layers": ["Default", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                      "13", "14", "15", "16"]})",
       "at most 16"},
  };
  for (const auto& [text, message] : bad) {
    try {
      CollisionLayers::Parse(Json::parse(text), "layers.json");
      // Reached only when Parse returned without throwing; without this line an accepted bad file
      // would pass unnoticed.
      ADD_FAILURE() << "accepted " << text;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("layers.json"), std::string::npos) << e.what();
    }
  }
}

// What the arena's triggers must still see, from the shipped table.
TEST(CollisionLayers, TheGameKeepsEveryMeetingThatMatters) {
  const CollisionLayers& layers = CollisionLayers::Game();
  const std::vector<std::tuple<const char*, const char*, bool>> cases = {
      {"HeroShots", "Goblins", true},
      {"HeroShots", "Default", true},      // walls
      {"HeroShots", "GoblinShots", true},  // fireballs shot down
      {"GoblinShots", "Hero", true},
      {"GoblinShots", "Default", true},
      {"Reach", "Hero", true},
      {"Pickups", "Hero", true},
      {"Hero", "Goblins", true},
      {"Goblins", "Goblins", true},
      {"Goblins", "Default", true},  // walls and blasts
      {"HeroShots", "HeroShots", false},
      {"HeroShots", "Hero", false},
      {"HeroShots", "Pickups", false},
      {"Reach", "Goblins", false},
      {"Pickups", "Goblins", false},
      {"GoblinShots", "Goblins", false},
  };
  // The names are looked up afresh for each row, and ASSERT ends the test at a missing one, so -1
  // never gets into Meet.
  for (const auto& [a, b, meet] : cases) {
    const int ia = layers.IndexOf(a), ib = layers.IndexOf(b);
    ASSERT_GE(ia, 0) << a;
    ASSERT_GE(ib, 0) << b;
    EXPECT_EQ(layers.Meet(ia, ib), meet) << a << " / " << b;
  }
}

// The three circles overlap from the start, with centres at most 0.6 apart, so only their layers
// decide who hears of whom.
TEST_F(PhysicsTest, TriggersOfLayersThatIgnoreEachOtherStaySilentUntilALayerChanges) {
  testing_support::LogCapture log;
  // Returns a setup function for Spawn. The inner lambda copies just the pointer, which is enough
  // because the names given are string literals.
  auto trigger = [](const char* layer) {
    return [layer](Object& o) {
      o.AddComponent<engine::Rigidbody2D>();
      auto* c = o.AddComponent<engine::CircleCollider2D>();
      c->isTrigger = true;
      c->layer = layer;
      o.AddComponent<physics_test::TriggerRecorder>();
    };
  };
  Object* pellet = Spawn("Pellet", {0, 0}, trigger("HeroShots"));
  Object* pickup = Spawn("Pickup", {0.3f, 0}, trigger("Pickups"));
  Object* stray = Spawn("Stray", {-0.3f, 0}, trigger("NoSuchLayer"));
  Frames(3);
  EXPECT_EQ(Hits(pellet), Names{"Stray"});  // an unknown layer is Default
  EXPECT_EQ(Hits(stray), Names{"Pellet"});
  EXPECT_TRUE(Hits(pickup).empty());  // pick-ups ignore pellets and Default alike
  // Three steps ran with the unknown name, yet it is logged only once.
  EXPECT_EQ(log.Count("Unknown collision layer \"NoSuchLayer\""), 1) << log.Joined();
  // A layer changed by code takes effect at the next step.
  pickup->GetComponent<engine::Collider2D>()->layer = "Hero";
  Frames(2);
  // As "Hero" the pick-up meets the stray, which counts as Default, without either of them having
  // moved.
  EXPECT_EQ(Hits(pickup), Names{"Stray"});
  EXPECT_EQ(Hits(pellet), Names{"Stray"});  // pellets ignore the hero too
  pellet->GetComponent<engine::Collider2D>()->layer = "GoblinShots";
  Frames(2);
  // A pair that still meets is not reported again.
  EXPECT_EQ(Hits(pellet), (Names{"Stray", "Pickup"}));
  // The lists are never cleared, so each keeps its earlier names and gains only the pair that the
  // last change of layer let meet.
  EXPECT_EQ(Hits(pickup), (Names{"Stray", "Pellet"}));
  EXPECT_EQ(Hits(stray), (Names{"Pellet", "Pickup"}));
}

}  // namespace
