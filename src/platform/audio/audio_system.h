// The world's audio service: its mixer, the sound device, and the sources' live fields.
// Rules:
// - A sound device opens only where that is allowed: the runtime allows it for runs with a
//   window; tests, tools and --headless runs never open one. The runtime also has it opened
//   after the first frame (finding a device can take a while, a tenth of a second where no
//   sound server answers), on a thread of its own where there are threads, so no frame waits
//   for it; voices started before it opens wait for it.
// - Without a device (not allowed, no audio driver, a device that will not open) one warning
//   line says so and the game goes on silent: each frame moves the mixer on by the frame's
//   unscaled time, so sources keep their state as if they played.
// - While the app is out of focus (AppFocus) the device is paused and the mixer stands still,
//   so sound and music go on where they stopped once the player is back.
// - Once per frame (render phase) the sources' volume and loop fields reach their voices, so
//   code may also write the fields directly. Where there are no threads, the clips waiting
//   to be made get a few milliseconds of that frame first.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/core/world.h"

namespace engine {

class AudioSource;

class AudioSystem : public Service {
 public:
  AudioSystem();
  ~AudioSystem() override;

  // Whether audio systems made from now on may open a sound device (default: no).
  static void SetDeviceAllowed(bool allowed);
  static bool DeviceAllowed();
  // Whether audio systems made from now on open their device at their second render rather
  // than at once (default: at once).
  static void SetOpenAfterFirstFrame(bool later);
  // Where clips are made on the main thread (a browser): how much of each frame goes to them
  // while a source waits for one (default 5 ms; clips made ahead get at most 1.5 ms). A page
  // that makes them in its idle time between frames gives 0.
  static void SetClipWorkPerFrame(double milliseconds);
  // The world's audio system, made on first use; null without a world.
  static AudioSystem* Of(World* world);

  Mixer& mixer() { return mixer_; }
  bool HasDevice() const { return device_ != 0; }
  // True while the app is out of focus: nothing is heard and the mixer stands still.
  bool Paused() const { return paused_; }
  // A device plays, or is about to open: what is played can be heard.
  bool Audible() const { return device_ != 0 || opening_; }

  void Render() override;

 private:
  friend class AudioSource;
  void Track(AudioSource* source);
  void Untrack(AudioSource* source);
  // Opens a paused device (any thread): its id, or 0 with the reason in `warning`.
  std::uint32_t OpenDevice(std::string* warning);
  // Main thread: takes the opened device and sets it going, or logs why there is none.
  void UseDevice(std::uint32_t device, const std::string& warning);
  void OpenHere();  // OpenDevice and UseDevice on the main thread
  void StartOpening();
  void FinishOpening();
  void SetPaused(bool paused);

  Mixer mixer_;
  std::uint32_t device_ = 0;  // SDL_AudioDeviceID
  bool subsystemStarted_ = false;
  bool paused_ = false;
  ListenerId focusListener_ = 0;
  bool opening_ = false;  // to open at the second render, or being opened
  int renders_ = 0;
  void* opener_ = nullptr;           // SDL_Thread: an SDL thread frees what SDL keeps per thread
  std::atomic<bool> opened_{false};  // the opener is done
  std::uint32_t openedDevice_ = 0;   // written by the opener before opened_
  std::string openWarning_;          // likewise
  double pendingFrames_ = 0;
  std::vector<AudioSource*> sources_;
};

}  // namespace engine
