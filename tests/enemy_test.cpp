// Enemy arcs: set-up from the stage data, motion, random turns and speed changes with their
// hold-back in early stages, stop time, removal and the bomb, which arcs show at load, the arc's
// mesh bounds and collider, and stage data outside the ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core_test_support.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "gameplay_test_support.h"

using gametest::Arc;
using gametest::MakeStage;
using gametest::StageField;

namespace {

// Members are destroyed in reverse order, so env outlives the scene declared after it. Tests that
// loop over cases build a local scene for each case, so that no arc or timer carries over, while
// this one stays alive beside it.
class EnemyTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Time::Reset(); }
  coretest::FoundationEnv env;
  eng::Scene scene;
};

// One arc on ring line 0 of a one-ring stage, shown and moving.
struct OneArc {
  StageField f;
  Enemy* e;
  // The stage index `level` decides whether random turns (from 10) and random speed changes (from
  // 20) are held back. One enemy line on a one-ring stage makes the two counts equal, which is
  // what shows the arc at load; with unequal counts it would wait hidden.
  OneArc(eng::Scene& s, int level, const EnemyInfo& info) : f(s, 1, 1) {
    f.enemies->Load(level, MakeStage(1, {{info}}));
    // The arc object belongs to the field and is filled in by Load, so this pointer still holds
    // after a second Load on the same field.
    e = f.arc(0, 0);
  }
};

TEST_F(EnemyTest, LengthSetsTheArcSize) {
  struct Case {
    EnemyLength len;
    float span;
  } cases[] = {{EnemyLength::VeryShort, 20}, {EnemyLength::Short, 40}, {EnemyLength::Normal, 60},
               {EnemyLength::Long, 80},      {EnemyLength::VeryLong, 100}};
  for (const auto& c : cases) {
    eng::Scene s;
    OneArc a(s, 0, Arc(c.len));
    EXPECT_FLOAT_EQ(a.e->myChart->angleSpan, c.span);
    // The collider has a span of its own. If it drifted from the drawn one, the arc would hit
    // where nothing is seen.
    EXPECT_FLOAT_EQ(a.e->myChart->Collider->angleSpan, c.span);
  }
}

TEST_F(EnemyTest, RandomLengthIsTwentyToEightyNeverHundred) {
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    // Seeding must come before OneArc, whose constructor loads the stage and so makes the draw.
    // Fixed seeds make the set of lengths seen the same on each run.
    eng::Random::SeedPlay(seed);
    eng::Scene s;
    OneArc a(s, 0, Arc(EnemyLength::Random));
    const int span = static_cast<int>(std::lround(a.e->myChart->angleSpan));
    EXPECT_EQ(span, 20 * a.e->LengStep);
    seen.insert(span);
  }
  // LengStep runs from 1 to 4 here, 20 degrees a step. The 100 degrees of VeryLong can only be
  // asked for by name.
  EXPECT_EQ(seen, (std::set<int>{20, 40, 60, 80}));
}

TEST_F(EnemyTest, SpeedClassSetsTheSpeed) {
  struct Case {
    EnemySpeed speed;
    float degreesPerSecond;
  } cases[] = {{EnemySpeed::Veryslow, 60}, {EnemySpeed::Slow, 80},     {EnemySpeed::Normal, 100},
               {EnemySpeed::Fast, 120},    {EnemySpeed::Veryfast, 150}};
  for (const auto& c : cases) {
    eng::Scene s;
    OneArc a(s, 0, Arc(EnemyLength::Normal, EnemyDirection::RightLoop, c.speed));
    EXPECT_FLOAT_EQ(a.e->m_fSpeed, c.degreesPerSecond);
  }
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    eng::Random::SeedPlay(seed);
    eng::Scene s;
    OneArc a(s, 0, Arc(EnemyLength::Normal, EnemyDirection::RightLoop, EnemySpeed::Random));
    EXPECT_FLOAT_EQ(a.e->m_fSpeed, a.e->SpeedOf(a.e->SpeedStep));
    seen.insert(a.e->SpeedStep);
  }
  // Unlike the length, a random speed reaches all five classes, from 60 to 150 degrees a second.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(EnemyTest, CreatePlacesTheArcAtItsStartAngleUnturned) {
  OneArc a(scene, 0, Arc(EnemyLength::Normal, EnemyDirection::RightLoop, EnemySpeed::Normal, 135));
  gametest::Frames(scene, 30);
  // The same arc is loaded again after turning 50 degrees (30 frames at 100 a second). A turn left
  // over from the first load would put it at 140 instead of 90.
  a.f.enemies->Load(0, MakeStage(1, {{Arc(EnemyLength::Short, EnemyDirection::LeftLoop, EnemySpeed::Slow, 90)}}));
  EXPECT_FLOAT_EQ(a.e->myChart->startAngle, 90);
  EXPECT_FLOAT_EQ(a.e->myChart->Collider->startAngle, 90);
  EXPECT_FLOAT_EQ(a.e->yangle, 0);
  EXPECT_FLOAT_EQ(a.e->transform().localRotation, 0);
  EXPECT_FALSE(a.e->Direction);
  EXPECT_FALSE(a.e->m_bSpeedFadeIn);
  EXPECT_FALSE(a.e->m_bSpeedFadeOut);
}

