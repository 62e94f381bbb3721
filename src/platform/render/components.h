// What the game sees of rendering: sprite renderers, the orthographic camera, the screen and
// the post-processing volume. Drawing happens in the world's render phase; headless runs
// without a window keep all of these as plain state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/render/sprite.h"
#include "platform/render/tint.h"

namespace engine {

class SortingLayers;

// A component's place in the renderer's lists of what is enabled. A copy (a template
// instance) is a new entry, later in creation order.
class RenderListEntry {
 public:
  RenderListEntry();
  RenderListEntry(const RenderListEntry&);
  RenderListEntry& operator=(const RenderListEntry&) = delete;
  // Increases with every construction (scene files build in file order).
  std::uint64_t CreationOrder() const { return order_; }

 private:
  friend struct RenderLists;
  std::uint64_t order_;
  int slot_ = -1;  // index in its list while enabled
};

class SpriteRenderer : public Component, public Tintable, public SpriteTarget {
 public:
  const Sprite* sprite = nullptr;
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;
  // Draw order: sorting layers in the order of assets/render/sorting_layers.json, then
  // orderInLayer, then creation order.
  std::string sortingLayer = "Default";
  int orderInLayer = 0;

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
  const Sprite* GetSprite() const override { return sprite; }
  void SetSprite(const Sprite* s) override { sprite = s; }

  std::uint64_t CreationOrder() const { return entry_.CreationOrder(); }
  // The index of sortingLayer among `layers`, looked up again only when the name changed.
  int LayerIndex(const SortingLayers& layers) const;
  ~SpriteRenderer() override;

 protected:
  // These keep the renderer's lists; a subclass overriding them must call them.
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct RenderLists;
  RenderListEntry entry_;
  mutable std::uint32_t layersSeen_ = 0;  // the Serial of the layers looked in
  mutable std::string layerSeen_;
  mutable int layerIndex_ = 0;
};

class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the visible height in world units
  Color backgroundColor{0.05f, 0.04f, 0.06f, 1};

  float OrthographicSize() const { return orthographicSize; }
  void SetOrthographicSize(float s) { orthographicSize = s; }
  // Run by the loader once the fields are read: throws on a size that shows nothing.
  void CheckData();
  // The camera tagged "MainCamera", else the first enabled camera; null when none.
  static Camera* Main();
  // World point to picture pixels (origin top-left of the picture, like pointer
  // positions) and back.
  Vec2 WorldToScreen(Vec3 world) const;
  // The world point under a picture pixel, at z 0.
  Vec3 ScreenToWorld(Vec2 screen) const;

  ~Camera() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct RenderLists;
  RenderListEntry entry_;
};

// The size of the picture the game draws into, in pixels: the portrait picture (PictureRect)
// inside the window's drawable area, or 540 x 960 when there is no window.
class Screen {
 public:
  static int Width();
  static int Height();
  static void SetSize(int width, int height);

  // The margins of the picture hidden by notches and rounded corners, in picture pixels;
  // zero on the desktop. The platform backend reports them, the UI keeps clear of them.
  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  static Insets SafeAreaInsets();
  static void SetSafeAreaInsets(Insets insets);
};

struct VignetteSettings {
  bool enabled = false;
  Color color{0, 0, 0, 1};
  float intensity = 0.45f;  // 0..1: how far the dark edge reaches in
  float smoothness = 0.4f;  // 0..1: softness of the edge
};

struct ColorGradingSettings {
  float saturation = 0;  // -100 (grey) .. 100; 0 leaves colours as they are
  float contrast = 0;
  Color tint{1, 1, 1, 1};
};

struct ChromaticAberrationSettings {
  float intensity = 0;  // 0..1; 0 or less shows none
};

struct PostProfile {
  VignetteSettings vignette;
  ColorGradingSettings colorGrading;
  ChromaticAberrationSettings chromaticAberration;
};

// A post-processing volume. Its profile is its own copy (changes last as long as the scene).
// The last enabled volume in the scene drives the final pass.
class PostVolume : public Component {
 public:
  PostProfile profile;
  PostProfile& Profile() { return profile; }

  // The last enabled volume of the current world; null when none.
  static PostVolume* Active();
  ~PostVolume() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct RenderLists;
  RenderListEntry entry_;
};

}  // namespace engine
