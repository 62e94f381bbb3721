#include "app/bot.h"

#include <array>
#include <cmath>

#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "combat/projectile.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics.h"
#include "platform/runtime/runtime.h"
#include "platform/screens/rating_prompt.h"
#include "run/power_ups/base_power_up.h"

namespace app {
namespace {

// Presses the bot makes land off every UI element, like a finger on the arena.
constexpr engine::Vec2 kOffUi{-1, -1};

// The intro's continue arrow and tip screen, and how long a player looks at them (real time)
// before tapping: a line is read once it is whole, the tip can be closed after half a second.
constexpr const char* kContinuePrompt = "DialogueBox/Box/Continue";
constexpr const char* kTipScreen = "DialogueBox/TipScreen";
constexpr const char* kTipHint = "DialogueBox/TipScreen/Panel/Hint";
constexpr const char* kDialogueBox = "DialogueBox/Box";
constexpr double kReadSeconds = 0.4;
constexpr double kTipSeconds = 0.5;

// The novice: how long it takes to act on what it sees, the cone it counts as "ahead", how
// often it fires at nothing when nothing is ahead (scaled seconds, the game's own pace), and
// how quickly it taps through the story (real seconds).
constexpr float kReactionMin = 0.3f, kReactionMax = 0.5f;
constexpr float kAheadDegrees = 25;
constexpr float kImpatienceMin = 0.6f, kImpatienceMax = 1.2f;
constexpr float kStoryTapMin = 0.15f, kStoryTapMax = 0.45f;
// A goblin this near makes it hold the finger (when it minds the tip this time).
constexpr float kNoviceNear = 4.0f;
constexpr float kNoviceHoldChance = 0.7f;

float AngleBetween(engine::Vec2 a, engine::Vec2 b) {
  return std::fabs(engine::DeltaAngle(engine::AngleOf(a), engine::AngleOf(b)));
}

// The buttons it presses, by path.
constexpr const char* kRatingLater = "RatingPrompt/Panel/Later";
constexpr const char* kConsentConfirm = "ConsentDialog/Panel/Buttons/confirm";
constexpr const char* kMenuPlay = "MainMenu/Canvas/Main/Play";
constexpr const char* kTakeExtraLife = "Screens/ExtraLifeScreen/Panel/Take";
constexpr const char* kResume = "Screens/PauseScreen/Panel/Resume";
constexpr const char* kRestart = "Screens/GameOverScreen/Panel/Restart";
constexpr const char* kVictoryMenu = "Screens/VictoryScreen/Panel/Menu";

// Frames it looks at a screen before pressing, and waits after a press for the screens to
// change (a scene change fades out and in within that).
constexpr long long kThinkFrames = 40;
constexpr long long kSettleFrames = 90;
// Frames it watches an end screen (the replay, a rating prompt) before moving on.
constexpr long long kEndScreenFrames = 180;

// The places it keeps an eye on, in its list of look-ups.
enum : std::size_t {
  kTipAt,
  kContinueAt,
  kConsentAt,
  kPlayAt,
  kExtraLifeAt,
  kResumeAt,
  kRestartAt,
  kVictoryMenuAt,
  kTipHintAt,
  kDialogueBoxAt,
};

// A button that is not there is looked for again after this many frames (a fifth of a
// second): a person takes that long to notice a new screen too.
constexpr long long kLookAgainFrames = 12;
// Frames between two looks around the arena for new goblins, fireballs and power-ups: what it
// already follows it sees every frame, like a player, who takes in a newcomer within a moment.
constexpr long long kLookAroundFrames = 6;

float KickDistanceOf(const PlayerController& hero, const engine::Rigidbody2D* rb) {
  // A kick is an impulse against a body that drag slows in proportion to its speed: it starts
  // at impulse / mass and runs out after speed / drag units (per-step damping sums to the same).
  if (!rb || rb->mass <= 0 || rb->linearDrag <= 0) return 0;
  return hero.recoilForce / rb->mass / rb->linearDrag;
}

engine::Vec2 DriftOf(const engine::Rigidbody2D* rb) {
  // Where the hero's present motion alone would carry him.
  if (!rb || rb->linearDrag <= 0) return {};
  return rb->Velocity() * (1.0f / rb->linearDrag);
}

}  // namespace

float Bot::KickDistance(const PlayerController& hero) {
  return KickDistanceOf(hero, hero.object().GetComponent<engine::Rigidbody2D>());
}

engine::Vec2 Bot::Drift(const PlayerController& hero) {
  return DriftOf(hero.object().GetComponent<engine::Rigidbody2D>());
}

engine::Object* Bot::Find(Lookup& lookup) {
  engine::Object* o = lookup.object.get();
  if (o && !o->IsDestroyed()) return o;
  if (lookup.object.handle()) {
    // Something it knew went away: the screens changed, so everything missing is worth a look.
    lookup.object = nullptr;
    for (Lookup& l : lookups_) l.lookAt = 0;
  }
  if (frame_ < lookup.lookAt) return nullptr;
  o = engine::World::Current()->FindByPath(lookup.path);
  lookup.object = o;
  if (!o) lookup.lookAt = frame_ + kLookAgainFrames;
  return o;
}

bool Bot::Visible(Lookup& lookup) {
  const engine::Object* o = Find(lookup);
  return o && o->ActiveInHierarchy();
}

bool Bot::NavigateScreens() {
  engine::World& world = *engine::World::Current();
  const long long frame = world.time().frameCount;
  const bool onEnd = Visible(lookups_[kRestartAt]) || Visible(lookups_[kVictoryMenuAt]);
  if (onEnd && !onEndScreen_) {
    ++runsEnded_;
    endScreenSince_ = frame;
  }
  onEndScreen_ = onEnd;
  if (holding_ || tapping_ || frame < busyUntil_) return false;

  const char* target = nullptr;
  long long delay = kThinkFrames;
  if (engine::RatingPrompt::IsShowing()) {
    target = kRatingLater;  // it takes every press while it shows
  } else if (Visible(lookups_[kConsentAt])) {
    target = kConsentConfirm;
  } else if (Visible(lookups_[kPlayAt])) {
    target = kMenuPlay;
  } else if (Visible(lookups_[kExtraLifeAt])) {
    target = kTakeExtraLife;
  } else if (Visible(lookups_[kResumeAt])) {
    target = kResume;
  } else if (onEnd && frame >= endScreenSince_ + kEndScreenFrames) {
    if (runs_ > 0 && runsEnded_ >= runs_) {
      engine::Log::Info("Runs played by the bot: {0}", runsEnded_);  // formatted without the heap
      engine::Runtime::RequestQuit();
      return true;
    }
    target = Visible(lookups_[kRestartAt]) ? kRestart : kVictoryMenu;
    delay = 0;
  }
  if (!target) {
    waitingFor_ = nullptr;
    return false;
  }
  if (target != waitingFor_) {
    waitingFor_ = target;
    clickAt_ = frame + delay;
  }
  if (frame < clickAt_) return false;
  waitingFor_ = nullptr;
  busyUntil_ = frame + kSettleFrames;
  engine::ClickObject(world, target);
  return true;
}

Bot::Bot(int runs, engine::BotSkill skill, std::uint64_t seed)
    : runs_(runs), skill_(skill), random_(seed ^ 0x9e3779b97f4a7c15ull) {
  lookups_[kTipHintAt].path = kTipHint;
  lookups_[kDialogueBoxAt].path = kDialogueBox;
  lookups_[kTipAt].path = kTipScreen;
  lookups_[kContinueAt].path = kContinuePrompt;
  lookups_[kConsentAt].path = kConsentConfirm;
  lookups_[kPlayAt].path = kMenuPlay;
  lookups_[kExtraLifeAt].path = kTakeExtraLife;
  lookups_[kResumeAt].path = kResume;
  lookups_[kRestartAt].path = kRestart;
  lookups_[kVictoryMenuAt].path = kVictoryMenu;
  heroes_.reserve(4);
  beings_.reserve(256);
  projectiles_.reserve(512);
  powerUps_.reserve(64);
  foes_.reserve(256);
  shots_.reserve(512);
  pickups_.reserve(64);
}

void Bot::LookAround(engine::World& world) {
  lookAroundAt_ = frame_ + kLookAroundFrames;
  // Everything it looks at comes from the world's lists by type, not from a walk over every
  // object (most of which are floor tiles).
  world.FindComponents(&heroes_);
  PlayerController* hero = nullptr;
  for (PlayerController* p : heroes_)
    if (p->object().ActiveInHierarchy() && p->object().CompareTag("Player")) {
      hero = p;
      break;
    }
  hero_ = hero;
  heroBody_ = hero ? hero->object().GetComponent<engine::Rigidbody2D>() : nullptr;

  foes_.clear();
  world.FindComponents(&beings_);
  for (Whirlboom::LivingBeing* lb : beings_) {
    engine::Object* o = &lb->object();
    // The first being of the object, as a look-up by component would find.
    if (o->GetComponent<Whirlboom::LivingBeing>() != lb) continue;
    const bool fireball = o->CompareTag("EnemyProjectile");
    if (!fireball && !o->CompareTag("Enemy")) continue;
    // A goblin with a wand in hand shoots along his facing.
    foes_.push_back({lb, fireball, !fireball && o->GetComponentInChildren<Weapon>()});
  }

  shots_.clear();
  world.FindComponents(&projectiles_);
  for (Whirlboom::Projectile* p : projectiles_)
    if (p->object().GetComponent<Whirlboom::Projectile>() == p && p->enemyTag == "Player")
      shots_.push_back(p);

  pickups_.clear();
  world.FindComponents(&powerUps_);
  for (Whirlboom::BasePowerUp* pu : powerUps_)
    if (pu->object().GetComponent<Whirlboom::BasePowerUp>() == pu)
      pickups_.push_back({pu, pu->powerUpName == "Med Kit"});
}

void Bot::PollInput() {
  ++frame_;
  if (NavigateScreens()) return;
  using engine::Vec2;
  engine::World& world = *engine::World::Current();
  PlayerController* hero = hero_.get();
  if (frame_ >= lookAroundAt_ || !hero || !hero->object().ActiveInHierarchy()) {
    LookAround(world);
    hero = hero_.get();
  }
  engine::Object* heroObject = hero ? &hero->object() : nullptr;
  auto release = [&] {
    engine::Input::PointerUp(kOffUi);
    holding_ = false;
    lastRelease_ = engine::Time::ScaledTime();
  };
  if (tapping_) {
    tapping_ = false;
    release();
    return;
  }
  const bool novice = skill_ == engine::BotSkill::Novice;
  if (novice ? HurryThroughStory(world) : TapThroughStory(world)) return;
  if (!hero || !hero->IsActiveAndEnabled() || !hero->livingBeing() ||
      !hero->livingBeing()->IsAlive()) {
    if (holding_) release();
    pending_ = Move::None;
    impatientAt_ = -1;
    return;
  }
  if (novice) {
    PlayNovice(*hero);
    return;
  }
  Weapon* weapon = hero->currentWeapon.get();
  const Vec2 pos = heroObject->transform.Position().xy();
  const Vec2 facing = heroObject->transform.Right();
  // The angle between the facing and v, in degrees: one arc tangent of the sine and cosine.
  auto offFacing = [&](Vec2 v) {
    const float cross = facing.x * v.y - facing.y * v.x;
    return std::atan2(std::fabs(cross), Vec2::Dot(facing, v)) * engine::kRad2Deg;
  };
  const float range = weapon ? weapon->range : 5.0f;
  const float halfSpread = weapon ? weapon->spreadRangeDegrees * 0.5f : 10.0f;
  const float reach = range * 0.95f;

  // Where this shot's kick would carry the hero, on top of how he moves now, and where he is
  // t seconds on with or without it: drag takes off the same share of what is left each moment.
  const engine::Rigidbody2D* body = heroBody_.get();
  const Vec2 drift = DriftOf(body);
  const Vec2 kick = facing * -KickDistanceOf(*hero, body);
  const Vec2 landing = pos + drift + kick;
  const float drag = body ? body->linearDrag : 0.0f;

  // What is around, in one pass: the nearest goblin, the goblins close by and their centre,
  // whether the spin has one of them in the weapon's cone right now, the goblin near enough to
  // be a threat that is closest in angle, whether a goblin waits where the kick would land, and
  // whether the landing is in the line of a goblin's wand.
  float nearest = 1e9f;
  int crowd = 0;
  Vec2 crowdCentre;
  bool aimed = false;
  float threatAngle = 999;
  bool landingSafe = true;
  // A fireball or goblin in the cone is worth a shot (a fireball can be shot down).
  auto inCone = [&](Vec2 to, float d) {
    const float cone = std::atan2(0.4f, std::max(d, 0.4f)) * engine::kRad2Deg + halfSpread * 0.6f;
    return offFacing(to) < cone;
  };
  for (const Foe& foe : foes_) {
    Whirlboom::LivingBeing* lb = foe.being.get();
    if (!lb) continue;
    engine::Object* o = &lb->object();
    if (lb->IsDestroyed() || !o->ActiveInHierarchy() || !lb->IsAlive()) continue;
    const Vec2 at = o->transform.Position().xy();
    const Vec2 to = at - pos;
    const float d = to.Length();
    if (foe.fireball) {
      if (!aimed && d < std::min(reach, 4.0f) && inCone(to, d)) aimed = true;
      continue;
    }
    nearest = std::min(nearest, d);
    if (d < 2.2f) {
      ++crowd;
      crowdCentre += at;
    }
    if (!aimed && d < reach && inCone(to, d)) aimed = true;
    if (d < 2.4f) threatAngle = std::min(threatAngle, offFacing(to));
    if (Vec2::Distance(at, landing) < 1.6f) landingSafe = false;
    // Keep out of the line of a goblin's wand.
    if (foe.wand && landingSafe) {
      const Vec2 line = o->transform.Right();
      const float along = Vec2::Dot(landing - at, line);
      if (along > 0 && along < 9.0f && ((at + line * along) - landing).Length() < 0.9f)
        landingSafe = false;
    }
  }

  // Walls close by: the recoil should carry the hero away from them, not into a corner.
  constexpr float kHalfW = 5.5f, kHalfH = 13.5f;
  Vec2 wallPush;
  if (pos.x > kHalfW - 1.3f) wallPush.x -= 1;
  if (pos.x < -kHalfW + 1.3f) wallPush.x += 1;
  if (pos.y > kHalfH - 1.3f) wallPush.y -= 1;
  if (pos.y < -kHalfH + 1.3f) wallPush.y += 1;

  // Fireballs on their way: one that will reach the hero where he drifts calls for a dodge, and
  // a kick is only safe when the hero it carries stays clear of every fireball's path.
  constexpr int kSteps = 20;  // the next 1.6 s in steps of 0.08 s
  bool dodge = false;
  bool kickClear = true;
  bool forecast = false;
  std::array<Vec2, kSteps> heroFree, heroKicked;
  for (const auto& shot : shots_) {
    if (dodge && !kickClear) break;  // nothing more to learn
    Whirlboom::Projectile* p = shot.get();
    if (!p) continue;
    engine::Object* o = &p->object();
    if (p->IsDestroyed() || !o->ActiveInHierarchy()) continue;
    const Vec2 mp = o->transform.Position().xy();
    const Vec2 v = p->startingDirection.Normalized() * p->startingSpeed;
    if (Vec2::Dot(pos - mp, v) < 0 && Vec2::Distance(pos, mp) > 1.0f) continue;  // gone by
    if (!forecast) {
      forecast = true;
      float t = 0;
      for (int i = 0; i < kSteps; ++i, t += 0.08f) {
        const float done = drag > 0 ? 1.0f - std::exp(-drag * t) : 0.0f;
        heroFree[i] = pos + drift * done;
        heroKicked[i] = pos + (drift + kick) * done;
      }
    }
    float t = 0;
    for (int i = 0; i < kSteps; ++i, t += 0.08f) {
      const Vec2 ball = mp + v * t;
      if (Vec2::Distance(ball, heroFree[i]) < 0.75f) dodge = true;
      if (Vec2::Distance(ball, heroKicked[i]) < 0.85f) kickClear = false;
    }
  }
  landingSafe = landingSafe && kickClear;

  // Hurt, a med kit is worth a detour.
  const auto* being = hero->livingBeing();
  const bool hurt = being->health < static_cast<int>(being->maxHealth);

  bool fire = false;
  if (dodge) {
    // A fireball on its way: kick out of its path, or shoot it down.
    fire = kickClear || aimed;
  } else if (threatAngle < 115.0f) {
    // A goblin too close to wait for a clean aim: a shot its way, or across it, kicks the hero
    // clear.
    fire = kickClear || threatAngle < 40.0f;
  } else if (crowd >= 2) {
    // Out of the crowd: the recoil pushes against the facing, so face the crowd and shoot.
    Vec2 away = (pos - crowdCentre / static_cast<float>(crowd)).Normalized();
    fire = kickClear && (AngleBetween(facing, -away) < 25.0f || aimed);
  } else if (aimed) {
    fire = landingSafe;
  } else if (wallPush.SqrLength() > 0 && nearest > 3.5f) {
    fire = landingSafe && AngleBetween(facing, -wallPush) < 15.0f;
  } else {
    // Nothing to shoot at: ride the kick towards a power-up lying near, or back to the middle.
    Vec2 goal;
    float best = 1e9f;
    for (const Pickup& pickup : pickups_) {
      Whirlboom::BasePowerUp* pu = pickup.powerUp.get();
      if (!pu) continue;
      engine::Object* o = &pu->object();
      if (pu->IsDestroyed() || pu->IsPickedUp()) continue;
      const Vec2 at = o->transform.Position().xy();
      float d = Vec2::Distance(at, pos);
      // A med kit reads as one on screen; it counts as nearer when he is hurt.
      if (hurt && pickup.medKit) d *= 0.5f;
      if (d < best) {
        best = d;
        goal = at - pos;
      }
    }
    const bool seekPowerUp = best < 7.0f && nearest > 2.5f;
    if (!seekPowerUp) goal = pos * -1.0f;
    if ((seekPowerUp || nearest > 5.0f) && goal.Length() > 0.6f)
      fire = landingSafe && AngleBetween(facing, -goal) < 12.0f;
  }

  const bool reloaded = engine::Time::ScaledTime() - lastRelease_ >= hero->reloadTime;
  // Slow motion does not change what a perfect player sees, but it is what a person would do.
  const bool wantSlow = nearest < 2.5f && hero->slowMotionLeft() > 0.5f;
  if (fire && reloaded) {
    if (holding_) {
      release();
    } else {
      engine::Input::PointerDown(kOffUi);
      holding_ = true;
      tapping_ = true;
    }
  } else if (wantSlow && !holding_) {
    // Held until a shot is wanted: every release fires.
    engine::Input::PointerDown(kOffUi);
    holding_ = true;
  }
}

bool Bot::TapThroughStory(engine::World& world) {
  const double now = engine::Time::RealtimeSinceStartup();
  auto tapAfter = [&](Lookup& lookup, double& seenAt, double wait) {
    if (!Visible(lookup)) {
      seenAt = -1;
      return false;
    }
    if (seenAt < 0) seenAt = now;
    if (now - seenAt + engine::kTimeEpsilon < wait) return false;
    seenAt = now;  // should the tap not take, the next try comes as late again
    return engine::ClickAtPath(world, lookup.path);
  };
  // The tip is read until its close prompt shows, then closed a moment later.
  const engine::Object* hint = Find(lookups_[kTipHintAt]);
  if (hint && !hint->ActiveInHierarchy() && Visible(lookups_[kTipAt])) tipSeenAt_ = now;
  return tapAfter(lookups_[kTipAt], tipSeenAt_, kTipSeconds) ||
         tapAfter(lookups_[kContinueAt], promptSeenAt_, kReadSeconds);
}

float Bot::Uniform(float a, float b) {
  // splitmix64: the same draws on every platform for a seed.
  random_ += 0x9e3779b97f4a7c15ull;
  std::uint64_t z = random_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  return a + (b - a) * static_cast<float>(static_cast<double>(z >> 11) * 0x1.0p-53);
}

bool Bot::HurryThroughStory(engine::World& world) {
  const double now = engine::Time::RealtimeSinceStartup();
  const bool tip = Visible(lookups_[kTipAt]);
  const bool prompt = !tip && Visible(lookups_[kContinueAt]);
  const bool box = !tip && !prompt && Visible(lookups_[kDialogueBoxAt]);
  if (!tip && !prompt && !box) {
    storyTapAt_ = tipSeenAt_ = -1;
    return false;
  }
  if (tip && tipSeenAt_ < 0) {
    tipSeenAt_ = now;
    storyTapAt_ = now;  // the first tap the moment it shows
  }
  if (storyTapAt_ < 0) storyTapAt_ = now + Uniform(kStoryTapMin, kStoryTapMax);
  if (now + engine::kTimeEpsilon < storyTapAt_) return false;
  // Whatever is up gets the next tap a moment later: a line still appearing is shown whole.
  storyTapAt_ = now + Uniform(kStoryTapMin, kStoryTapMax);
  if (holding_) {
    engine::Input::PointerUp(kOffUi);
    holding_ = false;
  }
  return engine::ClickAtPath(world, tip ? kTipScreen : prompt ? kContinuePrompt : kDialogueBox);
}

void Bot::PlayNovice(PlayerController& hero) {
  using engine::Vec2;
  const double now = engine::Time::RealtimeSinceStartup();
  const double scaled = engine::Time::ScaledTime();
  auto act = [&](Move move) {
    if (move == Move::Press && !holding_) {
      engine::Input::PointerDown(kOffUi);
      holding_ = true;
      // Holding is the start of a shot: the whims count from here.
      impatientAt_ = scaled + Uniform(kImpatienceMin, kImpatienceMax);
      return;
    }
    if (move == Move::Press) return;
    if (holding_) {
      engine::Input::PointerUp(kOffUi);
      holding_ = false;
    } else if (move == Move::Tap) {
      engine::Input::PointerDown(kOffUi);
      holding_ = true;
      tapping_ = true;  // let go next frame
    } else {
      return;
    }
    lastRelease_ = scaled;
    impatientAt_ = scaled + Uniform(kImpatienceMin, kImpatienceMax);
    willHold_ = Uniform(0, 1) < kNoviceHoldChance;
  };
  if (impatientAt_ < 0) impatientAt_ = scaled + Uniform(kImpatienceMin, kImpatienceMax);
  if (pending_ != Move::None) {
    if (now + engine::kTimeEpsilon < pendingAt_) return;
    const Move move = pending_;
    pending_ = Move::None;
    act(move);
    return;
  }
  auto decide = [&](Move move) {
    pending_ = move;
    pendingAt_ = now + Uniform(kReactionMin, kReactionMax);
  };

  engine::Object& heroObject = hero.object();
  const Vec2 pos = heroObject.transform.Position().xy();
  const Vec2 facing = heroObject.transform.Right();
  const Weapon* weapon = hero.currentWeapon.get();
  const float range = weapon ? weapon->range : 5.0f;
  // The nearest goblin it can see; fireballs it only ducks from by chance.
  float nearest = 1e9f;
  Vec2 toGoblin;
  for (const Foe& foe : foes_) {
    Whirlboom::LivingBeing* lb = foe.being.get();
    if (!lb || foe.fireball || lb->IsDestroyed() || !lb->IsAlive()) continue;
    const engine::Object& o = lb->object();
    if (!o.ActiveInHierarchy()) continue;
    const Vec2 to = o.transform.Position().xy() - pos;
    const float d = to.Length();
    if (d < nearest) {
      nearest = d;
      toGoblin = to;
    }
  }
  // With no goblin near, a power-up lying about is worth a kick towards: it fires away from it.
  Vec2 aim;
  if (nearest < range) {
    aim = toGoblin;
  } else if (nearest > kNoviceNear) {
    float best = 1e9f;
    for (const Pickup& pickup : pickups_) {
      Whirlboom::BasePowerUp* pu = pickup.powerUp.get();
      if (!pu || pu->IsDestroyed() || pu->IsPickedUp() || !pu->object().ActiveInHierarchy())
        continue;
      const Vec2 to = pu->object().transform.Position().xy() - pos;
      if (to.Length() > 0.5f && to.Length() < best) {
        best = to.Length();
        aim = to * -1.0f;
      }
    }
  }
  const bool target = aim.SqrLength() > 0;
  if (target && AngleBetween(facing, aim) < kAheadDegrees) {
    decide(holding_ ? Move::Release : Move::Tap);
  } else if (target && !holding_ && willHold_ && hero.slowMotionLeft() > 0.3f &&
             (nearest < kNoviceNear || nearest > range)) {
    decide(Move::Press);
  } else if (scaled >= impatientAt_) {
    act(holding_ ? Move::Release : Move::Tap);  // on a whim: nothing to react to
  }
}

}  // namespace app
