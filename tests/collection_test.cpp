// Stage rewards and the collection: start-up from the saved keys, the reward each stage type
// presents, the reveal, the award of each reward kind and data that does not fit the scene.
#include <gtest/gtest.h>

#include <climits>

#include "core/SmartPlayerPrefs.h"
#include "core_test_support.h"
#include "dying_store_support.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "gameplay_test_support.h"
#include "kit/Tween.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"

using gametest::MakeStage;

namespace {

// The glow on the manager's object is found by its name.
struct Halo : eng::Component {};

// Builds a manager with its references filled in by hand, as a scene file would. The pointers are
// borrowed from the scene passed in, so that scene has to be declared before this struct and
// outlive it.
struct RewardScene {
  CollectionMgr* mgr = nullptr;
  Halo* halo = nullptr;
  eng::GameObject* path = nullptr;
  kit::TweenPosition* twPos = nullptr;
  kit::TweenScale* twScl = nullptr;

  // Parents the reward under `path`, so the tweens on that object move and scale whichever reward
  // is showing. `path` must therefore be set before the first call. Collectibles are told apart by
  // `id`, items and letters by `index`.
  CollectionObj* Make(eng::Scene& scene, const std::string& name, CollectionObj::eCollType type, int id, int index) {
    auto* c = scene.CreateObject(name, path)->AddComponent<CollectionObj>();
    c->CollType = type;
    c->ColID = id;
    c->ObjIndex = index;
    return c;
  }

  // `collectibles` collectibles with ids 1..n, four item rewards and `letters` jackpot letters.
  RewardScene(eng::Scene& scene, int collectibles = 5, int letters = 7) {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* o = scene.CreateObject("CollectionMgr");
    mgr = o->AddComponent<CollectionMgr>();
    halo = o->AddComponent<Halo>();
    path = scene.CreateObject("Path");
    twPos = path->AddComponent<kit::TweenPosition>();
    // The end values differ clearly from the start ones, so a test can tell a reset path (y 0,
    // scale 1) from a finished reveal (y 4, scale 3) after half a second.
    twPos->from = {0, 0, 0};
    twPos->to = {0, 4, 0};
    twPos->duration = 0.5f;
    twScl = path->AddComponent<kit::TweenScale>();
    twScl->from = {1, 1, 1};
    twScl->to = {3, 3, 1};
    twScl->duration = 0.5f;
    mgr->TwPos = twPos;
    mgr->TwScl = twScl;
    mgr->Path = &path->transform;
    mgr->ItemBox = scene.CreateObject("ItemBox");
    mgr->Coin = Make(scene, "Coin", CollectionObj::eCollType::coin, 0, 0);
    mgr->Star = Make(scene, "Star", CollectionObj::eCollType::star, 0, 0);
    // Indices 0 to 3 match the four entries of the profile's ItemArray.
    for (int i = 0; i < 4; ++i) mgr->Item.push_back(Make(scene, "Item", CollectionObj::eCollType::item, 0, i));
    for (int i = 0; i < letters; ++i)
      mgr->JackPotList.push_back(Make(scene, "Letter", CollectionObj::eCollType::jackpot, 0, i));
    // Ids start at 1 while the list starts at 0, so CollectionList[2] is the collectible with id
    // 3.
    for (int i = 0; i < collectibles; ++i)
      mgr->CollectionList.push_back(Make(scene, "Col", CollectionObj::eCollType::def, i + 1, 0));
  }
};

class CollectionTest : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp runs, so the profile is read from the fresh store
  // that `env` has installed.
  void SetUp() override {
    eng::Time::Reset();
    UserInfo::Init();
  }
  // Looks the profile up on each call, because some tests replace it with ResetForTests and Init;
  // a reference kept across that would be stale.
  UserInfo& user() { return *UserInfo::Manager; }
  // Declared before `scene` so that it is destroyed after it: objects going down with the scene
  // still find the test's store and device in place.
  coretest::FoundationEnv env;
  eng::Scene scene;
};

