/*
 * Turns a source's fields and calls into voices of the world's mixer. Voices carry the source's
 * owner number, so volume, pause and stop reach all of them at once, while voice_ singles out the
 * one Play started. A clip not yet made waits in pending_ until SyncFields, run by the audio
 * system each frame, finds it ready and starts it. MixerOf comes first in the playing calls,
 * because it finds and keeps the audio system that Playable then relies on.
 */
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mixer.h"
#include "platform/data/reflect.h"

namespace engine {
namespace {

std::atomic<std::uint32_t> g_nextOwner{1};

// NaN needs its own test: std::clamp would hand it back unchanged.
float CleanVolume(float v) {
  return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

AudioSource::AudioSource() : owner_(g_nextOwner++) {}

// A copy takes the settings only. It gets its own owner number, so stopping or pausing it leaves
// the original's voices alone, and it starts untracked with no voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      playOnWake(other.playOnWake),
      owner_(g_nextOwner++) {}

AudioSource::~AudioSource() {
  // The world frees its objects before its services, so the system is still there.
  if (tracked_ && system_) system_->Untrack(this);
}

Mixer* AudioSource::MixerOf() const {
  auto* self = const_cast<AudioSource*>(this);
  // A destroyed source no longer looks the system up, but one found earlier stays in use, so
  // OnDestroy can still stop its voice.
  if (!self->system_ && !IsDestroyed()) self->system_ = AudioSystem::Of(object().GetWorld());
  return system_ ? &system_->mixer() : nullptr;
}

void AudioSource::Wake() {
  if (Mixer* m = MixerOf(); m && !tracked_) {
    system_->Track(this);
    tracked_ = true;
  }
  if (playOnWake) Play();
}

void AudioSource::OnDisable() {
  if (Mixer* m = MixerOf(); m && voice_) m->Stop(voice_);
  voice_ = 0;
  pending_ = nullptr;
}

void AudioSource::OnDestroy() {
  if (Mixer* m = MixerOf(); m && voice_) m->Stop(voice_);
  voice_ = 0;
  pending_ = nullptr;
  if (tracked_ && system_) system_->Untrack(this);
  tracked_ = false;
}

bool AudioSource::Playable(const AudioClip& c, bool waitForIt) {
  if (c.Rendered()) return true;
  // Nothing is made for a run that cannot be heard.
  if (!system_ || !system_->Audible()) return false;
  if (waitForIt) {
    AudioClips::Render(c);
  } else {
    AudioClips::Prepare(c, true);
  }
  // Asked again because the background thread may have finished the clip meanwhile.
  return c.Rendered();
}

void AudioSource::PlayOneShot(const AudioClip* c, float volumeScale) {
  Mixer* m = MixerOf();
  if (!m || !c || !Playable(*c, true)) return;
  SyncFields();
  VoiceStart s;
  s.clip = c;
  // Has no upper limit: 1.5 stays 1.5. The source's volume goes separately in ownerGain, so later
  // volume changes can rescale a sounding voice.
  s.gain = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
  s.ownerGain = CleanVolume(volume);
  s.paused = paused_;
  s.oneShot = true;
  s.owner = owner_;
  m->Start(s);
}

void AudioSource::PlayOneShotNamed(std::string clipName) {
  const AudioClip* c = AudioClips::Declare(clipName);
  if (!c) AudioClips::Get(clipName);  // says which clip is missing
  PlayOneShot(c, 1);
}

void AudioSource::Play() {
  Mixer* m = MixerOf();
  if (!m) return;
  SyncFields();
  // Comes after SyncFields, which may just have started the previous Play's waiting clip; that
  // voice is stopped here too.
  if (voice_) m->Stop(voice_);
  voice_ = 0;
  pending_ = nullptr;
  if (paused_) {
    paused_ = false;
    m->SetOwnerPaused(owner_, false);
  }
  if (!clip) return;
  pending_ = clip;
  if (!Playable(*clip, false)) {
    // Music takes a while to make: it starts once made, and the frames go on meanwhile. A run
    // that cannot be heard does not make it at all.
    if (!system_->Audible()) pending_ = nullptr;
    return;
  }
  StartPending();
}

// Plays the clip kept by Play, even if SetClip changed the field since, but with the volume, loop
// and pause of this moment.
void AudioSource::StartPending() {
  const AudioClip* c = pending_;
  Mixer* m = MixerOf();
  if (!c || !m || !c->Rendered()) return;
  pending_ = nullptr;
  VoiceStart s;
  s.clip = c;
  s.ownerGain = CleanVolume(volume);
  s.loop = loop;
  s.paused = paused_;
  s.owner = owner_;
  voice_ = m->Start(s);
  appliedLoop_ = loop;
}

void AudioSource::Stop() {
  paused_ = false;
  voice_ = 0;
  // Without this, a clip still being made would start after the stop.
  pending_ = nullptr;
  if (Mixer* m = MixerOf()) m->StopOwner(owner_, true);
}

void AudioSource::Pause() {
  paused_ = true;
  if (Mixer* m = MixerOf()) m->SetOwnerPaused(owner_, true);
}

void AudioSource::Resume() {
  paused_ = false;
  if (Mixer* m = MixerOf()) m->SetOwnerPaused(owner_, false);
}

bool AudioSource::IsPlaying() const {
  if (pending_) return !paused_;
  // voice_ keeps its number after the clip ends, so the mixer has to say whether it still sounds.
  if (!voice_ || paused_) return false;
  Mixer* m = MixerOf();
  return m && m->IsActive(voice_);
}

bool AudioSource::IsPaused() const {
  return paused_;
}

void AudioSource::SetVolume(float v) {
  volume = CleanVolume(v);
  appliedVolume_ = volume;
  if (Mixer* m = MixerOf()) m->SetOwnerGain(owner_, volume);
}

float AudioSource::PlaybackTime() const {
  if (!voice_) return 0;
  Mixer* m = MixerOf();
  return m ? static_cast<float>(m->Position(voice_)) : 0.0f;
}

void AudioSource::SyncFields() {
  if (pending_ && pending_->Rendered()) StartPending();
  if (volume != appliedVolume_) {
    appliedVolume_ = volume;
    // The field keeps what was written and only the mixer gets the clamped value: a volume of 3
    // plays as 1.
    if (Mixer* m = MixerOf()) m->SetOwnerGain(owner_, CleanVolume(volume));
  }
  if (loop != appliedLoop_) {
    appliedLoop_ = loop;
    if (Mixer* m = MixerOf(); m && voice_) m->SetLoop(voice_, loop);
  }
}

WB_REGISTER_COMPONENT(AudioSource, "AudioSource") {
  t.WB_FIELD(clip)
      .WB_FIELD(volume)
      .WB_FIELD(loop)
      .WB_FIELD(playOnWake)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop)
      .Op("Pause", &AudioSource::Pause)
      .Op("Resume", &AudioSource::Resume)
      .Op("SetVolume", &AudioSource::SetVolume)
      .Op("PlayOneShot", &AudioSource::PlayOneShotNamed);
}

}  // namespace engine
