#pragma once
// The interface's own looks and small helpers of the main scene: the colours of the interface,
// cards with a soft shadow, the counter and pulse tweens, the hold hint over the avatar, the
// showcase of a cleared stage's reward on the result card, the stage number of the title, and the
// play keys (Space and Enter hold the play button like a finger on the lower half).
//
// Everything here draws in interface space (virtual pixels, y down) and allocates nothing per
// frame.
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "kit/Tween.h"
#include "kit/Widget.h"

namespace kit {
class Button;
class KeyFocus;
class Label;
}  // namespace kit
class CollectionMgr;
class PlayerButton;

namespace ringsip {

namespace ui {
inline constexpr eng::Color kPrimary = eng::Color::Hex(0xFFB627);
inline constexpr eng::Color kPrimaryText = eng::Color::Hex(0x3A2400);
inline constexpr eng::Color kSecondary = eng::Color::Hex(0x6C63FF);
inline constexpr eng::Color kSecondaryText = eng::Color::White();
inline constexpr eng::Color kDanger = eng::Color::Hex(0xFF3B5C);
inline constexpr eng::Color kGem = eng::Color::Hex(0x3DDCFF);
inline constexpr eng::Color kCoin = eng::Color::Hex(0xFFD23F);
// Cards are solid: nothing behind a panel shows through it.
inline constexpr eng::Color kCard = eng::Color::Hex(0xFFFFFF);
inline constexpr eng::Color kInk = eng::Color::Hex(0x2A2350);       // headings on cards
inline constexpr eng::Color kInkSoft = eng::Color::Hex(0x6E6892);   // captions on cards
inline constexpr eng::Color kGhost = eng::Color::Hex(0xEEEBFA);     // quiet buttons on cards
inline constexpr eng::Color kShadow = eng::Color::Hex(0x0B0820, 0.5f);
inline constexpr eng::Color kDim = eng::Color::Hex(0x0B0820, 0.55f);  // behind a modal card
inline constexpr eng::Color kWarning{1, 0, 0.5215f, 1};               // the HUD's time warning

inline constexpr float kTitleSize = 64;
inline constexpr float kHeadingSize = 44;
inline constexpr float kButtonSize = 32;
inline constexpr float kBodySize = 24;
inline constexpr float kCaptionSize = 20;
inline constexpr float kCardRadius = 24;
}  // namespace ui

// A rounded box with a soft shadow: the shadow is a few growing rounded boxes, each fainter, a
// little below the box; then the box in `color`.
class CardLook : public kit::Widget {
 public:
  CardLook();
  float radius = ui::kCardRadius;
  eng::Color shadow = ui::kShadow;
  eng::Vec2 shadowOffset{0, 10};
  float shadowSpread = 18;  // pixels the outermost shadow step reaches past the box
  int shadowSteps = 4;
  eng::Color outline = eng::Color::Clear();
  float outlineWidth = 0;
  void Emit(eng::DrawList& out) const override;
};

// The dim of a modal panel over the ad banner. The banner is drawn above every panel of the game,
// so the panel's own dim cannot reach it: this draws the same dim over the banner's strip, on a
// layer just above the banner's, while `banner` says where a banner is in sight.
class BannerShade : public kit::Widget {
 public:
  BannerShade();
  // The banner's object while one is in sight, else null; its position is the strip's centre.
  const eng::GameObject* (*banner)() = nullptr;
  eng::Vec2 bannerSize{640, 80};
  void Emit(eng::DrawList& out) const override;
};

// Panels that open over one another in any order (the store over the avatars, or the avatars over
// the store): the one that opens last comes on top. When its object comes on, every renderer below
// it is lifted by one level above the highest peer that is open, at most `levels` - 1 (each keeps
// its place relative to the others: a layer it was given at build time plus the level).
class OpenOnTop : public eng::Component {
 public:
  std::vector<OpenOnTop*> peers;  // the others of the group (may include this one)
  int levels = 4;
  int level() const { return m_level; }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  std::vector<eng::Renderer*> m_renderers;
  std::vector<int> m_baseLayers;
  int m_level = 0;
};

// The counter tween: the scale goes from `from` up to `from` x `peak` and back along a half sine.
// It grows about `anchor`, a point of the target's own space (its origin unless set): a counter
// beside its picture grows away from it. An anchor off the origin moves the target about the place
// it has at the first step, so it is for things that stay where they were built.
class PunchScale : public kit::TweenScale {
 public:
  PunchScale();
  float peak = 1.2f;
  eng::Vec2 anchor{0, 0};

