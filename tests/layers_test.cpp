// The layers point one way. Every source file of the tree is read and each of its includes is
// checked against the folders its own folder may use; an include that runs against the direction
// fails, naming the file and the line. A folder with sources that the table does not place fails
// too, so a new folder must be given its place here. Only the window front end, the program and
// the headless harness (and the tests, benchmarks, tools and fuzz targets) may include SDL.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine_temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A folder that may include anything.
const std::set<std::string> kAny{"*"};

// The folders each folder may include besides itself: an allow list, so everything not named is
// refused (stage -> flow or ui, core -> stage, ui -> flow, services -> stage or ui, and anything
// below the program -> platform among them). The program (app) is the top floor: no folder of the
// game includes it, and the scene builders and the harness stand on their own, so that another
// front end can start the same scene.
const std::map<std::string, std::set<std::string>>& LayerTable() {
  static const std::map<std::string, std::set<std::string>> table{
      {"engine", {}},
      {"kit", {"engine"}},
      {"core", {"kit", "engine"}},
      {"services", {"core", "kit", "engine"}},
      {"stage", {"core", "kit", "engine"}},
      {"ui", {"core", "kit", "engine"}},
      {"flow", {"stage", "ui", "core", "kit", "engine"}},
      {"effects", {"kit", "engine"}},
      {"platform", {"platform/soft", "kit", "engine"}},
      // The CPU rasteriser and its frame, shared by every front end: nothing but the engine.
      {"platform/soft", {"engine"}},
      {"art", {"kit", "engine"}},
      {"look", {"art", "stage", "core", "kit", "engine"}},
      {"scene", {"flow", "stage", "ui", "look", "art", "effects", "services", "core", "kit", "engine"}},
      {"harness", {"scene", "flow", "stage", "ui", "look", "art", "effects", "services", "core", "kit", "engine"}},
      {"app", kAny},
      {"web", kAny},
      {"tests", kAny},
      {"bench", kAny},
      {"tools", kAny},
      {"fuzz", kAny},
  };
  return table;
}

// The folders that may include the desktop's window, sound and font libraries.
const std::set<std::string> kDesktopUsers{"platform", "app", "harness", "tests", "bench", "tools", "fuzz"};

bool IsDesktopLibrary(const std::string& header) {
  return header.starts_with("SDL") || header.starts_with("fontconfig/");
}

// The folders that may reach the browser or Node (emscripten's headers): the platform code, the
// Node program, and the tests, benchmarks, tools and fuzz targets.
const std::set<std::string> kBrowserUsers{"platform", "web", "tests", "bench", "tools", "fuzz"};

bool IsBrowserLibrary(const std::string& header) { return header.starts_with("emscripten"); }

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

struct Violation {
  std::string file;  // relative to the source root ("stage/Player.cpp"); the folder for a folder
  int line = 0;      // 0 for a folder that has no place
  std::string what;
};

// The top folder of a path relative to the source root.
std::string TopFolder(const fs::path& rel) { return rel.begin() == rel.end() ? std::string() : rel.begin()->string(); }

// The layer of a path relative to the source root: its top folder, or the folder below it where
// that has a row of its own (platform/soft).
std::string LayerOf(const fs::path& rel) {
  const std::string top = TopFolder(rel);
  auto it = rel.begin();
  if (it == rel.end() || ++it == rel.end()) return top;
  const std::string sub = top + "/" + it->string();
  return LayerTable().count(sub) ? sub : top;
}

// One include of `file` (relative to `root`): the project file it names, relative to the root, or
// empty when it names none (a system or library header). Quoted names are looked up next to the
// file first, then from the root; names in angle brackets only from the root.
fs::path ResolveInclude(const fs::path& root, const fs::path& file, const std::string& name, bool quoted) {
  std::error_code ec;
  if (quoted) {
    const fs::path local = (root / file).parent_path() / name;
    if (fs::is_regular_file(local, ec)) return fs::relative(fs::weakly_canonical(local), fs::weakly_canonical(root), ec);
  }
  const fs::path fromRoot = root / name;
  if (fs::is_regular_file(fromRoot, ec)) return fs::relative(fs::weakly_canonical(fromRoot), fs::weakly_canonical(root), ec);
  return {};
}

// The folders of the source root that hold no sources of the game (build trees, hidden folders).
bool SkipFolder(const fs::path& dir) {
  const std::string name = dir.filename().string();
  std::error_code ec;
  return name.empty() || name[0] == '.' || fs::exists(dir / "CMakeCache.txt", ec);
}

