#include "platform/services/screen_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/render/renderer.h"

namespace engine {

// ---------------------------------------------------------------- ring

void FrameRing::Reset(int width, int height, int capacity) {
  frameBytes_ = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0);
  capacity_ = std::max(capacity, 0);
  count_ = next_ = 0;
  const std::size_t bytes = frameBytes_ * static_cast<std::size_t>(capacity_);
  if (storage_.capacity() < bytes || storage_.capacity() > 2 * bytes) {
    storage_.clear();
    storage_.shrink_to_fit();
  }
  storage_.resize(bytes);
}

void FrameRing::SwapOutInOrder(std::vector<std::uint8_t>* frames) {
  // Full: the oldest frame is the one the next frame would overwrite.
  if (count_ == capacity_ && capacity_ > 0)
    std::rotate(storage_.begin(),
                storage_.begin() + static_cast<std::ptrdiff_t>(frameBytes_) * next_,
                storage_.end());
  storage_.resize(frameBytes_ * static_cast<std::size_t>(count_));
  frames->swap(storage_);
  storage_.clear();
  capacity_ = count_ = next_ = 0;
}

void FrameRing::TakeRoomFrom(std::vector<std::uint8_t>* other) {
  if (other->capacity() <= storage_.capacity()) return;
  other->clear();
  other->swap(storage_);
  other->clear();
  capacity_ = count_ = next_ = 0;
}

std::uint8_t* FrameRing::NextSlot() {
  if (capacity_ == 0 || frameBytes_ == 0) return nullptr;
  return storage_.data() + frameBytes_ * static_cast<std::size_t>(next_);
}

void FrameRing::Commit() {
  if (capacity_ == 0) return;
  next_ = (next_ + 1) % capacity_;
  count_ = std::min(count_ + 1, capacity_);
}

std::vector<std::uint8_t> FrameRing::TakeInOrder() {
  std::vector<std::uint8_t> frames;
  SwapOutInOrder(&frames);  // the ring takes the empty vector's storage: none
  return frames;
}

// ---------------------------------------------------------------- the world's recorders

// Hands the finished picture to the recorders of a world that are recording.
class RecorderService : public Service, public PictureReader {
 public:
  // Room for the recorders a scene has and those a restart makes, before play.
  RecorderService() { recorders_.reserve(4); }
  void Add(ScreenRecorder* r) {
    for (const Ref<ScreenRecorder>& have : recorders_)
      if (have.get() == r) return;
    recorders_.push_back(Ref<ScreenRecorder>(r));
  }

  bool WantsPictures() const override {
    for (const Ref<ScreenRecorder>& r : recorders_)
      if (r && r->IsRecording()) return true;
    return false;
  }
  bool WantsPictureNow() const override {
    const World* world = World::Current();
    if (!world) return false;
    for (const Ref<ScreenRecorder>& r : recorders_)
      if (r && r->WantsPictureNow(world->time().realTime, world->time().timeScale)) return true;
    return false;
  }
  // With no renderer in the world and none to come (a headless run that wants no pictures),
  // the frames are kept all the same, without pixels, so that clips are as long as with them.
  void Render() override {
    const World* world = World::Current();
    if (!world || world->FindService<Renderer>() || world->FindService<RendererOnDemand>()) return;
    std::erase_if(recorders_, [](const Ref<ScreenRecorder>& r) { return !r; });
    const double now = world->time().realTime;
    for (const Ref<ScreenRecorder>& r : recorders_)
      if (r->WantsPictureNow(now, world->time().timeScale)) r->Take(nullptr, now);
  }
  void PictureArrived(Renderer& renderer) override {
    for (const Ref<ScreenRecorder>& r : recorders_)
      if (r) r->PictureArrived(renderer);
  }
  void PictureDrawn(Renderer& renderer) override {
    std::erase_if(recorders_, [](const Ref<ScreenRecorder>& r) { return !r; });
    const World* world = World::Current();
    if (!world) return;
    const double now = world->time().realTime;
    for (const Ref<ScreenRecorder>& r : recorders_)
      if (r->WantsPictureNow(now, world->time().timeScale)) r->Take(&renderer, now);
  }

 private:
  std::vector<Ref<ScreenRecorder>> recorders_;
};

// ---------------------------------------------------------------- recorder

