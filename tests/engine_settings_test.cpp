// Settings: the shipped JSON file, dotted keys, the user file and environment overrides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "tests/engine_temp_dir.h"

namespace {

// The values cover strings, numbers, both flags, an array of strings and an array of objects, and
// the tests below quote them, so a change here needs the same change in their expectations.
const char* kShipped = R"({
  "svc": {"name": "shipped", "port": 8080, "ratio": 1.5, "on": true, "off": false,
          "salts": ["s0", "s1", "s2"], "hosts": [{"url": "h0"}, {"url": "h1"}]},
  "top": "value",
  "nested": {"keep": "k", "swap": "old"}
})";

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  void Set(const std::string& name, const char* value) {
    // Only the first Set of a name records the old value. SetUp clears RINGSIP_SET_SVC_NAME and a
    // test may then set it to "from-env"; recording again would save the test's own value.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      // An empty optional means the variable was not set, so the destructor unsets it instead of
      // leaving an empty string. The text is copied because a later setenv may invalidate getenv's
      // pointer.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }
  ~EnvGuard() {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no directory the paths built from dir would start at the file system's root, so the
    // test stops here.
    ASSERT_FALSE(dir.path().empty());
    env.Set("RINGSIP_SETTINGS", nullptr);
    env.Set("XDG_CONFIG_HOME", (dir / "config").c_str());  // no real user file gets in
    // Clears every override the tests use, so that values from the calling shell cannot change a
    // result.
    for (const char* k : {"RINGSIP_SET_SVC_NAME", "RINGSIP_SET_SVC_PORT", "RINGSIP_SET_NEW_KEY", "RINGSIP_SET_SVC_ON"})
      env.Set(k, nullptr);
    // Only written here, not loaded: a test first arranges its user file and variables, then calls
    // LoadShipped.
    shipped = dir.Write("settings.json", kShipped);
  }
  void TearDown() override {
    // Leave the program with the game's own settings.
    std::string err;
    eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err);
  }
  // Returns the result so that a test can stop with ASSERT_TRUE, while the check inside prints the
  // error text the caller does not see.
  bool LoadShipped() {
    std::string err;
    bool ok = eng::Settings::Load(shipped, &err);
    EXPECT_TRUE(ok) << err;
    return ok;
  }

  // Members are destroyed in reverse order, so env restores the variables before dir deletes the
  // files they may point to.
  engtest::TempDir dir;
  EnvGuard env;
  std::string shipped;
};

TEST_F(SettingsTest, DottedKeysWalkObjectsAndArrayIndexes) {
  ASSERT_TRUE(LoadShipped());
  EXPECT_TRUE(eng::Settings::Loaded());
  struct Case {
    const char* key;
    // Empty when GetString must find nothing. Numbers and flags come back as text, so port 8080 is
    // expected as "8080".
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"svc.name", "shipped"},
      {"svc.port", "8080"},
      {"svc.on", "true"},
      {"svc.salts.0", "s0"},
      {"svc.salts.2", "s2"},
      {"svc.hosts.1.url", "h1"},
      {"top", "value"},
      {"svc.salts.3", std::nullopt},   // past the end
      {"svc.salts.-1", std::nullopt},
      {"svc.salts.x", std::nullopt},
      {"svc.salts.", std::nullopt},
      {"svc.salts.1x", std::nullopt},
      {"svc", std::nullopt},           // an object is no string
      {"svc.salts", std::nullopt},
      {"svc.name.more", std::nullopt}, // below a leaf
      {"missing", std::nullopt},
      {"svc..name", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(eng::Settings::GetString(c.key), c.text);
  }
  EXPECT_EQ(eng::Settings::GetString("missing", "fallback"), "fallback");
  EXPECT_EQ(eng::Settings::GetNumber("svc.ratio"), 1.5);
  EXPECT_EQ(eng::Settings::GetNumber("svc.port"), 8080);
  EXPECT_EQ(eng::Settings::GetNumber("svc.name"), std::nullopt);
  // Each flag is read with the opposite value as fallback, so a pass shows that the stored value
  // was used.
  EXPECT_TRUE(eng::Settings::GetBool("svc.on", false));
  EXPECT_FALSE(eng::Settings::GetBool("svc.off", true));
  EXPECT_TRUE(eng::Settings::GetBool("svc.name", true));  // not a flag: the fallback
}

TEST_F(SettingsTest, EnvironmentVariablesOverrideSingleKeys) {
  ASSERT_TRUE(LoadShipped());
  env.Set("RINGSIP_SET_SVC_NAME", "from-env");
  env.Set("RINGSIP_SET_SVC_PORT", "9090");
  env.Set("RINGSIP_SET_NEW_KEY", "fresh");
  env.Set("RINGSIP_SET_SVC_ON", "0");
  EXPECT_EQ(eng::Settings::GetString("svc.name"), "from-env");
  EXPECT_EQ(eng::Settings::GetNumber("svc.port"), 9090);
  EXPECT_EQ(eng::Settings::GetString("new.key"), "fresh");  // a key the file lacks
  EXPECT_FALSE(eng::Settings::GetBool("svc.on", true));
  EXPECT_EQ(eng::Settings::GetString("svc.salts.1"), "s1");  // the others stay
  // The whole text has to be a number: "90x" gives neither 90 nor the file's 8080.
  env.Set("RINGSIP_SET_SVC_PORT", "90x");
  EXPECT_EQ(eng::Settings::GetNumber("svc.port"), std::nullopt);  // not a number
}

