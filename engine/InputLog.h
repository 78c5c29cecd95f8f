#pragma once
// Input logs and replays. A log keeps, per frame, the time step and the input events of that
// frame (the play button going down or up, a tap on a named widget, the back key). The same seed,
// the same clock and the same log give the same frames, so a run recorded once can be played
// again exactly.
//
// Text form, one frame per line (blank lines and lines starting with '#' are skipped):
//   ringsip-input 1                 the first line: format and version
//   0.0166666675 down               the step in seconds, then the frame's events in order
//   0.0166666675 tap title.play up back
//   120x0.0166666675                120 frames of that step without events
// Steps are written with nine significant digits, which gives back the same float.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Scene;

struct InputEvent {
  enum class Kind : uint8_t { ButtonDown, ButtonUp, Tap, Back };
  Kind kind = Kind::ButtonDown;
  std::string widget;  // the tapped widget's name (Tap only)
  bool operator==(const InputEvent&) const = default;
};

struct InputFrame {
  float dt = 0;
  std::vector<InputEvent> events;
  bool operator==(const InputFrame&) const = default;
};

class InputLog {
 public:
  static constexpr std::string_view kHeader = "ringsip-input 1";

  // Recording: starts the next frame, then adds its events in the order they happen.
  void BeginFrame(float dt);
  void ButtonDown() { Add({InputEvent::Kind::ButtonDown, {}}); }
  void ButtonUp() { Add({InputEvent::Kind::ButtonUp, {}}); }
  void Back() { Add({InputEvent::Kind::Back, {}}); }
  // False (nothing added) for a name that cannot be written: empty, or with blanks or '#'.
  bool Tap(std::string_view widget);
  // Adds to the last frame; a log without frames starts one of step 0.
  void Add(InputEvent e);

  const std::vector<InputFrame>& frames() const { return m_frames; }
  size_t size() const { return m_frames.size(); }
  bool empty() const { return m_frames.empty(); }
  // Sum of the steps, in seconds.
  double Duration() const;
  void Clear() { m_frames.clear(); }
  bool operator==(const InputLog&) const = default;

  std::string ToText() const;
  // Nothing, with `error` saying where and why, when the text is not a log.
  static std::optional<InputLog> FromText(std::string_view text, std::string* error = nullptr);
  bool Save(const std::string& path, std::string* error = nullptr) const;
  static std::optional<InputLog> Load(const std::string& path, std::string* error = nullptr);

  static bool IsWritableName(std::string_view widget);

 private:
  std::vector<InputFrame> m_frames;
};

// Where a replay delivers the events of a frame, before the frame runs.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void OnButton(bool down) = 0;
  // False when there was no such widget to tap.
  virtual bool OnTap(std::string_view widget) { return false; }
  virtual void OnBack() {}
};

// Delivers events to eng::Input as a platform would: the button is the space key, the back key is
// pressed and let go within the frame. Taps go to `tapper` (the widget kit's tap by name) when set.
class EngineInputSink : public InputSink {
 public:
  using Tapper = bool (*)(std::string_view widget);
  explicit EngineInputSink(Tapper tapper = nullptr) : m_tapper(tapper) {}
  void OnButton(bool down) override;
  bool OnTap(std::string_view widget) override;
  void OnBack() override;

 private:
  Tapper m_tapper;
};

// Plays a log into a scene frame by frame: eng::Input::BeginFrame, the frame's events to the sink,
// then Scene::Frame with the frame's step.
class InputReplay {
 public:
  InputReplay(Scene& scene, const InputLog& log, InputSink& sink) : m_scene(scene), m_log(log), m_sink(sink) {}
  bool Done() const { return m_next >= m_log.size(); }
  // Frames played so far.
  size_t frame() const { return m_next; }
  // Plays the next frame; false when the log has ended.
  bool Step();
  // Plays up to `maxFrames` frames; returns how many were played.
  size_t Run(size_t maxFrames = SIZE_MAX);
  // Taps that found no widget.
  int failedTaps() const { return m_failedTaps; }

 private:
  Scene& m_scene;
  const InputLog& m_log;
  InputSink& m_sink;
  size_t m_next = 0;
  int m_failedTaps = 0;
};

}  // namespace eng
