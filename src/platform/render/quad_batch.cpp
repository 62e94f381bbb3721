#include "platform/render/quad_batch.h"

#include <algorithm>
#include <cmath>

#include "platform/render/pixmap.h"

namespace engine {

// Room for a crowded arena's frame, so that a frame busier than any before grows nothing.
QuadBatch::QuadBatch() {
  vertices_.reserve(4 * 4096);
  commands_.reserve(64);
}

std::uint32_t PremultipliedRGBA(Color c) {
  const float a = std::clamp(c.a, 0.0f, 1.0f);
  return PackColor({c.r * a, c.g * a, c.b * a, a});
}

void QuadBatch::Clear() {
  vertices_.clear();
  commands_.clear();
}

void QuadBatch::Add(int page, const Vec2 corners[4], const Vec2 texels[4], std::uint32_t color) {
  if (commands_.empty() || commands_.back().page != page ||
      commands_.back().quadCount >= kMaxQuadsPerCommand) {
    commands_.push_back({page, QuadCount(), 0});
  }
  ++commands_.back().quadCount;

  // The texel-per-pixel rates of the affine map from picture to texels, taken from the
  // quad's edges, summed over both axes like a derivative width.
  const Vec2 e1 = corners[1] - corners[0], e2 = corners[3] - corners[0];
  const Vec2 f1 = texels[1] - texels[0], f2 = texels[3] - texels[0];
  const float det = e1.x * e2.y - e1.y * e2.x;
  float du = 1, dv = 1;
  if (std::fabs(det) > 1e-6f) {
    // [f1 f2] * inverse([e1 e2]); rows give d(texel)/d(x) and d(texel)/d(y).
    const float ix0 = e2.y / det, ix1 = -e2.x / det;  // first row of the inverse
    const float iy0 = -e1.y / det, iy1 = e1.x / det;  // second row
    const float dudx = f1.x * ix0 + f2.x * iy0, dudy = f1.x * ix1 + f2.x * iy1;
    const float dvdx = f1.y * ix0 + f2.y * iy0, dvdy = f1.y * ix1 + f2.y * iy1;
    du = std::fabs(dudx) + std::fabs(dudy);
    dv = std::fabs(dvdx) + std::fabs(dvdy);
  }
  for (int i = 0; i < 4; ++i)
    vertices_.push_back({corners[i].x, corners[i].y, texels[i].x, texels[i].y, color, du, dv});
}

}  // namespace engine
