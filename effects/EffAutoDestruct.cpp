#include "effects/EffAutoDestruct.h"

#include "engine/Particles.h"
#include "engine/Time.h"

void EffAutoDestruct::Awake() {
  if (!PS) PS = gameObject().GetComponent<eng::ParticleSystem>();
}

void EffAutoDestruct::OnEnable() {
  // The first check comes 0.5 s of game time after the object was switched on, counted from the
  // next frame, as a routine started now would count.
  m_wait = wait_0_5;
  m_enableFrame = eng::Time::frameCount;
}

void EffAutoDestruct::Update() {
  if (eng::Time::frameCount == m_enableFrame) return;
  m_wait -= eng::Time::deltaTime;
  if (m_wait > 0) return;
  if (CheckIfAlive()) m_wait = wait_0_5;
}

bool EffAutoDestruct::CheckIfAlive() {
  if (PS && PS->IsAlive(true)) return true;
  if (OnlyDeactivate)
    gameObject().SetActive(false);
  else
    scene().Destroy(&gameObject());
  return false;
}
