/*
 * Splits the time from main's start to the summary among named parts, charging every stretch to
 * exactly one of them. NoteMainStarted sets the clock and remembers its thread; StartupPart
 * objects then switch the running part as they begin and end, and StartupSummary closes the
 * account. All of them share g_totals, where a switch first charges the time gone by and then
 * changes the current part.
 */
#include "engine/StartupTimes.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace eng {

namespace {
constexpr int kParts = 16;
struct Totals {
  const char* names[kParts] = {};
  double ms[kParts] = {};
  int count = 0;
  int current = -1;     // the part running now (-1: none)
  double since = 0;     // when the running part (or the time outside parts) was last charged
  double mainAt = -1;
  double other = 0;
  bool done = false;
  std::thread::id thread;
};
Totals g_totals;

// Charges the time since the last charge to the running part.
void Charge(double now) {
  // With A from 10 to 20 ms and B inside it from 12 to 15, A gets 2 + 5 = 7 and B gets 3.
  const double d = now - g_totals.since;
  if (g_totals.current >= 0)
    g_totals.ms[g_totals.current] += d;
  else
    g_totals.other += d;
  g_totals.since = now;
}

bool Timing() { return g_totals.mainAt >= 0 && !g_totals.done && std::this_thread::get_id() == g_totals.thread; }
}  // namespace

double SteadyMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void NoteMainStarted() {
  g_totals = Totals{};
  g_totals.mainAt = g_totals.since = SteadyMs();
  g_totals.thread = std::this_thread::get_id();
}

StartupPart::StartupPart(const char* name) {
  if (!Timing()) return;
  int slot = 0;
  while (slot < g_totals.count && std::strcmp(g_totals.names[slot], name) != 0) ++slot;
  if (slot == g_totals.count) {
    // With the table full, a new name is not timed: slot_ stays -1, the destructor does nothing,
    // and the time stays with whatever was running.
    if (slot == kParts) return;
    // Only the pointer is kept, so the name must live until the summary; a string literal does.
    g_totals.names[g_totals.count++] = name;
  }
  Charge(SteadyMs());
  outer_ = g_totals.current;
  slot_ = g_totals.current = slot;
}

StartupPart::~StartupPart() {
  if (slot_ < 0 || !Timing()) return;
  Charge(SteadyMs());
  g_totals.current = outer_;
}

std::string StartupSummary() {
  if (g_totals.mainAt < 0 || g_totals.done) return {};
  const double now = SteadyMs();
  // Parts still open are charged up to now, and the same `now` gives the total, so parts and other
  // add up to it.
  Charge(now);
  g_totals.done = true;
  char buf[96];
  std::snprintf(buf, sizeof buf, "main at %.3f ms;", g_totals.mainAt);
  std::string out = buf;
  for (int i = 0; i < g_totals.count; ++i) {
    std::snprintf(buf, sizeof buf, " %s %.1f ms,", g_totals.names[i], g_totals.ms[i]);
    out += buf;
  }
  std::snprintf(buf, sizeof buf, " other %.1f ms; %.1f ms from main", g_totals.other, now - g_totals.mainAt);
  out += buf;
  return out;
}

}  // namespace eng
