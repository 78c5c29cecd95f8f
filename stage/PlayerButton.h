#pragma once
// The play button on the HUD: passes presses and releases to the player line and, in the first two
// stages, shows a press hint over the avatar until the first press. A widget-kit button on the same
// object feeds its press event here by itself (unless something else took that event already).
#include <functional>

#include "engine/Object.h"

class Player;

class PlayerButton : public eng::Component {
 public:
  Player* KeyPlayer = nullptr;            // assigned by the stage session when the scene starts
  eng::GameObject* PressHelpBtn = nullptr;  // the press hint
  bool bShowPressMe = true;
  bool bFirstTime = true;

  void Show();
  // Places the hint over the player line on screen.
  void setPos();
  // The button's press event: true on press, false on release.
  void OnPress(bool isPressed);
  // A press or release that reaches the line (the player's, or a replay's).
  void Feed(bool isPressed);

  // Told of every press and release that reaches the line: the recorder of a run.
  std::function<void(bool isPressed)> onFed;
  // While set, the player's own presses do not reach the line (a replay plays); a press calls
  // this instead.
  std::function<void()> onPressWhileLocked;
  bool bLocked = false;

 protected:
  void Awake() override;
  void OnDisable() override;
};
