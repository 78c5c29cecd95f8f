// Gameplay scenarios on the whole play field, headless at a fixed step of 1/60 s: the button goes
// through the play button, the straw touches arcs and pickups through real contacts, and rings,
// arcs, sounds, effects, the profile and the rewards all take part as they do in the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "harness/AutoPlay.h"
#include "core/SmartPlayerPrefs.h"
#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Prefs.h"
#include "player_test_support.h"
#include "rig_test_support.h"
#include "kit/RollObjectPie.h"
#include "services/CustomAnalytics.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/Enemy.h"
#include "stage/MineObject.h"
#include "stage/OutdoorWorld.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageItem.h"
#include "stage/StageItemMgr.h"
#include "stage/World.h"

using gametest::Arc;
using gametest::MakeStage;
using playertest::RaiseCounter;
using rigtest::Bare;
using rigtest::Rig;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Names of the clips started, in order.
std::vector<std::string>* g_sounds = nullptr;
void OnSound(const eng::AudioSource& s, void*) {
  if (g_sounds && s.clip) g_sounds->push_back(s.clip->name);
}

class PlayScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sounds = &sounds;
    eng::AudioSource::SetPlayListener(&OnSound, nullptr);
  }
  void TearDown() override {
    eng::AudioSource::SetPlayListener(nullptr, nullptr);
    g_sounds = nullptr;
  }
  int Played(const std::string& name) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), name)); }
  int Events(const std::string& name) const {
    int n = 0;
    if (const LocalAnalyticsSink* sink = CustomAnalytics::LocalSink())
      for (const AnalyticsEvent& e : sink->Events()) n += e.name == name;
    return n;
  }
  std::vector<std::string> sounds;
};

TEST_F(PlayScenarioTest, HoldingFromTheStartGrowsFillsAndDrawsTheRingIn) {
  Rig rig;
  rig.SetStage(0, Bare(1));
  rig.Start(0);
  Player* p = rig.f.player;
  SoundManager* sound = rig.f.sound;
  rig.Press();
  EXPECT_TRUE(rig.f.avatars[0]->IsPressed());

  const int grow = rig.FramesUntil([&] { return p->LineLongFinished; });
  EXPECT_NEAR(grow * kStep, 1.0f / 3.0f, kStep + 1e-4f);  // 9 / 27 s
  EXPECT_FLOAT_EQ(p->LineLength, 9);
  EXPECT_FLOAT_EQ(p->ColGroup->Spoid->Length(), 9);
  EXPECT_TRUE(sound->m_bWaveSoundPlayFadeIn);  // the sip loop comes in as the line reaches the ring
  EXPECT_EQ(Played("vantrel"), 1);
  EXPECT_FLOAT_EQ(rig.arcLeft(), 360);

  const int fill = rig.FramesUntil([&] { return p->ColGroup->StrawOK; });
  EXPECT_NEAR(fill * kStep, 0.2f, kStep + 1e-4f);  // 9 / 45 s
  EXPECT_TRUE(rig.f.avatars[0]->IsHit());         // the avatar shows the ring's colour
  EXPECT_EQ(rig.f.avatars[0]->TargetMat->color, gametest::kRingColors[0]);
  const float before = rig.arcLeft();
  EXPECT_GT(before, 360 - 180 * kStep - 1e-3f);  // at most the filling frame itself drew in

  const int draw = rig.FramesUntil([&] { return rig.status() != Player::eStatus::play; });
  EXPECT_NEAR((fill + draw) * kStep, 2.2f, 2 * kStep + 1e-4f);  // 0.2 s to fill, 2 s to draw in
  EXPECT_EQ(rig.status(), Player::eStatus::clear);
  EXPECT_NEAR((grow + fill + draw) * kStep, 1.0f / 3.0f + 0.2f + 2.0f, 3 * kStep);
}