TEST_F(EnemyTest, ArcsTurnAtTheirSpeedAndStayWithinAFullTurn) {
  struct Case {
    EnemyDirection dir;
    EnemySpeed speed;
    float afterOneSecond;
  } cases[] = {{EnemyDirection::RightLoop, EnemySpeed::Veryfast, 150},
               {EnemyDirection::LeftLoop, EnemySpeed::Veryfast, -150},
               {EnemyDirection::RightLoop, EnemySpeed::Veryslow, 60}};
  for (const auto& c : cases) {
    eng::Scene s;
    OneArc a(s, 0, Arc(EnemyLength::Normal, c.dir, c.speed));
    gametest::Frames(s, 60);
    EXPECT_NEAR(a.e->yangle, c.afterOneSecond, 0.01f);
    EXPECT_FLOAT_EQ(a.e->transform().localRotation, a.e->yangle);
    float lo = 0, hi = 0;
    // Twenty more seconds make 3000 degrees at 150 a second and 1200 at 60, so an angle that was
    // never wrapped would leave the range in each case.
    for (int i = 0; i < 60 * 20; ++i) {
      s.Frame(gametest::kStep);
      lo = std::min(lo, a.e->yangle);
      hi = std::max(hi, a.e->yangle);
    }
    EXPECT_GE(lo, -360.0f);
    EXPECT_LE(hi, 360.0f);
    EXPECT_GT(hi - lo, 300.0f);  // it really went round
  }
}

// Seconds of play until the arc starts slowing down for a turn, or -1 within `limit`.
float TimeToFirstTurn(eng::Scene& s, Enemy* e, float limit) {
  // Fade-out also marks a change to a lower speed class, so the answer means a turn just for arcs
  // whose speed is fixed. The scene is left at the frame where the slowing began, and callers can
  // follow the turn from there.
  for (int i = 1; i <= static_cast<int>(limit * 60); ++i) {
    s.Frame(gametest::kStep);
    if (e->m_bSpeedFadeOut) return static_cast<float>(i) / 60.0f;
  }
  return -1;
}

TEST_F(EnemyTest, RandomDirectionTurnsFromStageIndexTen) {
  for (uint64_t seed : {1u, 7u, 42u, 99u}) {
    eng::Random::SeedPlay(seed);
    {
      eng::Scene s;
      OneArc a(s, 9, Arc(EnemyLength::Normal, EnemyDirection::Random));
      // Below index 10 the wait is drawn a hundred times longer than the usual 8 to 12 s, so the
      // 300 s watched below stay clear of it. The direction is still picked at random once, at
      // load.
      EXPECT_GE(a.e->m_updateTimeDir, 800.0f);
      EXPECT_LE(a.e->m_updateTimeDir, 1200.0f);
      const bool dir = a.e->Direction;
      EXPECT_EQ(TimeToFirstTurn(s, a.e, 300), -1.0f) << "seed " << seed;
      EXPECT_EQ(a.e->Direction, dir);
    }
    {
      eng::Scene s;
      OneArc a(s, 10, Arc(EnemyLength::Normal, EnemyDirection::Random));
      const float t = TimeToFirstTurn(s, a.e, 30);
      EXPECT_GE(t, 8.0f) << "seed " << seed;
      // The timer is looked at once a frame, so a wait of just 12 s may be noticed a step late.
      EXPECT_LE(t, 12.0f + gametest::kStep) << "seed " << seed;
    }
  }
}

