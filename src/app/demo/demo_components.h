// Small behaviours for the engine's demo scene (assets/scenes/EngineDemo.scene.json).
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/call_list.h"
#include "platform/render/sprite.h"

namespace engine {
class Text;
}

namespace demo {

// Logs what the primary pointer does.
class PointerLogger : public engine::Component {
 protected:
  void Update() override;
};

// Turns its object about z at a constant rate.
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90;

 protected:
  void Update() override;
};

// Logs a heartbeat through a repeating delayed call and a waiting routine.
class Heartbeat : public engine::Component {
 public:
  float intervalSeconds = 1;
  void Beat();

 protected:
  void Start() override;

 private:
  engine::Routine Greet();
  int beats_ = 0;
};

// Gives the Rigidbody2D of its object a velocity and a spin when it starts.
class Launcher : public engine::Component {
 public:
  engine::Vec2 velocity{3, 2};
  float angularVelocity = 0;  // degrees per second

 protected:
  void Start() override;
};

// On a trigger collider's object: logs every entry and runs the calls bound in data.
class TriggerLogger : public engine::Component {
 public:
  engine::CallList onEnter;
  int Entries() const { return entries_; }

 protected:
  void OnTriggerContact(engine::Collider2D& other) override;

 private:
  int entries_ = 0;
};

// Counts the clicks it is told about (bind Count to a button), logs each one and shows the
// count on an optional text.
class ClickCounter : public engine::Component {
 public:
  engine::Ref<engine::Text> display;
  std::string displayFormat = "Clicks: {0}";  // {0} is the count
  void Count();
  int Clicks() const { return clicks_; }

 protected:
  void Start() override;

 private:
  void Show();
  int clicks_ = 0;
};

// Types the text of its object's Text in, character by character, then holds it and starts
// over. The characters still to come are drawn fully transparent, so the line never moves.
// The text must be plain (no markup of its own).
class TextReveal : public engine::Component {
 public:
  float charactersPerSecond = 14;
  float holdSeconds = 2.5f;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Show();
  engine::Ref<engine::Text> target_;
  std::string line_;
  std::vector<std::size_t> cuts_;  // byte offset of every character, and of the end
  float elapsed_ = 0;
  int shown_ = -1;
};

}  // namespace demo
