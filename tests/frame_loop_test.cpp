// The frame loop's timing and input: the logic runs 1/60 s steps whatever the display's rate (two a
// frame at 30, one at 60, one on some frames at 144 and 240), keeps to one step a frame at 60 when
// the moment of each frame wavers, and falls behind rather than racing after a stall; presents
// that come back early are paced to the display's interval and those that wait are left alone;
// input waits for the logic step it belongs to, and one step never sees a control change twice.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/InputQueue.h"

using eng::FramePacer;
using eng::Input;
using eng::InputQueue;
using eng::KeyCode;
using eng::LogicClock;

namespace {

constexpr double kStep = LogicClock::kStep;

// Steps run by each of `frames` frames shown `1 / rate` apart.
std::vector<int> StepsPerFrame(double rate, int frames) {
  LogicClock clock;
  clock.Start(0);
  std::vector<int> steps;
  for (int f = 0; f < frames; ++f) steps.push_back(clock.Begin(f / rate));
  return steps;
}

}  // namespace

TEST(LogicClock, RunsSixtyStepsASecondAtAnyDisplayRate) {
  struct Case {
    double rate;
    int least, most;  // steps a frame
  } cases[] = {{30, 2, 2}, {60, 1, 1}, {144, 0, 1}, {240, 0, 1}, {50, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const int frames = static_cast<int>(c.rate * 10);
    const std::vector<int> steps = StepsPerFrame(c.rate, frames);
    int total = 0;
    for (size_t f = 0; f < steps.size(); ++f) {
      total += steps[f];
      // The first frame runs the first step; later ones what has come due.
      if (f > 0) {
        EXPECT_GE(steps[f], c.least) << "frame " << f;
        EXPECT_LE(steps[f], c.most) << "frame " << f;
      }
    }
    // Ten seconds of frames, the last shown at 10 s less one frame: by then every step that takes
    // its input up to that moment has run (the first frame ran the first).
    const double shown = (frames - 1) / c.rate;
    EXPECT_NEAR(total, shown / kStep + 1, 0.5);
  }
  // At 240 frames a second exactly one frame in four runs a step.
  const std::vector<int> fast = StepsPerFrame(240, 240);
  for (size_t f = 4; f + 4 <= fast.size(); f += 4)
    EXPECT_EQ(fast[f] + fast[f + 1] + fast[f + 2] + fast[f + 3], 1) << "frames " << f << " to " << f + 3;
}

TEST(LogicClock, KeepsToOneStepAFrameAtSixtyWhenTheFramesWaver) {
  LogicClock clock;
  clock.Start(0);
  EXPECT_EQ(clock.Begin(0), 1);
  for (int f = 1; f < 600; ++f) {
    // Each frame up to 6 ms early or late.
    const double wobble = 0.006 * std::sin(f * 1.7);
    EXPECT_EQ(clock.Begin(f * kStep + wobble), 1) << "frame " << f;
  }
  EXPECT_EQ(clock.steps(), 600);
}

TEST(LogicClock, AfterAStallRunsAtMostFourStepsAndLeavesTheRestOut) {
  LogicClock clock;
  clock.Start(0);
  for (int f = 0; f < 10; ++f) clock.Begin(f * kStep);
  const int64_t before = clock.steps();
  // Half a second without a frame.
  const double now = 9 * kStep + 0.5;
  EXPECT_EQ(clock.Begin(now), LogicClock::kMaxStepsPerFrame);
  EXPECT_EQ(clock.steps(), before + LogicClock::kMaxStepsPerFrame);
  EXPECT_GT(clock.dropped(), 0.5 - 5 * kStep);
  // The steps of that frame take the input up to the frame, the last one within a step of it.
  EXPECT_LE(clock.StepEnd(LogicClock::kMaxStepsPerFrame - 1), now);
  EXPECT_GT(clock.StepEnd(LogicClock::kMaxStepsPerFrame - 1), now - kStep);
  // Then one step a frame again.
  EXPECT_EQ(clock.Begin(now + kStep), 1);
  // Without a limit every step runs: a script's frame of a whole second is 60 steps.
  LogicClock script(0);
  script.StartFrom(0);
  EXPECT_EQ(script.Begin(1.0), 60);
}

TEST(FramePacer, PresentsThatComeBackEarlyWaitForTheDisplaysInterval) {
  FramePacer pacer(kStep);
  // A software frame of 1.4 ms whose present does not wait: every frame sleeps to the next
  // whole interval, so the loop keeps to 60 a second even when each sleep overshoots a little.
  double now = 0;
  pacer.AfterPresent(now);
  for (int f = 1; f <= 600; ++f) {
    now += 0.0014;
    const double until = pacer.AfterPresent(now);
    ASSERT_GT(until, now) << "frame " << f;
    now = until + 0.0002;
  }
  EXPECT_NEAR(now, 600 * kStep, 0.001);
  EXPECT_EQ(pacer.paced(), 600);
}

TEST(FramePacer, PresentsThatWaitAndSlowFramesAreLeftAlone) {
  struct Case {
    const char* what;
    double frame;  // seconds from one present coming back to the next
  } cases[] = {{"a present that waits for the display", kStep},
               {"the display a little faster than it says", kStep * 0.95},
               {"a frame slower than an interval", 0.025}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer(kStep);
    double now = 0;
    for (int f = 0; f < 100; ++f, now += c.frame) EXPECT_EQ(pacer.AfterPresent(now), now) << "frame " << f;
    EXPECT_EQ(pacer.paced(), 0);
  }
  // After a slow frame the schedule starts from its end: no rush of short frames to catch up.
  FramePacer pacer(kStep);
  pacer.AfterPresent(0);
  EXPECT_EQ(pacer.AfterPresent(0.05), 0.05);
  EXPECT_DOUBLE_EQ(pacer.AfterPresent(0.0514), 0.05 + kStep);
}

// ---------------- the input queue ----------------

class InputQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // One logic step ending at `end`: its input, then what the step would see.
  void Step(double end) {
    Input::BeginFrame();
    queue.Deliver(end);
  }
  InputQueue queue;
};

