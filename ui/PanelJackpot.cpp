#include "ui/PanelJackpot.h"

#include <algorithm>
#include <string>

#include "core/BackKeyScript.h"
#include "core/GPGSIds.h"
#include "core/GameReports.h"
#include "core/HelpUtil.h"
#include "core/ProgramDefine.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "engine/Animation.h"
#include "engine/Particles.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "kit/Button.h"
#include "kit/Tween.h"
#include "ui/PanelCommon.h"
#include "ui/UiHelpers.h"

namespace {
void Achieve(const std::string& id) { GameReports().AchievementProgress(id); }
}  // namespace

void PanelJackpot::Awake() {
  BindButton(ReturnButton->GetComponent<kit::Button>(), [this] {
    PlayClickSound();
    Hide();
  });
}

void PanelJackpot::TakeAnimation() {
  if (m_JackpotAni) return;
  // A title without its animation shows at once and the count-up starts on the timer alone.
  m_JackpotAni = JackpotText->GetComponent<eng::Animation>();
  if (!m_JackpotAni) return;
  if (const eng::AnimationClip* clip = m_JackpotAni->GetClip(ClipName)) AniEndTime = clip->length;
  m_JackpotAni->eventReceiver = [this](const eng::AnimationEvent& e) { CallbackAnimation(e); };
}

void PanelJackpot::Show() {
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
  PlayUiSound(eSound::jackpot);
  ProgramDefine::InputEnable = false;
  m_bInputLocked = true;
  gameObject().SetActive(true);
  m_bCountUp = false;
  JewelEffect->SetActive(false);
  JackpotTextTween->SetEnabled(false);
  ReturnButton->SetActive(false);
  UpdateTime = 0;
  AniFrame = 0;
  SetEnabled(true);
  // The clip's length is taken on the first show and kept.
  TakeAnimation();
  JackpotText->SetActive(true);
  if (m_JackpotAni) m_JackpotAni->Play(ClipName);
  for (eng::GameObject* t : HideTextList) t->SetActive(false);
  // Any other stored value is left as it is. The new count is stored with the payout.
  const int shown = eng::Prefs::GetInt(ShowKey, 0);
  m_ShowMark = -1;
  if (shown == 1) {
    m_ShowMark = 2;
    Achieve(GPGSIds::achievement_twice_jackpots);
  } else if (shown == 0) {
    m_ShowMark = 1;
    Achieve(GPGSIds::achievement_the_first_jackpot);
  }
  GameReports().JackpotComplete(UserInfo::Manager ? UserInfo::Manager->NowStage : 0);
}

void PanelJackpot::Reveal(int index) {
  if (index < static_cast<int>(HideTextList.size())) HideTextList[static_cast<size_t>(index)]->SetActive(true);
}

void PanelJackpot::StartCountUp() {
  ProgramDefine::InputEnable = true;
  m_bInputLocked = false;
  JewelEffect->SetActive(true);
  m_bCountUp = true;
  UpdateTime = 0;
  const int gems = UserInfo::Manager ? UserInfo::Manager->GemCount : 0;
  ShowCount = gems;
  TargetCount = HelpUtil::AddSaturated(gems, JackPotJewel);
  JackpotTextTween->ResetToBeginning();
  JackpotTextTween->PlayForward();
}

void PanelJackpot::Update() {
  if (!m_bCountUp) {
    // One reveal step a frame, on one timer since the show.
    UpdateTime += eng::Time::deltaTime;
    if (AniFrame == 0 && UpdateTime >= FirstTextTime) {
      AniFrame = 1;
      Reveal(0);
    } else if (AniFrame == 1 && UpdateTime >= SecondTextTime) {
      AniFrame = 2;
      Reveal(1);
    } else if (AniFrame == 2 && UpdateTime >= AniEndTime) {
      StartCountUp();
    }
    return;
  }
  UpdateTime = std::min(UpdateTime + eng::Time::deltaTime * DefCountUpTime, 1.0f);
  const int gems = HelpUtil::CountUpValue(ShowCount, TargetCount, UpdateTime);
  if (UserInfo::Manager) UserInfo::Manager->SetGems(gems, SaveMode::WithNextSave);
  common->UpdateInfo();
  if (gems < TargetCount) return;
  PayOut();
  // The shower stops; the jewels already falling land (a jewel object without a shower of its own
  // has nothing to stop).
  if (auto* ps = JewelEffect->GetComponent<eng::ParticleSystem>())
    ps->Stop(true, eng::ParticleSystem::StopBehavior::StopEmitting);
  ReturnButton->SetActive(true);
  SetEnabled(false);
}

void PanelJackpot::PayOut() {
  m_bCountUp = false;
  {
    eng::PrefBatch batch;
    if (m_ShowMark >= 0) eng::Prefs::SetInt(ShowKey, m_ShowMark);
    m_ShowMark = -1;
    if (UserInfo* user = UserInfo::Manager) {
      user->ClearJackpotLetters(SaveMode::WithNextSave);
      user->SetGems(TargetCount, SaveMode::Now);
    }
  }
  eng::Prefs::Save();
  common->UpdateInfo();
}

void PanelJackpot::Hide() {
  if (auto* back = BackKeyScript::GetManager()) back->Remove(&gameObject());
  ProgramDefine::bGamePause = false;
  if (m_bCountUp) PayOut();
  // Closed before the count-up (only the program can do that): nothing is paid, the letters stay,
  // and the back key works again.
  if (m_bInputLocked) {
    ProgramDefine::InputEnable = true;
    m_bInputLocked = false;
  }
  gameObject().SetActive(false);
}

void PanelJackpot::OnEscFunc() { Hide(); }

bool PanelJackpot::addAnimationEventAniTime(std::string_view aniname, float t, int value) {
  // Asked here too, so events can be added before the first show.
  TakeAnimation();
  eng::AnimationClip* clip = m_JackpotAni ? m_JackpotAni->GetClip(aniname) : nullptr;
  if (!clip) return false;
  clip->AddEvent({t, "CallbackAnimation", value});
  return true;
}

bool PanelJackpot::addAnimationEventAniEnd(std::string_view aniname, int value) {
  TakeAnimation();
  eng::AnimationClip* clip = m_JackpotAni ? m_JackpotAni->GetClip(aniname) : nullptr;
  if (!clip) return false;
  return addAnimationEventAniTime(aniname, clip->length, value);
}

// Takes the values given to the two add methods: 1 and 2 reveal a text, 3 starts the count, others
// do nothing.
void PanelJackpot::CallbackAnimation(const eng::AnimationEvent& animEvent) {
  switch (animEvent.intParameter) {
    case 1: Reveal(0); break;
    case 2: Reveal(1); break;
    case 3: StartCountUp(); break;
    default: break;
  }
}
