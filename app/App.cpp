#include "app/App.h"

#include <cstdio>
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Settings.h"

namespace ringsip {

int RunApp(int argc, char** argv) {
  std::string assets = "assets";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) assets = argv[++i];
  }
  eng::Resources::SetRoot(assets);
  std::string err;
  if (!eng::Settings::Load(assets + "/settings.json", &err)) {
    std::fprintf(stderr, "ringsip: %s\n", err.c_str());
    return 1;
  }
  eng::Log::Info("ringsip starting");
  return 0;
}

}  // namespace ringsip
