#pragma once
// The avatar object in the centre of the play field, one per avatar, one shown at a time. It swells,
// stretches or animates while the play button is held, takes the colour of the ring being drawn in
// while the line is at full length, and carries the avatar's two speed factors.
#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"

class Animator;

class MineObject : public eng::Component {
 public:
  enum class eMineType : int { basic = 0, ani = 1, scale_x = 2 };

  eMineType MineType = eMineType::basic;
  eng::MaterialRef TargetMat;  // "_Color" shows the fill colour; may be absent
  Animator* Ani = nullptr;     // required for `ani` avatars
  float LineSpeed = 1;         // factor on the line's growth speed
  float AngleSpeed = 1;        // factor on the drawing-in speed

  void Show();
  void Hide();
  // Remembered only; shown by the next RollHit(true).
  void SetTargetColor(eng::Color c);
  void RollHit(bool bHit);
  void Press(bool isPressed);
  // Back to rest: not pressed, own colour.
  void Reset();

  bool IsPressed() const { return m_bPressed; }
  bool IsHit() const { return m_bHit; }
  eng::Color InitColor() const { return m_initColor; }
  eng::Color TargetColor() const { return m_targetColor; }
  eng::Vec3 InitScale() const { return m_initScl; }

 protected:
  void Awake() override;

 private:
  // Takes the creation values once (Awake, or the first call when the object never was active).
  void Capture();
  void RestoreScale();
  void SetAniEnabled(bool on);

  eng::Color m_initColor = eng::Color::White();
  eng::Color m_targetColor = eng::Color::White();
  bool m_bPressed = false;
  bool m_bHit = false;
  eng::Transform* m_TM = nullptr;
  eng::Vec3 m_initScl{1, 1, 1};
};