 protected:
  void Apply(float f) override;

 private:
  bool m_placed = false;
  eng::Vec3 m_rest{};
};

// A pulse that keeps going while enabled: every `duration` the scale swells to `peak` and back.
// Switching it off (or Sample(0)) leaves the scale at `from`.
class PulseScale : public PunchScale {
 public:
  PulseScale();
};

// Rings that spread from the object's position and fade, one after another: the hint to hold.
class HoldHintLook : public kit::Widget {
 public:
  HoldHintLook();
  float radius = 150;       // where a ring fades out
  float period = 1.4f;      // seconds between rings
  int rings = 2;
  eng::Color ring = eng::Color(1, 1, 1, 0.7f);
  void Emit(eng::DrawList& out) const override;
};

// What the reward-object camera shows on the result card: the cleared stage's reward in a glow,
// turning gently, while the camera is on.
class RewardShowcase : public kit::Widget {
 public:
  RewardShowcase();
  const eng::Camera* camera = nullptr;      // shown while it is enabled
  const CollectionMgr* rewards = nullptr;   // NowCollection is the picture
  float pictureSize = 150;
  eng::Color glow = eng::Color::Hex(0xFFD23F, 0.09f);
  void Emit(eng::DrawList& out) const override;
};

// A picture before a word, the two centred together at `centreX` of their parent (a heading with
// its icon): placed again whenever the word's text or its drawn size changes. It also places them
// as the scene is drawn, before they draw (put it on an object made before them, their parent), so
// a frame drawn with another font's measure right after a change is already right. It draws nothing.
class IconBeforeText : public eng::Renderer {
 public:
  IconBeforeText() { space = eng::DrawSpace::Interface; }
  kit::Widget* icon = nullptr;
  kit::Label* text = nullptr;
  float centreX = 0;
  float gap = 16;

  void Emit(eng::DrawList&) const override { Place(); }

 protected:
  void Awake() override { Place(); }
  void Update() override { Place(); }

 private:
  void Place() const;
  mutable uint32_t m_revision = ~0u;
  mutable float m_width = -1;
};

// Keeps an interface piece on a world object as a camera shows it (the ribbon on the stage's reward
// box): each frame the object's position is `offset` below where `camera` sees `target`, and
// `content` is shown exactly while `target` is active in the hierarchy.
class FollowWorld : public eng::Component {
 public:
  const eng::GameObject* target = nullptr;
  const eng::Camera* camera = nullptr;
  eng::GameObject* content = nullptr;
  eng::Vec2 offset{0, 0};

 protected:
  void Update() override;
};

// Keeps a label at the profile's stage number, "001" for stage index 0; the text changes only
// when the stage does.
class StageNumberText : public eng::Component {
 public:
  kit::Label* label = nullptr;

 protected:
  void Update() override;

 private:
  int m_shown = -1;
};

// Space and Enter hold the play button: a change of the keys' held state is a press or a release.
// A key already held when the button comes up does nothing until it is let go. The keys are read
// at the frame's input step, as the pointer is, so the frame that reads a press already grows the
// line. A key press counts only where a touch on the hold area would (no panel covers it); one
// that did not count stays unheard until the keys are let go. A key that the keyboard's highlight
// takes (Enter under a window up over play, kit/KeyFocus.h) presses its button instead.
class PlayKeys : public eng::Component, public eng::FrameHook {
 public:
  PlayerButton* button = nullptr;
  kit::Button* area = nullptr;  // the hold area the keys stand for
  const kit::KeyFocus* keys = nullptr;  // the keyboard's highlight: while it has the keys, they do not hold
  bool held() const { return m_held; }
  void Step(eng::Scene& scene) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool m_held = false;     // we pressed the button
  bool m_keyDown = false;  // the keys' state last frame
  eng::Scene* m_hooked = nullptr;
};

}  // namespace ringsip
