#pragma once
// The jackpot: all seven letters J A C K P O T held pay 300 gems. The HUD opens the panel 1 s
// into a stage that starts with all seven (and pauses the game's timers first). The title plays
// its "play" clip; the two texts below it appear 0.4 s and 0.5 s after the opening; once the clip
// has ended the gems count up by 300 over 5 s while jewels rain, with the header counting along;
// then the letters are gone, the profile is saved and the return button shows. The back key is
// ignored until the count-up starts; closing during the count-up pays the rest at once.
//
// The first and second jackpots of a profile unlock an achievement each, reported as the panel
// opens; the plain preference "jackpotShow" remembers how many there have been (0, 1, or 2 for two
// or more). The count is stored with the payout, in the same transaction as the gems and the
// letters, so that a program killed before the payout shows the same jackpot again (and reports
// it as the same one) at the next start.
#include <string_view>
#include <vector>

#include "core/IEscHandler.h"
#include "core/SceneWiring.h"
#include "engine/Object.h"

namespace eng {
class Animation;
struct AnimationEvent;
}  // namespace eng
namespace kit {
class Button;
class TweenScale;
}  // namespace kit
class PanelCommon;

class PanelJackpot : public eng::Component, public IEscHandler {
 public:
  static constexpr float DefCountUpTime = 0.2f;  // share of the count per second: 5 s
  static constexpr int JackPotJewel = 300;
  static constexpr const char* ShowKey = "jackpotShow";
  static constexpr const char* ClipName = "play";
  static constexpr float FirstTextTime = 0.4f;
  static constexpr float SecondTextTime = 0.5f;

  PanelCommon* common = nullptr;            // the header, which counts the jewels along
  eng::GameObject* JewelEffect = nullptr;   // a particle system on it (and maybe below it)
  eng::GameObject* JackpotText = nullptr;   // the title; an eng::Animation with the clip "play"
  std::vector<eng::GameObject*> HideTextList;  // revealed during the show; the first two are used
  kit::TweenScale* JackpotTextTween = nullptr;  // played on the title as the count-up starts
  eng::GameObject* ReturnButton = nullptr;  // a kit::Button on it calls Hide
  static constexpr int RevealedTexts = 2;
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    f("common", common, RefNeed::Required);
    f("JewelEffect", JewelEffect, RefNeed::Required);
    f("JackpotText", JackpotText, RefNeed::Required);
    for (int i = 0; i < RevealedTexts; ++i) f("HideTextList", RefAt(HideTextList, i), RefNeed::Required, i);
    f("JackpotTextTween", JackpotTextTween, RefNeed::Required);
    f("ReturnButton", ReturnButton, RefNeed::Required);
  }

  eng::Animation* m_JackpotAni = nullptr;  // found on the first show
  bool m_bCountUp = false;
  int ShowCount = 0;
  int TargetCount = 0;
  float UpdateTime = 0;
  int AniFrame = 0;
  float AniEndTime = 0;

  void Show();
  void Hide();
  void OnEscFunc() override;
  // For panels built on this one: an event on the clip `aniname` at `t` (or at its end) that calls
  // CallbackAnimation with `value`; false when the title has no such clip.
  bool addAnimationEventAniTime(std::string_view aniname, float t, int value);
  bool addAnimationEventAniEnd(std::string_view aniname, int value);
  // 1 reveals the first text, 2 the second, 3 starts the count-up; other values do nothing.
  virtual void CallbackAnimation(const eng::AnimationEvent& animEvent);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void StartCountUp();
  // The letters go, the gems reach the target, the profile is saved and the header shows it.
  void PayOut();
  void Reveal(int index);
  void TakeAnimation();
  bool m_bInputLocked = false;  // this panel holds the back key off
  int m_ShowMark = -1;          // "jackpotShow" to store with this show's payout; -1: unchanged
};
