#pragma once
// The page's text source for the CPU drawing path (platform/soft/TextSource.h) on the browser's
// canvas text (js/text.js): a line is measured with measureText and drawn once in white with
// fillText, its alpha kept as coverage, keyed by (line, pixel size, face); the least recently
// used lines are dropped when the cache is full. The faces and their choice are the desktop's
// (platform/common/TextFaces.h), its own font files served with the page; a line is as tall as
// the face's ascent and descent and sits on the baseline at the ascent, as SDL_ttf lays it.
//
// Measure is the label layout's measure (kit::SetTextMeasure), in virtual pixels. A steady frame
// asks the browser nothing: widths and coverage come from the cache.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "platform/soft/TextSource.h"

namespace ringsip::web {

class CanvasText final : public soft::TextSource {
 public:
  explicit CanvasText(size_t capacity = 1024);
  ~CanvasText() = default;
  CanvasText(const CanvasText&) = delete;
  CanvasText& operator=(const CanvasText&) = delete;

  // false (after one log line) when the page cannot draw canvas text.
  bool usable() const { return usable_; }

  bool PickFace(std::string_view text, int px, soft::TextFace& out) override;
  float Width(std::string_view line, int px, int face) override;
  soft::LineCoverage Cover(std::string_view line, int px, int face) override;

  // Width of the widest line and height of the block, in virtual pixels.
  eng::Vec2 Measure(std::string_view text, float sizePx);

  int renders() const { return renders_; }      // lines drawn by the browser so far
  int measures() const { return measures_; }    // lines measured by the browser so far
  size_t cached() const { return index_.size(); }
  size_t coverBytes() const;                    // the coverage the cache holds

 private:
  struct Metrics {
    int face = 0, px = 0;
    int ascent = 0, height = 0;
  };
  struct Entry {
    std::string text;
    uint64_t hash = 0;
    int px = 0, face = 0;
    float width = 0;
    bool drawn = false;          // coverage asked for (empty when the line shows nothing)
    std::vector<uint8_t> cover;  // w * h bytes
    int w = 0, h = 0;
    uint64_t used = 0;
  };

  struct Shape {
    float ascent = 0, descent = 0;  // in ems
  };
  static constexpr int kShapePx = 1000;

  const Metrics& MetricsFor(int face, int px);
  Entry& EntryFor(std::string_view line, int px, int face);

  bool usable_ = false;
  size_t capacity_;
  Shape shape_[2];
  std::vector<Metrics> metrics_;
  std::vector<Entry> entries_;
  std::unordered_map<uint64_t, size_t> index_;
  uint64_t clock_ = 0;
  int renders_ = 0;
  int measures_ = 0;
};

}  // namespace ringsip::web
