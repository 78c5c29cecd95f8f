// Every shipped stage can be cleared: the auto-player clears each one with every avatar (each with
// its own speed factors) and five seeds, without an enemy contact and, on timed stages, within the
// time limit. Split into shards so that CTest runs them side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/AutoPlay.h"
#include "scene/PlayFieldBuilder.h"
#include "harness/HeadlessGame.h"
#include "core/UserInfo.h"
#include "engine_temp_dir.h"

namespace {

constexpr int kShards = 10;

class ValidateTest : public ::testing::TestWithParam<int> {};

TEST_P(ValidateTest, EveryStageOfTheShardIsClearedWithEveryAvatarAndFiveSeeds) {
  ringsip::ValidateOptions o;
  o.seeds = 5;
  o.shard = GetParam();
  o.shards = kShards;
  const ringsip::ValidateReport report = ringsip::ValidateStages(o);
  ASSERT_TRUE(report.error.empty()) << report.error;
  EXPECT_GE(report.stages, 15);
  EXPECT_EQ(report.runs, report.stages * UserInfo::AvatarMax * 5);
  for (const ringsip::StageRun& r : report.failures) ADD_FAILURE() << ringsip::DescribeRun(r);
}

INSTANTIATE_TEST_SUITE_P(Shards, ValidateTest, ::testing::Range(0, kShards));

// Stages the auto-player cannot clear are reported, and the program exits with an error: one a
// ring of arcs without a gap, one timed too short for even a ring without arcs.
class ValidateFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(ringsip::DefaultAssetsDir() + "/settings.json");
    std::stringstream settings;
    settings << in.rdbuf();
    dir.Write("settings.json", settings.str());
    dir.Write("level/001", "0,0,,1,FF6B6B,FF9F43,FFD23F,0,,,,0");
    dir.Write("level/002",
              "0,0,,1,FF6B6B,FF9F43,FFD23F,1,6_4L0D2S0A_4L0D2S60A_4L0D2S120A_4L0D2S180A_4L0D2S240A_4L0D2S300A,,,0");
    dir.Write("level/003", "0,1,,1,FF6B6B,FF9F43,FFD23F,0,,,,0");
  }
  engtest::TempDir dir;
};

TEST_F(ValidateFailureTest, UnclearableStagesAreReportedOnePerSeed) {
  ringsip::ValidateOptions o;
  o.assets = dir.path();
  o.seeds = 2;
  o.avatars = {3};
  o.capSeconds = 20;
  const ringsip::ValidateReport report = ringsip::ValidateStages(o);
  ASSERT_TRUE(report.error.empty()) << report.error;
  EXPECT_EQ(report.stages, 3);
  EXPECT_EQ(report.runs, 6);
  ASSERT_EQ(report.failures.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    const ringsip::StageRun& gapless = report.failures[static_cast<size_t>(i)];
    EXPECT_EQ(gapless.level, 1);
    EXPECT_EQ(gapless.avatar, 3);
    EXPECT_FALSE(gapless.cleared);
    EXPECT_FALSE(gapless.failed);  // it waited rather than touch an arc
    EXPECT_EQ(gapless.ringsLeft, 1);
    const ringsip::StageRun& late = report.failures[static_cast<size_t>(2 + i)];
    EXPECT_EQ(late.level, 2);
    EXPECT_TRUE(late.cleared);
    EXPECT_TRUE(late.timedOut);
    EXPECT_GT(late.seconds, late.playTime);
  }
  EXPECT_EQ(ringsip::DescribeRun(report.failures[0]).rfind("stage 002 avatar 3 seed 1: not cleared after 20.00 s", 0), 0u);
  EXPECT_NE(ringsip::DescribeRun(report.failures[2]).find("cleared too late"), std::string::npos);
  EXPECT_NE(ringsip::DescribeRun(report.failures[2]).find("(limit 1 s)"), std::string::npos);
}

TEST_F(ValidateFailureTest, TheProgramPrintsEachFailureAndExitsWithAnError) {
  const std::string cmd = std::string(RINGSIP_BINARY) + " --validate --seeds 1 --avatar 0 --assets " + dir.path() + " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  const int status = ::pclose(p);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("FAIL stage 002 avatar 0 seed 1: not cleared"), std::string::npos) << out;
  EXPECT_NE(out.find("FAIL stage 003 avatar 0 seed 1: cleared too late"), std::string::npos) << out;
  EXPECT_EQ(out.find("stage 001"), std::string::npos) << out;
  EXPECT_NE(out.find("validate: 3 stage(s), 3 run(s), 2 failed"), std::string::npos) << out;

  const std::string ok = std::string(RINGSIP_BINARY) + " --validate --seeds 1 --shard 0/3 --assets " + dir.path() +
                         " >/dev/null 2>&1";
  EXPECT_EQ(std::system(ok.c_str()), 0);  // only stage 001
  const std::string bad = std::string(RINGSIP_BINARY) + " --validate --shard 3/3 >/dev/null 2>&1";
  EXPECT_NE(std::system(bad.c_str()), 0);
  for (const char* avatar : {"12", "-1", "x"}) {
    const std::string wrong = std::string(RINGSIP_BINARY) + " --validate --avatar " + avatar + " >/dev/null 2>&1";
    EXPECT_NE(std::system(wrong.c_str()), 0) << avatar;
  }
}

}  // namespace
