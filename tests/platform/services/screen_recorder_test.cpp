/*
 * Checks the screen recorder from its ring of frames up to whole headless runs. While it records,
 * frames go into a ring of fixed size; stopping hands them over as a clip, and starting again
 * reuses the memory of clips that nobody holds. In the tests with a renderer the picture's colour
 * follows the frame number, so each clip frame can be traced to the frame it was taken from. The
 * last tests run the showcase scene with and without pictures and judge it by its log and its
 * player.
 */
#include "platform/services/screen_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/backend/backend.h"
#include "platform/core/heap_count.h"
#include "platform/core/time.h"
#include "platform/runtime/runtime.h"
#include "platform/screens/rating_prompt.h"
#include "platform/services/clip_player.h"
#include "platform/services/services_runtime.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"
#include "services_test_support.h"
#include "test_support.h"

namespace engine {
namespace {

using servicestest::ColorIndexOf;
using servicestest::kFrameColorCount;

TEST(FrameRing, KeepsTheNewestFramesOldestFirst) {
  // With room for 3 frames and 7 pushed, frames 0 to 3 are overwritten and 4, 5, 6 remain, oldest
  // first.
  const struct {
    int capacity, pushed;
    std::vector<std::uint8_t> kept;
  } cases[] = {
      {3, 0, {}},        {3, 2, {0, 1}}, {3, 3, {0, 1, 2}},    {3, 4, {1, 2, 3}},
      {3, 7, {4, 5, 6}}, {1, 5, {4}},    {4, 9, {5, 6, 7, 8}}, {0, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.capacity << " frames, " << c.pushed << " pushed");
    FrameRing ring;
    ring.Reset(2, 1, c.capacity);  // frames of two pixels, both set to the frame's number
    // The whole ring is allocated at once, at one byte a pixel.
    EXPECT_EQ(ring.Bytes(), static_cast<std::size_t>(c.capacity) * 2);
    for (int i = 0; i < c.pushed; ++i) {
      // A ring with no capacity has no slot to offer, so its row pushes nothing. In the others a
      // frame is written in place and then made to count by Commit.
      if (std::uint8_t* slot = ring.NextSlot()) {
        slot[0] = slot[1] = static_cast<std::uint8_t>(i);
        ring.Commit();
      }
      EXPECT_LE(ring.Count(), c.capacity);
    }
    // Hands the storage itself to the caller, which is why the ring holds no frames and no bytes
    // afterwards.
    std::vector<std::uint8_t> frames = ring.TakeInOrder();
    std::vector<std::uint8_t> want;
    // Each frame has two pixels, so every kept number is expected twice.
    for (std::uint8_t k : c.kept) want.insert(want.end(), {k, k});
    EXPECT_EQ(frames, want);
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_EQ(ring.Bytes(), 0u);
  }
}

TEST(ScreenRecorderSettings, RefusesWhatItCannotHonour) {
  World world;
  testing_support::LogCapture log;
  ScreenRecorder* recorder = world.CreateObject("Recorder")->AddComponent<ScreenRecorder>();
  // The limits are checked when recording starts. The last row asks for 60 * 60 frames of 1080 *
  // 1920 bytes, about 7.46 billion bytes, which the message gives as 7120 MB.
  const struct {
    float seconds;
    int rate, width, height;
    const char* problem;  // null: accepted
  } cases[] = {
      {5, 15, 270, 480, nullptr},
      {0, 15, 270, 480, "clipSeconds must be above 0, not 0"},
      {-1, 15, 270, 480, "clipSeconds must be above 0"},
      {5, 0, 270, 480, "framesPerSecond must be 1 to 60, not 0"},
      {5, 61, 270, 480, "framesPerSecond must be 1 to 60, not 61"},
      {5, 15, 4, 480, "the clip size must be 8 to 2048 pixels a side, not 4 x 480"},
      {5, 15, 270, 4096, "not 270 x 4096"},
      {60, 60, 1080, 1920, "would need 7120 MB, more than 64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem ? c.problem : "accepted");
    // Cleared for each row, so that the error count below belongs to this start alone.
    log.Clear();
    recorder->clipSeconds = c.seconds;
    recorder->framesPerSecond = c.rate;
    recorder->width = c.width;
    recorder->height = c.height;
    recorder->StartRecording();
    EXPECT_EQ(recorder->IsRecording(), c.problem == nullptr);
    if (c.problem) {
      EXPECT_EQ(log.Errors(), 1) << log.Joined();
      EXPECT_TRUE(log.Has("Screen recorder on 'Recorder': ")) << log.Joined();
      EXPECT_TRUE(log.Has(c.problem)) << log.Joined();
      // A refused start leaves nothing to stop, so the result is null; an accepted one that drew
      // nothing gives a clip of 0 frames instead.
      EXPECT_EQ(recorder->StopRecording(), nullptr);
    } else {
      EXPECT_EQ(log.Errors(), 0) << log.Joined();
      // 5 s at 15 frames a second is 75 frames of 129600 bytes, 9720000 in all.
      EXPECT_EQ(recorder->BufferBytes(), 75u * 270 * 480);
      EXPECT_LE(recorder->BufferBytes(), 32u << 20);
      // No renderer: nothing was drawn, so the clip has no frames, but it is a clip.
      ClipRef clip = recorder->StopRecording();
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->FrameCount(), 0);
    }
  }
}

using Recording = servicestest::HiddenPictureTest;

TEST_F(Recording, TheRingKeepsOnlyTheLastSecondsAtTheClipRate) {
  ScreenRecorder* recorder = world_->CreateObject("Recorder")->AddComponent<ScreenRecorder>();
  recorder->clipSeconds = 2;
  recorder->StartRecording();
  const std::size_t bytes = recorder->BufferBytes();
  EXPECT_EQ(bytes, 30u * 270 * 480);
  Frames(160);  // 2.7 s at 60 frames a second: frames are taken at frame 1, 4, 8 ... 160
  // Frame 1 and the 40 multiples of 4 up to 160 make 41 frames taken; the ring has room for 30, so
  // the oldest 11 are gone.
  EXPECT_EQ(recorder->FramesKept(), 30);
  EXPECT_EQ(recorder->BufferBytes(), bytes) << "the ring never grows";
  ClipRef clip = recorder->StopRecording();
  ASSERT_NE(clip, nullptr);
  EXPECT_FALSE(recorder->IsRecording());
  // The memory went with the clip, so the recorder no longer counts it as its own.
  EXPECT_EQ(recorder->BufferBytes(), 0u);
  ASSERT_EQ(clip->FrameCount(), 30);
  EXPECT_EQ(clip->Width(), 270);
  EXPECT_EQ(clip->Height(), 480);
  EXPECT_EQ(clip->FramesPerSecond(), 15);
  EXPECT_FLOAT_EQ(clip->DurationSeconds(), 2);
  for (int i = 0; i < 30; ++i) {
    // Clip frame 29 is the newest, frame 160, and clip frame 0 is 160 - 4 * 29 = frame 44.
    const int frame = 160 - 4 * (29 - i);
    EXPECT_EQ(ColorIndexOf(*clip, i), frame % kFrameColorCount) << "clip frame " << i;
  }
}

TEST_F(Recording, ARestartHandsOverOnlyWhatCameAfterIt) {
  ScreenRecorder* recorder = world_->CreateObject("Recorder")->AddComponent<ScreenRecorder>();
  recorder->width = 90;
  recorder->height = 160;
  recorder->StartRecording();
  Frames(20);  // taken at frames 1, 4, 8, 12, 16, 20
  ClipRef first = recorder->StopRecording();
  EXPECT_EQ(recorder->StopRecording(), nullptr) << "a second stop has nothing to hand over";
  Frames(10);
  recorder->StartRecording();
  Frames(8);  // taken at frames 31, 34, 38
  ClipRef second = recorder->StopRecording();

  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(first->FrameCount(), 6);
  ASSERT_EQ(second->FrameCount(), 3);
  EXPECT_EQ(second->Width(), 90);
  // The schedule begins afresh with each start: the next frame is taken at once, then one 3 frames
  // later, then one every 4. The gap between the recordings, frames 21 to 30, is in neither clip.
  const int firstFrames[] = {1, 4, 8, 12, 16, 20}, secondFrames[] = {31, 34, 38};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ColorIndexOf(*first, i), firstFrames[i] % kFrameColorCount) << i;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ColorIndexOf(*second, i), secondFrames[i] % kFrameColorCount) << i;

