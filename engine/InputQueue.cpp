/*
 * Events join at the back through Push and leave from the front into the shared Input state, in
 * arrival order. Deliver stops where SecondChange finds, from Input's held state and edges, that a
 * control already changed. Input::BeginFrame must clear those edges between steps, or the waiting
 * event stays blocked.
 */
#include "engine/InputQueue.h"

#include <algorithm>

namespace eng {

void InputQueue::Push(const QueuedInput& e) {
  if (e.type != QueuedInput::Type::KeyDown && e.type != QueuedInput::Type::KeyUp) {
    m_lastPointer = e.position;
    m_havePointer = true;
  }
  if (e.type == QueuedInput::Type::PointerMove && m_count > 0 &&
      m_events[m_count - 1].type == QueuedInput::Type::PointerMove) {
    // The merged move takes the later time, so it may come due a step later.
    m_events[m_count - 1] = e;
    return;
  }
  if (m_count == kCapacity) {
    // Skips the SecondChange check, since a slot must be free before the append.
    Apply(m_events[0]);
    DropFront(1);
  }
  m_events[m_count++] = e;
}

void InputQueue::ReleaseAll(double time) {
  for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) KeyUp(static_cast<KeyCode>(k), time);
  PointerUp(m_havePointer ? m_lastPointer : Input::PointerPosition(), time);
}

void InputQueue::Apply(const QueuedInput& e) {
  switch (e.type) {
    case QueuedInput::Type::KeyDown: Input::KeyDown(e.key); break;
    case QueuedInput::Type::KeyUp: Input::KeyUp(e.key); break;
    case QueuedInput::Type::PointerDown: Input::PointerDown(e.position); break;
    case QueuedInput::Type::PointerMove: Input::PointerMove(e.position); break;
    case QueuedInput::Type::PointerUp: Input::PointerUp(e.position); break;
  }
}

bool InputQueue::SecondChange(const QueuedInput& e) const {
  switch (e.type) {
    // A down for a key already held is a repeat, so it does not block.
    case QueuedInput::Type::KeyDown:
      return !Input::GetKey(e.key) && Input::GetKeyUp(e.key);
    case QueuedInput::Type::KeyUp:
      return Input::GetKey(e.key) && Input::GetKeyDown(e.key);
    case QueuedInput::Type::PointerDown:
      return !Input::GetPointer() && Input::GetPointerUp();
    case QueuedInput::Type::PointerUp:
      return Input::GetPointer() && Input::GetPointerDown();
    case QueuedInput::Type::PointerMove: return false;
  }
  return false;
}

void InputQueue::Deliver(double stepEnd) {
  // Pressed at 0.001 and released at 0.005, step ending 0.016: the down is applied, n stops at 1,
  // the up waits.
  int n = 0;
  while (n < m_count && m_events[n].time <= stepEnd && !SecondChange(m_events[n])) Apply(m_events[n++]);
  DropFront(n);
}

void InputQueue::DeliverAll() {
  for (int i = 0; i < m_count; ++i) Apply(m_events[i]);
  m_count = 0;
}

void InputQueue::DropFront(int n) {
  if (n <= 0) return;
  std::copy(m_events + n, m_events + m_count, m_events);
  m_count -= n;
}

}  // namespace eng
