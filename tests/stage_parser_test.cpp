/*
 * Feeds stage records, each a single text of separated values, to the stage parser and checks
 * either the StageInfo it fills or the reason it gives for refusing. Two tables drive most of it:
 * one lists texts that must parse, with the expected fields, the other lists texts that must fail,
 * with a fragment of LoadError. The tests after the tables go below ParseStageText and call Load,
 * createEnemyLine and SplitStageValues directly. Table cases start from a fresh StageInfo, while
 * the reload and splitter tests reuse one object on purpose, so that anything left over from an
 * earlier call shows up.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "stage/StageInfo.h"
#include "stage/StageLoader.h"

namespace {

// The list of pieces is scratch space that dies when this returns. The tests read the stage
// afterwards, so a stage must not depend on that list still being there.
bool ParseLine(std::string_view text, StageInfo& stage) {
  std::vector<std::string_view> values;
  return ParseStageText(text, stage, values);
}

// The fields stand in the order in which an arc is written. "2L1D1S180A" is length 2, direction 1,
// speed 1, angle 180, expected as Normal, LeftLoop, Slow, 180.
struct ArcExpect {
  EnemyLength length;
  EnemyDirection dir;
  EnemySpeed speed;
  float angle;
};

// One text that must parse, with what should come out of it. The name becomes part of the test's
// name, so it has to be unique in the table and made of letters and digits.
struct ValidCase {
  const char* name;
  const char* text;
  eGameType type;
  // These are the values after parsing, which can differ from the text: a play time of -5 is
  // expected as 0, and so is an empty reward count or an empty special info.
  int playTime, rewardCount, rollMax, enemyMax, specialInfo;
  // The outer list has an entry for each enemy line and the inner one an entry for each arc. An
  // empty outer list means no enemy lines, while {{}} means one line that has no arcs.
  std::vector<std::vector<ArcExpect>> lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValidCase. A failing case is then reported with its text instead of a dump of its bytes.
void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.text; }

class StageParserValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(StageParserValid, ReadsEveryField) {
  const ValidCase& c = GetParam();
  StageInfo s;
  // Stops the case here on failure, with the parser's own reason, since comparing the fields of a
  // refused record would only add noise.
  ASSERT_TRUE(ParseLine(c.text, s)) << s.LoadError();
  EXPECT_TRUE(s.LoadError().empty());
  EXPECT_EQ(s.GameType, c.type);
  EXPECT_EQ(s.PlayTime, c.playTime);
  EXPECT_EQ(s.RewardCount, c.rewardCount);
  EXPECT_EQ(s.RollMax, c.rollMax);
  EXPECT_EQ(s.EnemyMax, c.enemyMax);
  EXPECT_EQ(s.SpecialInfo, c.specialInfo);
  // Three colours are expected whatever RollMax is; many of the cases have a RollMax of 1.
  EXPECT_EQ(s.ColorList.size(), 3u);
  // The sizes are asserted, here and for each line below, because the loops index both lists side
  // by side and would read past the end if they differed.
  ASSERT_EQ(s.EnemyList.size(), c.lines.size());
  for (size_t k = 0; k < c.lines.size(); ++k) {
    const auto& got = s.EnemyList[k].InfoList;
    ASSERT_EQ(got.size(), c.lines[k].size()) << "enemy line " << k;
    for (size_t j = 0; j < got.size(); ++j) {
      EXPECT_EQ(got[j].Length, c.lines[k][j].length) << k << "/" << j;
      EXPECT_EQ(got[j].Dir, c.lines[k][j].dir) << k << "/" << j;
      EXPECT_EQ(got[j].Speed, c.lines[k][j].speed) << k << "/" << j;
      // The comparison allows for float rounding. The angle 1234567890 cannot be held exactly:
      // floats of that size are 128 apart, so it becomes 1234567936 on both sides.
      EXPECT_FLOAT_EQ(got[j].Angle, c.lines[k][j].angle) << k << "/" << j;
    }
  }
}

using L = EnemyLength;
using D = EnemyDirection;
using S = EnemySpeed;

// The first case shows the layout: type 1, play time 0, empty reward, RollMax 3, three colours,
// EnemyMax 2, three enemy slots, special info 1. The third slot is empty but keeps its place, so
// special info stays value 12 even when fewer lines are used. Commas, tabs and line breaks all
// separate, and empty values still count. In the byte order mark case the literal is split in two
// because a hex escape takes in every hex digit after it, so "\xBF1" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, StageParserValid,
    ::testing::Values(
        ValidCase{"Example", "1,0,,3,FF4040,40FF40,4040FF,2,1_0L0D2S0A,2_2L1D1S0A_2L1D1S180A,,1", eGameType::coin,
                  0, 0, 3, 2, 1,
                  {{{L::VeryShort, D::RightLoop, S::Normal, 0}},
                   {{L::Normal, D::LeftLoop, S::Slow, 0}, {L::Normal, D::LeftLoop, S::Slow, 180}}}},
        ValidCase{"NegativeTimeNoEnemiesNoSpecial", "0,-5,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", eGameType::def, 0, 0, 1,
                  0, 0, {}},
        ValidCase{"EightValuesAreEnoughWithoutEnemies", "2,30,,2,FFFFFF,FFFFFF,FFFFFF,0", eGameType::star, 30, 0, 2,
                  0, 0, {}},
        ValidCase{"CountZeroGivesEmptyLine", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,0_,,,2", eGameType::def, 0, 0, 1, 1, 2,
                  {{}}},
        ValidCase{"NegativeCountGivesEmptyLine", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,-2_junk,,,", eGameType::def, 0, 0,
                  1, 1, 0, {{}}},
        ValidCase{"ExtraArcPiecesIgnored", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_2L0D2S90A_9L9D9S9A,,,", eGameType::def,
                  0, 0, 1, 1, 0, {{{L::Normal, D::RightLoop, S::Normal, 90}}}},
        ValidCase{"LettersOnlySeparate", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,2_A4S1D3L45.5_L1D2S5A270,,,",
                  eGameType::def, 0, 0, 1, 1, 0,
                  {{{L::VeryLong, D::LeftLoop, S::Fast, 45.5f},
                    {L::Short, D::Random, S::Random, 270}}}},
        ValidCase{"FurtherArcNumbersIgnored", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_1L1D1S10A7L,,,", eGameType::def, 0,
                  0, 1, 1, 0, {{{L::Short, D::LeftLoop, S::Slow, 10}}}},
        ValidCase{"SpacesAndSigns", " 4 , +12 , 3 ,+3, 00ff00 ,0000FF,FF0000, 3 , 1_ 5L 2D 5S -30.25A ,0_,0_, 5 ",
                  eGameType::item, 12, 3, 3, 3, 5,
                  {{{L::Random, D::Random, S::Random, -30.25f}}, {}, {}}},
        ValidCase{"IntLimits", "+0,-2147483648,2147483647,1,FFFFFF,FFFFFF,FFFFFF,1,1_0L0D0S1234567890A,,,",
                  eGameType::def, 0, 2147483647, 1, 1, 0, {{{L::VeryShort, D::RightLoop, S::Veryslow, 1234567890.0f}}}},
        ValidCase{"ValuesAfterSpecialInfoIgnored", "3,0,9,1,FFFFFF,FFFFFF,FFFFFF,0,,,,4,what,ever", eGameType::jackpot,
                  0, 9, 1, 0, 4, {}},
        ValidCase{"TrailingLineBreaksOnlyAddEmptyValues", "0,10,,1,123456,654321,ABCDEF,1,1_0L0D0S0A,,,3\r\n\r\n",
                  eGameType::def, 10, 0, 1, 1, 3, {{{L::VeryShort, D::RightLoop, S::Veryslow, 0}}}},
        ValidCase{"TabsSeparateToo", "0\t0\t\t1\tFFFFFF\tFFFFFF\tFFFFFF\t0\t\t\t\t1", eGameType::def, 0, 0, 1, 0, 1,
                  {}},
        ValidCase{"ByteOrderMarkIgnored", "\xEF\xBB\xBF" "1,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", eGameType::coin, 0, 0,
                  1, 0, 0, {}},
        ValidCase{"MostArcsOnALine",
                  "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,6_0L0D0S0A_0L0D0S60A_0L0D0S120A_0L0D0S180A_0L0D0S240A_0L0D0S300A,,,",
                  eGameType::def, 0, 0, 1, 1, 0,
                  {{{L::VeryShort, D::RightLoop, S::Veryslow, 0},
                    {L::VeryShort, D::RightLoop, S::Veryslow, 60},
                    {L::VeryShort, D::RightLoop, S::Veryslow, 120},
                    {L::VeryShort, D::RightLoop, S::Veryslow, 180},
                    {L::VeryShort, D::RightLoop, S::Veryslow, 240},
                    {L::VeryShort, D::RightLoop, S::Veryslow, 300}}}}),
    [](const ::testing::TestParamInfo<ValidCase>& p) { return std::string(p.param.name); });

// One text that must be refused. The fragment is searched for anywhere in the reason, so a case
// can name just the telling part, such as "arc 2", and leave the rest of the wording free.
struct InvalidCase {
  const char* name;
  const char* text;
  const char* reason;  // a fragment the reason must contain
};

void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.text; }

class StageParserInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(StageParserInvalid, RejectsWithAReason) {
  const InvalidCase& c = GetParam();
  StageInfo s;
  EXPECT_FALSE(ParseLine(c.text, s));
  EXPECT_NE(s.LoadError().find(c.reason), std::string::npos) << "reason was: " << s.LoadError();
}

// A valid base to break one value at a time:
// 0,0,,3,FFFFFF,FFFFFF,FFFFFF,3,1_2L0D2S0A,1_2L0D2S0A,1_2L0D2S0A,1
INSTANTIATE_TEST_SUITE_P(
    Lines, StageParserInvalid,
    ::testing::Values(
        InvalidCase{"EmptyText", "", "GameType (value 1) '' is not a number"},
        InvalidCase{"GameTypeFive", "5,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "GameType 5 is outside 0..4"},
        InvalidCase{"GameTypeMinusOne", "-1,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "GameType -1 is outside 0..4"},
        InvalidCase{"GameTypeWord", "coin,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "GameType (value 1) 'coin'"},
        InvalidCase{"GameTypeHuge", "99999999999,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "not a number"},
        InvalidCase{"GameTypeDecimal", "1.0,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "not a number"},
        InvalidCase{"DoubleSign", "+-1,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "not a number"},
        InvalidCase{"SevenValues", "0,0,,1,FFFFFF,FFFFFF,FFFFFF", "only 7 values"},
        InvalidCase{"PlayTimeOverflow", "0,2147483648,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "PlayTime (value 2) '2147483648'"},
        InvalidCase{"PlayTimeEmpty", "0,,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "PlayTime (value 2)"},
        InvalidCase{"PlayTimeWord", "0,ten,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "PlayTime (value 2) 'ten'"},
        InvalidCase{"RewardCountWord", "1,0,x,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "RewardCount (value 3)"},
        InvalidCase{"ItemRewardFour", "4,0,4,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "RewardCount 4 of an item stage"},
        InvalidCase{"ItemRewardNegative", "4,0,-1,1,FFFFFF,FFFFFF,FFFFFF,0,,,", "RewardCount -1 of an item stage"},
        InvalidCase{"RollMaxZero", "0,0,,0,FFFFFF,FFFFFF,FFFFFF,0,,,", "RollMax 0 is outside 1..3"},
        InvalidCase{"RollMaxFour", "0,0,,4,FFFFFF,FFFFFF,FFFFFF,0,,,", "RollMax 4 is outside 1..3"},
        InvalidCase{"ColourNotHex", "0,0,,1,GGGGGG,FFFFFF,FFFFFF,0,,,", "colour of ring line 0 (value 5)"},
        InvalidCase{"ColourShort", "0,0,,1,FFFFFF,FFF,FFFFFF,0,,,", "colour of ring line 1 (value 6)"},
        InvalidCase{"ColourPrefixed", "0,0,,1,FFFFFF,FFFFFF,0xFFFF,0,,,", "colour of ring line 2 (value 7)"},
        InvalidCase{"ColourSigned", "0,0,,1,-FFFFF,FFFFFF,FFFFFF,0,,,", "colour of ring line 0"},
        InvalidCase{"ColourEmptyOfUnusedRing", "0,0,,1,FFFFFF,,FFFFFF,0,,,", "colour of ring line 1"},
        InvalidCase{"EnemyMaxFour", "0,0,,3,FFFFFF,FFFFFF,FFFFFF,4,0_,0_,0_,0_", "EnemyMax 4 is outside 0..3"},
        InvalidCase{"EnemyMaxNegative", "0,0,,3,FFFFFF,FFFFFF,FFFFFF,-1,,,", "EnemyMax -1 is outside 0..3"},
        InvalidCase{"EnemyMaxAboveRollMax", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,2,0_,0_,", "EnemyMax 2 is above RollMax 1"},
        InvalidCase{"EnemyLinesMissing", "0,0,,3,FFFFFF,FFFFFF,FFFFFF,2,0_", "only 9 values, EnemyMax 2 needs 10"},
        InvalidCase{"EnemyLineEmpty", "0,0,,2,FFFFFF,FFFFFF,FFFFFF,2,0_,,,", "ring line 1 (value 10)"},
        InvalidCase{"EnemyLineWithoutUnderscore", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,0,,,", "no '_'"},
        InvalidCase{"ArcWithoutNumbers", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_,,,", "has 0 of the 4 numbers"},
        InvalidCase{"ArcWithThreeNumbers", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_2L0D2S,,,", "has 3 of the 4 numbers"},
        InvalidCase{"CountAboveArcs", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,2_2L0D2S0A,,,", "arc count 2 but only 1"},
        InvalidCase{"CountNotNumber", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,x_2L0D2S0A,,,", "arc count 'x'"},
        InvalidCase{"TooManyArcs",
                    "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,7_0L0D0S0A_0L0D0S0A_0L0D0S0A_0L0D0S0A_0L0D0S0A_0L0D0S0A_0L0D0S0A,,,",
                    "7 arcs on one line, at most 6"},
        InvalidCase{"LengthSix", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_6L0D2S0A,,,", "length 6 is outside 0..5"},
        InvalidCase{"LengthNegative", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_-1L0D2S0A,,,", "length -1 is outside 0..5"},
        InvalidCase{"DirThree", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_2L3D2S0A,,,", "direction 3 is outside 0..2"},
        InvalidCase{"SpeedSix", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_2L0D6S0A,,,", "speed 6 is outside 0..5"},
        InvalidCase{"LengthWord", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_xL0D2S0A,,,", "length 'x' is not a number"},
        InvalidCase{"AngleNotANumber", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_2L0D2S9xA,,,", "angle '9x'"},
        InvalidCase{"AngleInfinite", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_2L0D2Sinf,,,", "angle 'inf'"},
        InvalidCase{"AngleOverflow", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,1_2L0D2S1e99A,,,", "angle '1e99'"},
        InvalidCase{"SecondArcBroken", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,2_2L0D2S0A_2L0D2S,,,", "arc 2"},
        InvalidCase{"ThirdLineBroken", "0,0,,3,FFFFFF,FFFFFF,FFFFFF,3,0_,0_,1_9L0D0S0A,", "ring line 2 (value 11)"},
        InvalidCase{"SpecialInfoSix", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,,6", "SpecialInfo 6 is outside 0..5"},
        InvalidCase{"SpecialInfoNegative", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,,-1", "SpecialInfo -1 is outside"},
        InvalidCase{"SpecialInfoWord", "0,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,,one", "SpecialInfo (value 12) 'one'"}),
    [](const ::testing::TestParamInfo<InvalidCase>& p) { return std::string(p.param.name); });

// Load is called directly because empty text does not get this far: it splits into one empty value
// and fails on GameType instead.
TEST(StageParser, NoValuesIsInvalid) {
  StageInfo s;
  EXPECT_FALSE(s.Load({}));
  EXPECT_EQ(s.LoadError(), "no values");
}

// RollMax is 1 here, yet the colours of rings 1 and 2 must be read as well.
TEST(StageParser, ColoursOfEveryRingAreRead) {
  StageInfo s;
  ASSERT_TRUE(ParseLine("0,0,,1,0000FF,FF8000,123456,0,,,", s)) << s.LoadError();
  ASSERT_EQ(s.ColorList.size(), 3u);
  // Exact comparison works for this one, as its channels are only 0 and 255 / 255.
  EXPECT_EQ(s.ColorList[0], (eng::Color{0, 0, 1, 1}));  // pure blue, alpha 1
  EXPECT_FLOAT_EQ(s.ColorList[1].r, 1.0f);
  // FF8000 splits into FF, 80 and 00. Hex 80 is 128, so green is 128 / 255, about 0.502.
  EXPECT_FLOAT_EQ(s.ColorList[1].g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(s.ColorList[1].b, 0.0f);
  EXPECT_FLOAT_EQ(s.ColorList[2].g, 0x34 / 255.0f);
  EXPECT_EQ(s.ColorList[2].a, 1.0f);
}

// Loads four records into one object. The first leaves two enemy lines and special info 1; if the
// second load added to them instead of replacing them, there would be three lines.
TEST(StageParser, ReloadingReplacesTheRecord) {
  StageInfo s;
  ASSERT_TRUE(ParseLine("1,0,,3,FF4040,40FF40,4040FF,2,1_0L0D2S0A,2_2L1D1S0A_2L1D1S180A,,1", s));
  ASSERT_TRUE(ParseLine("0,0,,1,FFFFFF,FFFFFF,FFFFFF,1,0_,,,", s));
  EXPECT_EQ(s.ColorList.size(), 3u);
  ASSERT_EQ(s.EnemyList.size(), 1u);
  EXPECT_TRUE(s.EnemyList[0].InfoList.empty());
  // The second text leaves special info empty, so the 1 of the first load must go back to 0.
  EXPECT_EQ(s.SpecialInfo, 0);
  // Type 9 lies outside 0..4. This failure comes between two good loads to show that a refused
  // record does not spoil the object for the next one.
  EXPECT_FALSE(ParseLine("9,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", s));
  EXPECT_FALSE(s.LoadError().empty());
  EXPECT_TRUE(ParseLine("0,0,,1,FFFFFF,FFFFFF,FFFFFF,0,,,", s));
  EXPECT_TRUE(s.LoadError().empty()) << "a success clears the previous reason";
}

// Calls createEnemyLine on its own: a good line adds exactly one entry to EnemyList, and a bad one
// adds none and leaves a reason.
TEST(StageParser, FailedEnemyLineAppendsNothing) {
  struct Case {
    const char* line;
    bool valid;
    size_t arcs;
  };
  // Empty pieces between underscores keep their place and are not skipped. "2_1L1D1S1A__1L1D1S1A"
  // holds two good arcs, but the second piece is the empty one, so the line fails. Only as many
  // pieces as the count says are read: "1_2L0D2S90A_9L9D9S9A" passes although its second piece is
  // out of range, and "0__" passes with no arcs.
  const Case cases[] = {
      {"0_", true, 0},   {"1_", false, 0},  {"1_2L0D2S", false, 0}, {"1_2L0D2S90A_9L9D9S9A", true, 1},
      {"", false, 0},    {"_", false, 0},   {"2_1L1D1S1A_", false, 0}, {"2_1L1D1S1A__1L1D1S1A", false, 0},
      {"0__", true, 0},  {"1__1L1D1S1A", false, 0},
  };
  for (const Case& c : cases) {
    StageInfo s;
    s.EnemyList.resize(1);  // something already there must stay as it is
    EXPECT_EQ(s.createEnemyLine(c.line), c.valid) << c.line;
    if (c.valid) {
      // The entry put there beforehand is at index 0, so the new line must be at index 1. The size
      // is asserted first because the next check indexes it.
      ASSERT_EQ(s.EnemyList.size(), 2u) << c.line;
      EXPECT_EQ(s.EnemyList[1].InfoList.size(), c.arcs) << c.line;
      EXPECT_TRUE(s.LoadError().empty());
    } else {
      EXPECT_EQ(s.EnemyList.size(), 1u) << c.line;
      EXPECT_FALSE(s.LoadError().empty()) << c.line;
    }
  }
}

// The first value is two control bytes and 100 letters, 102 characters that are no number. The
// reason must show each control byte as a question mark, and must cut the value, as the whole
// message has to stay under 100 characters.
TEST(StageParser, ReasonQuotesGarbageSafely) {
  StageInfo s;
  std::string bad = "\x01\x02" + std::string(100, 'z') + ",0,,1,FFFFFF,FFFFFF,FFFFFF,0";
  EXPECT_FALSE(ParseLine(bad, s));
  EXPECT_NE(s.LoadError().find("'??zzz"), std::string::npos) << s.LoadError();
  EXPECT_LT(s.LoadError().size(), 100u) << "long values are cut in the reason";
}

// A piece is kept even when empty, since the parser finds its values by position and a dropped one
// would shift all that follow. Spaces, underscores and semicolons stay inside their piece.
TEST(StageSplitter, KeepsEveryEmptyPiece) {
  struct Case {
    const char* text;
    std::vector<std::string_view> pieces;
  };
  // Every separator counts on its own. "a\r\nb" therefore has an empty piece between the two line
  // break characters, and "a,\n" gives "a" and two empty pieces.
  const Case cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {",,", {"", "", ""}},
      {"a\tb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\nb", {"a", "", "b"}},
      {"a,\n", {"a", "", ""}},
      {" x , y ", {" x ", " y "}},
      {"1_2L0D;S", {"1_2L0D;S"}},
  };
  std::vector<std::string_view> out;
  // The list starts with an old entry and is reused for every case, so a split that appended
  // instead of starting afresh would fail at once.
  out.push_back("stale");
  for (const Case& c : cases) {
    SplitStageValues(c.text, out);
    EXPECT_EQ(out, c.pieces) << "text '" << c.text << "'";
  }
}

}  // namespace
