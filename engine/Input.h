#pragma once
// Per-frame input state. Platform back ends (and the scenario runner) feed key and pointer events;
// game code reads them during the frame. The loop calls BeginFrame() before feeding a frame's
// events, which clears the "went down / went up this frame" edges but keeps what is held.
//
// A key that is already held does not go down again (the system's key repeat is ignored), so
// holding a key gives exactly one down edge.
//
// Besides the held state and the edges, the frame's pointer events are kept in the order they came
// (positions in virtual screen pixels, y down), so that a press and a release within one frame
// still reach the widgets as two events at their own positions. The queue has a fixed capacity; a
// move right after a move replaces it, and when the queue is full further events only change the
// state above.
#include <cstdint>

#include "engine/Math.h"

namespace eng {

enum class KeyCode {
  Back,   // the device's back key; Escape on the desktop
  Space,  // play keys; outside play they press the highlighted button
  Enter,
  Up,  // the arrow keys, Tab and Shift move the keyboard's highlight between buttons
  Down,
  Left,
  Right,
  Tab,
  Shift,
  Pause,  // pauses play: P on the desktop, and the window losing its focus or being minimised
  Count
};

struct PointerEvent {
  enum class Type : uint8_t { Down, Move, Up };
  Type type = Type::Move;
  Vec2 position{};
};

class Input {
 public:
  static constexpr int kMaxPointerEvents = 64;

  static void BeginFrame();
  // Forgets everything (tests, focus loss).
  static void Reset();

  // Fed by the back ends.
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  static void PointerDown(Vec2 position);
  static void PointerMove(Vec2 position);
  static void PointerUp(Vec2 position);

  // Read by game code.
  static bool GetKeyDown(KeyCode key);  // went down in this frame
  static bool GetKeyUp(KeyCode key);    // went up in this frame
  static bool GetKey(KeyCode key);      // is held
  static bool GetPointerDown();
  static bool GetPointerUp();
  static bool GetPointer();
  // Last known pointer position in screen units.
  static Vec2 PointerPosition();
  // This frame's pointer events, oldest first. A down while held and an up while not held are
  // ignored, as for the state.
  static int PointerEventCount();
  static const PointerEvent& GetPointerEvent(int index);
};

}  // namespace eng
