#include "platform/backend/web_page.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/core/app_focus.h"
#include "platform/data/call_list.h"
#include "platform/render/components.h"
#include "platform/render/renderer.h"
#include "platform/services/animated_clip.h"
#include "platform/services/file_hand_over.h"
#include "platform/services/haptics.h"
#include "platform/services/url_opener.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"

// web/page.js
extern "C" {
void wb_page_install();
// The canvas as the page last laid it out (kept by the page, so asking forces no layout):
// safe-area insets left, top, right, bottom and the size in CSS pixels, then the size in
// drawable pixels.
void wb_page_metrics(float* out);
void wb_page_first_frame();
// Applies a write's changes (Settings::LastWriteChanges) to the browser's lasting copy of the
// file at `path`.
void wb_storage_write(const char* path, const char* changes);
void wb_open_url(const char* url);
void wb_gl_restore_extensions();
// Shares or downloads a file of the in-memory file system, then removes it; answers through
// wbFileHandedOver with the token.
void wb_hand_over_file(const char* path, const char* name, const char* type, int token);
void wb_vibrate(int milliseconds);
}

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

// Files being handed over, by token, and the page's answers, delivered at the next frame so
// that they meet the game inside a frame like every other input.
struct HandOvers {
  std::map<int, HandOverDone> pending;
  std::vector<std::pair<int, HandOverOutcome>> answers;
  int nextToken = 1;
};

HandOvers& H() {
  static HandOvers h;
  return h;
}

void DeliverHandOvers() {
  HandOvers& h = H();
  if (h.answers.empty()) return;
  std::vector<std::pair<int, HandOverOutcome>> answers;
  answers.swap(h.answers);
  for (auto& [token, outcome] : answers) {
    auto it = h.pending.find(token);
    if (it == h.pending.end()) continue;
    HandOverDone done = std::move(it->second);
    h.pending.erase(it);
    done(outcome);
  }
}

struct PageMetrics {
  EdgeInsets insets;  // CSS pixels
  float cssWidth = 0, cssHeight = 0;
  int width = 0, height = 0;  // drawable pixels

  float PixelsPerCssX() const { return cssWidth > 0 ? static_cast<float>(width) / cssWidth : 1; }
  float PixelsPerCssY() const { return cssHeight > 0 ? static_cast<float>(height) / cssHeight : 1; }
};

PageMetrics Metrics() {
  float m[8] = {};
  wb_page_metrics(m);
  PageMetrics p;
  p.insets = {m[0], m[1], m[2], m[3]};
  p.cssWidth = m[4];
  p.cssHeight = m[5];
  p.width = static_cast<int>(m[6]);
  p.height = static_cast<int>(m[7]);
  return p;
}

class WebPage : public Service {
 public:
  explicit WebPage(Renderer* renderer) : renderer_(renderer) {
    if (renderer_) renderer_->SetErrorCheckInterval(60);  // once a second
  }

  void PollInput() override {
    DeliverHandOvers();
    if (!renderer_) return;  // a headless run draws nothing, so nothing can be lost
    // The loss may come before its event: stop drawing before the frame meets it.
    if (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context())) ContextLost();
    if (restorePending_) Restore();
    UpdateSafeArea();
  }

  void Render() override {
    if (firstFrameSeen_ || !renderer_ || renderer_->FramesDrawn() == 0) return;
    firstFrameSeen_ = true;
    wb_page_first_frame();
    Log::Info(Format("First frame drawn {0} ms after the page opened",
                     static_cast<long long>(emscripten_get_now())));
  }

  void ContextLost() {
    if (!renderer_ || !renderer_->HasContext()) return;
    renderer_->ContextLost();
    Log::Warning("Graphics context lost: drawing stops until the browser gives it back");
  }
  void ContextRestored() { restorePending_ = true; }
  Renderer* renderer() const { return renderer_; }

 private:
  void Restore() {
    restorePending_ = false;
    wb_gl_restore_extensions();
    std::string error;
    if (renderer_->ContextRestored(&error))
      Log::Info("Graphics context restored");
    else
      Log::Error("Graphics context could not be restored: " + error);
  }

  void UpdateSafeArea() {
    const PageMetrics m = Metrics();
    const float sx = m.PixelsPerCssX(), sy = m.PixelsPerCssY();
    const EdgeInsets in = InsetsInPicture(
        {m.insets.left * sx, m.insets.top * sy, m.insets.right * sx, m.insets.bottom * sy},
        renderer_->Picture(), m.width, m.height);
    Screen::SetSafeAreaInsets({in.left, in.top, in.right, in.bottom});
  }

  Renderer* renderer_;
  bool restorePending_ = false;
  bool firstFrameSeen_ = false;
};

