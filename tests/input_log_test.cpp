// Input logs: the text form round-trips exactly (steps, events, runs of quiet frames), bad texts
// are refused with the line and the reason, files save and load, and a replay hands each frame's
// events to its sink, in order, before that frame runs with its own step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/InputLog.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine_temp_dir.h"

namespace {

// Checks the input log as text and files that must give back an equal log, and as a replay that
// drives a scene. The log built here serves the round-trip and file tests: ten frames, five of
// them quiet, equal and in a row so that they can be folded into one line. In the replay test the
// sink and a scene component write to one shared list, so the order of its entries shows the order
// of delivery. The last test sends events through the engine's sink into static input state, which
// it resets before and after.
eng::InputLog Sample() {
  eng::InputLog log;
  log.BeginFrame(1.0f / 60);
  log.ButtonDown();
  for (int i = 0; i < 5; ++i) log.BeginFrame(1.0f / 60);
  log.BeginFrame(1.0f / 30);
  log.BeginFrame(0.0123456789f);
  log.Tap("title.play");
  log.ButtonUp();
  log.Back();
  log.BeginFrame(1.0f / 60);
  log.BeginFrame(1.0f / 60);
  return log;
}

TEST(InputLogTest, TextRoundTripsExactly) {
  const eng::InputLog log = Sample();
  const std::string text = log.ToText();
  // A backward search from position 0 can match only at the very start, so the header has to be
  // the first line.
  EXPECT_EQ(text.rfind("ringsip-input 1\n", 0), 0u);
  // The first frame has the same step but carries a button event, so it stays out of the run, and
  // the 1/30 step ends it. Nine significant digits are enough to restore a float exactly.
  EXPECT_NE(text.find("5x0.0166666675\n"), std::string::npos);  // the quiet run on one line
  EXPECT_NE(text.find(" tap title.play up back\n"), std::string::npos);
  std::string err;
  auto back = eng::InputLog::FromText(text, &err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(*back, log);
  EXPECT_EQ(back->size(), 10u);
  EXPECT_EQ(back->frames()[7].dt, 0.0123456789f);  // bit for bit
  // Eight frames step by 1/60: the pressed one, the five quiet ones and the last two. The
  // tolerance allows for rounding in the float steps.
  EXPECT_NEAR(back->Duration(), 8.0 / 60 + 1.0 / 30 + 0.0123456789, 1e-6);
  EXPECT_EQ(back->ToText(), text);
}

TEST(InputLogTest, CommentsBlankLinesAndCarriageReturnsAreSkipped) {
  // The run expands to three frames, giving 1 + 3 + 1 = 5 with the 0.25 steps at indexes 1 to 3.
  // The last line ends without a line break and must still be read.
  auto log = eng::InputLog::FromText("# made by hand\r\n\r\nringsip-input 1\r\n0.5 down\r\n# wait\r\n3x0.25\r\n0.5 up");
  ASSERT_TRUE(log);
  ASSERT_EQ(log->size(), 5u);
  EXPECT_EQ(log->frames()[0].events, (std::vector<eng::InputEvent>{{eng::InputEvent::Kind::ButtonDown, {}}}));
  EXPECT_EQ(log->frames()[3].dt, 0.25f);
  EXPECT_EQ(log->frames()[4].events.size(), 1u);
}

TEST(InputLogTest, BadTextsAreRefusedWithLineAndReason) {
  struct Case {
    const char* text;
    // Matched as a part of the message, so a reason may say more than the table does. Line numbers
    // count from 1 and include the header.
    const char* error;
  } cases[] = {
      {"", "empty input log"},
      {"0.1 down\n", "line 1: not an input log"},
      {"ringsip-input 2\n", "line 1: not an input log"},
      {"ringsip-input 1\nabc\n", "line 2: bad time step \"abc\""},
      {"ringsip-input 1\n-0.1\n", "line 2: bad time step"},
      {"ringsip-input 1\nnan\n", "line 2: bad time step"},
      {"ringsip-input 1\n0.1 jump\n", "line 2: unknown event \"jump\""},
      {"ringsip-input 1\n0.1 down\n0.1 tap\n", "line 3: tap needs a widget name"},
      {"ringsip-input 1\n0x0.1\n", "line 2: bad frame count"},
      {"ringsip-input 1\nqx0.1\n", "line 2: bad frame count"},
      {"ringsip-input 1\n3x0.1 down\n", "line 2: repeated frames cannot carry events"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(eng::InputLog::FromText(c.text, &err)) << c.text;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.text << " gave: " << err;
  }
}

TEST(InputLogTest, OnlyWritableWidgetNamesAreTapped) {
  eng::InputLog log;
  log.BeginFrame(0.1f);
  // In the text form a space separates events and a line break ends a frame, so names holding them
  // could not be read back as one word.
  for (const char* bad : {"", "two words", "tab\tname", "hash#", "line\nbreak"}) EXPECT_FALSE(log.Tap(bad)) << bad;
  // A refused tap must leave the current frame as it was, not record a partial event.
  EXPECT_TRUE(log.frames()[0].events.empty());
  EXPECT_TRUE(log.Tap("fail.retry"));
  // Events before any frame start one of step 0.
  eng::InputLog early;
  early.ButtonDown();
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early.frames()[0].dt, 0.0f);
}

TEST(InputLogTest, SavesAndLoadsFiles) {
  engtest::TempDir dir;
  const std::string path = dir.path() + "/run.log";
  const eng::InputLog log = Sample();
  std::string err;
  ASSERT_TRUE(log.Save(path, &err)) << err;
  auto back = eng::InputLog::Load(path, &err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(*back, log);
  EXPECT_FALSE(eng::InputLog::Load(dir.path() + "/missing.log", &err));
  EXPECT_NE(err.find("cannot read"), std::string::npos);
  // Saving does not create missing directories; it fails and gives a reason.
  EXPECT_FALSE(log.Save(dir.path() + "/no/such/dir/run.log", &err));
  EXPECT_NE(err.find("cannot write"), std::string::npos);
}

// What reached the sink and the frames, in one timeline.
struct Timeline : eng::InputSink {
  std::vector<std::string> seen;
  // The answer given to each tap. The tap is recorded either way, so a refusal shows only in the
  // replay's failure count.
  bool tapOk = true;
  void OnButton(bool down) override { seen.push_back(down ? "down" : "up"); }
  bool OnTap(std::string_view w) override {
    seen.push_back("tap " + std::string(w));
    return tapOk;
  }
  void OnBack() override { seen.push_back("back"); }
};

struct FrameProbe : eng::Component {
  // Borrowed from the sink and used without a null check, so it has to be set before the first
  // update.
  std::vector<std::string>* seen = nullptr;
  // std::to_string prints six decimals, hence entries such as "frame 0.500000".
  void Update() override { seen->push_back("frame " + std::to_string(eng::Time::deltaTime)); }
};

TEST(InputLogTest, ReplayDeliversEachFramesEventsBeforeItRuns) {
  // The total time is compared at the end, so it has to start from zero.
  eng::Time::Reset();
  eng::Scene scene;
  Timeline sink;
  {
    eng::Scene::BuildScope build(scene);
    scene.CreateObject("Probe")->AddComponent<FrameProbe>()->seen = &sink.seen;
  }
  eng::InputLog log;
  log.BeginFrame(0.5f);
  log.ButtonDown();
  log.Tap("a");
  log.BeginFrame(0.25f);
  log.BeginFrame(0.125f);
  log.ButtonUp();
  log.Back();
  eng::InputReplay replay(scene, log, sink);
  // The limit stops the replay after two of the three frames; the single step below runs the
  // third, and the next one finds nothing left.
  EXPECT_EQ(replay.Run(2), 2u);
  EXPECT_FALSE(replay.Done());
  EXPECT_TRUE(replay.Step());
  EXPECT_FALSE(replay.Step());
  EXPECT_TRUE(replay.Done());
  EXPECT_EQ(replay.frame(), 3u);
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"down", "tap a", "frame 0.500000", "frame 0.250000", "up", "back",
                                                 "frame 0.125000"}));
  // 0.5 + 0.25 + 0.125; these steps are exact in binary, so the sum carries no rounding error.
  EXPECT_DOUBLE_EQ(eng::Time::time, 0.875);
  EXPECT_EQ(replay.failedTaps(), 0);

