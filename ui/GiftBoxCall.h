#pragma once
// The gift box calls for attention while it waits to be tapped: a little hop every so often,
// squashing as it lands. Only the look moves: the box comes, stays and leaves on its own timers,
// and the hop stops (the box back where it stands) once it is tapped or gone.
#include "engine/Math.h"
#include "engine/Object.h"

class RandomGiftBox;

class GiftBoxCall : public eng::Component {
 public:
  static constexpr float Period = 1.3f;    // seconds from one hop to the next
  static constexpr float HopSeconds = 0.45f;
  static constexpr float HopPixels = 12.0f;

  RandomGiftBox* Box = nullptr;     // scene-set: whose box
  eng::Transform* Target = nullptr; // scene-set: the box picture's transform, which hops

  bool calling() const { return m_t >= 0; }
  float lift() const { return m_lift; }  // pixels above where the box stands

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Rest();
  eng::Vec3 m_restPos{};
  eng::Vec3 m_restScale{1, 1, 1};
  float m_t = -1;  // seconds since it began to call; below 0 at rest
  float m_lift = 0;
};
