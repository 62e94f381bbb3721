// The one background-music player of the game, on a single audio source. Music is asked for
// by kind; each start draws one of the kind's variations at random. The kind last started is
// remembered, so a request for the kind already playing can leave the music running, which
// carries one track across scene loads when the manager survives them. Music on or off lives
// only in the source's volume: off keeps the track going silently. A kind may say that its
// variations take turns: after so many passes of one, the next follows at the loop's end, so a
// long run hears them all. A kind that does not loop plays once.
//
// The end screens' jingles play on a source of their own while the music holds its place;
// a jingle is never the kind last started, so the next run's request for the same music
// carries the track on from where it was held, as a restart from the pause does.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "audio/music_type.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace Whirlboom::Audio {

struct MusicTrack {
  MusicType type = MusicType::Menu;
  std::vector<const engine::AudioClip*> musicTrackVariations;
  // Plays over and over (music), or once and then stays silent (a jingle).
  bool loop = true;
  // Passes of a variation before the next one takes over at its loop's end; 0 keeps the
  // variation drawn for as long as the kind plays.
  int loopsBeforeNextVariation = 0;
};

class MusicManager : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> audioSource;
  // Where jingles play; without it a jingle is not heard (and says so once).
  engine::Ref<engine::AudioSource> jingleSource;
  std::vector<MusicTrack> musicTracks;
  bool dontDestroyOnLoad = false;

  // The registered manager, or null (it reads null once that manager is destroyed).
  static MusicManager* instance();

  // The kind last started (none until the first start) and the clip it drew.
  std::optional<MusicType> CurrentlyPlayingMusicType() const { return _currentType; }
  const engine::AudioClip* CurrentlyPlayingMusicClip() const { return _currentClip; }
  // On while the source's volume is above 0; switching on sets it to exactly 1, off to 0.
  bool MusicEnabled() const;
  void SetMusicEnabled(bool enabled);

  // Starts a freshly drawn variation of the kind from its beginning, even when the kind plays.
  void PlayTrack(MusicType musicType);
  // Starts the kind unless it is the kind last started (whether or not it still sounds).
  void PlayTrackTypeIfNotAlreadyPlaying(MusicType musicType);
  void PauseMusic();
  void ResumePausedMusic();
  // Plays a drawn variation of the kind once on the jingle source, holding the music (paused)
  // until it has rung out. The kind last started stays what it was. A start of any music, or
  // a request for the kind last started, ends the jingle.
  void PlayJingle(MusicType jingleType);
  bool IsJinglePlaying() const;

 protected:
  void Wake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartVariation(const MusicTrack& track, std::size_t index);
  // Stops a sounding jingle; `resume` gives the held music back.
  void EndJingle(bool resume);

  std::map<MusicType, const MusicTrack*> _musicEffectMap;
  std::optional<MusicType> _currentType;
  const engine::AudioClip* _currentClip = nullptr;
  std::size_t _currentIndex = 0;  // in the variations of the kind playing
  int _passesDone = 0;            // of the variation playing, for taking turns
  float _lastPlaybackTime = 0;
  bool _musicHeldForJingle = false;
  std::set<MusicType> _reportedMissing;
};

}  // namespace Whirlboom::Audio
