/*
 * Simulates and draws one object's particles from a pool whose living entries fill the front,
 * indices 0 to alive_ - 1. Play resets the counters and spawns the burst; LateUpdate then ages and
 * moves particles, adds continuous emission and clears playing_ once emission has ended and
 * nothing lives. Emit only reads that state to produce circles. Stopping can leave living
 * particles to finish, so emitting_ and playing_ are separate flags.
 */
#include "engine/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace eng {

namespace {
uint64_t NameSeed(const std::string& name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 1099511628211ull;
  }
  return h;
}
}  // namespace

void ParticleSystem::EnsurePool() {
  // Runs from both Awake and Play, so the flag keeps a replay from restarting the random sequence.
  if (!seeded_) {
    rng_.Seed(seed != 0 ? seed : NameSeed(gameObject().name));
    seeded_ = true;
  }
  ReservePool();
}

void ParticleSystem::Awake() { EnsurePool(); }

void ParticleSystem::ReservePool() {
  const float continuous = std::max(0.0f, ratePerSecond) * std::max(0.0f, duration);
  // A fractional total rounds up: 10 per second for 0.25 s gives 2.5, so 3 places beyond the
  // burst.
  const size_t need = static_cast<size_t>(std::max(0, burstCount)) + static_cast<size_t>(std::ceil(continuous));
  if (pool_.size() < need) pool_.resize(need);
}

void ParticleSystem::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() { Stop(false); }

void ParticleSystem::Play() {
  EnsurePool();
  alive_ = 0;
  elapsed_ = 0;
  emitAcc_ = 0;
  playing_ = true;
  emitting_ = true;
  Spawn(burstCount);
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  emitting_ = false;
  elapsed_ = 0;
  emitAcc_ = 0;
  if (behavior == StopBehavior::StopEmittingAndClear) alive_ = 0;
  // Survivors keep playing_ set, since LateUpdate returns early without it and they would freeze.
  playing_ = alive_ > 0;
  if (withChildren) StopBelow(gameObject(), behavior);
}

void ParticleSystem::StopBelow(GameObject& obj, StopBehavior behavior) {
  for (GameObject* child : obj.children()) {
    // Passes false because the recursion below already reaches deeper levels.
    for (const auto& c : child->components())
      if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) ps->Stop(false, behavior);
    StopBelow(*child, behavior);
  }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (playing_ || alive_ > 0) return true;
  return withChildren && AliveBelow(gameObject());
}

// Systems on children that are switched off are not simulated, so they do not count.
bool ParticleSystem::AliveBelow(const GameObject& obj) {
  for (const GameObject* child : obj.children()) {
    if (!child->activeInHierarchy()) continue;
    for (const auto& c : child->components())
      if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get()); ps && ps->enabled() && (ps->playing_ || ps->alive_ > 0))
        return true;
    if (AliveBelow(*child)) return true;
  }
  return false;
}

void ParticleSystem::Spawn(int n) {
  if (n <= 0) return;
  const Vec2 origin = transform().position().xy();
  const float rot = transform().rotation();
  const int room = static_cast<int>(pool_.size()) - alive_;
  // Clamping to the free places keeps alive_ within the pool; the excess is dropped.
  n = std::min(n, room);
  for (int i = 0; i < n; ++i) {
    const float offset = coneDegrees >= 360 ? rng_.RangeFloat(0, 360) : rng_.RangeFloat(-0.5f * coneDegrees, 0.5f * coneDegrees);
    const float ang = (coneDirection + rot + offset) * kDeg2Rad;
    const float speed = startSpeed * rng_.RangeFloat(0.6f, 1.0f);
    P& p = pool_[static_cast<size_t>(alive_++)];
    p.pos = origin;
    p.vel = Vec2{std::cos(ang), std::sin(ang)} * speed;
    p.age = 0;
    p.life = startLifetime * rng_.RangeFloat(0.7f, 1.0f);
    p.size = startSize;
  }
}

void ParticleSystem::LateUpdate() {
  if (!playing_) return;
  const float dt = Time::deltaTime;

  for (int i = 0; i < alive_;) {
    P& p = pool_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.life) {
      // The last living particle fills the gap, and i stays put so that the moved one is also aged
      // this frame.
      p = pool_[static_cast<size_t>(--alive_)];
      continue;
    }
    p.vel.y -= gravity * dt;
    p.pos += p.vel * dt;
    ++i;
  }

  if (emitting_) {
    const float t0 = elapsed_, t1 = elapsed_ + dt;
    if (ratePerSecond > 0 && duration > 0) {
      // Only time inside duration counts: at rate 50 and duration 1, a step from 0.9 to 1.1 adds
      // 5. The fraction left after spawning carries over to later frames.
      emitAcc_ += ratePerSecond * std::max(0.0f, std::min(t1, duration) - t0);
      const int n = static_cast<int>(emitAcc_);
      emitAcc_ -= static_cast<float>(n);
      Spawn(n);
    }
    elapsed_ = t1;
    if (elapsed_ >= duration) {
      if (loop && duration > 0) {
        // Keeps the overshoot: 1.1 with duration 1 restarts at 0.1.
        elapsed_ = std::fmod(elapsed_, duration);
        Spawn(burstCount);
      } else {
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && alive_ == 0) playing_ = false;
}

void ParticleSystem::Emit(DrawList& out) const {
  for (int i = 0; i < alive_; ++i) {
    const P& p = pool_[static_cast<size_t>(i)];
    // Zero life counts as fully aged, avoiding a division by zero.
    const float t = p.life > 0 ? Clamp01(p.age / p.life) : 1;
    Color c = startColor;
    c.a *= 1 - t;
    // The radius shrinks to 60 % over the life while alpha falls to 0.
    out.Circle(space, layer, p.pos, 0.5f * p.size * (1 - 0.4f * t), c, Color::Clear(), 0, blend);
  }
}

}  // namespace eng
