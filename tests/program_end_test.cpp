// The program's end: each way of running the game (a script, the headless demo, the offscreen
// window of a screenshot) tells the single-instance components that the program quits, so that
// objects torn down after it cannot bring an instance back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "core/csSingleton.h"
#include "core_test_support.h"
#include "engine/Resources.h"
#include "engine_temp_dir.h"

namespace {

TEST(ProgramEnd, EveryWayOfRunningEndsWithTheQuitHookOfTheSingletons) {
  engtest::TempDir dir;
  const std::string script = dir.Write("s.txt", "wait 0.1\n");
  const std::string assets = RINGSIP_SOURCE_ASSETS;
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"script", {"--headless", "--script", script}},
      {"headless demo", {"--headless", "--demo", "--after", "0.1"}},
#ifdef RINGSIP_HAVE_SDL
      {"screenshot window", {"--headless", "--screenshot", dir / "shot.png", "--after", "0.05"}},
#endif
  };
  const std::string savedRoot = eng::Resources::Root();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    coretest::FoundationEnv env;
    ASSERT_FALSE(csSingletonBase::applicationIsQuitting);
    std::vector<std::string> args = {"ringsip", "--assets", assets};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    const int code = ringsip::RunApp(static_cast<int>(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(csSingletonBase::applicationIsQuitting);
  }
  eng::Resources::SetRoot(savedRoot);
}

}  // namespace
