#pragma once
// Where the program's start goes, for one line in the log once the first frame is on screen (the
// start-up benchmark reads it). main notes the moment it began; the parts of the start are timed
// on the main thread with StartupPart, each part's own time only (a part inside another is taken
// out of the outer one's), and whatever no part covers is "other". A part timed again (pictures
// painted one by one) adds to its total. Once the summary is taken, parts are no longer timed.
#include <string>

namespace eng {

// Milliseconds on the steady clock (the system's monotonic clock, the same for every process).
double SteadyMs();

// Call first thing in main.
void NoteMainStarted();

class StartupPart {
 public:
  explicit StartupPart(const char* name);
  ~StartupPart();
  StartupPart(const StartupPart&) = delete;
  StartupPart& operator=(const StartupPart&) = delete;

 private:
  int slot_ = -1;
  int outer_ = -1;
};

// "main at T ms; window A ms, fonts B ms, ..., other C ms; D ms from main": T on the steady
// clock; the parts in the order they first ran. Ends the timing.
std::string StartupSummary();

}  // namespace eng
