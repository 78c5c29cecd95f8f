#pragma once
// Stage records and the enumerations of the stage data and the item system.
//
// A stage is one line of comma-separated values, read by position:
//   0 GameType, 1 PlayTime, 2 RewardCount (may be empty), 3 RollMax,
//   4..6 colours of ring lines 0..2 (RRGGBB), 7 EnemyMax,
//   8..10 enemy lines of ring lines 0..2 (only the first EnemyMax are read), 11 SpecialInfo.
// An enemy line is count_arc_arc..., an arc is <length>L<dir>D<speed>S<angle>A.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

// Reward object a stage presents on clear.
enum class eGameType : int { def = 0, coin = 1, star = 2, jackpot = 3, item = 4, max = 5 };

// The four consumable items; also the index into the profile's item counts.
enum class eItem : int { SpeedUp = 0, PowerUp = 1, StopTime = 2, Bomb = 3, Max = 4 };

// Arc size: 20 degrees per step, value + 1 steps; Random draws 20..80 when the arc is created.
enum class EnemyLength : int { VeryShort = 0, Short = 1, Normal = 2, Long = 3, VeryLong = 4, Random = 5 };

enum class EnemyDirection : int { RightLoop = 0, LeftLoop = 1, Random = 2 };

// Speed class: 60, 80, 100, 120 or 150 degrees per second; Random picks one of them.
enum class EnemySpeed : int { Veryslow = 0, Slow = 1, Normal = 2, Fast = 3, Veryfast = 4, Random = 5 };

// Most arcs one enemy line may carry: the scene holds this many arc objects per ring line.
inline constexpr int kMaxEnemiesPerLine = 6;

// One enemy arc.
struct EnemyInfo {
  EnemyLength Length = EnemyLength::Normal;
  EnemyDirection Dir = EnemyDirection::RightLoop;
  EnemySpeed Speed = EnemySpeed::Normal;
  float Angle = 0;  // start angle on its ring line, degrees
};

// The enemy arcs of one ring line, in the order written.
class EnemyLineInfo {
 public:
  std::vector<EnemyInfo> InfoList;
  void Add(const EnemyInfo& _info) { InfoList.push_back(_info); }
};

// One stage.
class StageInfo {
 public:
  eGameType GameType = eGameType::def;
  int PlayTime = 0;     // seconds; 0 = not timed
  int RewardCount = 0;  // the eItem of the reward on an item stage
  int RollMax = 1;      // rings, 1..3
  int EnemyMax = 1;     // enemy lines given, 0..RollMax
  int SpecialInfo = 0;  // pickup group, 0 = none, 1..5
  std::vector<eng::Color> ColorList;       // ring lines 0, 1, 2
  std::vector<EnemyLineInfo> EnemyList;    // enemy lines 0 .. EnemyMax - 1

  // Fills the record from the values of one stage (the record is reset first). False when the
  // stage is invalid; LoadError() then says why.
  bool Load(const std::vector<std::string_view>& values);
  // Parses one enemy line and appends it to EnemyList; false (and nothing appended) when invalid.
  bool createEnemyLine(std::string_view line);

  // Why the last Load or createEnemyLine failed; empty after a success.
  const std::string& LoadError() const { return m_Error; }

 private:
  bool Fail(std::string reason);
  std::string m_Error;
};
