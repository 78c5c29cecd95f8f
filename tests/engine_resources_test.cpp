// Text resources by name from the assets folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Resources.h"
#include "tests/engine_temp_dir.h"

namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  // Root() is static state, so the old value is saved before it is replaced. The file "secret"
  // lies beside the assets folder, so "../secret" names something that exists and its refusal
  // cannot be mistaken for a missing file.
  void SetUp() override {
    saved_ = eng::Resources::Root();
    ASSERT_FALSE(dir.path().empty());
    eng::Resources::SetRoot(dir / "assets");
    dir.Write("assets/level/001", "plain");
    dir.Write("assets/level/001.txt", "with suffix");
    dir.Write("assets/lang/str_en.txt", "hello");
    dir.Write("assets/empty.txt", "");
    dir.Write("secret", "outside");
    // A directory whose name ends in ".txt": looking up "folder" adds the suffix and meets this
    // instead of a file.
    std::filesystem::create_directories(dir / "assets/folder.txt");
  }
  void TearDown() override { eng::Resources::SetRoot(saved_); }

  engtest::TempDir dir;
  std::string saved_;
};

TEST_F(ResourcesTest, LoadsByNamePreferringTheExactFileThenTxt) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"level/001", "plain"},           // exact name wins over the ".txt" file
      {"level/001.txt", "with suffix"},
      {"lang/str_en", "hello"},         // ".txt" added
      {"empty", ""},                    // present but empty is not missing
      {"lang/str_ko", std::nullopt},
      {"level", std::nullopt},          // a folder is no resource
      {"folder", std::nullopt},         // nor a folder named like one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eng::Resources::LoadText(c.name), c.text);
  }
}

TEST_F(ResourcesTest, NamesThatCouldLeaveTheAssetsFolderAreRefused) {
  // Covers parent steps, absolute paths, empty and "." segments, a trailing slash, the empty name
  // and backslashes.
  const char* unsafe[] = {"../secret", "../x", "/etc/passwd", "a//b", "level/../../secret", "./level/001",
                          "level/./001", "level/", "", "..", ".", "level\\001", "a\\..\\b"};
  for (const char* name : unsafe) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(eng::Resources::IsSafeName(name));
    EXPECT_EQ(eng::Resources::LoadText(name), std::nullopt);
  }
  // The explicit length keeps the zero byte in the view: 9 characters of "level/001", the zero and
  // "x" make 11. Without it the view would stop at 9 and be an accepted name.
  EXPECT_FALSE(eng::Resources::IsSafeName(std::string_view("level/001\0x", 11)));
  // Dots inside a longer segment are fine: "a..b" passes, while ".." as a whole segment does not.
  for (const char* name : {"level/001", "a..b", "lang/str_en", "x.y/z"}) EXPECT_TRUE(eng::Resources::IsSafeName(name)) << name;
}

}  // namespace
