#pragma once
// The gift box of the HUD. Each showing of the HUD draws whether a box comes during this play
// (33 chances in 100); if so it waits 15..60 s unseen, then fades in and stays 7.5 s. Tapped, it
// opens its reward window on one of four rewards drawn by weight (20 gems 60 %, 1 coin 20 %, one
// item of a random kind 15 %, the first missing jackpot letter 5 %), which a rewarded video
// watched to its end pays. The window stays until its video button has had its answer or its
// close button (or the back key, which it takes while it is open) is used. The timers run on game
// time and stop only when the box is tapped or the HUD is hidden. Every draw comes from the game's
// random stream.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/IEscHandler.h"
#include "core/SceneWiring.h"
#include "engine/Object.h"

namespace kit {
class Button;
class Sprite;
class TweenAlpha;
}  // namespace kit
class PanelCommon;

class RandomGiftBox : public eng::Component, public IEscHandler {
 public:
  enum class eReward : int { Gems = 0, Coin = 1, Item = 2, JackpotLetter = 3 };
  static constexpr int RewardKinds = 4;
  static constexpr int RewardGems = 20;
  static constexpr int RewardCoins = 1;
  static constexpr int ComeChances = 33;  // of 100 HUD showings
  static constexpr float WaitMin = 15, WaitMax = 60;
  static constexpr float ShowTime = 7.5f;

  kit::TweenAlpha* TwAlpha = nullptr;  // fades the box in
  kit::Sprite* Spr = nullptr;          // the box; seen (and tappable) while it is enabled
  kit::Button* BtnBox = nullptr;       // the tap on the box; calls OpenTouch
  eng::GameObject* NoticeWnd = nullptr;  // the reward window
  kit::Button* BtnVideo = nullptr;     // the window's video button; calls ShowAD
  kit::Button* BtnClose = nullptr;     // the window's close button; calls Hide
  PanelCommon* common = nullptr;       // the header, which shows the wallet after a reward
  std::vector<eng::GameObject*> TextList;  // the reward descriptions, in eReward order
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    f("TwAlpha", TwAlpha, RefNeed::Required);
    f("Spr", Spr, RefNeed::Required);
    f("BtnBox", BtnBox, RefNeed::Required);
    f("NoticeWnd", NoticeWnd, RefNeed::Required);
    f("BtnVideo", BtnVideo, RefNeed::Required);
    f("BtnClose", BtnClose, RefNeed::Required);
    f("common", common, RefNeed::Required);
    for (int i = 0; i < RewardKinds; ++i) f("TextList", RefAt(TextList, i), RefNeed::Required, i);
  }
  std::array<float, RewardKinds> table{60, 20, 15, 5};
  // Told when a reward changed the item counts (the HUD shows them).
  std::function<void()> onItemsChanged;

  bool m_bClick = false;
  bool m_bShow = false;
  float m_UpdateTime = 0;
  int RewardedType = 0;

  void RandomStart();
  void OpenTouch();
  void ShowAD();
  void RewardedVideoFinished(bool isOK);
  void Hide();
  // The back key while the window is open: as its close button.
  void OnEscFunc() override;
  // Pays the reward of a type (0..3) at once.
  static void GiveReward(int type);

 protected:
  void Awake() override;
  void Update() override;
  // Gone with the HUD: the window no longer takes the back key.
  void OnDisable() override;

 private:
  void SetBoxShown(bool shown);
  // Lives as long as the box: a video's answer after it has gone finds it expired.
  std::shared_ptr<char> m_Alive = std::make_shared<char>(0);
};
