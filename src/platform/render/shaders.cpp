/*
 * Returns GLSL source as text; nothing is compiled here. The sprite pair draws tinted quads from a
 * texture page, the post pair redraws a finished scene with colour effects, and the backdrop
 * paints bricks from the fragment's position alone. A vertex and a fragment source that are linked
 * together must declare the same varyings, so a change to one has to be made in the other.
 */
#include "platform/render/shaders.h"

namespace engine::shaders {
namespace {

// GLSL ES gives floats in a fragment shader no default precision, so each fragment source here
// needs this block.
constexpr const char* kFragmentPrecision = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
)";

}  // namespace

// Pixel (0, 0) lands on clip (-1, 1), the top-left corner, so u_pixelToClip needs a negative y for
// pixels counted downwards: with (2/800, -2/600), pixel (400, 300) becomes (0, 0).
std::string SpriteVertex() {
  return R"(
attribute vec2 a_position;
attribute vec2 a_texel;
attribute vec4 a_color;
attribute vec2 a_rate;
uniform vec2 u_pixelToClip;
varying vec2 v_texel;
varying vec4 v_color;
varying vec2 v_rate;
void main() {
  gl_Position = vec4(a_position * u_pixelToClip + vec2(-1.0, 1.0), 0.0, 1.0);
  v_texel = a_texel;
  v_color = a_color;
  v_rate = a_rate;
}
)";
}

// Moves the sample point and leaves the blend to the page's linear filter. At four pixels a texel
// the rate is 0.25: v_texel 10.6 gives f = 0 and samples 10.5, the texel's centre; 10.9 gives f =
// 0.1 and samples 10.6, a tenth of the next texel.
std::string SpriteFragment(bool derivatives) {
  std::string s;
  // An #extension line must come before any other GLSL statement, hence ahead of the precision
  // block.
  if (derivatives)
    s += "#extension GL_OES_standard_derivatives : enable\n#define WB_DERIVATIVES 1\n";
  s += kFragmentPrecision;
  // Sharp bilinear: nearest inside a texel, a linear blend one screen pixel wide at its
  // edges, so pixel art stays crisp at any scale and does not shimmer when it turns.
  s += R"(
uniform sampler2D u_page;
uniform vec2 u_pageTexel;
#ifndef WB_DERIVATIVES
uniform float u_rateScale;  // picture pixels a fragment covers
#endif
varying vec2 v_texel;
varying vec4 v_color;
varying vec2 v_rate;
void main() {
#ifdef WB_DERIVATIVES
  vec2 rate = fwidth(v_texel);
#else
  vec2 rate = v_rate * u_rateScale;
#endif
  vec2 p = v_texel - 0.5;
  vec2 base = floor(p);
  vec2 f = clamp((p - base - 0.5) / max(rate, vec2(0.001)) + 0.5, 0.0, 1.0);
  gl_FragColor = texture2D(u_page, (base + 0.5 + f) * u_pageTexel) * v_color;
}
)";
  return s;
}

std::string PostVertex() {
  return R"(
attribute vec2 a_position;
varying vec2 v_uv;
void main() {
  gl_Position = vec4(a_position, 0.0, 1.0);
  v_uv = a_position * 0.5 + 0.5;
}
)";
}

// The vignette comes last, over a clamped colour, so tint and contrast do not alter its own
// colour. Its range needs x below y, as smoothstep is undefined otherwise.
std::string PostFragment() {
  std::string s = kFragmentPrecision;
  s += R"(
uniform sampler2D u_scene;
uniform float u_aberration;
uniform float u_saturation;
uniform float u_contrast;
uniform vec3 u_tint;
uniform vec4 u_vignetteColor;
uniform vec2 u_vignetteRange;
varying vec2 v_uv;
void main() {
  vec2 d = v_uv - 0.5;
  vec3 c;
  if (u_aberration > 0.0) {
    vec2 offset = d * u_aberration;
    c.r = texture2D(u_scene, v_uv - offset).r;
    c.g = texture2D(u_scene, v_uv).g;
    c.b = texture2D(u_scene, v_uv + offset).b;
  } else {
    c = texture2D(u_scene, v_uv).rgb;
  }
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(luma), c, u_saturation);
  c = (c - 0.5) * u_contrast + 0.5;
  c = clamp(c * u_tint, 0.0, 1.0);
  // 0 at the centre, 1 in the corners.
  float e = length(d) * 1.41421356;
  float v = smoothstep(u_vignetteRange.x, u_vignetteRange.y, e) * u_vignetteColor.a;
  gl_FragColor = vec4(mix(c, u_vignetteColor.rgb, v), 1.0);
}
)";
  return s;
}

// The shade takes five steps from 0 to 1: column 1 of row 2 gives 13 mod 5 = 3, so 0.75 and a
// brightness of 1.075. Bars drawn separately still line up, since the pattern hangs on
// gl_FragCoord.
std::string BackdropFragment() {
  std::string s = kFragmentPrecision;
  s += R"(
uniform vec3 u_mortar;
uniform vec3 u_brick;
uniform float u_pixel;
void main() {
  // In art pixels: bricks of 16 x 8 with a line of mortar, every other row shifted by half.
  vec2 p = floor(gl_FragCoord.xy / u_pixel);
  float row = floor(p.y / 8.0);
  float x = p.x + mod(row, 2.0) * 8.0;
  float col = floor(x / 16.0);
  vec2 at = vec2(mod(x, 16.0), mod(p.y, 8.0));
  float shade = mod(col * 7.0 + row * 3.0, 5.0) / 4.0;
  vec3 c = u_brick * (0.85 + 0.3 * shade);
  if (at.x < 1.0 || at.y < 1.0) {
    c = u_mortar;
  } else if (at.y > 6.0) {
    c *= 1.2;  // light from above
  } else if (at.x > 14.0) {
    c *= 0.85;
  }
  gl_FragColor = vec4(c, 1.0);
}
)";
  return s;
}

}  // namespace engine::shaders
