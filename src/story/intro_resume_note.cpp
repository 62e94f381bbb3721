/*
 * Evaluates the resume condition once per enabling and switches the note and the objects it
 * replaces to opposite states.
 */
#include "story/intro_resume_note.h"

#include "platform/data/reflect.h"
#include "prefs/player_preferences.h"
#include "story/cut_scene_director.h"

namespace Whirlboom::CutScenes {

// A missing director counts as no resume, so the note is hidden and the other objects are shown.
// Progress stored while the screen is open has no effect until the next enabling.
void IntroResumeNote::OnEnable() {
  const CutSceneDirector* director = cutSceneDirector.get();
  // What the stored progress says the next run does: resume at the fight.
  const bool resumes = director && director->CutScenePlaying() &&
                       Storage::PlayerPreferences::IntroPart1Played() &&
                       !Storage::PlayerPreferences::IntroFinished();
  if (engine::Object* o = note.get()) o->SetActive(resumes);
  for (const auto& ref : hideWhileShown)
    if (engine::Object* o = ref.get()) o->SetActive(!resumes);
}

WB_REGISTER_COMPONENT(IntroResumeNote, "IntroResumeNote") {
  t.WB_FIELD(cutSceneDirector).WB_FIELD(note).WB_FIELD(hideWhileShown);
}

}  // namespace Whirlboom::CutScenes
