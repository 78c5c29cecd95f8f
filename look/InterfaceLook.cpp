#include "look/InterfaceLook.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "art/Pictures.h"
#include "look/PlayFieldLook.h"
#include "core/UserInfo.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "kit/Label.h"
#include "kit/Sprite.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/PlayerButton.h"

namespace ringsip {

using eng::Color;
using eng::Vec2;

namespace {

constexpr float kPi = 3.14159265f;

float Now() { return static_cast<float>(eng::Time::unscaledTime); }

Color Times(Color c, Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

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
      const Color c = Faded(shadow, p.alpha * (1.6f / static_cast<float>(shadowSteps)) * (1.15f - t));
      out.RoundRect(space, layer, centre + Vec2{shadowOffset.x * k, shadowOffset.y * k},
                    {box.x + 2 * grow, box.y + 2 * grow}, radius * k + grow, c, Color::Clear(), 0, rot);
    }
  }
  out.RoundRect(space, layer, centre, box, radius * k, Faded(color, p.alpha), Faded(outline, p.alpha),
                outline.a > 0 ? outlineWidth * k : 0, rot);
}

// ---------------- tweens ----------------

PunchScale::PunchScale() {
  duration = 0.25f;
  from = to = {1, 1, 1};
}

void PunchScale::Apply(float f) {
  eng::Transform* t = target ? target : &transform();
  const float s = 1 + (peak - 1) * std::sin(kPi * eng::Clamp01(f));
  t->localScale = from * s;
}

PulseScale::PulseScale() {
  peak = 1.12f;
  duration = 0.8f;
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
  if (!camera || !camera->enabled() || !rewards || !rewards->NowCollection) return;
  const Placement p = Resolve();
  if (p.alpha <= 0) return;
  const float k = MeanScale(p.matrix);
  if (k <= 0) return;
  const Vec2 c = p.matrix.Translation();
  const float now = Now();

  // Slow sun rays, then a warm glow, then the reward turning a little to and fro.
  constexpr int kRays = 12;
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
    const float r = pictureSize * k * (0.62f - 0.05f * static_cast<float>(i));
    out.Circle(space, layer, c, r, Faded(glow, p.alpha), Color::Clear(), 0, eng::BlendMode::Alpha);
  }
  const int picture = RewardPicture(*rewards->NowCollection);
  const float sway = 6.0f * std::sin(now * 1.8f);
  const eng::Affine2 place = eng::Affine2::TRS(c, p.matrix.RotationDeg() + sway, {pictureSize * k, pictureSize * k});
  DrawGamePicture(out, picture, space, layer, place, Color(1, 1, 1, p.alpha));
}

// ---------------- StageNumberText ----------------

void StageNumberText::Update() {
  if (!label || !UserInfo::Manager) return;
  const int stage = UserInfo::Manager->NowStage + 1;
  if (stage == m_shown) return;
  m_shown = stage;
  char buf[16];
  const auto r = fmt::format_to_n(buf, sizeof buf, "{:03}", stage);
  label->SetText(std::string_view(buf, r.size));
}

// ---------------- PlayKeys ----------------

namespace {
bool PlayKeyHeld() { return eng::Input::GetKey(eng::KeyCode::Space) || eng::Input::GetKey(eng::KeyCode::Enter); }
}  // namespace

