#include "ui/PanelResult.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "core/GPGSIds.h"
#include "core/GameReports.h"
#include "core/GlobalTextScript.h"
#include "core/HelpUtil.h"
#include "core/LangManager.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "engine/Draw.h"
#include "engine/Time.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Tween.h"
#include "ui/IPanelHost.h"
#include "ui/PanelCollection.h"
#include "ui/UiHelpers.h"

namespace {

void SetNumber(kit::Label* label, int value) {
  char buf[16];
  const auto r = fmt::format_to_n(buf, sizeof buf, "{}", value);
  label->SetText(std::string_view(buf, r.size));
}

// The heading: "Stage {0}" with the stage's number from 1.
void SetStageTitle(kit::Label* label, int stageIndex) {
  std::string text(LangManager::GetString(eStringIndex::ResultStage));
  const int64_t number = static_cast<int64_t>(stageIndex) + 1;
  // A table without the string still shows which stage it was.
  if (!ReplaceNumber(text, number)) text = std::to_string(number);
  label->SetText(text);
}

}  // namespace

int PanelResult::RewardCaptionId(RewardInfo reward) {
  switch (reward.kind) {
    case eRewardKind::none: return -1;
    case eRewardKind::collectible: return static_cast<int>(eStringIndex::RewardCollectible);
    case eRewardKind::collectibleHeld: return static_cast<int>(eStringIndex::Collection);
    case eRewardKind::coin: return static_cast<int>(eStringIndex::Coin);
    case eRewardKind::star: return static_cast<int>(eStringIndex::RewardStarBonus);
    case eRewardKind::jackpot: return static_cast<int>(eStringIndex::RewardJackpotLetter);
    case eRewardKind::item: {
      // By eItem: speed-up, power-up, stop-time, bomb.
      static constexpr eStringIndex names[] = {eStringIndex::ItemSpeedUp, eStringIndex::ItemPowerUp,
                                               eStringIndex::ItemStopTime, eStringIndex::ItemBomb};
      if (reward.index < 0 || reward.index >= static_cast<int>(std::size(names))) return -1;
      return static_cast<int>(names[reward.index]);
    }
  }
  return -1;
}

void PanelResult::Awake() {
  PanelInterface::Awake();
  BindButton(BtnNext, [this] { OnBtnNextStage(); });
  BindButton(BtnHome, [this] { OnBtnGoHome(); });
  BindButton(BtnCollect, [this] { OnBtnShowCollectPanel(); });
  BindButton(ADView->GetComponent<kit::Button>(), [this] { OnADView(); });
  // The count-up runs only once the panel is fully open.
  SetEnabled(false);
}

void PanelResult::SetCamera(bool on) { CollectCamera->SetEnabled(on); }

void PanelResult::SetBeforeShow(int starcount) {
  PlayUiSound(eSound::levelclear);
  for (eng::GameObject* star : StarList) star->SetActive(false);
  NowScoreNum->SetText("0");
  m_starCount = starcount;
  m_bTicketPaid = false;
  SetCamera(true);
  UserInfo* user = UserInfo::Manager;
  const int stage = user ? user->NowStage : 0;
  const int running = user ? user->MyScore : 0;
  countscore = 1;
  // Held at the largest int rather than wrapping after a very long run of clears.
  targetscore = HelpUtil::ClampToInt(static_cast<int64_t>(stage) * ScorePerStage +
                                     static_cast<int64_t>(m_starCount) * ScorePerStar + running);
  SetStageTitle(StageTitle, stage);
  const RewardInfo reward = RewardOf ? RewardOf() : RewardInfo{};
  const int caption = RewardCaptionId(reward);
  RewardCaption->gameObject().SetActive(caption >= 0);
  if (caption >= 0) {
    RewardCaption->TextID = caption;
    // Filled here: a label that has never been on has not found itself yet.
    RewardCaption->OnSetTextLabel(RewardCaption->gameObject().GetComponent<kit::Label>());
  }
  m_oldBest = user ? user->HighScore : 0;
  m_bNewBest = false;
  BestCaption->SetActive(true);
  NewBestMark->SetActive(false);
  SetNumber(BestScoreNum, m_oldBest);
  SetNumber(NowScoreNum, countscore);
  if (user) user->MyScore = targetscore;
  deltaTime = 0;
  // The video offer is there again on every result.
  SetNumber(ADViewGems, m_starCount * VideoGemsPerStar);
  ADView->SetActive(true);
  LayoutButtonRow(false);
  PanelInterface::Show(true);
}

