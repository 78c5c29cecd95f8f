/*
 * Watches the play field and answers changes in it with feedback. LateUpdate runs four effect
 * timers (-1 is idle, otherwise seconds since the start), compares press, status and ring line
 * with last frame's values, and starts effects through AnswerPress, MarkContact and Celebrate. It
 * then places the straw and shakes the camera. Emit only draws from the state left behind, so it
 * never starts or ends an effect. Watch should come before Start, which takes its first values for
 * comparison from the watched objects.
 */
#include "look/FieldFeel.h"

#include <algorithm>
#include <cmath>

#include "core/SoundManager.h"
#include "engine/Line.h"
#include "engine/Time.h"
#include "kit/FeelReport.h"
#include "kit/RollObjectPie.h"
#include "look/PlayFieldLook.h"
#include "stage/Enemy.h"
#include "stage/MineObject.h"
#include "stage/PlayField.h"
#include "stage/PlayFieldObjects.h"
#include "stage/Player.h"
#include "stage/PlayerCol.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageMgr.h"

namespace ringsip {

using eng::Color;
using eng::Vec2;

namespace {

// Effect lengths in seconds. Timers are divided by them to get a progress of 0..1, so none may be
// zero.
constexpr float kShakeSeconds = 0.3f;
constexpr float kShakePixels = 9.0f;
constexpr float kSnapSeconds = 0.14f;
constexpr float kBurstSeconds = 0.75f;
constexpr float kSweepSeconds = 0.5f;
// Each spark is drawn as two circles, so a burst adds 96 circles to every frame it lasts.
constexpr int kSparks = 48;

void Play(eSound s) {
  if (SoundManager::Manager) SoundManager::Manager->SoundPlay(s);
}

// Packs 0xRRGGBB and drops alpha. The clamp keeps a channel above 1 from spilling into its
// neighbour; 0.5 becomes 128.
uint32_t Rgb(Color c) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Moves each channel the fraction k of the way to 1 and keeps alpha: 0.2 with k = 0.35 gives 0.48.
Color Lighter(Color c, float k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a}; }

Color RingColor(const RollObject* r) { return r && r->Mat ? r->Mat->color : Color::White(); }

// A fixed scatter per spark, so every burst looks alike and nothing is drawn at random.
float Scatter(int i, int salt) {
  // Unsigned arithmetic, so the overflow wraps in a defined way. Each salt gives a spark another
  // value, from 0 to 1 inclusive.
  const uint32_t h = (static_cast<uint32_t>(i) * 2654435761u) ^ (static_cast<uint32_t>(salt) * 40503u);
  return static_cast<float>((h >> 8) & 0xFFFF) / 65535.0f;
}

}  // namespace

float DrawnStrawTip(float length, float rim) {
  // Written as a negation so that a NaN length also counts as no line.
  if (!(length > 0)) return 0;
  if (length >= kStrawTrueFrom) return length;
  const float r = std::clamp(rim, 0.0f, kStrawTrueFrom);
  // With rim 1.1, a length of 1.75 is drawn at 1.1 + 1.75 * 2.4 / 3.5 = 2.3. At 3.5 the sum is
  // exactly 3.5, so the tip does not jump where the true length takes over.
  return r + length * (kStrawTrueFrom - r) / kStrawTrueFrom;
}

FieldFeel::FieldFeel() { layer = looklayer::kEffect; }

// The pointers are borrowed: the watched objects have to stay alive for as long as this component
// updates and draws.
void FieldFeel::Watch(const PlayField& f) {
  player_ = f.player;
  stage_ = f.stageMgr;
  rings_ = f.rings;
  arcs_ = f.arcs;
  // Cleared first, so watching a field without a straw does not keep the look of an earlier one.
  strawLook_ = nullptr;
  if (player_ && player_->ColGroup && player_->ColGroup->Spoid)
    strawLook_ = player_->ColGroup->Spoid->gameObject().GetComponent<StrawLook>();
}

