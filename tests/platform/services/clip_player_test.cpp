/*
 * Checks how a player steps through a clip: delay, loop, hidden screens, empty clips and who keeps
 * a clip alive. The world runs at 60 frames a second and the test clip at 10, so each clip frame
 * lasts six world frames and the expected frame follows from a count. Without a renderer, the
 * colour of the image's first pixel tells which clip frame shows. The last test draws through a
 * renderer and reads the picture back.
 */
#include "platform/services/clip_player.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "services_test_support.h"

namespace engine {
namespace {

using servicestest::kFrameColors;

// Four flat frames of art colours, at 10 frames a second.
ClipRef FourFrames(int width = 9, int height = 16) {
  std::vector<Pixmap> pictures;
  for (int i = 0; i < 4; ++i) pictures.emplace_back(width, height, kFrameColors[i]);
  return AnimatedClip::FromPictures(pictures, 10);
}

class ClipPlayerTest : public ::testing::Test {
 protected:
  // No Image is added here: the one that Shown reads has to come from the player itself.
  ClipPlayer* MakePlayer(Object** out = nullptr) {
    Object* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* o = world.CreateObject("Clip", &canvas->transform);
    if (out) *out = o;
    return o->AddComponent<ClipPlayer>();
  }
  void Frames(int n) {
    // A fixed step, so that the frame counts in the tests do not depend on how fast the machine
    // is.
    for (int i = 0; i < n; ++i) world.RunFrame(1.0f / 60);
  }
  // The colour the player's image shows, or 0 without one.
  static std::uint32_t Shown(const ClipPlayer& p) {
    const Image* image = p.GetComponent<Image>();
    return image && image->sprite ? image->sprite->image.At(0, 0) : 0;
  }
  World world;
};

TEST_F(ClipPlayerTest, WaitsOnTheFirstFrameThenPlaysAtTheClipRate) {
  // 60 frames a second: the delay of 0.5 s is 30 frames, each clip frame lasts 6.
  const struct {
    const char* what;
    float delay;
    bool loop;
    float timeScale;
    int frames;
    int shown;
    bool playing;
  } cases[] = {
      {"first frame at once", 0, false, 1, 0, 0, true},
      {"no delay: a tenth of a second is the next frame", 0, false, 1, 7, 1, true},
      {"the delay holds the first frame", 0.5f, true, 1, 29, 0, true},
      {"after the delay, frame by frame", 0.5f, true, 1, 37, 1, true},
      {"the last frame", 0.5f, true, 1, 53, 3, true},
      {"a loop starts over", 0.5f, true, 1, 56, 0, true},
      {"and goes round again, without a new delay", 0.5f, true, 1, 85, 1, true},
      {"without a loop the last frame stays", 0.5f, false, 1, 56, 3, false},
      {"still there much later", 0.5f, false, 1, 200, 3, false},
      {"a paused game does not stop a replay", 0, true, 0, 13, 2, true},
      {"nor does slow motion slow it", 0, true, 0.2f, 13, 2, true},
      {"a negative delay is none", -3, false, 1, 7, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClipPlayer* player = MakePlayer();
    player->Play(FourFrames(), c.delay, c.loop);
    Time::SetTimeScale(c.timeScale);
    Frames(c.frames);
    // The time scale is shared by the whole process, so it goes back to 1 as soon as the frames
    // have run.
    Time::SetTimeScale(1);
    EXPECT_EQ(player->ShownFrame(), c.shown);
    EXPECT_EQ(Shown(*player), kFrameColors[c.shown]) << "the image shows that frame";
    EXPECT_EQ(player->IsPlaying(), c.playing);
  }
}

TEST_F(ClipPlayerTest, TimeRunsOnlyWhileThePlayerShows) {
  Object* o = nullptr;
  ClipPlayer* player = MakePlayer(&o);
  o->SetActive(false);  // a hidden screen: the clip is handed over before it shows
  player->Play(FourFrames(), 0, false);
  // One second would be ten clip frames, enough to end this clip of four, yet a hidden player must
  // still be at the start.
  Frames(60);
  EXPECT_EQ(player->ShownFrame(), 0);
  o->SetActive(true);
  // Counted from the moment it shows: 13 / 6 gives clip frame 2.
  Frames(13);
  EXPECT_EQ(player->ShownFrame(), 2);
}

TEST_F(ClipPlayerTest, NoClipOrAnEmptyOneLeavesTheImageAsItIs) {
  Object* o = nullptr;
  ClipPlayer* player = MakePlayer(&o);
  Image* image = o->AddComponent<Image>();
  // A null clip and a clip with no frames are treated alike: nothing plays, the shown frame is -1
  // and the image gets no sprite.
  for (ClipRef clip : {ClipRef(), AnimatedClip::FromPictures({}, 15)}) {
    player->Play(clip, 0, true);
    Frames(3);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->ShownFrame(), -1);
    EXPECT_EQ(image->sprite, nullptr);
  }
}

TEST_F(ClipPlayerTest, TheClipLivesWhileItPlaysAndItsPictureIsReused) {
  ClipPlayer* player = MakePlayer();
  // Watches the clip without keeping it alive, so that it expires when the last real holder lets
  // go.
  std::weak_ptr<const AnimatedClip> watched;
  {
    ClipRef clip = FourFrames();
    watched = clip;
    player->Play(clip, 0, true);
  }  // the caller let go (a newer recording replaced it)
  // 20 / 6 gives clip frame 3, so the player has gone through all four frames with no other owner
  // of the clip.
  Frames(20);
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(player->ShownFrame(), 3);
  // Kept for its address alone, to compare with the sprite the next player gets.
  const Sprite* picture = player->GetComponent<Image>()->sprite;

  world.Destroy(&player->object());
  // Destruction takes effect when a frame runs, so the clip is looked at only after one.
  Frames(1);
  EXPECT_TRUE(watched.expired()) << "nothing else holds it";
  // A later game-over screen reuses the picture, so the texture pages do not grow per run.
  ClipPlayer* next = MakePlayer();
  next->Play(FourFrames(), 0, true);
  EXPECT_EQ(next->GetComponent<Image>()->sprite, picture);
}

// On screen: every frame of the clip reaches the GPU, not just the first.
using ClipOnScreen = servicestest::HiddenPictureTest;

TEST_F(ClipOnScreen, EachFrameIsDrawnInTurn) {
  Object* canvas = world_->CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  Object* o = world_->CreateObject("Clip", &canvas->transform);
  UIRect* rect = o->AddComponent<UIRect>();
  // Anchored to all four corners with no extra size, the clip fills the canvas, so the pixel read
  // below lies inside it.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  ClipPlayer* player = o->AddComponent<ClipPlayer>();
  player->Play(FourFrames(90, 160), 0, true);
  for (int step = 0; step < 6; ++step) {
    // The totals are 1, 7, 13, 19, 25 and 31 frames, which fall in clip frames 0, 1, 2, 3 and then
    // 0 and 1 again after the loop.
    Frames(step == 0 ? 1 : 6);
    Pixmap picture;
    ASSERT_TRUE(renderer_->ReadPicture(&picture));
    EXPECT_TRUE(servicestest::CloseColors(picture.At(270, 480), kFrameColors[step % 4], 3))
        << "step " << step << ": " << std::hex << picture.At(270, 480);
  }
}

}  // namespace
}  // namespace engine
