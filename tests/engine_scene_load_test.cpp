// Scenes loaded by name, objects kept across loads, and the find-or-create global manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "tests/engine_probe.h"

using engtest::Probe;
using Lines = std::vector<std::string>;

namespace {

// A global manager in the game's style: a static Manager, Init() finds the instance in the loaded
// scene or creates an object named after it, Startup() keeps it across scene loads.
class TestMgr : public eng::Component {
 public:
  // Static, so it outlives any one scene and test; the fixture clears it before and after each
  // test.
  static inline TestMgr* Manager = nullptr;
  int startups = 0;
  int awakes = 0;

  // Looks for a manager in three steps: the known one, then one already placed in the current
  // scene, then a new object. It needs a current scene when no manager is known.
  static TestMgr* Init() {
    if (Manager) return Manager;
    eng::Scene* s = eng::Scene::Current();
    if (TestMgr* found = s->FindObjectOfType<TestMgr>(true)) {
      Manager = found;
    } else {
      // Assigned here although Awake does it too, because during a scene's build Awake is held
      // back until the builder ends and Manager would still be null on return.
      Manager = s->CreateObject("TestMgr")->AddComponent<TestMgr>();
    }
    return Manager;
  }
  void Startup() {
    // startups counts calls, not effects: the first call sees 0 and marks the object as kept,
    // later ones just raise the number.
    if (startups++ == 0) scene().DontDestroyOnLoad(&gameObject());
  }

 protected:
  void Awake() override {
    ++awakes;
    // The first instance to get here wins; a later one leaves Manager alone.
    if (!Manager) Manager = this;
  }
  void OnDestroy() override {
    // Another instance going away must not clear the pointer to the one in use.
    if (Manager == this) Manager = nullptr;
  }
};

class SceneLoad : public engtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TestMgr::Manager = nullptr;
    // The builders write to the journal through the captured fixture, so they are registered anew
    // for each test.
    eng::Scene::RegisterScene("SceneLoadA", [this](eng::Scene& s) {
      journal.Add("build A");
      AddProbe(s.CreateObject("a1"), "a1");
      AddProbe(s.CreateObject("a2"), "a2");
    });
    eng::Scene::RegisterScene("SceneLoadB", [this](eng::Scene& s) {
      journal.Add("build B");
      AddProbe(s.CreateObject("b1"), "b1");
    });
    eng::Scene::RegisterScene("SceneLoadWithMgr", [](eng::Scene& s) {
      // Named differently from what Init() would create, so a test can tell a found manager from a
      // new one.
      s.CreateObject("placed")->AddComponent<TestMgr>();
    });
  }
  void TearDown() override {
    TestMgr::Manager = nullptr;
    EngineTest::TearDown();
  }
  static std::vector<std::string> Names(const eng::Scene& s) {
    std::vector<std::string> n;
    for (auto& o : s.objects()) n.push_back(o->name);
    return n;
  }
};

TEST_F(SceneLoad, OutsideAFrameTheSceneIsBuiltAtOnceWithCallbacksAfterTheBuilder) {
  eng::Scene scene;
  ASSERT_TRUE(eng::Scene::HasScene("SceneLoadA"));
  scene.LoadScene("SceneLoadA");
  EXPECT_EQ(scene.activeSceneName(), "SceneLoadA");
  EXPECT_FALSE(scene.loadPending());
  // The probes are added inside the builder, yet "build A" comes first: callbacks are held until
  // the builder returns, then run object by object in creation order.
  EXPECT_EQ(journal.lines, (Lines{"build A", "a1.Awake", "a1.OnEnable", "a2.Awake", "a2.OnEnable"}));
  EXPECT_EQ(Names(scene), (std::vector<std::string>{"a1", "a2"}));
}

