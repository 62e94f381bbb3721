#pragma once

namespace Whirlboom::Audio {

// The kinds of background music; each has one or more recorded variations.
enum class MusicType : int { Menu = 0, Gameplay = 1, Tutorial = 2 };

}  // namespace Whirlboom::Audio
