// The stage generator as a program: a band with a target keeps the draw whose measured difficulty
// comes nearest it, and a curve it cannot read is refused with the line at fault.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_temp_dir.h"
#include "harness/AutoPlay.h"
#include "stage/StageInfo.h"
#include "stage/StageLoader.h"

namespace {

struct Result {
  int code = -1;
  std::string err;
};

Result RunStagegen(const std::string& curve, const std::string& assets) {
  const std::string errFile = assets + ".err";
  const std::string cmd = std::string(RINGSIP_STAGEGEN) + " " + curve + " " + assets + " >/dev/null 2>" + errFile;
  const int status = std::system(cmd.c_str());
  Result r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  r.err = ss.str();
  return r;
}

// A curve of three stages: the first without arcs, two in a band that aims at `target`.
std::string Curve(const std::string& band) {
  return "seed 7\nstages 3\ncandidates 12\nmeasure-seeds 1\n"
         "rewards def coin\nitems 0\npickups 0\n"
         "palette FF6B6B FF9F43 FFD23F C5E45A 5EDC8A 2EE6C5 3DDCFF 5AA9FF 8C9EFF\n"
         "band 1 sip\n  rings 1\n  arcs 0\n" +
         band;
}

class StagegenTest : public ::testing::Test {
 protected:
  // A copy of the shipped assets the generator writes into (its measure reads their settings).
  std::string Assets(const std::string& name) {
    const std::string to = dir / name;
    std::filesystem::copy(RINGSIP_SOURCE_ASSETS, to, std::filesystem::copy_options::recursive);
    return to;
  }
  static double Measured(const std::string& assets, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "/level/%03d", number);
    std::ifstream in(assets + name);
    std::stringstream text;
    text << in.rdbuf();
    StageInfo info;
    std::vector<std::string_view> scratch;
    EXPECT_TRUE(ParseStageText(text.str(), info, scratch)) << text.str();
    ringsip::MeasureOptions o;
    o.seeds = 1;
    ringsip::StageDifficulty d;
    EXPECT_TRUE(ringsip::MeasureStageInfo(info, number - 1, o, d));
    return d.difficulty;
  }
  engtest::TempDir dir;
};

TEST_F(StagegenTest, ABandKeepsTheDrawNearestItsTarget) {
  // Halves draw one way or the other at random: the draws of a stage differ.
  const std::string band =
      "band 2-3 arcs\n  rings 1.5\n  arcs 1.5\n  size 0.5\n  speed 2.5\n  slower 50\n  ease 50\n  target ";
  const std::string low = Assets("low"), high = Assets("high");
  ASSERT_EQ(RunStagegen(dir.Write("low.curve", Curve(band + "1")), low).code, 0);
  ASSERT_EQ(RunStagegen(dir.Write("high.curve", Curve(band + "14")), high).code, 0);
  EXPECT_FALSE(std::filesystem::exists(low + "/level/004")) << "stages beyond the curve are removed";
  for (int number : {2, 3}) {
    SCOPED_TRACE("stage " + std::to_string(number));
    const double easy = Measured(low, number), hard = Measured(high, number);
    EXPECT_LT(easy, hard);
    EXPECT_LT(std::abs(easy - 1), std::abs(hard - 1)) << "the low aim came nearer 1";
    EXPECT_LT(std::abs(hard - 14), std::abs(easy - 14)) << "the high aim came nearer 14";
  }
  // The same curve gives the same stages again.
  const std::string again = Assets("again");
  ASSERT_EQ(RunStagegen(dir / "low.curve", again).code, 0);
  for (const char* f : {"/level/002", "/level/003", "/table/stage_info"}) {
    std::ifstream a(low + f), b(again + f);
    std::stringstream x, y;
    x << a.rdbuf();
    y << b.rdbuf();
    EXPECT_EQ(x.str(), y.str()) << f;
  }
}

TEST_F(StagegenTest, ACurveItCannotReadIsRefusedWithItsLine) {
  struct Case {
    const char* name;
    std::string band;
    const char* says;
  } cases[] = {
      {"target-out-of-range", "band 2-3 x\n  arcs 1\n  target 2000\n", ":14: range '2000' leaves 0..1000"},
      {"target-not-a-number", "band 2-3 x\n  arcs 1\n  target hard\n", ":14: 'hard' is not a number"},
      {"a-gap-in-the-bands", "band 3 x\n  arcs 1\n", ":12: bands must follow on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string assets = dir / c.name;
    const Result r = RunStagegen(dir.Write(std::string(c.name) + ".curve", Curve(c.band)), assets);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(assets)) << "nothing is written";
  }
  const std::string assets = dir / "bad-setting";
  const Result r = RunStagegen(dir.Write("bad.curve", "candidates 0\n" + Curve("band 2-3 x\n  arcs 1\n")), assets);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(":1: candidates must be 1..64"), std::string::npos) << r.err;
}

}  // namespace
