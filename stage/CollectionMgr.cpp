/*
 * Picks one reward object per stage, keeps it hidden while the stage is played, then reveals and
 * credits it on clear. Startup rebuilds the collected ids from the preference store once,
 * whichever of Init or Start runs first. Load sets NowCollection from the stage's game type, and
 * ShowCollection later plays the reveal and books that same object, so Load has to come first.
 * SaveResList links the two ends: it steers the choice of the next collectible and is written back
 * when a new one is won.
 */
#include "stage/CollectionMgr.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/GPGSIds.h"
#include "core/GameReports.h"
#include "core/HelpUtil.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "kit/Tween.h"
#include "stage/CollectionObj.h"

namespace {
constexpr const char* kCountKey = "colCount";
constexpr const char* kLogOwner = "Collection";
std::string SlotKey(size_t i) { return fmt::format("c_{}", i); }
constexpr int kJackpotLetters = 7;

void HideAll(const std::vector<CollectionObj*>& list) {
  for (CollectionObj* c : list)
    if (c) c->Hide();
}
}  // namespace

CollectionMgr::~CollectionMgr() {
  // Start can hand Manager to a later instance, so only the current holder clears it.
  if (Manager == this) Manager = nullptr;
}

void CollectionMgr::Init() {
  if (Manager) return;
  Manager = this;
  Startup();
}

// Unlike Init, this takes Manager over even when another instance holds it.
void CollectionMgr::Start() {
  Manager = this;
  Startup();
}

void CollectionMgr::Startup() {
  if (bStartup) return;
  bStartup = true;

  // What the game never writes is repaired as it is read, with one log line each.
  int n = eng::Prefs::GetInt(kCountKey, 0);
  // The count bounds the loop below: a stored 130 reads as 100, and -3 as 0.
  if (n < 0 || n > DefCollectMax) {
    const int fixed = std::clamp(n, 0, DefCollectMax);
    HelpUtil::LogRepaired(kLogOwner, kCountKey, n, fixed);
    n = fixed;
  }
  SaveResList.clear();
  SaveResList.reserve(DefCollectMax);  // a collectible won at a clear adds to it without allocating
  for (int i = 0; i < n; ++i) {
    const std::string key = SlotKey(static_cast<size_t>(i));
    // Skipping closes the gap in memory: with c_0 = 5, c_1 missing and c_2 = 9, the list becomes
    // 5, 9.
    if (!eng::Prefs::HasKey(key)) continue;  // a gap: nothing there
    const int v = eng::Prefs::GetInt(key, 0);
    if (v >= 1 && v <= DefCollectMax)
      SaveResList.push_back(v);
    else
      HelpUtil::LogLeftOut(kLogOwner, key, v);
  }

  if (Coin) Coin->Hide();
  if (Star) Star->Hide();
  HideAll(Item);
  HideAll(JackPotList);
  HideAll(CollectionList);

  NowHalo = nullptr;
  // The glow is found by type name, and the first match wins. Without one NowHalo stays null,
  // which its users check for.
  for (const auto& c : gameObject().components())
    if (c->TypeName() == "Halo") {
      NowHalo = c.get();
      break;
    }
}

bool CollectionMgr::IsCollection(int colid) const {
  return std::find(SaveResList.begin(), SaveResList.end(), colid) != SaveResList.end();
}

void CollectionMgr::HideCollection() {
  if (!NowCollection) return;
  NowCollection->Hide();
  NowCollection = nullptr;
}

// Returns the first collectible in list order not yet collected. Once all are collected it falls
// back to the first entry, which SetCollection then finds in the list and does not add again.
CollectionObj* CollectionMgr::GetCollectionStageClear() const {
  for (CollectionObj* c : CollectionList)
    if (c && c->ColID > 0 && !IsCollection(c->ColID)) return c;
  return CollectionList.empty() ? nullptr : CollectionList.front();
}

