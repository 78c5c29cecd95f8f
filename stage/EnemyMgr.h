#pragma once
// The pre-placed arc objects of the three ring lines. Turns a stage's enemy lines into arcs (the
// j-th arc of enemy line k is played by the j-th object of ring line k's list), shows and removes
// them by ring line, and applies the stop-time and bomb items.
#include <vector>

#include "engine/Object.h"
#include "stage/StageInfo.h"

class Enemy;

class EnemyMgr : public eng::Component {
 public:
  int DefEnemyMaxLine = 3;
  std::vector<Enemy*> Line1List;  // ring line 0 (scene-set)
  std::vector<Enemy*> Line2List;  // ring line 1
  std::vector<Enemy*> Line3List;  // ring line 2
  int NowMaxLine = 0;             // EnemyMax of the loaded stage

  void Init();
  void Load(int level, const StageInfo& _stageinfo);
  void EnemyShow(int rollline);
  void EnemyDestroy(int rollline);
  void UseBomb(int nowrollline);
  void UseItemTime(bool bOnOff);

  // The arc objects of ring line `rollline`; null outside 0..2.
  std::vector<Enemy*>* LineList(int rollline);
  const std::vector<Enemy*>* LineList(int rollline) const;
};
