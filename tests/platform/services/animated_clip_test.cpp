/*
 * Checks the colour palette that clips are stored in: the colours of the game's art must come back
 * exactly, and the shades that post effects make of them must land close by. The art colours are
 * read from the sprites' palette file. The last test builds the nearest-colour table in small
 * slices and compares it with one built in one go.
 */
#include "platform/services/animated_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/data/assets.h"
#include "platform/data/reflect.h"

namespace engine {
namespace {

std::vector<std::uint32_t> ArtColors() {
  std::vector<std::uint32_t> colors;
  const Json j = ReadJsonFile(Assets::Find("sprites", "palette", ".json"));
  for (const auto& [key, value] : j["colors"].items()) {
    Color c;
    // A bad entry is reported by its key and the loop goes on, so one run names them all.
    EXPECT_TRUE(ParseHexColor(value.get<std::string>(), &c)) << key;
    colors.push_back(PackColor(c));
  }
  return colors;
}

// Channel 0 is the lowest byte: for 0xff332211 it gives 0x11, and channel 2 gives 0x33.
int Channel(std::uint32_t c, int i) {
  return static_cast<int>((c >> (8 * i)) & 0xff);
}

TEST(ClipPalette, SuitsTheArtAndWhatThePostEffectsMakeOfIt) {
  const ClipPalette& palette = *ClipPalette::Game();
  EXPECT_LE(palette.Count(), 255) << "index 255 stays free for GIF transparency";
  const std::vector<std::uint32_t> art = ArtColors();
  ASSERT_GE(art.size(), 20u);
  for (std::uint32_t c : art) {
    SCOPED_TRACE(::testing::Message() << std::hex << c);
    EXPECT_EQ(palette.Color(palette.Nearest(c)), c | 0xff000000u) << "art colours stay exact";
    // Slow motion's desaturation (-40) and the vignette's darkening land on near shades.
    const float luma = 0.2126f * Channel(c, 0) + 0.7152f * Channel(c, 1) + 0.0722f * Channel(c, 2);
    // Moves a channel towards the luma, then darkens it. With a luma of 100, a channel of 200 at
    // saturation 0.6 becomes 160, and light 0.6 makes that 96.
    auto grade = [&](float saturation, float light) {
      auto f = [&](int v) {
        return static_cast<std::uint8_t>(std::lround((luma + (v - luma) * saturation) * light));
      };
      return PackRGBA(f(Channel(c, 0)), f(Channel(c, 1)), f(Channel(c, 2)), 255);
    };
    for (std::uint32_t shade : {grade(0.6f, 1), grade(1, 0.7f), grade(0.6f, 0.6f)}) {
      const std::uint32_t got = palette.Color(palette.Nearest(shade));
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(Channel(got, ch), Channel(shade, ch), 12) << std::hex << shade << " " << got;
    }
  }
}

TEST(ClipPalette, ATableMadeInSlicesIsTheTableMadeAtOnce) {
  const std::vector<std::uint32_t> art = ArtColors();
  const ClipPalette atOnce(art), sliced(art);
  // Counts the calls that left work over. The cap of 100000 turns a table that never finishes into
  // a failure instead of a hang.
  int slices = 0;
  while (!sliced.WorkOnTable(0.001)) ASSERT_LT(++slices, 100000);
  EXPECT_GT(slices, 1) << "the work was not spread";
  // A finished table reports so even when given no time at all.
  EXPECT_TRUE(sliced.WorkOnTable(0));
  const std::uint8_t* a = atOnce.Table();
  const std::uint8_t* b = sliced.Table();
  EXPECT_TRUE(std::equal(a, a + 32768, b)) << "art colours and their neighbours alike";
}

}  // namespace
}  // namespace engine
