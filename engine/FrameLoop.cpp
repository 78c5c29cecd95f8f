#include "engine/FrameLoop.h"

#include <cmath>

namespace eng {

namespace {
constexpr double kStepSeconds = LogicClock::kStep;
}

void LogicClock::StartFrom(double origin) {
  m_origin = origin;
  m_steps = m_first = 0;
  m_dropped = 0;
  m_started = true;
}

double LogicClock::StepEnd(int i) const {
  return m_origin + (static_cast<double>(m_first + i) + 0.5) * kStepSeconds;
}

int LogicClock::Begin(double now) {
  if (!m_started) Start(now);
  m_first = m_steps;
  int due = 0;
  if (m_max <= 0) {
    while (StepEnd(due) <= now) ++due;
  } else {
    while (due <= m_max && StepEnd(due) <= now) ++due;
    if (due > m_max) {
      // Leave out of game time what lies beyond the last step this frame may run.
      const double behind = now - StepEnd(m_max - 1);
      const double skip = std::floor(behind / kStepSeconds) * kStepSeconds;
      m_origin += skip;
      m_dropped += skip;
      due = m_max;
    }
  }
  m_steps += due;
  return due;
}

double FramePacer::AfterPresent(double now) {
  // A present that came back this much before a whole interval has passed did not wait for the
  // display; one that came back later did (or the frame was slow), whatever the renderer claims.
  const double slack = m_interval / 8;
  if (m_started && now - m_mark < m_interval - slack) {
    m_mark += m_interval;
    ++m_paced;
    return m_mark;
  }
  m_started = true;
  m_mark = now;
  return now;
}

}  // namespace eng
