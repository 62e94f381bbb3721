/*
 * Feeds JSON scenes and templates through the loader and checks the objects that come out, or the
 * text of the error. The components, record and enum registered at the top give the data something
 * to fill, point at and call. Valid data comes from the fixture assets or a file written on the
 * spot, is loaded into a World or an ObjectTree, and is compared field by field. Invalid data is
 * written to a temporary directory, and the error must name the file and contain the listed
 * pieces. Templates go through a shared cache, so tests that rewrite a template must rescan the
 * assets and clear that cache first.
 */
#include "platform/data/loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/data/assets.h"
#include "platform/data/reflect.h"
#include "test_support.h"

namespace {

using testing_support::FixtureAssets;
using testing_support::LogCapture;

// The values skip from 0 to 3, so a loader that stored a name's position in the list would give
// PlayerHurt 1 and fail.
enum class TestSound { ShotgunShot = 0, PlayerHurt = 3 };
// The quoted names are what data writes, and the quoted type name is what errors print, as in
// "unknown TestSound value".
WB_REGISTER_ENUM(TestSound, "TestSound", {{"ShotgunShot", 0}, {"PlayerHurt", 3}});

// Holds one field of each plain kind: unsigned, signed, float, bool, text, enum, colour and
// vector.
class TestHealth : public engine::Component {
 public:
  // Unsigned while maxHealth is signed, so -1 must be refused here rather than wrap to a huge
  // count.
  unsigned startingHealth = 0;
  int maxHealth = 0;
  float invincibleTime = 0;
  bool invincible = false;
  std::string label;
  TestSound sound = TestSound::ShotgunShot;
  engine::Color tint;
  engine::Vec3 offset;
  // Not registered as a field. It grows by one entry per Poke, so a test can see both how often
  // Poke ran and with what argument.
  std::vector<int> pokes;
  void Poke(int v) { pokes.push_back(v); }
};

// A plain struct, not a component: it exists only as an element of TestLinker's waves, and shows
// that a reference inside a list element is resolved too.
struct TestWave {
  int killCount = 0;
  int maxAtOnce = 0;
  engine::Ref<engine::Object> point;
};

// Collects the ways data can point at something: an object, a component on an object, a template,
// a reference within a list of records, and a call on another object.
class TestLinker : public engine::Component {
 public:
  engine::Ref<engine::Object> self;
  engine::Ref<engine::Object> part;
  engine::Ref<TestHealth> health;
  engine::TemplateRef projectile;
  std::vector<TestWave> waves;
  engine::CallList onClick;
};

// Copies its template when it wakes.
class TestCopier : public engine::Component {
 public:
  // May stay empty, in which case the wake makes nothing and made stays null.
  engine::TemplateRef copy;
  engine::Ref<engine::Object> part;
  engine::Ref<engine::Object> made;
  int wakes = 0;

 protected:
  // Runs before the outer Instantiate returns, so the call below starts a second copy while the
  // first is still being finished.
  void Wake() override {
    ++wakes;
    if (copy) made = engine::Ref<engine::Object>(engine::Instantiate(copy));
  }
};

// Declares what data must give it: a target, and a share from 0 to 1.
class TestGuard : public engine::Component {
 public:
  engine::Ref<TestHealth> target;
  // The default lies inside the declared range, so data may leave share out; target has no such
  // way out.
  float share = 0.5f;
  // Stays 0 when the required target is missing, which is how a test tells that the wake was held
  // back.
  int wakes = 0;