void FieldFeel::Start() {
  camera_ = eng::Camera::Find(scene(), eng::DrawSpace::World);
  if (player_) {
    // A button already held at the start is thereby not taken for a new press.
    wasPressed_ = player_->BtnPressed;
    wasStatus_ = static_cast<int>(player_->Status());
  }
  if (stage_) wasLine_ = stage_->NowRollLine;
}

AvatarLook* FieldFeel::Avatar() const {
  return player_ && player_->Avata ? player_->Avata->gameObject().GetComponent<AvatarLook>() : nullptr;
}

// Fades with the square of the time left: halfway through, 9 pixels have become 2.25.
float FieldFeel::shake() const {
  if (shakeT_ < 0) return 0;
  const float fade = 1 - shakeT_ / kShakeSeconds;
  return kShakePixels * fade * fade;
}

void FieldFeel::LateUpdate() {
  if (!player_) return;
  const float dt = eng::Time::deltaTime;
  // An idle timer is not advanced. Timers move before the changes are looked for, so an effect
  // started in this frame is first drawn at time 0.
  if (shakeT_ >= 0 && (shakeT_ += dt) >= kShakeSeconds) shakeT_ = -1;
  if (snapT_ >= 0 && (snapT_ += dt) >= kSnapSeconds) snapT_ = -1;
  if (burstT_ >= 0 && (burstT_ += dt) >= kBurstSeconds) burstT_ = -1;
  if (sweepT_ >= 0 && (sweepT_ += dt) >= kSweepSeconds) sweepT_ = -1;

  const auto status = player_->Status();
  const int now = static_cast<int>(status);
  const bool playing = status == Player::eStatus::play;
  // Tests released_ before the next line sets it to 0. A button let go for only 0.05 seconds stays
  // under kPressRest and gets no new answer.
  if (playing && player_->BtnPressed && !wasPressed_ && released_ >= kPressRest) AnswerPress();
  released_ = player_->BtnPressed ? 0 : released_ + dt;
  if (wasStatus_ == static_cast<int>(Player::eStatus::play) && status == Player::eStatus::fail && player_->FailContact)
    MarkContact();
  // A ring finished: the ring line moved down during play, or the last ring made the clear.
  const int line = stage_ ? stage_->NowRollLine : -1;
  if (wasStatus_ == static_cast<int>(Player::eStatus::play)) {
    if (status == Player::eStatus::clear)
      Celebrate(line, -1);
    else if (playing && line >= 0 && line < wasLine_)
      Celebrate(wasLine_, line);
  }
  // Comes after MarkContact, which needs the rim and tip as they were last drawn.
  DrawStraw();

  if (camera_) {
    // The view is put back once when this shake ends; a shake of the device's (a failure's
    // vibration on a screen without one) is left to the device.
    if (shakeT_ >= 0) {
      const float a = shake();
      // The axes swing at different rates, so the view does not just slide along one line. At time
      // 0 the offset is 0 across and 6.3 pixels along y.
      camera_->shake = {a * std::sin(2 * eng::kPi * 31.0f * shakeT_), a * 0.7f * std::cos(2 * eng::kPi * 23.0f * shakeT_)};
      shaking_ = true;
    } else if (shaking_) {
      camera_->shake = {};
      shaking_ = false;
    }
  }
  // Stored last, because the comparisons above need the previous frame's values.
  wasPressed_ = player_->BtnPressed;
  wasStatus_ = now;
  wasLine_ = line;
}

void FieldFeel::AnswerPress() {
  AvatarLook* avatar = Avatar();
  if (avatar) avatar->Squash();
  Play(eSound::press);
  pressFrame_ = eng::Time::frameCount;
  // Brings tip_ and rim_ up to this frame before they are reported; LateUpdate's own call comes
  // later.
  DrawStraw();
  kit::FeelEvent e;
  e.name = "press";
  e.frame = pressFrame_;
  e.value = tip_;
  e.value2 = rim_;
  kit::ReportFeel(e);
}