TEST_F(EnemyTest, RandomDirectionCountsOnlyWhileShown) {
  eng::Random::SeedPlay(3);
  StageField f(scene, 2, 1);
  // Two rings, arcs on line 0 only: EnemyMax 1 != RollMax 2, so nothing shows at load.
  f.enemies->Load(10, MakeStage(2, {{Arc(EnemyLength::Normal, EnemyDirection::Random)}}));
  Enemy* e = f.arc(0, 0);
  const float wait = e->m_updateTimeDir;
  // Twenty seconds are more than the longest wait of 12, so a timer that ran while hidden would
  // have run out by now.
  gametest::Run(scene, 20);
  EXPECT_FLOAT_EQ(e->m_updateTimeDir, wait);
  EXPECT_FLOAT_EQ(e->yangle, 0);
  f.enemies->EnemyShow(0);
  const float t = TimeToFirstTurn(scene, e, 30);
  // The full wait is still ahead after showing: hidden time is not taken off it.
  EXPECT_NEAR(t, wait, 2 * gametest::kStep);
}

TEST_F(EnemyTest, TurnStopsReversesAndSpeedsUpAgain) {
  eng::Random::SeedPlay(5);
  OneArc a(scene, 10, Arc(EnemyLength::Normal, EnemyDirection::Random, EnemySpeed::Normal));
  const bool dir = a.e->Direction;
  ASSERT_GT(TimeToFirstTurn(scene, a.e, 30), 0);
  // Slowing from 100 to within 3 of 0 takes about 3.5 s; it then turns round.
  int frames = 0;
  // The limit of 600 frames turns an arc that never reverses into a failed check instead of an
  // endless loop.
  while (a.e->Direction == dir && frames < 600) {
    scene.Frame(gametest::kStep);
    ++frames;
  }
  // The time fits a gap that shrinks by about its own size per second: ln(100 / 3) is 3.5.
  EXPECT_NEAR(frames / 60.0f, 3.5f, 0.2f);
  // Exactly 0, though the slowing ends within 3 of it: the remainder is dropped at the reversal,
  // and speeding up starts from rest.
  EXPECT_FLOAT_EQ(a.e->m_fSpeed, 0);
  EXPECT_TRUE(a.e->m_bSpeedFadeIn);
  EXPECT_FLOAT_EQ(a.e->m_targetSpeed, 100);
  // Speeding up again takes about as long and ends on the cruising speed.
  frames = 0;
  while (a.e->m_bSpeedFadeIn && frames < 600) {
    scene.Frame(gametest::kStep);
    ++frames;
  }
  EXPECT_NEAR(frames / 60.0f, 3.5f, 0.2f);
  EXPECT_FLOAT_EQ(a.e->m_fSpeed, 100);
  // The turn timer ran only while cruising: the next turn is 8 to 12 s away.
  EXPECT_GE(a.e->m_updateTimeDir, 8.0f - 0.01f);
  EXPECT_LE(a.e->m_updateTimeDir, 12.0f);
}

