// Audio: clips synthesized from data (sound effects from synth parameters in
// assets/sounds/**/<name>.sfx.json, music from note patterns in assets/music/**/<name>.music.json),
// audio sources that play them, and our own mixer on an SDL2 audio device. A clip named in data
// is checked at load and made only when it can be heard: ahead of its first play by a
// background thread in runs with a sound device (in a browser, a few milliseconds of each
// frame), never in runs without one. Without a device
// (headless runs, no sound card) the game goes on silent after one warning; sources keep
// their state as if they played clips that were made (clips made in code, clips from files
// made earlier), and leave unmade ones unplayed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/named_asset.h"

namespace engine {

class AudioSystem;
class Mixer;

class AudioClip {
 public:
  std::string name;
  int sampleRate = 48000;
  int channels = 1;            // 1 mono, 2 interleaved stereo
  std::vector<float> samples;  // -1..1; empty until a clip from a file is made
  // False while a clip from a file waits to be made (see AudioClips); clips made in code are
  // always ready. Once true, nothing about the clip changes again.
  bool Rendered() const { return !ready_ || ready_->load(std::memory_order_acquire); }
  float LengthSeconds() const {
    return Rendered() && channels > 0 && sampleRate > 0
               ? static_cast<float>(samples.size()) / channels / sampleRate
               : 0.0f;
  }

 private:
  friend class AudioClips;
  const std::atomic<bool>* ready_ = nullptr;  // the library's flag, for clips from files
};

// Clips by name from their files (see clip_files.h), kept for the whole run; the pointers
// stay valid until Clear.
class AudioClips {
 public:
  // The clip, read and checked but perhaps not made yet. Null when no clip has that name
  // (sound effects and music share one name space). Throws DataError when the clip's file
  // has bad data or the name is taken twice.
  static const AudioClip* Declare(std::string_view name);
  // Makes the clip now if it is not made yet (waiting for the background thread if that is at
  // it). Main thread.
  static const AudioClip& Render(const AudioClip& clip);
  // Asks the background thread to make the clip (`soon`: before anything else waiting).
  static void Prepare(const AudioClip& clip, bool soon = false);
  // Where there are no threads (a browser), makes queued clips on this thread for about
  // that long, music a slice at a time; the audio system calls it every frame. Elsewhere
  // the background thread makes them and this does nothing.
  static void WorkQueued(double milliseconds);
  // Makes clips as a build without threads does, on the main thread in WorkQueued's slices
  // (tests try that way on a desktop). Clears the library first.
  static void SetMainThreadOnly(bool mainThreadOnly);
  // Declare and Render: a clip ready to be read.
  static const AudioClip* Find(std::string_view name);
  static const AudioClip& Get(std::string_view name);  // throws DataError
  // A clip named in data: declared (throws DataError when absent) and, when it can be heard,
  // queued to be made ahead of its first play.
  static const AudioClip& Named(std::string_view name);
  // Every clip name below the asset roots, sorted (nothing is synthesized).
  static std::vector<std::string> Names();
  // Synthesizes every clip now (about a second of work for the whole set on a desktop), so
  // nothing is made in the middle of play. Throws DataError on the first bad file.
  static void LoadAll();
  // Forgets every clip (tests; asset roots changed). No clip may still be playing.
  static void Clear();
};

// Clip fields are written as the clip's name, or null.
template <>
struct NamedAsset<AudioClip> {
  static constexpr const char* kExpected = "a clip name";
  static const AudioClip& Get(std::string_view name) { return AudioClips::Named(name); }
};

// Plays clips into the world's mixer. The source's volume scales everything it plays, live
// (also what is already sounding). With a sound device, Play of a clip not made yet starts it
// as soon as it is made (IsPlaying reads true meanwhile), and a one-shot makes its clip at
// once. A paused source is silent as a whole: what Play started,
// its one-shots, and one-shots that arrive while it is paused, which wait for Resume.
// Disabling or destroying the source stops what Play started; one-shots already sounding
// ring out.
class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;  // 0..1
  bool loop = false;
  bool playOnWake = false;

  // Mixes the clip once on top of whatever this source plays; later plays do not cut it.
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1);
  // The same by clip name (for calls from data); throws DataError for an unknown name.
  void PlayOneShotNamed(std::string clipName);
  // Plays `clip` from its start (stopping what Play started before; one-shots go on) and
  // ends a pause.
  void Play();
  // Stops what Play started and the one-shots, and ends a pause.
  void Stop();
  void Pause();
  void Resume();
  // True while the clip that Play started sounds (not paused, not at its end).
  bool IsPlaying() const;
  bool IsPaused() const;
  const AudioClip* Clip() const { return clip; }
  // Takes effect at the next Play.
  void SetClip(const AudioClip* c) { clip = c; }
  float Volume() const { return volume; }
  // Clamped to 0..1.
  void SetVolume(float v);
  // Seconds into the clip that Play started; 0 when it is not playing or paused.
  float PlaybackTime() const;

  AudioSource();
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

 protected:
  void Wake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  Mixer* MixerOf() const;
  // Brings fields written directly (volume, loop) to the voices.
  void SyncFields();
  // Starts the voice of Play now that its clip is made.
  void StartPending();
  // Whether the clip can sound: made, or made now when a device will play it.
  bool Playable(const AudioClip& c, bool waitForIt);

  AudioSystem* system_ = nullptr;
  std::uint32_t owner_ = 0;  // names this source's voices in the mixer
  std::uint32_t voice_ = 0;  // the mixer voice that Play started
  float appliedVolume_ = 1;
  bool appliedLoop_ = false;
  bool paused_ = false;
  bool tracked_ = false;
  const AudioClip* pending_ = nullptr;  // Play's clip while it is being made
};

}  // namespace engine
