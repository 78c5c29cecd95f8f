#pragma once
// Text resources by name ("level/001", "lang/str_ko") from the assets folder.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Resources {
 public:
  // The folder that holds the game's assets; must be set before the first load.
  static void SetRoot(std::string root);
  static const std::string& Root();
  // The text of the named resource, or nothing when there is none. A name is a relative path of
  // plain segments ("lang/str"); names that would leave the assets folder are refused. A file
  // named exactly so is preferred, then the same name with ".txt".
  static std::optional<std::string> LoadText(std::string_view name);
  static bool IsSafeName(std::string_view name);
};

}  // namespace eng
