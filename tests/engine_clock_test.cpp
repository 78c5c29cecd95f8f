// Civil dates, ISO text and the injectable clock.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/Clock.h"

namespace {

// An empty expected value means the text must be refused; a filled one is the exact civil time the
// parse must give.
struct ParseCase {
  const char* text;
  std::optional<eng::DateTime> expected;
};

// Each row goes through ParseIso alone. Date-only text gives midnight and missing seconds give 0,
// while short fields, stray spaces, zone letters, fractions and days outside the month give an
// empty result instead of a corrected date.
TEST(Clock, ParseIsoAcceptsTheThreeFormsAndRefusesEverythingElse) {
  using DT = eng::DateTime;
  const ParseCase cases[] = {
      {"2024-03-05", DT{2024, 3, 5, 0, 0, 0}},
      {"2024-03-05T07:08", DT{2024, 3, 5, 7, 8, 0}},
      {"2024-03-05T07:08:09", DT{2024, 3, 5, 7, 8, 9}},
      {"2024-03-05 23:59:59", DT{2024, 3, 5, 23, 59, 59}},
      {"2024-02-29", DT{2024, 2, 29, 0, 0, 0}},  // leap year
      {"2000-02-29", DT{2000, 2, 29, 0, 0, 0}},  // divisible by 400
      {"1970-01-01T00:00:00", DT{}},
      {"1969-12-31T23:59:59", DT{1969, 12, 31, 23, 59, 59}},
      {"", std::nullopt},
      {"2024", std::nullopt},
      {"2024-3-05", std::nullopt},
      {"2024/03/05", std::nullopt},
      {"2024-03-05T", std::nullopt},
      {"2024-03-05T07", std::nullopt},
      {"2024-03-05T07:8", std::nullopt},
      {"2024-03-05T07:08:", std::nullopt},
      {"2024-03-05T07:08:09Z", std::nullopt},
      {"2024-03-05T07:08:09.5", std::nullopt},
      {"2024-03-05X07:08", std::nullopt},
      {" 2024-03-05", std::nullopt},
      {"2024-03-05 ", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"2024-01-00", std::nullopt},
      {"2024-01-32", std::nullopt},
      {"2023-02-29", std::nullopt},  // not a leap year
      {"1900-02-29", std::nullopt},  // divisible by 100 only
      {"2024-04-31", std::nullopt},
      {"2024-03-05T24:00", std::nullopt},
      {"2024-03-05T23:60", std::nullopt},
      {"2024-03-05T23:59:60", std::nullopt},
      {"2024-+3-05", std::nullopt},
      {"20a4-03-05", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    // Adds the row's text to failure messages, since the rows share the same checks.
    SCOPED_TRACE(c.text);
    auto got = eng::DateTime::ParseIso(c.text);
    // Presence is compared first, and a mismatch ends the test here, so the dereference of both
    // optionals below never touches an empty one.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    }
  }
}

// Counts before 1970 must round down to the earlier day: -1 is 23:59:59 on 31 December 1969, not a
// negative time on 1 January. Each row is checked from seconds to text, back to seconds, and from
// text to the same value.
TEST(Clock, SecondsSinceEpochRoundTripAndPrintAsIso) {
  struct Case {
    int64_t seconds;
    const char* iso;
  };
  // The two 2024 rows are one second apart and straddle the end of 29 February, so a leap day
  // counted wrongly shows in either.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00"},
      {-1, "1969-12-31T23:59:59"},
      {-86400, "1969-12-31T00:00:00"},
      {-86401, "1969-12-30T23:59:59"},
      {951782400, "2000-02-29T00:00:00"},
      {1709251199, "2024-02-29T23:59:59"},
      {1709251200, "2024-03-01T00:00:00"},
      {4107542400, "2100-03-01T00:00:00"},  // 2100 has no 29 February
      {253402300799, "9999-12-31T23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iso);
    eng::DateTime t = eng::DateTime::FromSecondsSinceEpoch(c.seconds);
    EXPECT_EQ(t.ToIso(), c.iso);
    EXPECT_EQ(t.SecondsSinceEpoch(), c.seconds);
    EXPECT_EQ(eng::DateTime::ParseIso(c.iso), t);
  }
  // Every day across four years (one leap day) and back.
  for (int64_t d = -800; d < 800; ++d) {
    // 3661 seconds is 01:01:01, so the time of day is never zero. For d = -1 the sum is -82739,
    // which division toward zero would put on day 0 instead of day -1.
    int64_t s = d * 86400 + 3661;
    ASSERT_EQ(eng::DateTime::FromSecondsSinceEpoch(s).SecondsSinceEpoch(), s);
    ASSERT_EQ(eng::DateTime::FromSecondsSinceEpoch(s).DaysSinceEpoch(), d);
  }
}

class ClockInjection : public ::testing::Test {
 protected:
  // The clock source is shared by the whole process, so it is put back even when a failed check
  // ends a test early.
  void TearDown() override { eng::Clock::Set(nullptr); }
};

TEST_F(ClockInjection, AManualClockGivesLocalAndUtcTimeAndMovesOnlyWhenTold) {
  // Local 2024-12-31 23:30 at UTC+9 is 14:30 UTC.
  auto clock = std::make_shared<eng::ManualClock>(eng::DateTime{2024, 12, 31, 23, 30, 0}, 9 * 3600);
  // The test keeps its own pointer to the installed clock, so later Advance and SetLocal calls
  // show through the static Clock functions.
  eng::Clock::Set(clock);
  EXPECT_EQ(eng::Clock::Now().ToIso(), "2024-12-31T23:30:00");
  EXPECT_EQ(eng::Clock::UtcNow().ToIso(), "2024-12-31T14:30:00");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(eng::Clock::UtcSeconds(), (eng::DateTime{2024, 12, 31, 14, 30, 0}.SecondsSinceEpoch()));
  EXPECT_EQ(eng::Clock::UtcNow(), eng::Clock::UtcNow());

  clock->Advance(1800);  // past local midnight
  EXPECT_EQ(eng::Clock::Now().ToIso(), "2025-01-01T00:00:00");
  // Both differences below are taken from this one reading: 1001 ms after the first step, then
  // 1001 - 500 = 501 after the step back.
  const int64_t ms = eng::Clock::UtcMilliseconds();
  clock->Advance(1.001);  // to the nearest millisecond
  EXPECT_EQ(eng::Clock::UtcMilliseconds() - ms, 1001);
  clock->Advance(-0.5);
  EXPECT_EQ(eng::Clock::UtcMilliseconds() - ms, 501);
  // Sets local time only; the nine-hour offset stays, so noon local reads as 03:00 UTC.
  clock->SetLocal({2030, 6, 1, 12, 0, 0});
  EXPECT_EQ(eng::Clock::Now().ToIso(), "2030-06-01T12:00:00");
  EXPECT_EQ(eng::Clock::UtcNow().ToIso(), "2030-06-01T03:00:00");

  eng::Clock::Set(nullptr);  // back to the system clock
  EXPECT_NE(dynamic_cast<const eng::SystemClock*>(&eng::Clock::Source()), nullptr);
}

TEST_F(ClockInjection, MillisecondStepsAddUpWithoutDrift) {
  auto clock = std::make_shared<eng::ManualClock>(eng::DateTime{2024, 1, 1, 0, 0, 0});
  const int64_t start = clock->UtcMilliseconds();
  for (int i = 0; i < 1000; ++i) clock->Advance(0.001);
  EXPECT_EQ(clock->UtcMilliseconds() - start, 1000);
  // Rounding happens on each step, not on the running total, so sixty steps of 1/60 s add 60 * 17
  // = 1020 ms rather than 1000.
  for (int i = 0; i < 60; ++i) clock->Advance(1.0 / 60);  // 16.67 ms rounds to 17 each
  EXPECT_EQ(clock->UtcMilliseconds() - start, 1000 + 60 * 17);
}

}  // namespace
