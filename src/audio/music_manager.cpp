/*
 * Keeps one registered manager that plays background music by kind, and jingles on a second
 * source. Wake indexes the track list by kind; PlayTrack looks a kind up there, draws a variation
 * and hands it to StartVariation, which resets the counters Update reads to decide when the next
 * variation takes over. PlayJingle pauses sounding music and sets a flag, which EndJingle clears
 * again. Wake has to run before any request, since with an empty map each kind counts as missing.
 */
#include "audio/music_manager.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"

namespace Whirlboom::Audio {
namespace {

// A function-local static is built on first use, so it does not depend on the order in which files
// initialise their globals.
engine::Ref<MusicManager>& Registered() {
  static engine::Ref<MusicManager> ref;
  return ref;
}

}  // namespace

MusicManager* MusicManager::instance() {
  return Registered().get();
}

void MusicManager::Wake() {
  MusicManager* current = instance();
  // A second manager removes its own object and leaves the registration alone; one already marked
  // destroyed gives way to the newcomer.
  if (current && current != this && !current->IsDestroyed()) {
    engine::Destroy(&object());
    return;
  }
  Registered() = engine::Ref<MusicManager>(this);
  _musicEffectMap.clear();
  for (const MusicTrack& track : musicTracks) {
    // The map points into musicTracks, so that vector must not be resized or reordered after
    // waking. emplace keeps the first entry of a repeated kind.
    auto [it, added] = _musicEffectMap.emplace(track.type, &track);
    if (!added)
      engine::Log::Error(
          engine::Format("Music type {0} is listed twice on '{1}'; the first entry is used",
                         engine::EnumName(track.type), object().Path()));
  }
}

void MusicManager::Start() {
  if (dontDestroyOnLoad) engine::DontDestroyOnLoad(&object());
}

void MusicManager::OnDestroy() {
  // Only the registered manager unregisters, so a duplicate's removal leaves the survivor.
  if (!dontDestroyOnLoad && instance() == this) Registered() = nullptr;
}

bool MusicManager::MusicEnabled() const {
  const engine::AudioSource* source = audioSource.get();
  return source && source->Volume() > 0;
}

void MusicManager::SetMusicEnabled(bool enabled) {
  if (engine::AudioSource* source = audioSource.get()) source->SetVolume(enabled ? 1.0f : 0.0f);
  // Both sources switch together, so a jingle that is already sounding falls silent too.
  if (engine::AudioSource* jingles = jingleSource.get()) jingles->SetVolume(enabled ? 1.0f : 0.0f);
}

// Both failure returns come before EndJingle and Stop, so a request that cannot be met leaves the
// jingle, the music and _currentType as they were.
void MusicManager::PlayTrack(MusicType musicType) {
  engine::AudioSource* source = audioSource.get();
  auto it = _musicEffectMap.find(musicType);
  if (it == _musicEffectMap.end() || it->second->musicTrackVariations.empty()) {
    // The music that plays goes on rather than stopping for nothing.
    if (_reportedMissing.insert(musicType).second)
      engine::Log::Warning(engine::Format("No music for {0} on '{1}'", engine::EnumName(musicType),
                                          object().Path()));
    return;
  }
  if (!source) {
    if (_reportedMissing.insert(musicType).second)
      engine::Log::Warning(engine::Format("Music manager on '{0}' has no audio source to play {1}",
                                          object().Path(), engine::EnumName(musicType)));
    return;
  }
  const MusicTrack& track = *it->second;
  // Passing false drops the hold without resuming, because the paused track is about to be stopped
  // and replaced.
  EndJingle(false);
  source->Stop();
  const int index = engine::Random::Range(0, static_cast<int>(track.musicTrackVariations.size()));
  StartVariation(track, static_cast<std::size_t>(index));
  _currentType = musicType;
}

// Needs a non-null audioSource and an index within the track's variations; PlayTrack and Update
// check both before calling.
void MusicManager::StartVariation(const MusicTrack& track, std::size_t index) {
  engine::AudioSource* source = audioSource.get();
  source->loop = track.loop;
  source->SetClip(track.musicTrackVariations[index]);
  source->Play();
  // Update compares this with the source's clip and stops counting passes once something else has
  // changed the clip.
  _currentClip = source->Clip();
  _currentIndex = index;
  _passesDone = 0;
  _lastPlaybackTime = 0;
}

void MusicManager::Update() {
  // Done ahead of the early returns below, so held music that PlayTrack did not start is given
  // back as well.
  if (_musicHeldForJingle && !IsJinglePlaying()) EndJingle(true);
  if (!_currentType) return;
  auto it = _musicEffectMap.find(*_currentType);
  engine::AudioSource* source = audioSource.get();
  if (it == _musicEffectMap.end() || !source || source->Clip() != _currentClip) return;
  const MusicTrack& track = *it->second;
  const std::size_t count = track.musicTrackVariations.size();
  // A clip still being made has no length or position yet to count passes by.
  if (!track.loop || track.loopsBeforeNextVariation <= 0 || count < 2 || !source->IsPlaying() ||
      !_currentClip->Rendered())
    return;
  // Music runs on real time. Handing over a frame early keeps the next variation's first beat
  // on the beat; the sources' gain glides make the cut click-free.
  const float now = source->PlaybackTime();
  if (now < _lastPlaybackTime) ++_passesDone;  // the loop came round
  _lastPlaybackTime = now;
  const float left = _currentClip->LengthSeconds() - now;
  // With loopsBeforeNextVariation at 2, the first wrap makes _passesDone 1; during the second pass
  // the change comes once at most one and a half frames are left, 0.025 s at 60 frames a second.
  // The index wraps, so variation 2 of three is followed by 0.
  const int due = track.loopsBeforeNextVariation;
  // (A frame that missed the end hands over just after it.)
  if (_passesDone >= due ||
      (_passesDone + 1 == due && left <= engine::Time::UnscaledDeltaTime() * 1.5f))
    StartVariation(track, (_currentIndex + 1) % count);
}

void MusicManager::PlayTrackTypeIfNotAlreadyPlaying(MusicType musicType) {
  if (!_currentType || *_currentType != musicType)
    PlayTrack(musicType);
  else
    EndJingle(true);
}

// Leaves _currentType alone, which lets PlayTrackTypeIfNotAlreadyPlaying resume the held track
// afterwards instead of drawing a new one.
void MusicManager::PlayJingle(MusicType jingleType) {
  auto it = _musicEffectMap.find(jingleType);
  engine::AudioSource* jingles = jingleSource.get();
  if (it == _musicEffectMap.end() || it->second->musicTrackVariations.empty() || !jingles) {
    // PlayTrack fills the same set, so a kind already reported there is not reported again here.
    if (_reportedMissing.insert(jingleType).second)
      engine::Log::Warning(
          engine::Format(jingles ? "No music for {0} on '{1}'"
                                 : "Music manager on '{1}' has no jingle source for {0}",
                         engine::EnumName(jingleType), object().Path()));
    return;
  }
  const auto& clips = it->second->musicTrackVariations;
  const int index = engine::Random::Range(0, static_cast<int>(clips.size()));
  engine::AudioSource* music = audioSource.get();
  // Nothing here clears a flag set by an earlier jingle, so music held for the first is still
  // given back after a second.
  if (music && music->IsPlaying()) {
    music->Pause();
    _musicHeldForJingle = true;
  }
  // A jingle is as loud as the music: silent while music is switched off.
  if (music) jingles->SetVolume(music->Volume());
  // On a looping source IsJinglePlaying would stay true and Update would not give the music back.
  jingles->loop = false;
  jingles->SetClip(clips[static_cast<std::size_t>(index)]);
  jingles->Play();
}

bool MusicManager::IsJinglePlaying() const {
  const engine::AudioSource* jingles = jingleSource.get();
  return jingles && jingles->IsPlaying();
}

// The flag is cleared before `resume` is acted on, so a call with false gives up the hold for
// good. With no music held, this just stops the jingle.
void MusicManager::EndJingle(bool resume) {
  if (engine::AudioSource* jingles = jingleSource.get(); jingles && jingles->IsPlaying())
    jingles->Stop();
  if (!_musicHeldForJingle) return;
  _musicHeldForJingle = false;
  if (engine::AudioSource* music = audioSource.get(); resume && music) music->Resume();
}

void MusicManager::PauseMusic() {
  if (engine::AudioSource* source = audioSource.get()) source->Pause();
}

void MusicManager::ResumePausedMusic() {
  if (engine::AudioSource* source = audioSource.get()) source->Resume();
}

// These names and numbers repeat the enum in music_type.h, so a new kind needs an entry in both
// places.
WB_REGISTER_ENUM(MusicType, "MusicType",
                 {{"Menu", 0}, {"Gameplay", 1}, {"Tutorial", 2}, {"GameOver", 3}, {"Victory", 4}});

WB_REGISTER_RECORD(MusicTrack, "MusicTrack") {
  t.WB_FIELD(type).WB_FIELD(musicTrackVariations).WB_FIELD(loop).WB_FIELD(loopsBeforeNextVariation);
}

WB_REGISTER_COMPONENT(MusicManager, "MusicManager") {
  t.WB_FIELD(audioSource)
      .WB_FIELD(jingleSource)
      .WB_FIELD(musicTracks)
      .WB_FIELD(dontDestroyOnLoad)
      .Op("PlayTrack", &MusicManager::PlayTrack)
      .Op("PlayTrackTypeIfNotAlreadyPlaying", &MusicManager::PlayTrackTypeIfNotAlreadyPlaying)
      .Op("PauseMusic", &MusicManager::PauseMusic)
      .Op("ResumePausedMusic", &MusicManager::ResumePausedMusic)
      .Op("PlayJingle", &MusicManager::PlayJingle)
      .Op("SetMusicEnabled", &MusicManager::SetMusicEnabled);
}

}  // namespace Whirlboom::Audio
