/*
 * Works out the data directory afresh on each DataDir call, from the override or the environment,
 * and creates it before returning its path.
 */
#include "engine/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace eng {
namespace {
std::string& Override() {
  static std::string s;
  return s;
}
}  // namespace

bool Paths::MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  std::string cur;
  for (size_t i = 0; i <= dir.size(); ++i) {
    // Each prefix is made in turn: "a/b" makes "a", then "a/b". A leading slash finds cur empty,
    // so nothing is made for it.
    if (i == dir.size() || dir[i] == '/') {
      if (!cur.empty()) {
        if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
      }
    }
    if (i < dir.size()) cur.push_back(dir[i]);
  }
  // mkdir reports EEXIST for a plain file too, so stat has the last word.
  struct stat st{};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Paths::SetDataDir(std::string dir) { Override() = std::move(dir); }

std::string Paths::DataDir() {
  std::string dir = Override();
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg)
      dir = std::string(xdg) + "/ringsip";
    else if (home && *home)
      dir = std::string(home) + "/.local/share/ringsip";
    else
      dir = ".ringsip";
  }
  return MakeDirs(dir) ? dir : std::string();
}

}  // namespace eng
