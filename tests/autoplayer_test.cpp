// The auto-player: its model of the line and straw moves exactly as the real ones do, its forecast
// of every kind of arc holds the arc, and it keeps the straw off enemy pickups and stopped arcs
// while still finishing the stage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Random.h"
#include "rig_test_support.h"
#include "kit/RollObjectPie.h"
#include "stage/AutoPlayer.h"
#include "stage/Enemy.h"
#include "stage/PlayField.h"
#include "stage/PlayerColGroup.h"
#include "stage/StageItem.h"
#include "stage/StageItemMgr.h"

using gametest::Arc;
using gametest::MakeStage;
using rigtest::Rig;

namespace {

void ExpectSame(const LineModel& want, const LineModel& got, int frame) {
  SCOPED_TRACE("frame " + std::to_string(frame));
  EXPECT_NEAR(got.length, want.length, 1e-4f);
  EXPECT_EQ(got.longFinished, want.longFinished);
  EXPECT_EQ(got.pressed, want.pressed);
  EXPECT_EQ(got.btnInit, want.btnInit);
  EXPECT_EQ(got.shown, want.shown);
  EXPECT_EQ(got.strawOK, want.strawOK);
  EXPECT_NEAR(got.strawLength, want.strawLength, 1e-4f);
  EXPECT_EQ(got.grow, want.grow);
  EXPECT_EQ(got.shrink, want.shrink);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got.seg[i].on, want.seg[i].on) << "segment " << i;
    if (got.seg[i].on && want.seg[i].on) {
      EXPECT_NEAR(got.seg[i].pos, want.seg[i].pos, 1e-3f) << "segment " << i;
      EXPECT_NEAR(got.seg[i].len, want.seg[i].len, 1e-3f) << "segment " << i;
    }
  }
  EXPECT_NEAR(got.Top(), want.Top(), 1e-3f);
}

// Presses of every rhythm (long holds through ring changes, releases at full length, taps fast
// enough to use up the draining slots): one frame ahead, the model says what the real line does.
TEST(AutoPlayerTest, LineModelMovesAsThePlayerLineAndStraw) {
  struct Case {
    const char* name;
    int holdMin, holdMax, releaseMin, releaseMax;  // frames
  } cases[] = {
      {"long holds", 30, 200, 5, 40},
      {"releases at full length", 21, 30, 1, 3},
      {"rapid taps", 1, 3, 1, 2},
      {"mixed", 1, 60, 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(3, false);
    rig.SetStage(0, rigtest::Bare(3));
    rig.Start(0);
    eng::Random rhythm(17);
    bool held = false;
    int left = 0;
    for (int frame = 0; frame < 1500 && rig.status() == Player::eStatus::play; ++frame) {
      if (left-- <= 0) {
        held = !held;
        left = held ? rhythm.RangeInt(c.holdMin, c.holdMax + 1) : rhythm.RangeInt(c.releaseMin, c.releaseMax + 1);
      }
      LineModel model;
      model.Sync(*rig.f.player);
      const int line = rig.f.stageMgr->NowRollLine;
      const float arcBefore = rig.arcLeft();
      model.Press(held);
      model.Step(rig.game.step());
      held ? rig.Press() : rig.Release();
      rig.Frame();
      // A ring drawn in takes the line away at once; the model leaves that to the next sync.
      if (rig.f.stageMgr->NowRollLine != line || rig.status() != Player::eStatus::play || rig.arcLeft() > arcBefore)
        continue;
      LineModel real;
      real.Sync(*rig.f.player);
      ExpectSame(model, real, frame);
      if (HasFailure()) return;
    }
  }
}

// Whatever an arc does (turning at a constant speed, slowing down and turning round, changing
// speed, standing still), its forecast span holds where it really is in every frame looked ahead.
TEST(AutoPlayerTest, ArcForecastHoldsTheArc) {
  struct Case {
    const char* name;
    EnemyInfo arc;
    bool stop;
  } cases[] = {
      {"right", Arc(EnemyLength::Normal, EnemyDirection::RightLoop, EnemySpeed::Veryfast, 10), false},
      {"left", Arc(EnemyLength::Short, EnemyDirection::LeftLoop, EnemySpeed::Slow, 200), false},
      {"random direction", Arc(EnemyLength::Long, EnemyDirection::Random, EnemySpeed::Fast, 40), false},
      {"random speed", Arc(EnemyLength::Normal, EnemyDirection::LeftLoop, EnemySpeed::Random, 90), false},
      {"random both", Arc(EnemyLength::Random, EnemyDirection::Random, EnemySpeed::Random, 300), false},
      {"stopped", Arc(EnemyLength::VeryLong, EnemyDirection::RightLoop, EnemySpeed::Normal, 0), true},
  };
  constexpr int kAhead = 48;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(5, false);
    // Stage index 30: past the hold-back of random turns (10) and of random speeds (20).
    rig.SetStage(30, MakeStage(1, {{c.arc}}));
    rig.Start(30);
    Enemy* e = rig.f.arcs[0][0];
    ASSERT_TRUE(e->gameObject().activeSelf());
    if (c.stop) rig.f.stageMgr->UseItemTime(true);
    const float dt = rig.game.step();
    const float span = e->myChart->angleSpan;
    int turns = 0;
    bool dir = e->Direction;
    std::vector<AutoPlayer::Span> forecast;
    for (int frame = 0; frame < 3600; frame += kAhead) {
      AutoPlayer::PredictArc(*e, dt, kAhead, forecast);
      for (int i = 0; i < kAhead; ++i) {
        rig.Frame();
        if (e->Direction != dir) {
          dir = e->Direction;
          ++turns;
        }
        const AutoPlayer::Span& s = forecast[static_cast<size_t>(i)];
        const float lo = e->myChart->startAngle + e->transform().rotation();
        float d = std::fmod(lo - s.lo, 360.0f);
        if (d < 0) d += 360;
        if (d > 359.99f) d -= 360;
        ASSERT_LE(d, s.hi - s.lo - span + 1e-2f) << "frame " << frame << " + " << i + 1;
        ASSERT_GE(d, -1e-2f) << "frame " << frame << " + " << i + 1;
      }
    }
    if (c.arc.Dir == EnemyDirection::Random) {
      EXPECT_GE(turns, 2);
    }
  }
}