void CheckFile(const fs::path& root, const fs::path& rel, std::vector<Violation>& out) {
  const std::string layer = LayerOf(rel);
  const auto& allowed = LayerTable().at(layer);
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::ifstream in(root / rel);
  std::string text;
  int lineNo = 0;
  bool inComment = false;
  while (std::getline(in, text)) {
    ++lineNo;
    // Lines inside a block comment are not includes.
    if (inComment) {
      const size_t end = text.find("*/");
      if (end == std::string::npos) continue;
      text.erase(0, end + 2);
      inComment = false;
    }
    std::smatch m;
    const bool isInclude = std::regex_search(text, m, kInclude);
    const size_t open = text.find("/*");
    if (!isInclude) {
      if (open != std::string::npos && text.find("*/", open + 2) == std::string::npos) inComment = true;
      continue;
    }
    const bool quoted = m[1] == "\"";
    const std::string name = m[2];
    const fs::path target = ResolveInclude(root, rel, name, quoted);
    if (target.empty()) {
      if (IsDesktopLibrary(name) && !kDesktopUsers.count(layer))
        out.push_back({rel.string(), lineNo, layer + " may not include the desktop library <" + name + ">"});
      if (IsBrowserLibrary(name) && !kBrowserUsers.count(layer))
        out.push_back({rel.string(), lineNo, layer + " may not include the browser's <" + name + ">"});
      continue;
    }
    const std::string to = LayerOf(target);
    if (to == layer || allowed.count("*") || allowed.count(to)) continue;
    std::string may;
    for (const std::string& a : allowed) may += (may.empty() ? "" : ", ") + a;
    out.push_back({rel.string(), lineNo,
                   layer + " may not include " + target.string() + " (" + layer + " may use " +
                       (may.empty() ? std::string("nothing but itself") : may) + ")"});
  }
}

// Every include of every source below `root` that runs against the table, and every folder with
// sources that the table does not place.
std::vector<Violation> CheckLayers(const fs::path& root) {
  std::vector<Violation> out;
  std::vector<fs::path> tops;
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory() && !SkipFolder(e.path())) tops.push_back(e.path());
  std::sort(tops.begin(), tops.end());
  for (const fs::path& top : tops) {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && SkipFolder(it->path())) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && IsSource(it->path())) files.push_back(fs::relative(it->path(), root));
    }
    if (files.empty()) continue;
    const std::string layer = top.filename().string();
    if (!LayerTable().count(layer)) {
      out.push_back({layer + "/", 0, "the folder " + layer + "/ has sources but no place in the layer table"});
      continue;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) CheckFile(root, f, out);
  }
  return out;
}

TEST(LayersTest, EveryIncludeOfTheTreePointsDownTheLayers) {
  const fs::path root = RINGSIP_SOURCE_DIR;
  ASSERT_TRUE(fs::is_directory(root / "engine")) << root;
  for (const Violation& v : CheckLayers(root)) {
    const std::string where = (root / v.file).string();
    if (v.line > 0)
      ADD_FAILURE_AT(where.c_str(), v.line) << v.file << ":" << v.line << ": " << v.what;
    else
      ADD_FAILURE() << v.file << ": " << v.what;
  }
}

