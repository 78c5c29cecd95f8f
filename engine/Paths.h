#pragma once
// Where the game keeps its files: $XDG_DATA_HOME/ringsip, else ~/.local/share/ringsip.
#include <string>

namespace eng {

class Paths {
 public:
  // The data directory, created on first use; empty when it cannot be created.
  static std::string DataDir();
  // Overrides the data directory (tests, --prefs).
  static void SetDataDir(std::string dir);
  // Creates a directory and its parents; true when it exists afterwards.
  static bool MakeDirs(const std::string& dir);
};

}  // namespace eng
