// UI cost per frame: laying out a busy HUD and collecting its quads, a dialogue text that a
// revealer rewrites every frame, and the layout plus hit test while a press is held.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/components.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

std::unique_ptr<Sprite> MakeFrameSprite() {
  const char* sheet = R"({"palette": {"x": "#806040", "o": "#302018"},
    "sprites": {"bench_frame": {"border": [3, 3, 3, 3], "rows": [
      "xxxxxxxx", "xxxxxxxx", "xxxooxxx", "xxoooxxx", "xxoooxxx", "xxxooxxx", "xxxxxxxx",
      "xxxxxxxx"]}}})";
  return std::move(Sprites::ParseSheet(sheet, "bench").front());
}

struct Hud {
  World world;
  std::unique_ptr<Sprite> frame = MakeFrameSprite();
  Object* canvas = nullptr;
  std::vector<Text*> texts;

  Object* Box(Object* parent, Vec2 centre, Vec2 size) {
    Object* o = world.CreateObject("Box", &parent->transform);
    UIRect* r = o->AddComponent<UIRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = centre;
    r->sizeDelta = size;
    return o;
  }

  // 12 framed panels, each with 3 icons, a button and a label; 8 free labels; 2 meters.
  Hud() {
    Screen::SetSize(1080, 1920);
    canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 12; ++i) {
      Object* panel = Box(canvas, {90.0f + (i % 3) * 180, 100.0f + (i / 3) * 200}, {170, 190});
      Image* bg = panel->AddComponent<Image>();
      bg->sprite = frame.get();
      bg->imageType = ImageType::Sliced;
      for (int k = 0; k < 3; ++k)
        Box(panel, {30.0f + k * 50, 150}, {40, 40})->AddComponent<Image>()->sprite = frame.get();
      Object* button = Box(panel, {85, 40}, {150, 50});
      button->AddComponent<Image>()->raycastTarget = true;
      button->AddComponent<Button>();
      Text* label = Box(panel, {85, 95}, {160, 40})->AddComponent<Text>();
      label->text = "Wave <color=#FFD040>12</color> x3";
      label->effect = TextEffect::Outline;
      label->alignment = TextAlignment::MiddleCenter;
      texts.push_back(label);
    }
    for (int i = 0; i < 8; ++i) {
      Text* t = Box(canvas, {270, 820.0f + i * 16}, {520, 24})->AddComponent<Text>();
      t->text = "Kills <color=#FF4040>" + std::to_string(i * 7) + "</color>  Time 01:2" +
                std::to_string(i);
      t->fontSize = 12;
      t->effect = TextEffect::Shadow;
      texts.push_back(t);
    }
    for (int i = 0; i < 2; ++i) {
      Image* meter = Box(canvas, {100.0f + i * 340, 900}, {80, 80})->AddComponent<Image>();
      meter->imageType = ImageType::Filled;
      meter->fillMethod = i ? FillMethod::Radial360 : FillMethod::Horizontal;
      meter->fillAmount = 0.63f;
    }
  }
};

void BM_UiHudFrame(benchmark::State& state) {
  Hud hud;
  UiSystem& ui = UiSystem::Of(hud.world);
  std::vector<ScreenQuad> quads;
  for (auto _ : state) {
    quads.clear();
    ui.CollectOverlay(quads, 1080, 1920);
    benchmark::DoNotOptimize(quads.data());
  }
  state.counters["quads"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_UiHudFrame)->Unit(benchmark::kMicrosecond);

// A 240-character dialogue line, revealed one character per frame the way the revealer does:
// the shown part, one half-transparent character, then the hidden rest.
void BM_UiRevealedDialogue(benchmark::State& state) {
  Hud hud;
  Object* box = hud.Box(hud.canvas, {270, 300}, {480, 200});
  Text* dialogue = box->AddComponent<Text>();
  dialogue->effect = TextEffect::Outline;
  std::string line;
  while (line.size() < 240) line += "The goblins are coming, hold your ground and spin! ";
  line.resize(240);
  std::vector<std::string> frames;
  for (std::size_t i = 0; i < line.size(); ++i)
    frames.push_back(line.substr(0, i) + "<color=#FFFFFF80>" + line[i] +
                     "</color><color=#00000000>" + line.substr(i + 1) + "</color>");
  UiSystem& ui = UiSystem::Of(hud.world);
  std::vector<ScreenQuad> quads;
  std::size_t frame = 0;
  for (auto _ : state) {
    dialogue->text = frames[frame++ % frames.size()];  // capacity kept: no allocation
    quads.clear();
    ui.CollectOverlay(quads, 1080, 1920);
    benchmark::DoNotOptimize(quads.data());
  }
}
BENCHMARK(BM_UiRevealedDialogue)->Unit(benchmark::kMicrosecond);

// A press held on a button: every frame lays out and hit-tests to keep its pressed look.
void BM_UiHeldPress(benchmark::State& state) {
  Hud hud;
  UiSystem& ui = UiSystem::Of(hud.world);
  Input::BeginFrame();
  Input::PointerDown({180, 1830});  // on the first panel's button
  ui.PollInput();
  for (auto _ : state) {
    Input::BeginFrame();
    ui.PollInput();
  }
}
BENCHMARK(BM_UiHeldPress)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
