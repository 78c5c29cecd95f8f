// Stage manager and rings: loading a stage, starting and restarting it, drawing rings in, moving
// to the next ring, the clear, the stars, time mode, the items, the ring layout and bad stage data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core_test_support.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "gameplay_test_support.h"
#include "stage/PlayField.h"

using gametest::Arc;
using gametest::MakeStage;
using gametest::StageField;

namespace {

class StageMgrTest : public ::testing::Test {
 protected:
  // Game time is shared by the whole process, so each test sets it back before it builds anything.
  void SetUp() override { eng::Time::Reset(); }
  coretest::FoundationEnv env;
  eng::Scene scene;
};

// Draws the current ring in completely: whole frames of 180 degrees per second until PullRoll
// reports the ring finished. Returns the number of calls.
int DrawRingIn(StageMgr& mgr, float power = 3.0f) {
  // The limit of 999 calls turns a ring that never finishes into -1 instead of an endless loop,
  // and callers check for a result above 0. At 3 degrees a call, a whole ring needs 121.
  for (int i = 1; i < 1000; ++i)
    if (mgr.PullRoll(power)) return i;
  return -1;
}

TEST_F(StageMgrTest, GetNowColorIsWhiteBeforeAnyStage) {
  StageField f(scene);
  EXPECT_EQ(f.mgr->GetNowColor(), eng::Color::White());
  EXPECT_FALSE(f.mgr->IsTimeMode());
  EXPECT_EQ(f.mgr->nowPlayTime(), 0);
  EXPECT_FALSE(f.mgr->PullRoll(10));  // nothing loaded: nothing to draw in
}

// Stage 1 has two rings and the scene three, so the third must be switched off. DieCount is set to
// 4 first, so the 0 at the end shows that Load reset it.
TEST_F(StageMgrTest, LoadShowsTheStageRingsInTheirColoursAndHidesTheRest) {
  StageField f(scene);
  f.SetStages({MakeStage(3), MakeStage(2)});
  f.mgr->DieCount = 4;
  f.mgr->Load(1);
  EXPECT_EQ(f.mgr->NowStage, &f.mgr->StageList[1]);
  EXPECT_TRUE(f.ringOn(0));
  EXPECT_TRUE(f.ringOn(1));
  EXPECT_FALSE(f.ringOn(2));
  EXPECT_EQ(f.rings[0]->Mat->color, gametest::kRingColors[0]);
  EXPECT_EQ(f.rings[1]->Mat->color, gametest::kRingColors[1]);
  EXPECT_FLOAT_EQ(f.rings[0]->AngleSpan(), 360);
  EXPECT_EQ(f.mgr->DieCount, 0);
}

TEST_F(StageMgrTest, LoadOutsideTheStageListLoadsStageZero) {
  StageField f(scene);
  f.SetStages({MakeStage(1), MakeStage(2), MakeStage(3)});
  // 3 is the first index past a list of three stages, the edge where an off-by-one would show.
  for (int level : {3, 4, -1, 1000}) {
    // Moves away from stage 0 first. Without this, a Load that ignored the bad level would pass as
    // well.
    f.mgr->Load(1);
    f.mgr->Load(level);
    EXPECT_EQ(f.mgr->NowStage, &f.mgr->StageList[0]) << "level " << level;
    EXPECT_EQ(f.mgr->NowLevel(), 0);
  }
}

TEST_F(StageMgrTest, OneRingStageClearsOnItsFirstRing) {
  StageField f(scene);
  f.SetStages({MakeStage(1)});
  f.mgr->Load(0);
  f.mgr->GameStart();
  // Lines count down to 0, so a stage with a single ring starts on its last one.
  EXPECT_EQ(f.mgr->NowRollLine, 0);
  EXPECT_FALSE(f.lineBreak->activeSelf());
  EXPECT_GT(DrawRingIn(*f.mgr), 0);
  EXPECT_TRUE(f.mgr->IsClear());
  EXPECT_TRUE(f.lineBreak->activeSelf());
  EXPECT_FALSE(f.ringOn(0));
  // Starting again switches the effect off and makes the ring whole.
  f.mgr->GameStart();
  EXPECT_FALSE(f.lineBreak->activeSelf());
  EXPECT_TRUE(f.ringOn(0));
  EXPECT_FLOAT_EQ(f.rings[0]->AngleSpan(), 360);
}

TEST_F(StageMgrTest, PullRollFinishesOnTheCallAfterReachingZero) {
  // The rule behind the rows: the power is taken off the span, and the ring finishes when the
  // result is below 0. 10 - 10 gives 0 and the ring stays; 10 - 10.5 is below 0, so it finishes
  // and the span is held at 0.
  struct Case {
    float left, power;
    bool finished;
    float spanAfter;
  } cases[] = {
      {10, 10, false, 0},    // exactly used up: stays at 0 for one call
      {10, 4, false, 6},
      {10, 10.5f, true, 0},  // below 0: finished at once
      {0, 0.01f, true, 0},   // the call after reaching 0
      {0, 0, false, 0},      // no power, no progress
      {360, 3, false, 357},
  };
  for (const auto& c : cases) {
    StageField f(scene);
    f.SetStages({MakeStage(1)});
    f.mgr->Load(0);
    f.mgr->GameStart();
    // Set after GameStart, which makes the ring whole again and would undo it.
    f.rings[0]->SetAngleSpan(c.left);
    EXPECT_EQ(f.mgr->PullRoll(c.power), c.finished) << c.left << " - " << c.power;
    EXPECT_FLOAT_EQ(f.rings[0]->AngleSpan(), c.spanAfter) << c.left << " - " << c.power;
    EXPECT_EQ(f.ringOn(0), !c.finished);
  }
}

TEST_F(StageMgrTest, WholeRingAtDefaultSpeedTakesTwoSeconds) {
  StageField f(scene);
  f.SetStages({MakeStage(1)});
  f.mgr->Load(0);
  f.mgr->GameStart();
  // 180 degrees per second in frames of 1/60 s: 3 degrees a frame, 120 frames to reach 0 and the
  // finishing call on the 121st.
  EXPECT_EQ(DrawRingIn(*f.mgr, 180.0f / 60.0f), 121);
}

TEST_F(StageMgrTest, ThreeRingStageMovesDownTheRingLines) {
  gametest::SoundRig sound(scene);
  StageField f(scene);
  f.SetStages({MakeStage(3, {{Arc()}, {Arc(), Arc()}, {Arc()}})});
  f.mgr->Load(0);
  f.mgr->GameStart();
  // Play starts on the highest line, RollMax - 1, and works down to 0.
  ASSERT_EQ(f.mgr->NowRollLine, 2);
  EXPECT_EQ(f.mgr->GetNowColor(), gametest::kRingColors[2]);
  EXPECT_TRUE(f.arc(2, 0)->gameObject().activeSelf());  // EnemyMax == RollMax: line 2 shown at load
  EXPECT_FALSE(f.arc(1, 0)->gameObject().activeSelf());

  // Finishing a ring that is not the last removes it and its arcs, but is no clear, and the
  // line-break effect stays off.
  ASSERT_GT(DrawRingIn(*f.mgr), 0);
  EXPECT_FALSE(f.mgr->IsClear());
  EXPECT_FALSE(f.ringOn(2));
  EXPECT_FALSE(f.arc(2, 0)->gameObject().activeSelf());
  EXPECT_FALSE(f.arc(2, 0)->m_bCreate);
  EXPECT_TRUE(f.destroyFx[2][0]->activeSelf());
  EXPECT_FALSE(f.lineBreak->activeSelf());

  // PullRoll does not move on by itself: after a finished ring the caller has to call NextRoll,
  // which makes the next line current, shows its arcs and plays the sound.
  f.mgr->NextRoll();
  EXPECT_EQ(f.mgr->NowRollLine, 1);
  EXPECT_EQ(f.mgr->GetNowColor(), gametest::kRingColors[1]);
  EXPECT_TRUE(f.arc(1, 0)->gameObject().activeSelf());
  EXPECT_TRUE(f.arc(1, 1)->gameObject().activeSelf());
  EXPECT_FALSE(f.arc(0, 0)->gameObject().activeSelf());
  EXPECT_TRUE(sound.source(eSound::lineclear)->isPlaying());

  ASSERT_GT(DrawRingIn(*f.mgr), 0);
  f.mgr->NextRoll();
  ASSERT_GT(DrawRingIn(*f.mgr), 0);
  EXPECT_TRUE(f.mgr->IsClear());
  EXPECT_TRUE(f.lineBreak->activeSelf());
}

TEST_F(StageMgrTest, NextRollOnLineZeroLogsAndChangesNothing) {
  gametest::SoundRig sound(scene);
  StageField f(scene);
  f.SetStages({MakeStage(1, {{Arc()}})});
  f.mgr->Load(0);
  f.mgr->GameStart();
  eng::LogCapture log;
  // There is no line below 0. The call must leave the line, the ring and the sound alone and say
  // so in the log once.
  f.mgr->NextRoll();
  EXPECT_EQ(log.Count("NextRoll"), 1u);
  EXPECT_EQ(f.mgr->NowRollLine, 0);
  EXPECT_FALSE(sound.source(eSound::lineclear)->isPlaying());
  EXPECT_FLOAT_EQ(f.rings[0]->AngleSpan(), 360);
}

TEST_F(StageMgrTest, StarsFollowTheEnemyContacts) {
  struct Case {
    // No contact gives 3 stars, one or two give 2, and from three on it is 1, however many follow:
    // a cleared stage never drops to none.
    int contacts, stars;
  } cases[] = {{0, 3}, {1, 2}, {2, 2}, {3, 1}, {4, 1}, {20, 1}};
  StageField f(scene);
  f.SetStages({MakeStage(1)});
  for (const auto& c : cases) {
    // Loading sets the contacts back to 0, so each row counts from a clean start on the same
    // field.
    f.mgr->Load(0);
    for (int i = 0; i < c.contacts; ++i) f.mgr->StageFailed();
    EXPECT_EQ(f.mgr->DieCount, c.contacts);
    EXPECT_EQ(f.mgr->GetStarCount(), c.stars) << c.contacts << " contacts";
  }
}

TEST_F(StageMgrTest, ContinuesKeepTheContactsAndARetryResetsThem) {
  StageField f(scene);
  f.SetStages({MakeStage(2, {{Arc()}, {Arc()}})});
  f.mgr->Load(0);
  f.mgr->GameStart();
  f.mgr->PullRoll(100);
  f.mgr->StageFailed();  // contact, continue: play resumes where it was
  f.mgr->StageFailed();  // contact, continue
  EXPECT_EQ(f.mgr->GetStarCount(), 2);
  // 360 - 100 = 260: the two contacts after the pull did not touch the ring.
  EXPECT_FLOAT_EQ(f.rings[1]->AngleSpan(), 260);

  // A retry, unlike a continue, clears the contacts, goes back to the outermost line and makes its
  // ring whole. The single contact after it gives 2 stars, so the count really began at 0 again.
  f.mgr->GameRestart();
  EXPECT_EQ(f.mgr->GetStarCount(), 3);
  EXPECT_EQ(f.mgr->NowRollLine, 1);
  EXPECT_FLOAT_EQ(f.rings[1]->AngleSpan(), 360);
  EXPECT_TRUE(f.arc(1, 0)->m_bCreate);
  f.mgr->StageFailed();
  EXPECT_EQ(f.mgr->GetStarCount(), 2);
}

TEST_F(StageMgrTest, RetryRecreatesTheArcsOfTheProfileStage) {
  UserInfo::Init();
  // The profile's stage is set to the one loaded below, so a retry that takes the stage from the
  // profile finds the same arcs.
  UserInfo::Manager->NowStage = 0;
  StageField f(scene);
  f.SetStages({MakeStage(2, {{Arc()}, {Arc()}})});
  f.mgr->Load(0);
  f.mgr->GameStart();
  ASSERT_GT(DrawRingIn(*f.mgr), 0);  // ring line 1 finished: its arcs are gone
  EXPECT_FALSE(f.arc(1, 0)->m_bCreate);
  f.mgr->GameRestart();
  EXPECT_TRUE(f.arc(1, 0)->m_bCreate);
  EXPECT_TRUE(f.arc(1, 0)->gameObject().activeSelf());
  EXPECT_TRUE(f.ringOn(1));
}

TEST_F(StageMgrTest, TimeModeFollowsThePlayTime) {
  struct Case {
    int playTime;
    bool timed;
  } cases[] = {{0, false}, {1, true}, {45, true}};
  for (const auto& c : cases) {
    StageField f(scene);
    // The last argument is the play time. 0 means a stage without a limit, and a single second is
    // enough to make it a timed one.
    f.SetStages({MakeStage(1, {}, eGameType::def, 0, c.playTime)});
    f.mgr->Load(0);
    EXPECT_EQ(f.mgr->IsTimeMode(), c.timed);
    EXPECT_EQ(f.mgr->nowPlayTime(), c.playTime);
  }
}

TEST_F(StageMgrTest, ItemsGoToTheArcsOfTheCurrentLine) {
  StageField f(scene);
  f.SetStages({MakeStage(2, {{Arc()}, {Arc(), Arc()}})});
  f.mgr->Load(0);
  f.mgr->GameStart();
  f.mgr->UseItemTime(true);
  // Stopping time reaches the arcs of all three lines, not just the current one, so arcs on later
  // lines are stopped too.
  for (int k = 0; k < 3; ++k)
    for (Enemy* e : f.arcs[static_cast<size_t>(k)]) EXPECT_TRUE(e->bStopFlag);
  f.mgr->UseItemTime(false);
  EXPECT_FALSE(f.arc(0, 0)->bStopFlag);

  f.mgr->UseBomb();
  EXPECT_FALSE(f.arc(1, 0)->m_bCreate);
  EXPECT_FALSE(f.arc(1, 1)->m_bCreate);
  EXPECT_TRUE(f.arc(0, 0)->m_bCreate);  // the next line's arcs stay
}

TEST_F(StageMgrTest, RingsLieOutsideTheReachAndGlideInward) {
  using playfield::kReachRadius;
  using playfield::kRingSpacing;
  StageField f(scene);
  f.SetStages({MakeStage(3, {{Arc()}, {Arc()}, {Arc()}})});
  f.mgr->Load(0);
  f.mgr->GameStart();
  const float start[] = {kReachRadius + 2 * kRingSpacing, kReachRadius + kRingSpacing, kReachRadius};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(f.rings[static_cast<size_t>(k)]->Radius(), start[k]) << "ring " << k;
    // An arc has an inner and an outer radius; their middle must lie on its ring. The collider has
    // to end where the drawn arc ends, or contacts would not match what is seen.
    const auto* arcPie = f.arc(k, 0)->myChart;
    EXPECT_FLOAT_EQ(0.5f * (arcPie->innerRadius + arcPie->outerRadius), start[k]) << "arc of ring " << k;
    EXPECT_FLOAT_EQ(arcPie->Collider->outerRadius, arcPie->outerRadius);
  }