TEST_F(EnemyTest, RandomSpeedChangesFromStageIndexTwenty) {
  for (uint64_t seed : {2u, 11u, 64u}) {
    eng::Random::SeedPlay(seed);
    {
      eng::Scene s;
      OneArc a(s, 19, Arc(EnemyLength::Normal, EnemyDirection::RightLoop, EnemySpeed::Random));
      // Here too the early stages get a wait stretched a hundredfold, from 12 s to 1200 s, ten
      // times the 120 s run below.
      EXPECT_GE(a.e->m_updateTimeSpeed, 1200.0f);
      const float speed = a.e->m_fSpeed;
      gametest::Run(s, 120);
      EXPECT_FLOAT_EQ(a.e->m_fSpeed, speed) << "seed " << seed;
    }
    {
      eng::Scene s;
      OneArc a(s, 20, Arc(EnemyLength::Normal, EnemyDirection::RightLoop, EnemySpeed::Random));
      const float wait = a.e->m_updateTimeSpeed;
      EXPECT_GE(wait, 12.0f);
      EXPECT_LE(wait, 26.0f);
      const int step = a.e->SpeedStep;
      int frames = 0;
      // A new class may be faster or slower, so either fade flag ends the wait.
      while (!a.e->m_bSpeedFadeIn && !a.e->m_bSpeedFadeOut && frames < 60 * 30) {
        s.Frame(gametest::kStep);
        ++frames;
      }
      EXPECT_NEAR(frames / 60.0f, wait, 2 * gametest::kStep);
      // Drawing the current class again would be a change that nobody sees, so the pick is
      // repeated; the test after this one covers the limit on that.
      EXPECT_NE(a.e->SpeedStep, step);
      EXPECT_FLOAT_EQ(a.e->m_targetSpeed, a.e->SpeedOf(a.e->SpeedStep));
      EXPECT_EQ(a.e->m_bSpeedFadeIn, a.e->m_targetSpeed > a.e->SpeedOf(step));
      // Eight seconds are enough for the widest gap, 150 - 60 = 90, which closes to 3 in about
      // ln(30) = 3.4 s, and too short for the next change, at least 12 s away.
      gametest::Run(s, 8);
      EXPECT_FLOAT_EQ(a.e->m_fSpeed, a.e->m_targetSpeed);
    }
  }
}

TEST_F(EnemyTest, SpeedRedrawStopsAfterTenDraws) {
  struct Case {
    std::vector<int> draws;
    int current, picked, used;
  } cases[] = {
      {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 2, 2, 10},  // ten equal draws: the class stays
      {{3}, 1, 3, 1},
      {{1, 1, 4}, 1, 4, 3},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 0, 3, 10},  // the tenth draw still counts
  };
  for (const auto& c : cases) {
    size_t used = 0;
    // The scripted draws stand in for the random source, and `used` counts the calls. Past the end
    // the last value repeats, so {3} could be drawn for ever. With current 1 and {1, 1, 4}, two
    // draws are refused and the third is taken.
    const int picked = Enemy::PickSpeedStep(c.current, [&] { return c.draws[std::min(used++, c.draws.size() - 1)]; });
    EXPECT_EQ(picked, c.picked);
    EXPECT_EQ(used, static_cast<size_t>(c.used));
  }
}

TEST_F(EnemyTest, StopTimeHoldsArcsShownOrHidden) {
  StageField f(scene, 2, 1);
  f.enemies->Load(0, MakeStage(2, {{Arc()}, {Arc()}}));  // line 1 shown, line 0 waits hidden
  Enemy* shown = f.arc(1, 0);
  Enemy* hidden = f.arc(0, 0);
  Enemy* idle = f.arc(2, 0);  // not in this stage
  gametest::Frames(scene, 30);
  const float angle = shown->yangle;
  ASSERT_GT(angle, 0);

  f.enemies->UseItemTime(true);
  EXPECT_TRUE(f.timeFx[1][0]->activeSelf());
  // The arc object turns about the ring's centre, so its own position would put the effect in the
  // middle of the ring. The bound centre lies on the arc itself.
  EXPECT_EQ(f.timeFx[1][0]->transform.position(), shown->myChart->GetBoundCenter());
  EXPECT_FALSE(f.timeFx[0][0]->activeSelf());  // hidden arc: no effect
  EXPECT_FALSE(f.timeFx[2][0]->activeSelf());  // not in play: no effect
  EXPECT_TRUE(idle->bStopFlag);
  gametest::Frames(scene, 60);
  EXPECT_FLOAT_EQ(shown->yangle, angle);

  // An arc shown during stop time starts stopped.
  f.enemies->EnemyShow(0);
  gametest::Frames(scene, 60);
  // The stop was given while this arc was hidden, and the flag has to survive being shown.
  // Otherwise it would have turned 100 degrees in this second.
  EXPECT_FLOAT_EQ(hidden->yangle, 0);

  f.enemies->UseItemTime(false);
  EXPECT_TRUE(f.timeFx[1][0]->activeSelf());  // releasing does not switch the effect off
  gametest::Frames(scene, 60);
  EXPECT_NEAR(shown->yangle, angle + 100, 0.05f);  // same speed, from the same angle
  EXPECT_NEAR(hidden->yangle, 100, 0.05f);
}

