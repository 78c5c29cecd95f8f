#pragma once
// Shown when a stage is cleared: the stage's number, one to three stars one after another, the
// score counted up from 1 to the new running total in 2 s, the best score (reported to the
// leaderboard when the count ends), the offer of a rewarded video for five gems per star (once per
// result), and the ways on: next stage (one gem; without gems an interstitial pays four), home, or
// the album. The reward object of the stage is shown through CollectCamera while the panel is
// open, with a caption that says what it is.
//
// A count that passes the best score is a new best: the best line lights up, says so and follows
// the count from there. The stored best itself moves only when the player moves on (the profile's
// NextStage), so the leaderboard still hears the best from before this stage.
#include <functional>
#include <memory>
#include <vector>

#include "core/SceneWiring.h"
#include "ui/PanelInterface.h"

namespace eng {
class Camera;
}
namespace kit {
class Button;
class Label;
class Tweener;
class TweenScale;
}  // namespace kit
class GlobalTextScript;
class IPanelHost;
class PanelCollection;

class PanelResult : public PanelInterface {
 public:
  static constexpr float DefCountTime = 0.5f;  // share of the count per second
  static constexpr int NextStagePrice = 1;
  static constexpr int ScorePerStage = 100;
  static constexpr int ScorePerStar = 10;
  static constexpr int VideoGemsPerStar = 5;
  static constexpr int StarCount = 3;
  static constexpr int InterstitialGems = 4;  // given for the interstitial shown instead of the ticket
  static constexpr float RowGap = 16;          // between the buttons of the bottom row
  static constexpr float RowSlideTime = 0.2f;  // the row closing up once the video offer is used

  // What the stage's reward object is: a collectible (new to the album, or one held already when
  // the album is full), a coin, a star (gems), a jackpot letter or an item (`index` its eItem kind).
  enum class eRewardKind { none, collectible, collectibleHeld, coin, star, jackpot, item };
  struct RewardInfo {
    eRewardKind kind = eRewardKind::none;
    int index = 0;
  };
  // The caption's string id of a reward, -1 for none (and for an item kind that does not exist).
  static int RewardCaptionId(RewardInfo reward);

  IPanelHost* SM = nullptr;  // set by the main scene controller
  eng::Camera* CollectCamera = nullptr;
  kit::Label* NowScoreNum = nullptr;
  kit::Label* BestScoreNum = nullptr;
  std::vector<eng::GameObject*> StarList;   // the three stars, in order
  std::vector<kit::TweenScale*> TwStarList;  // one scale tween per star
  kit::Button* BtnNext = nullptr;  // calls OnBtnNextStage
  kit::Button* BtnHome = nullptr;  // calls OnBtnGoHome
  kit::Button* BtnCollect = nullptr;  // calls OnBtnShowCollectPanel
  PanelCollection* CollectPanel = nullptr;  // the album it opens
  // The rewarded-video offer; a kit::Button on it is bound to OnADView.
  eng::GameObject* ADView = nullptr;
  kit::Label* ADViewGems = nullptr;  // the gems the offer pays, written when the result opens
  kit::Label* StageTitle = nullptr;  // "Stage 12"
  GlobalTextScript* RewardCaption = nullptr;  // what the reward is; its object off when nothing
  std::function<RewardInfo()> RewardOf;  // the cleared stage's reward, asked when the result opens
  // The new best: the best line's "High Score" caption gives way to NewBestMark (the line lit up,
  // sparks), and TwNewBest pops the line.
  eng::GameObject* BestCaption = nullptr;
  eng::GameObject* NewBestMark = nullptr;
  kit::Tweener* TwNewBest = nullptr;
  // The bottom row, left to right (home, the video offer, next): the buttons that are on are
  // centred on the card, RowGap apart.
  std::vector<kit::Button*> ButtonRow;
  // The references the scene's builder sets (the host comes from the main scene controller).
  template <class F>
  void ForEachRef(F&& f) const {
    f("CollectCamera", CollectCamera, RefNeed::Required);
    f("NowScoreNum", NowScoreNum, RefNeed::Required);
    f("BestScoreNum", BestScoreNum, RefNeed::Required);
    for (int i = 0; i < StarCount; ++i) {
      const auto k = static_cast<size_t>(i);
      f("StarList", k < StarList.size() ? StarList[k] : nullptr, RefNeed::Required, i);
      f("TwStarList", k < TwStarList.size() ? TwStarList[k] : nullptr, RefNeed::Required, i);
    }
    f("BtnNext", BtnNext, RefNeed::Required);
    f("BtnHome", BtnHome, RefNeed::Required);
    f("ADView", ADView, RefNeed::Required);
    f("ADViewGems", ADViewGems, RefNeed::Required);
    f("BtnCollect", BtnCollect, RefNeed::Optional);
    f("CollectPanel", CollectPanel, RefNeed::Required);
    f("StageTitle", StageTitle, RefNeed::Required);
    f("RewardCaption", RewardCaption, RefNeed::Required);
    f("BestCaption", BestCaption, RefNeed::Required);
    f("NewBestMark", NewBestMark, RefNeed::Required);
    f("TwNewBest", TwNewBest, RefNeed::Required);
  }
  int m_starCount = 0;
  int countscore = 0;
  int targetscore = 0;
  float deltaTime = 0;
  // The next-stage ticket of this result has been paid: a press that the rating prompt stopped
  // leaves it paid for the press that moves on.
  bool m_bTicketPaid = false;
  int m_oldBest = 0;        // the stored best when the result opened
  bool m_bNewBest = false;  // the count has passed it

  // Prepares the result of a clear with `starcount` stars and grows the panel in.
  void SetBeforeShow(int starcount);
  // Fully open: the count-up starts and the first star shows.
  void ShowNormal() override;
  void StartStar1Effect();
  void Star2Effect();
  void Star3Effect();
  void Hide(bool bTweenPlay) override;
  void OnBtnGoHome();
  void OnBtnNextStage();
  // The offer: hides it (one per result) and asks for a rewarded video.
  void OnADView();
  // The answer of a rewarded video offered on the result: m_starCount x 5 gems when watched.
  void RewardedVideoFinished(bool isOK);
  // The album opens over the result; the reward object's camera rests until it closes.
  void OnBtnShowCollectPanel();
  // The collection panel was closed: the reward object shows again.
  void fnNotifyHidePanel();
  // Places the buttons of ButtonRow that are on, centred; sliding there over RowSlideTime or at once.
  void LayoutButtonRow(bool slide);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void StarEffect(int index);
  void NewBestMoment();
  void SetCamera(bool on);
  // Lives as long as the panel: a video's answer after the panel has gone finds it expired.
  std::shared_ptr<char> m_Alive = std::make_shared<char>(0);
};