void FieldFeel::DrawStraw() {
  const AvatarLook* avatar = Avatar();
  rim_ = avatar ? avatar->Rim() : 0;
  const PlayerColGroup* straw = player_->ColGroup;
  const bool shown = straw && straw->IsShown() && straw->Spoid && straw->Spoid->bShow;
  const float length = shown ? straw->Spoid->Length() : 0;
  tip_ = DrawnStrawTip(length, rim_);
  // Keeps its value while no straw is shown, so MarkContact still knows where the tip was.
  if (tip_ > 0) lastTip_ = tip_;
  // Also guards the divisions by length below.
  if (!(length > 0)) return;
  // The tube from just inside the rim (the avatar covers it there, so a squash never opens a gap)
  // to the drawn tip, in the tube's own units (its length runs 0..1).
  const float from = std::min(0.6f * rim_, tip_) / length, to = tip_ / length;
  // For rim 1.1 and length 1.75 the tube runs from 0.38 to 1.31. The end passes 1 because the
  // drawn tip is ahead of the true one; from kStrawTrueFrom on it is exactly 1.
  const Vec2 pts[2] = {{0, from}, {0, to}};
  for (eng::LineRenderer* l : player_->LineList)
    if (l) l->SetPositions(pts, 2);
  if (strawLook_) {
    strawLook_->from = from;
    strawLook_->to = to;
  }
}

void FieldFeel::MarkContact() {
  const eng::GameObject* touched = player_->FailContact;
  kit::FeelEvent e;
  e.name = "contact";
  // Holds unless the touched object turns out to be one of the watched arcs.
  e.kind = "pickup";
  e.frame = eng::Time::frameCount;
  for (size_t k = 0; k < arcs_.size(); ++k)
    for (size_t j = 0; j < arcs_[k].size(); ++j) {
      Enemy* arc = arcs_[k][j];
      if (!arc || &arc->gameObject() != touched) continue;
      if (auto* look = arc->gameObject().GetComponent<ArcLook>()) look->Flash();
      e.kind = "arc";
      e.line = static_cast<int>(k);
      e.index = static_cast<int>(j);
    }
  shakeT_ = 0;
  // The straw is already gone in play; its picture snaps back from where it was last drawn.
  snapT_ = 0;
  snapFrom_ = lastTip_;
  snapRim_ = rim_;
  // A copy of the matrix, so the picture snaps back along the line of the contact even if the
  // group turns afterwards.
  if (player_->ColGroup) snapAt_ = player_->ColGroup->transform().WorldMatrix();
  Play(eSound::contact);
  kit::ReportFeel(e);
}

void FieldFeel::Celebrate(int finishedLine, int nextLine) {
  // Gives null for -1 and for a line past the list, which is how a clear ends up without a next
  // ring.
  const auto ring = [this](int line) {
    return line >= 0 && static_cast<size_t>(line) < rings_.size() ? rings_[static_cast<size_t>(line)] : nullptr;
  };
  const RollObject* done = ring(finishedLine);
  const RollObject* next = ring(nextLine);
  burstT_ = 0;
  burstRadius_ = done ? done->Radius() : 9.0f;
  burstColor_ = RingColor(done);
  if (next) {
    sweepT_ = 0;
    sweepLine_ = nextLine;
    sweepColor_ = RingColor(next);
  }
  if (AvatarLook* avatar = Avatar()) avatar->Celebrate(burstColor_, next ? sweepColor_ : burstColor_);
  kit::FeelEvent e;
  e.name = "ring";
  e.line = finishedLine;
  e.index = nextLine;
  e.color = Rgb(next ? sweepColor_ : burstColor_);
  e.frame = eng::Time::frameCount;
  kit::ReportFeel(e);
}

