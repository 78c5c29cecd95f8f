#include "stage/StageMgr.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/ProgramDefine.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/StartupTimes.h"
#include "kit/RollObjectPie.h"
#include "stage/Enemy.h"
#include "stage/EnemyMgr.h"
#include "stage/RollObject.h"
#include "stage/StageItemMgr.h"
#include "stage/StageLoader.h"

StageMgr::StageMgr() = default;
StageMgr::~StageMgr() = default;

void StageMgr::Awake() { LinkFollowers(); }

void StageMgr::Init() {
  eng::StartupPart part("stages");
  ProgramDefine::MaxStage = 0;
  NowStage = nullptr;  // the list is filled anew
  m_NowLevel = -1;
  if (LevelLoadSeparate)
    loadLevelStageSeparate();
  else
    loadLevelStageMerged();
  // FitNowStage takes the stage count, so it has to follow the loader, which sets MaxStage.
  if (UserInfo::Manager) UserInfo::Manager->FitNowStage(ProgramDefine::MaxStage);
  if (EnemyManager) EnemyManager->Init();
  for (RollObject* r : RollList)
    if (r) r->Hide();
  LinkFollowers();
}

void StageMgr::loadLevelStageSeparate() {
  if (Preloaded)
    StageList = *Preloaded;
  else
    LoadStagesSeparate(StageList);
  ProgramDefine::MaxStage = static_cast<int>(StageList.size());
}

void StageMgr::loadLevelStageMerged() {
  if (Preloaded)
    StageList = *Preloaded;
  else
    LoadStagesMerged(StageList);
  ProgramDefine::MaxStage = static_cast<int>(StageList.size());
}

// The arcs of ring line k keep ring k's radii.
void StageMgr::LinkFollowers() {
  for (size_t k = 0; k < RollList.size(); ++k) {
    RollObject* ring = RollList[k];
    if (!ring) continue;
    // Awake, Init and every Load come through here; without the clear, each pass would add the
    // same arcs again.
    ring->Followers.clear();
    const std::vector<Enemy*>* arcs = EnemyManager ? EnemyManager->LineList(static_cast<int>(k)) : nullptr;
    if (!arcs) continue;
    for (Enemy* e : *arcs)
      if (e)
        if (auto* pie = e->gameObject().GetComponent<RollObjectPie>()) ring->Followers.push_back(pie);
  }
}

// Null for a line outside the list as well as for an empty slot, so callers test only the pointer.
RollObject* StageMgr::Ring(int line) const {
  if (line < 0 || line >= static_cast<int>(RollList.size())) return nullptr;
  return RollList[static_cast<size_t>(line)];
}

void StageMgr::LayoutRings(int current, bool glide) {
  for (size_t i = 0; i < RollList.size(); ++i)
    if (RollList[i]) RollList[i]->SetRadius(RollObject::LayoutRadius(static_cast<int>(i), current), glide);
}

void StageMgr::Load(int level) {
  if (StageList.empty()) {
    eng::Log::Warning("StageMgr.Load: no stages loaded");
    return;
  }
  // An index past the end starts over at stage 0: with 12 stages, level 12 plays stage 0. The
  // corrected index is also what NowLevel and both managers get.
  if (level < 0 || level >= static_cast<int>(StageList.size())) level = 0;
  NowStage = &StageList[static_cast<size_t>(level)];
  m_NowLevel = level;

  for (RollObject* r : RollList)
    if (r) r->Hide();

  // Rings beyond what the scene has (or colours beyond the list) cannot be played.
  const int available = static_cast<int>(std::min(RollList.size(), NowStage->ColorList.size()));
  // The scene's limit is applied last and wins over the minimum of 1. RollMax 3 with two colours
  // gives 2, RollMax 0 gives 1, and a stage without colours gives 0.
  m_RollCount = std::min(std::max(NowStage->RollMax, 1), available);
  if (m_RollCount != NowStage->RollMax)
    eng::Log::Warning(fmt::format("Stage {}: RollMax {} played as {} rings", level, NowStage->RollMax, m_RollCount));

  for (int i = 0; i < m_RollCount; ++i)
    if (RollObject* r = Ring(i)) r->Show(NowStage->ColorList[static_cast<size_t>(i)]);
  // The rings stand where play will find them: the highest line at the straw's reach.
  LayoutRings(m_RollCount - 1, false);

  DieCount = 0;
  LinkFollowers();
  if (EnemyManager) EnemyManager->Load(level, *NowStage);
  if (ItemManger) ItemManger->Load(level, *NowStage);
}

