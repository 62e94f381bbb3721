// The shipped sound tables: every clip the game ships is played by some sound or music kind, and
// every kind the game asks for has clips, so nothing made is left unheard and nothing asked for
// is silent.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "platform/audio/audio.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"

namespace {

using Whirlboom::Audio::MusicManager;
using Whirlboom::Audio::MusicType;
using Whirlboom::Audio::SoundEffectType;
using Whirlboom::Audio::SoundManager;

TEST(ShippedSounds, EveryClipIsPlayedByAKindAndEveryKindHasClips) {
  engine::Assets::ResetRoots();
  engine::Templates::Clear();
  const auto* sounds = engine::Templates::Get("SoundManager").Root().GetComponent<SoundManager>();
  const auto* music = engine::Templates::Get("MusicManager").Root().GetComponent<MusicManager>();
  ASSERT_NE(sounds, nullptr);
  ASSERT_NE(music, nullptr);
  std::set<std::string> played;
  std::set<int> effectKinds, musicKinds;
  for (const auto& e : sounds->soundEffects) {
    if (!e.audioClipVariations.empty()) effectKinds.insert(static_cast<int>(e.type));
    for (const engine::AudioClip* c : e.audioClipVariations) played.insert(c->name);
  }
  for (const auto& t : music->musicTracks) {
    if (!t.musicTrackVariations.empty()) musicKinds.insert(static_cast<int>(t.type));
    for (const engine::AudioClip* c : t.musicTrackVariations) played.insert(c->name);
  }
  for (const std::string& name : engine::AudioClips::Names())
    EXPECT_TRUE(played.count(name)) << name << " is never played";
  for (int kind = 0; kind <= static_cast<int>(SoundEffectType::PowerUpWornOff); ++kind)
    EXPECT_TRUE(effectKinds.count(kind)) << "sound effect " << kind << " has no clip";
  for (int kind = 0; kind <= static_cast<int>(MusicType::Victory); ++kind)
    EXPECT_TRUE(musicKinds.count(kind)) << "music " << kind << " has no clip";
  // The jingles play once in the music's place; everything else loops.
  for (const auto& t : music->musicTracks)
    EXPECT_EQ(t.loop, t.type != MusicType::GameOver && t.type != MusicType::Victory)
        << static_cast<int>(t.type);
  engine::Templates::Clear();
}

}  // namespace
