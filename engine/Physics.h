#pragma once
// Trigger contacts in the play plane. Shapes: oriented boxes (straw segments), annular sectors
// (enemy arcs, following their start angle, span and rotation) and circles (pickups). A contact is
// reported once, when it begins, to every component of both objects that implements
// TriggerListener. A collider switched on while it already overlaps another reports a new contact;
// a contact ends when either side is switched off or they separate.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

class Collider;

class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void OnTriggerEnter(Collider& other) = 0;
};

class Collider : public Component {
 public:
  enum class Shape : uint8_t { Box, Sector, Circle };
  explicit Collider(Shape s) : shape_(s) {}
  Shape shape() const { return shape_; }
  // Exact-enough overlap test in world space (sectors are split into slices of at most 6 degrees).
  bool Overlaps(const Collider& other) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Shape shape_;
};

// A box centred at `center` (local) with `size` (local units), scaled and rotated by the object's
// world transform.
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  Vec2 center{};
  Vec2 size{1, 1};
};

// An annulus sector around the object's origin: radii in local units, the sector from `startAngle`
// counter-clockwise over `angleSpan` degrees, turned by the object's world rotation.
class SectorCollider : public Collider {
 public:
  SectorCollider() : Collider(Shape::Sector) {}
  float innerRadius = 0.5f, outerRadius = 1;
  float startAngle = 0, angleSpan = 360;
};

class CircleCollider : public Collider {
 public:
  CircleCollider() : Collider(Shape::Circle) {}
  Vec2 center{};
  float radius = 0.5f;
};

// Steps contacts once a frame (installed as the scene's contact hook).
class ContactSystem final : public FrameHook {
 public:
  explicit ContactSystem(Scene& scene);
  ~ContactSystem() override;
  void Step(Scene& scene) override;
  int ActiveContacts() const { return static_cast<int>(pairs_.size()); }
  // Colliders register themselves when enabled; the system for a scene is found through this.
  static ContactSystem* For(const Scene& scene);
  void Add(Collider* c);
  void Remove(Collider* c);

 private:
  Scene& scene_;
  std::vector<Collider*> colliders_;
  std::vector<uint64_t> pairs_;     // sorted pair keys of contacts in progress
  std::vector<uint64_t> current_;   // scratch
  std::vector<std::pair<Collider*, Collider*>> began_;
};

}  // namespace eng
