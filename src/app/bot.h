// The demo player: it plays through the same pointer a person has. It holds the pointer to slow
// time when goblins come close, and lets go when the hero's spin lines his weapon up with a goblin,
// or, in a crowd, when the recoil would carry him out of it; with nothing to shoot it drifts
// towards power-ups and away from walls. Through the intro it reads each line and taps the
// continue arrow, and closes the tip screen like a player would. Deterministic: a seeded run
// repeats exactly. Between runs it goes through the screens with the real buttons, taking a
// moment on each as a person would: it confirms the consent dialog, presses Play, takes the
// extra life, answers the rating prompt with Later, restarts after a game over and goes back to
// the menu after a victory. With a run limit it quits once that many runs have ended.
//
// That is the expert. The novice stands in for someone on a first try: it takes about 0.4 s to
// act on what it sees, never works out where a fireball or a kick will go, holds the finger
// when a goblin comes near (as the tip says), lets go once a goblin is roughly ahead, and
// otherwise fires at random moments; it taps through the story as fast as it can, the tip the
// moment it shows. Both are deterministic for a seed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/runtime/runtime.h"

class PlayerController;
namespace engine {
class Rigidbody2D;
}
namespace Whirlboom {
class LivingBeing;
class Projectile;
class BasePowerUp;
}  // namespace Whirlboom

namespace app {

class Bot : public engine::Service {
 public:
  // runs: quit after this many runs have ended (game over or victory); 0: play on.
  explicit Bot(int runs = 0, engine::BotSkill skill = engine::BotSkill::Expert,
               std::uint64_t seed = 0);
  void PollInput() override;

  // How far a shot's recoil carries the hero from rest, as the physics of his body works it out
  // from the recoil, his mass and his drag: what a player learns by feel.
  static float KickDistance(const PlayerController& hero);
  // How far his present motion carries him before drag stops him.
  static engine::Vec2 Drift(const PlayerController& hero);

 private:
  // Taps the intro's dialogue and tip screen on once they have been on screen for a moment;
  // true when it tapped this frame.
  bool TapThroughStory(engine::World& world);
  // The novice's hurried taps through the same screens.
  bool HurryThroughStory(engine::World& world);
  // The novice's play, once the hero is its to move.
  void PlayNovice(PlayerController& hero);
  // A draw from the bot's own generator, from a to b.
  float Uniform(float a, float b);
  // Clicks the button the screen on show asks for, when it is time; true when it clicked.
  bool NavigateScreens();

  // An object the bot looks for by path, kept between frames: a look by path walks every object.
  struct Lookup {
    const char* path = nullptr;
    engine::Ref<engine::Object> object;
    long long lookAt = 0;  // frame of the next look while it is missing
  };
  engine::Object* Find(Lookup& lookup);
  bool Visible(Lookup& lookup);
  // Takes stock of the arena: the hero, the goblins and fireballs, enemy shots, power-ups.
  void LookAround(engine::World& world);

  long long frame_ = 0;
  bool holding_ = false;
  bool tapping_ = false;       // a press made this frame, to be let go next frame
  double lastRelease_ = -1e9;  // scaled time of the latest release
  double promptSeenAt_ = -1;   // real time the continue arrow appeared, -1 while hidden
  double tipSeenAt_ = -1;      // real time the tip screen appeared (or was last tapped)

  int runs_ = 0;
  int runsEnded_ = 0;
  bool onEndScreen_ = false;
  long long endScreenSince_ = 0;
  const char* waitingFor_ = nullptr;  // the button it means to click
  long long clickAt_ = 0;
  long long busyUntil_ = 0;  // after a click, while the screens change
  std::array<Lookup, 10> lookups_;

  engine::BotSkill skill_;
  std::uint64_t random_;
  // The novice's finger: the move it has decided on and the real time it gets made.
  enum class Move { None, Press, Release, Tap };
  Move pending_ = Move::None;
  double pendingAt_ = 0;
  double storyTapAt_ = -1;   // real time of its next tap on the story's screens
  double impatientAt_ = -1;  // scaled time of its next shot at nothing in particular
  bool willHold_ = true;     // whether it holds for slow motion when a goblin next comes near

  // What it last took stock of; positions and states are read fresh every frame.
  struct Foe {
    engine::Ref<Whirlboom::LivingBeing> being;
    bool fireball = false;
    bool wand = false;
  };
  struct Pickup {
    engine::Ref<Whirlboom::BasePowerUp> powerUp;
    bool medKit = false;
  };
  long long lookAroundAt_ = 0;
  engine::Ref<PlayerController> hero_;
  engine::Ref<engine::Rigidbody2D> heroBody_;
  std::vector<Foe> foes_;
  std::vector<engine::Ref<Whirlboom::Projectile>> shots_;
  std::vector<Pickup> pickups_;
  // Kept between frames, so a look at the arena allocates nothing.
  std::vector<PlayerController*> heroes_;
  std::vector<Whirlboom::LivingBeing*> beings_;
  std::vector<Whirlboom::Projectile*> projectiles_;
  std::vector<Whirlboom::BasePowerUp*> powerUps_;
};

}  // namespace app
