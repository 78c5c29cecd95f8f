// The start-up summary: parts in the order they first ran, a part timed again adds to one entry,
// a part inside another is its own entry, and the summary ends the timing.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/StartupTimes.h"

namespace {

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(StartupTimes, TheSummaryListsEachPartOnceInTheOrderTheyFirstRan) {
  eng::NoteMainStarted();
  {
    eng::StartupPart window("window");
    eng::StartupPart fonts("fonts");  // inside the window's part: an entry of its own
  }
  { eng::StartupPart pictures("pictures"); }
  { eng::StartupPart fonts("fonts"); }  // again: added to the first entry
  std::thread([] { eng::StartupPart elsewhere("helper thread"); }).join();  // not the main thread's
  const std::string s = eng::StartupSummary();
  ASSERT_EQ(s.rfind("main at ", 0), 0u) << s;
  const size_t window = s.find(" window "), fonts = s.find(" fonts "), pictures = s.find(" pictures ");
  ASSERT_NE(window, std::string::npos) << s;
  EXPECT_LT(window, fonts) << s;
  EXPECT_LT(fonts, pictures) << s;
  EXPECT_EQ(Occurrences(s, " fonts "), 1u) << s;
  EXPECT_EQ(s.find("helper thread"), std::string::npos) << s;
  EXPECT_NE(s.find(" other "), std::string::npos) << s;
  EXPECT_NE(s.find(" ms from main"), std::string::npos) << s;

  // Taken once: parts after it are not timed and there is no second summary.
  { eng::StartupPart late("late"); }
  EXPECT_EQ(eng::StartupSummary(), "");
}

TEST(StartupTimes, NothingIsTimedWithoutAStart) {
  eng::NoteMainStarted();
  eng::StartupSummary();  // ends the timing of the start above
  { eng::StartupPart part("window"); }
  EXPECT_EQ(eng::StartupSummary(), "");
}

}  // namespace
