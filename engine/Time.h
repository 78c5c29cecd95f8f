#pragma once
// Frame time. `deltaTime` is the scaled step of the current frame, `unscaledDeltaTime` the real one,
// `time` the scaled game time since start. The frame loop sets them; game code only reads.
#include <cstdint>

namespace eng {

struct Time {
  static inline float deltaTime = 0;
  static inline float unscaledDeltaTime = 0;
  static inline double time = 0;
  static inline double unscaledTime = 0;
  static inline float timeScale = 1;
  static inline int64_t frameCount = 0;

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    time = unscaledTime = 0;
    timeScale = 1;
    frameCount = 0;
  }
  // Called once at the top of a frame with the real step. A step that is negative or not a number
  // counts as 0, and so does a negative time scale: game time never runs backwards.
  static void Advance(float unscaledStep) {
    if (!(unscaledStep > 0)) unscaledStep = 0;
    unscaledDeltaTime = unscaledStep;
    deltaTime = timeScale > 0 ? unscaledStep * timeScale : 0.0f;
    time += deltaTime;
    unscaledTime += unscaledStep;
    ++frameCount;
  }
};

}  // namespace eng