TEST_F(CollectionTest, StartupReadsTheSavedCollectionAndHidesTheRewards) {
  struct Case {
    int count;
    std::vector<int> slots;  // values of c_0, c_1, ...
    std::vector<int> list;
  } cases[] = {
      {0, {}, {}},
      {3, {4, 2, 9}, {4, 2, 9}},
      {3, {4, 0, -3}, {4}},  // entries of 0 or less are skipped
      {2, {4, 2, 9}, {4, 2}},  // only the first colCount positions
      {3, {7}, {7}},           // missing positions read 0
  };
  for (const auto& c : cases) {
    env.store->DeleteAll();
    eng::Prefs::SetInt("colCount", c.count);
    for (size_t i = 0; i < c.slots.size(); ++i) eng::Prefs::SetInt("c_" + std::to_string(i), c.slots[i]);
    // A scene per case, destroyed at the end of the round. Init keeps a manager that already
    // exists, so one left over from the previous case would stop the new one from registering.
    eng::Scene s;
    RewardScene r(s);
    s.Frame(gametest::kStep);  // Start: Manager and Startup
    EXPECT_EQ(CollectionMgr::Manager, r.mgr);
    EXPECT_EQ(r.mgr->SaveResList, c.list);
    EXPECT_EQ(r.mgr->NowHalo, r.halo);
    EXPECT_FALSE(r.mgr->Coin->gameObject().activeSelf());
    EXPECT_FALSE(r.mgr->Star->gameObject().activeSelf());
    for (auto* o : r.mgr->JackPotList) EXPECT_FALSE(o->gameObject().activeSelf());
    for (auto* o : r.mgr->CollectionList) EXPECT_FALSE(o->gameObject().activeSelf());
  }
  EXPECT_EQ(CollectionMgr::Manager, nullptr);  // gone with its scene
}

TEST_F(CollectionTest, StartupRunsOnceAndInitKeepsAnExistingManager) {
  RewardScene r(scene);
  r.mgr->Init();
  EXPECT_EQ(CollectionMgr::Manager, r.mgr);
  EXPECT_TRUE(r.mgr->bStartup);
  // Written after the first start-up has read an empty store. If Startup read the keys again, the
  // list would become {3} instead of staying empty.
  eng::Prefs::SetInt("colCount", 1);
  eng::Prefs::SetInt("c_0", 3);
  r.mgr->Startup();
  EXPECT_TRUE(r.mgr->SaveResList.empty());  // read once only
  eng::GameObject* other = scene.CreateObject("Other");
  auto* second = other->AddComponent<CollectionMgr>();
  second->Init();
  EXPECT_EQ(CollectionMgr::Manager, r.mgr);
  // The flag shows that the second manager stopped before its start-up, not merely that it left
  // the Manager pointer alone.
  EXPECT_FALSE(second->bStartup);
}

TEST_F(CollectionTest, TooLargeSavedCountIsReadUpToTheCollectionSize) {
  eng::Prefs::SetInt("colCount", 2000000000);
  eng::Prefs::SetInt("c_0", 5);
  RewardScene r(scene);
  eng::LogCapture log;
  r.mgr->Init();
  // The count is cut to 100, and of those positions just c_0 is stored; the other 99 read 0 and
  // are skipped.
  EXPECT_EQ(r.mgr->SaveResList, std::vector<int>{5});
  EXPECT_EQ(log.Count("colCount"), 1u);
}

// What the game never writes is repaired as it is read, with one log line each.
TEST_F(CollectionTest, ABadSavedCountOrIdIsRepairedWithOneLogLineEach) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> slots;
    std::vector<int> list;
    // The complete log lines expected, in any order; an empty list means the data must load
    // without a complaint.
    std::vector<std::string> lines;
  } cases[] = {
      {"a count below 0", -2, {5}, {}, {"Collection: colCount -2 is out of range, loaded as 0"}},
      {"a count past the collection", 2000000000, {5}, {5}, {"Collection: colCount 2000000000 is out of range, loaded as 100"}},
      {"ids outside 1 to 100",
       4,
       {4, 0, 101, -3},
       {4},
       {"Collection: c_1 0 is out of range, left out", "Collection: c_2 101 is out of range, left out",
        "Collection: c_3 -3 is out of range, left out"}},
      {"the first and the last id", 2, {1, 100}, {1, 100}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    env.store->DeleteAll();
    eng::Prefs::SetInt("colCount", c.count);
    for (size_t i = 0; i < c.slots.size(); ++i) eng::Prefs::SetInt("c_" + std::to_string(i), c.slots[i]);
    eng::Scene s;
    RewardScene r(s);
    // Capturing has to begin before Init, since that is where the saved keys are read.
    eng::LogCapture log;
    r.mgr->Init();
    r.mgr->Startup();  // read once only: no second line
    EXPECT_EQ(r.mgr->SaveResList, c.list);
    // The total catches extra lines that the loop below would miss. With the count cut to 100 and
    // just c_0 stored, the 99 missing positions must add no line of their own, whereas a 0 that is
    // really stored, as in c_1, is reported.
    EXPECT_EQ(log.Count("out of range"), c.lines.size());
    for (const std::string& line : c.lines) EXPECT_EQ(log.Count(line), 1u) << line;
  }
}

