/*
 * Hands the chosen jingle to the registered music manager, on enabling or through the Play op, and
 * logs a warning when no manager is there to take it.
 */
#include "audio/jingle_player.h"

#include "audio/music_manager.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace Whirlboom::Audio {

void JinglePlayer::OnEnable() {
  if (playOnEnable) Play();
}

void JinglePlayer::Play() {
  if (MusicManager* m = MusicManager::instance()) {
    m->PlayJingle(jingleToPlay);
  } else {
    engine::Log::Warning(
        engine::Format("No music manager to play {0} music", engine::EnumName(jingleToPlay)));
  }
}

WB_REGISTER_COMPONENT(JinglePlayer, "JinglePlayer") {
  t.WB_FIELD(playOnEnable).WB_FIELD(jingleToPlay).Op("Play", &JinglePlayer::Play);
}

}  // namespace Whirlboom::Audio