TEST_F(SceneLoad, DuringAFrameTheOldSceneFinishesTheFrameThenGoes) {
  eng::Scene scene;
  scene.LoadScene("SceneLoadA");
  // Gets the Start calls over with, so that the journal cleared below holds nothing but ordinary
  // frame callbacks.
  Frames(scene, 1);
  auto* a1 = scene.Find("a1")->GetComponent<Probe>();
  bool pendingInLate = false;
  // The load is asked for in the first Update of the frame. a2 still gets its Update and both
  // probes their LateUpdate before scene A is taken down and B is built.
  a1->onUpdate = [&](Probe&) { scene.LoadScene("SceneLoadB"); };
  a1->onLate = [&](Probe&) { pendingInLate = scene.loadPending(); };
  journal.Clear();
  scene.Frame(0.25f);
  EXPECT_TRUE(pendingInLate);
  // b1 has no Start line, since its first frame has not come yet.
  EXPECT_EQ(journal.lines, (Lines{"a1.Update", "a2.Update", "a1.LateUpdate", "a2.LateUpdate", "a1.OnDisable",
                                  "a1.OnDestroy", "a2.OnDisable", "a2.OnDestroy", "build B", "b1.Awake",
                                  "b1.OnEnable"}));
  EXPECT_EQ(scene.activeSceneName(), "SceneLoadB");
  EXPECT_EQ(Names(scene), (std::vector<std::string>{"b1"}));
}

TEST_F(SceneLoad, ObjectsKeptAcrossLoadsKeepTheirChildrenAndState) {
  eng::Scene scene;
  scene.LoadScene("SceneLoadA");
  eng::GameObject* keep = scene.CreateObject("keep");
  eng::GameObject* keepKid = scene.CreateObject("keepKid", keep);
  eng::GameObject* viaChild = scene.CreateObject("viaChild");
  eng::GameObject* viaChildKid = scene.CreateObject("viaChildKid", viaChild);
  Probe* kp = AddProbe(keep, "keep");
  AddProbe(keepKid, "keepKid");
  scene.DontDestroyOnLoad(keep);
  // Called on the child, but viaChild is expected to survive as well.
  scene.DontDestroyOnLoad(viaChildKid);  // keeps its whole root
  Frames(scene, 2);
  journal.Clear();

  scene.LoadScene("SceneLoadB");
  // Kept objects hold their creation order and come before the new scene's; a1 and a2 are gone.
  EXPECT_EQ(Names(scene), (std::vector<std::string>{"keep", "keepKid", "viaChild", "viaChildKid", "b1"}));
  EXPECT_TRUE(keep->persistent());
  EXPECT_EQ(keepKid->parent(), keep);
  for (const char* gone : {"a1.OnDestroy", "a2.OnDestroy"}) EXPECT_EQ(journal.Count(gone), 1) << gone;
  // Kept objects are left alone by a load: not destroyed, woken or enabled again.
  EXPECT_EQ(journal.Count("keep.OnDestroy") + journal.Count("keep.Awake") + journal.Count("keep.OnEnable"), 0);
  Frames(scene, 1);
  EXPECT_EQ(journal.Count("keep.Start"), 0);  // no second Start
  // Two frames before the load and one after it, on the same component.
  EXPECT_EQ(kp->updates, 3);
}

TEST_F(SceneLoad, AnUnknownSceneIsRefusedWithALogLine) {
  eng::Scene scene;
  scene.LoadScene("SceneLoadA");
  eng::LogCapture log;
  // Refused before anything is taken down, so scene A stays whole and active.
  scene.LoadScene("SceneLoadNowhere");
  EXPECT_TRUE(log.Contains("Scene not found: SceneLoadNowhere"));
  EXPECT_FALSE(scene.loadPending());
  EXPECT_EQ(scene.activeSceneName(), "SceneLoadA");
  EXPECT_EQ(Names(scene), (std::vector<std::string>{"a1", "a2"}));
}

TEST_F(SceneLoad, ALoaderThatSwitchesSceneInItsAwakeDoesSoWhenTheBuildEnds) {
  eng::Scene::RegisterScene("SceneLoadBoot", [this](eng::Scene& s) {
    Probe* loader = AddProbe(s.CreateObject("loader"), "loader");
    // Runs once the builder is done but while callbacks are still going out. The switch waits for
    // the rest, so "after" gets its Awake and OnEnable before both objects are destroyed.
    loader->onAwake = [](Probe& p) { p.scene().LoadScene("SceneLoadB"); };
    AddProbe(s.CreateObject("after"), "after");
  });
  eng::Scene scene;
  scene.LoadScene("SceneLoadBoot");
  EXPECT_EQ(journal.lines, (Lines{"loader.Awake", "loader.OnEnable", "after.Awake", "after.OnEnable",
                                  "loader.OnDisable", "loader.OnDestroy", "after.OnDisable", "after.OnDestroy",
                                  "build B", "b1.Awake", "b1.OnEnable"}));
  // Both loads were finished when the one LoadScene call returned.
  EXPECT_EQ(scene.activeSceneName(), "SceneLoadB");
}

