// GLSL ES 1.00 sources of the sprite batch, the post pass and the backdrop.
#pragma once

#include <string>

namespace engine::shaders {

// Attribute locations shared by the sources and the renderer.
constexpr unsigned kPosition = 0, kTexel = 1, kColor = 2, kRate = 3;

std::string SpriteVertex();
// With derivatives the texel rate comes from fwidth, else from the kRate attribute.
std::string SpriteFragment(bool derivatives);
std::string PostVertex();
std::string PostFragment();
// The bars beside a picture that does not fill the window: a dim cellar wall of chunky
// bricks, from the fragment's own position.
std::string BackdropFragment();

}  // namespace engine::shaders