void CollectionMgr::Load(int /*stage*/, const StageInfo& _stageinfo) {
  HideCollection();
  // The tweens drive Path, so they are stopped before it is put back to its rest pose.
  if (TwPos) TwPos->SetEnabled(false);
  if (TwScl) TwScl->SetEnabled(false);
  if (Path) {
    Path->localPosition = {0, 0, 0};
    Path->localScale = {1, 1, 1};
  }

  GameType = _stageinfo.GameType;
  switch (GameType) {
    case eGameType::def: NowCollection = GetCollectionStageClear(); break;
    case eGameType::coin: NowCollection = Coin; break;
    case eGameType::star: NowCollection = Star; break;
    case eGameType::jackpot: {
      const int letter = UserInfo::Manager ? UserInfo::Manager->GetJackpotLetter(true) : 0;
      if (letter >= 0 && letter < static_cast<int>(JackPotList.size())) {
        NowCollection = JackPotList[static_cast<size_t>(letter)];
      } else {
        eng::Log::Warning(fmt::format("Jackpot letter {} has no reward object", letter));
        NowCollection = nullptr;
      }
      break;
    }
    case eGameType::item: {
      // Here RewardCount is an index, not an amount: 2 selects Item[2]. SetCollection credits one
      // unit of the kind in that object's ObjIndex.
      const int index = _stageinfo.RewardCount;
      if (index >= 0 && index < static_cast<int>(Item.size())) {
        NowCollection = Item[static_cast<size_t>(index)];
      } else {
        eng::Log::Warning(fmt::format("Item reward {} has no reward object", index));
        NowCollection = nullptr;
      }
      break;
    }
    default: NowCollection = nullptr; break;
  }

  if (ItemBox) ItemBox->SetActive(true);
  if (NowHalo) NowHalo->SetEnabled(true);
}

void CollectionMgr::ShowCollection() {
  if (TwPos) {
    TwPos->ResetToBeginning();
    TwPos->PlayForward();
  }
  if (TwScl) {
    TwScl->ResetToBeginning();
    TwScl->PlayForward();
  }
  if (ItemBox) ItemBox->SetActive(false);
  if (NowHalo) NowHalo->SetEnabled(false);
  if (NowCollection) NowCollection->ClearShow();
  {
    // The reward (a collectible in the album, or the profile's goods) and the clear's gems land in
    // one transaction.
    eng::PrefBatch batch;
    // The credits are made with SaveMode::WithNextSave, so the profile's Save has to follow
    // SetCollection inside the same batch.
    SetCollection();
    if (UserInfo::Manager) UserInfo::Manager->Save();
  }
  // The batch ends with the block above, so this runs after it has closed.
  eng::Prefs::Save();
}

void CollectionMgr::SetCollection() {
  if (!NowCollection) return;
  UserInfo* user = UserInfo::Manager;
  const int index = NowCollection->ObjIndex;
  switch (NowCollection->CollType) {
    case CollectionObj::eCollType::def: {
      const int id = NowCollection->ColID;
      if (id <= 0) {
        eng::Log::Warning(fmt::format("Collectible id {} is not a collectible", id));
        return;
      }
      // A repeat leaves before the list, the store and the achievements are touched.
      if (IsCollection(id)) return;
      SaveResList.push_back(id);
      const size_t c = SaveResList.size();
      {
        eng::PrefBatch batch;
        eng::Prefs::SetInt(kCountKey, static_cast<int>(c));
        // Every slot is rewritten, not just the new one, because Startup may have closed gaps.
        // Winning 4 with 5, 9 loaded from c_0 and c_2 stores c_1 = 9 and c_2 = 4, matching the
        // count of 3.
        for (size_t i = 0; i < c; ++i)
          if (SaveResList[i] > 0) eng::Prefs::SetInt(SlotKey(i), SaveResList[i]);
      }
      if (c == static_cast<size_t>(DefCollectMax))
        GameReports().AchievementProgress(GPGSIds::achievement_master_of_collecting);
      else if (c == 1)
        GameReports().AchievementProgress(GPGSIds::achievement_first_collection);
      break;
    }
    case CollectionObj::eCollType::coin:
      if (user) user->CreditCoins(1, SaveMode::WithNextSave);
      break;
    case CollectionObj::eCollType::star:
      if (user) user->CreditGems(3, SaveMode::WithNextSave);
      break;
    case CollectionObj::eCollType::jackpot:
      // An unknown letter or item kind is logged by the profile and changes nothing.
      if (user) user->GiveJackpotLetter(index, SaveMode::WithNextSave);
      break;
    case CollectionObj::eCollType::item:
      if (user) user->CreditItem(index, 1, SaveMode::WithNextSave);
      break;
  }
}
