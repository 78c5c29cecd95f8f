/*
 * Sizes and moves one straw segment and passes outside contacts to the group. Show and Shrink
 * change only y in m_Scale and write the whole vector back, so Capture has to run first or the
 * scene's x and z would be lost.
 */
#include "stage/PlayerCol.h"

#include "stage/PlayerColGroup.h"

void PlayerCol::Awake() { Capture(); }

void PlayerCol::Capture() {
  if (m_TM) return;
  m_TM = &transform();
  m_Scale = m_TM->localScale;
}

eng::Vec3 PlayerCol::Pos() const { return transform().localPosition; }

void PlayerCol::SetPos(eng::Vec3 p) { transform().localPosition = p; }

void PlayerCol::ApplyScale() { m_TM->localScale = m_Scale; }

void PlayerCol::Show(float LineLength) {
  Capture();
  if (!bShow) {
    bShow = true;
    gameObject().SetActive(true);
  }
  m_Scale.y = LineLength;
  ApplyScale();
}

void PlayerCol::Hide() {
  Capture();
  bShow = false;
  gameObject().SetActive(false);
}

void PlayerCol::StartShink() {
  Capture();
  m_SaveLength = m_Scale.y;
}

void PlayerCol::Shrink(eng::Vec3 newpos, float LineLength) {
  Capture();
  SetPos(newpos);
  // With 4 saved by StartShink, 3 is applied, while 5 only moves the segment.
  if (LineLength < m_SaveLength) {
    m_Scale.y = LineLength;
    ApplyScale();
  }
}

void PlayerCol::OnTriggerEnter(eng::Collider& other) {
  // The straw's own segments overlap each other all the time; only the outside world counts.
  if (other.gameObject().GetComponent<PlayerCol>()) return;
  if (ColGroup) ColGroup->HitCol(other);
}
