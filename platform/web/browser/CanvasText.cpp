#include "platform/web/browser/CanvasText.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/StartupTimes.h"
#include "platform/common/TextFaces.h"

extern "C" {
int ringsip_text_open();
int ringsip_text_metrics(int face, int px, float* out);
float ringsip_text_width(int face, int px, const char* text, int len);
int ringsip_text_cover(int face, int px, const char* text, int len, int w, int h, int baseline, uint8_t* out);
}

namespace ringsip::web {

namespace {
uint64_t Hash(std::string_view s, int px, int face) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  h = (h ^ static_cast<uint64_t>(px)) * 1099511628211ull;
  return (h ^ static_cast<uint64_t>(face + 1)) * 1099511628211ull;
}
// Metrics in fractions of a pixel, rounded up as FreeType rounds them (a hair below a whole
// pixel stays on it).
int Ceil(float v) { return static_cast<int>(std::ceil(v - 1e-3f)); }
}  // namespace

CanvasText::CanvasText(size_t capacity) : capacity_(std::max<size_t>(8, capacity)) {
  usable_ = ringsip_text_open() != 0;
  if (!usable_) eng::Log::Warning("ringsip: this browser cannot draw canvas text; the game shows no text");
  entries_.reserve(capacity_);
  index_.reserve(capacity_ * 2);
  metrics_.reserve(64);
}

const CanvasText::Metrics& CanvasText::MetricsFor(int face, int px) {
  for (const Metrics& m : metrics_)
    if (m.face == face && m.px == px) return m;
  // The browser rounds a face's ascent and descent to whole pixels; read at a large size they give
  // the font's own proportions, which are rounded here once, as FreeType rounds them.
  if (face < 0 || face > 1) face = common::kTextFace;
  if (!(shape_[face].ascent > 0)) {
    float am[2] = {0, 0};
    ringsip_text_metrics(face, kShapePx, am);
    shape_[face] = {am[0] / kShapePx, am[1] / kShapePx};
  }
  const Shape& s = shape_[face];
  Metrics m;
  m.face = face;
  m.px = px;
  m.ascent = Ceil(s.ascent * static_cast<float>(px));
  m.height = std::max(1, Ceil((s.ascent + s.descent) * static_cast<float>(px)));
  metrics_.push_back(m);
  return metrics_.back();
}

bool CanvasText::PickFace(std::string_view text, int px, soft::TextFace& out) {
  if (!usable_ || px <= 0) return false;
  const int face = common::IsNumberText(text) ? common::kDigitFace : common::kTextFace;
  const Metrics& m = MetricsFor(face, px);
  // The faces have no gap between lines: a line follows the one above at the face's height.
  out = {face, static_cast<float>(m.height), static_cast<float>(m.height)};
  return true;
}

CanvasText::Entry& CanvasText::EntryFor(std::string_view line, int px, int face) {
  const uint64_t h = Hash(line, px, face);
  if (auto it = index_.find(h); it != index_.end()) {
    Entry& e = entries_[it->second];
    if (e.px == px && e.face == face && e.text == line) {
      e.used = ++clock_;
      return e;
    }
  }
  size_t slot;
  if (entries_.size() < capacity_) {
    slot = entries_.size();
    entries_.emplace_back();
  } else {
    // The least recently used line makes room.
    slot = 0;
    for (size_t i = 1; i < entries_.size(); ++i)
      if (entries_[i].used < entries_[slot].used) slot = i;
    index_.erase(entries_[slot].hash);
  }
  Entry& e = entries_[slot];
  e.text.assign(line);
  e.hash = h;
  e.px = px;
  e.face = face;
  e.drawn = false;
  // The line it held lets go of its coverage: a slot keeps only what its own line needs, so the
  // cache holds no more than its lines' coverage however many lines come and go.
  std::vector<uint8_t>().swap(e.cover);
  e.w = e.h = 0;
  e.used = ++clock_;
  {
    eng::StartupPart part("text measured");
    e.width = ringsip_text_width(face, px, e.text.data(), static_cast<int>(e.text.size()));
  }
  ++measures_;
  index_[h] = slot;
  return e;
}

float CanvasText::Width(std::string_view line, int px, int face) {
  if (!usable_ || line.empty() || px <= 0) return 0;
  return EntryFor(line, px, face).width;
}

soft::LineCoverage CanvasText::Cover(std::string_view line, int px, int face) {
  if (!usable_ || line.empty() || px <= 0) return {};
  Entry& e = EntryFor(line, px, face);
  if (!e.drawn) {
    e.drawn = true;
    const Metrics& m = MetricsFor(face, px);
    const int w = Ceil(e.width), h = m.height;
    if (w > 0 && h > 0) {
      e.cover.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      ++renders_;
      eng::StartupPart part("text drawn");
      if (ringsip_text_cover(face, px, e.text.data(), static_cast<int>(e.text.size()), w, h, m.ascent,
                             e.cover.data())) {
        e.w = w;
        e.h = h;
      } else {
        e.cover.clear();  // shows nothing; kept as such so it is not drawn every frame
      }
    }
  }
  if (e.cover.empty()) return {};
  return {e.cover.data(), e.w, e.h, e.w};
}

size_t CanvasText::coverBytes() const {
  size_t n = 0;
  for (const Entry& e : entries_) n += e.cover.capacity();
  return n;
}

eng::Vec2 CanvasText::Measure(std::string_view text, float sizePx) {
  eng::Vec2 size;
  return soft::MeasureText(*this, text, sizePx, size) ? size : soft::EstimateText(text, sizePx);
}

}  // namespace ringsip::web