  ASSERT_GT(DrawRingIn(*f.mgr), 0);
  f.mgr->NextRoll();
  // NextRoll sets the target at once while the radius follows over several frames, so the two
  // differ during the glide.
  EXPECT_FLOAT_EQ(f.rings[1]->TargetRadius(), kReachRadius);
  gametest::Frames(scene, 6);  // 0.1 s into the glide
  const float mid = f.rings[1]->Radius();
  EXPECT_LT(mid, kReachRadius + kRingSpacing);
  EXPECT_GT(mid, kReachRadius);
  // The six frames above come on top of a full glide time, so the glide is over here. Each
  // remaining ring has moved in by one spacing.
  gametest::Run(scene, playfield::kRingGlideSeconds);
  EXPECT_FLOAT_EQ(f.rings[1]->Radius(), kReachRadius);
  EXPECT_FLOAT_EQ(f.rings[0]->Radius(), kReachRadius + kRingSpacing);
  const auto* arc0 = f.arc(0, 0)->myChart;
  EXPECT_FLOAT_EQ(0.5f * (arc0->innerRadius + arc0->outerRadius), kReachRadius + kRingSpacing);
}

TEST_F(StageMgrTest, BadRingCountsArePlayedWithinTheRingsTheSceneHas) {
  // The rings played are the smallest of RollMax, the rings in the scene and the colours, but at
  // least 1. For example 3 rings, RollMax 5 and 3 colours give 3, while a RollMax of -2 is raised
  // to 1.
  struct Case {
    int sceneRings, rollMax, colours, played;
  } cases[] = {
      {3, 5, 3, 3},  // more rings than the scene has
      {2, 3, 3, 2},  // ring list shorter than RollMax
      {3, 0, 3, 1},  // no ring at all: one
      {3, -2, 3, 1},
      {3, 3, 1, 1},  // fewer colours than rings
      {3, 3, 3, 3},  // good data: no log line
  };
  for (const auto& c : cases) {
    eng::Scene s;
    StageField f(s, c.sceneRings);
    StageInfo st = MakeStage(3);
    st.RollMax = c.rollMax;
    st.ColorList.resize(static_cast<size_t>(c.colours));
    f.SetStages({st});
    eng::LogCapture log;
    f.mgr->Load(0);
    f.mgr->GameStart();
    EXPECT_EQ(f.mgr->RollCount(), c.played) << c.rollMax;
    EXPECT_EQ(f.mgr->NowRollLine, c.played - 1);
    // Starting the game must not repeat the line that loading wrote, and good data must write
    // none.
    EXPECT_EQ(log.Count("RollMax"), c.played == c.rollMax ? 0u : 1u);
    // Every ring of it can be drawn in down to the clear.
    for (int line = c.played - 1; line >= 0; --line) {
      ASSERT_GT(DrawRingIn(*f.mgr), 0);
      if (line > 0) f.mgr->NextRoll();
    }
    EXPECT_TRUE(f.mgr->IsClear());
  }
}

