// The page's address as the program's options: each name the page knows, the headless run that
// `after` makes (the desktop's screenshot defaults), and a clear line for what it does not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LangManager.h"
#include "web/PageOptions.h"

namespace {

using ringsip::web::PageOptions;
using ringsip::web::ParsePageOptions;

PageOptions Parsed(const std::vector<std::string>& args) {
  PageOptions o;
  std::string error;
  EXPECT_TRUE(ParsePageOptions(args, o, error)) << error;
  return o;
}

TEST(PageOptions, APlainVisitPlaysWithTheUsualSaveSeedAndClock) {
  const PageOptions o = Parsed({});
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.demo);
  EXPECT_FALSE(o.after);
  EXPECT_FALSE(o.launch.memoryPrefs);
  EXPECT_FALSE(o.launch.seed);
  EXPECT_FALSE(o.launch.clock);
  EXPECT_FALSE(o.launch.language);
  // The page has no log file: its lines go to the console.
  EXPECT_FALSE(o.launch.logToFile);
}

TEST(PageOptions, EachOptionOfTheAddressReachesTheRun) {
  const PageOptions o = Parsed({"--lang", "de", "--seed", "4", "--clock", "2025-02-03T04:05:06", "--demo", "--stats"});
  ASSERT_TRUE(o.launch.language);
  EXPECT_EQ(*o.launch.language, eNATIONCODE::DE);
  EXPECT_EQ(o.launch.seed.value_or(0), 4u);
  ASSERT_TRUE(o.launch.clock);
  EXPECT_EQ(o.launch.clock->ToIso(), "2025-02-03T04:05:06");
  EXPECT_TRUE(o.demo);
  EXPECT_TRUE(o.stats);
  EXPECT_FALSE(o.headless);
}

TEST(PageOptions, AfterRunsAsTheDesktopsHeadlessScreenshotDoes) {
  // Nothing given: seed 1, 2024-06-01T12:00:00 and a fresh profile in memory.
  PageOptions o = Parsed({"--after", "1.5"});
  EXPECT_TRUE(o.headless);
  EXPECT_DOUBLE_EQ(o.after.value_or(-1), 1.5);
  EXPECT_EQ(o.launch.seed.value_or(0), 1u);
  ASSERT_TRUE(o.launch.clock);
  EXPECT_EQ(o.launch.clock->ToIso(), "2024-06-01T12:00:00");
  EXPECT_TRUE(o.launch.memoryPrefs);
  // A seed and a clock given stay, in either order.
  o = Parsed({"--seed", "9", "--after", "0", "--clock", "2030-01-01T00:00:00"});
  EXPECT_EQ(o.launch.seed.value_or(0), 9u);
  EXPECT_EQ(o.launch.clock->ToIso(), "2030-01-01T00:00:00");
  EXPECT_DOUBLE_EQ(o.after.value_or(-1), 0);
}

TEST(PageOptions, WhatTheProgramDoesNotKnowIsRefusedWithItsName) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--fullscreen"}, "unknown option \"fullscreen\""},
      {{"--lang", "xx"}, "lang needs one of KO, EN, JP, CN, TW, RU, SP, FR, TR, DE, ID, not \"xx\""},
      {{"--lang"}, "the option lang needs a language code"},
      {{"--lang", "--demo"}, "the option lang needs a language code"},
      {{"--seed", "-3"}, "seed needs a whole number, not \"-3\""},
      {{"--seed", "12abc"}, "seed needs a whole number, not \"12abc\""},
      {{"--clock", "tomorrow"}, "clock needs YYYY-MM-DDTHH:MM:SS, not \"tomorrow\""},
      {{"--after", "-1"}, "after needs a number of seconds, not \"-1\""},
      {{"--after", "inf"}, "after needs a number of seconds, not \"inf\""},
      {{"--after", "2s"}, "after needs a number of seconds, not \"2s\""},
  };
  for (const Case& c : cases) {
    PageOptions o;
    o.demo = true;  // left as it was on a refusal
    std::string error;
    EXPECT_FALSE(ParsePageOptions(c.args, o, error)) << c.args.front();
    EXPECT_EQ(error, c.error) << c.args.front();
    EXPECT_TRUE(o.demo) << c.args.front();
  }
}

}  // namespace
