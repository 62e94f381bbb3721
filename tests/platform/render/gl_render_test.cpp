// Drawing on a hidden GL picture (offscreen driver with Mesa here). Every test skips when
// the machine cannot make a GL ES 2 context.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/gl_window.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "render_fixtures.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

// One pixel as 0 to 255 channels; alpha is left out because the tests only compare visible colour.
struct Rgb {
  int r, g, b;
};

// Adding 0.5 before the cast rounds to the nearest step; a bare cast would cut 203.99 down to 203
// and use up tolerance for nothing.
Rgb At(const Pixmap& p, int x, int y) {
  Color c = UnpackColor(p.At(x, y));
  return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 2) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
         << want.g << ", " << want.b << ")";
}

bool LoadPng(const std::string& path, Pixmap* out) {
  int w = 0, h = 0, n = 0;
  // The last argument makes stb_image expand any file to four bytes a pixel, so n (the channels in
  // the file itself) plays no part in the copy size below.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return false;
  *out = Pixmap(w, h);
  // Widening w first keeps the whole product in size_t. The copy relies on Pixmap holding four
  // bytes a pixel in the same r, g, b, a order.
  std::memcpy(out->pixels.data(), data, std::size_t(w) * h * 4);
  stbi_image_free(data);
  return true;
}

// Returns null when no window or context can be made, with the reason in error; callers turn that
// into a skip. Vsync is off so that frames do not wait for a display.
std::shared_ptr<GlWindow> HiddenWindow(std::string* error, int w = 540, int h = 960) {
  WindowOptions o;
  o.visible = false;
  o.vsync = false;
  o.width = w;
  o.height = h;
  return GlWindow::Create(o, error);
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would go on. The probing window is dropped as soon as
// the condition has been evaluated.
#define REQUIRE_GL()                                                        \
  do {                                                                      \
    std::string why;                                                        \
    if (!HiddenWindow(&why)) GTEST_SKIP() << "no GL context here: " << why; \
  } while (0)

// Picture pixel of a world point for the fixture camera (5 units half height, 540 x 960).
int Px(float x) {
  return int(270 + x * 96);
}
int Py(float y) {
  return int(480 - y * 96);
}

TEST(Screenshot, AHeadlessRunWritesTheFinishedPicture) {
  REQUIRE_GL();
  render_test::FixtureAssets assets;
  const std::string dir = ::testing::TempDir() + "render_shots/";
  std::filesystem::create_directories(dir);
  RunOptions options;
  options.headless = true;
  options.scene = "RenderOrder";
  options.frames = 3;
  options.dataDir = dir;
  options.logLevel = LogLevel::Warning;
  options.screenshots = {{dir + "second.png", 2},
                         {dir + "last.png", -1},
                         {dir + "late.png", 9},
                         {"/no/such/folder/x.png", 1}};
  std::filesystem::remove(dir + "second.png");
  std::filesystem::remove(dir + "last.png");
  render_test::LogCapture log;
  {
    Runtime runtime(options);
    ASSERT_TRUE(InstallBackend(runtime));
    EXPECT_FALSE(runtime.frameClock) << "headless runs keep their fixed frame time";
    // The pictures that could not be taken fail the run; the others are still written.
    ASSERT_EQ(runtime.Run(), 1);
  }
  EXPECT_TRUE(log.Contains("late.png: the run ended at frame 3, before frame 9"));
  EXPECT_TRUE(log.Contains("/no/such/folder/x.png: cannot be written"));
  EXPECT_FALSE(std::filesystem::exists(dir + "late.png"));

  Pixmap shot;
  ASSERT_TRUE(LoadPng(dir + "second.png", &shot));
  ASSERT_EQ(shot.width, 540);
  ASSERT_EQ(shot.height, 960);
  ASSERT_TRUE(LoadPng(dir + "last.png", &shot));

  const Rgb bg{0x20, 0x30, 0x40}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255},
      white{255, 255, 255}, black{0, 0, 0}, yellow{255, 255, 0};
  struct Probe {
    const char* what;
    float x, y;
    Rgb want;
  } probes[] = {
      {"background", -2.5f, 4.5f, bg},
      {"a higher layer covers a higher order", 0.25f, 2, green},
      {"the lower layer shows beside it", 0.75f, 2, red},
      {"a higher order covers a later creation", -1.25f, 2, blue},
      {"the lower order shows beside it", -0.75f, 2, red},
      {"the later of equals is on top", 1.75f, -1, red},
      {"the earlier shows beside it", 1.25f, -1, green},
      {"half transparent over the background", -1.5f, -1, {16, 24, 160}},
      {"flipped: the black half is left", -0.5f, -3, black},
      {"flipped: the white half is right", 0.5f, -3, white},
      {"turned: a corner reaches along the axis", -0.9f, -3, red},
      {"turned: the square's corner is gone", -1.1f, -2.6f, bg},
      {"inactive objects do not draw", 0, -4.5f, bg},
      {"disabled renderers do not draw", 1.5f, -3, bg},
      {"a child follows its parent's placement and scale", -0.5f, 4, yellow},
      {"and its size", -0.1f, 4, bg},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(At(shot, Px(p.x), Py(p.y)), p.want)) << p.what;
}