void PlayKeys::OnEnable() {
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

void PlayKeys::Step(eng::Scene&) {
  const bool down = PlayKeyHeld();
  if (down == m_keyDown) return;
  m_keyDown = down;
  if (!button) return;
  if (down && !m_held) {
    m_held = true;
    button->OnPress(true);
  } else if (!down && m_held) {
    m_held = false;
    button->OnPress(false);
  }
}

// ---------------- pictures ----------------

namespace {

void MapPoints(const eng::Affine2& world, const Vec2* local, Vec2* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = world.Apply(local[i]);
}

void PaintPlay(eng::DrawList& out, const eng::Affine2& world, Color tint) {
  // A triangle with rounded corners, as one convex outline: round each corner along a small
  // circle, from the normal of the side before it to the normal of the side after it.
  constexpr float r = 0.08f;
  constexpr int kArc = 6;
  const Vec2 corner[3] = {{-0.2f, -0.3f}, {0.32f, 0.0f}, {-0.2f, 0.3f}};
  Vec2 local[3 * kArc];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const Vec2 prev = corner[(i + 2) % 3], at = corner[i], next = corner[(i + 1) % 3];
    const Vec2 dIn = (at - prev).Normalized(), dOut = (next - at).Normalized();
    const float a0 = std::atan2(-dIn.x, dIn.y), a1 = std::atan2(-dOut.x, dOut.y);
    float span = a1 - a0;
    while (span > kPi) span -= 2 * kPi;
    while (span < -kPi) span += 2 * kPi;
    for (int k = 0; k < kArc; ++k) {
      const float a = a0 + span * static_cast<float>(k) / static_cast<float>(kArc - 1);
      local[n++] = at + Vec2{std::cos(a), std::sin(a)} * r;
    }
  }
  Vec2 pts[3 * kArc];
  MapPoints(world, local, pts, n);
  out.Polygon(eng::DrawSpace::Interface, 0, pts, static_cast<uint32_t>(n), tint);
}

void PaintRetry(eng::DrawList& out, const eng::Affine2& world, Color tint) {
  const float k = MeanScale(world);
  const Vec2 c = world.Apply({0, 0});
  const float start = -60, span = 290;
  out.Sector(eng::DrawSpace::Interface, 0, c, 0.25f * k, 0.4f * k, start, span, tint);
  // The arrow head at the end of the arc, pointing along it.
  const float end = (start + span) * eng::kDeg2Rad;
  const Vec2 dir{std::cos(end), std::sin(end)};
  const Vec2 along{-dir.y, dir.x};
  const Vec2 mid = c + dir * (0.325f * k);
  const Vec2 pts[3] = {mid + dir * (0.19f * k), mid - dir * (0.19f * k), mid + along * (0.2f * k)};
  out.Polygon(eng::DrawSpace::Interface, 0, pts, 3, tint);
}

void PaintHome(eng::DrawList& out, const eng::Affine2& world, Color tint) {
  const float k = MeanScale(world);
  const Vec2 roof[3] = {{0, -0.42f}, {0.44f, -0.02f}, {-0.44f, -0.02f}};
  Vec2 pts[4];
  MapPoints(world, roof, pts, 3);
  out.Polygon(eng::DrawSpace::Interface, 0, pts, 3, tint);
  pts[3] = pts[0];
  out.Polyline(eng::DrawSpace::Interface, 0, pts, 4, 0.08f * k, tint);
  out.RoundRect(eng::DrawSpace::Interface, 0, world.Apply({0, 0.17f}), {0.6f * k, 0.42f * k}, 0.06f * k, tint);
  out.RoundRect(eng::DrawSpace::Interface, 0, world.Apply({0, 0.25f}), {0.16f * k, 0.26f * k}, 0.04f * k,
                Color(tint.r * 0.55f, tint.g * 0.55f, tint.b * 0.55f, tint.a));
}

void PaintBrokenRing(eng::DrawList& out, const eng::Affine2& world, Color tint) {
  const float k = MeanScale(world);
  const Vec2 c = world.Apply({0, 0});
  const Color ring = Times(ui::kDanger, tint);
  // The ring with a bite out of it near the top, and the dark arc that took it.
  out.Sector(eng::DrawSpace::Interface, 0, c, 0.3f * k, 0.46f * k, 300, 300, ring, Times(Color(1, 1, 1, 0.45f), tint));
  out.Sector(eng::DrawSpace::Interface, 0, c, 0.27f * k, 0.49f * k, 245, 50, Times(Color::Hex(0x20202A), tint),
             Times(ui::kDanger, tint));
  // Small cracks flying off the bite.
  const Vec2 crack[3][2] = {{{-0.06f, -0.62f}, {-0.02f, -0.52f}}, {{0.12f, -0.6f}, {0.08f, -0.52f}},
                            {{0.22f, -0.55f}, {0.15f, -0.47f}}};
  for (const auto& seg : crack) {
    Vec2 pts[2];
    MapPoints(world, seg, pts, 2);
    out.Polyline(eng::DrawSpace::Interface, 0, pts, 2, 0.045f * k, Times(Color::Hex(0xFF8FA3), tint));
  }
}

void PaintSparkle(eng::DrawList& out, const eng::Affine2& world, Color tint) {
  Vec2 local[10];
  local[0] = {0, 0};
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 45.0f * eng::kDeg2Rad - kPi / 2;
    const float r = (i % 2 == 0) ? 0.5f : 0.14f;
    local[i + 1] = {std::cos(a) * r, std::sin(a) * r};
  }
  local[9] = local[1];
  Vec2 pts[10];
  MapPoints(world, local, pts, 10);
  out.Polygon(eng::DrawSpace::Interface, 0, pts, 10, tint);
}

// A plain five-pointed star, flat in the tint: the place of a star not (yet) earned.
void PaintStarSlot(eng::DrawList& out, const eng::Affine2& world, Color tint) {
  Vec2 local[12];
  local[0] = {0, 0.06f};
  for (int i = 0; i < 10; ++i) {
    const float a = static_cast<float>(i) * 36.0f * eng::kDeg2Rad - kPi / 2;
    const float r = (i % 2 == 0) ? 0.5f : 0.22f;
    local[i + 1] = {std::cos(a) * r, std::sin(a) * r + 0.06f};
  }
  local[11] = local[1];
  Vec2 pts[12];
  MapPoints(world, local, pts, 12);
  out.Polygon(eng::DrawSpace::Interface, 0, pts, 12, tint);
}

// A cog: a thick ring with eight teeth.
void PaintGear(eng::DrawList& out, const eng::Affine2& world, Color tint) {
  const float k = MeanScale(world);
  const Vec2 c = world.Apply({0, 0});
  for (int i = 0; i < 8; ++i) {
    const float deg = static_cast<float>(i) * 45.0f;
    const float a = deg * eng::kDeg2Rad;
    const Vec2 at = world.Apply({std::cos(a) * 0.36f, std::sin(a) * 0.36f});
    out.RoundRect(eng::DrawSpace::Interface, 0, at, {0.2f * k, 0.18f * k}, 0.04f * k, tint, Color::Clear(), 0, deg);
  }
  out.Sector(eng::DrawSpace::Interface, 0, c, 0.13f * k, 0.38f * k, 0, 360, tint);
}

}  // namespace

void RegisterInterfacePictures() {
  kit::RegisterPicture("ui_gear", PaintGear);
  kit::RegisterPicture("ui_star_slot", PaintStarSlot);
  kit::RegisterPicture("ui_play", PaintPlay);
  kit::RegisterPicture("ui_retry", PaintRetry);
  kit::RegisterPicture("ui_home", PaintHome);
  kit::RegisterPicture("ui_broken_ring", PaintBrokenRing);
  kit::RegisterPicture("ui_sparkle", PaintSparkle);
}

}  // namespace ringsip