TEST_F(InputQueueTest, AnEventWaitsForTheStepItCameBefore) {
  // Pressed at 0.03 s: not yet in the step that ends at 0.025, in the one ending at 0.042.
  queue.KeyDown(KeyCode::Space, 0.03);
  Step(0.025);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_EQ(queue.size(), 1);
  // Frames without a step in between (a fast display) lose nothing.
  Step(0.042);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(queue.empty());
  Step(0.058);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputQueueTest, OneStepNeverSeesAControlChangeTwice) {
  struct Case {
    const char* what;
    void (*push)(InputQueue&);
    bool (*held)();
    bool (*wentDown)();
    bool (*wentUp)();
  } cases[] = {
      {"a tap of the Space key",
       [](InputQueue& q) {
         q.KeyDown(KeyCode::Space, 0.010);
         q.KeyUp(KeyCode::Space, 0.012);
       },
       [] { return Input::GetKey(KeyCode::Space); }, [] { return Input::GetKeyDown(KeyCode::Space); },
       [] { return Input::GetKeyUp(KeyCode::Space); }},
      {"a tap of a finger",
       [](InputQueue& q) {
         q.PointerDown({360, 900}, 0.010);
         q.PointerMove({362, 902}, 0.011);
         q.PointerUp({362, 902}, 0.012);
       },
       [] { return Input::GetPointer(); }, [] { return Input::GetPointerDown(); },
       [] { return Input::GetPointerUp(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input::Reset();
    queue.Clear();
    c.push(queue);
    // Down (and the move) in the first step, up in the next: the tap holds for one step.
    Step(0.025);
    EXPECT_TRUE(c.held());
    EXPECT_TRUE(c.wentDown());
    EXPECT_FALSE(c.wentUp());
    Step(0.042);
    EXPECT_FALSE(c.held());
    EXPECT_TRUE(c.wentUp());
    EXPECT_TRUE(queue.empty());
  }
  // A quick release and press again: the line is let go for one step.
  Input::Reset();
  queue.KeyDown(KeyCode::Enter, 0.001);
  Step(0.008);
  queue.KeyUp(KeyCode::Enter, 0.010);
  queue.KeyDown(KeyCode::Enter, 0.011);
  Step(0.025);
  EXPECT_FALSE(Input::GetKey(KeyCode::Enter));
  Step(0.042);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Enter));
  // Different controls may change in the same step; the key repeat is no change at all.
  Input::Reset();
  queue.KeyDown(KeyCode::Space, 0.001);
  queue.KeyDown(KeyCode::Space, 0.002);
  queue.KeyDown(KeyCode::Back, 0.003);
  queue.PointerDown({10, 10}, 0.004);
  Step(0.008);
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Back));
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_TRUE(queue.empty());
}

TEST_F(InputQueueTest, ReleasingAllLetsGoOfWhatIsHeldOrStillOnItsWay) {
  queue.KeyDown(KeyCode::Space, 0.001);
  queue.PointerDown({100, 200}, 0.002);
  Step(0.008);
  queue.KeyDown(KeyCode::Enter, 0.010);
  queue.PointerMove({120, 220}, 0.011);
  queue.ReleaseAll(0.012);
  queue.DeliverAll();
  for (KeyCode k : {KeyCode::Space, KeyCode::Enter, KeyCode::Back}) EXPECT_FALSE(Input::GetKey(k));
  EXPECT_FALSE(Input::GetPointer());
  EXPECT_EQ(Input::PointerPosition(), (eng::Vec2{120, 220}));
}

TEST_F(InputQueueTest, AFullQueueHandsItsOldestEventsOverAtOnce) {
  // Moves right after moves take one place; the rest fill the queue.
  for (int i = 0; i < 10; ++i) queue.PointerMove({static_cast<float>(i), 0}, 0.001 * i);
  EXPECT_EQ(queue.size(), 1);
  queue.Clear();
  for (int i = 0; i < InputQueue::kCapacity + 2; ++i)
    i % 2 ? queue.KeyUp(KeyCode::Space, 1.0) : queue.KeyDown(KeyCode::Space, 1.0);
  EXPECT_EQ(queue.size(), InputQueue::kCapacity);
  // The two that did not fit went to the input state at once: a press and a release.
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
}