// A window hands each picture to the screen as soon as it is drawn: the last one is taken
// before that.
TEST(Screenshot, AWindowRunTakesItsLastPictureBeforeShowingIt) {
  REQUIRE_GL();
  render_test::FixtureAssets assets;
  const std::string dir = ::testing::TempDir() + "render_window_shots/";
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir + "last.png");
  RunOptions options;
  options.scene = "RenderOrder";
  options.frames = 3;
  options.dataDir = dir;
  options.logLevel = LogLevel::Warning;
  options.screenshots = {{dir + "last.png", -1}};
  {
    Runtime runtime(options);
    if (!InstallBackend(runtime)) GTEST_SKIP() << "no window here";
    ASSERT_EQ(runtime.Run(), 0);
  }
  Pixmap shot;
  ASSERT_TRUE(LoadPng(dir + "last.png", &shot));
  // The window may have been fitted to the display: probe at the picture's own scale.
  const float k = static_cast<float>(shot.height) / 960;
  auto at = [&](float x, float y) {
    return At(shot, static_cast<int>(shot.width / 2 + x * 96 * k),
              static_cast<int>(shot.height / 2 - y * 96 * k));
  };
  EXPECT_TRUE(Near(at(-2.5f, 4.5f), {0x20, 0x30, 0x40})) << "background";
  EXPECT_TRUE(Near(at(0.25f, 2), {0, 255, 0})) << "a sprite";
}

