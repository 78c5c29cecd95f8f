/*
 * Turns script text into a list of commands, stopping at the first line it can't accept. Each line
 * is cut at its newline and split into words; the first word picks the branch that checks the word
 * count and the argument. A command joins the list only after its branch has passed every check,
 * so callers get kinds, numbers and names already validated.
 */
#include "harness/ScenarioScript.h"

#include <charconv>
#include <cmath>

#include "services/LocalAdService.h"

namespace ringsip {
namespace {

// The words are views into the caller's text, valid only as long as it is; names kept in a command
// are therefore copied into strings.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave an empty run here; dropping it means every word has a first character,
    // which the '#' test relies on.
    if (i > start) w.push_back(line.substr(start, i - start));
  }
  return w;
}

bool ParseSeconds(std::string_view text, double& out) {
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must use up the whole word: "1.5s" stops at the 's' and fails. "inf" and "nan" do
  // parse, so the finite check turns them away.
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

const char* ScenarioKindName(ScenarioCommand::Kind kind) {
  switch (kind) {
    case ScenarioCommand::Kind::Wait: return "wait";
    case ScenarioCommand::Kind::Step: return "step";
    case ScenarioCommand::Kind::Press: return "press";
    case ScenarioCommand::Kind::Release: return "release";
    case ScenarioCommand::Kind::Tap: return "tap";
    case ScenarioCommand::Kind::Back: return "back";
    case ScenarioCommand::Kind::Autoplay: return "autoplay";
    case ScenarioCommand::Kind::Dump: return "dump";
    case ScenarioCommand::Kind::Ads: return "ads";
    case ScenarioCommand::Kind::Key: return "key";
    case ScenarioCommand::Kind::FocusLost: return "focus lost";
  }
  return "?";
}

bool IsScenarioKeyName(std::string_view name) {
  for (std::string_view k : {"up", "down", "left", "right", "tab", "shifttab", "enter", "space"})
    if (name == k) return true;
  return false;
}

// On failure `out` still holds the commands before the bad line; `error` is written only then.
bool ParseScenario(std::string_view text, std::vector<ScenarioCommand>& out, ScenarioParseError& error) {
  out.clear();
  int lineNo = 0;
  size_t pos = 0;
  // With `<=`, empty text still gets one pass and succeeds with no commands.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Counted before blank lines and comments are skipped, so reported numbers match the script as
    // written.
    ++lineNo;
    pos = end + 1;
    auto w = Words(line);
    if (w.empty() || w[0].front() == '#') {
      if (end == text.size()) break;
      continue;
    }
    auto fail = [&](std::string reason) {
      error.line = lineNo;
      error.reason = std::move(reason);
      return false;
    };
    ScenarioCommand c;
    c.line = lineNo;
    std::string_view verb = w[0];
    // The verb is a word too: "wait 2" has two words for one argument.
    auto needArgs = [&](size_t n) -> bool { return w.size() == n + 1; };
    if (verb == "wait" || verb == "step" || verb == "autoplay") {
      c.kind = verb == "wait" ? ScenarioCommand::Kind::Wait
               : verb == "step" ? ScenarioCommand::Kind::Step
                                : ScenarioCommand::Kind::Autoplay;
      if (!needArgs(1)) return fail(std::string(verb) + " takes one number of seconds");
      if (!ParseSeconds(w[1], c.seconds)) return fail("\"" + std::string(w[1]) + "\" is not a number of seconds");
      // Zero is refused here but exactly 1 is allowed, whereas "wait 0" and "autoplay 0" pass the
      // check below.
      if (c.kind == ScenarioCommand::Kind::Step && !(c.seconds > 0 && c.seconds <= 1))
        return fail("step must be above 0 and at most 1 second");
      if (c.kind != ScenarioCommand::Kind::Step && c.seconds < 0) return fail(std::string(verb) + " cannot go back in time");
    } else if (verb == "press" || verb == "release" || verb == "back" || verb == "dump") {
      c.kind = verb == "press" ? ScenarioCommand::Kind::Press
               : verb == "release" ? ScenarioCommand::Kind::Release
               : verb == "back" ? ScenarioCommand::Kind::Back
                                : ScenarioCommand::Kind::Dump;
      if (!needArgs(0)) return fail(std::string(verb) + " takes no arguments");
    } else if (verb == "tap") {
      c.kind = ScenarioCommand::Kind::Tap;
      if (!needArgs(1)) return fail("tap takes one button name");
      c.name = std::string(w[1]);
    } else if (verb == "key") {
      c.kind = ScenarioCommand::Kind::Key;
      if (!needArgs(1) || !IsScenarioKeyName(w[1]))
        return fail("key takes one of up, down, left, right, tab, shifttab, enter, space");
      c.name = std::string(w[1]);
    } else if (verb == "ads") {
      c.kind = ScenarioCommand::Kind::Ads;
      // The parsed mode serves only as a test; the command keeps the word itself.
      if (!needArgs(1) || !LocalAdService::ParseMode(w[1])) return fail("ads takes one of normal, nofill, fail, skip");
      c.name = std::string(w[1]);
    } else if (verb == "focus") {
      c.kind = ScenarioCommand::Kind::FocusLost;
      if (!needArgs(1) || w[1] != "lost") return fail("focus takes one word: lost");
    } else {
      return fail("unknown command \"" + std::string(verb) + "\"");
    }
    out.push_back(std::move(c));
    if (end == text.size()) break;
  }
  return true;
}

}  // namespace ringsip
