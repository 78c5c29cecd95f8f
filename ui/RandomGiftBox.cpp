/*
 * Runs one showing of the gift box from the draw to the payout. RandomStart resets the flags and
 * the wait; Update counts m_UpdateTime down twice, first for the unseen wait and then for the
 * visible time. OpenTouch ends that count and keeps the drawn reward in RewardedType, which is
 * paid only when the video reports success. Hide is the common end: no box drawn, time run out,
 * window closed or video answered.
 */
#include "ui/RandomGiftBox.h"

#include "core/BackKeyScript.h"
#include "core/HelpUtil.h"
#include "core/UserInfo.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "kit/Button.h"
#include "kit/Sprite.h"
#include "kit/Tween.h"
#include "ui/PanelCommon.h"
#include "ui/UiHelpers.h"

namespace {
void LetGoOfBackKey(eng::GameObject& o) {
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&o);
}
}  // namespace

void RandomGiftBox::Awake() {
  BindButton(BtnBox, [this] { OpenTouch(); });
  BindButton(BtnVideo, [this] { ShowAD(); });
  BindButton(BtnClose, [this] { OnEscFunc(); });
}

void RandomGiftBox::OnEscFunc() {
  PlayClickSound();
  Hide();
}

void RandomGiftBox::OnDisable() { LetGoOfBackKey(gameObject()); }

void RandomGiftBox::SetBoxShown(bool shown) {
  Spr->SetEnabled(shown);
  BtnBox->SetEnabled(shown);
}

void RandomGiftBox::RandomStart() {
  for (eng::GameObject* t : TextList) t->SetActive(false);
  // The box comes when the draw is below ComeChances: 32 brings it, 33 hides it.
  if (eng::Random::Range(0, 100) >= ComeChances) {
    Hide();
    return;
  }
  // The object itself is switched on below so that Update can count the wait; only the picture and
  // its button stay off.
  SetBoxShown(false);
  TwAlpha->SetEnabled(false);
  NoticeWnd->SetActive(false);
  gameObject().SetActive(true);
  m_bClick = false;
  m_bShow = false;
  m_UpdateTime = eng::Random::Range(WaitMin, WaitMax);
}

void RandomGiftBox::Update() {
  if (m_bClick) return;
  m_UpdateTime -= eng::Time::deltaTime;
  if (m_UpdateTime > 0) return;
  if (!m_bShow) {
    m_bShow = true;
    m_UpdateTime = ShowTime;
    SetBoxShown(true);
    TwAlpha->ResetToBeginning();
    TwAlpha->PlayForward();
  } else {
    Hide();  // left untouched
  }
}

void RandomGiftBox::OpenTouch() {
  PlayClickSound();
  m_bClick = true;
  SetBoxShown(false);
  RewardedType = HelpUtil::RandomTable(table);
  if (RewardedType >= 0 && RewardedType < static_cast<int>(TextList.size()))
    TextList[static_cast<size_t>(RewardedType)]->SetActive(true);
  NoticeWnd->SetActive(true);
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
}

void RandomGiftBox::ShowAD() {
  PlayClickSound();
  AskRewardedVideo(m_Alive, [this](bool isOK) { RewardedVideoFinished(isOK); });
}

// Without a UserInfo nothing is paid, and a type outside the four cases pays nothing either.
void RandomGiftBox::GiveReward(int type) {
  UserInfo* user = UserInfo::Manager;
  if (!user) return;
  switch (static_cast<eReward>(type)) {
    case eReward::Gems: user->CreditGems(RewardGems, SaveMode::Now); break;
    case eReward::Coin: user->CreditCoins(RewardCoins, SaveMode::Now); break;
    case eReward::Item: user->CreditItem(eng::Random::Range(0, UserInfo::ItemMax), 1, SaveMode::Now); break;
    // With all seven held the first missing one is J, which is held: nothing changes. Saved at
    // once like the other rewards, so a watched video's letter is never lost.
    case eReward::JackpotLetter: user->GiveJackpotLetter(user->GetJackpotLetter(false), SaveMode::Now); break;
  }
}

void RandomGiftBox::RewardedVideoFinished(bool isOK) {
  if (isOK) {
    GiveReward(RewardedType);
    // The source must be told before UpdateInfo and in the same frame: RewardFlights sends icons
    // only for a credit it notices in the frame of From.
    RewardFlights::From(NoticeWnd);
    common->UpdateInfo();
    if (RewardedType == static_cast<int>(eReward::Item) && onItemsChanged) onItemsChanged();
  }
  Hide();
}

void RandomGiftBox::Hide() {
  LetGoOfBackKey(gameObject());
  NoticeWnd->SetActive(false);
  gameObject().SetActive(false);
}
