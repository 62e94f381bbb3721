// The numbers to beat: the most goblins slain in one run and the fastest victory, kept in the
// stored settings under keys of their own. A missing, zero, negative or absurd stored value
// reads as no best yet, so a damaged file never shows a record nobody set.
#pragma once

#include <optional>

#include "platform/core/component.h"

namespace engine {
class Text;
}

namespace Whirlboom {

class EnemySpawner;

class BestScores {
 public:
  static constexpr const char* BestKillsKey = "WB_BestKills";
  static constexpr const char* BestVictorySecondsKey = "WB_BestVictorySeconds";

  static std::optional<int> BestKills();
  static std::optional<int> BestVictorySeconds();
  // Store the run's figure when it beats the best (or there is none); true when it did.
  static bool RecordKills(int kills);
  static bool RecordVictorySeconds(int seconds);
};

// The run's clock for the fastest victory: real seconds since the arena started, so slow
// motion and the pause do not shorten a run.
class RunTimer : public engine::Component {
 public:
  double Seconds() const;

 protected:
  void Start() override;

 private:
  double _startedAt = 0;
};

// Shows the bests on an end screen or the menu. On an end screen (with an enemy spawner) it
// first records the run as the screen comes up: its kills, and with a run timer (the victory
// screen) its time, and shows `newBest` when either beat the stored best. Kills that still
// come while the screen shows (a pellet in flight, a blast) are recorded as they come. With no
// best to show a text's object is hidden.
class BestScoreBoard : public engine::Component {
 public:
  engine::Ref<EnemySpawner> enemySpawner;  // none: the menu, which only shows
  engine::Ref<RunTimer> runTimer;          // the victory screen's: records the time too
  engine::Ref<engine::Text> bestKillsText;
  engine::Ref<engine::Text> bestTimeText;
  engine::Ref<engine::Object> newBest;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void RecordKills();
  void ShowBests();

  int _recordedKills = -1;
  bool _beaten = false;
};

}  // namespace Whirlboom
