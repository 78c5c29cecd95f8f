/*
 * Turns web text into a JSON value and reads typed values out of it, falling back to fixed
 * defaults instead of throwing. GetJsonData checks the nesting first and then parses. The
 * accessors that take a name look the member up through Member, which yields a shared null for
 * anything absent, and pass it to the overload for a bare value. That overload chooses its
 * conversion by Kind, and strings go through the strict Parse functions. Nothing is kept between
 * calls except that one constant null.
 */
#include "services/JsonReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

using nlohmann::json;

namespace {

// A static value, so that Member can return a reference to it that stays valid after the call.
const json& NoValue() {
  static const json none;
  return none;
}

// The member of an object, or no value.
const json& Member(const json& obj, std::string_view name) {
  if (!obj.is_object()) return NoValue();
  auto it = obj.find(name);
  return it == obj.end() ? NoValue() : *it;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Drops a leading '+' (from_chars takes only '-'); false when nothing number-like follows the sign.
bool PrepareNumber(std::string_view& s) {
  s = Trim(s);
  // `digits` looks past the sign while `s` keeps a minus for from_chars. "+5" becomes "5", "-5"
  // stays whole, and "+-5" is refused because a minus follows the plus.
  std::string_view digits = s;
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    digits = s;
  } else if (!s.empty() && s.front() == '-') {
    digits.remove_prefix(1);
  }
  return !digits.empty() && ((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.');
}

template <class Int>
bool ParseInteger(std::string_view text, Int& out) {
  std::string_view s = text;
  if (!PrepareNumber(s)) return false;
  Int v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // The whole text has to be used up, so "12abc" fails, and so does a value too big for Int. `out`
  // is written only on success, which lets callers keep their default.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = v;
  return true;
}

// Double to integer, toward zero; out-of-range values stop at the ends of the range, NaN gives 0.
template <class Int>
Int Truncate(double d) {
  if (std::isnan(d)) return 0;
  // 2^31 and 2^63 are exact doubles: anything at or past them does not fit.
  constexpr double top = -static_cast<double>(std::numeric_limits<Int>::min());
  // Casting a double that does not fit is undefined in C++, so both ends are handled before the
  // cast. For 32 bits `top` is 2147483648: 3e9 gives 2147483647, and -2.9 passes both tests and
  // becomes -2.
  if (d >= top) return std::numeric_limits<Int>::max();
  if (d <= -top) return std::numeric_limits<Int>::min();
  return static_cast<Int>(d);
}

// How deep the text nests, outside strings; stops counting past `limit`.
int NestingDepth(std::string_view txt, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : txt) {
    // Brackets inside a string are text and must not count. An escaped quote does not end the
    // string, hence the one-character memory in `escaped`.
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // One level past the limit is enough for the caller to refuse, so the rest of the text is
      // not scanned.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      // Kinds of bracket are not matched up here; malformed text is left for the parser to reject.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

JsonReader::eKind JsonReader::Kind(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
    case json::value_t::discarded: return eKind::None;
    case json::value_t::object: return eKind::Object;
    case json::value_t::array: return eKind::Array;
    case json::value_t::string: return eKind::String;
    case json::value_t::boolean: return eKind::Boolean;
    case json::value_t::number_float: return eKind::Double;
    case json::value_t::number_integer: {
      int64_t i = v.get<int64_t>();
      return (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) ? eKind::Int
                                                                                                     : eKind::Long;
    }
    // The parser stores integers without a minus sign as unsigned, so this case sees most ordinary
    // numbers. 7 is Int, 3000000000 is Long, and 9223372036854775808 (2^63) no longer fits a
    // signed 64-bit integer and counts as Double.
    case json::value_t::number_unsigned: {
      uint64_t u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return eKind::Int;
      if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return eKind::Long;
      return eKind::Double;
    }
    case json::value_t::binary: return eKind::None;
  }
  return eKind::None;
}

json JsonReader::GetJsonData(std::string_view _txt, std::string* error) {
  if (error) error->clear();
  // Exactly MaxDepth levels are still accepted; the 257th is refused before any value is built.
  if (NestingDepth(_txt, MaxDepth) > MaxDepth) {
    if (error) *error = "nested deeper than " + std::to_string(MaxDepth) + " levels";
    return json();
  }
  try {
    return json::parse(_txt);
  } catch (const json::parse_error& e) {
    if (error) *error = "parse error at byte " + std::to_string(e.byte);
  } catch (const json::exception&) {
    if (error) *error = "parse error";
  }
  return json();
}

std::string JsonReader::ToString(const json& _jsonData) {
  switch (_jsonData.type()) {
    case json::value_t::null:
    case json::value_t::discarded: return std::string();
    case json::value_t::string: return _jsonData.get<std::string>();
    // Other kinds come back as compact JSON text. The replace handler swaps invalid UTF-8 for a
    // replacement character, where the default handler would throw.
    default: return _jsonData.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

std::string JsonReader::ToString(const json& _jsonData, std::string_view _propName) {
  return ToString(Member(_jsonData, _propName));
}

bool JsonReader::ContainsKey(const json& _data, std::string_view _key) {
  if (!_data.is_object()) return false;
  auto it = _data.find(_key);
  return it != _data.end() && !it->is_null();
}

int JsonReader::ToInt(const json& v) {
  switch (Kind(v)) {
    case eKind::Int: return static_cast<int>(v.get<int64_t>());
    // The three wide cases differ: the integer 3000000000 wraps to -1294967296 here, the double
    // 3e9 stops at 2147483647 below, and the string "3000000000" does not parse as 32 bits and
    // gives 0.
    case eKind::Long: return static_cast<int32_t>(static_cast<uint32_t>(v.get<uint64_t>()));  // low 32 bits
    case eKind::Double: return Truncate<int32_t>(v.get<double>());
    case eKind::String: {
      int32_t n = 0;
      return ParseInt32(v.get_ref<const std::string&>(), n) ? n : 0;
    }
    default: return 0;
  }
}

int JsonReader::ToInt(const json& _jsonData, std::string_view _propName) { return ToInt(Member(_jsonData, _propName)); }

int64_t JsonReader::ToLong(const json& v) {
  switch (Kind(v)) {
    case eKind::Int:
    case eKind::Long: return v.get<int64_t>();
    case eKind::Double: return Truncate<int64_t>(v.get<double>());
    case eKind::String: {
      int64_t n = 0;
      return ParseInt64(v.get_ref<const std::string&>(), n) ? n : 0;
    }
    default: return 0;
  }
}

int64_t JsonReader::ToLong(const json& _jsonData, std::string_view _propName) {
  return ToLong(Member(_jsonData, _propName));
}

// The overload that takes a name ends up here too, so a string member "0.25" reads as 0.2.
float JsonReader::ToFloat(const json& _subdata) { return ToFloat(_subdata, 1); }

float JsonReader::ToFloat(const json& _jsonData, std::string_view _propName) {
  return ToFloat(Member(_jsonData, _propName));
}

float JsonReader::ToFloat(const json& v, int _decimals) {
  switch (Kind(v)) {
    case eKind::Int:
    case eKind::Long:
    // Numbers skip the rounding that strings get, so `_decimals` has no effect on them.
    case eKind::Double: return static_cast<float>(v.get<double>());
    case eKind::String: {
      double d = 0;
      if (!ParseDouble(v.get_ref<const std::string&>(), d)) return 0.0f;
      return static_cast<float>(RoundToEven(d, _decimals));
    }
    default: return 0.0f;
  }
}

bool JsonReader::ToBool(const json& _jsonData, std::string_view _propName) {
  const json& v = Member(_jsonData, _propName);
  if (v.is_null()) return false;
  if (v.is_boolean()) return v.get<bool>();
  // Strings and numbers count by their integer value: "1" is true, while "true" does not parse and
  // 0.5 truncates to 0, so both are false.
  return ToInt(v) != 0;
}

eng::DateTime JsonReader::ToDateTime(const json& _jsonData, std::string_view _propName) {
  // Trim returns a view into `text`, so the string has to stay alive until ParseIso is done.
  std::string text = ToString(_jsonData, _propName);
  auto t = eng::DateTime::ParseIso(Trim(text));
  return t ? *t : MinDateTime();
}

bool JsonReader::ParseInt32(std::string_view text, int32_t& out) { return ParseInteger(text, out); }
bool JsonReader::ParseInt64(std::string_view text, int64_t& out) { return ParseInteger(text, out); }

bool JsonReader::ParseDouble(std::string_view text, double& out) {
  std::string_view s = text;
  if (!PrepareNumber(s)) return false;  // also keeps out "inf" and "nan"
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // As with integers, trailing characters or a value out of range fail the whole text and leave
  // `out` alone.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

double JsonReader::RoundToEven(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  // Doubles this large have no fractional part left to round. Writing the test as a negation also
  // sends NaN back unchanged, since every comparison with NaN is false.
  if (!(std::fabs(value) < 1e16)) return value;
  double power = 1;
  for (int i = 0; i < decimals; ++i) power *= 10;
  // nearbyint rounds halves to even in the default rounding mode.
  return std::nearbyint(value * power) / power;
}