void StageMgr::GameStart() {
  if (!NowStage) return;
  for (int i = 0; i < m_RollCount; ++i)
    if (RollObject* r = Ring(i)) r->Show(NowStage->ColorList[static_cast<size_t>(i)]);
  // Without playable rings the line stays at 0 instead of becoming -1.
  NowRollLine = std::max(m_RollCount - 1, 0);
  LayoutRings(NowRollLine, false);
  if (LineBreakEffect) LineBreakEffect->SetActive(false);
}

// Starts the same record over without a new Load, so NowStage and m_RollCount stay as they are;
// only the failures, enemies, pickups and rings are set up again.
void StageMgr::GameRestart() {
  DieCount = 0;
  if (!NowStage) return;
  const int p = UserInfo::Manager ? UserInfo::Manager->NowStage : m_NowLevel;
  if (EnemyManager) EnemyManager->Load(p, *NowStage);
  if (ItemManger) ItemManger->Load(p, *NowStage);
  GameStart();
}

bool StageMgr::PullRoll(float power) {
  RollObject* ring = Ring(NowRollLine);
  if (!ring || !NowStage) return false;
  const float left = ring->AngleSpan() - power;
  // With 5 degrees left and a power of 3, the first call stores 2 and the second gets -1 and
  // finishes the ring. The degrees pulled too far are dropped, not taken from the next ring.
  if (left >= 0) {
    ring->SetAngleSpan(left);
    return false;
  }
  ring->Clear();
  if (EnemyManager) EnemyManager->EnemyDestroy(NowRollLine);
  if (NowRollLine == 0 && LineBreakEffect) LineBreakEffect->SetActive(true);
  return true;
}

bool StageMgr::IsClear() const {
  if (NowRollLine > 0) return false;
  const RollObject* ring = Ring(NowRollLine);
  return ring && ring->AngleSpan() <= 0;
}

void StageMgr::NextRoll() {
  if (NowRollLine <= 0) {
    eng::Log::Error("NextRoll");
    return;
  }
  // Lowered before anything else, since the colour, the enemies and the layout below all belong to
  // the new line.
  --NowRollLine;
  if (SoundManager::Manager) SoundManager::Manager->SoundPlay(eSound::lineclear);
  if (NowStage && NowRollLine < static_cast<int>(NowStage->ColorList.size()))
    if (RollObject* r = Ring(NowRollLine)) r->Show(NowStage->ColorList[static_cast<size_t>(NowRollLine)]);
  if (EnemyManager) EnemyManager->EnemyShow(NowRollLine);
  LayoutRings(NowRollLine, true);  // the rings still to come glide one step inward
}

eng::Color StageMgr::GetNowColor() const {
  if (!NowStage || NowRollLine < 0 || NowRollLine >= static_cast<int>(NowStage->ColorList.size()))
    return eng::Color::White();
  return NowStage->ColorList[static_cast<size_t>(NowRollLine)];
}

// GameStart does not reset this count; Load and GameRestart do. Failures followed by a plain
// GameStart therefore still lower the stars.
void StageMgr::StageFailed() { ++DieCount; }

int StageMgr::GetStarCount() const {
  if (DieCount <= 0) return 3;
  if (DieCount <= 2) return 2;
  return 1;
}

bool StageMgr::IsTimeMode() const { return NowStage && NowStage->PlayTime > 0; }

// 0 stands for an untimed stage and for no stage at all; IsTimeMode is false in both cases.
int StageMgr::nowPlayTime() const { return NowStage ? NowStage->PlayTime : 0; }

void StageMgr::UseItemTime(bool bOnOff) {
  if (EnemyManager) EnemyManager->UseItemTime(bOnOff);
}

void StageMgr::UseBomb() {
  if (EnemyManager) EnemyManager->UseBomb(NowRollLine);
}
