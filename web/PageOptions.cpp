/*
 * Turns the argument list into PageOptions in one pass, stopping at the first bad argument with
 * one line in `error`. Values are checked as they are read, and what headless running implies is
 * filled in after the pass, so the order of the options does not matter.
 */
#include "web/PageOptions.h"

#include <charconv>
#include <cmath>

#include "core/LangManager.h"

namespace ringsip::web {

bool ParsePageOptions(const std::vector<std::string>& args, PageOptions& out, std::string& error) {
  // Filled apart from `out`, which stays as it was when parsing fails.
  PageOptions o;
  o.launch.logToFile = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A following option is not taken as a value: `--lang --demo` fails for want of a language
    // code.
    const bool hasValue = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
    const auto value = [&](const char* what) -> const std::string* {
      if (!hasValue) {
        error = "the option " + a.substr(2) + " needs " + what;
        return nullptr;
      }
      // Moves the loop's index too, so the value is not read again as an option.
      return &args[++i];
    };
    if (a == "--demo") {
      o.demo = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--lang") {
      const std::string* v = value("a language code");
      if (!v) return false;
      const auto code = NationCodeFromName(*v);
      if (!code) {
        error = "lang needs one of KO, EN, JP, CN, TW, RU, SP, FR, TR, DE, ID, not \"" + *v + "\"";
        return false;
      }
      o.launch.language = *code;
    } else if (a == "--seed") {
      const std::string* v = value("a whole number");
      if (!v) return false;
      uint64_t seed = 0;
      const auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
      // The whole text must be used: "12x" stops early, and "-1" or a number beyond 64 bits fails
      // in from_chars.
      if (ec != std::errc() || p != v->data() + v->size()) {
        error = "seed needs a whole number, not \"" + *v + "\"";
        return false;
      }
      o.launch.seed = seed;
    } else if (a == "--clock") {
      const std::string* v = value("a date and time");
      if (!v) return false;
      const auto t = eng::DateTime::ParseIso(*v);
      if (!t) {
        error = "clock needs YYYY-MM-DDTHH:MM:SS, not \"" + *v + "\"";
        return false;
      }
      o.launch.clock = *t;
    } else if (a == "--after") {
      const std::string* v = value("a number of seconds");
      if (!v) return false;
      double s = 0;
      const auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), s);
      // from_chars accepts "inf" and "nan", so finiteness is checked separately.
      if (ec != std::errc() || p != v->data() + v->size() || !std::isfinite(s) || s < 0) {
        error = "after needs a number of seconds, not \"" + *v + "\"";
        return false;
      }
      o.after = s;
      o.headless = true;
    } else if (a == "--check") {
      const std::string* v = value("the name of a check (labels)");
      if (!v) return false;
      if (*v != "labels") {
        error = "check needs labels, not \"" + *v + "\"";
        return false;
      }
      o.check = *v;
    } else {
      error = "unknown option \"" + (a.rfind("--", 0) == 0 ? a.substr(2) : a) + "\"";
      return false;
    }
  }
  if (o.headless) {
    // Only gaps are filled: `--seed 7` keeps 7, before or after `--headless`.
    if (!o.launch.seed) o.launch.seed = 1;
    if (!o.launch.clock) o.launch.clock = eng::DateTime{2024, 6, 1, 12, 0, 0};
    o.launch.memoryPrefs = true;
  }
  out = std::move(o);
  return true;
}

}  // namespace ringsip::web
