// Feeds arbitrary text to the date and time reader that the store's saved end of the ad wait
// ("NextADShowTime") and the replays' clock go through. A time that reads is a real time of the
// calendar, written back the same way, and stands for the same second.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/Clock.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<eng::DateTime> at = eng::DateTime::ParseIso(text);
  if (!at) return 0;
  FUZZ_CHECK(at->month >= 1 && at->month <= 12);
  FUZZ_CHECK(at->day >= 1 && at->day <= DaysIn(at->year, at->month));
  FUZZ_CHECK(at->hour >= 0 && at->hour < 24 && at->minute >= 0 && at->minute < 60);
  FUZZ_CHECK(at->second >= 0 && at->second < 60);

  const std::optional<eng::DateTime> again = eng::DateTime::ParseIso(at->ToIso());
  FUZZ_CHECK(again && *again == *at);
  FUZZ_CHECK(eng::DateTime::FromSecondsSinceEpoch(at->SecondsSinceEpoch()) == *at);
  FUZZ_CHECK(at->SecondsSinceEpoch() == at->DaysSinceEpoch() * 86400 + at->hour * 3600 + at->minute * 60 + at->second);
  return 0;
}