  // Starting again while recording drops what was kept.
  recorder->StartRecording();
  Frames(8);
  recorder->StartRecording();
  Frames(1);
  // Without the reset the clip would also hold the three frames taken before the second start.
  EXPECT_EQ(recorder->StopRecording()->FrameCount(), 1);
}

TEST_F(Recording, DeathsAndRestartsReuseTheClipsNobodyHolds) {
  ScreenRecorder* recorder = world_->CreateObject("Recorder")->AddComponent<ScreenRecorder>();
  recorder->width = 90;
  recorder->height = 160;
  recorder->clipSeconds = 1;
  recorder->StartRecording();
  ClipRef held;  // the latest replay, as the end screens keep it
  std::vector<std::uint8_t> heldFrames;
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    // The length varies from run to run, so the reuse does not depend on equal recordings.
    Frames(20 + run);
    // The count spans the stop, the change of holder and the restart, which is all that happens at
    // a death in the game.
    const std::uint64_t before = HeapCount::ThisThread();
    ClipRef clip = recorder->StopRecording();
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip, held) << "a clip still held is never refilled";
    if (held) {
      // Compared with the copy made at the end of the previous run, after a whole new recording
      // has gone by.
      const auto frames = held->Frame(0);
      EXPECT_TRUE(std::equal(frames.begin(), frames.end(), heldFrames.begin(), heldFrames.end()))
          << "a held clip keeps its pictures";
    }
    // This drops the last reference to the older clip. Were it done after the restart, that clip
    // would still be held when the recorder looks for one to reuse.
    held = clip;  // the new replay takes the old one's place before the restart
    clip = nullptr;
    recorder->StartRecording();
    const std::uint64_t taken = HeapCount::ThisThread() - before;
    ASSERT_GT(held->FrameCount(), 4);
    // The first run is left out, as the clips have to be allocated once.
    if (run > 0) EXPECT_EQ(taken, 0u) << "the ring and the clips are reused";
    // Copied only after the count is taken, because the copy allocates too.
    heldFrames.assign(held->Frame(0).begin(), held->Frame(0).end());
  }
}

