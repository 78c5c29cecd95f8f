#pragma once
// Wall-clock time, injectable: the desktop uses the system clock, tests and the scenario runner a
// manual clock that starts at a given local time and moves only when told to.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// A civil date and time (no time zone of its own).
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
  // Days since 1970-01-01 of the date part.
  int64_t DaysSinceEpoch() const;
  int64_t SecondsSinceEpoch() const;  // treating the fields as UTC
  static DateTime FromSecondsSinceEpoch(int64_t s);
  std::string ToIso() const;  // "YYYY-MM-DDTHH:MM:SS"
  // Accepts "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" and "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T).
  static std::optional<DateTime> ParseIso(std::string_view text);
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual int64_t UtcSeconds() const = 0;        // seconds since 1970 in UTC
  virtual int64_t UtcMilliseconds() const { return UtcSeconds() * 1000; }
  virtual int LocalOffsetSeconds() const = 0;    // local minus UTC
};

class SystemClock final : public ClockSource {
 public:
  int64_t UtcSeconds() const override;
  int64_t UtcMilliseconds() const override;
  int LocalOffsetSeconds() const override;
};

// Starts at a given instant and moves only through Advance.
class ManualClock final : public ClockSource {
 public:
  ManualClock(DateTime local, int offsetSeconds = 0);
  int64_t UtcSeconds() const override { return utcMs_ / 1000; }
  int64_t UtcMilliseconds() const override { return utcMs_; }
  int LocalOffsetSeconds() const override { return offset_; }
  // Moves by the given seconds, to the nearest millisecond (1.001 s is 1001 ms, not 1000).
  void Advance(double seconds) { utcMs_ += std::llround(seconds * 1000.0); }
  void SetLocal(DateTime local);

 private:
  int64_t utcMs_ = 0;
  int offset_ = 0;
};

class Clock {
 public:
  static const ClockSource& Source();
  // Replaces the clock for the whole program; null restores the system clock.
  static void Set(std::shared_ptr<ClockSource> source);
  static DateTime Now();     // local time
  static DateTime UtcNow();
  static int64_t UtcSeconds() { return Source().UtcSeconds(); }
  static int64_t UtcMilliseconds() { return Source().UtcMilliseconds(); }
};

}  // namespace eng
