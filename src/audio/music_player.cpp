/*
 * Turns being enabled or started into a delayed request to the music manager. The manager is
 * looked up when the delay is over, not when the request is queued, so it may still register in
 * the meantime.
 */
#include "audio/music_player.h"

#include "audio/music_manager.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace Whirlboom::Audio {
namespace {

MusicManager* ManagerFor(MusicType type) {
  MusicManager* m = MusicManager::instance();
  if (!m)
    engine::Log::Warning(
        engine::Format("No music manager to play {0} music", engine::EnumName(type)));
  return m;
}

}  // namespace

void MusicPlayer::Play() {
  if (MusicManager* m = ManagerFor(musicToPlay)) m->PlayTrack(musicToPlay);
}

void MusicPlayer::PlayTrackTypeIfNotAlreadyPlaying() {
  if (MusicManager* m = ManagerFor(musicToPlay)) m->PlayTrackTypeIfNotAlreadyPlaying(musicToPlay);
}

// The choice between the two is made now and passed on by name, so these strings have to stay in
// step with the ops registered below.
void MusicPlayer::Request(float delay) {
  Invoke(dontRestartIfAlreadyPlaying ? "PlayTrackTypeIfNotAlreadyPlaying" : "Play", delay);
}

void MusicPlayer::OnEnable() {
  if (playOnEnable) Request(delayOnEnable);
}

void MusicPlayer::Start() {
  if (playOnStart) Request(delayOnStart);
}

WB_REGISTER_COMPONENT(MusicPlayer, "MusicPlayer") {
  t.WB_FIELD(playOnEnable)
      .WB_FIELD(delayOnEnable)
      .WB_FIELD(playOnStart)
      .WB_FIELD(delayOnStart)
      .WB_FIELD(dontRestartIfAlreadyPlaying)
      .WB_FIELD(musicToPlay)
      .Op("Play", &MusicPlayer::Play)
      .Op("PlayTrackTypeIfNotAlreadyPlaying", &MusicPlayer::PlayTrackTypeIfNotAlreadyPlaying);
}

}  // namespace Whirlboom::Audio