TEST_F(CollectionTest, EachStageTypePresentsItsReward) {
  RewardScene r(scene);
  r.mgr->Init();
  // Ids 1 and 2 count as collected, so a def stage has to present id 3, which is
  // CollectionList[2].
  r.mgr->SaveResList = {1, 2};
  StageInfo item = MakeStage(1, {}, eGameType::item);
  // For an item stage RewardCount is the position in the Item list and not an amount, so 2 selects
  // Item[2].
  item.RewardCount = 2;
  struct Case {
    StageInfo stage;
    CollectionObj* want;
  } cases[] = {
      {MakeStage(1, {}, eGameType::def), r.mgr->CollectionList[2]},  // first not yet collected
      {MakeStage(1, {}, eGameType::coin), r.mgr->Coin},
      {MakeStage(1, {}, eGameType::star), r.mgr->Star},
      {item, r.mgr->Item[2]},
      {MakeStage(1, {}, eGameType::max), nullptr},
  };
  for (const auto& c : cases) {
    // Everything Load should set is first put in the opposite state: box and glow off, path moved
    // and scaled, a tween running. Otherwise a later case could pass on what the case before it
    // left behind.
    r.mgr->ItemBox->SetActive(false);
    r.halo->SetEnabled(false);
    r.path->transform.localPosition = {5, 5, 0};
    r.path->transform.localScale = {2, 2, 2};
    r.twPos->PlayForward();
    r.mgr->Load(0, c.stage);
    EXPECT_EQ(r.mgr->NowCollection, c.want) << static_cast<int>(c.stage.GameType);
    EXPECT_EQ(r.mgr->GameType, c.stage.GameType);
    EXPECT_TRUE(r.mgr->ItemBox->activeSelf());
    EXPECT_TRUE(r.halo->enabled());
    EXPECT_FALSE(r.twPos->enabled());
    EXPECT_FALSE(r.twScl->enabled());
    // Position and scale must be back at the tweens' `from` values, so the reveal later starts
    // without a jump.
    EXPECT_EQ(r.path->transform.localPosition, (eng::Vec3{0, 0, 0}));
    EXPECT_EQ(r.path->transform.localScale, (eng::Vec3{1, 1, 1}));
    if (c.want) {
      EXPECT_FALSE(c.want->gameObject().activeSelf());  // hidden until the clear
    }
  }
}

TEST_F(CollectionTest, JackpotStagePresentsTheProfilesRandomLetter) {
  RewardScene r(scene);
  r.mgr->Init();
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    // Bits 1, 2 and 4 are set, so three letters are already held when the draw is made.
    user().JackpotFlag = 0b0010110;
    eng::Random::SeedPlay(seed);
    const int letter = user().GetJackpotLetter(true);
    // Seeding again replays the same random sequence, so the draw inside Load should repeat the
    // one just made. This holds as long as Load takes no other number from the play generator
    // before the letter.
    eng::Random::SeedPlay(seed);
    r.mgr->Load(0, MakeStage(1, {}, eGameType::jackpot));
    EXPECT_EQ(r.mgr->NowCollection, r.mgr->JackPotList[static_cast<size_t>(letter)]);
  }
}

