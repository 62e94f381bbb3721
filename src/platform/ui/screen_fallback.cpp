// The screen size until the renderer's definitions are linked in: weak, so the renderer's own
// Screen replaces all three without a clash.
#include "platform/render/components.h"

namespace engine {
namespace {

int g_width = 540;
int g_height = 960;

}  // namespace

[[gnu::weak]] int Screen::Width() {
  return g_width;
}
[[gnu::weak]] int Screen::Height() {
  return g_height;
}
[[gnu::weak]] void Screen::SetSize(int width, int height) {
  g_width = width;
  g_height = height;
}

}  // namespace engine
