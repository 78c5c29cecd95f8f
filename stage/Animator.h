#pragma once
// A stand-in for an animation player. The engine has no animation clips, so this only keeps the
// switch (the component's enabled flag) and the state last asked for; the avatar drawing reads it
// and animates the avatar itself while the animator is enabled.
#include <string>
#include <string_view>

#include "engine/Object.h"

class Animator : public eng::Component {
 public:
  // Starts `stateName` from its beginning.
  void Play(std::string_view stateName) {
    m_State.assign(stateName);
    ++m_PlayCount;
  }
  // The state last played ("" before the first Play).
  const std::string& State() const { return m_State; }
  // Number of Play calls so far; a drawing sees a restart when it changes.
  int PlayCount() const { return m_PlayCount; }

 private:
  std::string m_State;  // short state names fit the string's own buffer, so Play does not allocate
  int m_PlayCount = 0;
};
