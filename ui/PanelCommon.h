#pragma once
// The strip that stays on screen over the title, the play and every panel: the coin and gem
// counts, the seven jackpot letters held so far, the store button, the pause button (shown only
// during play) and
// the drop-down menu with the leaderboard and the achievements of the game service. Everything
// that changes coins, gems or letters calls UpdateInfo (so does the game service when an
// achievement pays a reward); a count that changed plays its attention tween, a letter collected
// since the last refresh pops in.
//
// The drop-down menu is the object of TwScale: it is switched on as it opens and off once it has
// closed, so that its entries cannot be tapped while it is shut.
#include <array>

#include "core/SceneWiring.h"
#include "engine/Object.h"

namespace kit {
class Button;
class Label;
class Tweener;
class TweenScale;
}  // namespace kit
class PanelInterface;
class PanelPause;
class RewardFlights;

class PanelCommon : public eng::Component {
 public:
  // Bits of the profile's JackpotFlag; also the order in which letters are handed out.
  enum class eJackpot : int { none = 0, J = 1, A = 2, C = 4, K = 8, P = 16, O = 32, T = 64 };
  static constexpr int LetterCount = 7;
  static constexpr int AllLetters = 127;

  PanelPause* pause = nullptr;  // opened by the pause button
  PanelInterface* store = nullptr;  // opened by the store button
  // The letters J A C K P O T: element i shows bit 1 << i.
  std::array<eng::GameObject*, LetterCount> Jackpot{};
  eng::GameObject* PauseBtn = nullptr;  // a kit::Button on it is bound to OnBtnShowPause
  kit::Button* BtnStore = nullptr;      // calls OnBtnShowStore
  kit::Button* BtnMenu = nullptr;       // the drop-down menu's toggle; calls ShowDropMenu
  kit::Button* BtnRanking = nullptr;    // the menu's leaderboard entry; calls OnBtnShowRanking
  kit::Button* BtnAchieve = nullptr;    // the menu's achievements entry; calls OnBtnShowAchieve
  kit::Label* Coin = nullptr;           // CashCount
  kit::Label* Gem = nullptr;            // GemCount
  kit::TweenScale* TwScale = nullptr;   // opens (forward) and closes (reverse) the drop-down menu
  kit::Tweener* CoinTween = nullptr;    // attention tween of the coin label
  kit::Tweener* GemTween = nullptr;     // attention tween of the gem label
  std::array<kit::Tweener*, LetterCount> JackpotTween{};  // pop-in of each letter
  // Credits with a source fly in and the counters count up as they land (ui/RewardFlights.h);
  // without it every change shows at once.
  RewardFlights* Flights = nullptr;
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    f("pause", pause, RefNeed::Required);
    f("store", store, RefNeed::Required);
    for (int i = 0; i < LetterCount; ++i) {
      f("Jackpot", Jackpot[static_cast<size_t>(i)], RefNeed::Required, i);
      f("JackpotTween", JackpotTween[static_cast<size_t>(i)], RefNeed::Required, i);
    }
    f("PauseBtn", PauseBtn, RefNeed::Required);
    f("BtnMenu", BtnMenu, RefNeed::Required);
    f("BtnRanking", BtnRanking, RefNeed::Required);
    f("BtnAchieve", BtnAchieve, RefNeed::Required);
    f("BtnStore", BtnStore, RefNeed::Optional);
    f("Coin", Coin, RefNeed::Required);
    f("Gem", Gem, RefNeed::Required);
    f("TwScale", TwScale, RefNeed::Required);
    f("CoinTween", CoinTween, RefNeed::Required);
    f("GemTween", GemTween, RefNeed::Required);
    f("Flights", Flights, RefNeed::Optional);
  }
  bool bview = false;  // the drop-down menu is open
  int PrevCoinCount = 0;
  int PrevGemCount = 0;

  // Once per main-scene start: shows the header with the present counts (no attention tween for
  // them) and hides the pause button.
  void Show();
  void UpdateInfo();
  void ShowPauseBtn(bool _bShow);
  void ShowDropMenu();
  // Opens the pause panel, but only while the pause button is shown.
  void OnBtnShowPause();
  // The click, then the store grows in.
  void OnBtnShowStore();
  // The menu closes, then the game service's leaderboard / achievements screen opens (after a
  // sign-in if the player is not signed in yet).
  void OnBtnShowRanking();
  void OnBtnShowAchieve();

 protected:
  void Awake() override;

 private:
  void SetMenuActive(bool on);
};
