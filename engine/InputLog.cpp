/*
 * Keeps input as a list of frames, each with a time step and its events, converts that list to
 * text and back, and replays it into a scene. Events are added to the newest frame, so BeginFrame
 * comes before the events of its frame. InputReplay takes one frame per step, passes its events to
 * a sink and then runs the scene with the stored time step. EngineInputSink turns button and back
 * events into key input and hands taps to a callback.
 */
#include "engine/InputLog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Input.h"
#include "engine/Object.h"

namespace eng {
namespace {

// Nine significant digits are enough to read any float back unchanged, so a replay gets the same
// step: 1/60 is written as 0.0166666675.
std::string StepText(float dt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(dt));
  return buf;
}

// The whole word must be a number, so "0.5s" fails. from_chars also accepts "inf" and "nan", which
// is why the finite check is needed.
bool ParseStep(std::string_view s, float& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out) && out >= 0;
}

// The next blank-separated word of `line` from `pos`; empty at the end.
std::string_view NextWord(std::string_view line, size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  const size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
  return line.substr(start, pos - start);
}

bool Fail(std::string* error, size_t lineNo, const std::string& why) {
  if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
  return false;
}

}  // namespace

void InputLog::BeginFrame(float dt) { m_frames.push_back(InputFrame{dt, {}}); }

void InputLog::Add(InputEvent e) {
  // An event added before any frame opens one with a step of 0, so back() below has a frame to
  // return.
  if (m_frames.empty()) BeginFrame(0);
  m_frames.back().events.push_back(std::move(e));
}

// Names are written without quotes, so one that is empty or holds a blank or line break would not
// read back as a single word.
bool InputLog::IsWritableName(std::string_view widget) {
  if (widget.empty()) return false;
  for (char c : widget)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#') return false;
  return true;
}

bool InputLog::Tap(std::string_view widget) {
  if (!IsWritableName(widget)) return false;
  Add({InputEvent::Kind::Tap, std::string(widget)});
  return true;
}

double InputLog::Duration() const {
  double t = 0;
  for (const auto& f : m_frames) t += f.dt;
  return t;
}

std::string InputLog::ToText() const {
  std::string out(kHeader);
  out += '\n';
  size_t i = 0;
  while (i < m_frames.size()) {
    const InputFrame& f = m_frames[i];
    if (f.events.empty()) {
      // A run of quiet frames of the same step becomes one line.
      size_t j = i + 1;
      while (j < m_frames.size() && m_frames[j].events.empty() && m_frames[j].dt == f.dt) ++j;
      // Three quiet frames of 0.5 become "3x0.5", while a single one is just "0.5". Steps are
      // compared exactly, so the run stands for identical frames.
      if (j - i > 1) out += std::to_string(j - i) + "x";
      out += StepText(f.dt);
      out += '\n';
      i = j;
      continue;
    }
    out += StepText(f.dt);
    for (const InputEvent& e : f.events) {
      switch (e.kind) {
        case InputEvent::Kind::ButtonDown: out += " down"; break;
        case InputEvent::Kind::ButtonUp: out += " up"; break;
        case InputEvent::Kind::Back: out += " back"; break;
        case InputEvent::Kind::Tap: out += " tap " + e.widget; break;
      }
    }
    out += '\n';
    ++i;
  }
  return out;
}

