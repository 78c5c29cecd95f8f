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
  // Called once at the top of a frame with the real step.
  static void Advance(float unscaledStep) {
    unscaledDeltaTime = unscaledStep;
    deltaTime = unscaledStep * timeScale;
    time += deltaTime;
    unscaledTime += unscaledStep;
    ++frameCount;
  }
};

}  // namespace eng
