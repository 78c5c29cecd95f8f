// Feeds arbitrary text to the scenario script's reader. A script that reads has only commands
// the runner knows, with the arguments each takes; one that does not names its bad line and why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "harness/ScenarioScript.h"
#include "services/LocalAdService.h"

using ringsip::ScenarioCommand;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ScenarioCommand> commands;
  ringsip::ScenarioParseError error;
  int lines = 1;
  for (char c : text) lines += c == '\n';

  if (!ringsip::ParseScenario(text, commands, error)) {
    FUZZ_CHECK(error.line >= 1 && error.line <= lines);
    FUZZ_CHECK(!error.reason.empty());
    return 0;
  }
  int last = 0;
  for (const ScenarioCommand& c : commands) {
    FUZZ_CHECK(c.line > last && c.line <= lines);
    last = c.line;
    FUZZ_CHECK(std::isfinite(c.seconds));
    switch (c.kind) {
      case ScenarioCommand::Kind::Step: FUZZ_CHECK(c.seconds > 0 && c.seconds <= 1); break;
      case ScenarioCommand::Kind::Wait:
      case ScenarioCommand::Kind::Autoplay: FUZZ_CHECK(c.seconds >= 0); break;
      case ScenarioCommand::Kind::Tap:
        FUZZ_CHECK(!c.name.empty() && c.name.find_first_of(" \t\n") == std::string::npos);
        break;
      case ScenarioCommand::Kind::Key: FUZZ_CHECK(ringsip::IsScenarioKeyName(c.name)); break;
      case ScenarioCommand::Kind::Ads: FUZZ_CHECK(LocalAdService::ParseMode(c.name).has_value()); break;
      default: FUZZ_CHECK(c.name.empty()); break;
    }
    FUZZ_CHECK(std::string_view(ringsip::ScenarioKindName(c.kind)) != "?");
  }
  return 0;
}
