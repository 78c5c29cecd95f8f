// Stage scenery: the marker list laid out for every stage, placing and gliding the world, the
// ground and special decoration by progress, and unlocking the outdoor decorations.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "gameplay_test_support.h"
#include "kit/Tween.h"
#include "stage/OutdoorWorld.h"
#include "stage/World.h"

namespace {

// Fixture for the World and OutdoorWorld tests. The foundation environment is declared before the
// scene, so it is built first and outlives the scene's objects. Tests that loop over cases build a
// local scene for each one, because Init rewrites the marker list and unlocking leaves decorations
// switched on.
class SceneryTest : public ::testing::Test {
 protected:
  // The clock is static, so time that ran in an earlier test would otherwise carry over into this
  // one.
  void SetUp() override { eng::Time::Reset(); }
  coretest::FoundationEnv env;
  eng::Scene scene;
};

// `n` markers at (10 i, 5 i).
World* MakeWorld(eng::Scene& scene, int n) {
  eng::Scene::BuildScope build(scene);
  auto* w = scene.CreateObject("World")->AddComponent<World>();
  for (int i = 0; i < n; ++i) {
    eng::GameObject* m = scene.CreateObject("Marker" + std::to_string(i), &w->gameObject());
    // The depth of 0.5 differs from any depth the world is expected to have, so a placement that
    // also took over the marker's z would fail the comparisons of whole vectors.
    m->transform.localPosition = {10.0f * i, 5.0f * i, 0.5f};
    w->PosObj.push_back(m);
  }
  return w;
}

// Reads the list back as marker numbers by cutting the six letters of "Marker" off each name. The
// same marker may stand in the list several times, so its number can repeat.
std::vector<int> MarkerOrder(const World& w) {
  std::vector<int> order;
  for (eng::GameObject* m : w.PosObj) order.push_back(std::stoi(m->name.substr(6)));
  return order;
}

// The list turns round at each end without doubling the end marker, which gives a period of
// 2(n-1). With 3 markers the period is 4, so stage 3 uses marker 1 and stage 5 uses marker 1
// again. A single marker has no such period and is simply repeated.
TEST_F(SceneryTest, MarkerListWalksBackAndForthToOnePerStage) {
  struct Case {
    int markers, stages;
    std::vector<int> order;
  } cases[] = {
      {3, 7, {0, 1, 2, 1, 0, 1, 2}},
      {2, 5, {0, 1, 0, 1, 0}},
      {5, 12, {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3}},
      {1, 3, {0, 0, 0}},
      {4, 2, {0, 1, 2, 3}},  // more markers than stages: not shortened
      {3, 3, {0, 1, 2}},
      {3, 0, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    eng::Scene s;
    World* w = MakeWorld(s, c.markers);
    // MaxStage is static and Init sizes the list by it, so it has to be set before Init and in
    // each test that depends on it.
    ProgramDefine::MaxStage = c.stages;
    w->Init();
    EXPECT_EQ(MarkerOrder(*w), c.order) << c.markers << " markers, " << c.stages << " stages";
    for (eng::GameObject* m : w->PosObj) EXPECT_FALSE(m->activeSelf());
  }
}

TEST_F(SceneryTest, NoMarkersIsLoggedAndLeftAlone) {
  World* w = MakeWorld(scene, 0);
  ProgramDefine::MaxStage = 4;
  eng::LogCapture log;
  w->Init();
  EXPECT_TRUE(w->PosObj.empty());
  EXPECT_EQ(log.Count("no stage markers"), 1u);
  // Neither call may index into the empty list, and the world has to stay at the origin.
  w->Load(2);
  w->NextStage(3);
  EXPECT_EQ(w->transform().localPosition, (eng::Vec3{}));
}

TEST_F(SceneryTest, LoadBringsTheStageMarkerToTheCentre) {
  struct Case {
    int stage, marker;
  } cases[] = {{0, 0}, {2, 2}, {3, 3}, {9, 3}};  // beyond the list: the last entry
  for (const auto& c : cases) {
    eng::Scene s;
    World* w = MakeWorld(s, 4);
    ProgramDefine::MaxStage = 4;
    w->Init();
    w->transform().localPosition.z = 2;  // the world's drawing depth stays
    // Loading moves the world by the negative of the marker's position: stage 2 has its marker at
    // (20, 10), so the world goes to (-20, -10). Stage 9 is clamped to entry 3 and gives (-30,
    // -15).
    w->Load(c.stage);
    EXPECT_EQ(w->nowStage, c.marker);
    EXPECT_TRUE(w->PosObj[static_cast<size_t>(c.marker)]->activeSelf());
    EXPECT_EQ(w->transform().localPosition, (eng::Vec3{-10.0f * c.marker, -5.0f * c.marker, 2}));
    // The marker sits at the centre.
    const eng::Vec3 p = w->PosObj[static_cast<size_t>(c.marker)]->transform.position();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, 0, 1e-4f);
  }
}

TEST_F(SceneryTest, NextStageGlidesInHalfASecondWithEaseOut) {
  World* w = MakeWorld(scene, 3);
  ProgramDefine::MaxStage = 3;
  w->Init();
  w->Load(0);
  w->NextStage(1);
  // The index and the marker switch at once; only the position takes the half second.
  EXPECT_EQ(w->nowStage, 1);
  EXPECT_TRUE(w->PosObj[1]->activeSelf());
  gametest::Run(scene, 0.25f);
  // Quadratic ease-out: three quarters of the way at half the time.
  EXPECT_NEAR(w->transform().localPosition.x, -7.5f, 0.05f);
  // At half the time the eased share is 1 - (1 - 0.5)² = 0.75, so y has covered 3.75 of its 5
  // units. The wide tolerance leaves room for stepping in whole frames.
  EXPECT_NEAR(w->transform().localPosition.y, -3.75f, 0.05f);
  gametest::Run(scene, 0.25f);
  EXPECT_NEAR(w->transform().localPosition.x, -10, 1e-4f);
  EXPECT_NEAR(w->transform().localPosition.y, -5, 1e-4f);
  // A further second shows that the finished glide neither overshoots nor starts again.
  gametest::Run(scene, 1);
  EXPECT_NEAR(w->transform().localPosition.x, -10, 1e-4f);
  // Visited markers stay on.
  EXPECT_TRUE(w->PosObj[0]->activeSelf());
  EXPECT_FALSE(w->PosObj[2]->activeSelf());
}

TEST_F(SceneryTest, NextStageToTheCurrentMarkerDoesNothing) {
  World* w = MakeWorld(scene, 3);
  ProgramDefine::MaxStage = 3;
  w->Init();
  w->Load(2);
  w->NextStage(2);
  w->NextStage(7);  // clamped to the last entry, which is the current one
  bool gliding = false;
  // No frame has run since NextStage, so the position alone could not reveal a glide that had just
  // been started. The test therefore looks for an enabled position tween on the world's object.
  for (const auto& c : w->gameObject().components())
    if (auto* t = dynamic_cast<kit::TweenPosition*>(c.get())) gliding |= t->enabled();
  EXPECT_FALSE(gliding);
  EXPECT_EQ(w->transform().localPosition, (eng::Vec3{-20, -10, 0}));
}

TEST_F(SceneryTest, LoadDuringAGlidePlacesAtOnce) {
  World* w = MakeWorld(scene, 3);
  ProgramDefine::MaxStage = 3;
  w->Init();
  w->Load(0);
  w->NextStage(2);
  gametest::Frames(scene, 5);
  // Load has to end the running glide as well as set the position. A tween left alive would carry
  // the world on to marker 2 at (-20, -10) during the second that follows.
  w->Load(1);
  gametest::Run(scene, 1);
  EXPECT_EQ(w->transform().localPosition, (eng::Vec3{-10, -5, 0}));
}

// Builds an OutdoorWorld with its objects and keeps pointers to them for the checks. The scene
// owns the objects, so it has to outlive this struct. Passing fewer decorations than ObjCount
// imitates a scene that lacks some.
struct Outdoor {
  OutdoorWorld* o;
  std::vector<eng::GameObject*> grounds, objs, effs;
  eng::GameObject* special;
  explicit Outdoor(eng::Scene& scene, int decorations = OutdoorWorld::ObjCount) {
    eng::Scene::BuildScope build(scene);
    o = scene.CreateObject("Outdoor")->AddComponent<OutdoorWorld>();
    for (int i = 0; i < 3; ++i) grounds.push_back(scene.CreateObject("Ground"));
    // A decoration and its effect share one index, which is also the index of its key in ObjKeys.
    for (int i = 0; i < decorations; ++i) {
      objs.push_back(scene.CreateObject("Deco"));
      effs.push_back(scene.CreateObject("DecoEffect"));
    }
    special = scene.CreateObject("Special");
    o->BottomList = grounds;
    o->ObjList = objs;
    o->EffList = effs;
    o->SpecialObj = special;
  }
  int unlocked() const {
    int n = 0;
    for (auto* d : objs) n += d->activeSelf();
    return n;
  }
};

// The cases sit on both sides of each boundary: the second ground starts at 33, the third at 66
// and the special decoration at 76. Beyond that nothing changes, however high the stage.
TEST_F(SceneryTest, GroundAndSpecialDecorationFollowProgress) {
  struct Case {
    int stage, ground;
    bool special;
  } cases[] = {{0, 0, false},  {32, 0, false}, {33, 1, false}, {65, 1, false},
               {66, 2, false}, {75, 2, false}, {76, 2, true},  {300, 2, true}};
  // UserInfo has to exist first, because UpdateWorld takes the progress from its Manager.
  UserInfo::Init();
  Outdoor od(scene);
  od.o->Init();
  for (const auto& c : cases) {
    UserInfo::Manager->NowStage = c.stage;
    od.o->UpdateWorld();
    for (int g = 0; g < 3; ++g) EXPECT_EQ(od.grounds[static_cast<size_t>(g)]->activeSelf(), g == c.ground) << c.stage;
    EXPECT_EQ(od.special->activeSelf(), c.special) << c.stage;
  }
}

TEST_F(SceneryTest, InitShowsSavedDecorationsWithoutTheirEffects) {
  // Saved before Init, which is where the stored keys are read. The spelling of the second key is
  // the stored one, so correcting it would lose saved unlocks.
  eng::Prefs::SetInt("cake", 1);
  eng::Prefs::SetInt("hambuger", 1);
  Outdoor od(scene);
  od.o->Init();
  for (int i = 0; i < OutdoorWorld::ObjCount; ++i) {
    const bool saved = i == static_cast<int>(OutdoorWorld::objIndex::cake) ||
                       i == static_cast<int>(OutdoorWorld::objIndex::hambuger);
    EXPECT_EQ(od.objs[static_cast<size_t>(i)]->activeSelf(), saved) << i;
    EXPECT_FALSE(od.effs[static_cast<size_t>(i)]->activeSelf());
  }
  // Init leaves all the grounds off; choosing one is left to UpdateWorld.
  for (auto* g : od.grounds) EXPECT_FALSE(g->activeSelf());
}

TEST_F(SceneryTest, OpenObjectUnlocksTheFirstLockedAtOrAfterARandomStart) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    // Unlocks are saved, so without this the decoration from the previous seed would already be on
    // after Init.
    env.store->DeleteAll();
    eng::Scene s;
    Outdoor od(s);
    od.o->Init();
    // Switched on without saving a key, so OpenObject has to judge by the active object and not by
    // the stored value.
    od.objs[3]->SetActive(true);  // unlocked before
    od.objs[4]->SetActive(true);
    eng::Random::SeedPlay(seed);
    // Draws the same number OpenObject will draw, then seeds again below to rewind the sequence.
    // This relies on OpenObject making this very draw first; another draw ahead of it would break
    // the prediction. A start of 3 or 4 leads to 5, and any other start is taken as it is.
    const int start = eng::Random::Range(0, OutdoorWorld::ObjCount);
    int want = start;
    while (want == 3 || want == 4) want = (want + 1) % OutdoorWorld::ObjCount;
    eng::Random::SeedPlay(seed);
    EXPECT_TRUE(od.o->OpenObject());
    EXPECT_TRUE(od.objs[static_cast<size_t>(want)]->activeSelf()) << "seed " << seed;
    EXPECT_TRUE(od.effs[static_cast<size_t>(want)]->activeSelf());
    EXPECT_EQ(eng::Prefs::GetInt(OutdoorWorld::ObjKeys[static_cast<size_t>(want)], 0), 1);
    EXPECT_EQ(od.unlocked(), 3);
  }
}

