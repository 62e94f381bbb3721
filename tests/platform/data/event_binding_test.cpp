/*
 * Loads scenes whose JSON ties events to operations on other objects, raises the events and checks
 * which calls arrive. The registrations supply the field and operation names that the JSON uses,
 * Load turns the text into objects in the world, and EvtReceiver notes each call in g_calls with
 * its object's name. That global list is shared by the tests, so SetUp empties it before each one.
 */
#include "platform/data/event_binding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/data/loader.h"
#include "test_support.h"

namespace {

using testing_support::FixtureAssets;
using testing_support::LogCapture;

std::vector<std::string> g_calls;

// A named subclass of Event, to show that a field of such a type can be bound like a plain Event.
class EvtDerivedEvent : public engine::Event<engine::Component*> {};

class EvtSource : public engine::Component {
 public:
  engine::Event<> onFired;
  engine::Event<int> onCounted;
  EvtDerivedEvent onDerived;
};

class EvtReceiver : public engine::Component {
 public:
  // The object's name in front tells which target was reached, which matters when several carry
  // the same component.
  void Note(std::string what) { g_calls.push_back(object().Name() + ":" + what); }
  void Ping() { g_calls.push_back(object().Name() + ":ping"); }
};

WB_REGISTER_COMPONENT(EvtSource, "EvtSource") {
  t.WB_FIELD(onFired).WB_FIELD(onCounted).WB_FIELD(onDerived);
}
WB_REGISTER_COMPONENT(EvtReceiver, "EvtReceiver") {
  t.Op("Note", &EvtReceiver::Note).Op("Ping", &EvtReceiver::Ping);
}

class EventBindingTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Builds a scene from text into the world; false with *error on bad data.
  bool Load(const std::string& text, std::string* error = nullptr) {
    std::string path = dir_ + "/Events.scene.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(path) << text;
    engine::ObjectTree tree;
    std::string e;
    if (!engine::LoadSceneFile(path, &tree, &e)) {
      if (error) *error = e;
      return false;
    }
    // Reached only after a successful load, so bad data leaves the world as it was.
    world.Adopt(std::move(tree));
    return true;
  }
  // The path must name an existing object: the result of FindByPath is used without a null check.
  EvtSource* Source(const char* path) { return world.FindByPath(path)->GetComponent<EvtSource>(); }

  // Declared before the world, so the assets are set up first and outlive it.
  FixtureAssets assets;
  engine::World world;
  std::string dir_ = testing_support::MakeTempDir();
};

TEST_F(EventBindingTest, BoundCallsRunInOrderBeforeTheCodeListenersOnEveryRaise) {
  // Source names A and B before they appear in the file, so targets can only be resolved once all
  // objects are read. onCounted also shows that a single call may stand without a list.
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Source", "components": [{"type": "EvtSource",
      "onFired": [{"target": "A", "call": "Note", "args": ["first"]}, {"target": "B", "call": "Ping"}],
      "onCounted": {"target": "A", "call": "Ping"},
      "onDerived": [{"target": "B", "call": "Note", "args": ["derived"]}]}]},
    {"name": "A", "components": [{"type": "EvtReceiver"}]},
    {"name": "B", "components": [{"type": "EvtReceiver"}]}]})"));
  EvtSource* s = Source("Source");
  s->onFired.Add([] { g_calls.push_back("code"); });
  s->onFired.Raise();
  s->onFired.Raise();
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"A:first", "B:ping", "code", "A:first", "B:ping", "code"}));
  g_calls.clear();
  s->onCounted.Raise(5);  // the event's argument is not passed on
  s->onDerived.Raise(s);
  // Note receives "derived" from the scene's args, not the component passed to Raise.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A:ping", "B:derived"}));
}

TEST_F(EventBindingTest, EmptyOrNullBindsNothing) {
  ASSERT_TRUE(Load(R"({"objects": [{"name": "Source", "components": [{"type": "EvtSource",
      "onFired": [], "onCounted": null}]}]})"));
  EvtSource* s = Source("Source");
  EXPECT_EQ(s->onFired.Binding(), nullptr);
  EXPECT_EQ(s->onCounted.Binding(), nullptr);
  // Raising an event with neither bindings nor listeners is allowed and does nothing.
  s->onFired.Raise();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventBindingTest, TemplateCopiesKeepTheirCallsAimedAtTheirOwnParts) {
  const engine::Template& t = engine::Templates::Get("EvtPair");
  engine::Object* a = engine::Instantiate(t);
  engine::Object* b = engine::Instantiate(t);
  // Both copies start with a child of the same name, so renaming them is what lets the log tell
  // the targets apart.
  a->transform.Find("Target")->object().SetName("TargetA");
  b->transform.Find("Target")->object().SetName("TargetB");
  // Raised in the opposite order to their creation, so a call still aimed at the other copy's
  // child would show up as a wrong name.
  b->GetComponent<EvtSource>()->onFired.Raise();
  a->GetComponent<EvtSource>()->onFired.Raise();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"TargetB:pair", "TargetA:pair"}));
}

TEST_F(EventBindingTest, AGoneTargetIsAnErrorInTheLogNotACrash) {
  LogCapture log;
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Source", "components": [{"type": "EvtSource", "onFired": [{"target": "A", "call": "Ping"}]}]},
    {"name": "A", "components": [{"type": "EvtReceiver"}]}]})"));
  world.Destroy(world.FindByPath("A"));
  // Destroy only marks the target; the frame has to end before the binding finds it gone.
  world.RunFrame(1.0f / 60);
  Source("Source")->onFired.Raise();
  EXPECT_TRUE(log.Has("[error] Bound call Ping: its target is gone")) << log.Joined();
}

TEST_F(EventBindingTest, BadBindingsGiveTheErrorsOfAButtonsCalls) {
  struct Case {
    const char* name;
    // The JSON value placed in onCounted. Each one is valid JSON, so the failure comes from what
    // it says and not from parsing.
    const char* binding;
    const char* expected;
  } cases[] = {
      {"no such object", R"({"target": "Nowhere", "call": "Ping"})", "no object at path 'Nowhere'"},
      {"no such operation", R"({"target": "A", "call": "Explode"})",
       "no component of 'A' has an operation Explode taking 0 arguments"},
      {"wrong argument count", R"({"target": "A", "call": "Note"})",
       "operation Note taking 0 arguments"},
      {"not a call", R"(["A"])", "a call needs \"target\""},
      {"unknown key", R"({"target": "A", "call": "Ping", "when": 1})", "unknown key \"when\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // A exists and has an EvtReceiver in every case, which leaves the binding as the only thing
    // wrong.
    EXPECT_FALSE(Load(std::string(R"({"objects": [{"name": "Source", "components": [{"type":
        "EvtSource", "onCounted": )") +
                          c.binding +
                          R"(}]}, {"name": "A", "components": [{"type": "EvtReceiver"}]}]})",
                      &error));
    // The message must name the field as well as the cause, so that the faulty entry can be found
    // in a large scene.
    EXPECT_NE(error.find("field 'onCounted'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