TEST_F(PlayScenarioTest, ReleaseAndRePressWhileDrawingIn) {
  Rig rig;
  rig.SetStage(0, Bare(1));
  rig.Start(0);
  Player* p = rig.f.player;
  rig.Press();
  rig.FramesUntil([&] { return rig.arcLeft() < 300; });
  ASSERT_TRUE(p->ColGroup->StrawOK);

  rig.Release();
  rig.Frame();
  const float arc = rig.arcLeft();
  EXPECT_FLOAT_EQ(p->LineLength, 9 - 27 * kStep);
  EXPECT_FALSE(p->LineLongFinished);
  EXPECT_TRUE(rig.f.sound->m_bWaveSoundPlayFadeOut);
  EXPECT_FALSE(rig.f.avatars[0]->IsHit());
  EXPECT_FALSE(rig.f.avatars[0]->IsPressed());

  rig.Press();
  rig.Frame();  // back to full length
  EXPECT_FLOAT_EQ(p->LineLength, 9);
  EXPECT_FLOAT_EQ(rig.arcLeft(), arc);
  // The sip loop, still fading out, fades back in without starting over.
  EXPECT_TRUE(rig.f.sound->m_bWaveSoundPlayFadeIn);
  EXPECT_FALSE(rig.f.sound->m_bWaveSoundPlayFadeOut);
  EXPECT_EQ(Played("vantrel"), 1);
  rig.Frame();  // the straw counts as full at once: the ring goes on shrinking
  EXPECT_TRUE(p->ColGroup->StrawOK);
  EXPECT_NEAR(rig.arcLeft(), arc - 180 * kStep, 1e-3f);
}

TEST_F(PlayScenarioTest, ARingFinishedWhileHeldWaitsForARelease) {
  Rig rig;
  rig.SetStage(5, Bare(3));
  rig.Start(5);
  Player* p = rig.f.player;
  rig.Press();
  rig.FramesUntil([&] { return rig.f.stageMgr->NowRollLine == 1; });
  EXPECT_EQ(p->LineLength, 0);
  EXPECT_FALSE(p->ColGroup->IsShown());
  EXPECT_EQ(Played("lineclear"), 1);
  EXPECT_EQ(p->ColGroup->TargetMat->color, gametest::kRingColors[1]);  // the straw takes the next colour
  EXPECT_FALSE(rig.f.rings[2]->gameObject().activeSelf());

  rig.Frames(60);  // still held: nothing happens
  EXPECT_EQ(p->LineLength, 0);
  EXPECT_FLOAT_EQ(rig.arcLeft(), 360);
  EXPECT_FALSE(rig.f.rings[1]->Gliding());  // meanwhile the next ring has come to the reach
  EXPECT_FLOAT_EQ(rig.f.rings[1]->Radius(), 9);

  rig.Release();
  rig.Frame();
  rig.Press();
  rig.Frame();
  EXPECT_GT(p->LineLength, 0);
}

TEST_F(PlayScenarioTest, TheLastRingRaisesTheClearExactlyOnce) {
  Rig rig;
  rig.SetStage(5, Bare(2));
  RaiseCounter clear(Player::NotifyStageClear);
  rig.Start(5);
  for (int ring = 0; ring < 2; ++ring) {
    rig.Release();
    rig.Frame();
    rig.Press();
    rig.FramesUntil([&] { return rig.f.player->BtnInit || rig.status() != Player::eStatus::play; });
  }
  EXPECT_EQ(rig.status(), Player::eStatus::clear);
  EXPECT_EQ(clear.count, 1);
  EXPECT_TRUE(rig.f.lineBreak->activeSelf());
  EXPECT_EQ(rig.f.player->LineLength, 0);
  EXPECT_FALSE(rig.f.player->ColGroup->IsShown());
  rig.Release();
  rig.Press();
  rig.Frames(200);
  EXPECT_EQ(clear.count, 1);
  EXPECT_EQ(Events("level_complete"), 1);
  EXPECT_EQ(Played("lineclear"), 1);  // only between the two rings
  EXPECT_FALSE(rig.f.lineBreak->activeSelf());  // the one-shot effect has switched itself off
}

// A slow arc 100 degrees long turning towards the straw: every press while it covers the straw runs
// into it.
StageInfo OneBigArc(int playTime = 0) {
  return MakeStage(1, {{Arc(EnemyLength::VeryLong, EnemyDirection::LeftLoop, EnemySpeed::Veryslow, 120)}},
                   eGameType::def, 0, playTime);
}

