#include "platform/services/clip_player.h"

#include <cmath>
#include <deque>
#include <string>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/render/renderer.h"
#include "platform/services/screen_recorder.h"
#include "platform/ui/ui.h"

namespace engine {
namespace {

// Sprites for players' pictures. They are never freed: a renderer keeps its texture place per
// sprite, so reusing them keeps the texture pages from growing with every game over.
class SpritePool {
 public:
  Sprite* Acquire() {
    for (std::size_t i = 0; i < sprites_.size(); ++i)
      if (!used_[i]) {
        used_[i] = true;
        return &sprites_[i];
      }
    sprites_.emplace_back();
    sprites_.back().name = "clip_player_" + std::to_string(sprites_.size());
    sprites_.back().image.pixels.reserve(static_cast<std::size_t>(ScreenRecorder::kUsualWidth) *
                                         ScreenRecorder::kUsualHeight);
    used_.push_back(true);
    return &sprites_.back();
  }
  void Release(Sprite* s) {
    for (std::size_t i = 0; i < sprites_.size(); ++i)
      if (&sprites_[i] == s) used_[i] = false;
  }

 private:
  std::deque<Sprite> sprites_;
  std::vector<bool> used_;
};

SpritePool& Pool() {
  static SpritePool pool;
  return pool;
}

}  // namespace

// The sprite and room for a picture of the recorder's usual size come with the player, when
// its screen is built, so the first replay after a death takes no heap.
ClipPlayer::ClipPlayer() : sprite_(Pool().Acquire()) {}

ClipPlayer::ClipPlayer(const ClipPlayer& other) : Component(other), sprite_(Pool().Acquire()) {}

ClipPlayer::~ClipPlayer() {
  if (sprite_) Pool().Release(sprite_);
}

void ClipPlayer::Play(ClipRef clip, float startDelaySeconds, bool loop) {
  clip_ = std::move(clip);
  delay_ = std::isfinite(startDelaySeconds) ? std::max(startDelaySeconds, 0.0f) : 0.0f;
  elapsed_ = 0;
  loop_ = loop;
  shown_ = -1;
  playing_ = clip_ && clip_->FrameCount() > 0;
  if (playing_) Show(0);
}

void ClipPlayer::Stop() {
  playing_ = false;
}

void ClipPlayer::Update() {
  if (!playing_) return;
  elapsed_ += Time::UnscaledDeltaTime();
  const int count = clip_->FrameCount();
  const float t = elapsed_ - delay_;
  int frame = t > 0 ? static_cast<int>(std::floor(t * clip_->FramesPerSecond() + 1e-4f)) : 0;
  if (frame >= count) {
    if (loop_) {
      frame %= count;
    } else {
      frame = count - 1;
      playing_ = false;
    }
  }
  if (frame != shown_) Show(frame);
}

void ClipPlayer::Show(int frame) {
  if (!sprite_) sprite_ = Pool().Acquire();
  clip_->ExpandFrame(frame, &sprite_->image);
  shown_ = frame;
  Image* image = GetComponent<Image>();
  if (!image) image = object().AddComponent<Image>();
  image->sprite = sprite_;
  if (World* world = object().GetWorld())
    if (Renderer* renderer = world->FindService<Renderer>()) renderer->SpriteChanged(*sprite_);
}

WB_REGISTER_COMPONENT(ClipPlayer, "ClipPlayer") {
  t.Op("Stop", &ClipPlayer::Stop);
}

}  // namespace engine