 protected:
  void Wake() override { ++wakes; }
};

// Required and Range each apply to the field named just before them. Both ends of the range count
// as inside: 1 loads, while 1.5 and -0.25 are refused.
WB_REGISTER_COMPONENT(TestGuard, "TestGuard") {
  t.WB_FIELD(target).Required().WB_FIELD(share).Range(0, 1);
}

// Op makes Poke callable by name, both from a call written in data and from SendMessage. pokes is
// left out because only Poke should fill it.
WB_REGISTER_COMPONENT(TestHealth, "TestHealth") {
  t.WB_FIELD(startingHealth)
      .WB_FIELD(maxHealth)
      .WB_FIELD(invincibleTime)
      .WB_FIELD(invincible)
      .WB_FIELD(label)
      .WB_FIELD(sound)
      .WB_FIELD(tint)
      .WB_FIELD(offset)
      .Op("Poke", &TestHealth::Poke);
}
// made and wakes are results of running, so they are not registered.
WB_REGISTER_COMPONENT(TestCopier, "TestCopier") {
  t.WB_FIELD(copy).WB_FIELD(part);
}
// Errors inside a record carry the index and the member, for example waves[0].killCount.
WB_REGISTER_RECORD(TestWave, "TestWave") {
  t.WB_FIELD(killCount).WB_FIELD(maxAtOnce).WB_FIELD(point);
}
WB_REGISTER_COMPONENT(TestLinker, "TestLinker") {
  t.WB_FIELD(self)
      .WB_FIELD(part)
      .WB_FIELD(health)
      .WB_FIELD(projectile)
      .WB_FIELD(waves)
      .WB_FIELD(onClick);
}

TEST(Loader, ReadsEveryKindOfField) {
  FixtureAssets assets;
  engine::World world;
  // Must come before the load below, since it is what connects the world to the scene loader.
  engine::InstallSceneLoading(world);
  ASSERT_TRUE(world.LoadSceneNow("DataGood"));
  engine::Object* hero = world.FindByPath("Hero");
  // Stops the test here, because the lines below dereference hero.
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->Tag(), "Player");
  EXPECT_EQ(hero->transform.Position(), engine::Vec3(1, 2, 0));
  EXPECT_FLOAT_EQ(hero->transform.Rotation(), 45);
  EXPECT_EQ(hero->transform.LocalScale(), engine::Vec3(2, 2, 2));
  auto* h = hero->GetComponent<TestHealth>();
  EXPECT_EQ(h->startingHealth, 3u);
  EXPECT_EQ(h->maxHealth, 5);
  EXPECT_FLOAT_EQ(h->invincibleTime, 0.5f);
  EXPECT_TRUE(h->invincible);
  EXPECT_EQ(h->label, "hero");
  EXPECT_EQ(h->sound, TestSound::PlayerHurt);
  // Alpha is compared with byte 128 scaled to the 0 to 1 range, about 0.502, with a small
  // tolerance for float division.
  EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(h->offset, engine::Vec3(1, 2, 3));

  auto* link = hero->GetComponent<TestLinker>();
  // The component is disabled in the data, yet its references below must still be resolved.
  EXPECT_FALSE(link->Enabled());
  EXPECT_EQ(link->part.get(), world.FindByPath("Hero/Muzzle"));
  // A reference to a component names an object in data and resolves to the component of the
  // field's type on it.
  EXPECT_EQ(link->health.get(), h);
  ASSERT_TRUE(link->projectile);
  EXPECT_EQ(link->projectile->Name(), "TestProjectile");
  ASSERT_EQ(link->waves.size(), 2u);
  EXPECT_EQ(link->waves[1].maxAtOnce, 4);
  EXPECT_EQ(link->waves[0].point.get(), world.FindByPath("Spawn"));

  // Runs the call stored in the data. The receiver is on Spawn, not on Hero, and the argument 7
  // comes from the data as well.
  link->onClick.Invoke();
  EXPECT_EQ(world.FindByPath("Spawn")->GetComponent<TestHealth>()->pokes, std::vector<int>{7});

  // A template placed in the scene with one value overridden.
  engine::Object* placed = world.FindByPath("PlacedShot");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetComponent<TestHealth>()->startingHealth, 9u);
  // The reference written in the template must lead to this copy's Trail, not to the prototype's.
  EXPECT_EQ(placed->GetComponent<TestLinker>()->part.get(), world.FindByPath("PlacedShot/Trail"));
  EXPECT_EQ(placed->transform.Position(), engine::Vec3(5, 5, 0));
  // Its children: one overridden by name, one added.
  EXPECT_EQ(placed->transform.Find("Trail")->LocalPosition(), engine::Vec3(-1, 0, 0));
  // Counts direct children only: Trail and Extra. Trail's own child Smoke is not included.
  EXPECT_EQ(placed->transform.ChildCount(), 2u);
  EXPECT_NE(world.FindByPath("PlacedShot/Extra"), nullptr);
}

// Two copies of one template are compared with each other, so a reference shared between them or
// left on the prototype shows up.
TEST(Loader, TemplateCopiesPointAtTheirOwnParts) {
  FixtureAssets assets;
  engine::World world;
  const engine::Template& t = engine::Templates::Get("TestProjectile");
  engine::Object* a = engine::Instantiate(t, engine::Vec3{1, 0, 0});
  engine::Object* b = engine::Instantiate(t, engine::Vec3{2, 0, 0}, 90.0f);
  auto* la = a->GetComponent<TestLinker>();
  auto* lb = b->GetComponent<TestLinker>();
  EXPECT_EQ(la->self.get(), a);
  // If Trail is missing the expected value is nullptr instead of a null dereference. Should both
  // copies have a null part, the inequality further down fails.
  EXPECT_EQ(la->part.get(),
            a->transform.Find("Trail") ? &a->transform.Find("Trail")->object() : nullptr);
  EXPECT_EQ(lb->health.get(), b->GetComponent<TestHealth>());
  EXPECT_NE(la->part.get(), lb->part.get());
  EXPECT_EQ(b->transform.Find("Trail/Smoke")->object().Name(), "Smoke");
  EXPECT_FLOAT_EQ(b->transform.Rotation(), 90);
  EXPECT_EQ(a->Tag(), "Projectile");
  // The prototype itself is never part of the world.
  EXPECT_EQ(t.Root().GetWorld(), nullptr);
}

TEST(Loader, ACopyMadeWhileAnotherCopyWakesIsWholeAndSeparate) {
  FixtureAssets assets;
  engine::World world;
  // Taken before any copy is made, so the later count measures just what the two nested copies
  // added.
  const std::size_t before = world.ObjectCount();
  // By the time this returns the wake has run, so made can be read at once without stepping a
  // frame.
  engine::Object* outer = engine::Instantiate(engine::Templates::Get("TestCopier"));
  auto* copier = outer->GetComponent<TestCopier>();
  EXPECT_EQ(copier->wakes, 1);
  ASSERT_NE(copier->made.get(), nullptr);
  engine::Object* inner = copier->made.get();
  // Each copy has its own parts; the inner one is a root of its own, not under the outer.
  EXPECT_EQ(copier->part.get(), &outer->transform.Find("Barrel")->object());
  EXPECT_EQ(inner->transform.Parent(), nullptr);
  EXPECT_EQ(inner->GetComponent<TestLinker>()->self.get(), inner);
  EXPECT_EQ(inner->GetComponent<TestLinker>()->part.get(),
            &inner->transform.Find("Trail")->object());
  // Barrel is the one child. A second would mean the inner copy had been attached to the object
  // that was waking.
  EXPECT_EQ(outer->transform.ChildCount(), 1u);
  // 2 objects for the outer copy and 4 for the inner one.
  EXPECT_EQ(world.ObjectCount(), before + 6);
  EXPECT_EQ(world.FindByPath("TestCopier/Barrel")->GetComponent<TestHealth>()->startingHealth, 2u);
}

// One row of a table of broken inputs, used for derived templates and for scenes. The name only
// labels a failure.
struct BadCase {
  const char* name;
  // A std::string and not a char pointer, because one case holds a NUL byte in the middle. That
  // text is built with its length, 48: 15 characters, a newline, the NUL and 31 more.
  std::string text;
  std::vector<const char*> expected;  // every piece must appear in the one error
};

TEST(Loader, ADerivedTemplateCopiesItsBaseAndOverridesItByName) {
  FixtureAssets assets;
  engine::World world;
  const engine::Template& t = engine::Templates::Get("TestHeavyProjectile");
  engine::Object* a = engine::Instantiate(t);
  EXPECT_EQ(a->Name(), "TestHeavyProjectile");
  EXPECT_EQ(a->Tag(), "Projectile");
  // The derived template removes this component, although the base has it.
  EXPECT_EQ(a->GetComponent<TestHealth>(), nullptr);
  auto* linker = a->GetComponent<TestLinker>();
  ASSERT_NE(linker, nullptr);
  EXPECT_EQ(linker->self.get(), a) << "the base's references point into the copy";
  // A base reference whose target was removed turns null quietly. A path written in data that
  // leads nowhere is an error instead.
  EXPECT_EQ(linker->health.get(), nullptr) << "its target was removed";
  EXPECT_EQ(linker->part.get(), &a->transform.Find("Trail/Smoke")->object());
  // Overridden by the child's name; the base has -0.5 here, as checked at the end.
  EXPECT_EQ(a->transform.Find("Trail")->LocalPosition(), engine::Vec3(-1, 0, 0));
  ASSERT_NE(a->transform.Find("Trail/Spark"), nullptr);
  engine::Object& glow = a->transform.Find("Glow")->object();
  // Glow exists only in the derived template. Its references may still lead to itself and to parts
  // that sit beside it in the copy.
  EXPECT_EQ(glow.GetComponent<TestLinker>()->self.get(), &glow);
  EXPECT_EQ(glow.GetComponent<TestLinker>()->part.get(),
            &a->transform.Find("Trail/Spark")->object());

  // The base is untouched.
  engine::Object* base = engine::Instantiate(engine::Templates::Get("TestProjectile"));
  EXPECT_NE(base->GetComponent<TestHealth>(), nullptr);
  EXPECT_EQ(base->transform.Find("Trail")->LocalPosition(), engine::Vec3(-0.5f, 0, 0));
  EXPECT_EQ(base->transform.Find("Glow"), nullptr);
}

TEST(Loader, BadDerivedTemplatesGiveOneClearError) {
  FixtureAssets assets;
  // In the last case the copy's root is called BadDerived, after the derived template, so a path
  // that starts with the base's name finds nothing.
  const std::vector<BadCase> cases = {
      {"missing base", R"({"template": "TestNoSuchBase"})", {"no template named TestNoSuchBase"}},
      {"itself", R"({"template": "BadDerived"})", {"template BadDerived contains itself"}},
      {"unknown field",
       R"({"template": "TestProjectile", "components": [{"type": "TestHealth", "startingHelth": 2}]})",
       {"object 'BadDerived'", "component TestHealth", "field 'startingHelth'", "unknown field"}},
      {"removing what the base lacks",
       R"({"template": "TestProjectile", "children": [{"name": "Trail", "components": [{"type": "TestHealth", "remove": true}]}]})",
       {"object 'BadDerived/Trail'", "the template copy has no TestHealth to remove"}},
      {"removing with fields",
       R"({"template": "TestProjectile", "components": [{"type": "TestHealth", "remove": true, "maxHealth": 2}]})",
       {"field 'remove'", "a removed component takes no fields"}},
      {"remove false",
       R"({"template": "TestProjectile", "components": [{"type": "TestHealth", "remove": false}]})",
       {"\"remove\" is true or absent"}},
      {"removing from a new object",
       R"({"name": "BadDerived", "components": [{"type": "TestHealth", "remove": true}]})",
       {"only a component of a template copy can be removed"}},
      {"dangling reference into the copy",
       R"({"template": "TestProjectile", "components": [{"type": "TestLinker", "part": {"ref": "TestProjectile/Trail"}}]})",
       {"field 'part'", "no object at path 'TestProjectile/Trail'"}},
  };
  std::string dir = testing_support::MakeTempDir();
  std::filesystem::create_directories(dir + "/templates");
  // Added on top of the fixture root, because the cases still need TestProjectile from there as
  // their base.
  engine::Assets::AddRoot(dir);
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/templates/BadDerived.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // rescan. Each case overwrites the file of the one before.
    std::ofstream(path) << c.text;
    // The file did not exist when the root was added, so the assets must be scanned again.
    // Clearing the templates then keeps one case's results out of the next, as they share a name.
    engine::Assets::Rescan();
    engine::Templates::Clear();
    std::string error;
    // Caught by hand because the message is needed. If nothing is thrown, error stays empty and
    // the searches below fail.
    try {
      engine::Templates::Get("BadDerived");
    } catch (const engine::DataError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(path), std::string::npos) << error;
    for (const char* piece : c.expected) EXPECT_NE(error.find(piece), std::string::npos) << error;
    // The file exists, so Exists may well be true; what must not happen is that it is true and Get
    // gave no error.
    EXPECT_FALSE(engine::Templates::Exists("BadDerived") && error.empty());
  }
  std::filesystem::remove_all(dir);
}

// Unlike Templates::Get, LoadSceneFile reports failure by returning false and filling in the error
// text.
TEST(Loader, BadDataGivesOneClearErrorNamingFileObjectAndField) {
  FixtureAssets assets;
  // The oversized numbers are chosen for what a careless cast would make of them. In 32 bits
  // 18446744073709551615 becomes -1, 4294967296 becomes 0, a valid TestSound, and 4294967297
  // becomes 1. 1e39 fits a double but not a float, whose limit is near 3.4e38, while 1e400 fits
  // neither and already fails in the parser.
  const std::vector<BadCase> cases = {
      {"unknown type",
       R"({"objects": [{"name": "Hero", "components": [{"type": "LivingBeng"}]}]})",
       {"object 'Hero'", "unknown component type LivingBeng"}},
      {"unknown field",
       R"({"objects": [{"name": "Hero", "components": [{"type": "TestHealth", "startingHelth": 2}]}]})",
       {"object 'Hero'", "component TestHealth", "field 'startingHelth'", "unknown field"}},
      {"wrong type",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestHealth", "maxHealth": "many"}]}]}]})",
       {"object 'A/B'", "field 'maxHealth'", "expected an integer"}},
      {"negative unsigned",
       R"({"objects": [{"name": "A", "components": [{"type": "TestHealth", "startingHealth": -1}]}]})",
       {"field 'startingHealth'", "0 or more"}},
      {"dangling reference",
       R"({"objects": [{"name": "A", "components": [{"type": "TestLinker", "part": {"ref": "Nowhere/Muzzle"}}]}]})",
       {"object 'A'", "field 'part'", "no object at path 'Nowhere/Muzzle'"}},
      {"reference to a missing component",
       R"({"objects": [{"name": "A", "components": [{"type": "TestLinker", "health": {"ref": "A"}}]}]})",
       {"field 'health'", "has no TestHealth component"}},
      {"bad enum",
       R"({"objects": [{"name": "A", "components": [{"type": "TestHealth", "sound": "Kaboom"}]}]})",
       {"field 'sound'", "unknown TestSound value \"Kaboom\""}},
      {"missing template",
       R"({"objects": [{"name": "A", "components": [{"type": "TestLinker", "projectile": {"template": "Nope"}}]}]})",
       {"field 'projectile'", "no template named Nope"}},
      {"record field",
       R"({"objects": [{"name": "A", "components": [{"type": "TestLinker", "waves": [{"killCount": 1.5}]}]}]})",
       {"field 'waves[0].killCount'", "expected an integer"}},
      {"call without receiver",
       R"({"objects": [{"name": "A", "components": [{"type": "TestLinker", "onClick": {"target": "A", "call": "Explode"}}]}]})",
       {"field 'onClick'", "operation Explode"}},
      {"malformed JSON", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {":2:", "malformed JSON"}},
      {"unknown object key",
       R"({"objects": [{"name": "A", "colour": "red"}]})",
       {"object 'A'", "unknown key \"colour\""}},
      {"position beyond a float",
       R"({"objects": [{"name": "A", "position": [1e39, 0]}]})",
       {"object 'A'", "field 'position'", "too large"}},
      {"scale beyond a float",
       R"({"objects": [{"name": "A", "scale": -1e39}]})",
       {"field 'scale'", "too large"}},
      {"number beyond every type",
       R"({"objects": [{"name": "A", "components": [{"type": "TestHealth", "invincibleTime": 1e400}]}]})",
       {"number overflow parsing '1e400'"}},
      {"integer that would wrap",
       R"({"objects": [{"name": "A", "components": [{"type": "TestHealth", "maxHealth": 18446744073709551615}]}]})",
       {"field 'maxHealth'", "out of range"}},
      {"enum number that would wrap to a value",
       R"({"objects": [{"name": "A", "components": [{"type": "TestHealth", "sound": 4294967296}]}]})",
       {"field 'sound'", "TestSound has no value 4294967296"}},
      {"call argument that would wrap",
       R"({"objects": [{"name": "A", "components": [{"type": "TestLinker", "onClick": {"target": "A", "call": "Poke", "args": [4294967297]}}]}]})",
       {"field 'onClick'", "out of range"}},
      {"duplicate key",
       R"({"objects": [{"name": "A"}], "objects": [{"name": "B"}]})",
       {"the key \"objects\" appears twice"}},
      {"duplicate field",
       R"({"objects": [{"name": "A", "components": [{"type": "TestHealth", "maxHealth": 1, "maxHealth": 2}]}]})",
       {"the key \"maxHealth\" appears twice"}},
      {"slash in a name",
       R"({"objects": [{"name": "A/B"}]})",
       {"field 'name'", "cannot contain '/'"}},
      {"NUL in a name", R"({"objects": [{"name": "A\u0000B"}]})", {"field 'name'", "NUL"}},
      // The parser itself stops at a raw NUL byte; what follows must not be dropped unread.
      {"a NUL byte in the text",
       std::string("{\"objects\": []}\n\0{\"objects\": [{\"name\": \"Lost\"}]}", 48),
       {":2:1:", "a NUL byte in the text"}},
      {"required reference left out",
       R"({"objects": [{"name": "G", "components": [{"type": "TestGuard", "share": 1}]}]})",
       {"object 'G'", "component TestGuard", "field 'target'", "it is required"}},
      {"required reference set to none",
       R"({"objects": [{"name": "G", "components": [{"type": "TestGuard", "target": null}]}]})",
       {"field 'target'", "it is required"}},
      {"number past its range",
       R"({"objects": [{"name": "G", "components": [{"type": "TestHealth"}, {"type": "TestGuard", "target": {"ref": "G"}, "share": 1.5}]}]})",
       {"field 'share'", "must be from 0 to 1, got 1.5"}},
      {"number below its range",
       R"({"objects": [{"name": "G", "components": [{"type": "TestHealth"}, {"type": "TestGuard", "target": {"ref": "G"}, "share": -0.25}]}]})",
       {"field 'share'", "must be from 0 to 1, got -0.25"}},
      {"camera that shows nothing",
       R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 0}]}]})",
       {"object 'Cam'", "component Camera", "orthographicSize must be above 0, got 0"}},
  };
  std::string dir = testing_support::MakeTempDir();
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The scene is opened by its path and not looked up by name, so no root or rescan is needed.
    std::string path = dir + "/Bad.scene.json";
    std::ofstream(path) << c.text;
    // Fresh for each case, so the emptiness check at the end shows that this failed load left no
    // partial objects.
    engine::ObjectTree tree;
    std::string error;
    EXPECT_FALSE(engine::LoadSceneFile(path, &tree, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    for (const char* piece : c.expected) EXPECT_NE(error.find(piece), std::string::npos) << error;
    EXPECT_TRUE(tree.objects.empty());
  }
  std::filesystem::remove_all(dir);
}

TEST(Loader, DeclaredChecksPassDataThatMeetsThemAndStopAWakeWithoutTheReference) {
  std::string dir = testing_support::MakeTempDir();
  std::string path = dir + "/Good.scene.json";
  // Sits on the edge of what is allowed: share is exactly 1, and target refers to the very object
  // that holds the guard.
  std::ofstream(path) << R"({"objects": [{"name": "G", "components": [{"type": "TestHealth"},
      {"type": "TestGuard", "target": {"ref": "G"}, "share": 1}]}]})";
  engine::ObjectTree tree;
  std::string error;
  EXPECT_TRUE(engine::LoadSceneFile(path, &tree, &error)) << error;
  std::filesystem::remove_all(dir);

  // Made in code, the missing reference is reported at the wake, which does not run.
  LogCapture log;
  engine::World w;
  // Adding the component wakes it straight away, before code has had a chance to set target.
  auto* guard = w.CreateObject("Guard")->AddComponent<TestGuard>();
  EXPECT_EQ(guard->wakes, 0);
  EXPECT_TRUE(log.Has("TestGuard: target is not set (TestGuard.Wake on 'Guard')")) << log.Joined();
  EXPECT_EQ(log.Errors(), 1);
}

// {"objects": [{"children": [{"children": [ ... ]}]}]}, `levels` objects deep.
std::string NestedScene(int levels) {
  std::string text = R"({"objects": [)";
  // Starts at 1 because the innermost {} is itself a level: 3 levels give two openers, {} and two
  // closers. That {} is the only one in the text, and a later test relies on this to replace it.
  for (int i = 1; i < levels; ++i) text += R"({"children": [)";
  text += "{}";
  for (int i = 1; i < levels; ++i) text += "]}";
  return text + "]}";
}