TEST_F(EnemyTest, StopHoldsTheRandomTimersToo) {
  eng::Random::SeedPlay(8);
  OneArc a(scene, 20, Arc(EnemyLength::Normal, EnemyDirection::Random, EnemySpeed::Random));
  const float dirWait = a.e->m_updateTimeDir;
  a.e->SetStop(true);
  // Thirty seconds outlast both waits, at most 12 s for a turn and 26 s for a speed change, so a
  // timer still running would have fired.
  gametest::Run(scene, 30);
  EXPECT_FLOAT_EQ(a.e->m_updateTimeDir, dirWait);
  EXPECT_FALSE(a.e->m_bSpeedFadeOut);
}

TEST_F(EnemyTest, SetStopOnAnArcNotInPlayShowsNothingButHolds) {
  OneArc a(scene, 0, Arc());
  // Takes the loaded arc out of play again. The stop flag is still set on it, so that an arc
  // brought in later starts held, but no effect may appear for it.
  a.e->Init();
  a.e->SetStop(true);
  EXPECT_TRUE(a.e->bStopFlag);
  EXPECT_FALSE(a.f.timeFx[0][0]->activeSelf());
}

TEST_F(EnemyTest, BombRemovesTheCurrentLineOnceWithEffectsAtTheCentres) {
  StageField f(scene, 2, 2);
  f.enemies->Load(0, MakeStage(2, {{Arc()}, {Arc(EnemyLength::Normal, EnemyDirection::RightLoop,
                                                  EnemySpeed::Normal, 0),
                                              Arc(EnemyLength::Short, EnemyDirection::LeftLoop,
                                                  EnemySpeed::Fast, 200)}}));
  gametest::Frames(scene, 20);
  // Read before the bomb: the effects must stand where the arcs had turned to by then, and the
  // comparison below is exact.
  const eng::Vec3 c0 = f.arc(1, 0)->myChart->GetBoundCenter();
  const eng::Vec3 c1 = f.arc(1, 1)->myChart->GetBoundCenter();
  f.enemies->UseBomb(1);
  for (int j = 0; j < 2; ++j) {
    EXPECT_FALSE(f.arc(1, j)->m_bCreate);
    EXPECT_FALSE(f.arc(1, j)->gameObject().activeSelf());
    EXPECT_TRUE(f.destroyFx[1][static_cast<size_t>(j)]->activeSelf());
  }
  EXPECT_EQ(f.destroyFx[1][0]->transform.position(), c0);
  EXPECT_EQ(f.destroyFx[1][1]->transform.position(), c1);
  EXPECT_TRUE(f.arc(0, 0)->m_bCreate);
  EXPECT_FALSE(f.destroyFx[0][0]->activeSelf());

  // The effects stay on until something ends them, so they are switched off by hand. If the second
  // bomb on the same line played them again, it would show; the cleared m_bCreate is what holds it
  // back.
  f.destroyFx[1][0]->SetActive(false);
  f.destroyFx[1][1]->SetActive(false);
  f.enemies->UseBomb(1);
  EXPECT_FALSE(f.destroyFx[1][0]->activeSelf());
  EXPECT_FALSE(f.destroyFx[1][1]->activeSelf());
}

TEST_F(EnemyTest, WhichArcsShowAtLoad) {
  struct Case {
    int rollMax, enemyMax;
    std::array<bool, 3> shown;
  } cases[] = {
      {3, 3, {false, false, true}},
      {3, 2, {false, false, false}},
      {2, 2, {false, true, false}},
      {1, 1, {true, false, false}},
      {1, 0, {false, false, false}},
  };
  for (const auto& c : cases) {
    eng::Scene s;
    StageField f(s, 3, 1);
    std::vector<std::vector<EnemyInfo>> lines(static_cast<size_t>(c.enemyMax), {Arc()});
    f.enemies->Load(0, MakeStage(c.rollMax, lines));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(f.arc(k, 0)->gameObject().activeSelf(), c.shown[static_cast<size_t>(k)])
          << c.rollMax << "/" << c.enemyMax << " line " << k;
      // Being created and being shown are separate: the waiting lines are already set up, merely
      // switched off.
      EXPECT_EQ(f.arc(k, 0)->m_bCreate, k < c.enemyMax);
    }
  }
}

