/*
 * Converts between calendar fields and seconds since 1970-01-01, and tells the time through a
 * replaceable source. Both directions go through a day count, which lets ParseIso check a date by
 * converting it and back. Clock::Now and Clock::UtcNow read whichever source Clock::Set installed
 * last, the system clock until then.
 */
#include "engine/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace eng {
namespace {
// Howard Hinnant's civil-date algorithms.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years run from March here, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  // Integer division truncates towards zero, so negative years are shifted to round down: year -1
  // gives era -1 and yoe 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March 1 gives 0, and February 29 gives 1685 / 5 + 28 = 365.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 this is 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}
std::shared_ptr<ClockSource>& Current() {
  static std::shared_ptr<ClockSource> c = std::make_shared<SystemClock>();
  return c;
}
}  // namespace

int64_t DateTime::DaysSinceEpoch() const { return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)); }
int64_t DateTime::SecondsSinceEpoch() const { return DaysSinceEpoch() * 86400 + hour * 3600 + minute * 60 + second; }

DateTime DateTime::FromSecondsSinceEpoch(int64_t s) {
  // Rounds down before 1970 as well, so the remainder is never negative: -1 gives day -1 and 86399
  // s, which is 23:59:59 on 1969-12-31.
  int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  int64_t rem = s - days * 86400;
  DateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rem / 3600);
  t.minute = static_cast<int>(rem % 3600 / 60);
  t.second = static_cast<int>(rem % 60);
  return t;
}

std::string DateTime::ToIso() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
  DateTime t;
  auto num = [&](size_t pos, size_t len, int& out) {
    if (pos + len > text.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + len; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      v = v * 10 + (text[i] - '0');
    }
    out = v;
    return true;
  };
  // num checks its own bounds; the size test must come before text[4] and text[7] are read.
  if (!num(0, 4, t.year) || text.size() < 10 || text[4] != '-' || !num(5, 2, t.month) || text[7] != '-' ||
      !num(8, 2, t.day))
    return std::nullopt;
  // Accepted lengths are 10 (date), 16 (to the minute) and 19 (to the second); parts not given
  // keep their defaults.
  if (text.size() > 10) {
    if ((text[10] != 'T' && text[10] != ' ') || !num(11, 2, t.hour) || text.size() < 16 || text[13] != ':' ||
        !num(14, 2, t.minute))
      return std::nullopt;
    if (text.size() > 16) {
      if (text.size() != 19 || text[16] != ':' || !num(17, 2, t.second)) return std::nullopt;
    }
  }
  // Day 31 passes here for every month; 2023-02-31 is refused below because it comes back as March
  // 3.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  // Reject days past the month's end by a round trip.
  if (FromSecondsSinceEpoch(t.SecondsSinceEpoch()) != t) return std::nullopt;
  return t;
}

int64_t SystemClock::UtcSeconds() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
int64_t SystemClock::UtcMilliseconds() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
int SystemClock::LocalOffsetSeconds() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Seconds east of UTC at this moment, summer time included.
  return static_cast<int>(local.tm_gmtoff);
}

ManualClock::ManualClock(DateTime local, int offsetSeconds) : offset_(offsetSeconds) { SetLocal(local); }
// Local 09:00 with an offset of 3600 is stored as 08:00 UTC, so the constructor needs offset_ set
// before it calls this.
void ManualClock::SetLocal(DateTime local) { utcMs_ = (local.SecondsSinceEpoch() - offset_) * 1000; }

const ClockSource& Clock::Source() { return *Current(); }
void Clock::Set(std::shared_ptr<ClockSource> source) {
  // A null source brings back the system clock, so Source() has an object to dereference.
  Current() = source ? std::move(source) : std::make_shared<SystemClock>();
}
DateTime Clock::Now() {
  const auto& s = Source();
  // The offset is added before the split into fields, so the date rolls over by itself: 23:30 UTC
  // at +3600 becomes 00:30 the next day.
  return DateTime::FromSecondsSinceEpoch(s.UtcSeconds() + s.LocalOffsetSeconds());
}
DateTime Clock::UtcNow() { return DateTime::FromSecondsSinceEpoch(Source().UtcSeconds()); }

}  // namespace eng
