#include "harness/DemoPilot.h"

#include <algorithm>
#include <string>
#include <vector>

#include "scene/MainScene.h"
#include "flow/SceneMain.h"
#include "kit/Button.h"
#include "kit/UIInput.h"
#include "services/LocalAdService.h"
#include "services/LocalGameService.h"
#include "stage/AutoPlayer.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelCommon.h"
#include "ui/PanelDaily.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelPause.h"
#include "ui/PanelFail.h"
#include "ui/PanelRating.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"
#include "ui/Popup.h"
#include "ui/RandomGiftBox.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"
#include "ui/UIStore.h"

namespace ringsip {

DemoPilot::DemoPilot(MainScene& scene) : DemoPilot(scene, Timing{}) {}

// Without a player, stage manager or enemy manager no planner is made; Step then does not press
// the play button, but the taps still work.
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

// Lets go of the button if it is held; the flag is cleared first, so a second call does nothing.
void DemoPilot::Release() {
  if (!m_held) return;
  m_held = false;
  if (m_scene.field.button) m_scene.field.button->OnPress(false);
}

std::string_view DemoPilot::Step(float dt, bool taps) {
  // The planner is asked only while playing. When play stops, hold turns false and the change
  // below releases the button.
  const bool hold = Playing() && m_planner && m_planner->Decide(dt);
  if (hold != m_held) {
    m_held = hold;
    if (m_scene.field.button) m_scene.field.button->OnPress(hold);
  }
  return taps ? TapWhenDue(dt) : std::string_view{};
}

int DemoPilot::AdCard(bool* closable) {
  *closable = false;
  // Looked up again on each call until found, then kept; -1 stands for no card as well as for no
  // service.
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

namespace {
bool Shown(const eng::Component* c) { return c && c->gameObject().activeSelf(); }
}  // namespace

DemoPilot::Waiting DemoPilot::Choose() {
  const MainScene& m = m_scene;
  const SceneRefs& r = m.refs;
  using S = SceneMain::eStage;
  const S phase = m.main->m_Stage;
  if (!m_games) m_games = m.scene->FindObjectOfType<LocalGameService>(true);
  bool adClosable = false;
  const int card = AdCard(&adClosable);
  const float panel = m_timing.panel;
  // Top of the screen first. An ad covers everything; its timer starts once it can be closed.
  const struct {
    bool up;
    Waiting leave;
  } panels[] = {
      {card >= 0, {adClosable ? card : -1, m_timing.ad, "ad.close"}},
      {m_games && m_games->showing() != LocalGameService::Screen::None, {7, panel, "gs.close"}},
      {Shown(m.popup), {8, panel, "popup.close"}},
      {Shown(r.ExitPanel), {9, panel, "exit.cancel"}},
      {Shown(r.OptionPanel), {10, panel, "option.close"}},
      // The one-time rating question over the result: later, then the next stage as usual.
      {Shown(r.RatingPanel), {6, panel, "rating.later"}},
      // The one-time avatar suggestion over the next stage: closed, play goes on.
      {Shown(r.AvatarUseMsgPanel), {5, panel, "avatarmsg.close"}},
      {Shown(r.DailyPanel), {11, panel, "daily.close"}},
      // Its button shows once the gems have counted up.
      {Shown(r.JackpotPanel), {12, panel, "jackpot.return"}},
      {Shown(r.AvatarPanel), {13, panel, "avatar.close"}},
      {Shown(r.StorePanel), {14, panel, "store.close"}},
      {Shown(r.CollectPanel), {15, panel, "collection.close"}},
      {m.giftBox && m.giftBox->NoticeWnd && m.giftBox->NoticeWnd->activeInHierarchy(), {16, panel, "gift.close"}},
      {Shown(r.PausePanel), {17, panel, "pause.continue"}},
      {r.CommonPanel && r.CommonPanel->bview, {18, panel, "header.menu"}},
      {phase == S::title && Shown(r.TitlePanel), {0, m_timing.title, "title.play"}},
      // Once the count-up has finished.
      {phase == S::clear && Shown(r.ResultPanel) && !r.ResultPanel->enabled() && r.ResultPanel->deltaTime >= 1,
       {1, m_timing.result, "result.next"}},
      {phase == S::fail && Shown(r.FailPanel), {2, m_timing.fail, "fail.retry"}},
  };
  // A panel that cannot be tapped yet (still growing, or one below another) gives way to the one
  // that can; when none can, the topmost waits.
  const Waiting* top = nullptr;
  for (const auto& p : panels) {
    if (!p.up) continue;
    if (!top) top = &p.leave;
    if (p.leave.id < 0) break;  // an ad that cannot be closed yet holds everything
    if (kit::Button* b = kit::UIInput::FindButton(*m.scene, p.leave.button); b && kit::UIInput::Reachable(*m.scene, *b))
      return p.leave;
  }
  return top ? *top : Waiting{};
}

std::string_view DemoPilot::TapWhenDue(float dt) {
  const MainScene& m = m_scene;
  if (!m.main || !m.scene) return {};
  const Waiting waiting = Choose();
  if (waiting.id != m_waitingFor) {
    m_waitingFor = waiting.id;
    m_waited = 0;
    return {};
  }
  if (waiting.id < 0) return {};
  m_waited += dt;
  if (m_waited < waiting.due) return {};
  // Not tappable yet (covered by a panel still shrinking away): try again next frame.
  kit::Button* b = kit::UIInput::FindButton(*m.scene, waiting.button);
  if (!b || !kit::UIInput::Reachable(*m.scene, *b)) return {};
  if (onTap) onTap(waiting.button);
  if (!kit::UIInput::Tap(*m.scene, waiting.button)) return {};
  m_waitingFor = -1;
  m_waited = 0;
  return waiting.button;
}

}  // namespace ringsip
