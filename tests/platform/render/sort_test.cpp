/*
 * Checks the order in which sprites are drawn, how sorting layer lists are read, and how render
 * components are loaded from scenes. The ordering tests build a world of one-pixel sprites and
 * compare the object names that CollectSprites yields with an expected list. The remaining tests
 * feed good and bad JSON to the layer parser and the scene loader and look at the values or the
 * error text. Registered sprites and the game's layers are shared statics, so tests that touch
 * them reset them around their work.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/render/frame_builder.h"
#include "platform/render/sorting_layers.h"
#include "render_fixtures.h"

namespace engine {
namespace {

// Every test starts from no sprites and registers the one it draws with.
class SpriteOrder : public ::testing::Test {
 protected:
  // The sprite registry is shared by the whole process, so it is emptied before registering and
  // dot_ stays a plain pointer into it. Worlds are locals of the test bodies, so they are gone
  // before TearDown clears the sprite their renderers point at.
  void SetUp() override {
    Sprites::Clear();
    dot_ = &Sprites::Register("sorttest_dot", Pixmap(1, 1, 0xffffffffu));
  }
  void TearDown() override { Sprites::Clear(); }

  // Gives the renderer an object of its own, so the order of calls is the creation order that
  // settles ties. Names should differ within a test, since they are what the results are compared
  // by.
  SpriteRenderer* AddRenderer(World& world, const char* name, const char* layer, int order) {
    auto* r = world.CreateObject(name)->AddComponent<SpriteRenderer>();
    r->sprite = dot_;
    r->sortingLayer = layer;
    r->orderInLayer = order;
    return r;
  }

  const Sprite* dot_ = nullptr;
};

// Turns the sorted renderers into names, so a failed comparison prints something readable.
// CollectSprites leaves out what must not draw, so a missing name means the renderer was skipped.
std::vector<std::string> DrawOrder(const World& world, const SortingLayers& layers) {
  std::vector<const SpriteRenderer*> sorted;
  CollectSprites(world, layers, &sorted);
  std::vector<std::string> names;
  for (const SpriteRenderer* r : sorted) names.push_back(r->object().Name());
  return names;
}

// The layer outweighs the order number: floor has order 50 and decal 1000, yet both come before
// defaultNeg at -1, because Background and Decals precede Default. Within Default, -1 comes before
// 0, and the two renderers at 0 keep their creation order, defaultA then defaultB.
TEST_F(SpriteOrder, LayerThenOrderInLayerThenCreation) {
  World world;
  const SortingLayers layers;  // built-in: ... Decals, Default, Items, Characters ...
  AddRenderer(world, "heroLate", "Characters", 0);
  AddRenderer(world, "floor", "Background", 50);
  AddRenderer(world, "itemHigh", "Items", 3);
  AddRenderer(world, "defaultA", "Default", 0);
  AddRenderer(world, "itemLow", "Items", -2);
  AddRenderer(world, "defaultB", "Default", 0);
  AddRenderer(world, "decal", "Decals", 1000);
  AddRenderer(world, "defaultNeg", "Default", -1);
  EXPECT_EQ(DrawOrder(world, layers),
            (std::vector<std::string>{"floor", "decal", "defaultNeg", "defaultA", "defaultB",
                                      "itemLow", "itemHigh", "heroLate"}));
}

TEST_F(SpriteOrder, LayersAndOrdersChangedByCodeOrExtremeStillSort) {
  World world;
  const SortingLayers layers;
  SpriteRenderer* hero = AddRenderer(world, "hero", "Characters", 0);
  // The smallest and largest int guard the comparison of orders: comparing by subtraction would
  // overflow here, as in min minus max, and could put highest before lowest.
  AddRenderer(world, "lowest", "Items", std::numeric_limits<int>::min());
  AddRenderer(world, "highest", "Items", std::numeric_limits<int>::max());
  AddRenderer(world, "item", "Items", 0);
  EXPECT_EQ(DrawOrder(world, layers),
            (std::vector<std::string>{"lowest", "item", "highest", "hero"}));
  hero->sortingLayer = "Background";  // the layer is looked up again once it changes
  EXPECT_EQ(DrawOrder(world, layers),
            (std::vector<std::string>{"hero", "lowest", "item", "highest"}));
  // Another set of layers, where the same names sort the other way round.
  const SortingLayers reversed({"Items", "Default", "Background"});
  // The same renderers were just sorted with the built-in layers, so a layer position remembered
  // from that pass must not be reused. In this set Items is 0 and Background is 2, which moves
  // hero from first to last.
  EXPECT_EQ(DrawOrder(world, reversed),
            (std::vector<std::string>{"lowest", "item", "highest", "hero"}));
}

TEST_F(SpriteOrder, OnlyEnabledRenderersWithASpriteOnActiveObjectsDraw) {
  World world;
  const SortingLayers layers;
  AddRenderer(world, "drawn", "Default", 0);
  AddRenderer(world, "disabled", "Default", 0)->SetEnabled(false);
  AddRenderer(world, "inactive", "Default", 0)->object().SetActive(false);
  AddRenderer(world, "noSprite", "Default", 0)->sprite = nullptr;
  Object* parent = world.CreateObject("parent");
  auto* child = AddRenderer(world, "childOfInactive", "Default", 0);
  // The child stays active itself and is hidden through its parent, so the check has to follow the
  // whole chain of parents and not just the renderer's own object.
  child->transform().SetParent(&parent->transform);
  parent->SetActive(false);
  AddRenderer(world, "destroyed", "Default", 0);
  world.Destroy(world.FindByPath("destroyed"));
  // A frame runs between Destroy and the check, so the expected list describes the world once the
  // removal has been carried out.
  world.RunFrame(1.0f / 60);
  EXPECT_EQ(DrawOrder(world, layers), std::vector<std::string>{"drawn"});

  // Re-enabled renderers come back in their creation place, not at the end.
  world.FindByPath("inactive")->SetActive(true);
  // The two are switched back on in the reverse of their creation order. Sorting by the time of
  // enabling would put inactive before disabled and fail below.
  world.FindByPath("disabled")->GetComponent<SpriteRenderer>()->SetEnabled(true);
  EXPECT_EQ(DrawOrder(world, layers), (std::vector<std::string>{"drawn", "disabled", "inactive"}));
}

TEST_F(SpriteOrder, TemplateCopiesSortAfterTheirOriginal) {
  World world;
  const SortingLayers layers;
  SpriteRenderer* original = AddRenderer(world, "original", "Default", 0);
  AddRenderer(world, "between", "Default", 0);
  Object* copyObject = world.CreateObject("copy");
  // The component is copied from the original after between exists. If the copy took over the
  // original's creation place along with its fields, it would sort ahead of between.
  copyObject->AddComponent(std::make_unique<SpriteRenderer>(*original));
  EXPECT_EQ(DrawOrder(world, layers), (std::vector<std::string>{"original", "between", "copy"}));
}

TEST_F(SpriteOrder, UnknownLayerDrawsInDefaultWithOneWarning) {
  SortingLayers::Reload();  // forget names warned about earlier
  World world;
  const SortingLayers layers;
  AddRenderer(world, "item", "Items", 0);
  AddRenderer(world, "typo", "Charcters", 5);
  AddRenderer(world, "default", "Default", 0);
  render_test::LogCapture log;
  // The unknown layer counts as Default but the order number still applies: typo at 5 follows
  // default at 0, and both precede item in the later Items layer.
  EXPECT_EQ(DrawOrder(world, layers), (std::vector<std::string>{"default", "typo", "item"}));
  // A second pass over the same renderers must add no line to the log, or a misspelt layer would
  // repeat its warning with every frame drawn.
  DrawOrder(world, layers);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Charcters"), std::string::npos);
}

TEST(SortingLayerFile, BadFilesNameTheFileAndTheProblem) {
  struct Case {
    const char* json;
    const char* problem;
  } cases[] = {
      {R"([])", "expected {\"layers\""},
      {R"({"layers": "Default"})", "expected {\"layers\""},
      {R"({"layers": ["Default", 3]})", "non-empty texts"},
      {R"({"layers": ["Default", ""]})", "non-empty texts"},
      {R"({"layers": ["Floor", "Default", "Floor"]})", "\"Floor\" is listed twice"},
      {R"({"layers": ["Floor"]})", "must include \"Default\""},
      {R"({"layers": ["Default"], "extra": 1})", "unknown key \"extra\""},
  };
  // Each rejected text must raise a DataError that holds both the file name handed to Parse and
  // the particular problem. ADD_FAILURE is reached when Parse returns normally, and it does not
  // end the loop, so the other cases still run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      SortingLayers::Parse(c.json, "layers.json");
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("layers.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
  }
  SortingLayers ok = SortingLayers::Parse(R"({"layers": ["Sky", "Default"]})", "f");
  EXPECT_EQ(ok.IndexOf("Sky"), 0);
  EXPECT_EQ(ok.DefaultIndex(), 1);
  // An unlisted name gives -1 and not the Default index, so callers must handle the fallback
  // themselves before using the result as a position.
  EXPECT_EQ(ok.IndexOf("Characters"), -1);
}

TEST(SortingLayerFile, TheGameFileIsReadFromTheAssets) {
  SortingLayers::Reload();
  // Starts listening before Game() is called, so that a complaint logged while the file is read
  // fails the test.
  render_test::LogCapture log;
  const SortingLayers& game = SortingLayers::Game();
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  ASSERT_FALSE(game.Names().empty());
  EXPECT_EQ(game.Names().front(), "Background");
  // Compares positions instead of fixed numbers, so layers can be added to the game's file without
  // breaking this. A missing Characters would give -1 and fail here.
  EXPECT_LT(game.DefaultIndex(), game.IndexOf("Characters"));
  EXPECT_LT(game.IndexOf("Characters"), game.IndexOf("Projectiles"));
  SortingLayers::Reload();
}

TEST(RenderData, ComponentsAndTheirProfileLoadFromScenes) {
  // Declared before the tree and so destroyed after it: the components that point at fixture
  // sprites are gone before the sprites are cleared.
  render_test::FixtureAssets assets;
  ObjectTree tree;
  std::string error;
  ASSERT_TRUE(BuildSceneByName("RenderLook", &tree, &error)) << error;
  // Holds plain pointers into objects owned by the tree. A name missing from the scene makes at()
  // throw, which fails the test instead of dereferencing null.
  std::map<std::string, Object*> byName;
  for (auto& o : tree.objects) byName[o->Name()] = o.get();

  auto* cam = byName.at("Main Camera")->GetComponent<Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 4.2f);
  // Colour bytes become fractions of 255, so 0x3a is 58 / 255, about 0.227. The tolerance allows
  // for float rounding.
  EXPECT_NEAR(cam->backgroundColor.r, 0x3a / 255.0f, 1e-6);

  auto* mug = byName.at("Small Mug")->GetComponent<SpriteRenderer>();
  ASSERT_NE(mug, nullptr);
  EXPECT_EQ(mug->sprite, Sprites::Find("rtest_mug"));
  EXPECT_EQ(mug->sortingLayer, "Items");
  EXPECT_NEAR(mug->color.a, 0xd0 / 255.0f, 1e-6);
  EXPECT_TRUE(byName.at("Spun Mug")->GetComponent<SpriteRenderer>()->flipX);

  auto* post = byName.at("Post")->GetComponent<PostVolume>();
  ASSERT_NE(post, nullptr);
  EXPECT_TRUE(post->profile.vignette.enabled);
  EXPECT_FLOAT_EQ(post->profile.vignette.intensity, 0.45f);
  EXPECT_FLOAT_EQ(post->profile.colorGrading.saturation, 10);
  EXPECT_FLOAT_EQ(post->profile.chromaticAberration.intensity, 0.3f);
  EXPECT_EQ(post->profile.colorGrading.tint, (Color{1, 1, 1, 1}));  // unspecified: default
}

TEST(RenderData, BadFieldsNameTheFileObjectAndField) {
  render_test::FixtureAssets assets;
  struct Case {
    const char* component;
    const char* expect;
  } cases[] = {
      {R"({"type": "SpriteRenderer", "sprite": "no_such_sprite"})",
       "no sprite named no_such_sprite"},
      {R"({"type": "PostVolume", "profile": {"vignette": {"radius": 1}}})",
       "profile.vignette.radius"},
      {R"({"type": "Camera", "orthographicSize": "big"})", "orthographicSize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    const std::string path = ::testing::TempDir() + "render_bad.scene.json";
    {
      // Opening with "w" empties the file left by the previous case. The file has to be closed
      // before LoadSceneFile reads it, because the text may still sit in the stream's buffer until
      // then.
      std::FILE* f = std::fopen(path.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fprintf(f, R"({"objects": [{"name": "Thing", "components": [%s]}]})", c.component);
      std::fclose(f);
    }
    ObjectTree tree;
    std::string error;
    EXPECT_FALSE(LoadSceneFile(path, &tree, &error));
    EXPECT_NE(error.find("render_bad.scene.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Thing"), std::string::npos) << error;
    // For nested data the message carries the full dotted path, as in profile.vignette.radius, so
    // the author of a scene can find the key.
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine
