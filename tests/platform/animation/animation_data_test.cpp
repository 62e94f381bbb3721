// Controller and sprite library files: what loads, and the error each kind of bad data gives.
#include "platform/animation/animation_fixture.h"
#include "platform/data/assets.h"
#include "platform/data/field_codec.h"
#include "platform/data/load_context.h"

namespace animtest {
namespace {

using engine::AnimatorController;
using engine::DataError;

// Feeds JSON to the controller and sprite library parsers and checks what loads, and for bad data
// the wording of the DataError. Faulty text is mostly written inline around an otherwise good
// controller, so that a case has one mistake to report. The tests that load by name read files
// from the fixture asset root, until the last one switches to the game's own assets and loads
// everything shipped there.
class AnimationDataTest : public AnimationTest {};

// The message of the DataError that parsing the controller gives; empty when it loads.
std::string ControllerError(const std::string& text) {
  // The parsed controller is thrown away, as only the error matters here. Another kind of
  // exception is not caught and fails the test, so bad data has to surface as a DataError.
  try {
    AnimatorController::Parse(text, "bad.anim.json", "Bad");
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

TEST_F(AnimationDataTest, BadControllersNameTheFileAndTheProblem) {
  // Each snippet replaces the states or transitions of an otherwise good controller.
  const std::string params =
      R"("parameters": { "go": "trigger", "on": "bool", "speed": { "type": "float", "default": 1 } },)";
  // Splices the two snippets in as raw JSON around the shared parameters, with A as the default
  // state. A case that is about states can leave out the transitions and gets an empty list.
  auto controller = [&](const std::string& states, const std::string& transitions = "[]") {
    return "{" + params + R"("defaultState": "A", "states": )" + states + R"(, "transitions": )" +
           transitions + "}";
  };
  // Two good states, one of each kind: A has a bare length and B has sprite frames. Transition
  // cases can go between them without causing a second error.
  const std::string ab = R"({ "A": { "length": 1 }, "B": { "frames": ["anim_test_idle_0"] } })";
  struct Case {
    std::string text;
    // A fragment that the error must contain, not the whole text.
    std::string message;
  };
  // The places named in the messages count from 0: in the case with "go" and "speedy" the second
  // condition is at fault, so the error says when[1]. Similarly, the key at 1.5 s in a state 1 s
  // long is keys[1].
  const Case cases[] = {
      {controller(ab, R"([{ "from": "A", "to": "Nowhere", "when": "go" }])"),
       "transitions[0]: unknown state 'Nowhere' in \"to\""},
      {controller(ab, R"([{ "from": "Elsewhere", "to": "A", "when": "go" }])"),
       "transitions[0]: unknown state 'Elsewhere' in \"from\""},
      {R"({ "defaultState": "Z", "states": { "A": { "length": 1 } } })",
       "defaultState: unknown state 'Z'"},
      {controller(R"({ "A": { "frames": ["anim_test_idle_0", "nope"] } })"),
       "state 'A': frames[1]: unknown sprite 'nope'"},
      {controller(
           R"({ "A": { "length": 1, "tracks": [ { "object": "Arm", "property": "sprite", "keys": [[0, "nope"]] } ] } })"),
       "state 'A': tracks[0]: keys[0]: unknown sprite 'nope'"},
      {controller(ab, R"([{ "from": "A", "to": "B", "when": ["go", "speedy"] }])"),
       "transitions[0]: when[1]: unknown parameter 'speedy'"},
      {controller(ab, R"([{ "from": "A", "to": "B", "when": { "param": "on", "greater": 1 } }])"),
       "bool 'on' is compared with \"equals\""},
      {controller(ab, R"([{ "from": "A", "to": "B", "when": "speed" }])"),
       "float 'speed' needs exactly one of \"greater\" or \"less\""},
      {controller(ab, R"([{ "from": "A", "to": "B", "when": { "param": "go", "equals": true } }])"),
       "trigger 'go' takes no comparison"},
      {controller(ab, R"([{ "from": "A", "to": "B" }])"),
       "transitions[0]: needs a condition (\"when\") or an \"exitTime\""},
      {controller(ab, R"([{ "from": "A", "to": "B", "exitTime": true, "toSelf": true }])"),
       "\"toSelf\" only applies to transitions from \"*\""},
      {controller(R"({ "A": { "length": 1, "events": [ { "time": 0.5, "call": "Nope" } ] } })"),
       "state 'A': events[0]: no component type has an operation Nope taking 0 arguments"},
      {controller(R"({ "A": { "length": 1, "events": [ { "time": 0.5, "call": "Mark" } ] } })"),
       "no component type has an operation Mark taking 0 arguments"},
      {controller(
           R"({ "A": { "length": 1, "events": [ { "time": 0.5, "call": "Mark", "component": "Nope", "args": ["x"] } ] } })"),
       "unknown component type Nope"},
      {controller(
           R"({ "A": { "frames": ["anim_test_idle_0"], "events": [ { "frame": 1, "call": "Boom" } ] } })"),
       "frame 1 is outside the state's 1 frames (counted from 0)"},
      {controller(R"({ "A": { "length": 1, "events": [ { "frame": 0, "call": "Boom" } ] } })"),
       "\"frame\" needs a state with sprite frames"},
      {controller(
           R"({ "A": { "length": 1, "tracks": [ { "property": "alpha", "keys": [[0, 1], [1.5, 0]] } ] } })"),
       "keys[1]: time 1.5 is outside the state's length of 1 s"},
      {controller(
           R"({ "A": { "length": 1, "tracks": [ { "property": "alpha", "keys": [[0.5, 1], [0.2, 0]] } ] } })"),
       "keys[1]: keys must be in time order"},
      {controller(
           R"({ "A": { "length": 1, "tracks": [ { "property": "scale", "keys": [[0, 1], [1, [1, 2, 3]]] } ] } })"),
       "every key of a track must have the same number of values"},
      {controller(
           R"({ "A": { "length": 1, "tracks": [ { "property": "size", "keys": [[0, 1]] } ] } })"),
       "unknown property \"size\""},
      {controller(
           R"({ "A": { "length": 1, "tracks": [ { "property": "active", "keys": [[0, false]] } ] } })"),
       "an active track must name a child"},
      {controller(
           R"({ "A": { "length": 1, "tracks": [ { "object": "/Arm", "property": "alpha", "keys": [[0, 1]] } ] } })"),
       "\"/Arm\" is not a child path"},
      {controller(R"({ "A": { "lenght": 1 } })"), "state 'A': unknown key \"lenght\""},
      {controller(R"({ "A": { "loop": true } })"), "state 'A': needs \"frames\" or a \"length\""},
      {controller(R"({ "A": { "length": 0 } })"), "\"length\" must be above 0 seconds"},
      {R"({ "parameters": { "x": "int" }, "defaultState": "A", "states": { "A": { "length": 1 } } })",
       "parameter 'x': the type must be \"bool\", \"float\" or \"trigger\""},
      {R"({ "parameters": { "x": { "type": "trigger", "default": true } }, "defaultState": "A", "states": { "A": { "length": 1 } } })",
       "parameter 'x': a trigger has no default"},
      {R"([1, 2])", "a controller must be a JSON object"},
  };
  for (const Case& c : cases) {
    std::string error = ControllerError(c.text);
    // Searching backwards from position 0 finds the prefix only at the very start of the error. A
    // controller that loaded by mistake gives an empty string, which fails here as well.
    EXPECT_EQ(error.rfind("bad.anim.json: ", 0), 0u) << c.message << "\n got: " << error;
    EXPECT_NE(error.find(c.message), std::string::npos)
        << "want: " << c.message << "\n got: " << error;
  }
  // The counterpart to the bad cases: the same wrapper loads when the snippets are right, so the
  // errors above come from the snippets. It also covers what two cases refuse in other forms,
  // toSelf on a transition from "*" and an exitTime that stands in for a condition.
  EXPECT_EQ(
      ControllerError(controller(ab, R"([{ "from": "*", "to": "B", "when": "go", "toSelf": true },
                                              { "from": "B", "to": "A", "exitTime": 2, "fade": 0.1 }])")),
      "");
}

TEST_F(AnimationDataTest, ControllersLoadOncePerNameAndBadFilesAreNamed) {
  const AnimatorController& hero = AnimatorController::Get("AnimTestHero");
  // Compares addresses, not contents: the second Get has to hand back the same controller, which
  // animators can then share by pointer.
  EXPECT_EQ(&hero, &AnimatorController::Get("AnimTestHero"));
  // The default state is kept as an index into the states, so this checks that the name in the
  // file was resolved to the right entry.
  EXPECT_EQ(hero.states[static_cast<std::size_t>(hero.defaultState)].name, "Player_Idle");
  struct Case {
    const char* name;
    const char* message;
  };
  // One case for each way a load by name can fail: no such file, a file with bad content and a
  // file that is not valid JSON. The last two must name the file.
  const Case cases[] = {
      {"AnimTestMissing", "no animation controller named AnimTestMissing"},
      {"AnimTestBadSprite", "AnimTestBadSprite.anim.json: state 'Idle': frames[1]: unknown sprite"},
      {"AnimTestBadSyntax", "AnimTestBadSyntax.anim.json:3:"},
  };
  for (const Case& c : cases) {
    try {
      AnimatorController::Get(c.name);
      // Reached only when Get did not throw. It marks the test as failed but lets the loop go on
      // to the remaining names.
      ADD_FAILURE() << c.name << " loaded";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(AnimationDataTest, SpriteLibrariesMapCategoryAndLabelToSprites) {
  const engine::SpriteLibrary& lib = engine::SpriteLibrary::Get("AnimTestWeapons");
  EXPECT_EQ(lib.Find("weapon", "crossbow"), SpriteNamed("anim_test_weapon_b"));
  // Find has three answers: a sprite, a null sprite for a label that is there but deliberately
  // shows nothing, and no value for an unknown label or category. The null is wrapped in an
  // optional here so that it is compared as a value that is present.
  EXPECT_EQ(lib.Find("weapon", "none"), std::optional<const engine::Sprite*>(nullptr));
  EXPECT_EQ(lib.Find("weapon", "sword"), std::nullopt);
  // The label exists under weapon, so this also shows that labels are looked up within their
  // category and not across the library.
  EXPECT_EQ(lib.Find("hat", "crossbow"), std::nullopt);

  struct Case {
    const char* text;
    const char* message;
  };
  // These cover a label with an unknown sprite, a label of the wrong type, a category that is not
  // an object, a missing "categories" key and a key too many.
  const Case cases[] = {
      {R"({ "categories": { "weapon": { "axe": "nope" } } })",
       "lib.library.json: category 'weapon': label 'axe': unknown sprite 'nope'"},
      {R"({ "categories": { "weapon": { "axe": 3 } } })", "expected a sprite name or null"},
      {R"({ "categories": { "weapon": ["a"] } })",
       "category 'weapon': expected {label: sprite name}"},
      {R"({ "weapon": {} })", "a sprite library must be"},
      {R"({ "categories": {}, "extra": 1 })", "unknown key \"extra\""},
  };
  for (const Case& c : cases) {
    try {
      engine::SpriteLibrary::Parse(c.text, "lib.library.json", "Lib");
      ADD_FAILURE() << c.text << " loaded";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A library that does not exist is an error, not an empty library in which each lookup would
  // quietly find nothing.
  EXPECT_THROW(engine::SpriteLibrary::Get("AnimTestNoLibrary"), DataError);
}

// Every controller and library the game ships loads (with the game's sprites and types).
TEST_F(AnimationDataTest, ShippedAnimationDataLoads) {
  // The fixture set-up pointed the asset root at the test files, so the root is reset first. The
  // sprites are cleared as well, so that names are looked up among the game's own and not among
  // those loaded from the fixtures.
  engine::Assets::ResetRoots();
  engine::Sprites::Clear();
  // The test lists the folder instead of naming files, so new data is covered without a change
  // here. A file that throws is reported by name, and the loop carries on with the others.
  for (const std::string& name : engine::Assets::List("animations", ".anim.json"))
    EXPECT_NO_THROW(AnimatorController::Get(name)) << name;
  for (const std::string& name : engine::Assets::List("sprite_libraries", ".library.json"))
    EXPECT_NO_THROW(engine::SpriteLibrary::Get(name)) << name;
}

}  // namespace
}  // namespace animtest
