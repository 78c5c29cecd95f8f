/*
 * Draws and drives small pieces of the interface: cards, a banner's shade, hold rings, the reward
 * showcase, scale tweens, labels that place or fill themselves, and keys that act as the play
 * button. The drawing classes first resolve their placement and draw nothing once faded out. The
 * hold rings and the showcase take their time from the unscaled clock, so they keep moving when
 * game time is slowed or stopped. PlayKeys works through an input hook that it holds only while
 * enabled.
 */
#include "look/InterfaceLook.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "look/PlayFieldLook.h"
#include "core/UserInfo.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "kit/Label.h"
#include "kit/PictureBook.h"
#include "kit/KeyFocus.h"
#include "kit/UIInput.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/PlayerButton.h"

namespace ringsip {

using eng::Color;
using eng::Vec2;

namespace {

constexpr float kPi = 3.14159265f;

float Now() { return static_cast<float>(eng::Time::unscaledTime); }

// One factor for round shapes under uneven scaling; absolute values, so mirroring does not cancel
// it out.
float MeanScale(const eng::Affine2& m) {
  const Vec2 s = m.Scale();
  return 0.5f * (std::fabs(s.x) + std::fabs(s.y));
}

}  // namespace

// ---------------- CardLook ----------------

CardLook::CardLook() {
  color = ui::kCard;
  size = {400, 300};
}

void CardLook::Emit(eng::DrawList& out) const {
  const Placement p = Resolve();
  if (p.alpha <= 0) return;
  const Vec2 sc = p.matrix.Scale();
  // The box follows each axis, but radius, shadow and outline take the smaller scale so they keep
  // their shape: at (2, 1) a 400 by 300 card becomes 800 by 300 with its corner radius unchanged.
  const float k = std::min(std::fabs(sc.x), std::fabs(sc.y));
  if (k <= 0) return;
  const Vec2 centre = p.matrix.Translation();
  const Vec2 box{size.x * std::fabs(sc.x), size.y * std::fabs(sc.y)};
  const float rot = p.matrix.RotationDeg();
  if (shadow.a > 0 && shadowSteps > 0) {
    // Outermost first, each step a little tighter, so the middle adds up darkest.
    for (int i = shadowSteps; i >= 1; --i) {
      const float t = static_cast<float>(i) / static_cast<float>(shadowSteps);
      const float grow = shadowSpread * t * k;
      // Dividing by the step count keeps the total darkness similar however many steps there are.
      // With 4 steps the outermost gets 0.4 * 0.15 = 0.06 of the shadow's alpha and the innermost
      // 0.4 * 0.9 = 0.36.
      const Color c = Faded(shadow, p.alpha * (1.6f / static_cast<float>(shadowSteps)) * (1.15f - t));
      out.RoundRect(space, layer, centre + Vec2{shadowOffset.x * k, shadowOffset.y * k},
                    {box.x + 2 * grow, box.y + 2 * grow}, radius * k + grow, c, Color::Clear(), 0, rot);
    }
  }
  out.RoundRect(space, layer, centre, box, radius * k, Faded(color, p.alpha), Faded(outline, p.alpha),
                outline.a > 0 ? outlineWidth * k : 0, rot);
}

// ---------------- BannerShade ----------------

BannerShade::BannerShade() { color = ui::kDim; }

void BannerShade::Emit(eng::DrawList& out) const {
  if (!banner) return;
  // Asked anew on each draw, so the shade follows whichever banner is current and goes when it is
  // switched off.
  const eng::GameObject* b = banner();
  if (!b || !b->activeInHierarchy()) return;
  const Placement p = Resolve();
  const Color c = Faded(color, p.alpha);
  if (c.a <= 0) return;
  // Placed at the banner's own position; this object's placement supplies only the alpha.
  out.RoundRect(space, layer, b->transform.position().xy(), bannerSize, 0, c);
}

// ---------------- OpenOnTop ----------------

void OpenOnTop::Awake() {
  gameObject().GetComponentsInChildren(m_renderers, true);
  m_baseLayers.clear();
  // Kept index for index with m_renderers. Renderers added after Awake are not in the list and
  // will not be lifted.
  for (const eng::Renderer* r : m_renderers) m_baseLayers.push_back(r->layer);
}

// Takes the level above the highest open peer, up to levels - 1: with peers open at 0 and 1 it
// opens at 2. With none open it goes back to 0.
void OpenOnTop::OnEnable() {
  int level = 0;
  for (const OpenOnTop* p : peers)
    if (p && p != this && p->gameObject().activeInHierarchy()) level = std::max(level, p->m_level + 1);
  level = std::min(level, levels - 1);
  if (level == m_level) return;
  m_level = level;
  // Counted from the base layer, so opening at level 2 and later at 1 gives base + 1 instead of
  // adding up.
  for (size_t i = 0; i < m_renderers.size(); ++i) m_renderers[i]->layer = m_baseLayers[i] + level;
}

// ---------------- tweens ----------------

PunchScale::PunchScale() {
  duration = 0.25f;
  from = to = {1, 1, 1};
}

void PunchScale::Apply(float f) {
  eng::Transform* t = target ? target : &transform();
  // The sine rises from 0 to 1 and falls back, so the scale peaks halfway and ends where it began.
  // Only `from` is used as the resting scale; `to` plays no part here.
  const float s = 1 + (peak - 1) * std::sin(kPi * eng::Clamp01(f));
  t->localScale = from * s;
  if (anchor.x == 0 && anchor.y == 0) return;
  // The rest position is taken once, so repeated punches cannot make the target drift. With the
  // anchor at 100 and s = 1.12 the target shifts by -12, which puts the anchor point back at 100.
  if (!m_placed) {
    m_placed = true;
    m_rest = t->localPosition;
  }
  // The anchor stays where it is at rest.
  t->localPosition = {m_rest.x + anchor.x * from.x * (1 - s), m_rest.y + anchor.y * from.y * (1 - s), m_rest.z};
}

PulseScale::PulseScale() {
  peak = 1.12f;
  duration = 0.8f;
  // Linear because the sine in Apply already shapes the beat.
  ease = kit::Ease::Linear;
  // Runs again as soon as it ends, for as long as it stays switched on.
  onFinished = [this] {
    ResetToBeginning();
    PlayForward();
  };
}

// ---------------- HoldHintLook ----------------

HoldHintLook::HoldHintLook() {
  size = {0, 0};
  color = Color(1, 1, 1, 0.22f);
}

void HoldHintLook::Emit(eng::DrawList& out) const {
  const Placement p = Resolve();
  if (p.alpha <= 0 || rings <= 0 || period <= 0) return;
  const float k = MeanScale(p.matrix);
  const Vec2 c = p.matrix.Translation();
  const float t = Now() / period;
  for (int i = 0; i < rings; ++i) {
    // Spreads the rings evenly over the period: 3 rings at t = 0.5 have the phases 0.5, 0.83 and
    // 0.17. A ring has faded to nothing by phase 1, so its jump back to the small size is not
    // seen.
    float phase = t + static_cast<float>(i) / static_cast<float>(rings);
    phase -= std::floor(phase);
    const float r = radius * k * (0.3f + 0.7f * phase);
    const Color rc = Faded(ring, p.alpha * (1 - phase) * (1 - phase));
    out.Circle(space, layer, c, r, Color::Clear(), rc, 5 * k);
  }
  // A soft core that breathes with the rings.
  const float breathe = 0.5f + 0.5f * std::sin(t * 2 * kPi);
  out.Circle(space, layer, c, radius * k * (0.24f + 0.04f * breathe), Faded(color, p.alpha), Color::Clear(), 0,
             eng::BlendMode::Additive);
}

// ---------------- RewardShowcase ----------------

RewardShowcase::RewardShowcase() { size = {180, 180}; }

void RewardShowcase::Emit(eng::DrawList& out) const {
  // The camera serves only as a switch here: the showcase is drawn while it is enabled and there
  // is a reward to show.
  if (!camera || !camera->enabled() || !rewards || !rewards->NowCollection) return;
  const Placement p = Resolve();
  if (p.alpha <= 0) return;
  const float k = MeanScale(p.matrix);
  if (k <= 0) return;
  const Vec2 c = p.matrix.Translation();
  const float now = Now();

  // Slow sun rays, then a warm glow, then the reward turning a little to and fro.
  constexpr int kRays = 12;
  // 14 degrees a second. The rays are 30 degrees apart and 14 wide, so the pattern repeats about
  // every 2.1 seconds.
  const float spin = now * 14.0f;
  const float inner = pictureSize * 0.18f * k, outer = pictureSize * 0.78f * k;
  for (int i = 0; i < kRays; ++i) {
    const float a0 = (spin + static_cast<float>(i) * (360.0f / kRays)) * eng::kDeg2Rad;
    const float half = 7.0f * eng::kDeg2Rad;
    const Vec2 pts[3] = {c + Vec2{std::cos(a0) * inner, std::sin(a0) * inner},
                         c + Vec2{std::cos(a0 - half) * outer, std::sin(a0 - half) * outer},
                         c + Vec2{std::cos(a0 + half) * outer, std::sin(a0 + half) * outer}};
    out.Polygon(space, layer, pts, 3, Faded(Color::Hex(0xFFE9A8, 0.35f), p.alpha));
  }
  for (int i = 0; i < 8; ++i) {
    // Eight overlapping discs from 0.62 down to 0.27 of the picture's size, so the glow builds up
    // towards the middle.
    const float r = pictureSize * k * (0.62f - 0.05f * static_cast<float>(i));
    out.Circle(space, layer, c, r, Faded(glow, p.alpha), Color::Clear(), 0, eng::BlendMode::Alpha);
  }
  const int picture = RewardPicture(*rewards->NowCollection);
  const float sway = 6.0f * std::sin(now * 1.8f);
  const eng::Affine2 place = eng::Affine2::TRS(c, p.matrix.RotationDeg() + sway, {pictureSize * k, pictureSize * k});
  kit::DrawPicture(out, picture, space, layer, place, Color(1, 1, 1, p.alpha));
}

// ---------------- FollowWorld ----------------

void IconBeforeText::Place() const {
  if (!icon || !text) return;
  const float width = text->TextWidth();
  // Only a change of the text or its width leads to a new layout; a new gap, centreX or icon size
  // alone does not.
  if (text->revision() == m_revision && width == m_width) return;
  m_revision = text->revision();
  m_width = width;
  // The label centres its text in its box: the box's middle goes where the word's middle belongs.
  const float total = icon->size.x + gap + width;
  // With an icon of 40, a gap of 10, a text of 100 and centreX 0, the row starts at -75, the
  // icon's centre is at -55 and the text's at 25.
  const float left = centreX - total * 0.5f;
  icon->transform().localPosition.x = left + icon->size.x * 0.5f;
  text->transform().localPosition.x = left + icon->size.x + gap + width * 0.5f;
}

void FollowWorld::Update() {
  if (!target || !camera) return;
  const bool inSight = target->activeInHierarchy();
  // Switches `content` and not this object, because this Update has to keep running to notice the
  // target's return.
  if (content && content->activeSelf() != inSight) content->SetActive(inSight);
  if (!inSight) return;
  const Vec2 at = camera->WorldToScreen(target->transform.position().xy()) + offset;
  // Screen coordinates go straight into the local position, so the parent must use the same origin
  // and scale.
  transform().localPosition = {at.x, at.y, 0};
}

// ---------------- StageNumberText ----------------

void StageNumberText::Update() {
  if (!label || !UserInfo::Manager) return;
  const int stage = UserInfo::Manager->NowStage + 1;
  if (stage == m_shown) return;
  m_shown = stage;
  char buf[16];
  // Pads to three digits: NowStage 6 shows as 007. An int takes at most 11 characters, so r.size
  // stays within the buffer.
  const auto r = fmt::format_to_n(buf, sizeof buf, "{:03}", stage);
  label->SetText(std::string_view(buf, r.size));
}

// ---------------- PlayKeys ----------------

namespace {
// Both keys count as one: pressing the second while the first is held is no new press, and the
// release comes when both are up.
bool PlayKeyHeld() { return eng::Input::GetKey(eng::KeyCode::Space) || eng::Input::GetKey(eng::KeyCode::Enter); }
}  // namespace

void PlayKeys::OnEnable() {
  // A key already down when play opens is not taken for a press; it has to be let go first.
  m_keyDown = PlayKeyHeld();
  m_held = false;
  m_hooked = &scene();
  m_hooked->AddHook(eng::Scene::HookPhase::Input, this);
}

void PlayKeys::OnDisable() {
  // As a kit button does: a press that is cut off by the button going away is forgotten.
  m_held = false;
  if (m_hooked) m_hooked->RemoveHook(this);
  m_hooked = nullptr;
}

void PlayKeys::Step(eng::Scene& scene) {
  const bool down = PlayKeyHeld();
  if (down == m_keyDown) return;
  // Noted before the checks below, so a press refused there is not tried again while the key stays
  // down.
  m_keyDown = down;
  if (!button) return;
  if (down && !m_held) {
    // Under a panel that covers the hold area a finger would not reach the button: neither do the keys.
    if (area && !kit::UIInput::Reachable(scene, *area)) return;
    // The keyboard's highlight may take the key that went down for its buttons (Enter under a
    // window up over play).
    if (keys && ((eng::Input::GetKeyDown(eng::KeyCode::Space) && keys->TakesKey(eng::KeyCode::Space)) ||
                 (eng::Input::GetKeyDown(eng::KeyCode::Enter) && keys->TakesKey(eng::KeyCode::Enter))))
      return;
    m_held = true;
    button->OnPress(true);
  } else if (!down && m_held) {
    // A release skips the checks above, so a panel that opens during a hold cannot leave the
    // button pressed.
    m_held = false;
    button->OnPress(false);
  }
}

}  // namespace ringsip
