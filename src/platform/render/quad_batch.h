// The frame's quads as vertices in picture pixels, cut into draw commands: a new command
// only when the texture page changes (or a command reaches the 16-bit index limit).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace engine {

struct QuadVertex {
  float x, y;           // picture pixels, origin top-left
  float u, v;           // texels of the page
  std::uint32_t color;  // premultiplied RGBA bytes
  float du, dv;         // texels per picture pixel along u and v (where derivatives are missing)
};

struct DrawCommand {
  int page = 0;
  int firstQuad = 0;
  int quadCount = 0;
};

class QuadBatch {
 public:
  // 65536 vertices of 16-bit indices.
  static constexpr int kMaxQuadsPerCommand = 16384;

  QuadBatch();

  void Clear();
  // Corners and texels in the order top-left, top-right, bottom-right, bottom-left.
  void Add(int page, const Vec2 corners[4], const Vec2 texels[4], std::uint32_t color);
  // The page of the last quad, or -1 when empty.
  int CurrentPage() const { return commands_.empty() ? -1 : commands_.back().page; }

  const std::vector<QuadVertex>& Vertices() const { return vertices_; }
  const std::vector<DrawCommand>& Commands() const { return commands_; }
  int QuadCount() const { return static_cast<int>(vertices_.size() / 4); }

 private:
  std::vector<QuadVertex> vertices_;
  std::vector<DrawCommand> commands_;
};

// Premultiplied RGBA bytes of a colour.
std::uint32_t PremultipliedRGBA(Color c);

}  // namespace engine