TEST(Backend, HeadlessRunsWithoutScreenshotsGetNoWindowAndNoGl) {
  render_test::FixtureAssets assets;
  RunOptions options;
  options.headless = true;
  options.scene = "RenderOrder";
  options.dataDir = ::testing::TempDir();
  Runtime runtime(options);
  ASSERT_TRUE(InstallBackend(runtime));
  // These hooks and the frame clock are how a backend would join the run, so finding them empty
  // after a successful install shows that nothing was attached.
  EXPECT_TRUE(runtime.onWorldCreated.empty());
  EXPECT_TRUE(runtime.beforeFrame.empty());
  EXPECT_TRUE(runtime.afterFrame.empty());
  EXPECT_FALSE(runtime.frameClock);
  // The world has to be started before it can be asked for a Renderer service.
  ASSERT_EQ(runtime.Start(), 0);
  EXPECT_EQ(runtime.world().FindService<Renderer>(), nullptr);
  // SDL keeps this state for the whole process, so the check also relies on earlier tests' windows
  // having shut video down again.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// A world with a camera and a renderer on a hidden picture, built in code.
class Drawing : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, but TearDown still runs, so it has to cope with
  // a world that was never made.
  void SetUp() override {
    std::string why;
    window_ = HiddenWindow(&why, width_, height_);
    if (!window_) GTEST_SKIP() << "no GL context here: " << why;
    Sprites::Clear();
    world_ = std::make_unique<World>();
    auto* cam = world_->CreateObject("Camera")->AddComponent<Camera>();
    // Reads back as (204, 51, 51), since 0.8 * 255 = 204 and 0.2 * 255 = 51; many expected values
    // below start from it.
    cam->backgroundColor = {0.8f, 0.2f, 0.2f, 1};
    camera_ = cam;
  }
  // The world goes first because its sprite renderers hold plain pointers into the sprite
  // registry. The screen size is global too and is put back for later tests.
  void TearDown() override {
    world_.reset();
    Sprites::Clear();
    Screen::SetSize(kDefaultPictureWidth, kDefaultPictureHeight);
  }
  // Call this once per world, before Frame. The world takes ownership, so the raw pointer is taken
  // before the move empties r, and it is valid only until that world is reset.
  Renderer& MakeRenderer(RendererOptions options = {}) {
    std::string error;
    auto r = Renderer::Create(window_, &error, options);
    EXPECT_NE(r, nullptr) << error;
    renderer_ = r.get();
    world_->AddService(std::move(r));
    return *renderer_;
  }
  // Runs one whole frame of 1/60 second and reads back the picture area alone, without any
  // letterbox bars.
  Pixmap Frame() {
    world_->RunFrame(1.0f / 60);
    Pixmap p;
    EXPECT_TRUE(renderer_->ReadPicture(&p));
    return p;
  }

  // SetUp makes the window from these, so a derived fixture must change them before calling it.
  int width_ = 540, height_ = 960;
  std::shared_ptr<GlWindow> window_;
  std::unique_ptr<World> world_;
  // Both are borrowed from world_, which owns the objects behind them.
  Camera* camera_ = nullptr;
  Renderer* renderer_ = nullptr;
};