TEST_F(EnemyTest, ThreeRingsTwoEnemyLinesShowLineOneAfterTheFirstRing) {
  StageField f(scene, 3, 1);
  f.SetStages({MakeStage(3, {{Arc()}, {Arc()}})});
  f.mgr->Load(0);
  f.mgr->GameStart();
  EXPECT_FALSE(f.arc(1, 0)->gameObject().activeSelf());
  while (!f.mgr->PullRoll(10)) {
  }
  f.mgr->NextRoll();
  EXPECT_TRUE(f.arc(1, 0)->gameObject().activeSelf());
  EXPECT_FALSE(f.arc(0, 0)->gameObject().activeSelf());
}

TEST_F(EnemyTest, StageDataOutsideTheRangesIsClampedOrSkipped) {
  // More arcs than arc objects on a line: the extra arcs are left out.
  {
    eng::Scene s;
    StageField f(s, 1, 2);
    eng::LogCapture log;
    f.enemies->Load(0, MakeStage(1, {{Arc(), Arc(), Arc(), Arc()}}));
    EXPECT_TRUE(f.arc(0, 0)->m_bCreate);
    EXPECT_TRUE(f.arc(0, 1)->m_bCreate);
    // One message for the line, though two of its four arcs are left out.
    EXPECT_EQ(log.Count("arc objects"), 1u);
  }
  // More enemy lines than ring lines, or than the stage lists.
  {
    eng::Scene s;
    StageField f(s, 3, 1);
    StageInfo st = MakeStage(3, {{Arc()}, {Arc()}, {Arc()}, {Arc()}});
    eng::LogCapture log;
    f.enemies->Load(0, st);
    EXPECT_EQ(log.Count("enemy lines"), 1u);
    st.EnemyList.resize(1);
    st.EnemyMax = 3;
    f.enemies->Load(0, st);
    // The capture keeps adding up over both loads, so 2 means one message from each.
    EXPECT_EQ(log.Count("enemy lines"), 2u);
    EXPECT_TRUE(f.arc(0, 0)->m_bCreate);
    EXPECT_FALSE(f.arc(1, 0)->m_bCreate);
  }
  // Classes outside their tables.
  struct Case {
    int len, dir, speed;
    float span, degreesPerSecond;
    bool direction;
    const char* logged;
  } cases[] = {
      {9, 0, 2, 60, 100, true, "length 9"},
      {-1, 0, 2, 60, 100, true, "length -1"},
      {2, 7, 2, 60, 100, true, "direction 7"},
      {2, 1, 9, 60, 100, false, "speed class 9"},
      {2, 1, -3, 60, 100, false, "speed class -3"},
  };
  for (const auto& c : cases) {
    eng::Scene s;
    eng::LogCapture log;
    // Index 30 is past both hold-backs, so timers and redraws work with the corrected values as
    // well. A value outside its table falls back to the normal one (60 degrees, 100 a second,
    // direction true) and leaves the others alone: speed class 9 still keeps direction 1, which is
    // false.
    OneArc a(s, 30, Arc(static_cast<EnemyLength>(c.len), static_cast<EnemyDirection>(c.dir),
                        static_cast<EnemySpeed>(c.speed)));
    EXPECT_FLOAT_EQ(a.e->myChart->angleSpan, c.span) << c.logged;
    EXPECT_FLOAT_EQ(a.e->m_fSpeed, c.degreesPerSecond) << c.logged;
    EXPECT_EQ(a.e->Direction, c.direction) << c.logged;
    EXPECT_EQ(log.Count(c.logged), 1u) << c.logged;
    gametest::Frames(s, 600);  // and it plays without trouble
  }
}

