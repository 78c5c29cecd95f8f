/*
 * Loads whole files as strings from below one shared root directory. LoadText vets the name first,
 * then tries the path as given before the one with .txt added.
 */
#include "engine/Resources.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace eng {
namespace {
std::string& RootRef() {
  static std::string r = "assets";
  return r;
}
bool IsRegularFile(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

void Resources::SetRoot(std::string root) { RootRef() = std::move(root); }
const std::string& Resources::Root() { return RootRef(); }

bool Resources::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view seg = name.substr(start, end - start);
    // "a//b" gives an empty middle segment and is refused.
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (char c : seg)
      if (c == '\\' || c == '\0') return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
  if (!IsSafeName(name)) return std::nullopt;
  std::string base = RootRef() + "/" + std::string(name);
  for (const std::string& path : {base, base + ".txt"}) {
    // A directory of the same name is passed over, so the .txt candidate still gets its turn.
    if (!IsRegularFile(path)) continue;
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::ostringstream ss;
    // An empty file sets failbit on ss, yet str() still gives an empty string rather than nullopt.
    ss << in.rdbuf();
    return ss.str();
  }
  return std::nullopt;
}

}  // namespace eng