std::optional<InputLog> InputLog::FromText(std::string_view text, std::string* error) {
  InputLog log;
  size_t lineNo = 0;
  bool header = false;
  size_t pos = 0;
  // pos may equal the size, so an empty text, or what follows a final newline, is read as one last
  // empty line.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    // NextWord does not treat a carriage return as a blank, so without this a CRLF file would fail
    // at the header comparison.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t at = 0;
    std::string_view first = NextWord(line, at);
    // Blank and comment lines are skipped even before the header, but still count in lineNo.
    if (first.empty() || first.front() == '#') {
      if (eol == text.size()) break;
      continue;
    }
    if (!header) {
      // The whole line is compared, so blanks around the header are rejected too.
      if (line != kHeader) {
        Fail(error, lineNo, "not an input log (expected \"" + std::string(kHeader) + "\")");
        return std::nullopt;
      }
      header = true;
      continue;
    }
    // "<count>x<step>" or "<step> events..."
    size_t count = 1;
    // "3x0.5" splits into count 3 and step text "0.5". A missing count, a count of 0 or other
    // characters before the x is an error.
    std::string_view stepText = first;
    if (const size_t x = first.find('x'); x != std::string_view::npos) {
      auto [p, ec] = std::from_chars(first.data(), first.data() + x, count);
      if (ec != std::errc() || p != first.data() + x || count == 0) {
        Fail(error, lineNo, "bad frame count \"" + std::string(first) + "\"");
        return std::nullopt;
      }
      stepText = first.substr(x + 1);
    }
    float dt = 0;
    if (!ParseStep(stepText, dt)) {
      Fail(error, lineNo, "bad time step \"" + std::string(stepText) + "\"");
      return std::nullopt;
    }
    InputFrame frame{dt, {}};
    for (std::string_view w = NextWord(line, at); !w.empty(); w = NextWord(line, at)) {
      if (w == "down") {
        frame.events.push_back({InputEvent::Kind::ButtonDown, {}});
      } else if (w == "up") {
        frame.events.push_back({InputEvent::Kind::ButtonUp, {}});
      } else if (w == "back") {
        frame.events.push_back({InputEvent::Kind::Back, {}});
      } else if (w == "tap") {
        std::string_view name = NextWord(line, at);
        if (!IsWritableName(name)) {
          Fail(error, lineNo, "tap needs a widget name");
          return std::nullopt;
        }
        frame.events.push_back({InputEvent::Kind::Tap, std::string(name)});
      } else {
        Fail(error, lineNo, "unknown event \"" + std::string(w) + "\"");
        return std::nullopt;
      }
    }
    // ToText writes counts for quiet frames only. A count of 1 is accepted with events, since it
    // repeats nothing.
    if (count > 1 && !frame.events.empty()) {
      Fail(error, lineNo, "repeated frames cannot carry events");
      return std::nullopt;
    }
    for (size_t k = 0; k < count; ++k) log.m_frames.push_back(frame);
    if (eol == text.size()) break;
  }
  if (!header) {
    Fail(error, lineNo, "empty input log");
    return std::nullopt;
  }
  return log;
}

bool InputLog::Save(const std::string& path, std::string* error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << ToText();
  // Flushing before the last check lets a write error that buffering would hold back turn into a
  // failure result.
  if (out) out.flush();
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::optional<InputLog> InputLog::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return FromText(text.str(), error);
}

// ---- sinks and replay ----

void EngineInputSink::OnButton(bool down) {
  if (down)
    Input::KeyDown(KeyCode::Space);
  else
    Input::KeyUp(KeyCode::Space);
}

// Without a tapper the tap counts as failed, which InputReplay adds to m_failedTaps.
bool EngineInputSink::OnTap(std::string_view widget) { return m_tapper && m_tapper(widget); }

void EngineInputSink::OnBack() {
  // Both edges land in the same frame and the key is left released, so the next back event gives a
  // new down edge.
  Input::KeyDown(KeyCode::Back);
  Input::KeyUp(KeyCode::Back);
}

bool InputReplay::Step() {
  if (Done()) return false;
  const InputFrame& f = m_log.frames()[m_next++];
  // The order matters: old edges are cleared first, then this frame's events are fed, and the
  // scene runs last so that it sees them.
  Input::BeginFrame();
  for (const InputEvent& e : f.events) {
    switch (e.kind) {
      case InputEvent::Kind::ButtonDown: m_sink.OnButton(true); break;
      case InputEvent::Kind::ButtonUp: m_sink.OnButton(false); break;
      case InputEvent::Kind::Back: m_sink.OnBack(); break;
      case InputEvent::Kind::Tap:
        if (!m_sink.OnTap(e.widget)) ++m_failedTaps;
        break;
    }
  }
  m_scene.Frame(f.dt);
  return true;
}

// Returns the number of frames run, which is below maxFrames when the log ends first.
size_t InputReplay::Run(size_t maxFrames) {
  size_t n = 0;
  while (n < maxFrames && Step()) ++n;
  return n;
}

}  // namespace eng
