#pragma once
// The stage being played: loads one stage record into the scene, shows its rings in their
// colours, knows the current ring, draws it in, moves on to the next ring, recognises the clear
// and counts the enemy contacts that decide the stars. Stop time and the bomb go on to the enemy
// manager.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "stage/StageInfo.h"

class EnemyMgr;
class StageItemMgr;
class RollObject;

class StageMgr : public eng::Component {
 public:
  StageMgr();
  ~StageMgr() override;

  bool LevelLoadSeparate = true;     // per-stage files "level/001".. (true) or "table/stage_info"
  EnemyMgr* EnemyManager = nullptr;  // scene-set
  StageItemMgr* ItemManger = nullptr;  // scene-set
  std::vector<RollObject*> RollList;   // rings of ring lines 0, 1, 2 (scene-set)
  std::vector<StageInfo> StageList;    // every stage, by stage index
  // Stages read once before (for many games in a row): copied instead of reading the files.
  const std::vector<StageInfo>* Preloaded = nullptr;
  eng::GameObject* LineBreakEffect = nullptr;  // on when the last ring is finished
  const StageInfo* NowStage = nullptr;  // the stage loaded now (points into StageList)
  int NowRollLine = 0;
  int DieCount = 0;

  // Loads every stage into StageList, publishes ProgramDefine::MaxStage, resets the enemies and
  // hides the rings. Once, when the main scene is created.
  void Init();
  void loadLevelStageSeparate();
  void loadLevelStageMerged();

  void Load(int level);
  void GameStart();
  void GameRestart();
  // Removes `power` degrees from the current ring; true when the ring is finished (a ring left
  // at exactly 0 finishes on the next call).
  bool PullRoll(float power);
  bool IsClear() const;
  void NextRoll();
  eng::Color GetNowColor() const;
  void StageFailed();
  int GetStarCount() const;
  bool IsTimeMode() const;
  int nowPlayTime() const;
  void UseItemTime(bool bOnOff);
  void UseBomb();

  // Rings the loaded stage really has: its RollMax within the rings and colours the scene has.
  int RollCount() const { return m_RollCount; }
  // Stage index of the loaded stage; -1 before the first Load.
  int NowLevel() const { return m_NowLevel; }

 protected:
  void Awake() override;

 private:
  RollObject* Ring(int line) const;
  void LayoutRings(int current, bool glide);
  void LinkFollowers();
  int m_RollCount = 0;
  int m_NowLevel = -1;
};
