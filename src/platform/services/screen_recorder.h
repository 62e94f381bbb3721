// The screen recorder: while recording, it keeps the last seconds of the finished picture (UI
// and post effects included) in a ring buffer of small frames, and stopping hands them over as
// an AnimatedClip.
//
// Rules:
// - frames are taken at framesPerSecond of real time, from the picture the renderer has just
//   drawn, redrawn on the GPU at width x height, so one small picture is read back per frame
//   taken (270 x 480 at 15 a second by default: a quarter of the screen's pixels at a quarter
//   of its rate, smooth enough for a replay, 9.7 MB for 5 s);
// - the frame does not wait for that picture: it travels back while play goes on and is kept
//   when it arrives, a frame or two later; stopping waits for one still on its way, so the
//   clip ends with the last frame taken;
// - nothing is taken while the time scale is 0: a paused game or a tip screen stands still,
//   so it would only push the run's real last seconds out of the clip;
// - the ring holds clipSeconds * framesPerSecond frames, allocated when recording starts, so
//   recording allocates nothing per frame; the oldest frame makes room for the newest;
// - two clips are kept and handed over in turn: stopping puts the frames into one that
//   nobody else holds any more and the ring takes its storage, so after the first recording
//   a death and a restart allocate nothing (a clip still held elsewhere is never reused);
// - a headless run with no picture of its own draws offscreen while a recorder records only
//   when the clip's pictures are wanted (see backend.h); with no renderer in the world the
//   recorder keeps its frames on the same schedule without pixels (a world without a
//   renderer draws nothing), so clip lengths and the bookkeeping stay true;
// - the settings are read when recording starts; bad ones are an error in the log and nothing
//   is recorded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/pixmap.h"
#include "platform/services/animated_clip.h"

namespace engine {

class Renderer;

// Room for a fixed number of frames of palette indices; the oldest is overwritten first.
class FrameRing {
 public:
  // Allocates room for `capacity` frames and forgets what was kept.
  void Reset(int width, int height, int capacity);
  // Where the next frame goes (the oldest one once full); Commit keeps it.
  std::uint8_t* NextSlot();
  void Commit();
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  std::size_t Bytes() const { return storage_.size(); }
  // The kept frames, oldest first; the ring is left empty and holds no memory.
  std::vector<std::uint8_t> TakeInOrder();
  // Puts the kept frames, oldest first, into *frames and takes *frames' old storage as room
  // for the next recording; the ring is left empty.
  void SwapOutInOrder(std::vector<std::uint8_t>* frames);
  // Trades the ring's storage for *other's when that has more room (kept frames are dropped).
  void TakeRoomFrom(std::vector<std::uint8_t>* other);
  std::size_t Room() const { return storage_.capacity(); }

 private:
  std::vector<std::uint8_t> storage_;
  std::size_t frameBytes_ = 0;
  int capacity_ = 0, count_ = 0, next_ = 0;
};

class ScreenRecorder : public Component {
 public:
  float clipSeconds = 5;     // how much of the end of a recording a clip keeps
  int framesPerSecond = 15;  // 1 to 60
  static constexpr int kUsualWidth = 270, kUsualHeight = 480;
  int width = kUsualWidth;  // clip size in pixels (keep the picture's 9:16)
  int height = kUsualHeight;

  // Starts keeping the picture; a recording in progress starts over.
  void StartRecording();
  // Ends the recording and hands over what it kept (possibly no frames); null when it was
  // not recording.
  ClipRef StopRecording();
  bool IsRecording() const { return recording_; }
  // Frames kept so far (one still on its way counted) and the ring's size in bytes.
  int FramesKept() const { return std::min(ring_.Count() + (awaiting_ ? 1 : 0), ring_.Capacity()); }
  std::size_t BufferBytes() const { return ring_.Bytes(); }

  // The largest ring the settings may ask for.
  static constexpr std::size_t kMaxBufferBytes = 64u << 20;

 protected:
  void OnDestroy() override;

 private:
  friend class RecorderService;
  bool WantsPictureNow(double now, float timeScale) const;
  // Without a renderer the frame is kept without pixels.
  void Take(Renderer* renderer, double now);
  // The picture asked for has arrived: it goes into the ring.
  void PictureArrived(Renderer& renderer);
  // Waits for a picture still on its way and keeps it.
  void Settle(Renderer* renderer);
  void Keep(const Pixmap& picture);
  void DropAwaited();

  // Clips handed over, used in turn: one that nobody else holds any more takes the next
  // recording's frames and gives the ring its storage, so a death and a restart take no heap.
  std::shared_ptr<AnimatedClip> spareClips_[2];

  FrameRing ring_;
  bool recording_ = false;
  bool awaiting_ = false;  // a picture asked of the renderer is on its way
  int clipWidth_ = 0, clipHeight_ = 0, clipRate_ = 1;
  double nextFrameAt_ = 0;
  Pixmap scratch_;
  std::shared_ptr<const ClipPalette> palette_;
};

}  // namespace engine
