/*
 * Keeps the input state in file-level variables without locking; the feeding calls write them and
 * the getters read them. A feed changes the held flag together with its edge, and pointer calls
 * also queue an event.
 */
#include "engine/Input.h"

namespace eng {
namespace {
// After a press and a release within one frame, down and up are both true while held is false.
struct KeyState {
  bool held = false;
  bool down = false;
  bool up = false;
};
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
KeyState keys_[kKeys]{};
KeyState pointer_{};
Vec2 pointerPos_{};
PointerEvent events_[Input::kMaxPointerEvents]{};
int eventCount_ = 0;

void Queue(PointerEvent::Type type, Vec2 position) {
  // Only neighbouring moves merge, so Move, Move, Down, Move is kept as Move, Down, Move. This
  // comes before the capacity check, so a move at the end of a full queue still follows the
  // pointer.
  if (type == PointerEvent::Type::Move && eventCount_ > 0 && events_[eventCount_ - 1].type == PointerEvent::Type::Move) {
    events_[eventCount_ - 1].position = position;
    return;
  }
  if (eventCount_ >= Input::kMaxPointerEvents) return;
  events_[eventCount_++] = PointerEvent{type, position};
}

size_t Index(KeyCode key) { return static_cast<size_t>(key); }
// A negative value becomes a huge size_t, so one comparison covers both ends of the range.
bool Valid(KeyCode key) { return static_cast<size_t>(key) < static_cast<size_t>(KeyCode::Count); }
}  // namespace

void Input::BeginFrame() {
  for (auto& k : keys_) k.down = k.up = false;
  pointer_.down = pointer_.up = false;
  eventCount_ = 0;
}

void Input::Reset() {
  for (auto& k : keys_) k = KeyState{};
  pointer_ = KeyState{};
  pointerPos_ = {};
  eventCount_ = 0;
}

void Input::KeyDown(KeyCode key) {
  if (!Valid(key)) return;
  KeyState& k = keys_[Index(key)];
  if (k.held) return;
  k.held = true;
  k.down = true;
}

void Input::KeyUp(KeyCode key) {
  if (!Valid(key)) return;
  KeyState& k = keys_[Index(key)];
  if (!k.held) return;
  k.held = false;
  k.up = true;
}

void Input::PointerDown(Vec2 position) {
  pointerPos_ = position;
  if (pointer_.held) return;
  pointer_.held = true;
  pointer_.down = true;
  Queue(PointerEvent::Type::Down, position);
}

void Input::PointerMove(Vec2 position) {
  pointerPos_ = position;
  Queue(PointerEvent::Type::Move, position);
}

void Input::PointerUp(Vec2 position) {
  pointerPos_ = position;
  if (!pointer_.held) return;
  pointer_.held = false;
  pointer_.up = true;
  Queue(PointerEvent::Type::Up, position);
}

bool Input::GetKeyDown(KeyCode key) { return Valid(key) && keys_[Index(key)].down; }
bool Input::GetKeyUp(KeyCode key) { return Valid(key) && keys_[Index(key)].up; }
bool Input::GetKey(KeyCode key) { return Valid(key) && keys_[Index(key)].held; }
bool Input::GetPointerDown() { return pointer_.down; }
bool Input::GetPointerUp() { return pointer_.up; }
bool Input::GetPointer() { return pointer_.held; }
Vec2 Input::PointerPosition() { return pointerPos_; }
int Input::PointerEventCount() { return eventCount_; }
const PointerEvent& Input::GetPointerEvent(int index) {
  // An index out of range gets this shared default event, so the returned reference is valid for
  // any index.
  static const PointerEvent none{};
  return index >= 0 && index < eventCount_ ? events_[index] : none;
}

}  // namespace eng