// Two limits are involved. n nested objects make JSON 2n + 1 levels deep, so 101 objects give 203,
// under the 1000 allowed for raw data, and it is the limit of 100 objects that stops them.
TEST(Loader, RefusesNestingThatWouldExhaustTheStack) {
  FixtureAssets assets;
  std::string dir = testing_support::MakeTempDir();
  struct Case {
    const char* name;
    std::string text;
    // Strings and not char pointers, since one expected piece is put together at run time and must
    // be owned by the row.
    std::vector<std::string> expected;
  };
  // Objects without a name are called Object. One name plus 100 more is the path of level 101, the
  // first one over the limit.
  std::string deepPath = "Object";
  for (int i = 1; i <= 100; ++i) deepPath += "/Object";
  const std::vector<Case> cases = {
      {"objects deeper than the limit",
       NestedScene(101),
       {"object '" + deepPath + "'", "nested more than 100 levels deep"}},
      // Far past what a recursive reader survives (30,000 levels crashed the loader).
      {"data nested far deeper", NestedScene(30000), {"nested more than 1000 levels deep"}},
      {"a field nested far deeper",
       R"({"objects": [{"components": [{"type": "TestHealth", "label": )" +
           std::string(50000, '[') + std::string(50000, ']') + "}]}]}",
       {"nested more than 1000 levels deep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/Deep.scene.json";
    std::ofstream(path) << c.text;
    engine::ObjectTree tree;
    std::string error;
    EXPECT_FALSE(engine::LoadSceneFile(path, &tree, &error));
    // The message can contain a path of some 700 characters, so only its start is printed.
    EXPECT_NE(error.find(path), std::string::npos) << error.substr(0, 300);
    for (const std::string& piece : c.expected)
      EXPECT_NE(error.find(piece), std::string::npos) << error.substr(0, 300);
  }
  // Exactly at the limit is fine.
  std::ofstream(dir + "/Deep.scene.json") << NestedScene(100);
  engine::ObjectTree tree;
  std::string error;
  EXPECT_TRUE(engine::LoadSceneFile(dir + "/Deep.scene.json", &tree, &error)) << error;
  // The tree lists nested objects alongside the roots, so one root with 99 descendants counts as
  // 100.
  EXPECT_EQ(tree.objects.size(), 100u);
  std::filesystem::remove_all(dir);
}

TEST(Loader, ATemplateCopyCountsTowardsTheNestingLimit) {
  FixtureAssets assets;
  std::string dir = testing_support::MakeTempDir();
  std::filesystem::create_directories(dir + "/templates");
  std::string tall = "{}";
  // Builds from the inside out: {} is one level and 59 wrappings make it 60.
  for (int i = 1; i < 60; ++i) tall = R"({"children": [)" + tall + "]}";
  std::ofstream(dir + "/templates/Tall.json") << tall;
  // The template is already on disk at this point, so no separate rescan is made.
  engine::Assets::AddRoot(dir);
  // A 60-level template placed at level 42 reaches level 101.
  std::string scene = NestedScene(42);
  // Swaps the innermost object for the template. The copy's root takes over level 42 rather than
  // adding one, so the deepest level is 42 + 59 = 101.
  scene.replace(scene.find("{}"), 2, R"({"template": "Tall"})");
  std::ofstream(dir + "/Placed.scene.json") << scene;
  engine::ObjectTree tree;
  std::string error;
  EXPECT_FALSE(engine::LoadSceneFile(dir + "/Placed.scene.json", &tree, &error));
  EXPECT_NE(error.find("nested more than 100 levels deep with the copy of Tall"), std::string::npos)
      << error.substr(0, 300);
  std::filesystem::remove_all(dir);
}

TEST(Loader, AFailedTemplateLeavesNoCachedTemplatePointingAtIt) {
  FixtureAssets assets;
  // BrokenHalf loads GoodHalf, which names BrokenHalf back, then fails on a bad value.
  EXPECT_THROW(engine::Templates::Get("BrokenHalf"), engine::DataError);
  // GoodHalf was loaded along the way; it must not survive pointing at the freed BrokenHalf.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      const engine::Template& good = engine::Templates::Get("GoodHalf");
      // Reached only when Get returned a template, which is the failure this test looks for.
      ADD_FAILURE() << "GoodHalf loaded, pointing at "
                    << good.Root().GetComponent<TestLinker>()->projectile->Name();
    } catch (const engine::DataError& e) {
      EXPECT_NE(std::string(e.what()).find("unknown TestSound value \"Kaboom\""), std::string::npos)
          << e.what();
    }
  }
  EXPECT_THROW(engine::Templates::Get("BrokenHalf"), engine::DataError);
}

