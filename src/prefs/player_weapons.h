#pragma once

namespace Whirlboom::Storage {

// The weapon kinds; the numbers are what the stored choice holds. There is no 0.
enum class PlayerWeapons : int { Shotgun = 1, Crossbow = 2 };

}  // namespace Whirlboom::Storage
