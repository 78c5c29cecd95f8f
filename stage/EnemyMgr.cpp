/*
 * Spreads a stage's arcs over the arc objects of three ring lines and passes show, remove and stop
 * orders on to them. Load resets every arc, creates those the stage needs and leaves them hidden
 * until EnemyShow is called for their line. Lines are counted from 0 throughout.
 */
#include "stage/EnemyMgr.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/Log.h"
#include "stage/Enemy.h"

namespace {
constexpr int kLines = 3;
}

// Gives null outside 0 to 2, which makes EnemyShow and EnemyDestroy do nothing for such a line.
std::vector<Enemy*>* EnemyMgr::LineList(int rollline) {
  switch (rollline) {
    case 0: return &Line1List;
    case 1: return &Line2List;
    case 2: return &Line3List;
    default: return nullptr;
  }
}

const std::vector<Enemy*>* EnemyMgr::LineList(int rollline) const {
  return const_cast<EnemyMgr*>(this)->LineList(rollline);
}

void EnemyMgr::Init() {
  for (int k = 0; k < kLines; ++k)
    for (Enemy* e : *LineList(k))
      if (e) e->Init();
}

void EnemyMgr::Load(int level, const StageInfo& _stageinfo) {
  // Resetting all lines first keeps arcs of the previous stage from being shown in lines the new
  // one leaves empty.
  Init();
  NowMaxLine = _stageinfo.EnemyMax;

  // The smallest limit wins: with EnemyMax 4 and three listed lines, at most 3 are played.
  const int lines = std::min({NowMaxLine, std::min(DefEnemyMaxLine, kLines),
                              static_cast<int>(_stageinfo.EnemyList.size())});
  if (lines < NowMaxLine)
    eng::Log::Warning(fmt::format("Stage {}: {} enemy lines, {} played", level, NowMaxLine, std::max(lines, 0)));
  for (int k = 0; k < lines; ++k) {
    std::vector<Enemy*>& objects = *LineList(k);
    const auto& arcs = _stageinfo.EnemyList[static_cast<size_t>(k)].InfoList;
    if (arcs.size() > objects.size())
      eng::Log::Warning(fmt::format("Stage {}: ring line {} has {} arcs but {} arc objects; the rest are left out",
                                    level, k, arcs.size(), objects.size()));
    // With 8 arcs and 6 objects, the first 6 arcs are created.
    const size_t n = std::min(arcs.size(), objects.size());
    for (size_t j = 0; j < n; ++j)
      if (objects[j]) objects[j]->Create(level, arcs[j]);
  }

  // Created arcs wait, still and hidden, until their ring line is shown.
  for (int k = 0; k < kLines; ++k)
    for (Enemy* e : *LineList(k))
      if (e) e->gameObject().SetActive(false);

  // When the stage starts on its last enemy line, that line is shown at once: RollMax 3 and
  // EnemyMax 3 show index 2.
  if (_stageinfo.RollMax == NowMaxLine) EnemyShow(_stageinfo.RollMax - 1);
}

void EnemyMgr::EnemyShow(int rollline) {
  if (auto* list = LineList(rollline))
    for (Enemy* e : *list)
      if (e) e->Show();
}

void EnemyMgr::EnemyDestroy(int rollline) {
  if (auto* list = LineList(rollline))
    for (Enemy* e : *list)
      if (e) e->Hide();
}

void EnemyMgr::UseBomb(int nowrollline) { EnemyDestroy(nowrollline); }

// Reaches lines still hidden as well, so their arcs get both the stop and its release.
void EnemyMgr::UseItemTime(bool bOnOff) {
  const int lines = std::clamp(DefEnemyMaxLine, 0, kLines);
  for (int k = 0; k < lines; ++k)
    for (Enemy* e : *LineList(k))
      if (e) e->SetStop(bOnOff);
}
