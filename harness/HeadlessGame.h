#pragma once
// `HeadlessGame` is the play field ready to play without a window: a memory preference store,
// the shipped settings and stages, a seeded random sequence and a clock that stands still unless
// moved, so that the same seed and the same input give the same frames.
#include <cstdint>
#include <memory>
#include <string>

#include "scene/PlayFieldBuilder.h"
#include "engine/Clock.h"
#include "flow/StageSession.h"

namespace eng {
class MemoryPrefStore;
class PrefStore;
}  // namespace eng

class AnalyticsService;

namespace ringsip {

struct HeadlessOptions {
  std::string assets;           // empty: the shipped assets (RINGSIP_ASSETS, then the source tree)
  uint64_t seed = 1;
  eng::DateTime clock{2024, 6, 1, 12, 0, 0};
  float step = 1.0f / 60.0f;    // the fixed frame step
  bool quietLog = false;        // no log lines on stderr
  bool settingsLoaded = false;  // the settings of `assets` are loaded already (many games in a row)
  PlayFieldConfig field;
};

// A play field ready to play headless, with every global the game reads set up for it: a fresh
// memory preference store, the settings and stages of the assets, the seed, a manual clock and the
// profile. The previous store and clock come back when it ends. One at a time. Its stages are
// played by the same stage session as the main scene's, without the panels around it.
class HeadlessGame {
 public:
  explicit HeadlessGame(const HeadlessOptions& options = {});
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // False (with the reason) when the assets or the stages could not be read.
  bool ok() const { return m_error.empty(); }
  const std::string& error() const { return m_error; }

  eng::Scene& scene() { return *m_scene; }
  PlayField& field() { return m_field; }
  const HeadlessOptions& options() const { return m_options; }
  float step() const { return m_options.step; }
  std::shared_ptr<eng::MemoryPrefStore> store() const { return m_store; }

  StageSession& session() { return m_session; }
  // Stage `level` loaded with its scenery and play started, the profile at that stage.
  void StartStage(int level) { m_session.PlayStage(level); }
  // One frame of the fixed step.
  void Frame() { m_scene->Frame(m_options.step); }

 private:
  HeadlessOptions m_options;
  std::string m_error;
  std::shared_ptr<eng::MemoryPrefStore> m_store;
  std::shared_ptr<eng::PrefStore> m_oldStore;
  std::shared_ptr<AnalyticsService> m_oldAnalytics;
  std::string m_oldRoot;
  std::unique_ptr<eng::Scene> m_scene;
  PlayField m_field;
  StageSession m_session;
};

// The shipped assets folder a headless game reads by default.
std::string DefaultAssetsDir();

}  // namespace ringsip