TEST_F(SettingsTest, AUserFileOverridesSingleKeysAndKeepsTheRest) {
  const std::string overrides = R"({"svc": {"name": "user"}, "nested": {"swap": "new"}, "extra": "x"})";
  struct Case {
    const char* how;
    bool viaVariable;
  };
  for (const Case& c : {Case{"named by RINGSIP_SETTINGS", true}, Case{"in the config folder", false}}) {
    SCOPED_TRACE(c.how);
    std::string path = c.viaVariable ? dir.Write("mine.json", overrides) : dir.Write("config/ringsip/settings.json", overrides);
    // The second round passes null to unset the variable; otherwise mine.json from the first round
    // would still be picked.
    env.Set("RINGSIP_SETTINGS", c.viaVariable ? path.c_str() : nullptr);
    // A decoy in the config folder shows that the file named by the variable takes precedence.
    if (c.viaVariable) dir.Write("config/ringsip/settings.json", R"({"svc": {"name": "not this one"}})");
    ASSERT_TRUE(LoadShipped());
    EXPECT_EQ(eng::Settings::GetString("svc.name"), "user");
    // The user file's svc object holds only a name, so port survives only if objects are merged
    // key by key rather than replaced whole.
    EXPECT_EQ(eng::Settings::GetString("svc.port"), "8080");
    EXPECT_EQ(eng::Settings::GetString("nested.swap"), "new");
    EXPECT_EQ(eng::Settings::GetString("nested.keep"), "k");
    EXPECT_EQ(eng::Settings::GetString("extra"), "x");
    // The environment still wins over the user file.
    env.Set("RINGSIP_SET_SVC_NAME", "env");
    EXPECT_EQ(eng::Settings::GetString("svc.name"), "env");
    env.Set("RINGSIP_SET_SVC_NAME", nullptr);
    std::filesystem::remove_all(dir / "config");
  }
}

TEST_F(SettingsTest, ABrokenShippedFileIsAnErrorAndABrokenUserFileIsSkippedWithALine) {
  struct Case {
    const char* name;
    const char* text;  // null: no file at all
  };
  // "[1, 2]" is valid JSON, but the top level must be an object. Null text means no file, while ""
  // means a file with nothing in it; both must fail.
  const Case bad[] = {{"missing", nullptr}, {"not json", "{\"svc\": "}, {"an array", "[1, 2]"}, {"empty", ""}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "broken.json";
    // Removes what an earlier round wrote, so the case without a file holds wherever it stands in
    // the table.
    std::filesystem::remove(path);
    if (c.text) dir.Write("broken.json", c.text);
    std::string err;
    EXPECT_FALSE(eng::Settings::Load(path, &err));
    EXPECT_NE(err.find(path), std::string::npos) << err;
    std::string textErr;
    if (c.text) {
      EXPECT_FALSE(eng::Settings::LoadFromText(c.text, &textErr));
    }
  }

  // The line about a broken user file must name the file without quoting its content, so the text
  // carries a marker to search the log for.
  const std::string secret = "do-not-print-me";
  std::string user = dir.Write("user.json", "{\"svc\": {\"name\": \"" + secret + "\"");  // cut short
  env.Set("RINGSIP_SETTINGS", user.c_str());
  eng::LogCapture log;
  ASSERT_TRUE(LoadShipped());
  // The name was complete before the cut, yet nothing from the broken file is applied.
  EXPECT_EQ(eng::Settings::GetString("svc.name"), "shipped");
  EXPECT_TRUE(log.Contains("Settings override ignored: " + user));
  for (auto& line : log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos);

  log.Clear();
  env.Set("RINGSIP_SETTINGS", (dir / "nowhere.json").c_str());
  ASSERT_TRUE(LoadShipped());
  EXPECT_TRUE(log.Contains("Settings override not found: " + (dir / "nowhere.json")));
}

TEST_F(SettingsTest, LoadFromTextAndSetReplaceValues) {
  std::string err;
  ASSERT_TRUE(eng::Settings::LoadFromText(R"({"a": {"b": "c"}})", &err)) << err;
  EXPECT_EQ(eng::Settings::GetString("a.b"), "c");
  EXPECT_EQ(eng::Settings::GetString("svc.name"), std::nullopt);  // replaced, not merged
  eng::Settings::Set("a.b", "d");
  // Neither x nor x.y exists yet, so Set has to create the objects on the way to the leaf.
  eng::Settings::Set("x.y.z", "deep");
  EXPECT_EQ(eng::Settings::GetString("a.b"), "d");
  EXPECT_EQ(eng::Settings::GetString("x.y.z"), "deep");
}

}  // namespace
