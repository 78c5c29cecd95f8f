#pragma once
// The scenario script: one command per line.
//
//   wait SECONDS      advance game time in fixed steps (1/60 s unless `step` set another)
//   step SECONDS      the fixed step for later waits
//   press / release   the play button goes down / up
//   tap NAME          press and release the named button ("title.play", "fail.retry", ...)
//   back              the back key
//   key NAME          a key goes down and comes up: up, down, left, right, tab, shifttab (Tab
//                     with Shift held), enter, space
//   autoplay SECONDS  the auto-player plays for that long
//   ads MODE          the local ad service from the next ad on: normal (cards that wait for a tap
//                     on "ad.close"), nofill, fail or skip (the runner starts with skip)
//   dump              print a snapshot of the game
//   focus lost        the window loses its focus: what is held is let go, and play pauses as the
//                     pause key pauses it
//
// Empty lines and lines starting with '#' are skipped; words are separated by spaces or tabs.
#include <string>
#include <string_view>
#include <vector>

namespace ringsip {

struct ScenarioCommand {
  enum class Kind { Wait, Step, Press, Release, Tap, Back, Autoplay, Dump, Ads, Key, FocusLost };
  Kind kind;
  double seconds = 0;  // Wait, Step, Autoplay
  std::string name;    // Tap: the button; Ads: the mode; Key: the key
  int line = 0;        // 1-based line in the script
};

struct ScenarioParseError {
  int line = 0;
  std::string reason;
};

// Parses the whole script; on the first bad line returns false with the line and the reason.
bool ParseScenario(std::string_view text, std::vector<ScenarioCommand>& out, ScenarioParseError& error);

const char* ScenarioKindName(ScenarioCommand::Kind kind);

// The names `key` takes, in the order the README lists them.
bool IsScenarioKeyName(std::string_view name);

}  // namespace ringsip
