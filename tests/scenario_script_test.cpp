/*
 * Checks the text format that ParseScenario turns into a list of commands. One test feeds a script
 * using the accepted commands and compares kind, number, word and line of each result. Another
 * feeds faulty scripts one at a time and expects false, with the line and reason in the error
 * object. The last shows that a script without commands still parses successfully.
 */
#include <gtest/gtest.h>

#include "harness/ScenarioScript.h"

using ringsip::ParseScenario;
using ringsip::ScenarioCommand;
using ringsip::ScenarioParseError;
using Kind = ScenarioCommand::Kind;

TEST(ScenarioScript, ReadsEveryCommandWithItsLine) {
  // The layout varies on purpose: a comment, a blank line, a CRLF ending, leading spaces, a
  // trailing tab, and a last line with no newline.
  const char* text =
      "# title to play\n"
      "\n"
      "step 0.02\r\n"
      "tap title.play\n"
      "  press\t\n"
      "wait 1.5\n"
      "release\n"
      "autoplay 30\n"
      "back\n"
      "ads normal\n"
      "key shifttab\n"
      "dump\n"
      "focus lost";
  std::vector<ScenarioCommand> cmds;
  ScenarioParseError err;
  ASSERT_TRUE(ParseScenario(text, cmds, err)) << err.line << ": " << err.reason;
  struct Expect {
    Kind kind;
    double seconds;
    const char* name;
    int line;
  } expect[] = {{Kind::Step, 0.02, "", 3},   {Kind::Tap, 0, "title.play", 4}, {Kind::Press, 0, "", 5},
                {Kind::Wait, 1.5, "", 6},    {Kind::Release, 0, "", 7},       {Kind::Autoplay, 30, "", 8},
                {Kind::Back, 0, "", 9},      {Kind::Ads, 0, "normal", 10},    {Kind::Key, 0, "shifttab", 11},
                {Kind::Dump, 0, "", 12},     {Kind::FocusLost, 0, "", 13}};
  // Has to be fatal: the loop below indexes expect by the size of cmds.
  ASSERT_EQ(cmds.size(), std::size(expect));
  for (size_t i = 0; i < cmds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cmds[i].kind, expect[i].kind);
    EXPECT_DOUBLE_EQ(cmds[i].seconds, expect[i].seconds);
    EXPECT_EQ(cmds[i].name, expect[i].name);
    EXPECT_EQ(cmds[i].line, expect[i].line);
  }
}

TEST(ScenarioScript, ABadLineStopsWithItsNumberAndReason) {
  struct Case {
    const char* text;
    int line;
    // Only a fragment of the reason, so the wording around it may change.
    const char* reasonPart;
  } cases[] = {
      {"wait 1\njump\n", 2, "unknown command \"jump\""},
      {"wait\n", 1, "one number"},
      {"wait soon\n", 1, "not a number"},
      {"wait 1 2\n", 1, "one number"},
      {"wait -1\n", 1, "back in time"},
      {"wait nan\n", 1, "not a number"},
      {"step 0\n", 1, "above 0"},
      {"step 5\n", 1, "at most 1"},
      {"press now\n", 1, "no arguments"},
      {"# ok\n\ntap\n", 3, "one button name"},
      {"tap a b\n", 1, "one button name"},
      {"ads\n", 1, "one of normal, nofill, fail, skip"},
      {"ads sometimes\n", 1, "one of normal, nofill, fail, skip"},
      {"ads skip fail\n", 1, "one of normal, nofill, fail, skip"},
      {"key\n", 1, "one of up, down, left, right, tab, shifttab, enter, space"},
      {"key escape\n", 1, "one of up, down"},
      {"key up down\n", 1, "one of up, down"},
      {"focus\n", 1, "focus takes one word: lost"},
      {"focus gained\n", 1, "focus takes one word: lost"},
      {"focus lost now\n", 1, "focus takes one word: lost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each case, so an earlier error cannot satisfy the checks.
    std::vector<ScenarioCommand> cmds;
    ScenarioParseError err;
    EXPECT_FALSE(ParseScenario(c.text, cmds, err));
    EXPECT_EQ(err.line, c.line);
    EXPECT_NE(err.reason.find(c.reasonPart), std::string::npos) << err.reason;
  }
}

TEST(ScenarioScript, EmptyScriptHasNoCommands) {
  std::vector<ScenarioCommand> cmds;
  ScenarioParseError err;
  EXPECT_TRUE(ParseScenario("", cmds, err));
  // Comments and blank lines alone count as success, not as an error.
  EXPECT_TRUE(ParseScenario("\n# nothing\n\n", cmds, err));
  EXPECT_TRUE(cmds.empty());
}
