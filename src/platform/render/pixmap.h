// A CPU-side RGBA picture: sprites, font pages and screenshots.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace engine {

struct Pixmap {
  int width = 0;
  int height = 0;
  // Row-major from the top row; each pixel packed as 0xAABBGGRR (bytes R, G, B, A in memory).
  std::vector<std::uint32_t> pixels;

  Pixmap() = default;
  Pixmap(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
  std::uint32_t& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  bool Empty() const { return width <= 0 || height <= 0; }
};

constexpr std::uint32_t PackRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) |
         (std::uint32_t(a) << 24);
}
std::uint32_t PackColor(Color c);
Color UnpackColor(std::uint32_t rgba);

}  // namespace engine
