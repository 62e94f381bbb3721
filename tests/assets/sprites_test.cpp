// The shipped sprite sheets: they load, every picture has pixels, the names scene data uses
// exist, and animation frames line up.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "platform/data/assets.h"
#include "platform/render/sprite.h"

namespace engine {
namespace {

// Each test starts and ends with an empty sprite registry, so no test depends on what another one
// loaded. The tests after the first call Find or All without LoadAll, so they rely on those calls
// to bring in the sheets by themselves.
class ShippedSprites : public ::testing::Test {
 protected:
  void SetUp() override {
    // Roots are reset before anything loads, so that asset folders set by an earlier test in the
    // same process are not the ones searched here.
    Assets::ResetRoots();
    Sprites::Clear();
  }
  void TearDown() override { Sprites::Clear(); }
};

// Alpha is the top byte of a pixel, and any alpha above zero counts, however faint: 0x01000000
// shifts down to 1 and passes, while 0x00FFFFFF shifts down to 0 and does not. A pixmap without
// pixels gives false.
bool HasOpaquePixel(const Pixmap& p) {
  for (std::uint32_t px : p.pixels)
    if ((px >> 24) != 0) return true;
  return false;
}

TEST_F(ShippedSprites, EverySheetLoadsAndNoPictureIsBlank) {
  ASSERT_NO_THROW(Sprites::LoadAll());
  auto all = Sprites::All();
  // An empty list would let the loop below pass without checking a single picture.
  ASSERT_FALSE(all.empty());
  for (const Sprite* s : all) {
    SCOPED_TRACE(s->name + " in " + s->file);
    // This assertion ends the whole test at the first picture without pixels, while a blank one is
    // only recorded and the loop goes on to the next.
    ASSERT_FALSE(s->image.Empty());
    EXPECT_TRUE(HasOpaquePixel(s->image));
  }
}

// Scene data and code refer to these by name.
TEST_F(ShippedSprites, NamesTheGameUsesExist) {
  // One frame stands for each animation here. The contiguity test below demands every index from 0
  // up, so finding hero_idle_3 also vouches for hero_idle_0 to hero_idle_2.
  const std::vector<std::string> frames = {"hero_idle_3",
                                           "hero_fire_2",
                                           "hero_walk_noweapon_3",
                                           "hero_spin_noweapon_3",
                                           "goblin_walk_3",
                                           "goblin_shooter_walk_3",
                                           "boss_walk_3",
                                           "proj_missile_1",
                                           "fx_hit_3",
                                           "fx_wall_3",
                                           "fx_fizzle_2",
                                           "blood_decal_3",
                                           "explosion_7",
                                           "fx_revive_3",
                                           "fx_pickup_3",
                                           "fx_spawn_3",
                                           "muzzle_flash_2",
                                           "floor_5",
                                           "wall_torch_1"};
  // These names do not end in an underscore and a number, so the frame test below passes over them
  // and each has to be spelled out in full.
  const std::vector<std::string> singles = {"hero_stand_noweapon",
                                            "hero_dead",
                                            "weapon_shotgun",
                                            "weapon_crossbow",
                                            "goblin_dead",
                                            "goblin_shooter_dead",
                                            "boss_hurt",
                                            "boss_dead",
                                            "proj_pellet",
                                            "proj_bolt",
                                            "pu_medkit",
                                            "pu_bomb",
                                            "pu_spin",
                                            "pu_slowspin",
                                            "pu_weapon",
                                            "icon_pu_medkit",
                                            "icon_pu_bomb",
                                            "icon_pu_spin",
                                            "icon_pu_slowspin",
                                            "icon_pu_weapon",
                                            "floor_rug",
                                            "wall_top",
                                            "wall_bottom",
                                            "wall_left",
                                            "wall_right",
                                            "wall_corner_tl",
                                            "wall_corner_tr",
                                            "wall_corner_bl",
                                            "wall_corner_br",
                                            "deco_barrel",
                                            "deco_crate",
                                            "deco_table",
                                            "deco_mug",
                                            "deco_bones",
                                            "ui_button",
                                            "ui_button_pressed",
                                            "ui_panel",
                                            "ui_dialog_box",
                                            "ui_bar_frame",
                                            "ui_bar_fill",
                                            "ui_boss_bar_frame",
                                            "ui_boss_bar_fill",
                                            "ui_continue",
                                            "ui_arrow_left",
                                            "ui_arrow_right",
                                            "icon_music_on",
                                            "icon_music_off",
                                            "icon_sound_on",
                                            "icon_sound_off",
                                            "icon_pause",
                                            "icon_play",
                                            "icon_restart",
                                            "icon_home",
                                            "icon_lock",
                                            "icon_shotgun",
                                            "icon_crossbow",
                                            "icon_skull",
                                            "icon_hourglass",
                                            "icon_heart",
                                            "icon_star",
                                            "title_logo",
                                            "ui_white"};
  // Expectations rather than assertions let one run report every missing name.
  for (const auto& n : frames) EXPECT_NE(Sprites::Find(n), nullptr) << n;
  for (const auto& n : singles) EXPECT_NE(Sprites::Find(n), nullptr) << n;
}

// Frames named <base>_0 .. <base>_N have no gaps, and all frames of one animation share a size
// and pivot, so swapping frames never makes the picture jump.
TEST_F(ShippedSprites, AnimationFramesAreContiguousAndAlike) {
  // The inner map sorts frames by number. Sorted by name, x_10 would come before x_2 and the count
  // below would fail on a complete animation.
  std::map<std::string, std::map<int, const Sprite*>> groups;
  // The first group is greedy and the whole name must match, so the split falls at the last
  // underscore: hero_walk_noweapon_3 gives the base hero_walk_noweapon and the index 3.
  const std::regex frame("(.+)_([0-9]+)");
  for (const Sprite* s : Sprites::All()) {
    std::smatch m;
    // Names without a trailing number stay out of the groups. The index is stored as a number, so
    // x_1 and x_01 would land in the same slot and the later one would replace the earlier.
    if (std::regex_match(s->name, m, frame)) groups[m[1]][std::stoi(m[2])] = s;
  }
  ASSERT_FALSE(groups.empty());
  for (const auto& [base, byIndex] : groups) {
    SCOPED_TRACE(base);
    int expected = 0;
    // The indices come in ascending order and are counted from 0. With frames 0, 1 and 3, the 3
    // meets an expected 2 and fails, and every frame after such a gap fails as well. A lone
    // picture named x_1 fails too, because its group does not start at 0.
    for (const auto& [index, s] : byIndex) EXPECT_EQ(index, expected++) << "missing frame";
    // A group comes into being only when a frame is put in it, so there is always a first one to
    // compare with.
    const Sprite* first = byIndex.begin()->second;
    for (const auto& [index, s] : byIndex) {
      EXPECT_EQ(s->image.width, first->image.width) << s->name;
      EXPECT_EQ(s->image.height, first->image.height) << s->name;
      EXPECT_FLOAT_EQ(s->pivot.x, first->pivot.x) << s->name;
      EXPECT_FLOAT_EQ(s->pivot.y, first->pivot.y) << s->name;
    }
  }
}

// A 9-slice frame needs a middle to stretch.
TEST_F(ShippedSprites, NineSliceBordersLeaveAMiddle) {
  // Counts the sprites that have a border, so that the test cannot pass by finding none.
  int framed = 0;
  for (const Sprite* s : Sprites::All()) {
    const auto& b = s->border;
    // Four zero borders mean the sprite is not a 9-slice frame, and the rule does not apply to it.
    if (b[0] + b[1] + b[2] + b[3] == 0) continue;
    ++framed;
    // Borders 0 and 2 share the width, 1 and 3 the height. The comparison is strict: borders of 8
    // and 8 on a picture 16 wide leave no column to stretch and fail, while 8 and 7 leave one and
    // pass.
    EXPECT_LT(b[0] + b[2], s->image.width) << s->name;
    EXPECT_LT(b[1] + b[3], s->image.height) << s->name;
  }
  EXPECT_GT(framed, 0);
}

}  // namespace
}  // namespace engine
