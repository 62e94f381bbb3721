/*
 * Runs an enemy spawner frame by frame against a hero who stands still, and checks when it spawns,
 * switches waves, counts kills and brings the boss. MakeSpawner builds the spawner from points and
 * waves, the tests kill goblins between frames, and the results are read from the spawner's
 * counters, its events, the tagged objects and the log. Frame numbers matter here: the spawner
 * adds at most one enemy per frame and recounts the tagged ones only at intervals, so changing a
 * RunFrames count can move a check to the other side of a recount.
 */
#include <gtest/gtest.h>

#include "combat/enemy_spawner.h"
#include "combat_fixture.h"
#include "platform/data/loader.h"

namespace {

using combat_test::Hero;
using testing_support::FixtureAssets;
using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::EnemySpawner;
using Whirlboom::EnemySpawnerSettings;
using Whirlboom::LivingBeing;

// The member order matters: the hero is made from the world, so it comes after it, and the assets
// come first so that the templates outlive the objects made from them.
class SpawnerTest : public ::testing::Test {
 protected:
  // A spawner with points at the given places and the given waves (kill count, limit).
  EnemySpawner* MakeSpawner(std::vector<engine::Vec2> points,
                            std::vector<std::pair<int, int>> waves, int bossAt = 1000) {
    auto s = std::make_unique<EnemySpawner>();
    s->player = engine::Ref<PlayerController>(hero.controller);
    s->enemyTag = "Enemy";
    // The default of 1000 is far above the 26 kills that the longest test makes, so a boss appears
    // only where a test lowers it.
    s->numberOfKillsToSpawnBoss = bossAt;
    s->bossPrefab = engine::TemplateRef(&engine::Templates::Get("TestBoss"));
    for (auto p : points) {
      auto* o = world.CreateObject("SpawnPoint");
      o->transform.SetPosition({p.x, p.y, 0});
      s->spawnPoints.push_back(engine::Ref<engine::Object>(o));
    }
    for (auto [kills, limit] : waves) {
      EnemySpawnerSettings w;
      w.killCountToEnable = kills;
      w.maxEnemiesAtOnce = limit;
      w.enemyPrefabs.push_back(engine::TemplateRef(&engine::Templates::Get("TestGoblin")));
      s->spawnerSettingList.push_back(w);
    }
    // The component joins the world with its fields already filled. The world's object owns it
    // from here on, and the returned pointer is only borrowed.
    return static_cast<EnemySpawner*>(world.CreateObject("Spawner")->AddComponent(std::move(s)));
  }
  // A killed goblin keeps its tag for a moment, so the tag alone would also count bodies. Tests
  // compare this list with FindAllWithTag to tell the two apart.
  std::vector<LivingBeing*> LiveEnemies() {
    std::vector<LivingBeing*> out;
    for (auto* o : world.FindAllWithTag("Enemy"))
      if (auto* lb = o->GetComponent<LivingBeing>(); lb && lb->IsAlive()) out.push_back(lb);
    return out;
  }
  // Needs at least one live enemy, because front() on an empty vector is undefined.
  void KillOne() { LiveEnemies().front()->TakeDamage(100); }

