#pragma once

namespace Whirlboom {

// Why a projectile ended, which picks the effect it leaves behind.
enum class ProjectileDestroyedReason : int { EnemyHit = 0, WallHit = 1, TraveledTooFar = 2 };

}  // namespace Whirlboom
