#pragma once
// The program itself on a scenario script: `ringsip --headless --script FILE --assets ASSETS ARGS`,
// its exit code and the JSON lines it printed (a line that is not JSON is passed over).
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"

namespace programrun {

struct Outcome {
  int code = -1;
  std::vector<nlohmann::json> lines;
  std::vector<nlohmann::json> Dumps() const {
    std::vector<nlohmann::json> d;
    for (const nlohmann::json& j : lines)
      if (j.value("type", "") == "dump") d.push_back(j);
    return d;
  }
  bool Has(const std::string& type) const {
    for (const nlohmann::json& j : lines)
      if (j.value("type", "") == type) return true;
    return false;
  }
};

inline Outcome RunScriptFile(const std::string& path, const std::string& args) {
  const std::string cmd = std::string(RINGSIP_BINARY) + " --headless --script " + path + " --assets " +
                          RINGSIP_SOURCE_ASSETS + " " + args + " 2>/dev/null";
  Outcome r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) r.lines.push_back(std::move(j));
  }
  return r;
}

// A save as a player who has collected all seven jackpot letters has it, written by the profile's
// own operations over the game's settings; the program's first start over it still sets the
// starting gems.
inline void SaveWithAllLetters(const std::string& path) {
  std::string error;
  ASSERT_TRUE(eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &error)) << error;
  std::shared_ptr<eng::PrefStore> store = eng::SqlitePrefStore::Open(path, &error);
  ASSERT_TRUE(store) << error;
  std::shared_ptr<eng::PrefStore> previous = eng::Prefs::Use(store);
  SmartPlayerPrefs::Init();
  UserInfo profile;
  profile.Startup();
  for (int letter = 0; letter < 7; ++letter) profile.GiveJackpotLetter(letter, SaveMode::WithNextSave);
  profile.Save();
  eng::Prefs::Use(previous);
  SmartPlayerPrefs::ResetForTests();
}

}  // namespace programrun
