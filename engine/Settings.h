#pragma once
// Settings: service identifiers and secrets the code must not carry as literals. They ship in
// assets/settings.json; a user file ($XDG_CONFIG_HOME/ringsip/settings.json or the file named by
// RINGSIP_SETTINGS) overrides single keys, and so does an environment variable
// RINGSIP_SET_<KEY> with dots written as underscores (prefs.private_key -> RINGSIP_SET_PREFS_PRIVATE_KEY).
// Values are never logged.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Settings {
 public:
  // Loads the shipped file and the overrides. Returns false with `error` set when the shipped file
  // is missing or not valid JSON.
  static bool Load(const std::string& shippedPath, std::string* error);
  // Replaces everything with the given JSON object text (tests).
  static bool LoadFromText(std::string_view json, std::string* error);
  static bool Loaded();
  // Keys are dotted paths ("prefs.salts.0").
  static std::optional<std::string> GetString(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view fallback);
  static std::optional<double> GetNumber(std::string_view key);
  static bool GetBool(std::string_view key, bool fallback);
  static void Set(std::string_view key, std::string_view value);  // tests and flags
};

}  // namespace eng