WebPage* g_page = nullptr;  // the run's page; the world lives as long as the page

EM_BOOL OnContextLost(int, const void*, void*) {
  if (g_page) g_page->ContextLost();
  return EM_TRUE;  // taken: without this the browser never gives the context back
}

EM_BOOL OnContextRestored(int, const void*, void*) {
  if (g_page) g_page->ContextRestored();
  return EM_TRUE;
}

}  // namespace

void InstallWebPage(Runtime& runtime) {
  wb_page_install();
  Settings::SetWriteHook(
      [] { wb_storage_write(Settings::FilePath().c_str(), Settings::LastWriteChanges().c_str()); });
  UrlOpener::SetHandler([](std::string_view url) {
    wb_open_url(std::string(url).c_str());
    return true;
  });
  FileHandOver::SetHandler([](const std::string& path, const std::string& name,
                              const std::string& type, HandOverDone done) {
    const int token = H().nextToken++;
    H().pending.emplace(token, std::move(done));
    wb_hand_over_file(path.c_str(), name.c_str(), type.c_str(), token);
  });
  Haptics::SetHandler([](int milliseconds) { wb_vibrate(milliseconds); });
  runtime.onWorldCreated.push_back([](Runtime& rt) {
    auto page = std::make_unique<WebPage>(rt.world().FindService<Renderer>());
    g_page = page.get();
    rt.world().AddService(std::move(page));
  });
  emscripten_set_webglcontextlost_callback(kCanvas, nullptr, false, &OnContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, false, &OnContextRestored);
}

}  // namespace engine