  FixtureAssets assets;
  engine::World world;
  Hero hero = combat_test::MakeStillHero(world);
};

TEST_F(SpawnerTest, WavesSwitchAtTheirKillCountsOncePerFrame) {
  LogCapture log;
  EnemySpawner* s = MakeSpawner({{8, 8}}, {{0, 30}, {10, 30}, {25, 30}});
  // With one spawn per frame, 40 frames are enough to reach the limit of 30, which covers the 26
  // kills made below.
  RunFrames(world, 40);
  for (int i = 0; i < 9; ++i) KillOne();
  RunFrames(world, 1);
  EXPECT_EQ(s->activeSettingsIndex(), 0);
  KillOne();
  RunFrames(world, 1);
  EXPECT_EQ(s->activeSettingsIndex(), 1);
  EXPECT_TRUE(log.Has("[info] 10 enemies killed. Switching to new settings - 1"));
  for (int i = 0; i < 16; ++i) KillOne();  // one frame jumps past the third threshold
  RunFrames(world, 1);
  EXPECT_EQ(s->activeSettingsIndex(), 2);
  // The message carries the kill count at the moment of the switch, 26, and not the threshold of
  // 25.
  EXPECT_TRUE(log.Has("[info] 26 enemies killed. Switching to new settings - 2"));
  RunFrames(world, 30);
  EXPECT_EQ(log.Count("Switching to new settings"), 2);
}

// Five kills pass both 2 and 4, yet the index moves one step per frame: to 1 in the first, to 2 in
// the second.
TEST_F(SpawnerTest, KillsPastTwoThresholdsSwitchInTwoConsecutiveFrames) {
  LogCapture log;
  EnemySpawner* s = MakeSpawner({{8, 8}}, {{0, 10}, {2, 10}, {4, 10}});
  RunFrames(world, 20);
  for (int i = 0; i < 5; ++i) KillOne();
  RunFrames(world, 1);
  EXPECT_EQ(s->activeSettingsIndex(), 1);
  RunFrames(world, 1);
  EXPECT_EQ(s->activeSettingsIndex(), 2);
  EXPECT_EQ(log.Count("Switching to new settings"), 2);
}

TEST_F(SpawnerTest, ASingleWaveNeverSwitches) {
  EnemySpawner* s = MakeSpawner({{8, 8}}, {{0, 3}});
  RunFrames(world, 10);
  for (int i = 0; i < 3; ++i) KillOne();
  RunFrames(world, 60);
  EXPECT_EQ(s->activeSettingsIndex(), 0);
}

TEST_F(SpawnerTest, SpawnPointsTooCloseToTheHeroAreSkippedInCyclicOrder) {
  // One point exactly at the minimum distance (used), one closer (skipped).
  MakeSpawner({{1, 0}, {3, 0}}, {{0, 3}});
  // The count must grow in every frame, so a point that is too close costs no time: the next one
  // is tried within the same frame.
  for (int frame = 0; frame < 3; ++frame) {
    RunFrames(world, 1);
    auto enemies = world.FindAllWithTag("Enemy");
    ASSERT_EQ(enemies.size(), static_cast<std::size_t>(frame + 1));
    EXPECT_EQ(enemies.back()->transform.Position(), engine::Vec3(3, 0, 0));
  }
}

TEST_F(SpawnerTest, AKilledEnemyIsReplacedOnlyAfterTheNextRecount) {
  EnemySpawner* s = MakeSpawner({{8, 8}, {-8, 8}}, {{0, 3}});
  RunFrames(world, 10);
  ASSERT_EQ(s->enemiesOnScreen(), 3);
  ASSERT_EQ(LiveEnemies().size(), 3u);
  KillOne();  // frame 10 was the last; the body is re-tagged 0.2 s later, recounts at 20, 40
  // At 60 frames a second the 0.2 s are 12 frames, so the body still carries its tag at the
  // recount of frame 20, which finds three. Only the one at frame 40 finds two.
  RunFrames(world, 29);  // frame 39
  EXPECT_EQ(world.FindAllWithTag("Enemy").size(), 2u);
  EXPECT_EQ(LiveEnemies().size(), 2u);
  RunFrames(world, 1);  // frame 40: recount 2, then one spawn
  EXPECT_EQ(world.FindAllWithTag("Enemy").size(), 3u);
  RunFrames(world, 1);
  EXPECT_EQ(LiveEnemies().size(), 3u);
}

TEST_F(SpawnerTest, TheBossComesAfterEnoughKillsAndItsDeathIsAnnouncedFirst) {
  // A threshold of 0 is met before any kill, so the boss arrives in the very first frame.
  EnemySpawner* s = MakeSpawner({{8, 8}}, {{0, 2}}, 0);
  int spawned = 0;
  std::vector<std::string> order;
  s->onBossSpawned.Add([&](LivingBeing*) { ++spawned; });
  s->onBossKilled.Add([&](LivingBeing*) { order.push_back("boss killed"); });
  s->onEnemyKilled.Add([&](LivingBeing*) { order.push_back("enemy killed"); });
  RunFrames(world, 1);
  EXPECT_EQ(spawned, 1);
  ASSERT_NE(s->boss(), nullptr);
  RunFrames(world, 60);
  // The limit of 2 would leave room for a goblin, so a count of one shows that the boss ended the
  // spawning.
  EXPECT_EQ(LiveEnemies().size(), 1u);  // nothing more after the boss
  s->boss()->TakeDamage(1000);
  EXPECT_EQ(order, (std::vector<std::string>{"boss killed", "enemy killed"}));
  EXPECT_EQ(s->enemiesKilled(), 1);
}

TEST_F(SpawnerTest, ADisabledSpawnerSpawnsNothingButStillCounts) {
  // Placed before the spawner exists, so its death counts only if the spawner also listens to
  // enemies it did not spawn.
  auto* placed = engine::Instantiate(engine::Templates::Get("TestGoblin"), engine::Vec3{5, 5, 0});
  EnemySpawner* s = MakeSpawner({{8, 8}}, {{0, 3}});
  RunFrames(world, 1);
  s->SetEnabled(false);
  RunFrames(world, 30);
  EXPECT_EQ(LiveEnemies().size(), 2u);  // the placed one and the first frame's spawn
  placed->GetComponent<LivingBeing>()->TakeDamage(100);
  EXPECT_EQ(s->enemiesKilled(), 1);
}

TEST_F(SpawnerTest, EachDataProblemIsWarnedOnceEvenAfterTheOther) {
  LogCapture log;
  EnemySpawner* s = MakeSpawner({}, {{0, 3}});
  s->spawnerSettingList[0].enemyPrefabs.clear();
  RunFrames(world, 30);
  // A wave is looked at only once a point is found, so the first problem hides the second.
  EXPECT_EQ(log.Count("[warning] EnemySpawner on 'Spawner': no spawn points"), 1) << log.Joined();
  EXPECT_EQ(log.Count("no enemy templates"), 0) << log.Joined();

  s->spawnPoints.push_back(engine::Ref<engine::Object>(world.CreateObject("LatePoint")));
  s->spawnPoints.back()->transform.SetPosition({8, 8, 0});
  RunFrames(world, 30);
  EXPECT_EQ(log.Count("[warning] EnemySpawner on 'Spawner': a wave has no enemy templates"), 1)
      << log.Joined();
  EXPECT_EQ(log.Count("no spawn points"), 1);
  EXPECT_TRUE(LiveEnemies().empty());
}

TEST_F(SpawnerTest, APlacedEnemyWithoutHealthIsReportedAndSkipped) {
  auto* odd = world.CreateObject("Scarecrow");
  odd->SetTag("Enemy");
  // Capturing starts before the spawner is made and ends after its first frame, so the report is
  // caught whichever of the two prints it.
  testing::internal::CaptureStdout();
  MakeSpawner({{8, 8}}, {{0, 1}});
  RunFrames(world, 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Scarecrow"), std::string::npos) << out;
}

}  // namespace