TEST_F(Drawing, PostEffectsFollowTheProfile) {
  MakeRenderer();
  auto* volume = world_->CreateObject("Post")->AddComponent<PostVolume>();
  struct Case {
    const char* what;
    void (*set)(PostProfile&);
    Rgb centre, corner;
  } cases[] = {
      {"no effects", [](PostProfile&) {}, {204, 51, 51}, {204, 51, 51}},
      {"grey",
       [](PostProfile& p) { p.colorGrading.saturation = -100; },
       {84, 84, 84},
       {84, 84, 84}},
      {"slow-motion desaturation",
       [](PostProfile& p) { p.colorGrading.saturation = -40; },
       {156, 64, 64},
       {156, 64, 64}},
      {"contrast", [](PostProfile& p) { p.colorGrading.contrast = 100; }, {255, 0, 0}, {255, 0, 0}},
      {"tint",
       [](PostProfile& p) {
         p.colorGrading.tint = {0.5f, 1, 1, 1};
       },
       {102, 51, 51},
       {102, 51, 51}},
      {"vignette darkens the corners only",
       [](PostProfile& p) {
         p.vignette.enabled = true;
         p.vignette.intensity = 0.5f;
         p.vignette.smoothness = 0;
       },
       {204, 51, 51},
       {0, 0, 0}},
      {"a disabled vignette shows nothing",
       [](PostProfile& p) {
         p.vignette.intensity = 1;
         p.vignette.smoothness = 0;
       },
       {204, 51, 51},
       {204, 51, 51}},
      {"chromatic aberration leaves flat colour alone",
       [](PostProfile& p) { p.chromaticAberration.intensity = 1; },
       {204, 51, 51},
       {204, 51, 51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    volume->profile = {};
    c.set(volume->profile);
    Pixmap p = Frame();
    EXPECT_TRUE(Near(At(p, 270, 480), c.centre));
    EXPECT_TRUE(Near(At(p, 1, 1), c.corner));
  }
  EXPECT_EQ(renderer_->LastFrame().drawCalls, 1);  // nothing but the background and the pass
}

TEST_F(Drawing, ChromaticAberrationSplitsEdgesTowardsTheBorder) {
  MakeRenderer();
  // Against black, a channel that samples beyond the bar drops towards 0, which makes the shift
  // easy to measure.
  camera_->backgroundColor = {0, 0, 0, 1};
  // Four pixels at 4 pixels per unit make a one-unit square, so the bar moved to 2.3 spans x = 1.8
  // to 2.8.
  const Sprite& white = Sprites::Register("gltest_white", Pixmap(4, 4, 0xffffffffu), 4);
  auto* r = world_->CreateObject("Bar")->AddComponent<SpriteRenderer>();
  r->sprite = &white;
  r->transform().SetPosition({2.3f, 0, 0});  // its right edge at x = 2.8 units, near the border
  // Taken before any volume exists, to prove that the probed pixel is plain white without the
  // effect.
  Pixmap plain = Frame();
  auto* volume = world_->CreateObject("Post")->AddComponent<PostVolume>();
  volume->profile.chromaticAberration.intensity = 1;
  Pixmap split = Frame();
  // Just inside the bar's left edge the red channel already reads the black beyond it.
  const int x = Px(1.8f) + 1;
  EXPECT_TRUE(Near(At(plain, x, 480), {255, 255, 255}));
  Rgb s = At(split, x, 480);
  // The bounds are loose because the exact shift does not matter: red must have lost more than
  // half while blue still reads the white bar.
  EXPECT_LT(s.r, 128);
  EXPECT_GT(s.b, 200);
  volume->profile.chromaticAberration.intensity = -0.5f;  // none at 0 or below
  EXPECT_TRUE(Near(At(Frame(), x, 480), {255, 255, 255}));
}

// An overlay source standing in for the UI.
class Overlay : public Service, public OverlaySource {
 public:
  std::vector<ScreenQuad> quads;
  // Appends instead of assigning, so quads already collected stay in the list. The two sizes are
  // ignored because the tests give fixed picture pixels.
  void CollectOverlay(std::vector<ScreenQuad>& out, int, int) override {
    out.insert(out.end(), quads.begin(), quads.end());
  }
};

// Corners run round the rectangle from (x, y), in picture pixels with y downwards as in Pixmap. A
// null sprite gives a plain coloured quad, and the texture range keeps its default, the whole
// sprite.
ScreenQuad Quad(const Sprite* s, float x, float y, float w, float h, Color c = {1, 1, 1, 1}) {
  ScreenQuad q;
  q.sprite = s;
  q.corners[0] = {x, y};
  q.corners[1] = {x + w, y};
  q.corners[2] = {x + w, y + h};
  q.corners[3] = {x, y + h};
  q.color = c;
  return q;
}

TEST_F(Drawing, OverlayQuadsDrawOverSpritesInOneBatch) {
  MakeRenderer();
  Pixmap bar(2, 1);
  bar.At(0, 0) = PackRGBA(255, 255, 255, 255);
  bar.At(1, 0) = PackRGBA(0, 0, 255, 255);
  const Sprite& two = Sprites::Register("gltest_bar", bar, 2);
  auto* world = world_->CreateObject("Under")->AddComponent<SpriteRenderer>();
  world->sprite = &two;  // 1 x 0.5 units around the centre: pixels 222..318, 456..504
  auto overlay = std::make_unique<Overlay>();
  overlay->quads = {
      Quad(nullptr, 200, 440, 60, 30, {0, 1, 0, 1}),  // over the sprite's white half
      Quad(&two, 20, 20, 100, 100),                   // the whole bar
      Quad(nullptr, 20, 200, 100, 100, {1, 1, 1, 0.5f}),
  };
  overlay->quads.push_back(Quad(&two, 20, 400, 100, 100));
  overlay->quads.back().uvMin = {0.5f, 0};  // only its blue half
  world_->AddService(std::move(overlay));
  Pixmap p = Frame();
  EXPECT_TRUE(Near(At(p, 240, 450), {0, 255, 0}));
  EXPECT_TRUE(Near(At(p, 240, 490), {255, 255, 255}));  // sprite below the green quad
  EXPECT_TRUE(Near(At(p, 300, 480), {0, 0, 255}));
  EXPECT_TRUE(Near(At(p, 40, 70), {255, 255, 255}));
  EXPECT_TRUE(Near(At(p, 100, 70), {0, 0, 255}));
  EXPECT_TRUE(Near(At(p, 70, 250), {230, 153, 153}));  // half white over the background
  EXPECT_TRUE(Near(At(p, 30, 450), {0, 0, 255}));
  EXPECT_TRUE(Near(At(p, 110, 450), {0, 0, 255}));
  // One batch and one upload; the world is drawn before the post pass and the UI after it.
  EXPECT_EQ(renderer_->LastFrame().batchDrawCalls, 2);
  EXPECT_EQ(renderer_->LastFrame().sprites, 1);
  EXPECT_EQ(renderer_->LastFrame().overlayQuads, 4);
}

TEST_F(Drawing, PostEffectsLeaveTheUiAsDrawn) {
  MakeRenderer();
  auto overlay = std::make_unique<Overlay>();
  overlay->quads = {Quad(nullptr, 0, 0, 40, 40, {0, 0, 1, 1})};  // in the top-left corner
  world_->AddService(std::move(overlay));
  auto* volume = world_->CreateObject("Post")->AddComponent<PostVolume>();
  volume->profile.vignette.enabled = true;
  volume->profile.vignette.intensity = 0.5f;
  volume->profile.vignette.smoothness = 0;
  volume->profile.colorGrading.saturation = -100;
  volume->profile.chromaticAberration.intensity = 1;
  Pixmap p = Frame();
  EXPECT_TRUE(Near(At(p, 1, 1), {0, 0, 255}));       // not darkened, not grey
  EXPECT_TRUE(Near(At(p, 38, 20), {0, 0, 255}));     // edges not split
  EXPECT_TRUE(Near(At(p, 270, 480), {84, 84, 84}));  // the world still is
  EXPECT_TRUE(Near(At(p, 539, 959), {0, 0, 0}));
}

TEST_F(Drawing, AfterTheContextComesBackTheSameFrameIsDrawnFromFreshResources) {
  MakeRenderer();
  Pixmap checker(2, 2);
  checker.At(0, 0) = checker.At(1, 1) = PackRGBA(255, 255, 0, 255);
  checker.At(1, 0) = checker.At(0, 1) = PackRGBA(0, 0, 255, 255);
  auto* r = world_->CreateObject("Tile")->AddComponent<SpriteRenderer>();
  r->sprite = &Sprites::Register("gltest_checker", checker, 2);
  auto* volume = world_->CreateObject("Post")->AddComponent<PostVolume>();
  volume->profile.vignette.enabled = true;
  const Pixmap before = Frame();

  renderer_->ContextLost();
  const long long drawn = renderer_->FramesDrawn();
  world_->RunFrame(1.0f / 60);
  Pixmap none;
  EXPECT_FALSE(renderer_->ReadPicture(&none));
  EXPECT_EQ(renderer_->FramesDrawn(), drawn);  // nothing drawn, nothing to present

  std::string error;
  ASSERT_TRUE(renderer_->ContextRestored(&error)) << error;
  const Pixmap after = Frame();
  EXPECT_EQ(renderer_->LastFrame().pageUploads, renderer_->LastFrame().pages);  // every page
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  EXPECT_TRUE(after.pixels == before.pixels);
}

// A reader that wants every picture, as a recorder at the frame rate does.
class EveryPicture : public Service, public PictureReader {
 public:
  bool WantsPictures() const override { return true; }
  bool WantsPictureNow() const override { return true; }
  void PictureDrawn(Renderer&) override { ++pictures; }
  int pictures = 0;
};

TEST_F(Drawing, ReadersGetEveryFrameAlsoBetweenTheChecksForErrors) {
  MakeRenderer().SetErrorCheckInterval(60);  // as in a browser
  auto owned = std::make_unique<EveryPicture>();
  EveryPicture* reader = owned.get();
  world_->AddService(std::move(owned));
  for (int i = 0; i < 10; ++i) world_->RunFrame(1.0f / 60);
  EXPECT_EQ(reader->pictures, 10);
}

// Takes the picture of its first frame both ways: at once, and on its way back while play goes on.
class LateReader : public Service, public PictureReader {
 public:
  bool WantsPictures() const override { return true; }
  bool WantsPictureNow() const override { return asked == 0; }
  void PictureDrawn(Renderer& r) override {
    ++asked;
    ASSERT_TRUE(r.ReadScaledPicture(90, 160, &atOnce));
    began = r.BeginScaledRead(90, 160, this);
    refusedToOthers = !r.BeginScaledRead(90, 160, &atOnce) && !r.FinishScaledRead(&atOnce, &late);
  }
  void PictureArrived(Renderer& r) override {
    if (r.TakeScaledRead(this, &late)) arrivedAtFrame = frame;
  }
  int asked = 0, frame = 0, arrivedAtFrame = -1;
  bool began = false, refusedToOthers = false;
  Pixmap atOnce, late;
};

TEST(ScaledRead, ThePictureComesBackAFewFramesLaterAsItWasDrawnEveryWay) {
  // (A driver asked for GL ES 2 may well give 3, so the way without fences is chosen here.)
  for (ReadBack way : {ReadBack::kPixelBuffer, ReadBack::kAfterFence, ReadBack::kFramesLater}) {
    SCOPED_TRACE(static_cast<int>(way));
    WindowOptions o;
    o.visible = o.vsync = false;
    std::string error;
    auto window = GlWindow::Create(o, &error);
    if (!window) GTEST_SKIP() << "no GL context here: " << error;
    World world;
    auto* camera = world.CreateObject("Camera")->AddComponent<Camera>();
    RendererOptions options;
    options.readBack = way;
    auto made = Renderer::Create(window, &error, options);
    ASSERT_NE(made, nullptr) << error;
    Renderer* renderer = made.get();
    world.AddService(std::move(made));
    if (renderer->ReadBackPath() != way) GTEST_SKIP() << "no GL ES 3 here";
    auto owned = std::make_unique<LateReader>();
    LateReader* reader = owned.get();
    world.AddService(std::move(owned));
    // Each frame another colour: the picture that arrives must be the first frame's. How
    // many frames a fence takes depends on how far the GPU is behind (a loaded machine's
    // software one: many), so after a while the picture is waited for.
    for (reader->frame = 1; reader->frame <= 12 && reader->arrivedAtFrame < 0; ++reader->frame) {
      camera->backgroundColor = {0.04f * reader->frame, 0.5f, 0.2f, 1};
      world.RunFrame(1.0f / 60);
      window->Swap();
    }
    EXPECT_TRUE(reader->began);
    EXPECT_TRUE(reader->refusedToOthers) << "one read travels at a time, for its owner";
    EXPECT_NE(reader->arrivedAtFrame, 1) << "never in the frame that asked";
    if (way == ReadBack::kFramesLater) EXPECT_EQ(reader->arrivedAtFrame, 3);
    if (reader->arrivedAtFrame < 0) EXPECT_TRUE(renderer->FinishScaledRead(reader, &reader->late));
    ASSERT_EQ(reader->late.width, 90);
    EXPECT_EQ(reader->late.pixels, reader->atOnce.pixels);
    EXPECT_TRUE(Near(At(reader->late, 45, 80), {10, 128, 51}, 4)) << "the first frame's colour";
  }
}

class WideWindow : public Drawing {
 protected:
  void SetUp() override {
    width_ = 1000;
    Drawing::SetUp();
  }
  // The colours of one row of the left bar (a row of bricks, not of mortar), read from the window.
  std::set<std::uint32_t> BarColours() {
    std::vector<unsigned char> row(140 * 4);
    glReadPixels(0, 490, 140, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < row.size(); i += 4)
      seen.insert(row[i] << 16 | row[i + 1] << 8 | row[i + 2]);
    return seen;
  }
};

TEST_F(WideWindow, ThePictureStopsAtThreeByFourBetweenBarsOfBricksNeverStretched) {
  MakeRenderer();
  const Sprite& white = Sprites::Register("gltest_square", Pixmap(4, 4, 0xffffffffu), 4);
  auto* r = world_->CreateObject("Square")->AddComponent<SpriteRenderer>();
  r->sprite = &white;  // one unit square at the centre: 96 x 96 pixels, as in a narrow window
  Pixmap p = Frame();
  EXPECT_EQ(renderer_->Picture(), (PixelRect{140, 0, 720, 960}));
  EXPECT_EQ(Screen::Width(), 720);
  EXPECT_EQ(Screen::Height(), 960);
  ASSERT_EQ(p.width, 720);
  EXPECT_TRUE(Near(At(p, 0, 0), {204, 51, 51}));
  EXPECT_TRUE(Near(At(p, 360 - 46, 480), {255, 255, 255}));
  EXPECT_TRUE(Near(At(p, 360 + 46, 480), {255, 255, 255}));
  EXPECT_TRUE(Near(At(p, 360 - 50, 480), {204, 51, 51}));
  // Bricks and mortar, not a black bar.
  const std::set<std::uint32_t> bar = BarColours();
  EXPECT_GE(bar.size(), 2u);
  EXPECT_EQ(bar.count(0), 0u);
}

TEST_F(WideWindow, WithoutTheBackdropTheBarsArePlain) {
  RendererOptions options;
  options.backdrop = false;
  options.barColor = {0, 0, 1, 1};
  MakeRenderer(options);
  Frame();
  EXPECT_EQ(BarColours(), (std::set<std::uint32_t>{0x0000ff}));
}

class TallWindow : public Drawing {
 protected:
  void SetUp() override {
    height_ = 1170;  // a 9:19.5 phone
    Drawing::SetUp();
  }
};

TEST_F(TallWindow, ThePictureFillsItAndAClipOfTheUsualShapeKeepsItsMiddleUnsqueezed) {
  MakeRenderer();
  const Sprite& white = Sprites::Register("gltest_square", Pixmap(4, 4, 0xffffffffu), 4);
  world_->CreateObject("Square")->AddComponent<SpriteRenderer>()->sprite = &white;
  world_->RunFrame(1.0f / 60);
  EXPECT_EQ(renderer_->Picture(), (PixelRect{0, 0, 540, 1170}));
  EXPECT_EQ(Screen::Height(), 1170);
  // 1170 / 10 = 117 pixels a unit; at half size in the clip the square is about 58 a side.
  Pixmap clip;
  ASSERT_TRUE(renderer_->ReadScaledPicture(270, 480, &clip));
  for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}}) {
    SCOPED_TRACE(::testing::Message() << d.x << "," << d.y);
    EXPECT_TRUE(Near(At(clip, 135 + static_cast<int>(d.x * 26), 240 + static_cast<int>(d.y * 26)),
                     {255, 255, 255}));
    EXPECT_TRUE(Near(At(clip, 135 + static_cast<int>(d.x * 32), 240 + static_cast<int>(d.y * 32)),
                     {204, 51, 51}));
  }
}