TEST_F(StageMgrTest, NoRingsInTheSceneNeverCrashes) {
  StageField f(scene, 0);
  f.SetStages({MakeStage(3, {{Arc()}})});
  f.mgr->Load(0);
  f.mgr->GameStart();
  // 500 degrees would finish a whole ring at once. With no ring in the scene nothing can finish,
  // so the stage is never cleared, and the colour comes from the stage data instead of a ring.
  EXPECT_FALSE(f.mgr->PullRoll(500));
  EXPECT_FALSE(f.mgr->IsClear());
  EXPECT_EQ(f.mgr->GetNowColor(), gametest::kRingColors[0]);
}

namespace fs = std::filesystem;

class StageMgrInitTest : public StageMgrTest {
 protected:
  void SetUp() override {
    StageMgrTest::SetUp();
    savedRoot_ = eng::Resources::Root();
    // mkdtemp writes the unique name over the X's in place, so the template has to be a string
    // that can be changed. Each test gets a folder of its own.
    std::string tmpl = (fs::temp_directory_path() / "ringsip-stagemgr-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "level");
    fs::create_directories(root_ / "table");
    eng::Resources::SetRoot(root_.string());
  }
  void TearDown() override {
    eng::Resources::SetRoot(savedRoot_);
    // With an error code, a failed removal is ignored instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream out(root_ / name, std::ios::binary);
    out << text;
  }
  fs::path root_;
  std::string savedRoot_;
};

TEST_F(StageMgrInitTest, InitLoadsTheStagesOfTheChosenLayout) {
  Write("level/001", "0,0,,1,FF0000,00FF00,0000FF,1,1_2L0D2S0A,,,");
  Write("level/002", "1,30,,2,FF0000,00FF00,0000FF,0,,,,1");
  // The first two lines of the table are headings and give no stage, so the table holds one. The
  // files under level/ hold just their stage line, which makes two.
  Write("table/stage_info", "GameType,PlayTime\n#header\n2,0,,3,FF0000,00FF00,0000FF,0,,,,\n");
  struct Case {
    bool separate;
    size_t stages;
  } cases[] = {{true, 2}, {false, 1}};
  for (const auto& c : cases) {
    eng::Scene s;
    StageField f(s);
    f.mgr->LevelLoadSeparate = c.separate;
    // This flag and the 99 below are leftovers that Init has to clear: it must hide rings and arcs
    // and set MaxStage to the number of stages it loaded.
    f.arc(0, 0)->m_bCreate = true;
    ProgramDefine::MaxStage = 99;
    f.mgr->Init();
    EXPECT_EQ(f.mgr->StageList.size(), c.stages);
    EXPECT_EQ(ProgramDefine::MaxStage, static_cast<int>(c.stages));
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(f.ringOn(k));
    EXPECT_FALSE(f.arc(0, 0)->m_bCreate);
    EXPECT_FALSE(f.arc(0, 0)->gameObject().activeSelf());
  }
}

TEST_F(StageMgrInitTest, MissingTableLeavesNoStages) {
  StageField f(scene);
  f.mgr->LevelLoadSeparate = false;
  eng::LogCapture log;
  // A missing table is logged and leaves an empty list with MaxStage at 0, so callers have to be
  // ready for a game without stages.
  f.mgr->Init();
  EXPECT_TRUE(f.mgr->StageList.empty());
  EXPECT_EQ(ProgramDefine::MaxStage, 0);
  EXPECT_TRUE(log.Contains("Load Error : stage"));
  f.mgr->Load(0);  // nothing to load: no crash
  EXPECT_EQ(f.mgr->NowStage, nullptr);
}

// Stages read once for many games: Init copies them, whichever loader is chosen, and reads no file
// (there is none where the resources point).
TEST(StageMgrPreloadedTest, InitCopiesThePreloadedStagesInsteadOfReadingTheAssets) {
  coretest::FoundationEnv env;
  eng::Log::SetStderr(false);
  const std::string oldRoot = eng::Resources::Root();
  // Points at a folder this test does not create, so stages can come from nowhere but the
  // preloaded list.
  eng::Resources::SetRoot((std::filesystem::temp_directory_path() / "ringsip-no-assets-here").string());
  const std::vector<StageInfo> preloaded = {MakeStage(3), MakeStage(1)};
  for (const bool separate : {true, false}) {
    SCOPED_TRACE(separate ? "one file per stage" : "one table");
    // The run without a list is the counter-check: it finds 0 stages, which shows that the 2 of
    // the other run were not read from disk.
    for (const bool withList : {true, false}) {
      eng::Scene scene;
      StageField f(scene);
      f.mgr->LevelLoadSeparate = separate;
      // The manager is given a pointer, so the vector must outlive the call to Init; it is
      // declared outside the loops for that.
      f.mgr->Preloaded = withList ? &preloaded : nullptr;
      f.mgr->Init();
      ASSERT_EQ(f.mgr->StageList.size(), withList ? 2u : 0u);
      EXPECT_EQ(ProgramDefine::MaxStage, withList ? 2 : 0);
      if (withList) {
        EXPECT_EQ(f.mgr->StageList[0].RollMax, 3);
      }
    }
  }
  // The root is shared by the whole process, and later tests need the real one back.
  eng::Resources::SetRoot(oldRoot);
}

}  // namespace
