#pragma once

namespace Whirlboom::Audio {

// The kinds of background music; each has one or more recorded variations. The end-of-run
// jingles play once, in the music's place.
enum class MusicType : int { Menu = 0, Gameplay = 1, Tutorial = 2, GameOver = 3, Victory = 4 };

}  // namespace Whirlboom::Audio
