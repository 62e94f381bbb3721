// The clip player: a UI element that plays an AnimatedClip in the Image of its object (one is
// added when missing), so it is laid out, tinted and drawn like any image (preserveAspect keeps
// the clip's shape).
//
// Rules:
// - playing runs on unscaled time at the clip's own rate: a replay keeps its speed whatever the
//   game's time scale;
// - during the start delay the first frame stands still; a looping clip starts over after its
//   last frame, any other stops there and keeps showing it;
// - time runs only while the player is active and enabled, so a clip handed to a hidden screen
//   starts when the screen shows;
// - a clip with no frames, or none, stops the player and leaves the image as it is.
#pragma once

#include "platform/core/component.h"
#include "platform/services/animated_clip.h"

namespace engine {

class Image;
class Sprite;

class ClipPlayer : public Component {
 public:
  ClipPlayer();
  ClipPlayer(const ClipPlayer& other);
  ~ClipPlayer() override;

  void Play(ClipRef clip, float startDelaySeconds, bool loop);
  // Stops where it is; the frame shown stays.
  void Stop();
  bool IsPlaying() const { return playing_; }
  // The frame on show, -1 before any.
  int ShownFrame() const { return shown_; }
  const ClipRef& Clip() const { return clip_; }

 protected:
  void Update() override;

 private:
  void Show(int frame);

  ClipRef clip_;
  float delay_ = 0;
  float elapsed_ = 0;
  bool loop_ = false;
  bool playing_ = false;
  int shown_ = -1;
  // Borrowed from a pool that outlives every renderer, so its texture place is reused.
  Sprite* sprite_ = nullptr;
};

}  // namespace engine