TEST_F(CollectionTest, FirstCollectibleOnAFreshInstall) {
  RewardScene r(scene);
  r.mgr->Init();
  r.mgr->Load(0, MakeStage(1));
  r.mgr->ShowCollection();
  // The default of -1 separates a key that was not written from one that holds 0.
  EXPECT_EQ(eng::Prefs::GetInt("colCount", -1), 1);
  EXPECT_EQ(eng::Prefs::GetInt("c_0", -1), 1);
  EXPECT_EQ(r.mgr->SaveResList, std::vector<int>{1});
  EXPECT_TRUE(r.mgr->IsCollection(1));
  EXPECT_FALSE(r.mgr->IsCollection(2));
  EXPECT_TRUE(r.mgr->NowCollection->gameObject().activeSelf());
  EXPECT_FALSE(r.mgr->ItemBox->activeSelf());
  EXPECT_FALSE(r.halo->enabled());
  // The next def stage presents the next collectible.
  r.mgr->Load(0, MakeStage(1));
  EXPECT_EQ(r.mgr->NowCollection, r.mgr->CollectionList[1]);
  EXPECT_FALSE(r.mgr->CollectionList[0]->gameObject().activeSelf());  // the old one hidden again
}

// Killed at any commit of a clear's reward, the preference file holds the new collectible together
// with the clear's star gems, or neither.
TEST_F(CollectionTest, ANewCollectibleLandsInTheFileWithTheClearsGems) {
  // Collects the failing kill points instead of stopping at the first, so the message lists them
  // all together.
  std::vector<int> torn;
  killtest::EveryKillPoint([] {},
                           [] {
                             // Drops the profile held in memory, so that a run starts from what
                             // the store holds and not from the gems of the run before.
                             UserInfo::ResetForTests();
                             UserInfo::Init();
                             eng::Scene s;
                             RewardScene r(s);
                             r.mgr->Init();
                             r.mgr->Load(0, MakeStage(1));
                             // This mode leaves the gems waiting for the next save, so the credit
                             // has to come before ShowCollection, whose save then carries both.
                             UserInfo::Manager->CreditGems(3, SaveMode::WithNextSave);  // the clear's stars
                             r.mgr->ShowCollection();
                           },
                           [&](int k) {
                             const int count = eng::Prefs::GetInt("colCount", 0);
                             const int gems = SmartPlayerPrefs::GetInt("GemCount", 0);
                             // All three values have to be there. A count of 1 with 0 gems, or 3
                             // gems with a count of 0, is neither the old state nor the new one
                             // and counts as torn.
                             const bool given = count == 1 && eng::Prefs::GetInt("c_0", 0) == 1 && gems == 3;
                             // INT_MAX stands for the run that went through to its end, where the
                             // full reward is required; at the other points the untouched state is
                             // accepted too.
                             if (k == INT_MAX)
                               EXPECT_TRUE(given) << count << " " << gems;
                             else if (!given && !(count == 0 && gems == 0))
                               torn.push_back(k);
                           });
  EXPECT_TRUE(torn.empty()) << "torn after commit " << ::testing::PrintToString(torn);
}

TEST_F(CollectionTest, HundredthCollectibleRewritesAllKeys) {
  eng::Prefs::SetInt("colCount", 99);
  for (int i = 0; i < 99; ++i) eng::Prefs::SetInt("c_" + std::to_string(i), i + 1);
  // The scene needs the full set here, because the hundredth collectible sits at index 99 and the
  // default scene has five.
  RewardScene r(scene, CollectionMgr::DefCollectMax);
  r.mgr->Init();
  ASSERT_EQ(r.mgr->SaveResList.size(), 99u);
  r.mgr->Load(0, MakeStage(1));
  ASSERT_EQ(r.mgr->NowCollection, r.mgr->CollectionList[99]);
  // Removed after the list was loaded, so SaveResList still holds id 11 at position 10. The key
  // can come back with 11 only if the award writes every position and not just the new c_99.
  eng::Prefs::DeleteKey("c_10");
  r.mgr->ShowCollection();
  EXPECT_EQ(eng::Prefs::GetInt("colCount", -1), 100);
  EXPECT_EQ(eng::Prefs::GetInt("c_99", -1), 100);
  EXPECT_EQ(eng::Prefs::GetInt("c_10", -1), 11);
}

