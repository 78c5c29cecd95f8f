#pragma once
// Particle bursts: a fixed pool per system, simulated in LateUpdate, drawn as additive glowing
// discs. Playing on enable makes "switch the effect object on" start the burst.
#include <vector>

#include "engine/Draw.h"

namespace eng {

class ParticleSystem : public Renderer {
 public:
  // Settings (scene-set)
  Color startColor = Color::White();
  int burstCount = 24;        // particles emitted at Play
  float startLifetime = 0.6f; // seconds (each particle lives lifetime * r(0.7..1))
  float startSpeed = 4;       // units per second, random direction (cone when `coneDegrees` < 360)
  float coneDegrees = 360;
  float coneDirection = 90;   // degrees, in the object's space
  float startSize = 0.35f;    // units
  float gravity = 0;          // units per second^2 along -y
  float duration = 0;         // seconds of continuous emission after the burst (0: burst only)
  float ratePerSecond = 0;    // continuous emission rate while within `duration`
  bool loop = false;          // emission restarts after `duration`
  bool playOnEnable = true;
  BlendMode blend = BlendMode::Additive;

  void Play();
  void Stop(bool withChildren = true);  // stops emitting and clears living particles
  // Whether it (and, with children, every particle system below its object) still emits or has
  // living particles.
  bool IsAlive(bool withChildren = true) const;
  bool isPlaying() const { return playing_; }
  int aliveCount() const { return alive_; }
  void Emit(DrawList& out) const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct P {
    Vec2 pos, vel;
    float age, life, size;
  };
  void Spawn(int n);
  std::vector<P> pool_;
  int alive_ = 0;
  bool playing_ = false;
  float elapsed_ = 0, emitAcc_ = 0;
};

}  // namespace eng
