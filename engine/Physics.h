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
class ContactSystem;

class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void OnTriggerEnter(Collider& other) = 0;
};

class Collider : public Component {
 public:
  enum class Shape : uint8_t { Box, Sector, Circle };
  explicit Collider(Shape s) : shape_(s) {}
  ~Collider() override;
  Shape shape() const { return shape_; }
  // Exact-enough overlap test in world space (sectors are split into slices of at most 6 degrees).
  // Shapes are closed: touching counts. A box or sector without area touches nothing.
  bool Overlaps(const Collider& other) const;

  // Colliders with the same non-zero group never touch each other: the parts of one body, such as
  // the straw's segments, which overlap all the time. Colliders on the same object never touch.
  int group = 0;

  // The id the contact system gave it while it is registered (-1 otherwise); pair keys use it.
  int contactId() const { return contactId_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class ContactSystem;
  Shape shape_;
  int contactId_ = -1;
  ContactSystem* system_ = nullptr;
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

// Steps contacts once a frame. Constructing it installs it as the scene's contact hook and picks
// up the colliders already switched on; destroy it before its scene.
//
// Each step first finds every overlapping pair from this frame's transforms, then reports the pairs
// that began, in the order of their pair keys (ids of the two colliders, lower first): first to the
// listeners of the lower id's object with the other collider, then the other way round. A side
// switched off by an earlier report of the same step is not told any more.
class ContactSystem final : public FrameHook {
 public:
  explicit ContactSystem(Scene& scene);
  ~ContactSystem() override;
  ContactSystem(const ContactSystem&) = delete;
  ContactSystem& operator=(const ContactSystem&) = delete;
  void Step(Scene& scene) override;
  int ActiveContacts() const { return static_cast<int>(pairs_.size()); }
  // Whether the contact between the two is in progress.
  bool InContact(const Collider& a, const Collider& b) const;
  // Colliders register themselves when enabled; the system for a scene is found through this.
  static ContactSystem* For(const Scene& scene);
  // Registration is idempotent; ids are the smallest free ones, so a scene built the same way gets
  // the same ids (and the same report order).
  void Add(Collider* c);
  // Ends the collider's contacts at once and frees its id.
  void Remove(Collider* c);

 private:
  struct Cached;
  Scene& scene_;
  std::vector<Collider*> colliders_;  // by contact id; null where the id is free
  std::vector<Cached> shapes_;        // world shapes of this step, by contact id
  std::vector<uint64_t> pairs_;     // sorted pair keys of contacts in progress
  std::vector<uint64_t> current_;   // scratch
  std::vector<std::pair<Collider*, Collider*>> began_;
};

}  // namespace eng
