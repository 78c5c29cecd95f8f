#pragma once
// A temporary assets folder for one test: stage files "level/001".. and string tables written
// into it, installed as the resources root while it lives.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine_temp_dir.h"

namespace assettest {

// The assets folder of a test: stage files "level/001".. and optional string tables.
class Assets {
 public:
  Assets() : saved_(eng::Resources::Root()) { eng::Resources::SetRoot(dir_.path()); }
  ~Assets() { eng::Resources::SetRoot(saved_); }
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;
  void Write(const std::string& name, const std::string& text) const { dir_.Write(name, text); }
  void Stages(const std::vector<std::string>& lines) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "level/%03zu", i + 1);
      Write(name, lines[i]);
    }
  }

 private:
  engtest::TempDir dir_;
  std::string saved_;
};

}  // namespace assettest
