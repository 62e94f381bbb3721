// Audio: clips synthesized at load from data (sound effects from synth parameters in
// assets/sounds/**/<name>.sfx.json, music from note patterns in assets/music/**/<name>.music.json),
// audio sources that play them, and our own mixer on an SDL2 audio device. Without a device
// (headless runs, no sound card) the game goes on silent after one warning; sources keep
// their state as if they played.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace engine {

class AudioClip {
 public:
  std::string name;
  int sampleRate = 48000;
  int channels = 1;            // 1 mono, 2 interleaved stereo
  std::vector<float> samples;  // -1..1
  float LengthSeconds() const {
    return channels > 0 && sampleRate > 0
               ? static_cast<float>(samples.size()) / channels / sampleRate
               : 0.0f;
  }
};

class AudioClips {
 public:
  // Null when no clip has that name (sound effects and music share one name space).
  static const AudioClip* Find(std::string_view name);
  static const AudioClip& Get(std::string_view name);  // throws DataError
  static std::vector<std::string> Names();
  static void Clear();
};

template <>
struct FieldCodec<const AudioClip*> {
  static constexpr bool kRemappable = false;
  static void Load(const AudioClip*& out, const Json& j, LoadContext& ctx);
  static void Remap(const AudioClip*&, const RemapTable&) {}
};

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;
  bool loop = false;
  bool playOnWake = false;

  // Mixes the clip once on top of whatever this source plays; later plays do not cut it.
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1);
  // Plays `clip` from its start (stopping what Play started before; one-shots go on).
  void Play();
  void Stop();
  void Pause();
  void Resume();
  bool IsPlaying() const;
  bool IsPaused() const;
  const AudioClip* Clip() const { return clip; }
  void SetClip(const AudioClip* c) { clip = c; }
  float Volume() const { return volume; }
  void SetVolume(float v);
  // Seconds into the clip that Play started.
  float PlaybackTime() const;

  AudioSource();
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

 protected:
  void Wake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int voice_ = -1;  // the mixer voice that Play started
  bool paused_ = false;
};

}  // namespace engine
