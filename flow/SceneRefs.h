#pragma once
// The references of the main scene, in one record: the builder fills it once and hands it to the
// controller in one call (SceneMain::Wire). `StageRefs` is the part that plays a stage (what the
// stage session conducts, also without a window); `SceneRefs` adds the camera and the panels.
//
// Every reference is listed once in ForEach with its name and whether the game needs it; a
// required one that is null is reported by name (Missing) and stops the scene from starting.
// A panel in the record that lists its own references (ForEachRef, core/SceneWiring.h) is checked
// with it: a missing label of the result panel is "ResultPanel.NowScoreNum".
// A static_assert in SceneRefs.cpp fails the build when a field is added without its line in
// ForEach, so a new panel is one field and one line here, next to each other.
#include <string>
#include <string_view>
#include <vector>

#include "core/SceneWiring.h"

namespace eng {
class Camera;
}
class CollectionMgr;
class OutdoorWorld;
class PanelAvatar;
class PanelAvatarUseMsg;
class PanelCollection;
class PanelCommon;
class PanelDaily;
class PanelJackpot;
class PanelRating;
class PanelFail;
class PanelGame;
class PanelPause;
class PanelResult;
class PanelTitle;
class Player;
class PlayerButton;
class RandomGiftBox;
class StageMgr;
class StageTape;
class UIExitGame;
class UIOption;
class UIStore;
class World;

struct StageRefs {
  StageMgr* StageManager = nullptr;
  CollectionMgr* CollectionManager = nullptr;
  World* WorldManager = nullptr;
  OutdoorWorld* OutDoor = nullptr;
  Player* KeyPlayer = nullptr;
  PlayerButton* PlayButton = nullptr;

  // Calls f(name, pointer, need) for every reference of the record, in declaration order.
  template <class F>
  constexpr void ForEach(F&& f) const {
    f("StageManager", StageManager, RefNeed::Required);
    f("CollectionManager", CollectionManager, RefNeed::Required);
    f("WorldManager", WorldManager, RefNeed::Required);
    f("OutDoor", OutDoor, RefNeed::Required);
    f("KeyPlayer", KeyPlayer, RefNeed::Required);
    f("PlayButton", PlayButton, RefNeed::Required);
  }

  // The names of the required references that are null, in declaration order.
  std::vector<std::string> Missing() const;
};

struct SceneRefs : StageRefs {
  eng::Camera* CollectCamera = nullptr;  // shows the reward object while a result is up
  PanelTitle* TitlePanel = nullptr;
  PanelGame* GamePanel = nullptr;
  PanelFail* FailPanel = nullptr;
  PanelResult* ResultPanel = nullptr;
  UIExitGame* ExitPanel = nullptr;
  UIOption* OptionPanel = nullptr;
  PanelPause* PausePanel = nullptr;
  PanelCommon* CommonPanel = nullptr;
  UIStore* StorePanel = nullptr;
  PanelCollection* CollectPanel = nullptr;
  PanelAvatar* AvatarPanel = nullptr;
  PanelAvatarUseMsg* AvatarUseMsgPanel = nullptr;
  PanelDaily* DailyPanel = nullptr;
  PanelJackpot* JackpotPanel = nullptr;
  PanelRating* RatingPanel = nullptr;
  StageTape* Tape = nullptr;  // records runs, plays kept ones back
  RandomGiftBox* GiftBox = nullptr;  // on the HUD, with its reward window

  template <class F>
  constexpr void ForEach(F&& f) const {
    StageRefs::ForEach(f);
    f("CollectCamera", CollectCamera, RefNeed::Required);
    f("TitlePanel", TitlePanel, RefNeed::Required);
    f("GamePanel", GamePanel, RefNeed::Required);
    f("FailPanel", FailPanel, RefNeed::Required);
    f("ResultPanel", ResultPanel, RefNeed::Required);
    f("ExitPanel", ExitPanel, RefNeed::Required);
    f("OptionPanel", OptionPanel, RefNeed::Required);
    f("PausePanel", PausePanel, RefNeed::Required);
    f("CommonPanel", CommonPanel, RefNeed::Required);
    f("StorePanel", StorePanel, RefNeed::Required);
    f("CollectPanel", CollectPanel, RefNeed::Required);
    f("AvatarPanel", AvatarPanel, RefNeed::Required);
    f("AvatarUseMsgPanel", AvatarUseMsgPanel, RefNeed::Required);
    f("DailyPanel", DailyPanel, RefNeed::Required);
    f("JackpotPanel", JackpotPanel, RefNeed::Required);
    f("RatingPanel", RatingPanel, RefNeed::Required);
    f("Tape", Tape, RefNeed::Required);
    f("GiftBox", GiftBox, RefNeed::Required);
  }

  // As StageRefs::Missing, then within each panel ("FailPanel.BtnHome").
  std::vector<std::string> Missing() const;
};

// Writes one error line "missing scene reference: NAME" for each name; true when there was none.
bool ReportMissingRefs(const std::vector<std::string>& missing);