TEST_F(Drawing, PastItsPixelBudgetTheWorldIsDrawnSmallerAndStretchedToTheSamePicture) {
  const Sprite& white = Sprites::Register("gltest_square", Pixmap(4, 4, 0xffffffffu), 4);
  Pixmap full[2];
  for (int budget : {0, 540 * 960 / 4}) {
    SCOPED_TRACE(budget);
    world_.reset();  // a fresh world per budget: a world's services stay until it goes
    world_ = std::make_unique<World>();
    world_->CreateObject("Camera")->AddComponent<Camera>()->backgroundColor = {0.8f, 0.2f, 0.2f, 1};
    world_->CreateObject("Square")->AddComponent<SpriteRenderer>()->sprite = &white;
    RendererOptions options;
    options.maxScenePixels = budget;
    MakeRenderer(options);
    full[budget ? 1 : 0] = Frame();
    EXPECT_EQ(renderer_->SceneWidth(), budget ? 270 : 540);
    EXPECT_EQ(renderer_->SceneHeight(), budget ? 480 : 960);
    EXPECT_EQ(full[budget ? 1 : 0].width, 540) << "the picture keeps its size";
  }
  // 96 pixels a unit: the square spans 222..318 across; away from its edges both agree.
  for (auto [x, y] : {std::pair{270, 480}, {240, 450}, {230, 480}, {20, 20}, {500, 900}})
    EXPECT_TRUE(Near(At(full[1], x, y), At(full[0], x, y))) << x << ", " << y;
}

