// Box2D times every step and every island only to fill the profile b2World::GetProfile
// returns, which nothing here reads; reading the clock for it was a fifth of a quiet arena's
// frame. The library calls its timer through exported symbols, so these definitions, which
// read no clock, serve it instead: the static library of the browser build never links its
// own, and the desktop's shared library calls go to these first. That holds only while the
// library's calls to its own timer stay interposable (no -Bsymbolic, hidden visibility or
// LTO across it); tests/platform/physics/box2d_timer_test.cpp fails if they stop being so.
// The engine's objects are linked whole into every program, so no linker drops these.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
  return 0.0f;
}
