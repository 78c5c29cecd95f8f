/*
 * Keeps one JSON tree for the whole process and answers dotted-key lookups from it. Load and
 * LoadFromText replace the tree outright, while Set edits it in place. The getters look at the
 * environment first and walk the tree only when no variable is set, so an override takes effect
 * without a reload. The tree's root stays an object throughout, which Find and Set rely on.
 */
#include "engine/Settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace eng {
namespace {
struct State {
  nlohmann::json root = nlohmann::json::object();
  bool loaded = false;
};
State& S() {
  static State s;
  return s;
}

// Walks a dotted key through objects and arrays.
const nlohmann::json* Find(std::string_view key) {
  // For "prefs.salts.0" this steps into prefs, then salts, then element 0. The last segment sets
  // start to size + 1, which ends the loop; the <= lets a trailing dot count as an empty last
  // segment.
  const nlohmann::json* cur = &S().root;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('.', start);
    if (end == std::string_view::npos) end = key.size();
    std::string seg(key.substr(start, end - start));
    if (cur->is_object()) {
      auto it = cur->find(seg);
      if (it == cur->end()) return nullptr;
      cur = &*it;
    } else if (cur->is_array()) {
      char* e = nullptr;
      unsigned long idx = std::strtoul(seg.c_str(), &e, 10);
      // strtoul gives 0 for empty text, so without the empty check "salts." would read element 0.
      if (seg.empty() || *e || idx >= cur->size()) return nullptr;
      cur = &(*cur)[idx];
    } else {
      return nullptr;
    }
    start = end + 1;
  }
  return cur;
}

// A dot and an underscore give the same name: "a.b" and "a_b" both read RINGSIP_SET_A_B.
std::string EnvName(std::string_view key) {
  std::string n = "RINGSIP_SET_";
  for (char c : key) n.push_back(c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return n;
}

// Recurses only where both sides hold an object; arrays, scalars and null from src replace the old
// value whole.
void MergeInto(nlohmann::json& dst, const nlohmann::json& src) {
  for (auto it = src.begin(); it != src.end(); ++it) {
    if (it->is_object() && dst.contains(it.key()) && dst[it.key()].is_object())
      MergeInto(dst[it.key()], *it);
    else
      dst[it.key()] = *it;
  }
}

bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, bad JSON comes back as a discarded value, tested next.
  out = nlohmann::json::parse(ss.str(), nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    if (error) *error = path + " is not a JSON object";
    return false;
  }
  return true;
}
}  // namespace

bool Settings::Load(const std::string& shippedPath, std::string* error) {
  // Built in a local, so a failed load leaves the current settings untouched.
  nlohmann::json root;
  if (!ReadJsonFile(shippedPath, root, error)) return false;
  std::string userPath;
  bool named = false;  // named outright: a missing file is worth a line
  // The first variable that is set and not empty decides the path; later ones are not tried even
  // if its file is missing.
  if (const char* p = std::getenv("RINGSIP_SETTINGS"); p && *p) {
    userPath = p;
    named = true;
  } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    userPath = std::string(x) + "/ringsip/settings.json";
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    userPath = std::string(h) + "/.config/ringsip/settings.json";
  }
  if (!userPath.empty()) {
    nlohmann::json user;
    std::string userError;
    std::ifstream probe(userPath);
    if (!probe) {
      if (named) Log::Warning("Settings override not found: " + userPath);
    } else if (ReadJsonFile(userPath, user, &userError)) {
      MergeInto(root, user);
    } else {
      Log::Warning("Settings override ignored: " + userError);  // names the file, never a value
    }
  }
  S().root = std::move(root);
  S().loaded = true;
  return true;
}

bool Settings::LoadFromText(std::string_view json, std::string* error) {
  auto j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "settings text is not a JSON object";
    return false;
  }
  S().root = std::move(j);
  S().loaded = true;
  return true;
}

bool Settings::Loaded() { return S().loaded; }

std::optional<std::string> Settings::GetString(std::string_view key) {
  // A variable set to empty text still wins and returns "".
  if (const char* env = std::getenv(EnvName(key).c_str())) return std::string(env);
  const nlohmann::json* v = Find(key);
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<long long>());
  if (v->is_number()) return v->dump();
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  return std::nullopt;
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) {
  auto v = GetString(key);
  return v ? *v : std::string(fallback);
}

std::optional<double> Settings::GetNumber(std::string_view key) {
  if (const char* env = std::getenv(EnvName(key).c_str())) {
    char* e = nullptr;
    double d = std::strtod(env, &e);
    if (e != env && !*e) return d;
    // An unparsable override such as "1.5x" yields nothing rather than falling back to the tree.
    return std::nullopt;
  }
  const nlohmann::json* v = Find(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// Going through GetString lets JSON true, the number 1 and the text "true" all count; the match is
// case-sensitive.
bool Settings::GetBool(std::string_view key, bool fallback) {
  auto s = GetString(key);
  if (!s) return fallback;
  if (*s == "true" || *s == "1") return true;
  if (*s == "false" || *s == "0") return false;
  return fallback;
}

void Settings::Set(std::string_view key, std::string_view value) {
  nlohmann::json* cur = &S().root;
  size_t start = 0;
  while (true) {
    size_t end = key.find('.', start);
    std::string seg(key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) {
      (*cur)[seg] = std::string(value);
      break;
    }
    // A missing or non-object step, arrays included, is replaced by an empty object, discarding
    // what it held.
    if (!(*cur)[seg].is_object()) (*cur)[seg] = nlohmann::json::object();
    cur = &(*cur)[seg];
    start = end + 1;
  }
  S().loaded = true;
}

}  // namespace eng
