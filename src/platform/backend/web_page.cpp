#include "platform/backend/web_page.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "platform/core/app_focus.h"
#include "platform/render/components.h"
#include "platform/render/renderer.h"
#include "platform/services/url_opener.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui_system.h"

// web/page.js
extern "C" {
void wb_page_install();
void wb_page_safe_area(float* leftTopRightBottom);  // CSS pixels
void wb_page_first_frame();
void wb_storage_sync();
void wb_open_url(const char* url);
void wb_gl_restore_extensions();
}

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

// CSS pixels of the canvas to its drawable pixels, per axis.
void CssToCanvasPixels(float* sx, float* sy) {
  double cssW = 0, cssH = 0;
  int w = 0, h = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  *sx = cssW > 0 ? static_cast<float>(w / cssW) : 1;
  *sy = cssH > 0 ? static_cast<float>(h / cssH) : 1;
}

class WebPage : public Service {
 public:
  explicit WebPage(Renderer* renderer) : renderer_(renderer) {}

  void PollInput() override {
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
    if (!renderer_) return;
    wb_gl_restore_extensions();
    std::string error;
    if (renderer_->ContextRestored(&error))
      Log::Info("Graphics context restored");
    else
      Log::Error("Graphics context could not be restored: " + error);
  }

  void UpdateSafeArea() {
    float css[4] = {0, 0, 0, 0};
    wb_page_safe_area(css);
    float sx = 1, sy = 1;
    CssToCanvasPixels(&sx, &sy);
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    const PixelRect picture = renderer_ ? renderer_->Picture() : LetterboxRect(w, h);
    const EdgeInsets in =
        InsetsInPicture({css[0] * sx, css[1] * sy, css[2] * sx, css[3] * sy}, picture, w, h);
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
  Settings::SetWriteHook([] { wb_storage_sync(); });
  UrlOpener::SetHandler([](std::string_view url) {
    wb_open_url(std::string(url).c_str());
    return true;
  });
  runtime.onWorldCreated.push_back([](Runtime& rt) {
    auto page = std::make_unique<WebPage>(rt.world().FindService<Renderer>());
    g_page = page.get();
    rt.world().AddService(std::move(page));
  });
  emscripten_set_webglcontextlost_callback(kCanvas, nullptr, false, &OnContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, false, &OnContextRestored);
}

}  // namespace engine

// Called by web/page.js.
extern "C" {

EMSCRIPTEN_KEEPALIVE void wbPageVisible(int visible) {
  engine::AppFocus::SetInForeground(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void wbStorageSyncFailed(const char* why) {
  engine::Log::Warning(engine::Format(
      "Stored settings could not be saved in the browser ({0}); they last until the page closes",
      why));
}

// The centre of a UI object, by path, in CSS pixels of the canvas; false when it is not shown.
EMSCRIPTEN_KEEPALIVE int wbObjectCentre(const char* path, float* xy) {
  engine::World* world = engine::World::Current();
  if (!world || !engine::g_page) return 0;
  engine::Object* object = world->FindByPath(path);
  engine::Vec2 corners[4];
  if (!object || !engine::UiSystem::Of(*world).ScreenCorners(*object, corners)) return 0;
  const engine::PixelRect picture =
      engine::g_page->renderer() ? engine::g_page->renderer()->Picture() : engine::PixelRect{};
  float sx = 1, sy = 1;
  engine::CssToCanvasPixels(&sx, &sy);
  xy[0] = ((corners[0].x + corners[2].x) / 2 + static_cast<float>(picture.x)) / sx;
  xy[1] = ((corners[0].y + corners[2].y) / 2 + static_cast<float>(picture.y)) / sy;
  return 1;
}

EMSCRIPTEN_KEEPALIVE int wbGetSetting(const char* key, int fallback) {
  return engine::Settings::GetInt(key, fallback);
}

EMSCRIPTEN_KEEPALIVE void wbSetSetting(const char* key, int value) {
  engine::Settings::SetInt(key, value);
}

}  // extern "C"
