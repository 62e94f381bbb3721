// Animator playback: transitions, events, normalised starts, time sources and parameters.
#include <cmath>
#include <functional>

#include "platform/animation/animation_fixture.h"
#include "platform/core/time.h"
#include "platform/data/loader.h"

namespace animtest {
namespace {

using engine::Animator;
using engine::LogLevel;

// Shorthand for the two components these tests read most. Both helpers dereference what
// GetComponent finds, so Calls needs an object that was made with a Listener.
class AnimatorTest : public AnimationTest {
 protected:
  Animator* AnimatorOf(engine::Object* o) { return o->GetComponent<Animator>(); }
  std::vector<std::string>& Calls(engine::Object* o) { return o->GetComponent<Listener>()->calls; }
};

// ---------------------------------------------------------------- transitions

struct Step {
  std::function<void(Animator&)> action;  // before the frames; may be empty
  int frames;                             // of 0.05 s
  const char* state;                      // expected afterwards
  float normalized = -1;                  // expected afterwards when >= 0
};

// One scripted run: each step acts, lets frames pass, then states what must hold. The name becomes
// the suffix of the test's name, and googletest accepts letters, digits and underscores there and
// wants every name to be different.
struct TransitionCase {
  const char* name;
  const char* controller;
  std::vector<Step> steps;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TransitionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TransitionCase& c, std::ostream* os) {
  *os << c.name;
}

class TransitionTest : public AnimatorTest, public ::testing::WithParamInterface<TransitionCase> {};

// Plays the steps of a case on one object, so state, time and pending triggers carry over from
// step to step.
TEST_P(TransitionTest, FollowsItsConditions) {
  const TransitionCase& c = GetParam();
  engine::Object* o = Make(c.controller);
  Frames(1);  // start: the default state plays
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    // An empty std::function must be skipped, since calling it would throw std::bad_function_call.
    // Steps written with {} only let time pass.
    if (s.action) s.action(*AnimatorOf(o));
    // Zero frames is a valid step: ResetTriggerForgetsIt uses it to act and check again without
    // advancing.
    Frames(s.frames);
    EXPECT_EQ(AnimatorOf(o)->CurrentStateName(), s.state) << "after step " << i;
    // The default of -1 leaves the time unchecked. Zero is a real expectation: it shows that the
    // state was entered on the last frame.
    if (s.normalized >= 0) {
      EXPECT_NEAR(AnimatorOf(o)->NormalizedTime(), s.normalized, 1e-4) << "after step " << i;
    }
  }
}

// These factories build the actions of the table below. The lambdas keep the bare pointer, so the
// name has to outlive the test run, as a string literal does.
auto Trigger(const char* n) {
  return [n](Animator& a) { a.SetTrigger(n); };
}
auto ResetTrig(const char* n) {
  return [n](Animator& a) { a.ResetTrigger(n); };
}
auto Bool(const char* n, bool v) {
  return [n, v](Animator& a) { a.SetBool(n, v); };
}
auto Float(const char* n, float v) {
  return [n, v](Animator& a) { a.SetFloat(n, v); };
}
// Jumps to the state by name and needs no transition leading there; the any-state case relies on
// this to get into "spin_noweapon".
auto PlayState(const char* n) {
  return [n](Animator& a) { a.Play(n); };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionTest,
    ::testing::Values(
        // Player_Fire lasts 4 frames at 16 fps = 0.25 s, then returns to idle by exit time.
        TransitionCase{
            "ExitTimeEndsFire",
            "AnimTestHero",
            {{PlayState("Player_Fire"), 4, "Player_Fire", 0.8f}, {{}, 1, "Player_Idle", 0.0f}}},
        TransitionCase{"BoolToDeadPoseAndBack",
                       "AnimTestHero",
                       {{Bool("isDead", true), 1, "Player_Dead", 0.0f},
                        // from any state, but not restarting the dead pose every frame
                        {{}, 3, "Player_Dead", 0.15f / 0.0833333f},
                        {Bool("isDead", false), 1, "Player_Idle", 0.0f}}},
        TransitionCase{"FloatGreaterAndLess",
                       "AnimTestHero",
                       {{Float("speed", 0.5f), 1, "Player_Idle"},  // not greater than 0.5
                        {Float("speed", 1.0f), 1, "Walk"},
                        {Float("speed", 0.2f), 1, "Player_Idle"}}},
        TransitionCase{"AnyStateLeavesAStatePlayedByName",
                       "AnimTestHero",
                       {{PlayState("spin_noweapon"), 2, "spin_noweapon"},
                        {Bool("isDead", true), 1, "Player_Dead"}}},
        TransitionCase{"TriggerIsConsumed",
                       "AnimTestEffects",
                       {{Trigger("damaged"), 1, "Flash", 0.0f},
                        {{}, 2, "Flash", 0.25f},  // consumed: the flash is not restarted
                        {{}, 6, "Rest"}}},
        TransitionCase{"ToSelfRestartsOnANewTrigger",
                       "AnimTestEffects",
                       {{Trigger("increment"), 3, "Bump", 0.5f},
                        {Trigger("increment"), 1, "Bump", 0.0f},
                        {{}, 4, "Rest"}}},
        TransitionCase{"UnusedTriggerWaitsForATransition",
                       "AnimTestEffects",
                       {{Trigger("fadeIn"), 2, "Rest"},  // no transition from Rest uses it
                        {Trigger("fadeOut"), 1, "FadeOut"},
                        {{}, 10, "Covered"},
                        {{}, 1, "FadeIn"}}},
        TransitionCase{"ResetTriggerForgetsIt",
                       "AnimTestEffects",
                       {{Trigger("fadeIn"), 1, "Rest"},
                        {ResetTrig("fadeIn"), 0, "Rest"},
                        {Trigger("fadeOut"), 11, "Covered"},
                        {{}, 5, "Covered"}}}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- events

TEST_F(AnimatorTest, EventsAtFramesFireOnceInOrderAlsoAcrossOneLongFrame) {
  // Two objects on the same controller cover the same time, one in several advances and one in a
  // single advance. Their event lists must come out equal.
  engine::Object* stepwise = Make("AnimTestEvents");
  engine::Object* oneGo = Make("AnimTestEvents");
  Frames(1);  // both at 0.05 s of "Once" (frames at 0.1, 0.2, 0.3; "end" at 0.5)
  EXPECT_TRUE(Calls(stepwise).empty());

  // From 0.05 s to 0.35 s, which crosses 0.1, 0.2 and 0.3 in one call. The events must arrive in
  // time order.
  AnimatorOf(stepwise)->Advance(0.3f);  // passes frames 1, 2 and 3 at once
  EXPECT_EQ(Calls(stepwise), (std::vector<std::string>{"a", "b", "c"}));
  // 0.35 + 0.15 = 0.5, the length of "Once". Reaching an event's time is enough to fire it, and
  // the next call must not fire it a second time.
  AnimatorOf(stepwise)->Advance(0.15f);  // exactly onto the end
  AnimatorOf(stepwise)->Advance(2.0f);   // holding the last pose fires nothing more
  AnimatorOf(oneGo)->Advance(10.0f);

  const std::vector<std::string> all{"a", "b", "c", "end"};
  EXPECT_EQ(Calls(stepwise), all);
  EXPECT_EQ(Calls(oneGo), all);
}

TEST_F(AnimatorTest, LoopingStateFiresItsEventsOnEveryLoop) {
  engine::Object* o = Make("AnimTestEvents");
  Animator* a = AnimatorOf(o);
  a->Play("Looping");  // 0.2 s: "start" at 0, "mid" at 0.1
  // An advance of zero still starts the state and fires the event that sits at time 0.
  a->Advance(0);
  EXPECT_EQ(Calls(o), (std::vector<std::string>{"start"}));
  a->Advance(0.45f);  // to 0.45: mid, start, mid, start
  EXPECT_EQ(Calls(o), (std::vector<std::string>{"start", "mid", "start", "mid", "start"}));
  // Normalised time counts whole loops as well: 0.45 / 0.2 = 2.25, not 0.25.
  EXPECT_NEAR(a->NormalizedTime(), 2.25f, 1e-4);
}

// Starting part of the way in treats the events before the start as past, so they are skipped and
// not caught up.
TEST_F(AnimatorTest, NormalisedStartSkipsEarlierEvents) {
  engine::Object* o = Make("AnimTestEvents");
  Frames(1);
  Animator* a = AnimatorOf(o);
  a->Play("Once", 0.37f);  // 0.185 s into 0.5 s: past frame 1's event, on frame 1's sprite
  // Checked before any advance: Play alone already sets the time and shows the matching sprite.
  EXPECT_NEAR(a->NormalizedTime(), 0.37f, 1e-6);
  EXPECT_EQ(o->GetComponent<Visual>()->sprite, SpriteNamed("anim_test_idle_1"));
  // From 0.185 s on, the events at 0.2, 0.3 and 0.5 are still ahead; "a" at 0.1 is not.
  a->Advance(1.0f);
  EXPECT_EQ(Calls(o), (std::vector<std::string>{"b", "c", "end"}));
}

// An exception from a receiver is caught and logged with event, state and object, and the
// remaining events go on. An event that plays another state ends the old state's run at that
// point.
TEST_F(AnimatorTest, EventFaultsAreLoggedAndPlayFromAnEventStopsTheOldState) {
  engine::Object* o = Make("AnimTestEvents");
  Animator* a = AnimatorOf(o);
  a->Play("Faulty");
  a->Advance(1.0f);
  // Boom threw; the events after it still ran, up to the one that played another state.
  EXPECT_EQ(Calls(o), (std::vector<std::string>{"after boom", "typed"}));
  // The text starts with the exception's own message, which comes from Listener::Boom.
  EXPECT_EQ(Logged(LogLevel::Error, "boom (animation event Boom of state 'Faulty' on 'Thing')"), 1);
  // "Looping" is current, yet its "start" event is missing from the calls above: the rest of the
  // 1.0 s was not spent on the new state.
  EXPECT_EQ(a->CurrentStateName(), "Looping");
  // The new state's event at time 0 comes with the next advance, even one of zero length.
  a->Advance(0);
  EXPECT_EQ(Calls(o).back(), "start");
}

// "Once" has four Mark events and nothing here can receive them. The first run logs four errors,
// one per event, and the second run must add none.
TEST_F(AnimatorTest, EventWithoutReceiverIsAnErrorOncePerEvent) {
  engine::Object* o = Make("AnimTestEvents", /*withListener=*/false);
  Animator* a = AnimatorOf(o);
  a->Advance(1.0f);
  a->Play("Once");
  a->Advance(1.0f);
  EXPECT_EQ(
      Logged(LogLevel::Error, "Animation event Mark of state 'Once' on 'Thing' has no receiver"),
      4);
}

// Covers the whole fade: out, covered, and back in. The trigger is set before the first frame and
// must be kept until then.
TEST_F(AnimatorTest, FadeOverlayCallsBackOnceWhenCovered) {
  engine::Object* o = Make("AnimTestEffects");
  Animator* a = AnimatorOf(o);
  auto* visual = o->GetComponent<Visual>();
  a->SetTrigger("fadeOut");
  Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "FadeOut");
  // "FadeOut" takes 0.5 s and was entered at time 0, so five frames (0.25 s) give half the alpha
  // and five more finish it.
  Frames(5);
  EXPECT_NEAR(visual->color.a, 0.5f, 1e-4);
  Frames(5);
  EXPECT_EQ(a->CurrentStateName(), "Covered");
  // Another second in the covered state, long enough to show a callback that would repeat there.
  Frames(20);
  EXPECT_EQ(Calls(o), (std::vector<std::string>{"OnFadeOutAnimationComplete"}));
  EXPECT_FLOAT_EQ(visual->color.a, 1);
  a->SetTrigger("fadeIn");
  // One frame to enter the fade and the rest, up to 0.55 s, to run it and return to "Rest".
  Frames(12);
  EXPECT_EQ(a->CurrentStateName(), "Rest");
  EXPECT_FLOAT_EQ(visual->color.a, 0);
}

// ---------------------------------------------------------------- time and enabling

TEST_F(AnimatorTest, SpeedUnscaledTimeAndTheEnableFlag) {
  engine::Object* fast = Make("AnimTestHero");
  engine::Object* scaled = Make("AnimTestEffects");  // "Rest" lasts 1 s
  engine::Object* unscaled = Make("AnimTestEffects");
  engine::Object* disabled = Make("AnimTestEvents");  // "Once" lasts 0.5 s, events from 0.1 s
  AnimatorOf(fast)->speed = 2;
  AnimatorOf(unscaled)->unscaledTime = true;
  // Starts all four and brings "Once" to 0.05 s, before its first event, ahead of the disabling.
  Frames(1);
  AnimatorOf(disabled)->SetEnabled(false);
  AnimatorOf(disabled)->Advance(1.0f);  // ignored too

  AnimatorOf(fast)->Play("Player_Fire");
  Frames(3);  // 0.15 s at double speed passes its 0.25 s
  EXPECT_EQ(AnimatorOf(fast)->CurrentStateName(), "Player_Idle");

  // The time scale is global, so it is set back right after the paused frames and before the
  // checks.
  engine::Time::SetTimeScale(0);
  Frames(4);
  engine::Time::SetTimeScale(1);
  // The scaled one ran 1 + 3 frames, 0.2 s of the 1 s "Rest". The unscaled one also ran the 4
  // paused frames, 0.4 s. The disabled one stayed at 0.05 of 0.5 s.
  EXPECT_NEAR(AnimatorOf(scaled)->NormalizedTime(), 0.2f, 1e-5);
  EXPECT_NEAR(AnimatorOf(unscaled)->NormalizedTime(), 0.4f, 1e-5);
  EXPECT_NEAR(AnimatorOf(disabled)->NormalizedTime(), 0.1f, 1e-5);
  EXPECT_TRUE(Calls(disabled).empty());

  AnimatorOf(disabled)->SetEnabled(true);
  Frames(1);  // carries on where it stopped
  // 0.05 + 0.05 = 0.1 s, which is 0.2 of the length and lands on the first event. Time missed
  // while disabled is not made up.
  EXPECT_NEAR(AnimatorOf(disabled)->NormalizedTime(), 0.2f, 1e-5);
  EXPECT_EQ(Calls(disabled), (std::vector<std::string>{"a"}));
}

// ---------------------------------------------------------------- parameters

TEST_F(AnimatorTest, ParametersBeforeStartAndUnknownNames) {
  engine::Object* o = Make("AnimTestHero");
  Animator* a = AnimatorOf(o);
  EXPECT_FALSE(a->GetBool("isDead"));  // the default, before the animator ever ran
  a->SetBool("isDead", true);          // kept until the first frame
  a->SetFloat("speed", 3);
  EXPECT_TRUE(a->GetBool("isDead"));
  EXPECT_FLOAT_EQ(a->GetFloat("speed"), 3);

  // The repeats show that each wrong name warns a single time, as calls like these may be made on
  // every frame.
  for (int i = 0; i < 3; ++i) {
    a->SetBool("isDaed", true);
    EXPECT_FALSE(a->GetBool("isDaed"));
    a->SetTrigger("speed");  // a float, not a trigger
    a->Play("Player_Jump");
  }
  EXPECT_EQ(Logged(LogLevel::Warning, "no parameter 'isDaed'"), 1);
  EXPECT_EQ(Logged(LogLevel::Warning, "parameter 'speed' is a float, not a trigger"), 1);
  EXPECT_EQ(Logged(LogLevel::Warning, "no state 'Player_Jump'"), 1);
  // The first frame starts the animator and takes a transition at once. With "speed" at 3 as well,
  // the dead state is still the one that results.
  Frames(1);
  EXPECT_EQ(a->CurrentStateName(), "Player_Dead");
}

// A state asked for before the first frame must not be overwritten when the animator starts.
TEST_F(AnimatorTest, PlayBeforeStartWinsOverTheDefaultState) {
  engine::Object* o = Make("AnimTestHero");
  AnimatorOf(o)->Play("stand_noweapon");
  Frames(1);
  EXPECT_EQ(AnimatorOf(o)->CurrentStateName(), "stand_noweapon");
}

TEST_F(AnimatorTest, AnimatorWithoutControllerIsHarmless) {
  engine::Object* o = world->CreateObject("Empty");
  auto* a = o->AddComponent<Animator>();
  Frames(2);
  a->Play("Player_Idle");
  a->SetTrigger("go");
  EXPECT_FALSE(a->GetBool("isDead"));
  EXPECT_EQ(a->CurrentStateName(), "");
  EXPECT_EQ(a->NormalizedTime(), 0);
  // Three warnings for two frames, three named calls and two reads: not every use of an animator
  // without a controller warns.
  EXPECT_EQ(Logged(LogLevel::Warning, "Animator on 'Empty' has no controller"), 3);
}

// ---------------------------------------------------------------- data

TEST_F(AnimatorTest, SetUpFromSceneDataAndDrivenByNamedOperations) {
  engine::InstallSceneLoading(*world);
  // ASSERT, because the lookups below are dereferenced and would be null without the scene.
  ASSERT_TRUE(world->LoadSceneNow("AnimTestScene"));
  engine::Object* overlay = world->FindByPath("Overlay");
  engine::Object* hero = world->FindByPath("Hero");
  Animator* fade = AnimatorOf(overlay);
  ASSERT_NE(fade->controller, nullptr);
  EXPECT_NE(AnimatorOf(hero)->controller, fade->controller);
  // Compares addresses: naming a controller in a scene gives the shared instance that Get returns,
  // not a copy.
  EXPECT_EQ(fade->controller, &engine::AnimatorController::Get("AnimTestEffects"));
  EXPECT_TRUE(fade->unscaledTime);
  EXPECT_FLOAT_EQ(AnimatorOf(hero)->speed, 2);

  // What buttons and other data-bound calls do.
  engine::Value trigger[] = {std::string("fadeOut")};
  EXPECT_EQ(engine::CallOperation(*overlay, "SetTrigger", trigger), 1);
  // The second value is the normalised start, so the hero begins halfway through "Player_Fire".
  engine::Value play[] = {std::string("Player_Fire"), 0.5f};
  EXPECT_EQ(engine::CallOperation(*hero, "Play", play), 1);
  engine::Time::SetTimeScale(0);  // the fade runs while the game is paused
  // One frame enters the fade, ten cover the 0.5 s and one is to spare. At speed 2 the hero would
  // have left "Player_Fire" in that time if its clock had run.
  Frames(12);
  engine::Time::SetTimeScale(1);
  EXPECT_EQ(fade->CurrentStateName(), "Covered");
  EXPECT_EQ(Calls(overlay), (std::vector<std::string>{"OnFadeOutAnimationComplete"}));
  EXPECT_EQ(AnimatorOf(hero)->CurrentStateName(), "Player_Fire");  // paused with the game
}

// The first copy is changed before the second is made. The second must still start from the
// template's defaults, which shows that parameters live in the animator and not in the shared
// controller or the template.
TEST_F(AnimatorTest, TemplateCopiesShareTheControllerNotThePlayback) {
  const engine::Template& goblin = engine::Templates::Get("AnimTestGoblin");
  engine::Object* first = engine::Instantiate(goblin);
  Frames(1);
  AnimatorOf(first)->SetBool("isDead", true);
  Frames(1);
  engine::Object* second = engine::Instantiate(goblin);
  Frames(1);
  EXPECT_EQ(AnimatorOf(second)->controller, AnimatorOf(first)->controller);
  EXPECT_FLOAT_EQ(AnimatorOf(second)->speed, 1.5f);
  EXPECT_EQ(AnimatorOf(first)->CurrentStateName(), "Player_Dead");
  EXPECT_EQ(AnimatorOf(second)->CurrentStateName(), "Player_Idle");
  EXPECT_FALSE(AnimatorOf(second)->GetBool("isDead"));
}

// The fault sits in the controller file that the scene names. The message must lead from the
// scene, object and field to that file, so both halves are checked.
TEST_F(AnimatorTest, SceneNamingABadControllerFailsWithBothFiles) {
  engine::ObjectTree tree;
  std::string error;
  EXPECT_FALSE(engine::BuildSceneByName("AnimTestBadController", &tree, &error));
  EXPECT_NE(error.find("AnimTestBadController.scene.json: object 'Broken': component Animator: "
                       "field 'controller'"),
            std::string::npos)
      << error;
  // The index counts from 0, so frames[1] is the second frame of the state.
  EXPECT_NE(error.find("AnimTestBadSprite.anim.json: state 'Idle': frames[1]: unknown sprite "
                       "'anim_test_missing'"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace animtest