// The checker on small trees of its own: what it must refuse and what it must let through.
TEST(LayersTest, TheCheckerRefusesUpwardIncludesUnknownFoldersAndTheDesktopLibraries) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // path, content
    std::vector<std::string> expected;                       // "file:line" of each violation
  };
  const std::vector<Case> cases{
      {"a downward include",
       {{"engine/Log.h", ""}, {"stage/Player.cpp", "#include \"engine/Log.h\"\n"}},
       {}},
      {"the stage reaching the flow",
       {{"flow/SceneMain.h", ""}, {"stage/Player.cpp", "#include <vector>\n\n#include \"flow/SceneMain.h\"\n"}},
       {"stage/Player.cpp:3"}},
      {"the engine reaching the kit, spaced and in angle brackets",
       {{"kit/Label.h", ""}, {"engine/Draw.h", "#pragma once\n  #  include <kit/Label.h>\n"}},
       {"engine/Draw.h:2"}},
      {"the panels reaching the controller",
       {{"flow/SceneMain.h", ""}, {"ui/PanelFail.cpp", "#include \"flow/SceneMain.h\"\n"}},
       {"ui/PanelFail.cpp:1"}},
      {"the services reaching the stage",
       {{"stage/CollectionMgr.h", ""}, {"services/Ads.cpp", "#include \"stage/CollectionMgr.h\"\n"}},
       {"services/Ads.cpp:1"}},
      {"the stage reaching the window front end",
       {{"platform/sdl/SdlPlatform.h", ""}, {"stage/World.cpp", "#include \"platform/sdl/SdlPlatform.h\"\n"}},
       {"stage/World.cpp:1"}},
      {"the program and the tests may use anything",
       {{"platform/sdl/SdlPlatform.h", ""},
        {"app/App.cpp", "#include \"platform/sdl/SdlPlatform.h\"\n#include <SDL.h>\n"},
        {"tests/a_test.cpp", "#include \"platform/sdl/SdlPlatform.h\"\n#include \"support.h\"\n"},
        {"tests/support.h", ""}},
       {}},
      {"the scene builders and the harness below the program",
       {{"app/App.h", ""},
        {"platform/sdl/SdlPlatform.h", ""},
        {"scene/PlayFieldBuilder.h", ""},
        {"harness/HeadlessGame.h", "#include \"scene/PlayFieldBuilder.h\"\n"},
        {"harness/ScenarioRunner.h", "#include \"harness/HeadlessGame.h\"\n#include \"app/App.h\"\n"},
        {"scene/MainScene.cpp",
         "#include \"harness/HeadlessGame.h\"\n#include \"app/App.h\"\n#include \"platform/sdl/SdlPlatform.h\"\n"
         "#include <SDL.h>\n#include \"scene/PlayFieldBuilder.h\"\n"}},
       {"harness/ScenarioRunner.h:2", "scene/MainScene.cpp:1", "scene/MainScene.cpp:2", "scene/MainScene.cpp:3",
        "scene/MainScene.cpp:4"}},
      {"a header next to the file belongs to the file's own folder",
       {{"look/Parts.h", ""}, {"look/Look.cpp", "#include \"Parts.h\"\n"}},
       {}},
      {"SDL below the window front end",
       {{"core/Sound.cpp", "#include <SDL_mixer.h>\n"}, {"engine/Audio.cpp", "#include \"SDL.h\"\n"}},
       {"core/Sound.cpp:1", "engine/Audio.cpp:1"}},
      {"the browser below the programs, and where it may be used",
       {{"engine/Log.cpp", "#include <emscripten.h>\n"},
        {"harness/Runner.cpp", "#include <emscripten/html5.h>\n"},
        {"platform/web/node/NodeCrypto.cpp", "#include <emscripten.h>\n"},
        {"web/main.cpp", "#include <emscripten.h>\n#include \"app/App.h\"\n"},
        {"app/App.h", ""}},
       {"engine/Log.cpp:1", "harness/Runner.cpp:1"}},
      {"the shared rasteriser stands on the engine alone, and the front ends on it",
       {{"engine/Draw.h", ""},
        {"kit/Label.h", ""},
        {"platform/sdl/SdlRenderer.h", "#include \"platform/soft/SoftRenderer.h\"\n"},
        {"platform/web/browser/Canvas.cpp", "#include \"platform/soft/SoftRenderer.h\"\n#include <emscripten.h>\n"},
        {"platform/soft/SoftRenderer.h",
         "#include \"engine/Draw.h\"\n#include \"kit/Label.h\"\n#include \"platform/sdl/SdlRenderer.h\"\n"
         "#include <SDL.h>\n#include <emscripten/html5.h>\n#include \"SoftRaster.h\"\n"},
        {"platform/soft/SoftRaster.h", ""}},
       {"platform/soft/SoftRenderer.h:2", "platform/soft/SoftRenderer.h:3", "platform/soft/SoftRenderer.h:4",
        "platform/soft/SoftRenderer.h:5"}},
      {"includes inside a comment are not read",
       {{"flow/SceneMain.h", ""},
        {"ui/PanelTitle.cpp", "/*\n#include \"flow/SceneMain.h\"\n*/\n// #include \"flow/SceneMain.h\"\n"}},
       {}},
      {"a folder the table does not place, and one without sources",
       {{"gadgets/Gadget.cpp", ""}, {"docs/notes.txt", "#include \"flow/SceneMain.h\"\n"}},
       {"gadgets/:0"}},
      {"a build tree in the source folder is not read",
       {{"build/CMakeCache.txt", ""}, {"build/generated.cpp", "#include <SDL.h>\n"}},
       {}},
  };
  for (const Case& c : cases) {
    engtest::TempDir dir;
    for (const auto& [path, content] : c.files) dir.Write(path, content);
    std::vector<std::string> got;
    for (const Violation& v : CheckLayers(dir.path())) got.push_back(v.file + ":" + std::to_string(v.line));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

}  // namespace
