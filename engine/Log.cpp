/*
 * Sends each message to stderr, an optional file and the registered listeners, all kept in one
 * process-wide state behind a mutex. Write prints under the lock, then calls a copy of the
 * listeners after releasing it. LogCapture is such a listener, registered from its constructor to
 * its destructor.
 */
#include "engine/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace eng {
namespace {
struct LogState {
  std::mutex mu;
  FILE* file = nullptr;
  bool toStderr = true;
  int nextId = 1;
  std::map<int, Log::Sink> sinks;
};
// Built on first use, so logging also works from the constructors of other static objects.
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view msg) {
  auto& s = State();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mu);
    if (s.toStderr) {
      std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(msg.size()), msg.data());
    }
    if (s.file) {
      std::fprintf(s.file, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(msg.size()), msg.data());
      // Flushed after each line so that a later crash does not lose it in the stdio buffer.
      std::fflush(s.file);
    }
    if (s.sinks.empty()) return;
    // The mutex is not recursive: calling the copy unlocked lets a sink log, or add and remove
    // sinks, without deadlock.
    sinks = s.sinks;
  }
  for (auto& [id, sink] : sinks) sink(level, msg);
}

bool Log::OpenFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  // The old file is closed first, so a failed open leaves no log file at all.
  if (s.file) std::fclose(s.file);
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void Log::CloseFile() {
  auto& s = State();
  std::lock_guard lock(s.mu);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetStderr(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  s.toStderr = on;
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  s.sinks.erase(id);
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }
// Counts lines, not occurrences: "aa" adds one for the fragment "a".
size_t LogCapture::Count(std::string_view fragment) const {
  size_t n = 0;
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace eng
