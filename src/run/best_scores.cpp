/*
 * Reads and writes the two stored records and draws them on a board. A figure passes the same
 * range check on its way in and on its way out, so a record that could not be read back is not
 * written. When the board comes up it records the run before it reads the bests, so the texts
 * already include a record just set. After that it compares the spawner's kill count with the last
 * one recorded and redraws only when they differ.
 */
#include "run/best_scores.h"

#include <cmath>

#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "platform/core/format.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"

namespace Whirlboom {
namespace {

// Past these a stored figure cannot come from play: a run ends at its boss, and a day-long
// victory is a damaged value.
constexpr int kMostKills = 100000;
constexpr int kLongestVictorySeconds = 24 * 60 * 60;

std::optional<int> Stored(const char* key, int most) {
  if (!engine::Settings::HasKey(key)) return std::nullopt;
  const int v = engine::Settings::GetInt(key, 0);
  // A stored 0 or 100001 kills reads as no best, so the next valid run replaces it whatever its
  // figure.
  if (v <= 0 || v > most) return std::nullopt;
  return v;
}

}  // namespace

std::optional<int> BestScores::BestKills() {
  return Stored(BestKillsKey, kMostKills);
}
std::optional<int> BestScores::BestVictorySeconds() {
  return Stored(BestVictorySecondsKey, kLongestVictorySeconds);
}

bool BestScores::RecordKills(int kills) {
  if (kills <= 0 || kills > kMostKills) return false;
  const std::optional<int> best = BestKills();
  // A tie is no record: with 40 stored, 40 returns false and 41 is written.
  if (best && kills <= *best) return false;
  engine::Settings::SetInt(BestKillsKey, kills);
  return true;
}

bool BestScores::RecordVictorySeconds(int seconds) {
  if (seconds <= 0 || seconds > kLongestVictorySeconds) return false;
  const std::optional<int> best = BestVictorySeconds();
  // Here less is better: with 95 stored, 95 returns false and 94 is written.
  if (best && seconds >= *best) return false;
  engine::Settings::SetInt(BestVictorySecondsKey, seconds);
  return true;
}

void RunTimer::Start() {
  _startedAt = engine::Time::RealtimeSinceStartup();
}
// Until Start has run, _startedAt is 0 and this gives the whole time since startup.
double RunTimer::Seconds() const {
  return engine::Time::RealtimeSinceStartup() - _startedAt;
}

namespace {

// Written in place: an end screen's text keeps its storage, so showing it takes no memory.
void Show(engine::Text* text, const std::optional<int>& value, const char* pattern, bool asTime) {
  if (!text) return;
  text->object().SetActive(value.has_value());
  if (!value) return;
  text->text.clear();
  // 125 seconds shows as 2:05: 125 / 60 is 2, 125 % 60 is 5, and {1} takes the padding zero for
  // anything under 10.
  if (asTime)
    engine::FormatTo(text->text, pattern, *value / 60, *value % 60 < 10 ? "0" : "", *value % 60);
  else
    engine::FormatTo(text->text, pattern, *value);
}

}  // namespace

void BestScoreBoard::OnEnable() {
  _beaten = false;
  _recordedKills = -1;
  if (enemySpawner) {
    RecordKills();
    // Part seconds round up, so 61.2 is recorded as 62. The call stands left of the || so that the
    // time is stored even when the kills have already set _beaten.
    if (const RunTimer* timer = runTimer.get())
      _beaten = BestScores::RecordVictorySeconds(
                    static_cast<int>(std::lround(std::ceil(timer->Seconds())))) ||
                _beaten;
  }
  ShowBests();
}

void BestScoreBoard::Update() {
  const EnemySpawner* spawner = enemySpawner.get();
  if (!spawner || spawner->enemiesKilled() == _recordedKills) return;
  RecordKills();
  ShowBests();
}

void BestScoreBoard::RecordKills() {
  const EnemySpawner* spawner = enemySpawner.get();
  if (!spawner) return;
  _recordedKills = spawner->enemiesKilled();
  // The || keeps an earlier success: a later count that beats nothing leaves _beaten true until
  // the next OnEnable.
  _beaten = BestScores::RecordKills(_recordedKills) || _beaten;
}

void BestScoreBoard::ShowBests() {
  Show(bestKillsText.get(), BestScores::BestKills(), "BEST: {0}", false);
  Show(bestTimeText.get(), BestScores::BestVictorySeconds(), "FASTEST: {0}:{1}{2}", true);
  if (engine::Object* o = newBest.get()) o->SetActive(_beaten);
}

WB_REGISTER_COMPONENT(RunTimer, "RunTimer") {}

WB_REGISTER_COMPONENT(BestScoreBoard, "BestScoreBoard") {
  t.WB_FIELD(enemySpawner)
      .WB_FIELD(runTimer)
      .WB_FIELD(bestKillsText)
      .WB_FIELD(bestTimeText)
      .WB_FIELD(newBest);
}

}  // namespace Whirlboom
