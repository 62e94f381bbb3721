#include "app/demo/demo_components.h"

#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"

namespace demo {

void PointerLogger::Update() {
  if (engine::Input::PointerPressed())
    engine::Log::Info(engine::Format("Pointer pressed at frame {0}", engine::Time::FrameCount()));
  if (engine::Input::PointerReleased())
    engine::Log::Info(engine::Format("Pointer released at frame {0}", engine::Time::FrameCount()));
}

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

engine::Routine Heartbeat::Greet() {
  co_await engine::WaitSeconds{0.5f};
  engine::Log::Info(engine::Format("Demo scene '{0}' is running", object().Name()));
}

WB_REGISTER_COMPONENT(PointerLogger, "PointerLogger") {}
WB_REGISTER_COMPONENT(Spinner, "Spinner") { t.Field("degreesPerSecond", &Spinner::degreesPerSecond); }
WB_REGISTER_COMPONENT(Heartbeat, "Heartbeat") {
  t.Field("intervalSeconds", &Heartbeat::intervalSeconds).Op("Beat", &Heartbeat::Beat);
}

}  // namespace demo