  sink.tapOk = false;
  // A second replay starts at the log's first frame with a failure count of its own; the log's
  // single tap is now refused.
  eng::InputReplay again(scene, log, sink);
  again.Run();
  EXPECT_EQ(again.failedTaps(), 1);
}

TEST(InputLogTest, EngineSinkFeedsTheInputFront) {
  eng::Input::Reset();
  eng::EngineInputSink sink;
  sink.OnButton(true);
  EXPECT_TRUE(eng::Input::GetKeyDown(eng::KeyCode::Space));
  EXPECT_TRUE(eng::Input::GetKey(eng::KeyCode::Space));
  // Starts a new frame, so the release is seen apart from the press.
  eng::Input::BeginFrame();
  sink.OnButton(false);
  EXPECT_TRUE(eng::Input::GetKeyUp(eng::KeyCode::Space));
  sink.OnBack();
  EXPECT_TRUE(eng::Input::GetKeyDown(eng::KeyCode::Back));
  // Back is a momentary press: it counts as going down in this frame but is never held, so no
  // release has to follow.
  EXPECT_FALSE(eng::Input::GetKey(eng::KeyCode::Back));
  eng::Input::BeginFrame();
  sink.OnBack();  // a second back in a later frame counts again
  EXPECT_TRUE(eng::Input::GetKeyDown(eng::KeyCode::Back));
  EXPECT_FALSE(sink.OnTap("anything"));  // no tapper
  // With a tapper given, its answer is passed on as the result of the tap.
  eng::EngineInputSink tapping([](std::string_view w) { return w == "ok"; });
  EXPECT_TRUE(tapping.OnTap("ok"));
  EXPECT_FALSE(tapping.OnTap("other"));
  eng::Input::Reset();
}

}  // namespace
