// Small value types shared by the engine and the game: 2D/3D vectors in world units,
// colours with components 0..1, and angle helpers in degrees about the screen's z axis.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 57.29578f;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrLength() const { return x * x + y * y; }
  // Unit vector, or zero for a (near) zero vector.
  Vec2 Normalized() const {
    float l = Length();
    return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
  }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
};
constexpr Vec2 operator*(float s, Vec2 v) {
  return v * s;
}

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  Vec3 Normalized() const {
    float l = Length();
    return l > 1e-5f ? Vec3{x / l, y / l, z / l} : Vec3{};
  }
  static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
};
constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // From 0xRRGGBBAA.
  static constexpr Color FromRGBA(unsigned v) {
    return {((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f,
            (v & 255) / 255.0f};
  }
  static Color Lerp(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
  }
};

// Rotates v about z by the given degrees (counter-clockwise).
inline Vec2 Rotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;  // most of what is drawn and placed: no trigonometry
  float r = degrees * kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Unit vector of the given angle in degrees.
inline Vec2 DirectionOf(float degrees) {
  return Rotate({1, 0}, degrees);
}

// Angle of v in degrees, atan2(y, x).
inline float AngleOf(Vec2 v) {
  return std::atan2(v.y, v.x) * kRad2Deg;
}

// Signed shortest difference target - current, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// Turns current towards target by at most maxDelta degrees, the shorter way round.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return current + d;
  return current + (d > 0 ? maxDelta : -maxDelta);
}

inline float Lerp(float a, float b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Critically damped smoothing of a value towards a target; velocity is kept by the caller.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt);

}  // namespace engine