void PanelResult::ShowNormal() {
  // Already active at the end of a grow; this only matters for a panel wired without a tween,
  // which would otherwise never appear.
  PanelInterface::ShowNormal();
  SetEnabled(true);
  StartStar1Effect();
}

void PanelResult::StarEffect(int index) {
  if (m_starCount <= index) return;
  const size_t i = static_cast<size_t>(index);
  StarList[i]->SetActive(true);
  TwStarList[i]->ResetToBeginning();
  TwStarList[i]->PlayForward();
}

void PanelResult::StartStar1Effect() { StarEffect(0); }
void PanelResult::Star2Effect() { StarEffect(1); }
void PanelResult::Star3Effect() { StarEffect(2); }

void PanelResult::Update() {
  deltaTime = std::min(deltaTime + eng::Time::deltaTime * DefCountTime, 1.0f);
  const int shown = HelpUtil::CountUpValue(countscore, targetscore, deltaTime);
  SetNumber(NowScoreNum, shown);
  if (!m_bNewBest && shown > m_oldBest) NewBestMoment();
  // From the new best on, the best line shows what the count has reached.
  if (m_bNewBest) SetNumber(BestScoreNum, shown);
  if (shown >= targetscore) {
    // The count is done: the best score so far goes to the leaderboard.
    SetEnabled(false);
    if (UserInfo::Manager)
      GameReports().ReportScore(GPGSIds::leaderboard_high_level, static_cast<int64_t>(UserInfo::Manager->HighScore));
  }
}

void PanelResult::NewBestMoment() {
  m_bNewBest = true;
  BestCaption->SetActive(false);
  NewBestMark->SetActive(true);  // its sparks burst as it comes on
  TwNewBest->ResetToBeginning();
  TwNewBest->PlayForward();
  PlayUiSound(eSound::item_buy);
}

void PanelResult::LayoutButtonRow(bool slide) {
  float width = 0;
  int shown = 0;
  for (const kit::Button* b : ButtonRow)
    if (b && b->gameObject().activeSelf()) {
      width += b->size.x;
      ++shown;
    }
  if (shown == 0) return;
  width += RowGap * static_cast<float>(shown - 1);
  float left = -width * 0.5f;
  for (kit::Button* b : ButtonRow) {
    if (!b || !b->gameObject().activeSelf()) continue;
    eng::Vec3 at = b->transform().localPosition;
    at.x = left + b->size.x * 0.5f;
    left += b->size.x + RowGap;
    kit::MoveTo(b->gameObject(), at, slide ? RowSlideTime : 0.0f);
  }
}

void PanelResult::Hide(bool bTweenPlay) {
  SetCamera(false);
  PanelInterface::Hide(bTweenPlay);
}

void PanelResult::OnBtnGoHome() {
  PlayClickSound();
  SM->GoHome();
}

void PanelResult::OnBtnNextStage() {
  PlayClickSound();
  // The gem ticket. Without gems an interstitial pays four; while the ad manager's cool-down
  // refuses one, the player moves on free of charge.
  // One ticket per move: a press that only opened the rating prompt has paid it already.
  if (UserInfo* user = UserInfo::Manager; user && !m_bTicketPaid)
    user->PayGemTicket(NextStagePrice, InterstitialGems, false, SaveMode::Now);
  m_bTicketPaid = true;
  SM->UpdateUserCoinGem();
  SM->NextStage();
}

void PanelResult::OnADView() {
  PlayClickSound();
  ADView->SetActive(false);
  LayoutButtonRow(true);
  std::weak_ptr<char> alive = m_Alive;
  GameReports().ShowRewardedVideo([this, alive](bool isOK) {
    if (!alive.expired()) RewardedVideoFinished(isOK);
  });
}

void PanelResult::RewardedVideoFinished(bool isOK) {
  if (!isOK || !UserInfo::Manager) return;
  UserInfo::Manager->CreditGems(m_starCount * VideoGemsPerStar, SaveMode::Now);
  RewardFlights::From(ADView);
  SM->UpdateUserCoinGem();
}

void PanelResult::OnBtnShowCollectPanel() {
  PlayClickSound();
  SetCamera(false);
  // Added to whatever the album is to tell already, so nothing asked before is lost.
  std::function<void()> before = std::move(CollectPanel->fnNotifyHidePanel);
  CollectPanel->fnNotifyHidePanel = [this, before = std::move(before)] {
    if (before) before();
    fnNotifyHidePanel();
  };
  CollectPanel->Show(true);
}

void PanelResult::fnNotifyHidePanel() { SetCamera(true); }
