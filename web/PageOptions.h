#pragma once
// The page's options, from its address (`index.html?lang=de&demo`): the page turns each
// `name=value` (or bare `name`) of the query into `--name value` and hands them to main as its
// arguments.
//
//   lang=CODE      this visit's language (KO, EN, JP, CN, TW, RU, SP, FR, TR, DE, ID, any case)
//   seed=N         the seed of play
//   clock=YYYY-MM-DDTHH:MM:SS   the local time at start (then moved by game time)
//   demo           the auto-player plays and taps through the panels
//   headless       as the desktop's `--headless` screenshot: a fresh profile in memory, seed 1 and
//                  2024-06-01T12:00:00 unless given, no ad waits for a human, never paused by
//                  the page going hidden, and every animation frame exactly 1/60 s of game time
//   after=S        headless, and the loop stops once S seconds of game time have run, leaving
//                  that frame on the canvas: the picture `ringsip --headless --screenshot FILE
//                  --after S` saves
//   stats          once a second a line on the console: frames drawn, logic steps run and the
//                  most in one frame, the median frame's work in ms, the program's memory
//   check=labels   instead of the game, the label fit check of every language with the browser's
//                  text (harness/LabelFit.h): its lines on the console and in the page's
//                  <pre id="check-result">, the body's data-check "passed" or "failed"
#include <optional>
#include <string>
#include <vector>

#include "scene/Startup.h"

namespace ringsip::web {

struct PageOptions {
  LaunchOptions launch;
  bool demo = false;
  bool headless = false;
  bool stats = false;
  std::optional<double> after;
  std::string check;  // "labels": the label fit check runs instead of the game
};

// Reads the arguments (argv without the program's name); false with one line in `error` for an
// unknown name or a bad value.
bool ParsePageOptions(const std::vector<std::string>& args, PageOptions& out, std::string& error);

}  // namespace ringsip::web
