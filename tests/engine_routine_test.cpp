// Routines (coroutines owned by a component) and delayed calls.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "tests/engine_probe.h"

using engtest::Probe;
using Lines = std::vector<std::string>;

namespace {

// Counts live coroutine frames: a routine that holds one is gone once the count drops.
struct FrameGuard {
  // Borrowed, not owned: the counter must outlive the coroutine frame, because the destructor
  // writes through this pointer when the frame is destroyed.
  int* live;
  explicit FrameGuard(int* l) : live(l) { ++*live; }
  ~FrameGuard() { --*live; }
  // A copy would take one off the count without having added one.
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;
};

// A probe whose member coroutines use the component itself as their state, so a test starts one,
// steps the scene and reads the counters to learn how far it got and whether its frame still
// exists.
class Runner : public Probe {
 public:
  using Probe::Probe;
  int live = 0;
  // -1 means not resumed yet. 0 is a real answer: a wait that already holds carries on before
  // frame 1.
  int64_t resumedAt = -1;
  int ticks = 0;
  // Called from inside the coroutine body, so whatever it does to the object happens while that
  // routine is still on the stack.
  std::function<void(Runner&)> afterWait;

  // Awaits one thing, then notes the frame it came back in.
  template <class Awaitable>
  eng::Routine WaitOnce(Awaitable a) {
    // A routine's body does not begin until it is first resumed, so the count rises then and not
    // when the coroutine is called. As a local, the guard goes with the frame, whether the body
    // finishes or is dropped at a wait.
    FrameGuard g(&live);
    co_await std::move(a);
    resumedAt = eng::Time::frameCount;
    if (afterWait) afterWait(*this);
  }
  // Ticks once per frame for ever.
  eng::Routine Ticker() {
    FrameGuard g(&live);
    while (true) {
      co_await eng::NextFrame();
      ++ticks;
      if (afterWait) afterWait(*this);
    }
  }
  // Runs `fn` in its first run, before any wait.
  eng::Routine FirstRun(std::function<void(Runner&)> fn) {
    // `fn` is a by-value parameter, so the coroutine frame holds its own copy and the caller's may
    // go.
    FrameGuard g(&live);
    fn(*this);
    co_await eng::NextFrame();
    // Reached only if the routine was kept after `fn` ran, which makes a non-zero count the sign
    // of a routine that outlived its stop.
    ++ticks;
  }
  // Throws after a wait, so the exception comes out while a scene frame resumes the routine and
  // not inside StartRoutine.
  eng::Routine Throws() {
    FrameGuard g(&live);
    co_await eng::NextFrame();
    throw std::runtime_error("boom");
  }
  void Fire() { Note("fired"); }
  void Other() { Note("other"); }
};

class Routines : public engtest::EngineTest {
 protected:
  // The scene destroys the runner with its object. Tests that destroy the object therefore carry
  // results out through onDestroy or the journal instead of reading the returned pointer.
  Runner* Make(eng::Scene& s, const char* name = "r", eng::GameObject* parent = nullptr) {
    return s.CreateObject(name, parent)->AddComponent<Runner>(&journal, name);
  }
};

struct WaitCase {
  const char* name;
  float timeScale;
  // Only builds the routine on the given runner; the test passes the result to StartRoutine.
  std::function<eng::Routine(Runner&)> start;
  int64_t expectedFrame;  // -1: never within 20 frames
};

// The expected frames follow from the step: 1.0 game second at 0.25 a frame is 4 frames, and at
// half speed a frame adds 0.125, so 8. Real seconds ignore the scale: 0.5 / 0.25 is 2 even at
// double speed. Zero seconds still waits for frame 1, while a condition that already holds, or an
// empty one, does not suspend at all and gives frame 0.
TEST_F(Routines, EachWaitResumesOnTheRightFrame) {
  // Frames are 0.25 s of real time; the routine starts between frames, before frame 1.
  const WaitCase cases[] = {
      {"next frame", 1, [](Runner& r) { return r.WaitOnce(eng::NextFrame()); }, 1},
      {"game seconds", 1, [](Runner& r) { return r.WaitOnce(eng::WaitSeconds(1.0)); }, 4},
      {"game seconds at half speed", 0.5f, [](Runner& r) { return r.WaitOnce(eng::WaitSeconds(1.0)); }, 8},
      {"game seconds with time stopped", 0, [](Runner& r) { return r.WaitOnce(eng::WaitSeconds(0.5)); }, -1},
      {"zero game seconds", 1, [](Runner& r) { return r.WaitOnce(eng::WaitSeconds(0)); }, 1},
      {"real seconds with time stopped", 0, [](Runner& r) { return r.WaitOnce(eng::WaitRealSeconds(1.0)); }, 4},
      {"real seconds at double speed", 2, [](Runner& r) { return r.WaitOnce(eng::WaitRealSeconds(0.5)); }, 2},
      {"until a condition", 1,
       [](Runner& r) { return r.WaitOnce(eng::WaitUntil([] { return eng::Time::frameCount >= 3; })); }, 3},
      {"until a condition that already holds", 1, [](Runner& r) { return r.WaitOnce(eng::WaitUntil([] { return true; })); },
       0},
      {"until an empty condition", 1, [](Runner& r) { return r.WaitOnce(eng::WaitUntil(nullptr)); }, 0},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Time is shared between scenes, so the frame count has to begin again at 0 for the expected
    // numbers to hold in later cases.
    eng::Time::Reset();
    eng::Time::timeScale = c.timeScale;
    eng::Scene scene;
    Runner* r = Make(scene);
    r->StartRoutine(c.start(*r));
    // Stops at the first resume; a case that expects -1 goes through all 20 frames.
    for (int f = 0; f < 20 && r->resumedAt < 0; ++f) scene.Frame(0.25f);
    EXPECT_EQ(r->resumedAt, c.expectedFrame);
    if (c.expectedFrame >= 0) {
      EXPECT_EQ(r->RunningRoutines(), 0);
      EXPECT_EQ(r->live, 0);  // the finished coroutine is freed
    } else {
      EXPECT_EQ(r->RunningRoutines(), 1);
    }
  }
}

// The routine is started from frame 1's Update and waits for the next frame. It must come back in
// frame 2, even though routines may be resumed later in frame 1 than the Update that started it.
TEST_F(Routines, RunAtOnceUpToTheFirstWaitAndStartedInAFrameResumeNextFrame) {
  eng::Scene scene;
  Runner* r = Make(scene);
  r->onUpdate = [](Probe& p) {
    auto& self = static_cast<Runner&>(p);
    self.StartRoutine(self.WaitOnce(eng::NextFrame()));
    // Cleared so that frame 2's Update does not start a second routine.
    self.onUpdate = nullptr;
  };
  scene.Frame(0.25f);
  EXPECT_EQ(r->live, 1);       // suspended, not resumed in the frame it was started
  EXPECT_EQ(r->resumedAt, -1);
  scene.Frame(0.25f);
  EXPECT_EQ(r->resumedAt, 2);
}

struct StopCase {
  const char* name;
  std::function<void(eng::Scene&, eng::GameObject* parent, Runner&)> stop;
  bool stops;
  // When true, the runner may be gone after `stop`, so the test must not read it again.
  bool destroys;
};

TEST_F(Routines, StopWhenTheirObjectIsSwitchedOffOrDestroyedButNotWhenTheComponentIsDisabled) {
  const StopCase cases[] = {
      {"object switched off", [](eng::Scene&, eng::GameObject*, Runner& r) { r.gameObject().SetActive(false); }, true,
       false},
      {"parent switched off", [](eng::Scene&, eng::GameObject* p, Runner&) { p->SetActive(false); }, true, false},
      {"object destroyed", [](eng::Scene& s, eng::GameObject*, Runner& r) { s.Destroy(&r.gameObject()); }, true, true},
      {"parent destroyed", [](eng::Scene& s, eng::GameObject* p, Runner&) { s.Destroy(p); }, true, true},
      {"StopAllRoutines", [](eng::Scene&, eng::GameObject*, Runner& r) { r.StopAllRoutines(); }, true, false},
      {"component disabled", [](eng::Scene&, eng::GameObject*, Runner& r) { r.SetEnabled(false); }, false, false},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Scene scene;
    eng::GameObject* parent = scene.CreateObject("parent");
    Runner* r = Make(scene, "r", parent);
    int live = 0;
    int* liveOut = &live;
    // Copies the frame count out at the moment of OnDestroy, since the runner cannot be asked
    // afterwards.
    r->onDestroy = [liveOut](Probe& p) { *liveOut = static_cast<Runner&>(p).live; };
    r->StartRoutine(r->Ticker());
    Frames(scene, 2);
    ASSERT_EQ(r->ticks, 2);
    c.stop(scene, parent, *r);
    // Disabling the component leaves the routine running: two more frames bring the ticks from 2
    // to 4.
    if (!c.stops) {
      Frames(scene, 2);
      EXPECT_EQ(r->ticks, 4);
      EXPECT_EQ(r->RunningRoutines(), 1);
      continue;
    }
    // Leaves before the checks below, which read the runner.
    if (c.destroys) {
      EXPECT_EQ(live, 0);  // its coroutine frame was gone by OnDestroy
      Frames(scene, 2);    // and nothing resumes it
      continue;
    }
    EXPECT_EQ(r->live, 0);
    EXPECT_EQ(r->RunningRoutines(), 0);
    // Switching back on does not bring it back.
    parent->SetActive(true);
    // Either the parent or the object itself may have been switched off, so both are switched on;
    // otherwise an inactive object could hide a routine that had survived.
    r->gameObject().SetActive(true);
    Frames(scene, 2);
    EXPECT_EQ(r->ticks, 2);
  }
}

// A running coroutine cannot be freed under its own feet. The switch-off happens inside afterWait,
// the note after it is still written, and the Ticker loops round to its next wait, where it is
// dropped within the same frame.
TEST_F(Routines, ARoutineThatSwitchesItsOwnObjectOffRunsToItsNextWaitThenEnds) {
  eng::Scene scene;
  Runner* r = Make(scene);
  r->afterWait = [](Runner& self) {
    self.gameObject().SetActive(false);  // an effect that switches itself off when done
    self.Note("after switch-off");
  };
  r->StartRoutine(r->Ticker());
  scene.Frame(0.25f);
  EXPECT_EQ(r->ticks, 1);
  EXPECT_EQ(journal.Count("r.after switch-off"), 1);
  EXPECT_EQ(r->live, 0);
  EXPECT_EQ(r->RunningRoutines(), 0);
  r->gameObject().SetActive(true);
  Frames(scene, 2);
  EXPECT_EQ(r->ticks, 1);
}

TEST_F(Routines, ARoutineThatStopsOrDestroysItselfIsSafe) {
  const std::function<void(eng::Scene&, Runner&)> actions[] = {
      [](eng::Scene&, Runner& r) { r.StopAllRoutines(); },
      [](eng::Scene& s, Runner& r) { s.DestroyImmediate(&r.gameObject()); },
      [](eng::Scene& s, Runner& r) { s.Destroy(&r.gameObject()); },
  };
  for (size_t i = 0; i < std::size(actions); ++i) {
    SCOPED_TRACE(i);
    eng::Scene scene;
    Runner* r = Make(scene);
    eng::Scene* sp = &scene;
    auto action = actions[i];
    // Holds a scene pointer and a copy of the action, because the routine calls this later, from
    // inside a frame.
    r->afterWait = [sp, action](Runner& self) {
      auto act = action;  // clearing afterWait frees this lambda
      eng::Scene* scn = sp;
      self.afterWait = nullptr;
      act(*scn, self);
    };
    // -1 tells an OnDestroy that has not run from a count of 0 or 1.
    int live = -1;
    int* liveOut = &live;
    r->onDestroy = [liveOut](Probe& p) { *liveOut = static_cast<Runner&>(p).live; };
    r->StartRoutine(r->Ticker());
    Frames(scene, 3);
    // Only StopAllRoutines leaves the runner alive to be read; the other two actions are judged by
    // the scene's objects and the copied-out count.
    if (i == 0) {
      EXPECT_EQ(r->ticks, 1);
      EXPECT_EQ(r->live, 0);
    } else {
      EXPECT_TRUE(scene.objects().empty());
      // At once: OnDestroy ran while the routine was still on the stack, so its frame went after.
      // Deferred: the routine had suspended again and went before OnDestroy.
      EXPECT_EQ(live, i == 1 ? 1 : 0);
    }
  }
}

// The stop comes while StartRoutine is still executing the first run. The body goes on to its
// wait, and StartRoutine must then drop the routine instead of adding it to the running ones.
TEST_F(Routines, ARoutineStoppedDuringItsFirstRunIsNotKept) {
  const std::function<void(Runner&)> stops[] = {
      [](Runner& r) { r.gameObject().SetActive(false); },
      [](Runner& r) { r.StopAllRoutines(); },
  };
  for (size_t i = 0; i < std::size(stops); ++i) {
    SCOPED_TRACE(i);
    eng::Scene scene;
    Runner* r = Make(scene);
    r->StartRoutine(r->FirstRun(stops[i]));
    EXPECT_EQ(r->RunningRoutines(), 0);
    EXPECT_EQ(r->live, 0);
    // Switched on again so that a routine wrongly kept would get the chance to tick.
    r->gameObject().SetActive(true);
    Frames(scene, 2);
    EXPECT_EQ(r->ticks, 0);
  }
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
  eng::Scene scene;
  Runner* r = Make(scene);
  r->gameObject().SetActive(false);
  // Capturing has to begin before the call that logs.
  eng::LogCapture log;
  r->StartRoutine(r->Ticker());
  EXPECT_TRUE(log.Contains("Routine not started: r is inactive"));
  // The guard was not constructed, so the body did not run even up to its first wait.
  EXPECT_EQ(r->live, 0);
  EXPECT_EQ(r->RunningRoutines(), 0);
}

// Both routines wait for the same frame. One throws there and is removed, while the other ticks in
// that frame and the next, and the one frame still counted is the Ticker's.
TEST_F(Routines, AFailingRoutineIsLoggedAndEndsAlone) {
  eng::Scene scene;
  Runner* r = Make(scene);
  r->StartRoutine(r->Throws());
  r->StartRoutine(r->Ticker());
  eng::LogCapture log;
  Frames(scene, 2);
  EXPECT_TRUE(log.Contains("Routine failed: boom"));
  EXPECT_EQ(r->RunningRoutines(), 1);
  EXPECT_EQ(r->ticks, 2);
  EXPECT_EQ(r->live, 1);
}

// A routine that throws ends once: each of its locals is destroyed exactly once, however it was
// resumed (its first run inside StartRoutine, a later frame, or by hand through Routine::Resume,
// which hands the exception on).
struct Destructions {
  int* count;
  // Counts destructor runs, so a frame destroyed twice shows as 2 rather than passing unnoticed.
  ~Destructions() { ++*count; }
};

// The co_await in the body makes this a coroutine even when the flag skips it, so with
// `beforeAnyWait` the throw still happens on the first resume and not in the call itself.
eng::Routine ThrowsAt(int* destroyed, bool beforeAnyWait) {
  Destructions d{destroyed};
  if (!beforeAnyWait) co_await eng::NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(Routines, AThrowingRoutineDestroysEachLocalOnce) {
  struct Case {
    const char* name;
    bool beforeAnyWait;
  } cases[] = {{"in its first run", true}, {"after a wait", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int destroyed = 0;
    {
      eng::Scene scene;
      Runner* r = Make(scene);
      eng::LogCapture log;
      r->StartRoutine(ThrowsAt(&destroyed, c.beforeAnyWait));
      Frames(scene, 2);
      EXPECT_TRUE(log.Contains("Routine failed: boom"));
      EXPECT_EQ(r->RunningRoutines(), 0);
      EXPECT_EQ(destroyed, 1);
    }
    // Checked again after the scene is gone: tearing down the component must not destroy the ended
    // routine's locals a second time.
    EXPECT_EQ(destroyed, 1);
  }
  int destroyed = 0;
  {
    // No component is involved here. The call only creates the routine, and the first Resume runs
    // the body and lets the exception through to the caller.
    eng::Routine routine = ThrowsAt(&destroyed, true);
    EXPECT_THROW(routine.Resume(), std::runtime_error);
    EXPECT_TRUE(routine.Done());
    EXPECT_EQ(destroyed, 1);
    routine.Resume();  // ended: nothing runs and nothing is thrown again
  }
  // The Routine object has now been destroyed as well, and that adds no second destruction.
  EXPECT_EQ(destroyed, 1);
}

// ---- delayed calls ----

struct DelayCase {
  const char* name;
  float delay;
  float dt;
  bool fromUpdate;  // scheduled in frame 1's Update, else before frame 1
  int64_t expectedFrame;
};

TEST_F(Routines, DelayedCallsCountGameTimeFromTheFrameAfterTheyWereScheduled) {
  const DelayCase cases[] = {
      {"before the frames", 1.0f, 0.25f, false, 4},
      {"in an Update", 1.0f, 0.5f, true, 3},
      {"zero delay in an Update", 0.0f, 0.5f, true, 1},
      {"zero delay between frames", 0.0f, 0.5f, false, 1},
      {"half a frame", 0.1f, 0.25f, false, 1},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Time::Reset();
    eng::Scene scene;
    Runner* r = Make(scene);
    int64_t firedAt = -1;
    auto schedule = [&firedAt](Runner& self, float delay) {
      self.InvokeFn([&firedAt] { firedAt = eng::Time::frameCount; }, delay, "fire");
    };
    if (c.fromUpdate) {
      float delay = c.delay;
      r->onUpdate = [schedule, delay](Probe& p) {
        p.onUpdate = nullptr;
        schedule(static_cast<Runner&>(p), delay);
      };
    } else {
      schedule(*r, c.delay);
    }
    for (int f = 0; f < 20 && firedAt < 0; ++f) scene.Frame(c.dt);
    EXPECT_EQ(firedAt, c.expectedFrame);
    // A call that has fired no longer counts as pending under its name.
    EXPECT_FALSE(r->IsInvoking("fire"));
  }
}

// Here delayed calls differ from routines: switching the object off ends a routine but leaves a
// delayed call counting.
TEST_F(Routines, DelayedCallsRunWhileTheObjectIsSwitchedOffAndEndWithTheComponent) {
  eng::Scene scene;
  Runner* r = Make(scene);
  r->Invoke(&Runner::Fire, 0.5f, "Fire");
  r->gameObject().SetActive(false);
  EXPECT_TRUE(r->IsInvoking("Fire"));
  Frames(scene, 2);
  EXPECT_EQ(journal.Count("r.fired"), 1);

  r->gameObject().SetActive(true);
  r->Invoke(&Runner::Fire, 0.5f, "Fire");
  scene.Destroy(&r->gameObject());
  Frames(scene, 4);
  // The journal belongs to the fixture, so it can be read after the runner is destroyed; the count
  // stays at the 1 from the first call.
  EXPECT_EQ(journal.Count("r.fired"), 1);
}

TEST_F(Routines, DelayedCallsStopWithTimeAndCancelByName) {
  eng::Scene scene;
  Runner* r = Make(scene);
  // With the scale at 0 no game time passes, so the call neither fires nor expires: it stays
  // pending through the frames.
  eng::Time::timeScale = 0;
  r->Invoke(&Runner::Fire, 0.25f, "Fire");
  Frames(scene, 4);
  EXPECT_EQ(journal.Count("r.fired"), 0);
  EXPECT_TRUE(r->IsInvoking("Fire"));
  eng::Time::timeScale = 1;

  r->Invoke(&Runner::Other, 0.25f, "Other");
  // The name passed to Invoke is the handle for cancelling, so "Other" stays scheduled and fires
  // in the next frame.
  r->CancelInvoke("Fire");
  EXPECT_FALSE(r->IsInvoking("Fire"));
  EXPECT_TRUE(r->IsInvoking("Other"));
  Frames(scene, 1);
  EXPECT_EQ(journal.Count("r.fired"), 0);
  EXPECT_EQ(journal.Count("r.other"), 1);

  r->Invoke(&Runner::Fire, 0.25f, "Fire");
  r->Invoke(&Runner::Other, 0.25f, "Other");
  // Without a name it drops both of the component's pending calls.
  r->CancelInvoke();
  Frames(scene, 2);
  EXPECT_EQ(journal.Count("r.fired"), 0);
  EXPECT_EQ(journal.Count("r.other"), 1);
}

TEST_F(Routines, ASceneCallWithoutAnOwnerRunsOnceFromTheNextFrameEvenWhenTimeStandsStill) {
  eng::Scene scene;
  eng::Time::timeScale = 0;
  int calls = 0;
  bool inFrame = false;
  // Records whether the scene was inside a frame when the call ran, which tells a queued call from
  // one made at once by CallSoon.
  scene.CallSoon([&] { ++calls, inFrame = scene.inFrame(); }, "soon");
  EXPECT_EQ(calls, 0);
  Frames(scene, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(inFrame);
  Frames(scene, 3);
  EXPECT_EQ(calls, 1);
  eng::Time::timeScale = 1;

  // A call still waiting goes with its scene.
  auto gone = std::make_unique<eng::Scene>();
  gone->CallSoon([&] { ++calls; }, "soon");
  gone.reset();
  // Steps the surviving scene to show that the waiting call was not handed over to it.
  Frames(scene, 1);
  EXPECT_EQ(calls, 1);
}

TEST_F(Routines, ADelayedCallCanScheduleItselfAgain) {
  eng::Scene scene;
  Runner* r = Make(scene);
  int calls = 0;
  // A named std::function, because the lambda has to refer to itself. It captures by reference, so
  // `again`, `calls` and the runner must stay alive until the last call has run.
  std::function<void()> again = [&] {
    ++calls;
    // The first and second calls schedule another and the third does not, so the count stops at 3
    // and nothing is left pending under the name. It is scheduled from inside the call of the same
    // name, so finishing that call must not remove the new one.
    if (calls < 3) r->InvokeFn(again, 0.25f, "again");
  };
  r->InvokeFn(again, 0.25f, "again");
  Frames(scene, 5);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(r->IsInvoking("again"));
}

}  // namespace
