#pragma once
// The daily reward. On the very first start of a profile it only sets the starting gems (10) and
// shows nothing; from then on, on each start on a day of the year other than the last one
// counted, it counts a day and, for the first five counted days, credits that day's reward at
// once and shows the five days with today's check mark glowing. Today's video button offers the
// same reward again for a rewarded video watched to its end; the panel closes after the video's
// answer, with its close button or with the back key.
//
// Its marks are plain preferences: "first" (the first start has been handled), "today" (the day
// of the year, 1..366 in local time, last counted) and "dayCount" (days counted so far).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/IEscHandler.h"
#include "core/SceneWiring.h"
#include "engine/Clock.h"
#include "ui/PanelInterface.h"

namespace kit {
class Button;
class Label;
}  // namespace kit
class PanelCommon;

class PanelDaily : public PanelInterface, public IEscHandler {
 public:
  static constexpr const char* FirstKey = "first";
  static constexpr const char* TodayKey = "today";
  static constexpr const char* DayCountKey = "dayCount";
  static constexpr int StartGems = 10;   // set (not added) on the first start
  static constexpr int RewardDays = 5;

  struct Reward {
    int gems = 0;
    int coins = 0;
  };
  // The reward of a day number; nothing outside 1..5.
  static Reward RewardOf(int day);
  // The day of the year of a date, 1..366.
  static int DayOfYear(const eng::DateTime& date);

  std::vector<eng::GameObject*> m_checkOns;   // one per day, days 1..5 in order
  std::vector<eng::GameObject*> m_RewardBtns;  // one per day; a kit::Button on each calls OnBtnShowVideoReward
  std::vector<kit::Label*> NameLabels;         // the day captions
  kit::Button* BtnClose = nullptr;             // calls OnBtnHide
  PanelCommon* common = nullptr;               // the header, which shows the wallet after a reward
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    for (int i = 0; i < RewardDays; ++i) {
      f("m_checkOns", RefAt(m_checkOns, i), RefNeed::Required, i);
      f("m_RewardBtns", RefAt(m_RewardBtns, i), RefNeed::Required, i);
      f("NameLabels", RefAt(NameLabels, i), RefNeed::Required, i);
    }
    f("BtnClose", BtnClose, RefNeed::Required);
    f("common", common, RefNeed::Required);
  }
  int daycheck = 0;                            // today's day number while the panel is in use

  void Show(bool bTweenPlay) override;
  // Fully open: today's check mark glows, white to green-blue and back, without end.
  void ShowNormal() override;
  void Hide(bool bTweenPlay) override;
  void GiveReward(int _day);
  void OnBtnShowVideoReward();
  void RewardedVideoFinished(bool isOK);
  void OnBtnHide();
  void OnEscFunc() override;

 protected:
  void Awake() override;

 private:
  void CaptionDays();
  std::string m_caption;  // kept for the day captions
  // Lives as long as the panel: a video's answer after the panel has gone finds it expired.
  std::shared_ptr<char> m_Alive = std::make_shared<char>(0);
};
