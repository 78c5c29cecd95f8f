#pragma once
// Chooses each stage's reward object, reveals and awards it on clear, and keeps the list of
// collected collectibles in the preference store ("colCount", "c_{0}").
#include <vector>

#include "engine/Object.h"
#include "stage/StageInfo.h"

namespace kit {
class TweenPosition;
class TweenScale;
}  // namespace kit
class CollectionObj;

class CollectionMgr : public eng::Component {
 public:
  static constexpr int DefCollectMax = 100;
  static inline CollectionMgr* Manager = nullptr;

  ~CollectionMgr() override;

  bool bStartup = false;
  kit::TweenPosition* TwPos = nullptr;  // reveal: moves Path
  kit::TweenScale* TwScl = nullptr;     // reveal: scales Path
  eng::Transform* Path = nullptr;       // carrier of the reward objects
  eng::GameObject* ItemBox = nullptr;   // the box shown while the reward waits
  CollectionObj* Coin = nullptr;
  CollectionObj* Star = nullptr;
  std::vector<CollectionObj*> Item;            // by the stage's RewardCount
  std::vector<CollectionObj*> JackPotList;     // by letter 0..6
  std::vector<CollectionObj*> CollectionList;  // collectibles, in the order handed out
  std::vector<int> SaveResList;                // ColIDs collected, in order
  CollectionObj* NowCollection = nullptr;
  eng::Component* NowHalo = nullptr;  // the "Halo" glow component on this object
  eGameType GameType = eGameType::def;

  void Init();
  void Startup();
  bool IsCollection(int colid) const;
  void Load(int stage, const StageInfo& _stageinfo);
  void HideCollection();
  CollectionObj* GetCollectionStageClear() const;
  void ShowCollection();
  void SetCollection();

 protected:
  void Start() override;
};
