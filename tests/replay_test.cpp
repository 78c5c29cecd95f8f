// Determinism and replays: a run driven by the auto-player is recorded as an input log, written
// out as text and read back, then replayed in a fresh game with the same seed and clock; the play
// digest is the same at every checkpoint and at the end. Stages of every kind: the first one, a
// two-ring timed one with random speeds, timed ones with random turns and speeds (one of them with
// enemy pickups) and the one with the most arcs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/AutoPlay.h"
#include "scene/PlayDigest.h"
#include "scene/PlayFieldBuilder.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "harness/HeadlessGame.h"
#include "rig_test_support.h"
#include "stage/StageInfo.h"
#include "services/WebJsonManager.h"
#include "stage/StageMgr.h"

namespace {

constexpr int kCheckEvery = 30;  // frames

struct Recording {
  ringsip::StageRun run;
  eng::InputLog log;
  std::vector<std::string> checkpoints;
  std::string end;
};

Recording Record(int level, uint64_t seed) {
  Recording rec;
  ringsip::HeadlessGame game(rigtest::Options(seed));
  EXPECT_TRUE(game.ok()) << game.error();
  rec.run = ringsip::AutoPlayStage(game, level, 300, &rec.log, [&](int frame) {
    if (frame % kCheckEvery == 0) rec.checkpoints.push_back(ringsip::DescribePlay(game.field()));
  });
  rec.end = ringsip::DescribePlay(game.field());
  return rec;
}

// Replays `log` and compares with `rec`; returns the first difference ("" when none). `during`
// runs after every replayed frame, before the comparison.
std::string Replay(const Recording& rec, int level, uint64_t seed, const eng::InputLog& log,
                   ringsip::StageRun* runOut = nullptr, const std::function<void(int)>& during = {}) {
  ringsip::HeadlessGame game(rigtest::Options(seed));
  std::string diff;
  ringsip::StageRun run = ringsip::ReplayStage(game, level, log, [&](int frame) {
    if (during) during(frame);
    if (frame % kCheckEvery != 0) return true;
    const size_t i = static_cast<size_t>(frame / kCheckEvery - 1);
    if (i < rec.checkpoints.size()) {
      diff = ringsip::FirstDifference(rec.checkpoints[i], ringsip::DescribePlay(game.field()));
      if (!diff.empty()) diff = "frame " + std::to_string(frame) + ": " + diff;
    }
    return diff.empty();
  });
  if (diff.empty()) diff = ringsip::FirstDifference(rec.end, ringsip::DescribePlay(game.field()));
  if (runOut) *runOut = run;
  return diff;
}

struct Case {
  int level;
  uint64_t seed;
  bool timed, randomArcs;
};

class ReplayTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReplayTest, ReplayFromTheTextLogEndsInTheSameState) {
  const Case c = GetParam();
  {
    ringsip::HeadlessGame probe(rigtest::Options(c.seed, false));
    const StageInfo& s = probe.field().stageMgr->StageList.at(static_cast<size_t>(c.level));
    ASSERT_EQ(s.PlayTime > 0, c.timed);
    bool random = false;
    for (const EnemyLineInfo& l : s.EnemyList)
      for (const EnemyInfo& e : l.InfoList)
        random = random || e.Dir == EnemyDirection::Random || e.Speed == EnemySpeed::Random;
    ASSERT_EQ(random, c.randomArcs);
  }

  const Recording rec = Record(c.level, c.seed);
  ASSERT_TRUE(rec.run.cleared) << ringsip::DescribeRun(rec.run);
  ASSERT_FALSE(rec.checkpoints.empty());
  ASSERT_EQ(rec.log.size(), static_cast<size_t>(rec.run.frames));

  std::string err;
  auto back = eng::InputLog::FromText(rec.log.ToText(), &err);
  ASSERT_TRUE(back) << err;
  ringsip::StageRun run;
  EXPECT_EQ(Replay(rec, c.level, c.seed, *back, &run), "");
  EXPECT_TRUE(run.cleared);
  EXPECT_EQ(run.frames, rec.run.frames);
  EXPECT_EQ(run.seconds, rec.run.seconds);

  // The auto-player itself is deterministic: a second recording presses at the same frames.
  EXPECT_EQ(Record(c.level, c.seed).log, rec.log);
}

INSTANTIATE_TEST_SUITE_P(Stages, ReplayTest,
                         ::testing::Values(Case{0, 1, false, false}, Case{40, 2, true, true}, Case{95, 3, true, true},
                                           Case{134, 4, true, true}, Case{142, 5, true, true},
                                           Case{133, 6, false, true}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return "Stage" + std::to_string(i.param.level + 1);
                         });

// Saves and logins are not part of play: a replay with extra ones, made at frames the recording
// never saved at, ends in the same state as the recording on a stage with random turns and speeds.
TEST(ReplayDivergenceTest, AnExtraSaveOrLoginDuringTheReplayChangesNothing) {
  const int level = 95;
  const Recording rec = Record(level, 3);
  ASSERT_TRUE(rec.run.cleared);
  int extras = 0;
  auto saveAndLogin = [&](int frame) {
    if (frame % 45 != 7) return;
    ASSERT_NE(UserInfo::Manager, nullptr);
    UserInfo::Manager->Save();
    SmartPlayerPrefs::SetInt("sound", 1);
    WebJsonManager::GetLocalToken();
    ++extras;
  };
  EXPECT_EQ(Replay(rec, level, 3, rec.log, nullptr, saveAndLogin), "");
  EXPECT_GT(extras, 3);
}

// The digest sees a run part from the recording: a press one frame late, or another seed.
TEST(ReplayDivergenceTest, ALatePressOrAnotherSeedShowsInTheDigest) {
  const int level = 95;
  const Recording rec = Record(level, 7);
  ASSERT_TRUE(rec.run.cleared);

  // Put the dropped press one frame later.
  eng::InputLog shifted;
  bool placed = false, dropped = false;
  for (const eng::InputFrame& f : rec.log.frames()) {
    shifted.BeginFrame(f.dt);
    if (dropped && !placed) {
      shifted.ButtonDown();
      placed = true;
    }
    for (const eng::InputEvent& e : f.events) {
      if (!dropped && e.kind == eng::InputEvent::Kind::ButtonDown && shifted.size() > 60) {
        dropped = true;
        continue;
      }
      shifted.Add(e);
    }
  }
  ASSERT_TRUE(placed);
  EXPECT_NE(Replay(rec, level, 7, shifted), "");
  EXPECT_NE(Replay(rec, level, 8, rec.log), "");
  EXPECT_EQ(Replay(rec, level, 7, rec.log), "");
}

}  // namespace