TEST_F(CollectionTest, AllCollectedShowsTheFirstAgainAndAwardsNothing) {
  RewardScene r(scene, 3);
  r.mgr->Init();
  // All three ids in mixed order: the search for an uncollected one finds nothing and falls back
  // to the first entry. The order also shows that the list is not sorted or extended by the award.
  r.mgr->SaveResList = {3, 1, 2};
  r.mgr->Load(0, MakeStage(1));
  EXPECT_EQ(r.mgr->NowCollection, r.mgr->CollectionList[0]);
  r.mgr->ShowCollection();
  EXPECT_EQ(r.mgr->SaveResList, (std::vector<int>{3, 1, 2}));
  // The list was set in memory and not saved, so a missing key proves that the award wrote nothing
  // for the collection.
  EXPECT_FALSE(eng::Prefs::HasKey("colCount"));
}

TEST_F(CollectionTest, EachRewardKindCreditsTheProfile) {
  struct Case {
    eGameType type;
    int rewardCount;
    // Expected totals, not gains: from 10 gems and 5 coins, a coin stage gives 5 + 1 = 6 coins and
    // a star stage 10 + 3 = 13 gems.
    int gems, coins, jackpot;
    std::array<int, 4> items;
  } cases[] = {
      {eGameType::coin, 0, 10, 6, 0, {0, 0, 0, 0}},
      {eGameType::star, 0, 13, 5, 0, {0, 0, 0, 0}},
      {eGameType::item, 3, 10, 5, 0, {0, 0, 0, 1}},
      {eGameType::item, 0, 10, 5, 0, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    eng::Scene s;
    RewardScene r(s);
    r.mgr->Init();
    // Set in memory only, and anew for each case, since the previous case's award is still in the
    // shared store.
    user().GemCount = 10;
    user().CashCount = 5;
    user().JackpotFlag = 0;
    user().ItemArray = {0, 0, 0, 0};
    StageInfo st = MakeStage(1, {}, c.type);
    st.RewardCount = c.rewardCount;
    r.mgr->Load(0, st);
    r.mgr->ShowCollection();
    EXPECT_EQ(user().GemCount, c.gems);
    EXPECT_EQ(user().CashCount, c.coins);
    EXPECT_EQ(user().JackpotFlag, c.jackpot);
    EXPECT_EQ(user().ItemArray, c.items);
    // Saved: a fresh profile reads the same.
    UserInfo::ResetForTests();
    UserInfo::Init();
    // The star case leaves 13 gems stored, so the item case after it reads 10 here only if its
    // award saves the gems along with the item.
    EXPECT_EQ(user().GemCount, c.gems);
    EXPECT_EQ(user().CashCount, c.coins);
    EXPECT_EQ(user().ItemArray, c.items);
  }
}

TEST_F(CollectionTest, JackpotLetterAlreadyHeldChangesNothing) {
  RewardScene r(scene);
  r.mgr->Init();
  // Set directly instead of through Load, which would draw a letter itself. Letter 3 corresponds
  // to bit 3 of JackpotFlag.
  r.mgr->NowCollection = r.mgr->JackPotList[3];
  user().JackpotFlag = 1 << 3;
  user().GemCount = 7;
  r.mgr->SetCollection();
  EXPECT_EQ(user().JackpotFlag, 1 << 3);
  // A letter held already is not turned into gems as a substitute.
  EXPECT_EQ(user().GemCount, 7);
  r.mgr->NowCollection = r.mgr->JackPotList[6];
  r.mgr->SetCollection();
  // The new letter is added to the old one: 8 | 64 = 72.
  EXPECT_EQ(user().JackpotFlag, (1 << 3) | (1 << 6));
}

TEST_F(CollectionTest, RevealPlaysFromTheStartEvenWhenHalfway) {
  RewardScene r(scene);
  r.mgr->Init();
  r.mgr->Load(0, MakeStage(1, {}, eGameType::coin));
  // Leaves both tweens halfway, as if an earlier reveal had been cut short; resuming from there
  // would show the reward already raised and enlarged.
  r.twPos->Sample(0.5f);
  r.twScl->Sample(0.5f);
  r.mgr->ShowCollection();
  EXPECT_FLOAT_EQ(r.twPos->factor(), 0);
  EXPECT_FLOAT_EQ(r.twScl->factor(), 0);
  EXPECT_TRUE(r.twPos->enabled());
  EXPECT_TRUE(r.twPos->forward());
  // Checked before any frame runs, so the path has to be moved back by ShowCollection itself and
  // not by the tween's next update.
  EXPECT_EQ(r.path->transform.localPosition, (eng::Vec3{0, 0, 0}));
  // Slightly longer than the 0.5 s duration, so both tweens have reached their end values.
  gametest::Run(scene, 0.6f);
  EXPECT_NEAR(r.path->transform.localPosition.y, 4, 1e-4f);
  EXPECT_NEAR(r.path->transform.localScale.x, 3, 1e-4f);
}

TEST_F(CollectionTest, RewardsMissingFromTheSceneAreSkipped) {
  // An item stage whose RewardCount is outside the Item list, and a letter beyond a short list.
  struct Case {
    eGameType type;
    // The Item list has positions 0 to 3, so 4 is the first one past it and -1 lies just before
    // it. With 0 letters in the scene, whichever letter is drawn has no object.
    int rewardCount, letters;
    const char* logged;
  } cases[] = {
      {eGameType::item, 4, 7, "Item reward 4"},
      {eGameType::item, -1, 7, "Item reward -1"},
      {eGameType::jackpot, 0, 0, "Jackpot letter"},
  };
  for (const auto& c : cases) {
    eng::Scene s;
    RewardScene r(s, 5, c.letters);
    r.mgr->Init();
    const int gems = user().GemCount;
    StageInfo st = MakeStage(1, {}, c.type);
    st.RewardCount = c.rewardCount;
    eng::LogCapture log;
    r.mgr->Load(0, st);
    EXPECT_EQ(r.mgr->NowCollection, nullptr);
    EXPECT_EQ(log.Count(c.logged), 1u) << c.logged;
    EXPECT_TRUE(r.mgr->ItemBox->activeSelf());
    // With no reward presented, the reveal must cope with a null NowCollection and credit nothing.
    r.mgr->ShowCollection();
    EXPECT_EQ(user().GemCount, gems);
  }
  // Reward objects whose index does not fit the profile.
  struct IndexCase {
    CollectionObj::eCollType type;
    int index;
  } bad[] = {{CollectionObj::eCollType::jackpot, 7},
             {CollectionObj::eCollType::jackpot, -1},
             {CollectionObj::eCollType::item, 4},
             {CollectionObj::eCollType::def, 0}};
  for (const auto& b : bad) {
    eng::Scene s;
    RewardScene r(s);
    r.mgr->Init();
    user().JackpotFlag = 0;
    user().ItemArray = {0, 0, 0, 0};
    // A def reward is identified by its id, so the bad value goes there too: 0 lies below the
    // first id, 1. For the other kinds the index is at fault: 7 is past letters 0 to 6, and 4 is
    // past items 0 to 3.
    CollectionObj* o = r.Make(s, "Bad", b.type, b.type == CollectionObj::eCollType::def ? b.index : 0, b.index);
    r.mgr->NowCollection = o;
    // Started after Init, so the single line expected below comes from SetCollection.
    eng::LogCapture log;
    r.mgr->SetCollection();
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(user().JackpotFlag, 0);
    EXPECT_EQ(user().ItemArray, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(r.mgr->SaveResList.empty());
  }
}

TEST_F(CollectionTest, HideCollectionHidesAndForgetsTheReward) {
  RewardScene r(scene);
  r.mgr->Init();
  r.mgr->Load(0, MakeStage(1, {}, eGameType::star));
  r.mgr->ShowCollection();
  ASSERT_TRUE(r.mgr->Star->gameObject().activeSelf());
  r.mgr->HideCollection();
  EXPECT_FALSE(r.mgr->Star->gameObject().activeSelf());
  // Forgetting matters as much as hiding: ShowCollection has already credited the star, and a
  // pointer kept here would let the later SetCollection award it a second time.
  EXPECT_EQ(r.mgr->NowCollection, nullptr);
  r.mgr->HideCollection();  // nothing to hide
  r.mgr->SetCollection();   // nothing to award
}

}  // namespace
