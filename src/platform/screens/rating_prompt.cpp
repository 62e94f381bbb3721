/*
 * Asks the player for a store rating with a modal dialog, and keeps in Settings when it asked and
 * whether the store page was opened. Prepare may build the dialog hidden ahead of time;
 * RequestRating consults WhyNot, stores the time, then reveals that dialog or builds one on the
 * spot. The buttons lead to Rate or Later, which both close it. Dialog, store address and clock
 * share one static State without a lock, so calls belong on one thread.
 */
#include "platform/screens/rating_prompt.h"

#include <ctime>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/sprite.h"
#include "platform/services/url_opener.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"

namespace engine {
namespace {

struct State {
  std::string storeUrl = "https://whirlboom.example/store";
  RatingPrompt::Clock clock;
  Ref<Object> dialog;
};

State& S() {
  static State state;
  return state;
}

long long MinutesNow() {
  if (S().clock) return S().clock();
  return static_cast<long long>(std::time(nullptr)) / 60;
}

// Colours of the art palette.
constexpr Color kInk{0.086f, 0.059f, 0.078f, 1};        // k
constexpr Color kWarmWhite{1.0f, 0.949f, 0.839f, 1};    // w
constexpr Color kParchment{0.788f, 0.659f, 0.494f, 1};  // t

Object* Rect(World& world, Object* parent, const char* name, Vec2 centre, Vec2 size) {
  Object* o = world.CreateObject(name, &parent->transform);
  UIRect* r = o->AddComponent<UIRect>();
  r->anchoredPosition = centre;  // from the parent's centre
  r->sizeDelta = size;
  return o;
}

Text* Label(World& world, Object* parent, const char* name, Vec2 centre, Vec2 size,
            std::string text, float fontSize, Color color) {
  Text* t = Rect(world, parent, name, centre, size)->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = TextAlignment::MiddleCenter;
  t->wrap = false;
  t->richText = false;
  t->effect = TextEffect::Shadow;
  t->effectColor = kInk;
  return t;
}

// In the look of the game's own buttons: a wooden plate with a capital label.
void AddButton(World& world, Object* panel, const char* name, float x, const char* label,
               void (*onClick)()) {
  Object* o = Rect(world, panel, name, {x, -68}, {176, 72});
  Image* image = o->AddComponent<Image>();
  image->sprite = Sprites::Find("ui_button");
  image->imageType = ImageType::Sliced;
  Button* button = o->AddComponent<Button>();
  button->pressedColor = {0.75f, 0.68f, 0.6f, 1};
  button->clicked.Add([onClick] { onClick(); });
  Text* text = Label(world, o, "Label", {0, 0}, {168, 48}, label, 36, kWarmWhite);
  text->effectColor = kInk;
}

// The new root replaces whatever S().dialog pointed to without destroying it, so callers first
// check that this world has no dialog. It comes out visible.
void Build(World& world) {
  Object* root = world.CreateObject("RatingPrompt");
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->sortOrder = 1000;  // over every screen of the game
  canvas->pixelScale = 4;
  canvas->expand = true;

  Object* shade = world.CreateObject("Shade", &root->transform);
  Image* dim = shade->AddComponent<Image>();
  dim->sprite = Sprites::Find("ui_white");
  // Light, so that what the end screen says (a victory's title, an unlock) still reads above
  // the dialog.
  dim->color = {kInk.r, kInk.g, kInk.b, 0.35f};
  dim->raycastTarget = true;  // the dialog is modal

  // Low on the screen, over the end screens' buttons that it stands in for until it is
  // answered, and clear of their titles and news higher up.
  Object* panel = Rect(world, root, "Panel", {0, 24}, {448, 248});
  UIRect* place = panel->GetComponent<UIRect>();
  // With anchors and pivot at the bottom centre, the offset {0, 24} is the gap between the
  // canvas's bottom edge and the panel's own.
  place->anchorMin = place->anchorMax = {0.5f, 0};
  place->pivot = {0.5f, 0};
  Image* frame = panel->AddComponent<Image>();
  frame->sprite = Sprites::Find("ui_panel");
  frame->imageType = ImageType::Sliced;
  frame->raycastTarget = true;
  Label(world, panel, "Title", {0, 88}, {400, 44}, "Enjoying the game?", 32, kWarmWhite);
  Object* stars = Rect(world, panel, "Stars", {0, 46}, {240, 40});
  for (int i = 0; i < 5; ++i) {
    // Centres fall at -96, -48, 0, 48 and 96, leaving 8 between stars 40 wide.
    Image* star = Rect(world, stars, "Star", {(i - 2) * 48.0f, 0}, {40, 40})->AddComponent<Image>();
    star->sprite = Sprites::Find("icon_star");
  }
  Label(world, panel, "Message", {0, 8}, {400, 28}, "A few stars in the store help a lot.", 20,
        kParchment);
  AddButton(world, panel, "Rate", -100, "RATE", &RatingPrompt::Rate);
  AddButton(world, panel, "Later", 100, "LATER", &RatingPrompt::Later);
  S().dialog = Ref<Object>(root);
}

// Does nothing when there is no dialog. Clearing the reference makes IsShowing false at once,
// whenever the world gets round to the destruction.
void Close() {
  if (Object* dialog = S().dialog.get())
    if (World* world = dialog->GetWorld()) world->Destroy(dialog);
  S().dialog = nullptr;
}

}  // namespace

// A dialog that Prepare left hidden does not count, nor does one destroyed along with its scene.
bool RatingPrompt::IsShowing() {
  const Object* dialog = S().dialog.get();
  return dialog && !dialog->IsDestroyed() && dialog->ActiveSelf();
}

namespace {

enum class Refusal { kNone, kRated, kInTheFuture, kRecently };

// Why the dialog may not show now, and how many days ago it showed.
Refusal WhyNot(long long now, long long* daysAgo) {
  if (Settings::GetInt(RatingPrompt::kRatedKey, 0) == 1) return Refusal::kRated;
  // Without this test the default 0 would read as "shown at minute 0", and a test clock below
  // 43200 would be refused.
  if (Settings::HasKey(RatingPrompt::kShownAtKey)) {
    const long long last = Settings::GetInt(RatingPrompt::kShownAtKey, 0);
    // 30 days make 43200 minutes: asked 43199 minutes ago is refused and logged as 29 days, 43200
    // is allowed.
    const long long wait = static_cast<long long>(RatingPrompt::kDaysBetweenPrompts) * 24 * 60;
    if (last > now) return Refusal::kInTheFuture;
    *daysAgo = (now - last) / (24 * 60);
    if (now - last < wait) return Refusal::kRecently;
  }
  return Refusal::kNone;
}

// A dialog left over from another world is passed over, so the current scene gets its own.
Object* PreparedDialog(World& world) {
  Object* dialog = S().dialog.get();
  return dialog && !dialog->IsDestroyed() && dialog->GetWorld() == &world ? dialog : nullptr;
}

}  // namespace

// Writes no setting and logs nothing: a dialog that is built but never revealed does not start the
// waiting time.
void RatingPrompt::Prepare() {
  World* world = World::Current();
  if (!world || PreparedDialog(*world)) return;
  long long days = 0;
  if (WhyNot(MinutesNow(), &days) != Refusal::kNone) return;
  Build(*world);
  S().dialog->SetActive(false);
}

bool RatingPrompt::RequestRating() {
  World* world = World::Current();
  if (!world || IsShowing()) return false;
  const long long now = MinutesNow();
  long long days = 0;
  switch (WhyNot(now, &days)) {
    case Refusal::kRated:
      Log::Info("Not asking for a rating: the player has rated the game");
      return false;
    case Refusal::kInTheFuture:
      // Restarts the wait from the present. Otherwise a clock set back a year would silence the
      // prompt for that year and 30 days more.
      Settings::SetInt(kShownAtKey, static_cast<int>(now));
      Log::Info("Not asking for a rating: the last request is dated in the future");
      return false;
    case Refusal::kRecently:
      Log::Info("Not asking for a rating: asked {0} days ago", days);
      return false;
    case Refusal::kNone:
      break;
  }
  // Stored before the dialog appears, so quitting with it open still counts as asked. Minutes fit
  // an int for some 4000 years.
  Settings::SetInt(kShownAtKey, static_cast<int>(now));
  if (Object* prepared = PreparedDialog(*world))
    prepared->SetActive(true);
  else
    Build(*world);
  Log::Info("Asking the player for a rating");
  return true;
}

void RatingPrompt::Rate() {
  Close();
  Log::Info("Opening the store page for a rating");
  // The key is written only when the address was handed on; after a failed opening the prompt may
  // return once the wait is over.
  if (UrlOpener::Open(S().storeUrl)) Settings::SetInt(kRatedKey, 1);
}

void RatingPrompt::Later() {
  Close();
}

void RatingPrompt::SetStoreUrl(std::string url) {
  S().storeUrl = std::move(url);
}

const std::string& RatingPrompt::StoreUrl() {
  return S().storeUrl;
}

// Handing back the old clock lets a test put it back afterwards.
RatingPrompt::Clock RatingPrompt::SetClock(Clock clock) {
  Clock previous = std::move(S().clock);
  S().clock = std::move(clock);
  return previous;
}

}  // namespace engine