// Pixels of one row that are neither black nor white.
int BlendedPixels(const Pixmap& p, int y) {
  int n = 0;
  for (int x = 0; x < p.width; ++x) {
    Rgb c = At(p, x, y);
    // Looking at red is enough for a black and white scene. The margins of 8 keep rounding from
    // counting as blending.
    if (c.r > 8 && c.r < 247) ++n;
  }
  return n;
}

TEST_F(Drawing, PixelArtStaysCrispAtOddScalesAndAngles) {
  struct Case {
    const char* what;
    bool derivatives;
    float rotation;
    // In a straight row only two edges show, because black texels vanish into the black
    // background; 4 therefore allows two blended pixels for each.
    int maxBlended;
  } cases[] = {
      {"derivatives, straight", true, 0, 4},
      {"per-vertex rates, straight", false, 0, 4},
      // Turned, up to four edges cross a row, a 30-degree one over about two pixels.
      {"derivatives, turned", true, 30, 12},
      {"per-vertex rates, turned", false, 30, 12},
  };
  Pixmap checker(2, 2);
  checker.At(0, 0) = checker.At(1, 1) = PackRGBA(255, 255, 255, 255);
  checker.At(1, 0) = checker.At(0, 1) = PackRGBA(0, 0, 0, 255);
  const Sprite& board = Sprites::Register("gltest_checker", checker, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world per case: a world's services stay until it goes.
    world_.reset();
    // The old world is gone before the new one is made, so the two never overlap. From here on
    // camera_ still refers to the old camera and must not be used in this test.
    world_ = std::make_unique<World>();
    world_->CreateObject("Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    auto* r = world_->CreateObject("Board")->AddComponent<SpriteRenderer>();
    r->sprite = &board;
    r->transform().SetLocalScale({31.1f, 31.1f, 1});  // 2 texels over 373 pixels
    r->transform().SetRotation(c.rotation);
    r->transform().SetPosition({0.013f, 0.021f, 0});  // off the pixel grid
    RendererOptions options;
    options.useDerivatives = c.derivatives;
    MakeRenderer(options);
    // Confirms that the requested path is really in use; otherwise both halves of the table could
    // be testing the same one.
    EXPECT_EQ(renderer_->UsesDerivatives(), c.derivatives);
    Pixmap p = Frame();
    // The rows keep clear of the board's centre near row 478, where a straight board's horizontal
    // texel edge could blend along a whole row.
    for (int y : {400, 440, 520, 560}) {
      SCOPED_TRACE(::testing::Message() << "row " << y);
      // Plain bilinear would blend about 186 pixels at each edge.
      EXPECT_LE(BlendedPixels(p, y), c.maxBlended);
      EXPECT_GT(BlendedPixels(p, y), 0) << "edges are not smoothed at all";
    }
  }
}

}  // namespace
}  // namespace engine
