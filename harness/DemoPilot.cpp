#include "harness/DemoPilot.h"

#include <algorithm>
#include <string>
#include <vector>

#include "scene/MainScene.h"
#include "flow/SceneMain.h"
#include "kit/Button.h"
#include "kit/UIInput.h"
#include "services/LocalAdService.h"
#include "stage/AutoPlayer.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelFail.h"
#include "ui/PanelRating.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"

namespace ringsip {

DemoPilot::DemoPilot(MainScene& scene) : DemoPilot(scene, Timing{}) {}

DemoPilot::DemoPilot(MainScene& scene, const Timing& timing) : m_scene(scene), m_timing(timing) {
  PlayField& f = m_scene.field;
  if (f.player && f.stageMgr && f.enemyMgr)
    m_planner = std::make_unique<AutoPlayer>(*f.player, *f.stageMgr, *f.enemyMgr, f.items);
}

DemoPilot::~DemoPilot() = default;

bool DemoPilot::Playing() const {
  const MainScene& m = m_scene;
  return m.main && m.main->m_Stage == SceneMain::eStage::game && m.holdArea && m.holdArea->isActiveAndEnabled() &&
         m.field.player && m.field.player->Status() == Player::eStatus::play;
}

void DemoPilot::Release() {
  if (!m_held) return;
  m_held = false;
  if (m_scene.field.button) m_scene.field.button->OnPress(false);
}

std::string_view DemoPilot::Step(float dt, bool taps) {
  const bool hold = Playing() && m_planner && m_planner->Decide(dt);
  if (hold != m_held) {
    m_held = hold;
    if (m_scene.field.button) m_scene.field.button->OnPress(hold);
  }
  return taps ? TapWhenDue(dt) : std::string_view{};
}

int DemoPilot::AdCard(bool* closable) {
  *closable = false;
  if (!m_ads && m_scene.scene) m_ads = m_scene.scene->FindObjectOfType<LocalAdService>(true);
  if (!m_ads) return -1;
  switch (m_ads->showing()) {
    case LocalAdService::Card::Interstitial:
      *closable = m_ads->CanClose();
      return 3;
    case LocalAdService::Card::Rewarded:
      *closable = m_ads->shownSeconds() >= m_ads->rewardedSeconds;
      return 4;
    case LocalAdService::Card::None: break;
  }
  return -1;
}

std::string_view DemoPilot::TapWhenDue(float dt) {
  const MainScene& m = m_scene;
  if (!m.main || !m.scene) return {};
  int waiting = -1;
  float due = 0;
  std::string_view button;
  using S = SceneMain::eStage;
  const S phase = m.main->m_Stage;
  bool adClosable = false;
  if (const int card = AdCard(&adClosable); card >= 0) {
    // An ad covers everything; its timer starts once it can be closed.
    waiting = adClosable ? card : -1, due = m_timing.ad, button = "ad.close";
  } else if (m.refs.AvatarUseMsgPanel->gameObject().activeInHierarchy()) {
    // The one-time avatar suggestion over the next stage: closed, play goes on.
    waiting = 5, due = m_timing.fail, button = "avatarmsg.close";
  } else if (m.refs.RatingPanel->gameObject().activeInHierarchy()) {
    // The one-time rating question over the result: later, then the next stage as usual.
    waiting = 6, due = m_timing.fail, button = "rating.later";
  } else if (phase == S::title && m.refs.TitlePanel->gameObject().activeInHierarchy()) {
    waiting = 0, due = m_timing.title, button = "title.play";
  } else if (phase == S::clear && m.refs.ResultPanel->gameObject().activeInHierarchy() && !m.refs.ResultPanel->enabled() &&
             m.refs.ResultPanel->deltaTime >= 1) {
    // The count-up has finished.
    waiting = 1, due = m_timing.result, button = "result.next";
  } else if (phase == S::fail && m.refs.FailPanel->gameObject().activeInHierarchy()) {
    waiting = 2, due = m_timing.fail, button = "fail.retry";
  }
  if (waiting != m_waitingFor) {
    m_waitingFor = waiting;
    m_waited = 0;
    return {};
  }
  if (waiting < 0) return {};
  m_waited += dt;
  if (m_waited < due) return {};
  // Not tappable yet (covered by a panel still shrinking away): try again next frame.
  std::vector<std::string> tappable;
  kit::UIInput::TappableNames(*m.scene, tappable);
  if (std::find(tappable.begin(), tappable.end(), button) == tappable.end()) return {};
  if (onTap) onTap(button);
  if (!kit::UIInput::Tap(*m.scene, button)) return {};
  m_waitingFor = -1;
  m_waited = 0;
  return button;
}

}  // namespace ringsip
