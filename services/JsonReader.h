#pragma once
// Typed reads out of a parsed web answer with fixed fallbacks. No accessor throws: a value of the
// wrong kind, a missing member or a value that is not an object gives the fallback (0, "", false).
//
// A JSON null stands for "no value". Numbers fall into three kinds: a number written with a
// decimal point or an exponent is a double; an integer that fits 32 bits is a 32-bit integer; a
// wider one that fits 64 signed bits is a 64-bit integer; an integer wider still is a double.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/Clock.h"

class JsonReader {
 public:
  JsonReader() = delete;

  enum class eKind { None, Int, Long, Double, String, Boolean, Object, Array };
  static eKind Kind(const nlohmann::json& _value);

  // Answers nested deeper than this are refused (reading them back would recurse that deep).
  static constexpr int MaxDepth = 256;

  // The value parsed from `_txt`; null when the text is not valid JSON, with `error` set to a
  // short reason (it names the byte, never the text around it).
  static nlohmann::json GetJsonData(std::string_view _txt, std::string* error = nullptr);

  static std::string ToString(const nlohmann::json& _jsonData);
  static std::string ToString(const nlohmann::json& _jsonData, std::string_view _propName);

  // `_data` is an object with a member `_key` whose value is not null.
  static bool ContainsKey(const nlohmann::json& _data, std::string_view _key);

  static int ToInt(const nlohmann::json& _subdata);
  static int ToInt(const nlohmann::json& _jsonData, std::string_view _propName);

  static int64_t ToLong(const nlohmann::json& _subdata);
  static int64_t ToLong(const nlohmann::json& _jsonData, std::string_view _propName);

  // A string is rounded to one decimal place (ties to even); numbers are taken as they are.
  static float ToFloat(const nlohmann::json& _subdata);
  static float ToFloat(const nlohmann::json& _jsonData, std::string_view _propName);
  // As above with a string rounded to `_decimals` places (0 to 15).
  static float ToFloat(const nlohmann::json& _subdata, int _decimals);

  static bool ToBool(const nlohmann::json& _jsonData, std::string_view _propName);

  // The member's text as "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" (a T may stand
  // for the space); 0001-01-01 00:00:00 when it does not read as one.
  static eng::DateTime ToDateTime(const nlohmann::json& _jsonData, std::string_view _propName);
  static eng::DateTime MinDateTime() { return eng::DateTime{1, 1, 1, 0, 0, 0}; }

  // Decimal text as the accessors read it: surrounding white space and a leading sign allowed.
  static bool ParseInt32(std::string_view text, int32_t& out);
  static bool ParseInt64(std::string_view text, int64_t& out);
  static bool ParseDouble(std::string_view text, double& out);
  // `value` rounded to `decimals` places, ties to even; values of 1e16 and more are kept as they are.
  static double RoundToEven(double value, int decimals);
};