void FieldFeel::Emit(eng::DrawList& out) const {
  // The straw snapping back into the avatar, lit red at first.
  if (snapT_ >= 0) {
    const float u = snapT_ / kSnapSeconds;
    // Eases out: from a tip at 6 with rim 1.1, halfway through the time it is already back at
    // 2.325.
    const float tip = snapRim_ + (snapFrom_ - snapRim_) * (1 - u) * (1 - u);
    if (tip > snapRim_) {
      const Vec2 pts[2] = {snapAt_.Apply({0, snapRim_}), snapAt_.Apply({0, tip})};
      const Color c = eng::Lerp(Color::Hex(0xFF3B5C, 0.95f), Color(1, 1, 1, 0.85f), u);
      out.Polyline(space, looklayer::kStraw, pts, 2, 0.42f, c);
    }
  }
  // Sparks along the finished ring, flying outward and fading, and a ring of light widening.
  if (burstT_ >= 0) {
    const float u = burstT_ / kBurstSeconds;
    const float fade = (1 - u) * (1 - u);
    const Color base = Lighter(burstColor_, 0.35f);
    for (int i = 0; i < kSparks; ++i) {
      // Each spark stays within its own 7.5 degree slot, so the scatter cannot leave a large part
      // of the ring empty.
      const float ang = (static_cast<float>(i) + Scatter(i, 1)) * (2 * eng::kPi / kSparks);
      const float speed = 2.2f + 2.8f * Scatter(i, 2);
      // Starts within 0.4 of the ring's radius and slows down on the way: at the end a spark has
      // travelled 0.45 times its speed, about 1 to 2.25 units.
      const float r = burstRadius_ + (Scatter(i, 3) - 0.5f) * 0.8f + speed * burstT_ * (1 - 0.4f * u);
      const Vec2 at{std::cos(ang) * r, std::sin(ang) * r};
      const float size = (0.12f + 0.14f * Scatter(i, 4)) * (1 - 0.5f * u);
      out.Circle(space, looklayer::kEffect, at, size * 2.2f, {base.r, base.g, base.b, 0.18f * fade}, Color::Clear(), 0,
                 eng::BlendMode::Additive);
      out.Circle(space, looklayer::kEffect, at, size, {1, 1, 1, 0.75f * fade}, Color::Clear(), 0,
                 eng::BlendMode::Additive);
    }
    const float wave = burstRadius_ + 3.5f * std::sqrt(u);
    out.Sector(space, looklayer::kEffect, {0, 0}, wave - 0.18f * (1 - u), wave + 0.18f * (1 - u), 90, 360,
               {base.r, base.g, base.b, 0.55f * fade});
  }
  // The next ring's colour sweeping round it from the straw, a bright edge leading.
  if (sweepT_ >= 0 && sweepLine_ >= 0 && static_cast<size_t>(sweepLine_) < rings_.size()) {
    const RollObject* r = rings_[static_cast<size_t>(sweepLine_)];
    PieShape s;
    if (r && r->PieObject && r->PieObject->gameObject().activeInHierarchy() && ShapeOf(*r->PieObject, s)) {
      const float u = sweepT_ / kSweepSeconds;
      const float e = 1 - (1 - u) * (1 - u);
      const float span = s.span * e;
      const Color light = Lighter(sweepColor_, 0.55f);
      const float fade = 1 - u * u;
      out.Sector(space, looklayer::kRing, s.centre, s.inner - 0.08f, s.outer + 0.08f, s.start, span,
                 {light.r, light.g, light.b, 0.45f * fade});
      // No wider than the part already swept, so early on the bright edge does not reach back
      // before the start angle.
      const float edge = std::min(span, 14.0f);
      out.Sector(space, looklayer::kRing, s.centre, s.inner - 0.16f, s.outer + 0.16f, s.start + span - edge, edge,
                 {1, 1, 1, 0.7f * fade});
    }
  }
}

}  // namespace ringsip