TEST_F(Recording, APausedGameIsNotRecorded) {
  ScreenRecorder* recorder = world_->CreateObject("Recorder")->AddComponent<ScreenRecorder>();
  recorder->StartRecording();
  Frames(8);
  const int kept = recorder->FramesKept();
  Time::SetTimeScale(0);
  Frames(30);
  EXPECT_EQ(recorder->FramesKept(), kept);
  Time::SetTimeScale(0.2f);  // slow motion is recorded as the player saw it
  Frames(1);
  // The pause has lasted longer than a clip frame's interval, so the next frame is taken at once.
  EXPECT_EQ(recorder->FramesKept(), kept + 1) << "the first frame after the pause is taken";
  Frames(4);
  // Four frames at a scale of 0.2 are less than one frame of game time, so the one taken here
  // shows that the schedule follows real time.
  EXPECT_EQ(recorder->FramesKept(), kept + 2);
  Time::SetTimeScale(1);
}

TEST_F(Recording, AClipIsTheFinishedPictureUpTheRightWay) {
  auto* volume = world_->CreateObject("Post")->AddComponent<PostVolume>();
  // Takes out all colour, so a grey clip shows that the frame was read after the post effects and
  // not before.
  volume->profile.colorGrading.saturation = -100;
  // A plain block over the top quarter of the screen, drawn by the UI.
  Object* canvas = world_->CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  Object* block = world_->CreateObject("Block", &canvas->transform);
  UIRect* rect = block->AddComponent<UIRect>();
  // UI heights count upwards, so 0.75 to 1 is the top quarter, while rows of a picture count
  // downwards: in the clip the block covers rows 0 to 119.
  rect->anchorMin = {0, 0.75f};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  block->AddComponent<Image>()->color = {1, 1, 1, 1};
  ScreenRecorder* recorder = world_->CreateObject("Recorder")->AddComponent<ScreenRecorder>();
  recorder->StartRecording();
  Frames(1);
  ClipRef clip = recorder->StopRecording();
  ASSERT_EQ(clip->FrameCount(), 1);
  Pixmap picture, frame;
  ASSERT_TRUE(renderer_->ReadPicture(&picture));
  clip->ExpandFrame(0, &frame);
  // The clip is half the size of the picture each way, so clip pixel (135, 100) is compared with
  // picture pixel (271, 201). Two of the points lie on the block and two below it.
  for (auto [x, y] : {std::pair{4, 4}, {135, 100}, {135, 300}, {265, 475}}) {
    const std::uint32_t c = frame.At(x, y);
    EXPECT_EQ(c & 0xff, (c >> 8) & 0xff) << "grey, as the post effects left it";
    EXPECT_TRUE(servicestest::CloseColors(c, picture.At(x * 2 + 1, y * 2 + 1)))
        << std::hex << c << " at " << std::dec << x << ", " << y;
  }
  EXPECT_EQ(frame.At(135, 20), PackRGBA(255, 255, 255, 255)) << "the block is at the top";
  EXPECT_NE(frame.At(135, 460), PackRGBA(255, 255, 255, 255));
}