// Called by web/page.js; the functions from wbObjectCentre on serve tests and tools that drive
// the page.
extern "C" {

// The page makes clips in its idle time between frames (where the browser has idle
// callbacks), so the frames leave them alone.
EMSCRIPTEN_KEEPALIVE void wbClipsInIdleTime() {
  engine::AudioSystem::SetClipWorkPerFrame(0);
}

// The replay's colour table first (the arena's first pictures need it two frames in), then
// the clips waiting to be made.
EMSCRIPTEN_KEEPALIVE void wbWorkClips(double milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  static const std::shared_ptr<const engine::ClipPalette> palette = engine::ClipPalette::Game();
  if (!palette->WorkOnTable(milliseconds)) return;
  milliseconds -= std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (milliseconds > 0.5) engine::AudioClips::WorkQueued(milliseconds);
}

EMSCRIPTEN_KEEPALIVE void wbPageVisible(int visible) {
  engine::AppFocus::SetInForeground(visible != 0);
}

// The page's answer to wb_hand_over_file: 1 shared, 2 downloaded, 3 cancelled, else failed.
EMSCRIPTEN_KEEPALIVE void wbFileHandedOver(const char* detail, int token, int result) {
  using engine::HandOverResult;
  const HandOverResult r = result == 1   ? HandOverResult::kShared
                           : result == 2 ? HandOverResult::kDownloaded
                           : result == 3 ? HandOverResult::kCancelled
                                         : HandOverResult::kFailed;
  engine::H().answers.push_back({token, {r, detail}});
}

EMSCRIPTEN_KEEPALIVE void wbStorageSyncFailed(const char* why) {
  engine::Log::Warning(engine::Format(
      "Stored settings could not be saved in the browser ({0}); they last until the page closes",
      why));
}

// The centre of a UI object, by path, in CSS pixels of the canvas; false when it is not shown.
EMSCRIPTEN_KEEPALIVE int wbObjectCentre(const char* path, float* xy) {
  engine::World* world = engine::World::Current();
  if (!world || !engine::g_page || !engine::g_page->renderer()) return 0;
  engine::Object* object = world->FindByPath(path);
  engine::Vec2 corners[4];
  if (!object || !engine::UiSystem::Of(*world).ScreenCorners(*object, corners)) return 0;
  const engine::PixelRect picture = engine::g_page->renderer()->Picture();
  const engine::PageMetrics m = engine::Metrics();
  xy[0] = ((corners[0].x + corners[2].x) / 2 + static_cast<float>(picture.x)) / m.PixelsPerCssX();
  xy[1] = ((corners[0].y + corners[2].y) / 2 + static_cast<float>(picture.y)) / m.PixelsPerCssY();
  return 1;
}

// Every button on screen now, as JSON: [{"path": ..., "x", "y", "width", "height"}] in CSS
// pixels of the page.
EMSCRIPTEN_KEEPALIVE const char* wbButtons() {
  static std::string json;
  json = "[";
  engine::World* world = engine::World::Current();
  if (world && engine::g_page && engine::g_page->renderer()) {
    const engine::PixelRect picture = engine::g_page->renderer()->Picture();
    const engine::PageMetrics m = engine::Metrics();
    engine::UiSystem& ui = engine::UiSystem::Of(*world);
    for (const auto& o : world->Objects()) {
      engine::Vec2 c[4];
      if (!o->ActiveInHierarchy() || !o->GetComponent<engine::Button>() || !ui.ScreenCorners(*o, c))
        continue;
      float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
      for (const engine::Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
      }
      const float sx = m.PixelsPerCssX(), sy = m.PixelsPerCssY();
      char box[160];
      std::snprintf(box, sizeof box, R"(,"x":%.1f,"y":%.1f,"width":%.1f,"height":%.1f})",
                    (x0 + static_cast<float>(picture.x)) / sx,
                    (y0 + static_cast<float>(picture.y)) / sy, (x1 - x0) / sx, (y1 - y0) / sy);
      json += (json.size() > 1 ? R"(,{"path":")" : R"({"path":")") + o->Path() + '"' + box;
    }
  }
  json += "]";
  return json.c_str();
}

// Calls an operation of an object's components by name, as a button bound in data would, with
// no argument (kind 0), a whole number (1) or a number (2): false when there is no such object.
EMSCRIPTEN_KEEPALIVE int wbCall(const char* path, const char* op, int kind, double arg) {
  engine::World* world = engine::World::Current();
  engine::Object* object = world ? world->FindByPath(path) : nullptr;
  if (!object) return 0;
  engine::BoundCall call{engine::Ref<engine::Object>(object), {}, engine::InternCallName(op), {}};
  if (kind == 1) call.args.push_back(engine::Value(static_cast<int>(arg)));
  if (kind == 2) call.args.push_back(engine::Value(static_cast<float>(arg)));
  engine::CallList calls;
  calls.calls.push_back(std::move(call));
  world->SafeCall(nullptr, "wbCall", [&] { calls.Invoke(); });
  return 1;
}

// How many objects carry the tag now ("Enemy": the live goblins).
EMSCRIPTEN_KEEPALIVE int wbCount(const char* tag) {
  engine::World* world = engine::World::Current();
  return world ? static_cast<int>(world->FindAllWithTag(tag).size()) : 0;
}

// The safe-area insets the UI keeps clear of, in picture pixels: left, top, right, bottom.
EMSCRIPTEN_KEEPALIVE void wbSafeArea(float* out) {
  const engine::Screen::Insets in = engine::Screen::SafeAreaInsets();
  out[0] = in.left;
  out[1] = in.top;
  out[2] = in.right;
  out[3] = in.bottom;
}

EMSCRIPTEN_KEEPALIVE int wbGetSetting(const char* key, int fallback) {
  return engine::Settings::GetInt(key, fallback);
}

EMSCRIPTEN_KEEPALIVE void wbSetSetting(const char* key, int value) {
  engine::Settings::SetInt(key, value);
}

}  // extern "C"
