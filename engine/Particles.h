#pragma once
// Particle bursts: a fixed pool per system, simulated in LateUpdate, drawn as additive glowing
// discs. Playing on enable makes "switch the effect object on" start the burst.
#include <vector>

#include "engine/Draw.h"
#include "engine/Random.h"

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
  // Seed of the system's own generator (0: taken from the object's name), so that effects never
  // draw from the game's random sequence. Each Play goes on with the same generator.
  uint64_t seed = 0;

  // Starts from the beginning: clears living particles and emits the burst at the object's world
  // position (particles then move in world space).
  void Play();
  enum class StopBehavior {
    StopEmittingAndClear,  // living particles vanish at once
    StopEmitting,          // no more are emitted; those alive finish their life
  };
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmittingAndClear);
  // Whether it (and, with children, every particle system below its object) still emits or has
  // living particles.
  bool IsAlive(bool withChildren = true) const;
  // Emitting, or particles still alive.
  bool isPlaying() const { return playing_; }
  int aliveCount() const { return alive_; }
  // Particles the pool holds (burstCount + ratePerSecond * duration, sized on Awake); emission
  // beyond it is dropped.
  int capacity() const { return static_cast<int>(pool_.size()); }
  // Sizes the pool for the settings now: a builder calls it once they are set, so that the first
  // play (in the middle of a stage) finds its pool made.
  void ReservePool();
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
  void EnsurePool();
  static bool AliveBelow(const GameObject& obj);
  static void StopBelow(GameObject& obj, StopBehavior behavior);
  std::vector<P> pool_;
  Random rng_;
  int alive_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool seeded_ = false;
  float elapsed_ = 0, emitAcc_ = 0;
};

}  // namespace eng
