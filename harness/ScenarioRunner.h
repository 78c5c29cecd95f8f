#pragma once
// The scenario runner: the main scene without a window, driven by a script (ScenarioScript.h) at
// fixed steps, writing what happens as JSON lines, one object per line:
//
//   {"t":0.033,"type":"start","seed":1,"stage":0}            the main scene is up (title)
//   {"t":1.25,"type":"phase","value":"game"}                 SceneMain's phase: title game fail clear
//   {"t":1.25,"type":"panel","name":"fail","shown":true}     title hud fail result pause popup
//                                                            options exit menu interstitial
//                                                            rewarded achievements leaderboard
//   {"t":4.1,"type":"profile","stage":0,"gems":3,...}        the profile, whenever it changed
//   {"t":3.1,"type":"notify","name":"NotifyEnemyHit"}        NotifyEnemyHit NotifyStageClear NotifyTimeOver
//   {"t":3.1,"type":"sound","name":"failed"}                 click and the eSound names
//   {"t":1.25,"type":"analytics","event":"level_start","params":{"level_index":0}}
//   {"t":1.25,"type":"log","level":"info","text":"GameStart"}
//   {"t":1.0,"type":"command","line":4,"text":"tap title.play"}   every command but wait/step
//   {"t":5.0,"type":"dump",...}                              see Snapshot()
//   {"t":9.0,"type":"error","line":7,"reason":"...","tappable":[...]}
//   {"t":9.0,"type":"end"}
//
// "t" is game time in seconds since the program started, rounded to milliseconds. State changes
// (phase, panels, profile) are reported before the next event that follows them, or at the end of the
// frame in which they happened.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "flow/SceneMain.h"
#include "scene/MainScene.h"
#include "engine/FrameLoop.h"
#include "engine/InputQueue.h"
#include "harness/ScenarioScript.h"
#include "scene/Startup.h"

namespace eng {
class AudioSource;
}
class LocalAdService;
class LocalGameService;

namespace kit {
struct FeelEvent;
}

namespace ringsip {

class DemoPilot;

struct ScenarioOptions {
  // Assets, preference file, seed and clock. The runner keeps preferences in memory unless a file
  // is named, logs only as JSON lines, and starts with seed 1 and the clock at 2024-06-01 12:00
  // unless told otherwise, so that a script gives the same lines every time.
  LaunchOptions launch;
  MainSceneConfig scene;
  // The time between two frames of a script until a `step` command. The game's logic always runs
  // in steps of 1/60 s: a frame of 1/30 s runs two of them, a frame of 1/240 s one on every fourth.
  float step = 1.0f / 60.0f;
  // The local ad service's mode ("ads.local_mode") until an `ads` command: skip shows no card and
  // reports every video as skipped, so that nothing waits for a human.
  std::string adMode = "skip";
};

// For a run that nobody watches, after PrepareEnvironment: the local ad service in `adMode`, and
// the local game service's records in memory when the preferences are, else in a file beside the
// preference file ("prefs.db" -> "prefs.gameservice.db"), so that such a run never touches the
// player's own records.
void UseUnattendedServices(std::string_view adMode, const LaunchOptions& launch);

// The runner's exit codes.
inline constexpr int kScenarioOk = 0;
inline constexpr int kScenarioSetupFailed = 1;
inline constexpr int kScenarioBadScript = 2;

class ScenarioRunner {
 public:
  ScenarioRunner(std::ostream& out, ScenarioOptions options);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  // Sets up the environment and brings the game up on the title. False (with `error`) when the
  // assets, the settings or the stages cannot be read.
  bool Start(std::string* error);
  // Runs the commands in order; kScenarioOk, or kScenarioBadScript after the error line when a
  // command cannot be carried out (a tap on a button that is not there to tap).
  int Run(const std::vector<ScenarioCommand>& commands);
  int Run(const ScenarioCommand& command);
  // The demo: the pilot plays and taps its way through the panels for `seconds` of game time, or
  // until `goOn` (asked before each frame, when given) says to stop.
  void RunDemo(double seconds, const std::function<bool()>& goOn = {});
  // Writes the closing {"type":"end"} line.
  void Finish();
  // Plays a kept replay from the title to its end (or `capSeconds` past its recorded length);
  // its `replay` line says how it ended. True when it reproduced the recorded run.
  bool PlayReplayFile(const ReplayRecord& record, double capSeconds = 5);

  // One frame of the current step: the logic steps due by its time, each after the input that
  // came before its end.
  void Frame();
  // The snapshot a `dump` writes: phase, profile, stage, rings with their arcs, the line, the HUD,
  // the header and which panels are shown.
  nlohmann::ordered_json Snapshot() const;

  eng::Scene& scene() { return *m_scene; }
  MainScene& game() { return *m_game; }
  float step() const { return m_step; }
  // The error of the last failed command ("" when none).
  const std::string& lastError() const { return m_lastError; }

 private:
  struct Watched;
  void Write(nlohmann::ordered_json j);        // reports state changes first, then the line
  void WriteNow(nlohmann::ordered_json& j);    // the line alone
  void ReportChanges();
  void Fail(int line, const std::string& reason, const std::vector<std::string>* tappable = nullptr);
  nlohmann::ordered_json ReplayLine(const SceneMain::ReplayOutcome& outcome) const;
  double Now() const;
  void ListenToLog();
  void Subscribe();
  void Unsubscribe();
  static void OnSound(const eng::AudioSource& source, void* self);
  static void OnFeel(const kit::FeelEvent& e, void* self);

  std::ostream& m_out;
  ScenarioOptions m_options;
  std::unique_ptr<eng::Scene> m_scene;
  std::optional<MainScene> m_game;
  std::unique_ptr<DemoPilot> m_pilot;
  std::unique_ptr<Watched> m_watched;
  float m_step;
  int m_logSink = 0;
  bool m_started = false;
  bool m_reporting = false;
  std::string m_lastError;
  // The script's frames and the game's logic steps under them (frame times in seconds since the
  // start, counted from the last `step` command), and the input waiting for its step.
  eng::LogicClock m_logic{0};
  eng::InputQueue m_input;
  double m_now = 0;
  double m_frameOrigin = 0;
  long m_frames = 0;
  std::optional<nlohmann::ordered_json> m_replayLine;  // a playback's end, written at the end of its step
  bool m_piloting = false;  // the pilot holds the button before each step
  bool m_pilotTaps = false; // and taps the panels' buttons
  // The game asked to quit (the exit question's quit button): the script ends there, as the
  // program would. `m_quits` counts the device's quit requests seen so far.
  int m_quits = 0;
  bool m_quit = false;
};

// Parses `script` and runs it from a fresh start. A line the parser does not understand prints
// "line N: reason" to `err` (and an error line to `out`) and gives kScenarioBadScript before
// anything runs.
int RunScenario(std::string_view script, const ScenarioOptions& options, std::ostream& out, std::ostream& err);

// The name the runner prints for a sound effect index (0 "click", then the eSound names).
std::string_view SoundName(int index);

}  // namespace ringsip
