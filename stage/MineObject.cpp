/*
 * Switches the avatar between its rest look and its pressed or hit look. Capture stores the rest
 * scale and colour once, before anything here changes them, and Press derives its scale from that
 * stored value, so repeated presses never add up. Press and RollHit act only on a change of state.
 */
#include "stage/MineObject.h"

#include "stage/Animator.h"

void MineObject::Awake() { Capture(); }

void MineObject::Capture() {
  if (m_TM) return;
  m_TM = &transform();
  m_initScl = m_TM->localScale;
  if (TargetMat) m_initColor = TargetMat->color;
  if (Ani) Ani->SetEnabled(false);
}

void MineObject::Show() {
  Capture();
  m_bPressed = false;
  gameObject().SetActive(true);
}

void MineObject::Hide() {
  Capture();
  m_bPressed = false;
  gameObject().SetActive(false);
}

void MineObject::SetTargetColor(eng::Color c) { m_targetColor = c; }

void MineObject::RollHit(bool bHit) {
  // Player::Update calls this every frame at full length. A target colour set while already hit
  // therefore waits for the next switch to hit.
  if (bHit == m_bHit) return;
  Capture();
  m_bHit = bHit;
  if (TargetMat) TargetMat->SetColor(bHit ? m_targetColor : m_initColor);
}

void MineObject::Press(bool isPressed) {
  if (isPressed == m_bPressed) return;
  Capture();
  m_bPressed = isPressed;
  switch (MineType) {
    case eMineType::scale_x:
      // Adds a fixed 1.1 to x: a rest scale of 1 becomes 2.1, where a basic avatar goes to 1.1 on
      // each axis.
      m_TM->localScale = isPressed ? eng::Vec3{m_initScl.x + 1.1f, m_initScl.y, m_initScl.z} : m_initScl;
      break;
    case eMineType::ani:
      if (isPressed) {
        SetAniEnabled(true);
        if (Ani) Ani->Play("play");
      } else {
        SetAniEnabled(false);
      }
      break;
    case eMineType::basic:
    default:
      m_TM->localScale = isPressed ? m_initScl * 1.1f : m_initScl;
      break;
  }
}

void MineObject::Reset() {
  Capture();
  if (m_bPressed) {
    m_bPressed = false;
    if (MineType == eMineType::ani)
      SetAniEnabled(false);
    else
      RestoreScale();
  }
  if (m_bHit) {
    m_bHit = false;
    if (TargetMat) TargetMat->SetColor(m_initColor);
  }
}

void MineObject::RestoreScale() { m_TM->localScale = m_initScl; }

void MineObject::SetAniEnabled(bool on) {
  if (Ani) Ani->SetEnabled(on);
}
