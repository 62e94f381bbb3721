// Our mixer: a fixed pool of voices summed into 48 kHz stereo float frames. Rules:
// - Every public call takes the mixer's lock for a few field writes; Mix holds it while it
//   mixes one buffer, so a call from the game waits at most that long (well under 1 ms).
//   Mix never allocates.
// - A voice is named by a VoiceId carrying a generation: once the voice has ended or its slot
//   was reused, the id reads as not playing and commands through it do nothing.
// - Gains glide (5 ms for a full swing), so volume changes, pauses and stops never click: a
//   paused voice fades, then holds its place; a stopped voice fades, then frees its slot.
//   A voice for Play fades in (music may start mid-wave); one-shots start at full level.
// - Every voice belongs to an owner (an audio source): the owner's gain and pause apply to
//   all its voices at once.
// - When the pool is full, a new voice takes the slot of a fading voice, else of the oldest
//   one-shot, else of the oldest voice.
// - The sum goes through the master volume and a peak limiter (instant attack, slow release,
//   ceiling -1 dB): the output never leaves -1..1.
// - Without a device, Advance moves the voices on exactly as Mix would, without sound.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

class AudioClip;

// 0 names no voice.
using VoiceId = std::uint32_t;

struct VoiceStart {
  const AudioClip* clip = nullptr;  // must outlive the voice
  float gain = 1;                   // the voice's own level (a one-shot's volume scale)
  float ownerGain = 1;              // the owner's level, changed live by SetOwnerGain
  bool loop = false;
  bool paused = false;
  bool oneShot = false;
  std::uint32_t owner = 0;
};

class Mixer {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;
  static constexpr int kVoices = 48;

  Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // 0 when the clip is missing or empty.
  VoiceId Start(const VoiceStart& start);
  void Stop(VoiceId id);
  void SetPaused(VoiceId id, bool paused);
  void SetLoop(VoiceId id, bool loop);
  // Playing or paused (not ended, not stopping).
  bool IsActive(VoiceId id) const;
  // Seconds into the voice's clip; 0 when the voice is not active.
  double Position(VoiceId id) const;

  void StopOwner(std::uint32_t owner, bool oneShotsToo);
  void SetOwnerGain(std::uint32_t owner, float gain);
  void SetOwnerPaused(std::uint32_t owner, bool paused);

  void SetMasterVolume(float volume);
  float MasterVolume() const;

  // Writes `frames` interleaved stereo frames into `out`. Called by the device callback, or
  // directly by tests and tools.
  void Mix(float* out, int frames);
  // Moves every voice on by `frames` without producing sound.
  void Advance(long long frames);

  // Voices in use, fading ones included.
  int ActiveVoices() const;
  // The clip of each voice in use, fading ones included (what is sounding, for tests and
  // tools; allocates).
  std::vector<const AudioClip*> ActiveClips() const;
  // How many voices were taken over because the pool was full.
  long long StolenVoices() const;

 private:
  struct Voice {
    const AudioClip* clip = nullptr;
    std::uint64_t pos = 0;   // 32.32 fixed-point frames into the clip
    std::uint64_t step = 0;  // per output frame
    std::uint64_t serial = 0;
    std::uint32_t generation = 0;
    std::uint32_t owner = 0;
    float gain = 1, ownerGain = 1;
    float current = 0;  // the gliding gain actually applied
    bool active = false, releasing = false, paused = false, loop = false, oneShot = false;
    float Target() const { return releasing || paused ? 0.0f : gain * ownerGain; }
  };
  static constexpr int kChunk = 256;

  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  int PickSlot();
  void Free(Voice& v) {
    v.active = false;
    v.clip = nullptr;
  }
  void MixVoice(Voice& v, float* bus, int frames);

  mutable std::mutex mutex_;
  Voice voices_[kVoices];
  std::uint64_t serial_ = 0;
  long long stolen_ = 0;
  float master_ = 1;
  float limiterEnvelope_ = 0;
  std::vector<float> bus_;
};

}  // namespace engine