TEST_F(PlayScenarioTest, AnArcContactFailsOnceUntilPlayGoesOn) {
  Rig rig;
  rig.SetStage(6, OneBigArc());
  RaiseCounter hits(Player::NotifyEnemyHit);
  rig.Start(6);
  rig.Press();
  rig.FramesUntil([&] { return rig.status() != Player::eStatus::play; });
  EXPECT_EQ(rig.status(), Player::eStatus::fail);
  EXPECT_EQ(hits.count, 1);
  EXPECT_EQ(rig.f.stageMgr->DieCount, 1);
  EXPECT_EQ(Events("level_fail"), 1);
  EXPECT_TRUE(rig.f.player->EnemyHitEffect->activeSelf());

  // Pressing on while failed changes nothing; the arcs keep turning.
  const float y = rig.f.arcs[0][0]->yangle;
  rig.Release();
  rig.Press();
  rig.Frames(30);
  EXPECT_EQ(hits.count, 1);
  EXPECT_EQ(rig.f.stageMgr->DieCount, 1);
  EXPECT_NE(rig.f.arcs[0][0]->yangle, y);

  // A continue plays on from where it stopped; the arc is still over the straw.
  rig.f.player->GameContinue();
  rig.Release();
  rig.Press();
  rig.FramesUntil([&] { return rig.status() != Player::eStatus::play; });
  EXPECT_EQ(hits.count, 2);
  EXPECT_EQ(rig.f.stageMgr->DieCount, 2);
}

TEST_F(PlayScenarioTest, StarsCountTheContactsOfTheWholeStage) {
  struct Case {
    int contacts, stars;
  } cases[] = {{0, 3}, {1, 2}, {2, 2}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contacts);
    Rig rig;
    rig.SetStage(6, OneBigArc());
    rig.Start(6);
    for (int i = 0; i < c.contacts; ++i) {
      rig.Release();
      rig.Press();
      rig.FramesUntil([&] { return rig.status() != Player::eStatus::play; });
      ASSERT_EQ(rig.status(), Player::eStatus::fail);
      rig.f.player->GameContinue();
    }
    rig.Release();
    rig.AutoPlay();
    ASSERT_EQ(rig.status(), Player::eStatus::clear);
    const int gems = rig.user().GemCount;
    EXPECT_EQ(rig.game.session().CreditClear(), c.stars);
    EXPECT_EQ(rig.user().GemCount - gems, c.stars);
  }
}

TEST_F(PlayScenarioTest, StopTimeHoldsTheArcsStillWhileTheRingIsDrawnIn) {
  Rig rig;
  // Three arcs that will have turned over the straw within the two seconds the ring takes.
  rig.SetStage(15, MakeStage(1, {{Arc(EnemyLength::Normal, EnemyDirection::RightLoop, EnemySpeed::Normal, 0),
                                  Arc(EnemyLength::Short, EnemyDirection::LeftLoop, EnemySpeed::Fast, 180),
                                  Arc(EnemyLength::Normal, EnemyDirection::Random, EnemySpeed::Random, 250)}}));
  rig.Start(15);
  rig.user().ItemArray[static_cast<size_t>(eItem::StopTime)] = 1;
  ASSERT_TRUE(rig.f.player->UseItem(eItem::StopTime));
  rig.f.stageMgr->UseItemTime(true);  // as the in-game HUD does
  EXPECT_EQ(rig.user().ItemArray[static_cast<size_t>(eItem::StopTime)], 0);
  std::vector<float> still;
  for (int j = 0; j < 3; ++j) {
    const Enemy* e = rig.f.arcs[0][static_cast<size_t>(j)];
    still.push_back(e->yangle);
    ASSERT_TRUE(e->TimeEffect->activeSelf());
    const eng::Vec3 at = e->TimeEffect->transform.position(), centre = e->myChart->GetBoundCenter();
    EXPECT_NEAR(at.x, centre.x, 1e-4f);
    EXPECT_NEAR(at.y, centre.y, 1e-4f);
  }
  rig.Press();
  rig.FramesUntil([&] { return rig.status() != Player::eStatus::play; });
  EXPECT_EQ(rig.status(), Player::eStatus::clear);
  EXPECT_EQ(rig.f.stageMgr->DieCount, 0);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(rig.f.arcs[0][static_cast<size_t>(j)]->yangle, still[static_cast<size_t>(j)]);
}

