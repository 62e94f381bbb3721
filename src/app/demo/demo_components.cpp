/*
 * Small behaviours that each exercise one part of the engine and mostly show their work in the
 * log: pointer input, frame time, delayed calls and routines, physics, triggers, buttons and text.
 * They do not call one another; what links them is data, through the fields and operations
 * registered at the end. Each keeps its own state, set up in Start where it needs any.
 */
#include "app/demo/demo_components.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/ui/ui.h"

namespace demo {
void PointerLogger::Update() {
  if (engine::Input::PointerPressed())
    engine::Log::Info(engine::Format("Pointer pressed at frame {0}", engine::Time::FrameCount()));
  if (engine::Input::PointerReleased())
    engine::Log::Info(engine::Format("Pointer released at frame {0}", engine::Time::FrameCount()));
}

// Scaling by the frame time keeps the speed independent of the frame rate: at 90 degrees per
// second a frame of 0.02 s turns 1.8 degrees.
void Spinner::Update() {
  transform().SetRotation(transform().Rotation() + degreesPerSecond * engine::Time::DeltaTime());
}

void Heartbeat::Start() {
  InvokeRepeating("Beat", intervalSeconds, intervalSeconds, [this] { Beat(); });
  StartRoutine(Greet());
}

void Heartbeat::Beat() {
  ++beats_;
  engine::Log::Info(engine::Format("Heartbeat {0} at {1} s", beats_,
                                   static_cast<float>(engine::Time::ScaledTime())));
}

// Suspends at the wait, so the greeting comes half a second later while the beats run on their
// own.
engine::Routine Heartbeat::Greet() {
  co_await engine::WaitSeconds{0.5f};
  engine::Log::Info(engine::Format("Demo scene '{0}' is running", object().Name()));
}

// ---------------------------------------------------------------- physics

void Launcher::Start() {
  auto* body = GetComponent<engine::Rigidbody2D>();
  if (!body) {
    engine::Log::Warning(
        engine::Format("Launcher on '{0}' has no Rigidbody2D to launch", object().Path()));
    return;
  }
  body->SetVelocity(velocity);
  body->SetAngularVelocity(angularVelocity);
}

void TriggerLogger::OnTriggerContact(engine::Collider2D& other) {
  // Counted before the bound calls run, so a call that reads Entries() sees this entry included.
  ++entries_;
  engine::Log::Info(engine::Format("Trigger entered by {0}", other.object().Name()));
  onEnter.Invoke();
}

// ---------------------------------------------------------------- interface

void ClickCounter::Start() {
  Show();
}

void ClickCounter::Count() {
  ++clicks_;
  engine::Log::Info(engine::Format("Button clicked ({0})", clicks_));
  Show();
}

void ClickCounter::Show() {
  // The display is optional; without one the clicks are still counted and logged.
  if (engine::Text* t = display.get()) t->SetText(engine::Format(displayFormat, clicks_));
}

void TextReveal::Start() {
  engine::Text* text = GetComponent<engine::Text>();
  target_ = text;
  if (!text) {
    engine::Log::Warning(
        engine::Format("TextReveal on '{0}' has no Text to reveal", object().Path()));
    return;
  }
  line_ = text->GetText();
  // Steps fall between UTF-8 characters, never inside one.
  for (std::size_t i = 0; i < line_.size(); ++i)
    if ((static_cast<unsigned char>(line_[i]) & 0xC0) != 0x80) cuts_.push_back(i);
  // The end offset makes the list one longer than the character count. A one-byte letter followed
  // by a two-byte one gives 0, 1 and 3.
  cuts_.push_back(line_.size());
  Show();
}

void TextReveal::Update() {
  // Also keeps cuts_.size() - 1 below from wrapping round when Start found no Text and left the
  // list empty.
  if (!target_ || line_.empty() || charactersPerSecond <= 0) return;
  elapsed_ += engine::Time::DeltaTime();
  // Typing time plus hold: 28 characters at 14 per second with a hold of 2.5 s make a cycle of 4.5
  // s.
  const float cycle =
      static_cast<float>(cuts_.size() - 1) / charactersPerSecond + std::max(holdSeconds, 0.0f);
  if (elapsed_ >= cycle) elapsed_ = 0;
  Show();
}

void TextReveal::Show() {
  const int characters = static_cast<int>(cuts_.size()) - 1;
  // At 14 per second, 0.5 s shows 7 characters; the minimum holds the full count during the pause.
  // A speed of zero or less shows the whole line at once.
  const int shown = charactersPerSecond > 0
                        ? std::min(static_cast<int>(elapsed_ * charactersPerSecond), characters)
                        : characters;
  engine::Text* text = target_.get();
  // Sets the text only when the count changes; shown_ starts at -1 so that even a count of 0 is
  // drawn the first time.
  if (!text || shown == shown_) return;
  shown_ = shown;
  if (shown == characters) {
    text->SetText(line_);
    return;
  }
  const std::size_t cut = cuts_[static_cast<std::size_t>(shown)];
  text->SetText(line_.substr(0, cut) + "<color=#00000000>" + line_.substr(cut) + "</color>");
}

WB_REGISTER_COMPONENT(PointerLogger, "PointerLogger") {}
WB_REGISTER_COMPONENT(Spinner, "Spinner") {
  t.WB_FIELD(degreesPerSecond);
}
WB_REGISTER_COMPONENT(Heartbeat, "Heartbeat") {
  t.WB_FIELD(intervalSeconds).Op("Beat", &Heartbeat::Beat);
}
WB_REGISTER_COMPONENT(Launcher, "Launcher") {
  t.WB_FIELD(velocity).WB_FIELD(angularVelocity);
}
WB_REGISTER_COMPONENT(TriggerLogger, "TriggerLogger") {
  t.WB_FIELD(onEnter);
}
WB_REGISTER_COMPONENT(ClickCounter, "ClickCounter") {
  t.WB_FIELD(display).WB_FIELD(displayFormat).Op("Count", &ClickCounter::Count);
}
WB_REGISTER_COMPONENT(TextReveal, "TextReveal") {
  t.WB_FIELD(charactersPerSecond).WB_FIELD(holdSeconds);
}

}  // namespace demo
