#pragma once

namespace Whirlboom::Audio {

// Every short sound of the game. The numbers are stable: data and stored files use the names.
enum class SoundEffectType : int {
  ShotgunShot = 0,
  BigExplosion = 1,
  SmallExplosion = 2,
  PlayerHurt = 3,
  EnemyHit = 4,
  ItemPickedUp = 5,
  EnteredSlowMotion = 6,
  ExitSlowMotion = 7,
  FireballLaunch = 8,
  CrossbowShot = 9,
  LetterInDialog = 10,
  ButtonClick = 11,  // menu and dialog buttons
  GoblinDeath = 12,
  BossRoar = 13,  // the goblin king arrives
  PowerUpWornOff = 14,
  RuntDeath = 15,   // the runt's squeak
  BruteDeath = 16,  // the brute's groan as he falls
  BossWindUp = 17,  // the goblin king draws breath before a volley
};

}  // namespace Whirlboom::Audio