TEST_F(PlayScenarioTest, ABombClearsTheArcsOfTheCurrentRingOnly) {
  Rig rig;
  rig.SetStage(15, MakeStage(2, {{Arc(EnemyLength::VeryLong, EnemyDirection::RightLoop, EnemySpeed::Slow, 40)},
                                 {Arc(EnemyLength::VeryLong, EnemyDirection::RightLoop, EnemySpeed::Slow, 40),
                                  Arc(EnemyLength::VeryLong, EnemyDirection::LeftLoop, EnemySpeed::Slow, 220)}}));
  rig.Start(15);
  ASSERT_EQ(rig.f.stageMgr->NowRollLine, 1);
  rig.user().ItemArray[static_cast<size_t>(eItem::Bomb)] = 1;
  ASSERT_TRUE(rig.f.player->UseItem(eItem::Bomb));
  EXPECT_TRUE(rig.f.player->BombEffect->activeSelf());
  std::vector<eng::Vec3> centres;
  for (int j = 0; j < 2; ++j) centres.push_back(rig.f.arcs[1][static_cast<size_t>(j)]->myChart->GetBoundCenter());
  rig.f.stageMgr->UseBomb();
  for (int j = 0; j < 2; ++j) {
    const Enemy* e = rig.f.arcs[1][static_cast<size_t>(j)];
    EXPECT_FALSE(e->gameObject().activeSelf());
    ASSERT_TRUE(e->EffDestroy->activeSelf());
    EXPECT_NEAR(e->EffDestroy->transform.position().x, centres[static_cast<size_t>(j)].x, 1e-4f);
    EXPECT_NEAR(e->EffDestroy->transform.position().y, centres[static_cast<size_t>(j)].y, 1e-4f);
  }
  EXPECT_TRUE(rig.f.arcs[0][0]->m_bCreate);  // the next ring keeps its arc
  // Nothing is left in the way: holding on draws the ring in.
  rig.Press();
  rig.FramesUntil([&] { return rig.f.stageMgr->NowRollLine == 0 || rig.status() != Player::eStatus::play; });
  EXPECT_EQ(rig.status(), Player::eStatus::play);
  EXPECT_EQ(rig.f.stageMgr->DieCount, 0);
  EXPECT_TRUE(rig.f.arcs[0][0]->gameObject().activeSelf());
}