// With one decoration locked, the search has to reach it from any start, wrapping past the end
// where needed: if only 0 is locked and the start is 1, it walks through 1 to 6 and then takes 0.
TEST_F(SceneryTest, SixUnlockedAlwaysGivesTheSeventhThenNothing) {
  for (int last = 0; last < OutdoorWorld::ObjCount; ++last) {
    for (uint64_t seed = 1; seed <= 7; ++seed) {
      env.store->DeleteAll();
      eng::Scene s;
      Outdoor od(s);
      od.o->Init();
      for (int i = 0; i < OutdoorWorld::ObjCount; ++i)
        if (i != last) od.objs[static_cast<size_t>(i)]->SetActive(true);
      eng::Random::SeedPlay(seed);
      ASSERT_TRUE(od.o->OpenObject());
      EXPECT_TRUE(od.objs[static_cast<size_t>(last)]->activeSelf());
      EXPECT_TRUE(eng::Prefs::HasKey(OutdoorWorld::ObjKeys[static_cast<size_t>(last)]));
      // All seven: false and nothing changes.
      od.effs[static_cast<size_t>(last)]->SetActive(false);
      // The store and the last effect are cleared first, so anything the refused call saved or
      // switched on would show.
      env.store->DeleteAll();
      EXPECT_FALSE(od.o->OpenObject());
      EXPECT_EQ(od.unlocked(), OutdoorWorld::ObjCount);
      for (auto* e : od.effs) EXPECT_FALSE(e->activeSelf());
      for (auto key : OutdoorWorld::ObjKeys) EXPECT_FALSE(eng::Prefs::HasKey(key));
    }
  }
}