void ScreenRecorder::StartRecording() {
  DropAwaited();  // a picture of the recording before
  recording_ = false;
  auto fail = [this](std::string_view problem) {
    ring_.Reset(0, 0, 0);
    Log::Error(
        Format("Screen recorder on '{0}': {1}; nothing is recorded", object().Path(), problem));
  };
  if (!(clipSeconds > 0) || !std::isfinite(clipSeconds))
    return fail(Format("clipSeconds must be above 0, not {0}", clipSeconds));
  if (framesPerSecond < 1 || framesPerSecond > 60)
    return fail(Format("framesPerSecond must be 1 to 60, not {0}", framesPerSecond));
  if (width < 8 || height < 8 || width > 2048 || height > 2048)
    return fail(
        Format("the clip size must be 8 to 2048 pixels a side, not {0} x {1}", width, height));
  const double frames = std::ceil(static_cast<double>(clipSeconds) * framesPerSecond - 1e-6);
  const double bytes = frames * width * height;
  if (bytes > static_cast<double>(kMaxBufferBytes))
    return fail(Format(
        "{0} s at {1} frames a second and {2} x {3} would need {4} MB, more than {5}", clipSeconds,
        framesPerSecond, width, height, static_cast<long long>(std::ceil(bytes / (1 << 20))),
        static_cast<long long>(kMaxBufferBytes >> 20)));

  World* world = object().GetWorld();
  if (!world) return;
  if (!palette_) palette_ = ClipPalette::Game();
  // Pictures to come: the nearest-colour table is made meanwhile, off the frame.
  if (world->FindService<Renderer>() || world->FindService<RendererOnDemand>())
    palette_->PrepareTable();
  const std::size_t frameBytes = static_cast<std::size_t>(width) * height;
  const std::size_t ringBytes = frameBytes * static_cast<std::size_t>(frames);
  if (ring_.Room() < ringBytes)
    for (auto& spare : spareClips_)
      if (spare && spare.use_count() == 1 && spare->indices_.capacity() >= ringBytes) {
        ring_.TakeRoomFrom(&spare->indices_);
        spare->frameCount_ = 0;
        break;
      }
  if (!spareClips_[0]) {
    // Made with the first recording, before play, with room for a second ring.
    for (auto& spare : spareClips_)
      spare = std::make_shared<AnimatedClip>(width, height, framesPerSecond,
                                             std::vector<std::uint8_t>(), palette_);
    spareClips_[1]->indices_.reserve(ringBytes);
  }
  clipWidth_ = width;
  clipHeight_ = height;
  clipRate_ = framesPerSecond;
  ring_.Reset(width, height, static_cast<int>(frames));
  nextFrameAt_ = world->time().realTime;
  recording_ = true;
  world->GetService<RecorderService>().Add(this);
}

ClipRef ScreenRecorder::StopRecording() {
  if (!recording_) return nullptr;
  World* world = object().GetWorld();
  Settle(world ? world->FindService<Renderer>() : nullptr);
  recording_ = false;
  // A spare nobody holds takes the frames; the one with the most room, which the ring takes
  // in exchange for the next recording.
  std::shared_ptr<AnimatedClip>* free = nullptr;
  for (auto& spare : spareClips_)
    if (spare && spare.use_count() == 1 &&
        (!free || spare->indices_.capacity() > (*free)->indices_.capacity()))
      free = &spare;
  if (!free)
    return std::make_shared<const AnimatedClip>(clipWidth_, clipHeight_, clipRate_,
                                                ring_.TakeInOrder(), palette_);
  AnimatedClip& clip = **free;
  clip.width_ = clipWidth_;
  clip.height_ = clipHeight_;
  clip.framesPerSecond_ = clipRate_;
  clip.palette_ = palette_;
  ring_.SwapOutInOrder(&clip.indices_);
  clip.frameCount_ = static_cast<int>(
      clip.indices_.size() / std::max<std::size_t>(1, std::size_t(clipWidth_) * clipHeight_));
  return *free;
}

void ScreenRecorder::OnDestroy() {
  DropAwaited();
  recording_ = false;
  ring_.Reset(0, 0, 0);
}

bool ScreenRecorder::WantsPictureNow(double now, float timeScale) const {
  return recording_ && timeScale > 0 && now + kTimeEpsilon >= nextFrameAt_;
}

void ScreenRecorder::Take(Renderer* renderer, double now) {
  const double interval = 1.0 / clipRate_;
  // Keep to the rate's grid; after a stall (or a pause) pick it up from now.
  nextFrameAt_ += interval;
  if (nextFrameAt_ + kTimeEpsilon < now) nextFrameAt_ = now + interval;
  Settle(renderer);  // the frames keep their order
  if (!ring_.NextSlot()) return;
  if (!renderer) {  // a frame without pixels: whatever the slot held stays
    ring_.Commit();
    return;
  }
  if (renderer->BeginScaledRead(clipWidth_, clipHeight_, this)) {
    awaiting_ = true;
    return;
  }
  // Another reader's picture is on its way: this one is read at once.
  if (renderer->ReadScaledPicture(clipWidth_, clipHeight_, &scratch_)) Keep(scratch_);
}

void ScreenRecorder::PictureArrived(Renderer& renderer) {
  if (awaiting_ && renderer.TakeScaledRead(this, &scratch_)) {
    awaiting_ = false;
    if (recording_) Keep(scratch_);
  }
}

void ScreenRecorder::Settle(Renderer* renderer) {
  if (!awaiting_) return;
  awaiting_ = false;
  if (renderer && renderer->FinishScaledRead(this, &scratch_) && recording_) Keep(scratch_);
}

void ScreenRecorder::DropAwaited() {
  if (!awaiting_) return;
  awaiting_ = false;
  if (World* world = object().GetWorld())
    if (Renderer* renderer = world->FindService<Renderer>()) renderer->DropScaledRead(this);
}

void ScreenRecorder::Keep(const Pixmap& picture) {
  std::uint8_t* slot = ring_.NextSlot();
  if (!slot || picture.width != clipWidth_ || picture.height != clipHeight_) return;
  const std::uint8_t* table = palette_->Table();
  const std::uint32_t* src = picture.pixels.data();
  const std::size_t n = picture.pixels.size();
  for (std::size_t i = 0; i < n; ++i) slot[i] = table[ClipPalette::Key(src[i])];
  ring_.Commit();
}

WB_REGISTER_COMPONENT(ScreenRecorder, "ScreenRecorder") {
  t.WB_FIELD(clipSeconds)
      .WB_FIELD(framesPerSecond)
      .WB_FIELD(width)
      .WB_FIELD(height)
      .Op("StartRecording", &ScreenRecorder::StartRecording)
      .Op("StopRecording", &ScreenRecorder::StopRecording);
}

}  // namespace engine
