#pragma once
// Makes a one-shot particle effect switch itself off (or remove itself) once its particles have
// died, so an effect starts by switching its object on and a pool frees its entries by itself.
// Every 0.5 s after the object is switched on, the particle system (with its children) is asked
// whether it is still alive; the first check that finds it dead ends it.
#include "engine/Object.h"

namespace eng {
class ParticleSystem;
}

class EffAutoDestruct : public eng::Component {
 public:
  static constexpr float wait_0_5 = 0.5f;  // seconds between checks, shared by every instance

  bool OnlyDeactivate = true;         // switch off (true) or destroy (false) when dead
  eng::ParticleSystem* PS = nullptr;  // scene-set, or the one on the same object

  // One check: false (and the object switched off or destroyed) when the effect has died.
  bool CheckIfAlive();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  // A timer instead of a routine, so switching an effect on allocates nothing.
  double m_wait = wait_0_5;
  long long m_enableFrame = -1;
};