// Random turns and speed changes wait a hundred times longer below their stage thresholds: the
// stage index goes from the stage manager's Load to the arcs.
TEST_F(PlayScenarioTest, RandomTurnsAndSpeedChangesStartAtTheirStages) {
  struct Case {
    int level;
    EnemyDirection dir;
    EnemySpeed speed;
    float firstLo, firstHi;  // seconds until the first change begins; 0: none within 60 s
  } cases[] = {
      {9, EnemyDirection::Random, EnemySpeed::Normal, 0, 0},
      {10, EnemyDirection::Random, EnemySpeed::Normal, 8, 12},
      {19, EnemyDirection::RightLoop, EnemySpeed::Random, 0, 0},
      {20, EnemyDirection::RightLoop, EnemySpeed::Random, 12, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Rig rig(11, false);
    rig.SetStage(c.level, MakeStage(1, {{Arc(EnemyLength::Short, c.dir, c.speed, 0)}}));
    rig.Start(c.level);
    const Enemy* e = rig.f.arcs[0][0];
    const int frames = rig.FramesUntil([&] { return e->m_bSpeedFadeIn || e->m_bSpeedFadeOut; }, 3600);
    if (c.firstHi == 0) {
      EXPECT_EQ(frames, -1);
    } else {
      ASSERT_GT(frames, 0);
      EXPECT_GE(frames * kStep, c.firstLo - kStep);
      EXPECT_LE(frames * kStep, c.firstHi + kStep);
    }
  }
}

// Every pickup the straw takes is credited; the stage's item pickup is taken once, is never offered
// again and unlocks a decoration, and once all are unlocked gives an item instead.
TEST_F(PlayScenarioTest, PickupsAreCreditedAndTheItemPickupIsTakenOnce) {
  {
    Rig rig;
    rig.SetStage(7, Bare(3, eGameType::def, 1));  // gems and coins
    rig.Start(7);
    rig.AutoPlay();
    ASSERT_EQ(rig.status(), Player::eStatus::clear);
    int gems = 0, coins = 0;
    for (const StageItem* i : rig.f.pickups) {
      if (i->gameObject().parent() != rig.f.pickupGroups[0] || i->gameObject().activeSelf()) continue;
      gems += i->ItemType == StageItem::stageItemType::gem;
      coins += i->ItemType == StageItem::stageItemType::coin;
    }
    EXPECT_GT(gems + coins, 0);
    EXPECT_EQ(rig.user().GemCount, gems);
    EXPECT_EQ(rig.user().CashCount, coins);
    EXPECT_EQ(Played("gem_get"), gems);
    EXPECT_EQ(Played("cash_buy"), coins);
  }
  sounds.clear();

  const std::string key = StageItemMgr::HitItemKey(8);
  for (bool allUnlocked : {false, true}) {
    SCOPED_TRACE(allUnlocked ? "all decorations unlocked" : "decorations left");
    Rig r2;
    if (allUnlocked) {
      for (std::string_view k : OutdoorWorld::ObjKeys) eng::Prefs::SetInt(k, 1);
      r2.f.outdoor->Init();
    }
    r2.SetStage(8, Bare(3, eGameType::def, 3));  // the item pickup
    r2.f.items->transform().localRotation = 40;     // it comes under the straw after 1 s
    r2.Start(8);
    ASSERT_TRUE(r2.f.pickupGroups[2]->activeSelf());
    r2.AutoPlay();
    ASSERT_EQ(r2.status(), Player::eStatus::clear);
    EXPECT_TRUE(eng::Prefs::HasKey(key));
    EXPECT_EQ(Played("item_buy"), 1);
    int unlocked = 0, effects = 0;
    for (size_t i = 0; i < r2.f.outdoor->ObjList.size(); ++i) {
      unlocked += r2.f.outdoor->ObjList[i]->activeSelf();
      effects += r2.f.outdoor->EffList[i]->activeSelf();
      if (!allUnlocked && r2.f.outdoor->ObjList[i]->activeSelf()) {
        EXPECT_TRUE(eng::Prefs::HasKey(OutdoorWorld::ObjKeys[i]));
      }
    }
    int items = 0;
    for (int n : r2.user().ItemArray) items += n;
    EXPECT_EQ(unlocked, allUnlocked ? 7 : 1);
    EXPECT_EQ(items, allUnlocked ? 1 : 0);
    EXPECT_LE(effects, allUnlocked ? 0 : 1);
    // Played again, the stage offers no pickups at all.
    r2.Start(8);
    for (eng::GameObject* g : r2.f.pickupGroups) EXPECT_FALSE(g->activeSelf());
    sounds.clear();
  }
}

// What the straw took stays taken on a retry of the same stage in groups 0 to 2; groups 3 and 4 are
// whole again on every try.
TEST_F(PlayScenarioTest, TakenPickupsComeBackOnARetryOnlyInTheLastTwoGroups) {
  struct Case {
    int special, group;
    bool back;
  } cases[] = {{1, 0, false}, {2, 1, false}, {4, 3, true}, {5, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.special);
    Rig rig;
    rig.SetStage(9, Bare(3, eGameType::def, c.special));
    rig.Start(9);
    rig.AutoPlay(300);
    auto hidden = [&] {
      int n = 0;
      for (eng::GameObject* o : rig.f.pickupGroups[static_cast<size_t>(c.group)]->children()) n += !o->activeSelf();
      return n;
    };
    const int taken = hidden();
    ASSERT_GT(taken, 0);
    // The retry, as the main scene controller does it.
    rig.f.stageMgr->GameRestart();
    rig.f.player->GameStart();
    EXPECT_TRUE(rig.f.pickupGroups[static_cast<size_t>(c.group)]->activeSelf());
    EXPECT_EQ(hidden(), c.back ? 0 : taken);
  }
}

TEST_F(PlayScenarioTest, EachRewardTypeIsCreditedOnClear) {
  struct Case {
    eGameType type;
    int rewardCount;
  } cases[] = {{eGameType::def, 0}, {eGameType::coin, 0}, {eGameType::star, 0}, {eGameType::jackpot, 0},
               {eGameType::item, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Rig rig;
    StageInfo s = Bare(1, c.type);
    s.RewardCount = c.rewardCount;
    rig.SetStage(3, s);
    const ringsip::StageRun run = ringsip::AutoPlayStage(rig.game, 3, 60);
    ASSERT_TRUE(run.cleared);
    CollectionMgr* m = rig.f.collection;
    ASSERT_NE(m->NowCollection, nullptr);
    EXPECT_TRUE(m->NowCollection->gameObject().activeSelf());  // revealed
    EXPECT_FALSE(rig.f.itemBox->activeSelf());
    const UserInfo& u = rig.user();
    const int starGems = 3;
    switch (c.type) {
      case eGameType::def:
        EXPECT_EQ(m->SaveResList, std::vector<int>{1});
        EXPECT_EQ(u.GemCount, starGems);
        break;
      case eGameType::coin: EXPECT_EQ(u.CashCount, 1); break;
      case eGameType::star: EXPECT_EQ(u.GemCount, starGems + 3); break;
      case eGameType::jackpot: EXPECT_EQ(u.JackpotFlag, 1 << m->NowCollection->ObjIndex); break;
      case eGameType::item: EXPECT_EQ(u.ItemArray[2], 1); break;
      default: break;
    }
    // The profile was saved with it: the stored gems match.
    EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", -1), u.GemCount);
  }
}

TEST_F(PlayScenarioTest, CollectionKeysGrowWithEveryNewCollectible) {
  Rig rig;
  for (int level : {0, 2, 4}) rig.SetStage(level, Bare(1, eGameType::def));
  for (int level : {0, 2, 4, 2}) {
    const ringsip::StageRun run = ringsip::AutoPlayStage(rig.game, level, 60);
    ASSERT_TRUE(run.cleared);
  }
  // Each clear hands out the next collectible not yet collected.
  EXPECT_EQ(rig.f.collection->SaveResList, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(eng::Prefs::GetInt("colCount"), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(eng::Prefs::GetInt("c_" + std::to_string(i)), i + 1);
}

TEST_F(PlayScenarioTest, SceneryFollowsTheStagePlayed) {
  struct Case {
    int level, ground;
    bool special;
  } cases[] = {{0, 0, false}, {40, 1, false}, {80, 2, true}};
  Rig rig(1, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    rig.Start(c.level);
    World* w = rig.f.world;
    const eng::GameObject* marker = w->PosObj[static_cast<size_t>(c.level)];
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_EQ(w->nowStage, c.level);
    const eng::Vec3 at = w->transform().localPosition, m = marker->transform.localPosition;
    EXPECT_FLOAT_EQ(at.x, -m.x);
    EXPECT_FLOAT_EQ(at.y, -m.y);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(rig.f.outdoor->BottomList[static_cast<size_t>(g)]->activeSelf(), g == c.ground);
    EXPECT_EQ(rig.f.outdoor->SpecialObj->activeSelf(), c.special);
  }
  // A cleared stage glides the world on to the next marker.
  rig.f.world->NextStage(81);
  rig.Frames(40);
  const eng::Vec3 m = rig.f.world->PosObj[81]->transform.localPosition;
  EXPECT_NEAR(rig.f.world->transform().localPosition.x, -m.x, 1e-4f);
  EXPECT_NEAR(rig.f.world->transform().localPosition.y, -m.y, 1e-4f);
}

}  // namespace
