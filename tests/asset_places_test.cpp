// Where the program looks for its assets, in order, and what it says when none of the places has
// them: the folder given with --assets alone; else RINGSIP_ASSETS, beside the program, the share
// folder of an installed program, the source tree it was built from, its prefix's share folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/Startup.h"

namespace {

// Flattens every place to "dir (why)", so a single vector comparison checks folder, reason, order
// and count together, and a mismatch prints as readable text.
std::vector<std::string> Dirs(const std::vector<ringsip::AssetPlace>& places) {
  std::vector<std::string> out;
  for (const auto& p : places) out.push_back(p.dir + " (" + p.why + ")");
  return out;
}

// All inputs are passed in as arguments and most of the folders are made up, so the expected lists
// hold candidates whether or not they exist on disk.
TEST(AssetPlaces, LookedForInOrderWithoutRepeats) {
  struct Case {
    const char* what;
    std::string requested;
    // Null and "" both count as unset: cases with either expect no RINGSIP_ASSETS entry.
    const char* env;
    // An empty source or installed path adds no entry. Repeats are matched by the folder they lead
    // to, not by spelling: with exeDir "/src/build", "/src/build/../assets" is already
    // "/src/assets", so the source tree is dropped while the earlier entry keeps its ".." and its
    // reason.
    std::string exeDir, source, installed;
    std::vector<std::string> want;
  } cases[] = {
      {"--assets alone, whatever else is set", "/my/assets", "/env/assets", "/opt/x/bin", "/src/assets",
       "/usr/share/ringsip/assets", {"/my/assets (--assets)"}},
      {"an installed program",
       "",
       nullptr,
       "/usr/bin",
       "/home/dev/ringsip/assets",
       "/usr/local/share/ringsip/assets",
       {"/usr/bin/assets (beside the program)", "/usr/bin/../assets (beside the program)",
        "/usr/bin/../share/ringsip/assets (installed)", "/home/dev/ringsip/assets (the source tree)",
        "/usr/local/share/ringsip/assets (installed)"}},
      {"RINGSIP_ASSETS first",
       "",
       "/env/assets",
       "/b",
       "",
       "",
       {"/env/assets (RINGSIP_ASSETS)", "/b/assets (beside the program)", "/b/../assets (beside the program)",
        "/b/../share/ringsip/assets (installed)"}},
      {"the build folder inside the source tree: the source tree once",
       "",
       "",
       "/src/build",
       "/src/assets",
       "/usr/local/share/ringsip/assets",
       {"/src/build/assets (beside the program)", "/src/build/../assets (beside the program)",
        "/src/build/../share/ringsip/assets (installed)", "/usr/local/share/ringsip/assets (installed)"}},
      {"installed where it was built for: its share folder once",
       "",
       nullptr,
       "/usr/local/bin",
       "",
       "/usr/local/share/ringsip/assets",
       {"/usr/local/bin/assets (beside the program)", "/usr/local/bin/../assets (beside the program)",
        "/usr/local/bin/../share/ringsip/assets (installed)"}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure, since EXPECT_EQ lets the loop run on.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Dirs(ringsip::AssetPlaces(c.requested, c.env, c.exeDir, c.source, c.installed)), c.want);
  }
}

TEST(AssetPlaces, NoneFoundNamesEveryPlaceAndTheWayOut) {
  std::string looked;
  // An empty result means nothing was found. The requested folder must not exist on the test
  // machine; being the only candidate, it is also the only one reported in looked.
  EXPECT_EQ(ringsip::ResolveAssets("/nowhere/assets", nullptr, &looked), "");
  EXPECT_EQ(looked, "/nowhere/assets (--assets)");
  const std::string message = ringsip::NoAssetsMessage(looked);
  // Only fragments are checked, so the rest of the wording can change freely.
  EXPECT_NE(message.find("looked in /nowhere/assets (--assets)"), std::string::npos) << message;
  EXPECT_NE(message.find("--assets DIR"), std::string::npos) << message;
  EXPECT_NE(message.find("RINGSIP_ASSETS"), std::string::npos) << message;
  // Found: the folder itself, tidied.
  EXPECT_EQ(ringsip::ResolveAssets(std::string(RINGSIP_SOURCE_ASSETS) + "/../assets", nullptr, nullptr),
            RINGSIP_SOURCE_ASSETS);
}

}  // namespace