// The first scene is gone at the end of the inner block, so only the stored keys can bring the
// three decorations back. Their effects belong to the moment of unlocking and stay off.
TEST_F(SceneryTest, UnlocksSurviveARestart) {
  {
    eng::Scene s;
    Outdoor od(s);
    od.o->Init();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(od.o->OpenObject());
  }
  eng::Scene s;
  Outdoor od(s);
  od.o->Init();
  EXPECT_EQ(od.unlocked(), 3);
  for (auto* e : od.effs) EXPECT_FALSE(e->activeSelf());
}

TEST_F(SceneryTest, DecorationsMissingFromTheSceneAreSkipped) {
  eng::LogCapture log;
  Outdoor od(scene, 3);
  od.o->Init();
  EXPECT_EQ(log.Count("decorations"), 1u);
  // Wherever the search starts, each call has to find one of the three that exist; the fourth call
  // then has none left.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(od.o->OpenObject());
  EXPECT_FALSE(od.o->OpenObject());
  EXPECT_EQ(od.unlocked(), 3);
  // Only the component's list shrinks; od.grounds still holds all three objects. Stage 70 asks for
  // the third ground, and the first must not be shown in its place.
  od.o->BottomList.resize(1);
  UserInfo::Init();
  UserInfo::Manager->NowStage = 70;
  od.o->UpdateWorld();  // the late ground is not there: none shown, no crash
  EXPECT_FALSE(od.grounds[0]->activeSelf());
}

}  // namespace
