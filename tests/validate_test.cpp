// Every shipped stage can be cleared: the auto-player clears each one with five seeds, without an
// enemy contact and, on timed stages, within the time limit. Split into shards so that CTest runs
// them side by side.
#include <gtest/gtest.h>

#include "app/AutoPlay.h"

namespace {

constexpr int kShards = 10;

class ValidateTest : public ::testing::TestWithParam<int> {};

TEST_P(ValidateTest, EveryStageOfTheShardIsClearedWithFiveSeeds) {
  ringsip::ValidateOptions o;
  o.seeds = 5;
  o.shard = GetParam();
  o.shards = kShards;
  const ringsip::ValidateReport report = ringsip::ValidateStages(o);
  ASSERT_TRUE(report.error.empty()) << report.error;
  EXPECT_GE(report.stages, 15);
  EXPECT_EQ(report.runs, report.stages * 5);
  for (const ringsip::StageRun& r : report.failures) ADD_FAILURE() << ringsip::DescribeRun(r);
}

INSTANTIATE_TEST_SUITE_P(Shards, ValidateTest, ::testing::Range(0, kShards));

}  // namespace