// Enemy pickups turn under the straw with their group: holding on fails on one, the planner waits
// for it to pass and still draws the ring in.
TEST(AutoPlayerTest, KeepsTheStrawOffEnemyPickups) {
  for (bool planner : {false, true}) {
    SCOPED_TRACE(planner ? "planner" : "holding on");
    Rig rig;
    rig.SetStage(4, rigtest::Bare(1, eGameType::def, 5));  // pickup group 4 carries enemy pickups
    rig.f.items->transform().localRotation = 0;  // its first enemy pickup reaches the straw in 0.36 s
    rig.Start(4);
    int enemyPickups = 0;
    for (const StageItem* i : rig.f.pickups)
      if (i->ItemType == StageItem::stageItemType::enemy && i->gameObject().activeInHierarchy()) ++enemyPickups;
    ASSERT_EQ(enemyPickups, 2);
    if (planner) {
      rig.AutoPlay();
      EXPECT_EQ(rig.status(), Player::eStatus::clear);
      EXPECT_EQ(rig.f.stageMgr->DieCount, 0);
      for (const StageItem* i : rig.f.pickups)
        if (i->ItemType == StageItem::stageItemType::enemy) {
          EXPECT_TRUE(i->gameObject().activeSelf());
        }
    } else {
      rig.Press();
      rig.FramesUntil([&] { return rig.status() != Player::eStatus::play; });
      EXPECT_EQ(rig.status(), Player::eStatus::fail);
      EXPECT_TRUE(rig.f.player->EnemyHitEffect2->activeSelf());
    }
  }
}

// An arc held still on the straw by stop time: the planner keeps the line short of the ring for as
// long as it stands there, and finishes the ring once it moves away.
TEST(AutoPlayerTest, WaitsOutAnArcStoppedOnTheStraw) {
  Rig rig;
  rig.SetStage(12, MakeStage(1, {{Arc(EnemyLength::Normal, EnemyDirection::RightLoop, EnemySpeed::Normal, 60)}}));
  rig.Start(12);
  rig.f.stageMgr->UseItemTime(true);  // the arc stands over 60..120 degrees, across the straw
  AutoPlayer planner(*rig.f.player, *rig.f.stageMgr, *rig.f.enemyMgr, rig.f.items);
  bool held = false;
  float longest = 0;
  for (int i = 0; i < 300; ++i) {
    const bool hold = planner.Decide(rig.game.step());
    if (hold != held) rig.f.button->OnPress(held = hold);
    rig.Frame();
    longest = std::max(longest, rig.f.player->LineLength);
  }
  EXPECT_EQ(rig.status(), Player::eStatus::play);
  EXPECT_FLOAT_EQ(rig.arcLeft(), 360);
  EXPECT_LT(longest, playfield::kReachRadius - 0.5f * playfield::kRingThickness);
  EXPECT_GT(longest, 7.0f);  // the line waits just short of the ring
  rig.f.stageMgr->UseItemTime(false);
  rig.AutoPlay();
  EXPECT_EQ(rig.status(), Player::eStatus::clear);
  EXPECT_EQ(rig.f.stageMgr->DieCount, 0);
}

}  // namespace
