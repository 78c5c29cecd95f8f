/*
 * Exercises stage loading from numbered level files, from one table resource, and from table text
 * held in memory. File tests write into a temporary assets folder that the fixture makes the
 * resource root, then compare the returned count, the stage list and the captured log. Numbered
 * files are read upwards until one is absent or invalid, while a table is read from its '#' header
 * to an empty line, an invalid stage or the end of the text. Either way the stages read before the
 * stop are kept.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "stage/StageLoader.h"

namespace {

namespace fs = std::filesystem;

// The last field is SpecialInfo, 1, 2 and 3 for the three samples, and tests use it to tell which
// lines were read. The first field is the game type and the fourth is RollMax.
constexpr const char* kStageA = "0,0,,1,FF0000,00FF00,0000FF,0,,,,1";
constexpr const char* kStageB = "1,20,,2,FF0000,00FF00,0000FF,2,1_2L0D2S0A,2_1L1D1S0A_1L1D1S180A,,2";
constexpr const char* kStageC = "2,0,,3,FF0000,00FF00,0000FF,1,0_,,,3";
// Type 5 is the first value past the valid range 0..4, so this line has to be rejected.
constexpr const char* kBadType = "5,0,,1,FF0000,00FF00,0000FF,0,,,";

// A temporary assets folder that the resources read from while the fixture lives.
class StageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything can fail, because TearDown puts this value back even when SetUp stops
    // early.
    savedRoot_ = eng::Resources::Root();
    std::string tmpl = (fs::temp_directory_path() / "ringsip-stages-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a string it can modify. It
    // returns null when it cannot create the folder.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "level");
    fs::create_directories(root_ / "table");
    eng::Resources::SetRoot(root_.string());
  }
  void TearDown() override {
    // The root is set back first, so that it never points to a deleted folder. With an error_code,
    // remove_all reports a failure there and does not throw.
    eng::Resources::SetRoot(savedRoot_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& name, const std::string& text) {
    // Binary mode keeps line breaks as given, which the tests with "\r\n" depend on.
    std::ofstream out(root_ / name, std::ios::binary);
    out << text;
  }
  void WriteLevel(int n, const std::string& text) {
    char name[32];
    // Numbers are padded to three digits and have no extension: 1 becomes level/001.
    std::snprintf(name, sizeof name, "level/%03d", n);
    Write(name, text);
  }

  fs::path root_;
  std::string savedRoot_;
  std::vector<StageInfo> stages_;
};

// With 1 and 3 present, reading ends at the absent 2 and file 3 is not used. An absent file is the
// normal end of the list, so nothing is logged.
TEST_F(StageLoaderTest, SeparateFilesStopAtTheFirstGapSilently) {
  WriteLevel(1, kStageA);
  WriteLevel(3, kStageB);
  eng::LogCapture log;
  EXPECT_EQ(LoadStagesSeparate(stages_), 1);
  ASSERT_EQ(stages_.size(), 1u);
  EXPECT_EQ(stages_[0].SpecialInfo, 1);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StageLoaderTest, SeparateFilesReadInNumberOrderWithLineBreaks) {
  WriteLevel(1, std::string(kStageA) + "\r\n");
  WriteLevel(2, std::string(kStageB) + "\n\n");
  WriteLevel(3, kStageC);
  stages_.resize(5);  // anything already there is replaced
  EXPECT_EQ(LoadStagesSeparate(stages_), 3);
  ASSERT_EQ(stages_.size(), 3u);
  EXPECT_EQ(stages_[0].GameType, eGameType::def);
  EXPECT_EQ(stages_[1].GameType, eGameType::coin);
  EXPECT_EQ(stages_[1].PlayTime, 20);
  ASSERT_EQ(stages_[1].EnemyList.size(), 2u);
  EXPECT_EQ(stages_[1].EnemyList[1].InfoList.size(), 2u);
  EXPECT_EQ(stages_[2].RollMax, 3);
}

TEST_F(StageLoaderTest, SeparateFilesNoneGivesZero) {
  eng::LogCapture log;
  stages_.resize(2);
  EXPECT_EQ(LoadStagesSeparate(stages_), 0);
  EXPECT_TRUE(stages_.empty());
  EXPECT_TRUE(log.Lines().empty());
}

// Unlike a gap, an invalid file is reported, in one warning with its name and the reason. The two
// stages before it are kept and the valid fourth is not read.
TEST_F(StageLoaderTest, SeparateFilesStopAtAnInvalidStageAndSayWhy) {
  WriteLevel(1, kStageA);
  WriteLevel(2, kStageB);
  WriteLevel(3, kBadType);
  WriteLevel(4, kStageC);
  eng::LogCapture log;
  EXPECT_EQ(LoadStagesSeparate(stages_), 2);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Warning);
  EXPECT_NE(log.Lines()[0].text.find("level/003"), std::string::npos) << log.Lines()[0].text;
  EXPECT_NE(log.Lines()[0].text.find("GameType 5 is outside 0..4"), std::string::npos) << log.Lines()[0].text;
}

TEST_F(StageLoaderTest, SeparateFilesEndAtNineHundredNinetyNine) {
  for (int n = 1; n <= 999; ++n) WriteLevel(n, kStageA);
  Write("level/1000", kStageB);
  EXPECT_EQ(LoadStagesSeparate(stages_), 999);
  // The extra file holds a coin stage, so a last stage of type def shows that it was not read.
  EXPECT_EQ(stages_.back().GameType, eGameType::def);
}

// An absent table is an error, whereas having no level files at all is accepted silently. Stages
// already in the list are removed here too.
TEST_F(StageLoaderTest, MergedMissingTableLogsTheLoadError) {
  eng::LogCapture log;
  stages_.resize(3);
  EXPECT_EQ(LoadStagesMerged(stages_), 0);
  EXPECT_TRUE(stages_.empty());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Error);
  EXPECT_EQ(log.Lines()[0].text, "Load Error : stage");
}

TEST_F(StageLoaderTest, MergedReadsTheTableResource) {
  Write("table/stage_info", std::string("#type,time,...\n") + kStageA + "\n" + kStageB + "\n");
  EXPECT_EQ(LoadStagesMerged(stages_), 2);
  EXPECT_EQ(stages_[1].EnemyMax, 2);
}

struct TableCase {
  const char* name;
  std::string text;
  std::vector<int> specialInfos;  // one per stage read, to tell them apart
  const char* log;                // fragment of the one log line expected, or nullptr for none
};

// GoogleTest finds this by argument type and prints the case name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class StageTableLayout : public ::testing::TestWithParam<TableCase> {};

TEST_P(StageTableLayout, ReadsTheBody) {
  const TableCase& c = GetParam();
  std::vector<StageInfo> stages;
  eng::LogCapture log;
  EXPECT_EQ(ParseStageTable(c.text, stages), static_cast<int>(c.specialInfos.size()));
  std::vector<int> got;
  // Collecting the SpecialInfo values checks in one comparison which stages were read and in what
  // order.
  for (const StageInfo& s : stages) got.push_back(s.SpecialInfo);
  EXPECT_EQ(got, c.specialInfos);
  if (c.log) {
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find(c.log), std::string::npos) << log.Lines()[0].text;
  } else {
    // The message is built only when the check fails, and then there is at least one line to
    // index.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
  }
}

// Held as std::string so that + can join them with literals; two plain character pointers cannot
// be added.
const std::string A = kStageA, B = kStageB, C = kStageC;

INSTANTIATE_TEST_SUITE_P(
    Tables, StageTableLayout,
    ::testing::Values(
        TableCase{"HeaderIsLastLine", "#header", {}, nullptr},
        TableCase{"HeaderIsLastLineWithBreak", "#header\n", {}, nullptr},
        TableCase{"EmptyText", "", {}, "no '#' header"},
        TableCase{"NoHeader", A + "\n" + B + "\n", {}, "no '#' header"},
        TableCase{"PreambleSkippedUnread", "notes\n" + std::string(kBadType) + "\n#h\n" + A, {1}, nullptr},
        TableCase{"CommentBetweenStagesSkipped", "#h\n" + A + "\n# comment\n" + B + "\n", {1, 2}, nullptr},
        TableCase{"EmptyLineEndsTheTable", "#h\n" + A + "\n\n" + B + "\n", {1}, nullptr},
        TableCase{"EmptyLineRightAfterHeader", "#h\n\n" + A + "\n", {}, nullptr},
        TableCase{"LastLineWithoutBreak", "#h\n" + A + "\n" + C, {1, 3}, nullptr},
        TableCase{"CrLfLineEnds", "#h\r\n" + A + "\r\n" + B + "\r\n" + C + "\r\n", {1, 2, 3}, nullptr},
        TableCase{"CrLineEnds", "#h\r" + A + "\r" + B + "\r", {1, 2}, nullptr},
        TableCase{"LfCrIsTwoLineEnds", "#h\n" + A + "\n\r" + B, {1}, nullptr},
        TableCase{"ByteOrderMarkBeforeHeader", "\xEF\xBB\xBF#h\n" + A + "\n", {1}, nullptr},
        TableCase{"LaterHashLinesAreComments", "#h\n#h2\n" + C + "\n#\n" + A, {3, 1}, nullptr},
        TableCase{"InvalidStageStopsAndNamesTheLine", "#h\n" + A + "\n# c\n" + std::string(kBadType) + "\n" + B,
                  {1}, "table/stage_info line 4 is invalid"},
        TableCase{"BlankLineIsAStageLine", "#h\n" + A + "\n \n" + B, {1}, "line 3"}),
    [](const ::testing::TestParamInfo<TableCase>& p) { return std::string(p.param.name); });

TEST(StageTable, SourceNameGoesIntoTheLog) {
  std::vector<StageInfo> stages;
  eng::LogCapture log;
  EXPECT_EQ(ParseStageTable("#h\n9,0,,1,FFFFFF,FFFFFF,FFFFFF,0", stages, "my/table"), 0);
  // The source name passed in replaces the default one. The message tests for an empty log first,
  // because this check can fail with no line to show.
  EXPECT_TRUE(log.Contains("my/table line 2")) << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

}  // namespace