// The bounding box of a sector, found by sampling its outline densely.
eng::Vec2 SampledBoundCentre(eng::Vec2 c, float rin, float rout, float a0, float span) {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  // Including both ends puts the corners of the sector among the samples. The widest case, 300
  // degrees, is sampled every twelfth of a degree, far finer than the 0.01 allowed below.
  for (int i = 0; i <= 3600; ++i) {
    const float a = (a0 + span * static_cast<float>(i) / 3600.0f) * eng::kDeg2Rad;
    // The inner edge counts too: from 80 to 100 degrees the top is 9.5, on the outer edge, but the
    // bottom is 8.5 * sin(80) = 8.37 on the inner one, so the centre is at y = 8.94.
    for (float r : {rin, rout}) {
      minX = std::min(minX, c.x + r * std::cos(a));
      maxX = std::max(maxX, c.x + r * std::cos(a));
      minY = std::min(minY, c.y + r * std::sin(a));
      maxY = std::max(maxY, c.y + r * std::sin(a));
    }
  }
  return {0.5f * (minX + maxX), 0.5f * (minY + maxY)};
}

TEST_F(EnemyTest, BoundCentreIsTheCentreOfTheSectorBox) {
  struct Case {
    float start, span, rotation;
    eng::Vec2 pos;
  } cases[] = {
      {80, 20, 0, {0, 0}},    {80, 20, 90, {0, 0}},   {350, 40, 0, {0, 0}},  {0, 100, 0, {0, 0}},
      {45, 180, 30, {1, 2}},  {-30, 60, -400, {0, 0}}, {10, 300, 0, {0, 0}},
  };
  // A box side may touch the arc between its corners wherever the sector crosses an axis, as 80 to
  // 100 does at 90. The cases also run past 360 (350 + 40) and below -360 (-30 turned by -400
  // starts at -430), so crossings must be found outside a single turn.
  for (const auto& c : cases) {
    eng::GameObject* o = scene.CreateObject("pie");
    auto* pie = o->AddComponent<RollObjectPie>();
    pie->SetRadii(8.5f, 9.5f);
    pie->SetStartAngle(c.start);
    pie->SetAngleSpan(c.span);
    o->transform.localRotation = c.rotation;
    o->transform.localPosition = c.pos;
    const eng::Vec2 want = SampledBoundCentre(c.pos, 8.5f, 9.5f, c.start + c.rotation, c.span);
    const eng::Vec3 got = pie->GetBoundCenter();
    EXPECT_NEAR(got.x, want.x, 0.01f) << c.start << "+" << c.span << " rot " << c.rotation;
    EXPECT_NEAR(got.y, want.y, 0.01f) << c.start << "+" << c.span << " rot " << c.rotation;
  }
  eng::GameObject* o = scene.CreateObject("pie");
  o->transform.localPosition = {3, 4, 0};
  auto* pie = o->AddComponent<RollObjectPie>();
  EXPECT_EQ(pie->GetBoundCenter(), (eng::Vec3{3, 4, 0}));  // whole ring: its centre
  pie->SetAngleSpan(0);
  // The object's position (3, 4) is not used in this case, so an effect placed by it would go to
  // the world's origin.
  EXPECT_EQ(pie->GetBoundCenter(), (eng::Vec3{}));  // no mesh: the origin
}

TEST_F(EnemyTest, ArcColliderFollowsTheArcIntoAndOutOfTheStraw) {
  // A straw segment at the reach, pointing up; an arc of 20 degrees centred on it.
  eng::GameObject* straw = scene.CreateObject("straw");
  auto* box = straw->AddComponent<eng::BoxCollider>();
  box->center = {0, 9};
  // The box spans y 8.5 to 9.5, the same as the radii given to the arc below. Its half width of
  // 0.21 covers about 1.4 degrees to either side of 90, well inside the arc's 80 to 100 at first
  // and far from 130 later.
  box->size = {0.42f, 1.0f};
  OneArc a(scene, 0, Arc(EnemyLength::VeryShort, EnemyDirection::RightLoop, EnemySpeed::Normal, 80));
  a.e->myChart->SetRadii(8.5f, 9.5f);
  EXPECT_EQ(a.e->gameObject().tag, "Untagged");
  EXPECT_TRUE(a.e->myChart->Collider->Overlaps(*box));
  gametest::Frames(scene, 30);  // 50 degrees further: 130..150
  EXPECT_FALSE(a.e->myChart->Collider->Overlaps(*box));
}

}  // namespace
