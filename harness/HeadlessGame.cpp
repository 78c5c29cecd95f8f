/*
 * Swaps the process-wide state the game reads (asset root, preference store, random seed, clock,
 * analytics service) for a private set, then builds a scene with a play field and a stage session
 * on it. The constructor's order matters: the store is in place before the preferences, program
 * settings and profile are initialised, and those before the field is built. The destructor tears
 * the scene down first and then resets or puts back the globals.
 */
#include "harness/HeadlessGame.h"

#include "scene/Startup.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "services/CustomAnalytics.h"
#include "services/ServiceStartup.h"

namespace ringsip {

std::string DefaultAssetsDir() {
  std::string looked;
  return ResolveAssets({}, nullptr, &looked);
}

HeadlessGame::HeadlessGame(const HeadlessOptions& options) : m_options(options) {
  if (m_options.quietLog) eng::Log::SetStderr(false);
  const std::string assets = m_options.assets.empty() ? DefaultAssetsDir() : m_options.assets;
  m_oldRoot = eng::Resources::Root();
  std::string err;
  if (assets.empty()) {
    m_error = "assets folder not found";
  } else {
    eng::Resources::SetRoot(assets);
    // A failed load only records the reason; the set-up carries on, so the caller has to check
    // ok() before playing.
    if (!m_options.settingsLoaded && !eng::Settings::Load(assets + "/settings.json", &err))
      m_error = "cannot read settings: " + err;
  }

  m_store = std::make_shared<eng::MemoryPrefStore>();
  // The store in use until now is kept for the destructor to put back.
  m_oldStore = eng::Prefs::Use(m_store);
  eng::Random::SeedPlay(m_options.seed);
  eng::Clock::Set(std::make_shared<eng::ManualClock>(m_options.clock, 0));
  eng::Time::Reset();
  eng::Input::Reset();
  m_oldAnalytics = CustomAnalytics::UseService(nullptr);
  // Gameplay reports its level events through the game's reports, which carry them to analytics.
  RegisterGameReports();

  // A fresh run of the foundation on the fresh store.
  SmartPlayerPrefs::ResetForTests();
  ProgramDefine::ResetForTests();
  UserInfo::ResetForTests();
  SmartPlayerPrefs::Init();
  ProgramDefine::Init();
  UserInfo::Init();

  m_scene = std::make_unique<eng::Scene>();
  m_field = BuildPlayField(*m_scene, m_options.field);
  // The sound manager of the field, as the global start-up finds it in the main scene.
  if (m_field.sound) {
    SoundManager::Manager = m_field.sound;
    m_field.sound->Startup();
  }
  m_session = StageSession(StageRefsOf(m_field));
  if (!ReportMissingRefs(m_session.refs().Missing())) {
    m_error = "the play field is incomplete";
    return;
  }
  m_session.Init();
  m_session.Prepare();
  // Checked last and only when no error is set, so an earlier reason such as unreadable settings
  // is not overwritten.
  if (m_error.empty() && ProgramDefine::MaxStage <= 0) m_error = "no stages in " + assets;
}

HeadlessGame::~HeadlessGame() {
  m_field = PlayField{};
  m_scene.reset();
  // These resets run while the memory store is still the one in use; the previous store returns
  // only after them.
  UserInfo::ResetForTests();
  SmartPlayerPrefs::ResetForTests();
  ProgramDefine::ResetForTests();
  eng::Prefs::Use(m_oldStore);
  CustomAnalytics::UseService(m_oldAnalytics);
  if (!m_oldRoot.empty()) eng::Resources::SetRoot(m_oldRoot);
  eng::Clock::Set(nullptr);
  eng::Time::Reset();
  if (m_options.quietLog) eng::Log::SetStderr(true);
}

}  // namespace ringsip
