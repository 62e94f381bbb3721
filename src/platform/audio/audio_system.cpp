#include "platform/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/audio.h"
#include "platform/core/app_focus.h"
#include "platform/core/log.h"

namespace engine {
namespace {

bool g_deviceAllowed = false;
bool g_openAfterFirstFrame = false;
bool g_warnedSilent = false;
// Where clips are made on the main thread (a browser), the part of each frame given to them:
// more while a source waits to play one (the gameplay music then takes some 25 frames on a
// desktop, and the first frame does not wait for it), less for those made ahead of their
// first play, so that a slow phone's frames keep their time. A page that makes them in its
// idle time sets the first to 0 (SetClipWorkPerFrame), which ends the second too.
double g_clipWorkMs = 5;
constexpr double kClipWorkAheadMs = 1.5;

void FillFromMixer(void* mixer, Uint8* stream, int bytes) {
  // SDL counts bytes and Mix counts frames: in stereo a frame is 8 bytes, so 8192 bytes are 1024
  // frames.
  static_cast<Mixer*>(mixer)->Mix(reinterpret_cast<float*>(stream),
                                  bytes / static_cast<int>(sizeof(float) * Mixer::kChannels));
}

}  // namespace

void AudioSystem::SetClipWorkPerFrame(double milliseconds) {
  g_clipWorkMs = milliseconds > 0 ? milliseconds : 0;
}

void AudioSystem::SetDeviceAllowed(bool allowed) {
  g_deviceAllowed = allowed;
}
bool AudioSystem::DeviceAllowed() {
  return g_deviceAllowed;
}
void AudioSystem::SetOpenAfterFirstFrame(bool later) {
  g_openAfterFirstFrame = later;
}

AudioSystem* AudioSystem::Of(World* world) {
  return world ? &world->GetService<AudioSystem>() : nullptr;
}

AudioSystem::AudioSystem() {
  paused_ = !AppFocus::InFocus();
  focusListener_ = AppFocus::Changed().Add([this](bool inFocus) { SetPaused(!inFocus); });
  if (g_deviceAllowed && g_openAfterFirstFrame) {
    opening_ = true;
  } else if (g_deviceAllowed) {
    OpenHere();
  } else if (!g_warnedSilent) {
    // Once per process: tests make many worlds.
    g_warnedSilent = true;
    Log::Warning("Audio: no sound device in this run; sound plays silently");
  }
}

std::uint32_t AudioSystem::OpenDevice(std::string* warning) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *warning = Format("Audio: no sound device ({0}); the game goes on silent", SDL_GetError());
    return 0;
  }
  SDL_AudioSpec want{};
  want.freq = Mixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = 1024;  // about 21 ms
  want.callback = &FillFromMixer;
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants. The device starts
  // paused; UseDevice sets it going.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    *warning = Format("Audio: the sound device did not open ({0}); the game goes on silent",
                      SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return device;
}

void AudioSystem::UseDevice(std::uint32_t device, const std::string& warning) {
  if (device == 0) {
    Log::Warning(warning);
    return;
  }
  device_ = device;
  subsystemStarted_ = true;
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
}

void AudioSystem::StartOpening() {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  // The opener writes only openedDevice_ and openWarning_, which the main thread reads after
  // it has seen opened_.
  opener_ = SDL_CreateThread(
      [](void* self) {
        auto* audio = static_cast<AudioSystem*>(self);
        audio->openedDevice_ = audio->OpenDevice(&audio->openWarning_);
        audio->opened_.store(true, std::memory_order_release);
        return 0;
      },
      "audio-open", this);
  if (opener_) return;
#endif
  // No threads here, or none would start: at once, then.
  opening_ = false;
  OpenHere();
}

void AudioSystem::OpenHere() {
  std::string warning;
  const std::uint32_t device = OpenDevice(&warning);
  UseDevice(device, warning);
}

void AudioSystem::FinishOpening() {
  if (!opener_ || !opened_.load(std::memory_order_acquire)) return;
  SDL_WaitThread(static_cast<SDL_Thread*>(std::exchange(opener_, nullptr)), nullptr);
  opening_ = false;
  UseDevice(openedDevice_, openWarning_);
}

void AudioSystem::SetPaused(bool paused) {
  paused_ = paused;
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

AudioSystem::~AudioSystem() {
  AppFocus::Changed().Remove(focusListener_);
  if (opener_) {
    SDL_WaitThread(static_cast<SDL_Thread*>(std::exchange(opener_, nullptr)), nullptr);
    if (openedDevice_ != 0) {
      device_ = openedDevice_;
      subsystemStarted_ = true;
    }
  }
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSystem::Track(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
    sources_.push_back(source);
}

void AudioSystem::Untrack(AudioSource* source) {
  std::erase(sources_, source);
}

void AudioSystem::Render() {
  if (opening_ && !opener_ && ++renders_ == 2) StartOpening();
  FinishOpening();
  const bool waited = std::any_of(sources_.begin(), sources_.end(),
                                  [](const AudioSource* s) { return s->pending_ != nullptr; });
  const double clipWorkMs = waited ? g_clipWorkMs : std::min(g_clipWorkMs, kClipWorkAheadMs);
  // Before the sources, which start what is made.
  if (clipWorkMs > 0) AudioClips::WorkQueued(clipWorkMs);
  for (AudioSource* s : sources_) s->SyncFields();
  if (device_ != 0 || paused_ || opening_) return;
  World* world = World::Current();
  if (!world) return;
  pendingFrames_ += world->time().unscaledDeltaTime * static_cast<double>(Mixer::kSampleRate);
  double whole = std::floor(pendingFrames_ + 1e-6);
  pendingFrames_ -= whole;
  mixer_.Advance(static_cast<long long>(whole));
}

}  // namespace engine
