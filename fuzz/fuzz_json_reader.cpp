// Feeds arbitrary bytes to the web answers' JSON reader, then reads every member of what parsed
// with every typed accessor, as the game reads an answer. Nothing may throw; a text that is not
// JSON gives null with a reason; a value read twice reads the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "services/JsonReader.h"

namespace {

void ReadMembers(const nlohmann::json& value, int depth) {
  FUZZ_CHECK(depth <= JsonReader::MaxDepth + 1);
  (void)JsonReader::Kind(value);
  (void)JsonReader::ToString(value);
  (void)JsonReader::ToInt(value);
  (void)JsonReader::ToLong(value);
  (void)JsonReader::ToFloat(value);
  (void)JsonReader::ToFloat(value, -1);  // places outside 0..15 are held to them
  (void)JsonReader::ToFloat(value, 16);
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& key = it.key();
      FUZZ_CHECK(JsonReader::ContainsKey(value, key) == !it.value().is_null());
      FUZZ_CHECK(JsonReader::ToString(value, key) == JsonReader::ToString(it.value()));
      FUZZ_CHECK(JsonReader::ToInt(value, key) == JsonReader::ToInt(it.value()));
      FUZZ_CHECK(JsonReader::ToLong(value, key) == JsonReader::ToLong(it.value()));
      (void)JsonReader::ToFloat(value, key);
      (void)JsonReader::ToBool(value, key);
      const eng::DateTime at = JsonReader::ToDateTime(value, key);
      FUZZ_CHECK(at.month >= 1 && at.month <= 12 && at.day >= 1 && at.day <= 31);
      FUZZ_CHECK(at.hour >= 0 && at.hour < 24 && at.minute >= 0 && at.minute < 60 && at.second >= 0 && at.second < 60);
      ReadMembers(it.value(), depth + 1);
    }
  } else if (value.is_array()) {
    for (const nlohmann::json& element : value) ReadMembers(element, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string error;
  const nlohmann::json value = JsonReader::GetJsonData(text, &error);
  if (value.is_null()) {
    // "null" itself is valid JSON; anything else that gives null says why.
    if (!error.empty()) FUZZ_CHECK(error.find('\n') == std::string::npos);
  } else {
    FUZZ_CHECK(error.empty());
  }
  ReadMembers(value, 0);
  // The answer read from its own text is the same answer.
  if (!value.is_null()) FUZZ_CHECK(JsonReader::GetJsonData(value.dump()) == value);

  int32_t i32 = 0;
  int64_t i64 = 0;
  double d = 0;
  if (JsonReader::ParseInt32(text, i32)) FUZZ_CHECK(JsonReader::ParseInt64(text, i64) && i64 == i32);
  if (JsonReader::ParseDouble(text, d)) {
    for (int decimals = 0; decimals <= 15; ++decimals) {
      const double r = JsonReader::RoundToEven(d, decimals);
      FUZZ_CHECK(std::isnan(d) == std::isnan(r));
    }
  }
  return 0;
}
