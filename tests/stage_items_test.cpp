// Stage pickups: which group a stage shows, whether collected pickups come back, the stage's item
// pickup that is offered only until taken, and the turning of the groups.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "gameplay_test_support.h"
#include "stage/StageItem.h"

using gametest::MakeStage;
using gametest::StageField;

namespace {

constexpr int kGroups = 5;
constexpr int kPerGroup = 3;

// The five groups under the pickup manager, three pickups each (gem, coin, item).
struct Pickups {
  // The scene owns the manager and the pickups. These are plain pointers, so a Pickups object must
  // not be used after its scene is gone.
  StageItemMgr* mgr;
  // Indexed by group, then by pickup. The second index is also the number cast to the item type.
  std::array<std::array<StageItem*, kPerGroup>, kGroups> items{};

  // Pass an existing manager to hang the groups under the one a StageField already uses; otherwise
  // a new one is created in the scene.
  Pickups(eng::Scene& scene, StageItemMgr* existing = nullptr) {
    eng::Scene::BuildScope build(scene);
    mgr = existing ? existing : scene.CreateObject("StageItemMgr")->AddComponent<StageItemMgr>();
    for (int g = 0; g < kGroups; ++g) {
      // Groups are children of the manager's object, which is what lets them turn when the
      // manager's transform rotates.
      eng::GameObject* group = scene.CreateObject("Group" + std::to_string(g), &mgr->gameObject());
      mgr->GroupList.push_back(group);
      for (int i = 0; i < kPerGroup; ++i) {
        eng::GameObject* o = scene.CreateObject("Pickup", group);
        o->tag = "item";
        auto* c = o->AddComponent<eng::CircleCollider>();
        c->radius = 0.45f;
        auto* it = o->AddComponent<StageItem>();
        it->ItemType = static_cast<StageItem::stageItemType>(i);
        items[static_cast<size_t>(g)][static_cast<size_t>(i)] = it;
      }
    }
  }
  bool groupOn(int g) const { return mgr->GroupList[static_cast<size_t>(g)]->activeSelf(); }
  StageItem* item(int g, int i) const { return items[static_cast<size_t>(g)][static_cast<size_t>(i)]; }
  bool itemOn(int g, int i) const { return item(g, i)->gameObject().activeSelf(); }
};

class StageItemsTest : public ::testing::Test {
 protected:
  // The engine clock is static state, so each test starts it afresh.
  void SetUp() override { eng::Time::Reset(); }
  // Declared before the scene, so it is built first and destroyed last.
  coretest::FoundationEnv env;
  eng::Scene scene;
};

TEST_F(StageItemsTest, HitHidesThePickupAndTellsItsType) {
  Pickups p(scene);
  p.mgr->Load(1, MakeStage(1, {}, eGameType::def, 1));
  const StageItem::stageItemType types[] = {StageItem::stageItemType::gem, StageItem::stageItemType::coin,
                                            StageItem::stageItemType::item};
  for (int i = 0; i < kPerGroup; ++i) {
    EXPECT_EQ(p.item(0, i)->Hit(), types[i]);
    EXPECT_FALSE(p.itemOn(0, i));
  }
  // This pickup was hidden by the loop above, so the test also proves that Show brings a collected
  // pickup back. The type is changed after loading, and Hit has to report the new one.
  auto* enemyPickup = p.item(0, 0);
  enemyPickup->ItemType = StageItem::stageItemType::enemy;
  enemyPickup->Show();
  EXPECT_TRUE(p.itemOn(0, 0));
  EXPECT_EQ(enemyPickup->Hit(), StageItem::stageItemType::enemy);
}

// Values 1 to 5 show the group one below them, so 3 shows group 2. With 0, or with values outside
// that range such as 6 and -1, no group is shown and the manager is disabled.
TEST_F(StageItemsTest, SpecialInfoChoosesTheGroup) {
  struct Case {
    int special, group;  // -1: none
    bool turning;
  } cases[] = {{0, -1, false}, {1, 0, true}, {2, 1, true}, {3, 2, true},
               {4, 3, true},   {5, 4, true}, {6, -1, false}, {-1, -1, false}};
  for (const auto& c : cases) {
    // Each case gets its own scene, because Load treats a repeated stage index differently from a
    // new one.
    eng::Scene s;
    Pickups p(s);
    p.mgr->Load(2, MakeStage(1, {}, eGameType::def, c.special));
    // With an expected group of -1 no index matches, so every group has to be off.
    for (int g = 0; g < kGroups; ++g) EXPECT_EQ(p.groupOn(g), g == c.group) << "SpecialInfo " << c.special;
    EXPECT_EQ(p.mgr->enabled(), c.turning) << "SpecialInfo " << c.special;
    // The stage index is remembered even when the stage shows no pickups.
    EXPECT_EQ(p.mgr->PrevStage, 2);
  }
}

TEST_F(StageItemsTest, TakenItemPickupIsNeverOfferedAgain) {
  EXPECT_EQ(StageItemMgr::HitItemKey(12), "hit_12_item");
  Pickups p(scene);
  // The mark belongs to stage 4, which would otherwise show group 2 for SpecialInfo 3.
  eng::Prefs::SetInt("hit_4_item", 1);
  p.mgr->Load(4, MakeStage(1, {}, eGameType::def, 3));
  for (int g = 0; g < kGroups; ++g) EXPECT_FALSE(p.groupOn(g));
  EXPECT_TRUE(p.mgr->enabled());  // the manager still turns
  // Another stage's mark does not count.
  p.mgr->Load(5, MakeStage(1, {}, eGameType::def, 3));
  EXPECT_TRUE(p.groupOn(2));
}

TEST_F(StageItemsTest, CollectedPickupsComeBackByTheGroupRules) {
  struct Case {
    int special, group;
    bool backOnSameStage;
  } cases[] = {{1, 0, false}, {2, 1, false}, {3, 2, false}, {4, 3, true}, {5, 4, true}};
  for (const auto& c : cases) {
    eng::Scene s;
    Pickups p(s);
    const StageInfo st = MakeStage(1, {}, eGameType::def, c.special);
    // The first load makes 7 the remembered stage, so the next load with 7 counts as a repeat. On
    // a repeat, groups 0 to 2 keep collected pickups hidden, while groups 3 and 4 show them again.
    p.mgr->Load(7, st);
    p.item(c.group, 0)->Hit();
    p.item(c.group, 1)->Hit();
    p.mgr->Load(7, st);  // the same stage again (retry, or loaded again from the title)
    EXPECT_EQ(p.itemOn(c.group, 0), c.backOnSameStage) << "SpecialInfo " << c.special;
    EXPECT_EQ(p.itemOn(c.group, 1), c.backOnSameStage) << "SpecialInfo " << c.special;
    EXPECT_TRUE(p.itemOn(c.group, 2));
    p.mgr->Load(8, st);  // another stage index: every pickup is back
    EXPECT_TRUE(p.itemOn(c.group, 0));
    EXPECT_TRUE(p.itemOn(c.group, 1));
  }
}

TEST_F(StageItemsTest, RetryAfterAFailureKeepsCollectedCoinsOfGroupZeroOnly) {
  struct Case {
    int special, group;
    bool back;
  } cases[] = {{1, 0, false}, {4, 3, true}};
  for (const auto& c : cases) {
    eng::Scene s;
    StageField f(s, 1, 1);
    // The groups must hang on the field's own manager, since it is the stage manager's load and
    // restart that have to reach them.
    Pickups p(s, f.items);
    UserInfo::Init();
    // Kept equal to the level loaded below, so that the retry concerns the same stage. The plain
    // stage in front only serves to put the tested one at index 1.
    UserInfo::Manager->NowStage = 1;
    f.SetStages({MakeStage(1), MakeStage(1, {}, eGameType::def, c.special)});
    f.mgr->Load(1);
    f.mgr->GameStart();
    p.item(c.group, 1)->Hit();  // two coins collected
    p.item(c.group, 2)->Hit();
    f.mgr->StageFailed();
    f.mgr->GameRestart();
    EXPECT_EQ(p.itemOn(c.group, 1), c.back);
    EXPECT_EQ(p.itemOn(c.group, 2), c.back);
    EXPECT_TRUE(p.itemOn(c.group, 0));
    // The profile is global. Clearing it at the end of each pass lets the next case begin with a
    // fresh one.
    UserInfo::ResetForTests();
  }
}

// A first load with index 0 behaves like a repeat of the same stage, so a pickup of group 0 that
// was already hidden is not shown again.
TEST_F(StageItemsTest, FirstLoadOfStageZeroKeepsTheSceneState) {
  Pickups p(scene);
  p.item(0, 1)->gameObject().SetActive(false);  // as the scene left it
  p.mgr->Load(0, MakeStage(1, {}, eGameType::def, 1));
  EXPECT_TRUE(p.groupOn(0));
  EXPECT_FALSE(p.itemOn(0, 1));
}

TEST_F(StageItemsTest, GroupsTurnAtFiftyDegreesPerSecond) {
  Pickups p(scene);
  p.mgr->Load(1, MakeStage(1, {}, eGameType::def, 2));
  gametest::Run(scene, 1.0f);
  EXPECT_NEAR(p.mgr->transform().localRotation, 50, 0.01f);
  // Together with the first second this makes 7.2 s, and 7.2 * 50 = 360 degrees.
  gametest::Run(scene, 6.2f);  // a full turn in 7.2 s
  const float r = p.mgr->transform().localRotation;
  // Rounding may leave the angle just past 0 or just short of 360, so both sides of the wrap are
  // accepted.
  EXPECT_TRUE(r < 0.05f || r > 359.95f) << r;
  // A stage without pickups stops the turning.
  p.mgr->Load(2, MakeStage(1, {}, eGameType::def, 0));
  const float still = p.mgr->transform().localRotation;
  gametest::Run(scene, 1.0f);
  EXPECT_FLOAT_EQ(p.mgr->transform().localRotation, still);
  // Pickups revolve with the groups.
  p.mgr->Load(3, MakeStage(1, {}, eGameType::def, 1));
  // Moved away from the centre, since a pickup at the pivot would not change its place when the
  // group turns.
  p.item(0, 0)->transform().localPosition = {0, 9, 0};
  const eng::Vec3 before = p.item(0, 0)->transform().position();
  gametest::Run(scene, 1.8f);  // 90 degrees
  const eng::Vec3 after = p.item(0, 0)->transform().position();
  EXPECT_NEAR(before.Length(), after.Length(), 1e-3f);
  // After 1.8 * 50 = 90 degrees the old and new directions are at right angles, so their dot
  // product is close to 0. The equal lengths checked above show that the distance from the centre
  // is kept.
  EXPECT_NEAR(before.xy().Dot(after.xy()), 0, 0.05f);
}

TEST_F(StageItemsTest, MissingGroupIsLoggedNotPlayed) {
  Pickups p(scene);
  // SpecialInfo 5 asks for index 4, which a list cut to two groups no longer has. Load must log
  // this once and show no other group in its place.
  p.mgr->GroupList.resize(2);
  eng::LogCapture log;
  p.mgr->Load(3, MakeStage(1, {}, eGameType::def, 5));
  EXPECT_EQ(log.Count("pickup group 4"), 1u);
  EXPECT_FALSE(p.groupOn(0));
  EXPECT_FALSE(p.groupOn(1));
}

}  // namespace