TEST(Loader, AFailedSceneChangeKeepsTheCurrentScene) {
  FixtureAssets assets;
  LogCapture log;
  engine::World world;
  engine::InstallSceneLoading(world);
  ASSERT_TRUE(world.LoadSceneNow("DataGood"));
  EXPECT_FALSE(world.LoadSceneNow("NoSuchScene"));
  // The old scene must still be standing, so the name has to be resolved before anything is
  // destroyed.
  EXPECT_NE(world.FindByPath("Hero"), nullptr);
  EXPECT_TRUE(log.Has("[error] No scene named NoSuchScene"));
}

TEST(Scenes, LoadByBuildIndexAtTheNextFrameKeepingSurvivors) {
  FixtureAssets assets;
  engine::World world;
  engine::InstallSceneLoading(world);
  // A scene's build index is its position in this list, counted from 0; an unlisted name gives -1.
  world.SetBuildList({"DataGood", "SceneB"});
  EXPECT_EQ(world.BuildIndexByName("SceneB"), 1);
  EXPECT_EQ(world.BuildIndexByName("Nowhere"), -1);
  ASSERT_TRUE(world.LoadSceneNow("DataGood"));
  EXPECT_EQ(world.ActiveScene().buildIndex, 0);
  engine::Object* keeper = world.FindByPath("Spawn");
  world.DontDestroyOnLoad(keeper);
  // A Ref and not a raw pointer, because Hero is destroyed by the change and the Ref then tests
  // false. keeper survives, so a plain pointer is enough.
  engine::Ref<engine::Object> hero(world.FindByPath("Hero"));
  std::vector<std::string> loaded;
  // Added after DataGood was loaded, so only the change to SceneB is recorded.
  world.sceneLoaded.Add([&](const engine::SceneInfo& info, engine::LoadSceneMode) {
    loaded.push_back(info.name + " " + std::to_string(info.buildIndex));
  });
  world.LoadSceneAsync(1);
  EXPECT_TRUE(hero);  // nothing happens before the next frame
  testing_support::RunFrames(world, 1);
  EXPECT_EQ(loaded, std::vector<std::string>{"SceneB 1"});
  EXPECT_EQ(world.ActiveScene().buildIndex, 1);
  EXPECT_FALSE(hero);
  EXPECT_NE(world.FindByPath("OnlyInB"), nullptr);
  EXPECT_EQ(world.FindByPath("Spawn"), keeper);  // carried over
  // A second frame shows that the request was used up and the scene is not loaded again.
  testing_support::RunFrames(world, 1);
  EXPECT_EQ(loaded.size(), 1u);
}

TEST(Messages, ReachEveryReceiverAndReportWhenThereIsNone) {
  LogCapture log;
  engine::World world;
  auto* o = world.CreateObject("PowerUp");
  // Two components of the same type on one object, so delivery that stopped at the first match
  // would leave the second list empty.
  auto* a = o->AddComponent<TestHealth>();
  auto* b = o->AddComponent<TestHealth>();
  o->SendMessage("Poke", 3);
  EXPECT_EQ(a->pokes, std::vector<int>{3});
  EXPECT_EQ(b->pokes, std::vector<int>{3});
  // Neither component registers this name, so the message is reported in the log and the test
  // carries on.
  o->SendMessage("OnPickUp", o);
  EXPECT_TRUE(log.Has("[error] Message OnPickUp sent to 'PowerUp' has no receiver"));
}

}  // namespace
