#pragma once
// Input events waiting for the logic step they belong to. A platform pushes each event with the
// real time it arrived; before each logic step the loop delivers to eng::Input the events that came
// before the step's end. An event is never lost for arriving while no step runs (a fast display
// shows frames without one): it waits for the next step.
//
// One step never sees a control go down and up (or up and down again): the second change and
// everything after it waits for the next step. So a tap shorter than a step still holds the play
// button for one step, and a quick release and press again still lets the line go for one.
//
// The queue has a fixed capacity (no allocation while playing); a move right after a move replaces
// it, and when the queue is full its oldest event goes to eng::Input at once.
#include <cstdint>

#include "engine/Input.h"

namespace eng {

struct QueuedInput {
  enum class Type : uint8_t { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp };
  Type type = Type::PointerMove;
  KeyCode key = KeyCode::Back;  // key events
  Vec2 position{};              // pointer events
  double time = 0;              // real time it arrived
};

class InputQueue {
 public:
  static constexpr int kCapacity = 128;

  void KeyDown(KeyCode key, double time) { Push({QueuedInput::Type::KeyDown, key, {}, time}); }
  void KeyUp(KeyCode key, double time) { Push({QueuedInput::Type::KeyUp, key, {}, time}); }
  void PointerDown(Vec2 position, double time) { Push({QueuedInput::Type::PointerDown, KeyCode::Back, position, time}); }
  void PointerMove(Vec2 position, double time) { Push({QueuedInput::Type::PointerMove, KeyCode::Back, position, time}); }
  void PointerUp(Vec2 position, double time) { Push({QueuedInput::Type::PointerUp, KeyCode::Back, position, time}); }
  // Lets go of every key and of the pointer (at its last position), after what is queued.
  void ReleaseAll(double time);
  void Push(const QueuedInput& event);

  // For one logic step, after eng::Input::BeginFrame: the events that arrived at or before
  // `stepEnd`, up to the first that would give a control its second change in this step.
  void Deliver(double stepEnd);
  // Everything queued, at once and in order (a caller that feeds one frame of events directly).
  void DeliverAll();
  void Clear() { m_count = 0; }

  int size() const { return m_count; }
  bool empty() const { return m_count == 0; }

 private:
  void Apply(const QueuedInput& e);
  bool SecondChange(const QueuedInput& e) const;
  void DropFront(int n);

  QueuedInput m_events[kCapacity];
  int m_count = 0;
  Vec2 m_lastPointer{};
  bool m_havePointer = false;
};

}  // namespace eng