// A headless run that wants the clip's pictures draws nothing until a recorder records, then
// draws the frames it takes; the showcase scene records two seconds and plays them back.
TEST(HeadlessRecording, DrawsOffscreenOnlyWhileARecorderRecords) {
  testing_support::FixtureAssets assets;
  testing_support::LogCapture log;
  const std::string dir = testing_support::MakeTempDir();
  RunOptions options;
  options.headless = true;
  // Asks for the clip's pictures even though the run is headless, which is what brings a renderer
  // in later.
  options.clipPictures = true;
  options.assetDirs = {WB_FIXTURE_DIR "/services"};
  options.scene = "ServicesShowcase";
  options.frames = 300;
  options.dataDir = dir;
  {
    Runtime runtime(options);
    ASSERT_TRUE(InstallBackend(runtime));
    ASSERT_EQ(runtime.Start(), 0);
    EXPECT_TRUE(ServicesRuntime::IsInitialized()) << "the scene's ServicesInitializer woke";
    runtime.Frame();  // recording starts in this frame
    // The recorder starts during this first frame, too late for it to be drawn, so the renderer
    // appears only with the second.
    EXPECT_EQ(runtime.world().FindService<Renderer>(), nullptr);
    runtime.Frame();
    Renderer* renderer = runtime.world().FindService<Renderer>();
    // A machine that cannot make a GL context skips the test instead of failing it.
    if (!renderer) GTEST_SKIP() << "no GL context here: " << log.Joined();
    while (runtime.Frame()) {
    }
    EXPECT_EQ(log.Count("Drawing offscreen for the screen recorder"), 1);
    // Two seconds at 15 frames a second: frames 2 (the first with a picture), 6 ... 118.
    EXPECT_TRUE(log.Has("Recorded a clip of 30 frames (270 x 480)")) << log.Joined();
    // From frame 2 to frame 118 in steps of 4 is 116 / 4 + 1 = 30 frames.
    EXPECT_EQ(renderer->FramesDrawn(), 30) << "only the frames the recorder took were drawn";
    auto* player = runtime.world().FindByPath("Replay/Panel/Clip")->GetComponent<ClipPlayer>();
    ASSERT_NE(player->Clip(), nullptr);
    EXPECT_EQ(player->Clip()->FrameCount(), 30);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(RatingPrompt::IsShowing());
  }
  // Looked for only after the block above has ended the runtime, so the folder is seen as a
  // finished run leaves it.
  int gifs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".gif" && entry.file_size() > 0) ++gifs;
  EXPECT_EQ(gifs, 1) << "the showcase saves its clip into --data-dir";
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
  EXPECT_FALSE(RatingPrompt::IsShowing()) << "the dialog went with its scene";
  Settings::SetFolder("");
  std::filesystem::remove_all(dir);
}

// Without a wish for pictures nothing is drawn at all, and the clip keeps as many frames, on
// the same schedule, as one with pictures would.
TEST(HeadlessRecording, KeepsTheClipsFramesWithoutDrawing) {
  testing_support::FixtureAssets assets;
  testing_support::LogCapture log;
  const std::string dir = testing_support::MakeTempDir();
  RunOptions options;
  // clipPictures is left unset, the one option in which this run differs from the one above.
  options.headless = true;
  options.assetDirs = {WB_FIXTURE_DIR "/services"};
  options.scene = "ServicesShowcase";
  options.frames = 300;
  options.dataDir = dir;
  {
    Runtime runtime(options);
    ASSERT_TRUE(InstallBackend(runtime));
    ASSERT_EQ(runtime.Start(), 0);
    while (runtime.Frame()) EXPECT_EQ(runtime.world().FindService<Renderer>(), nullptr);
    EXPECT_EQ(log.Count("Drawing offscreen for the screen recorder"), 0);
    EXPECT_TRUE(log.Has("Recorded a clip of 30 frames (270 x 480)")) << log.Joined();
    auto* player = runtime.world().FindByPath("Replay/Panel/Clip")->GetComponent<ClipPlayer>();
    ASSERT_NE(player->Clip(), nullptr);
    // The player gets a clip of the full length although nothing was drawn, so a scene that waits
    // for the replay takes the same course.
    EXPECT_EQ(player->Clip()->FrameCount(), 30);
  }
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
  Settings::SetFolder("");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
