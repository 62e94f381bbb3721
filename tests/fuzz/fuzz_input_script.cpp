// Input scripts (--input): any text parses into frame-ordered events or fails with a message
// naming the line.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<engine::ScriptEvent> events;
  std::string error;
  if (!engine::ParseInputScript(text, "fuzz.txt", &events, &error)) {
    // Here rfind with position 0 tests for a prefix, without searching the rest of the message.
    fuzz::Require(error.rfind("fuzz.txt:", 0) == 0, "an error names the file and the line");
    return 0;
  }
  // Starting at 1 makes the first event's check also refuse frame 0 and negative frames. Equal
  // frames are allowed.
  long long last = 1;
  for (const engine::ScriptEvent& ev : events) {
    fuzz::Require(ev.frame >= last, "events are in frame order, from frame 1");
    // Comparing the two conditions catches both a click without a path and a path on another kind
    // of event.
    fuzz::Require((ev.kind == engine::ScriptEvent::Kind::Click) == !ev.path.empty(),
                  "clicks, and only clicks, have a path");
    last = ev.frame;
  }
  return 0;
}
