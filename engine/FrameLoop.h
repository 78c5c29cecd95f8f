#pragma once
// The frame loop's timing: game logic on a fixed step under a display that shows frames at its own
// rate, and the pacing that keeps the loop to that rate.
//
// A displayed frame at real time `now` runs the logic steps that have come due by then and then
// draws once; at 60 frames a second that is one step a frame, at 30 two, at 144 one step on most
// frames and none on the others. The same input gives the same steps at any rate, so play does not
// depend on the display.
//
//   eng::LogicClock logic;
//   logic.Start(now);
//   for (;;) {
//     const int steps = logic.Begin(now);          // the steps due for the frame shown now
//     for (int i = 0; i < steps; ++i) {
//       input.Deliver(logic.StepEnd(i));            // the input that came before the step ends
//       scene.Frame(eng::LogicClock::kStep);
//     }
//     draw, present;
//     sleep until pacer.AfterPresent(now)           // presents that come back early wait
//   }
//
// Step k covers real time up to Start + (k - 1/2) steps and runs at the first displayed frame at or
// after that: so at a display rate near the step's own, frames fall halfway between step ends and
// the loop keeps to one step a frame however much the moment of each frame wavers.
#include <cstdint>

namespace eng {

class LogicClock {
 public:
  static constexpr float kStep = 1.0f / 60.0f;
  // At most this many steps for one displayed frame (1/15 s): after a longer gap (a stalled
  // machine, a dragged window) game time falls behind rather than racing to catch up.
  static constexpr int kMaxStepsPerFrame = 4;

  // `maxStepsPerFrame` 0: no limit (a script's frames may be a second long and still play every
  // step).
  explicit LogicClock(int maxStepsPerFrame = kMaxStepsPerFrame) : m_max(maxStepsPerFrame) {}

  // The first step runs at the first frame at or after `now`.
  void Start(double now) { StartFrom(now - kStep); }
  // Step k (1 first) takes the input up to origin + (k - 1/2) steps and runs at the first frame at
  // or after that.
  void StartFrom(double origin);
  // For the frame shown at real time `now`: how many steps are due (0 up to the limit). Those steps
  // count as run once the call returns. A frame before Start starts the clock at `now`.
  int Begin(double now);
  // The real time up to which the i-th step of this frame (0 first) takes its input.
  double StepEnd(int i) const;

  int64_t steps() const { return m_steps; }
  // Real time that passed while the loop could not keep up and was left out of game time.
  double dropped() const { return m_dropped; }

 private:
  int m_max;
  double m_origin = 0;  // real time the schedule counts from (moved on by dropped time)
  int64_t m_steps = 0;  // steps run before this frame's
  int64_t m_first = 0;  // index of this frame's first step
  double m_dropped = 0;
  bool m_started = false;
};

// Keeps the loop to the display's rate when presents come back sooner than a display interval
// (a renderer that says it waits for the display and does not, as under a virtual X server, or one
// that never waits). Presents that do wait for the display are left alone.
class FramePacer {
 public:
  // `interval`: seconds between the display's frames.
  explicit FramePacer(double interval = 1.0 / 60.0) : m_interval(interval) {}
  void SetInterval(double interval) { m_interval = interval; }
  double interval() const { return m_interval; }

  // Called when a present has come back at real time `now`; returns the real time to sleep until
  // before the next frame begins (`now` itself: no wait). The schedule keeps to whole intervals,
  // so sleeping a little too long does not slow the rate; a frame that took longer than an interval
  // starts the schedule again from its own end.
  double AfterPresent(double now);
  // Frames that waited so far.
  int64_t paced() const { return m_paced; }

 private:
  double m_interval;
  double m_mark = 0;  // when the last frame counts as shown
  bool m_started = false;
  int64_t m_paced = 0;
};

}  // namespace eng
