/*
 * Tests the start of the program: the order in which GlobalData::Init runs its start-up slots, the
 * loading of the stored options, the switch to the main scene, and the csSingleton life cycle. The
 * GlobalData tests can wrap each slot in a recorder, so a call of Init leaves its order in `trace`
 * while a probe looks at the state between the steps. Slots, option flags and registered scenes
 * are static and reach beyond one scene object. Several tests therefore put stored values or slots
 * in place first and call Init only afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/BackKeyScript.h"
#include "core/GlobalData.h"
#include "core/ProgramDefine.h"
#include "core/SceneInit.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "core/csSingleton.h"
#include "core_test_support.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"

namespace {

using Step = GlobalData::Step;

struct StepName {
  Step step;
  const char* name;
};
// RecordSteps wraps just the slots listed here, so a step missing from this table would run
// without appearing in `trace`. The order of the rows has no effect on the recorded order, which
// comes from the calls made by Init.
constexpr std::array<StepName, 8> kSteps = {{
    {Step::SmartPlayerPrefs, "SmartPlayerPrefs"},
    {Step::ProgramDefine, "ProgramDefine"},
    {Step::BackKeyScript, "BackKeyScript"},
    {Step::UserInfo, "UserInfo"},
    {Step::LangManager, "LangManager"},
    {Step::SoundManager, "SoundManager"},
    {Step::GameServicePlatform, "GameServicePlatform"},
    {Step::AdsMgr, "AdsMgr"},
}};

// `env` is declared before `scene`, so it is built first and torn down last, and the scene lives
// wholly inside it. The recorders write to `trace` through `this`.
class GlobalDataTest : public ::testing::Test {
 protected:
  coretest::FoundationEnv env;
  eng::Scene scene;
  std::vector<std::string> trace;

  // Wraps every start-up slot so it is recorded before it runs; the foundation's own steps still
  // do their work. `probe` runs at each step and may add to the trace.
  void RecordSteps(std::function<void(const char*)> probe = nullptr) {
    for (const auto& s : kSteps) {
      // The old function is fetched before the slot is overwritten, and the recorder keeps it.
      // Calling RecordSteps twice in one test would wrap the recorders themselves and put each
      // name into the trace twice.
      GlobalData::StepFn original = GlobalData::GetManagerStartup(s.step);
      const char* name = s.name;
      // The name goes in first, then the probe looks, then the real step runs, so a probe sees the
      // state the earlier steps left behind. `name` and `probe` are captured by value because both
      // are gone from the stack when Init calls the slot.
      GlobalData::SetManagerStartup(s.step, [this, original, name, probe] {
        trace.push_back(name);
        if (probe) probe(name);
        // A slot may be empty, and calling an empty std::function throws. Such a step still leaves
        // its name in the trace.
        if (original) original();
      });
    }
  }
  // Objects already marked destroyed are left out, so a result of 1 means one live object with
  // that name.
  static int CountObjectsNamed(const eng::Scene& sc, const std::string& name) {
    int n = 0;
    for (const auto& o : sc.objects())
      if (!o->destroyed() && o->name == name) ++n;
    return n;
  }
};

TEST_F(GlobalDataTest, StartupBringsUpTheManagersInOrder) {
  // One snapshot per step, taken by the probe just before that step does its work.
  struct Seen {
    bool screenNeverSleep, keptAlive, optionsRead, backKey, profile;
  };
  std::vector<Seen> seen;
  // The initial value of OptionSound is true, so only a stored false can make `optionsRead` turn
  // true.
  SmartPlayerPrefs::SetBool("sound", false);  // so reading the options shows
  SmartPlayerPrefs::ResetForTests();          // as at program start: the store is not set up yet
  // Manager has to be set, and its object made persistent, before the first slot runs. Otherwise
  // the null check records keptAlive as false and the loop below fails.
  RecordSteps([&](const char*) {
    GlobalData* g = GlobalData::Manager;
    seen.push_back({env.device->screenNeverSleep, g && g->gameObject().persistent(),
                    !ProgramDefine::OptionSound, BackKeyScript::Manager != nullptr,
                    UserInfo::Manager != nullptr});
  });

  GlobalData::Init();

  const std::vector<std::string> expected = {"SmartPlayerPrefs", "ProgramDefine",       "BackKeyScript", "UserInfo",
                                             "LangManager",      "SoundManager", "GameServicePlatform", "AdsMgr"};
  // This has to stop the test on a mismatch: `seen` grows together with `trace`, so eight matching
  // names guarantee that the indexes up to seen[4] exist.
  ASSERT_EQ(trace, expected);
  // Keep-alive and screen sleep come before every manager.
  for (const auto& s : seen) {
    EXPECT_TRUE(s.screenNeverSleep);
    EXPECT_TRUE(s.keptAlive);
  }
  // Each manager exists from its own step on and not before (seen[k] is taken before step k runs).
  EXPECT_FALSE(seen[1].optionsRead);
  EXPECT_TRUE(seen[2].optionsRead);
  EXPECT_FALSE(seen[2].backKey);
  EXPECT_TRUE(seen[3].backKey);
  EXPECT_FALSE(seen[3].profile);
  EXPECT_TRUE(seen[4].profile) << "the profile is loaded before localisation and the rest";

  ASSERT_NE(GlobalData::Manager, nullptr);
  const GlobalData& g = *GlobalData::Manager;
  EXPECT_TRUE(g.bStartup);
  EXPECT_EQ(g.gameObject().name, "GlobalData");
  EXPECT_TRUE(g.gameObject().isStatic);
  EXPECT_TRUE(g.gameObject().persistent());
  EXPECT_FALSE(g.enabled()) << "no per-frame update";
  EXPECT_EQ(env.device->screenSleepCalls, 1);
  EXPECT_TRUE(BackKeyScript::Manager->gameObject().persistent());
}

// The first Init runs all the steps, and the trace is cleared after it. Two further calls then
// leave exactly two LangManager entries, one for each call.
TEST_F(GlobalDataTest, SecondInitOnlyReinitialisesLocalisation) {
  RecordSteps();
  GlobalData::Init();
  GlobalData* first = GlobalData::Manager;
  trace.clear();
  GlobalData::Init();
  GlobalData::Init();
  EXPECT_EQ(trace, (std::vector<std::string>{"LangManager", "LangManager"}));
  EXPECT_EQ(GlobalData::Manager, first);
  EXPECT_EQ(CountObjectsNamed(scene, "GlobalData"), 1);
  EXPECT_EQ(CountObjectsNamed(scene, "BackKeyScript"), 1);
  EXPECT_EQ(env.device->screenSleepCalls, 1);
}

TEST_F(GlobalDataTest, StartupRunsOncePerInstance) {
  RecordSteps();
  GlobalData::Init();
  trace.clear();
  // Calling Startup directly on a started instance runs no slot at all, not even LangManager,
  // which a repeated Init does run.
  GlobalData::Manager->Startup();
  EXPECT_TRUE(trace.empty());
}

TEST_F(GlobalDataTest, PlacedGlobalDataIsTakenAndSurvivesSceneLoads) {
  // The object has a different name on purpose: a count of 0 for "GlobalData" then proves that
  // Init took this component and made no object of its own.
  auto* placed = scene.CreateObject("Globals")->AddComponent<GlobalData>();
  GlobalData::Init();
  EXPECT_EQ(GlobalData::Manager, placed);
  EXPECT_EQ(CountObjectsNamed(scene, "GlobalData"), 0);

  eng::Scene::RegisterScene("GlobalDataTestNext", [](eng::Scene& s) { s.CreateObject("Next"); });
  scene.LoadScene("GlobalDataTestNext");
  // Finding "Next" shows that the load really took place, without which the survival checks below
  // would prove nothing.
  ASSERT_NE(scene.Find("Next"), nullptr);
  EXPECT_EQ(GlobalData::Manager, placed);
  EXPECT_EQ(scene.FindObjectOfType<GlobalData>(true), placed);
}

// Clearing the four later slots must not disturb the foundation steps, whose managers are still
// expected to exist.
TEST_F(GlobalDataTest, EmptySlotsAreSkipped) {
  for (Step s : {Step::LangManager, Step::SoundManager, Step::GameServicePlatform, Step::AdsMgr})
    GlobalData::SetManagerStartup(s, nullptr);
  GlobalData::Init();
  GlobalData::Init();  // the localisation slot is empty too
  EXPECT_NE(GlobalData::Manager, nullptr);
  EXPECT_NE(UserInfo::Manager, nullptr);
  EXPECT_NE(BackKeyScript::Manager, nullptr);
}

TEST_F(GlobalDataTest, RestoreDefaultStartupsRefillsTheFoundationSteps) {
  // Filling every slot first gives the four non-foundation slots something to lose, so finding
  // them empty afterwards shows that the restore clears as well as fills.
  for (const auto& s : kSteps) GlobalData::SetManagerStartup(s.step, [] {});
  GlobalData::RestoreDefaultStartups();
  for (const auto& s : kSteps) {
    const bool foundation = s.step == Step::SmartPlayerPrefs || s.step == Step::ProgramDefine ||
                            s.step == Step::BackKeyScript || s.step == Step::UserInfo;
    EXPECT_EQ(static_cast<bool>(GlobalData::GetManagerStartup(s.step)), foundation) << s.name;
  }
}

// The static pointer must not outlive the component, or later users of Manager would follow a
// dangling pointer.
TEST_F(GlobalDataTest, ManagerIsForgottenWhenItsObjectIsDestroyed) {
  GlobalData::Init();
  scene.DestroyImmediate(&GlobalData::Manager->gameObject());
  EXPECT_EQ(GlobalData::Manager, nullptr);
}

// ---- options ----

TEST_F(GlobalDataTest, FirstRunOptions) {
  GlobalData::Init();
  EXPECT_TRUE(ProgramDefine::OptionSound);
  EXPECT_TRUE(ProgramDefine::OptionVibration);
  EXPECT_FALSE(ProgramDefine::OptionAutoUse);
}

TEST_F(GlobalDataTest, SavedOptionsAreLoaded) {
  struct Case {
    bool sound, vibration, autouse;
  };
  // The first row is the opposite of all three initial values, so an option that Init did not read
  // would show up there.
  const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, true}};
  for (const auto& c : cases) {
    // Puts the flags back to their initial values, so no result can be carried over from the row
    // before.
    ProgramDefine::ResetForTests();
    SmartPlayerPrefs::SetBool("sound", c.sound);
    SmartPlayerPrefs::SetBool("vibration", c.vibration);
    SmartPlayerPrefs::SetBool("autouse", c.autouse);
    ProgramDefine::Init();
    EXPECT_EQ(ProgramDefine::OptionSound, c.sound);
    EXPECT_EQ(ProgramDefine::OptionVibration, c.vibration);
    EXPECT_EQ(ProgramDefine::OptionAutoUse, c.autouse);
  }
}

TEST_F(GlobalDataTest, TamperedOptionsKeepTheirInitialValues) {
  SmartPlayerPrefs::SetBool("sound", false);
  // Only the companion entry is replaced while the stored value stays false. As the initial value
  // is true, a true OptionSound shows that the stored one was turned down; the same holds for
  // vibration.
  eng::Prefs::SetString("sound_enc_check", std::string(40, '0'));
  SmartPlayerPrefs::SetBool("autouse", true);
  eng::Prefs::SetInt("autouse", 0);  // hand-edited value: companion no longer matches
  eng::Prefs::SetInt("vibration", 0);  // written without companions
  GlobalData::Init();
  EXPECT_TRUE(ProgramDefine::OptionSound);
  EXPECT_TRUE(ProgramDefine::OptionVibration);
  EXPECT_FALSE(ProgramDefine::OptionAutoUse);
}

TEST(ProgramDefineTest, ResetRestoresEveryFlag) {
  // Each flag is first moved away from its initial value, so the checks after the reset cannot
  // pass by chance.
  ProgramDefine::InputEnable = false;
  ProgramDefine::OptionSound = false;
  ProgramDefine::OptionVibration = false;
  ProgramDefine::OptionAutoUse = true;
  ProgramDefine::bGamePause = true;
  ProgramDefine::MaxStage = 50;
  ProgramDefine::ResetForTests();
  EXPECT_TRUE(ProgramDefine::InputEnable);
  EXPECT_TRUE(ProgramDefine::OptionSound);
  EXPECT_TRUE(ProgramDefine::OptionVibration);
  EXPECT_FALSE(ProgramDefine::OptionAutoUse);
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_EQ(ProgramDefine::MaxStage, 0);
}

// ---- first scene ----

struct MainMarker : eng::Component {};

TEST(SceneInitTest, AsksForTheMainSceneEveryFrameUntilItIsThere) {
  // Scene registrations last for the whole process, and this test needs the name to be unknown at
  // first. It is skipped if another test, or an earlier round of this one, has already registered
  // it.
  if (eng::Scene::HasScene("SceneMain")) GTEST_SKIP() << "SceneMain was registered earlier in this process";
  coretest::FoundationEnv env;
  eng::Scene scene;
  {
    eng::Scene::BuildScope build(scene);
    scene.CreateObject("SceneInit")->AddComponent<SceneInit>();
  }
  eng::LogCapture log;
  scene.Frame(1.0f / 60);
  scene.Frame(1.0f / 60);
  EXPECT_EQ(log.Count("Scene not found: SceneMain"), 2u) << "one request per frame";
  // The loader is still in the scene and still asking, so the next frame finds the new
  // registration without any other trigger.
  eng::Scene::RegisterScene("SceneMain", [](eng::Scene& s) { s.CreateObject("Main")->AddComponent<MainMarker>(); });
  scene.Frame(1.0f / 60);
  EXPECT_EQ(scene.activeSceneName(), "SceneMain");
  EXPECT_NE(scene.FindObjectOfType<MainMarker>(), nullptr);
}

TEST(SceneInitTest, SwitchesToTheMainSceneAtTheFirstFrame) {
  coretest::FoundationEnv env;
  int builds = 0;
  // Registering a name again replaces its builder, so this works whether or not an earlier test
  // registered SceneMain.
  eng::Scene::RegisterScene("SceneMain", [&builds](eng::Scene& s) {
    ++builds;
    s.CreateObject("Main")->AddComponent<MainMarker>();
  });
  eng::Scene scene;
  {
    eng::Scene::BuildScope build(scene);
    scene.CreateObject("SceneInit")->AddComponent<SceneInit>();
  }
  EXPECT_EQ(builds, 0) << "nothing happens before the first frame";
  scene.Frame(1.0f / 60);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(scene.activeSceneName(), "SceneMain");
  EXPECT_EQ(scene.FindObjectOfType<SceneInit>(true), nullptr) << "the loader went with the first scene";
  ASSERT_NE(scene.FindObjectOfType<MainMarker>(), nullptr);
  scene.Frame(1.0f / 60);
  EXPECT_EQ(builds, 1) << "no further loads once the switch happened";
  eng::Scene::RegisterScene("SceneMain", [](eng::Scene&) {});  // drop the reference to `builds`
}

// ---- single-instance components ----

struct Counted : csSingleton<Counted> {
  // Shared by all instances, so it adds up over destroyed and recreated ones. SetUp zeroes it for
  // each test.
  static inline int startups = 0;
  void OnStartup() override { ++startups; }
};

class SingletonTest : public ::testing::Test {
 protected:
  coretest::FoundationEnv env;
  eng::Scene scene;
  void SetUp() override { Counted::startups = 0; }
};

TEST_F(SingletonTest, CreatedNamedAndStartedOnFirstUse) {
  EXPECT_FALSE(Counted::HasInstance());
  // IsDestroyed is also true when no instance was ever made; it does not tell the two cases apart.
  EXPECT_TRUE(Counted::IsDestroyed());
  Counted* c = Counted::InitInstance();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->gameObject().name, "Counted");
  EXPECT_TRUE(c->IsStartup());
  EXPECT_EQ(Counted::startups, 1);
  EXPECT_TRUE(Counted::HasInstance());
  EXPECT_FALSE(Counted::IsDestroyed());
  EXPECT_EQ(Counted::InitInstance(), c);
  c->Startup();
  EXPECT_EQ(Counted::startups, 1) << "Startup runs once per instance";
  std::vector<Counted*> all;
  scene.FindObjectsOfType(all, true);
  EXPECT_EQ(all.size(), 1u);
}

TEST_F(SingletonTest, ExistingComponentIsTakenAndStarted) {
  Counted* placed = scene.CreateObject("Placed")->AddComponent<Counted>();
  // Adding the component does not start it; InitInstance finds it and runs the start-up.
  EXPECT_FALSE(placed->IsStartup());
  EXPECT_EQ(Counted::InitInstance(), placed);
  EXPECT_TRUE(placed->IsStartup());
  EXPECT_EQ(Counted::startups, 1);
}

TEST_F(SingletonTest, DestroyedInstanceIsForgottenAndMadeAnew) {
  Counted* c = Counted::InitInstance();
  scene.DestroyImmediate(&c->gameObject());
  EXPECT_FALSE(Counted::HasInstance());
  EXPECT_TRUE(Counted::IsDestroyed());
  Counted* d = Counted::InitInstance();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsStartup());
  // One start-up for each of the two instances. The count is the proof of a new instance, since a
  // new object may get the address of the old one.
  EXPECT_EQ(Counted::startups, 2);
}

TEST_F(SingletonTest, NoInstanceOnceQuittingHasBegun) {
  Counted::InitInstance();
  csSingletonBase::OnApplicationQuit();
  EXPECT_TRUE(Counted::applicationIsQuitting);
  // The component is still in the scene, as the search at the end shows, but it is no longer
  // reported once quitting has begun.
  EXPECT_FALSE(Counted::HasInstance());
  eng::LogCapture log;
  EXPECT_EQ(Counted::InitInstance(), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text,
            "Counted [Singleton] is already destroyed. Returning null. Please check HasInstance first before "
            "accessing instance in destructor.");
  std::vector<Counted*> all;
  scene.FindObjectsOfType(all, true);
  EXPECT_EQ(all.size(), 1u) << "nothing new was created";
}

}  // namespace