TEST_F(SceneLoad, ALoadAskedForInsideABuilderWaitsForTheBuildToEnd) {
  eng::Scene::RegisterScene("SceneLoadEager", [this](eng::Scene& s) {
    AddProbe(s.CreateObject("eager1"), "eager1");
    s.LoadScene("SceneLoadB");
    AddProbe(s.CreateObject("eager2"), "eager2");  // the builder goes on with a whole scene
    // Written inside the builder, hence ahead of every Awake in the journal.
    journal.Add(s.loadPending() ? "pending" : "not pending");
  });
  eng::Scene scene;
  scene.LoadScene("SceneLoadEager");
  // The first scene is completed and woken in full before it is taken down for B.
  EXPECT_EQ(journal.lines, (Lines{"pending", "eager1.Awake", "eager1.OnEnable", "eager2.Awake", "eager2.OnEnable",
                                  "eager1.OnDisable", "eager1.OnDestroy", "eager2.OnDisable", "eager2.OnDestroy",
                                  "build B", "b1.Awake", "b1.OnEnable"}));
  EXPECT_EQ(scene.activeSceneName(), "SceneLoadB");
}

TEST_F(SceneLoad, InitFindsThePlacedManagerOrCreatesOneNamedAfterIt) {
  struct Case {
    const char* scene;
    const char* expectedName;
  };
  for (const Case& c : {Case{"SceneLoadWithMgr", "placed"}, Case{"SceneLoadA", "TestMgr"}}) {
    SCOPED_TRACE(c.scene);
    TestMgr::Manager = nullptr;
    eng::Scene scene;
    scene.LoadScene(c.scene);
    // Init may run before the placed manager's own Awake (an earlier object's Awake calls it).
    TestMgr::Manager = nullptr;
    const size_t before = scene.objects().size();
    TestMgr* m = TestMgr::Init();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject().name, c.expectedName);
    EXPECT_EQ(TestMgr::Init(), m);  // once per run
    std::vector<TestMgr*> all;
    scene.FindObjectsOfType(all, true);
    EXPECT_EQ(all.size(), 1u);
    // Finding a manager adds no object, creating one adds exactly one.
    EXPECT_EQ(scene.objects().size(), before + (std::string(c.expectedName) == "TestMgr" ? 1 : 0));
    // For the placed manager this also shows that Init() did not wake it a second time.
    EXPECT_EQ(m->awakes, 1);
  }
}

TEST_F(SceneLoad, AStartedManagerSurvivesLoadsAndAnUnstartedOneIsReplaced) {
  eng::Scene scene;
  scene.LoadScene("SceneLoadA");
  TestMgr* kept = TestMgr::Init();
  kept->Startup();
  kept->Startup();  // runs once
  scene.LoadScene("SceneLoadB");
  EXPECT_EQ(TestMgr::Manager, kept);
  EXPECT_EQ(TestMgr::Init(), kept);
  // Counts both Startup() calls, though only the first had an effect.
  EXPECT_EQ(kept->startups, 2);
  EXPECT_TRUE(kept->gameObject().persistent());

  scene.Destroy(&kept->gameObject());
  // Outside a frame the destroy acts at once: OnDestroy has already cleared Manager here.
  EXPECT_EQ(TestMgr::Manager, nullptr);
  TestMgr::Init();  // never started: goes with the scene
  scene.LoadScene("SceneLoadA");
  // The unstarted manager was destroyed with scene B, and its OnDestroy cleared the pointer, so
  // the next Init() starts afresh and creates a new one.
  EXPECT_EQ(TestMgr::Manager, nullptr);
  std::vector<TestMgr*> all;
  scene.FindObjectsOfType(all, true);
  EXPECT_TRUE(all.empty());
  TestMgr* fresh = TestMgr::Init();
  EXPECT_EQ(fresh->gameObject().name, "TestMgr");
  EXPECT_EQ(TestMgr::Manager, fresh);
}

}  // namespace
