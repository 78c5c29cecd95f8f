#include "platform/sdl/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/SoftPixels.h"
#include "platform/sdl/SoftShapes.h"

namespace ringsip::sdl::inline RINGSIP_SOFT_LANES {

using eng::Affine2;
using eng::BlendMode;
using eng::Color;
using eng::DrawCmd;
using eng::Mul;
using eng::Vec2;
using namespace soft;

// A recorded shape: its kind, bounds and what its drawing needs.
struct SoftRaster::Op {
  enum class Kind : uint8_t { Fill, Gradient, Ring, Stack, Box, Polygon, Polyline, Image };
  Kind kind = Kind::Fill;
  bool add = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounds in pixels
  RingShape ring{};
  BoxShape box{};
  ImageShape image{};
  Paint paint;                     // Fill, Polygon, Polyline, Image
  Color top, bottom;               // Gradient
  uint32_t first = 0, count = 0;   // points of a Polygon, Polyline or Stack, bytes of an Image
  float hw = 0;                    // Polyline: half width
  bool operator==(const Op&) const = default;
  bool HasPoints() const { return kind == Kind::Polygon || kind == Kind::Polyline || kind == Kind::Stack; }
};

// ---------------- frames ----------------

SoftRaster::SoftRaster(int width, int height, int workers)
    : w_(std::max(1, width)), h_(std::max(1, height)), own_(static_cast<size_t>(w_) * h_, kOpaque),
      target_(own_.data()), stride_(w_) {
  opLimit_ = 8192;
  pointLimit_ = 1 << 16;
  byteLimit_ = 4u << 20;
  ops_.reserve(opLimit_);
  points_.reserve(pointLimit_);
  bytes_.reserve(byteLimit_);
  for (Snapshot* snap : {&keptOps_, &last_}) {
    snap->ops.reserve(opLimit_);
    snap->points.reserve(pointLimit_);
    snap->bytes.reserve(byteLimit_);
  }
  kept_.assign(static_cast<size_t>(w_ + 2) * h_, 0);
  const size_t bandsMax = static_cast<size_t>(h_ / kBandRows + 1);
  runLo_.reserve(bandsMax * kMaxRuns);
  runHi_.reserve(bandsMax * kMaxRuns);
  runCount_.reserve(bandsMax);
  reached_.assign(static_cast<size_t>(w_), 0);
  mapped_.reserve(4096);
  bands_ = (h_ + kBandRows - 1) / kBandRows;
  workers = std::clamp(workers, 0, 16);
  scratch_.resize(static_cast<size_t>(workers) + 1);
  for (Scratch& sc : scratch_) {
    sc.mask.assign(static_cast<size_t>(w_ + 2) * kBandRows, 0.0f);
    sc.band.assign(static_cast<size_t>(w_) * kBandRows, kOpaque);
  }
  threads_.reserve(static_cast<size_t>(workers));
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { WorkerLoop(i + 1); });
}

SoftRaster::~SoftRaster() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

uint32_t SoftRaster::At(int x, int y) const {
  x = std::clamp(x, 0, w_ - 1);
  y = std::clamp(y, 0, h_ - 1);
  return own_[static_cast<size_t>(y) * w_ + x];
}

void SoftRaster::BeginFrame(uint32_t* target, int pitchBytes) {
  if (recording_) Flush();
  target_ = target ? target : own_.data();
  stride_ = target ? std::max(w_, pitchBytes / 4) : w_;
  recording_ = true;
  firstFlush_ = true;
}

void SoftRaster::EndFrame() {
  ending_ = true;
  Flush();
  ending_ = false;
  recording_ = false;
}

void SoftRaster::Submit(const Op& op) {
  Box box;
  if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, 0, h_, box)) {
    ++stats_.culled;
    return;
  }
  ++stats_.shapes;
  // An opaque fill of the whole buffer hides everything recorded before it.
  const bool covers = (op.kind == Op::Kind::Fill || (op.kind == Op::Kind::Gradient && op.top.a >= 1 &&
                                                     op.bottom.a >= 1)) &&
                      op.x0 <= 0 && op.y0 <= 0 && op.x1 >= static_cast<float>(w_) && op.y1 >= static_cast<float>(h_);
  if (covers && recording_) ops_.clear();
  // Its points or bytes were appended just before; the op follows them.
  ops_.push_back(op);
  if (!recording_ || ops_.size() >= opLimit_) Flush();
}

bool SoftRaster::CoversAll(const Op& op) const {
  return (op.kind == Op::Kind::Fill || (op.kind == Op::Kind::Gradient && op.top.a >= 1 && op.bottom.a >= 1)) &&
         op.x0 <= 0 && op.y0 <= 0 && op.x1 >= static_cast<float>(w_) && op.y1 >= static_cast<float>(h_);
}

size_t SoftRaster::SamePrefix(const Snapshot& snap, size_t limit) const {
  limit = std::min({limit, ops_.size(), snap.ops.size()});
  for (size_t i = 0; i < limit; ++i) {
    const Op& a = ops_[i];
    if (!(a == snap.ops[i])) return i;
    // Equal ops of equal prefixes also have their points and bytes at the same places.
    if (a.HasPoints() &&
        (a.first + a.count > snap.points.size() ||
         !std::equal(points_.begin() + a.first, points_.begin() + a.first + a.count, snap.points.begin() + a.first)))
      return i;
    if (a.kind == Op::Kind::Image &&
        (a.first + a.count > snap.bytes.size() ||
         !std::equal(bytes_.begin() + a.first, bytes_.begin() + a.first + a.count, snap.bytes.begin() + a.first)))
      return i;
  }
  return limit;
}

void SoftRaster::Save(Snapshot& snap, size_t count) const {
  snap.ops.assign(ops_.begin(), ops_.begin() + static_cast<ptrdiff_t>(count));
  size_t points = 0, bytes = 0;
  for (const Op& op : snap.ops) {
    if (op.HasPoints()) points = std::max<size_t>(points, op.first + op.count);
    if (op.kind == Op::Kind::Image) bytes = std::max<size_t>(bytes, op.first + op.count);
  }
  snap.points.assign(points_.begin(), points_.begin() + static_cast<ptrdiff_t>(points));
  snap.bytes.assign(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(bytes));
}

void SoftRaster::Flush() {
  if (ops_.empty()) {
    points_.clear();
    bytes_.clear();
    return;
  }
  prefix_ = Prefix::None;
  // A frame recorded whole before its end (no overflow) may leave the bands that did not change.
  const bool whole = recording_ && firstFlush_ && ending_ && CoversAll(ops_[0]);
  unchanged_.assign(static_cast<size_t>(bands_), 0);
  runCount_.assign(static_cast<size_t>(bands_), 1);
  runLo_.assign(static_cast<size_t>(bands_) * kMaxRuns, 0);
  runHi_.assign(static_cast<size_t>(bands_) * kMaxRuns, w_ - 1);
  if (recording_ && firstFlush_ && CoversAll(ops_[0])) {
    const size_t keptCount = keptOps_.ops.size();
    if (keptValid_ && ops_.size() >= keptCount && SamePrefix(keptOps_, keptCount) == keptCount) {
      prefix_ = Prefix::Use;
      prefixCount_ = keptCount;
      ++stats_.reused;
    } else {
      // The shapes this frame begins with as the one before did are likely to stay: when they
      // cost a few fills of the whole buffer, their picture is kept.
      const size_t same = SamePrefix(last_, ops_.size());
      double area = 0;
      for (size_t i = 0; i < same; ++i) {
        const Op& op = ops_[i];
        area += std::max(0.0f, std::min(op.x1, static_cast<float>(w_)) - std::max(op.x0, 0.0f)) *
                std::max(0.0f, std::min(op.y1, static_cast<float>(h_)) - std::max(op.y0, 0.0f));
      }
      if (same > 0 && area >= 2.0 * w_ * h_) {
        prefix_ = Prefix::Keep;
        prefixCount_ = same;
        Save(keptOps_, same);
        keptValid_ = true;
        ++stats_.kept;
      }
    }
    if (whole) MarkUnchangedBands();
    Save(last_, ops_.size());
  }
  firstFlush_ = false;
  lastWhole_ = whole;
  lastTarget_ = target_;
  lastStride_ = stride_;

  if (threads_.empty()) {
    for (int b = 0; b < bands_; ++b) DrawBand(b, scratch_[0]);
  } else {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      nextBand_.store(0, std::memory_order_relaxed);
      busy_ = static_cast<int>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    for (int b; (b = nextBand_.fetch_add(1, std::memory_order_relaxed)) < bands_;) DrawBand(b, scratch_[0]);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
  }
  ops_.clear();
  points_.clear();
  bytes_.clear();
  ++stats_.flushes;
}

void SoftRaster::WorkerLoop(int index) {
  uint64_t seen = 0;
  Scratch& sc = scratch_[static_cast<size_t>(index)];
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
    }
    for (int b; (b = nextBand_.fetch_add(1, std::memory_order_relaxed)) < bands_;) DrawBand(b, sc);
    std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0) done_.notify_one();
  }
}

namespace {
// The kept picture, a row in w + 2 words: the number of runs, then (length, pixel) pairs; or 0
// and the row's pixels as they are, where runs would not be shorter.
void KeepRow(uint32_t* out, const uint32_t* row, int w) {
  int runs = 1;
  for (int x = 1; x < w; ++x) runs += row[x] != row[x - 1];
  if (2 * runs > w) {
    out[0] = 0;
    std::memcpy(out + 1, row, sizeof(uint32_t) * static_cast<size_t>(w));
    return;
  }
  out[0] = static_cast<uint32_t>(runs);
  uint32_t* pair = out + 1;
  int start = 0;
  for (int x = 1; x <= w; ++x) {
    if (x < w && row[x] == row[start]) continue;
    pair[0] = static_cast<uint32_t>(x - start);
    pair[1] = row[start];
    pair += 2;
    start = x;
  }
}

// The pixels x0 <= x <= x1 of a kept row.
void RestoreColumns(uint32_t* row, const uint32_t* in, int w, int x0, int x1) {
  const uint32_t runs = in[0];
  if (runs == 0) {
    std::memcpy(row + x0, in + 1 + x0, sizeof(uint32_t) * static_cast<size_t>(x1 - x0 + 1));
    return;
  }
  const uint32_t* pair = in + 1;
  for (int x = 0, i = 0; i < static_cast<int>(runs) && x <= x1 && x < w; ++i, pair += 2) {
    const int end = x + static_cast<int>(pair[0]);
    const int a = std::max(x, x0), b = std::min(end - 1, x1);
    if (a <= b) Fill(row + a, b - a + 1, pair[1]);
    x = end;
  }
}

}  // namespace

bool SoftRaster::SameShape(const Op& now, const Op& before) const {
  // The same shape with its points or bytes elsewhere in the recording is still the same shape.
  if (now.kind != before.kind || now.x0 != before.x0 || now.x1 != before.x1 || now.y0 != before.y0 ||
      now.y1 != before.y1 || now.count != before.count)
    return false;
  Op a = now, b = before;
  a.first = b.first = 0;
  if (!(a == b)) return false;
  if (now.HasPoints())
    return before.first + before.count <= last_.points.size() &&
           std::equal(points_.begin() + now.first, points_.begin() + now.first + now.count,
                      last_.points.begin() + before.first);
  if (now.kind == Op::Kind::Image)
    return before.first + before.count <= last_.bytes.size() &&
           std::equal(bytes_.begin() + now.first, bytes_.begin() + now.first + now.count,
                      last_.bytes.begin() + before.first);
  return true;
}

void SoftRaster::MarkUnchangedBands() {
  // A picture about to be kept is drawn whole; so is one drawn into another target.
  if (!lastWhole_ || target_ != lastTarget_ || stride_ != lastStride_ || prefix_ == Prefix::Keep) return;
  const std::vector<Op>& was = last_.ops;
  for (int b = 0; b < bands_; ++b) {
    // The bands a shape reaches, as DrawOps picks them.
    const float fy0 = static_cast<float>(b * kBandRows), fy1 = static_cast<float>(std::min(h_, (b + 1) * kBandRows));
    const auto in = [&](const Op& op) { return !(op.y1 < fy0 || op.y0 >= fy1); };
    size_t i = 0, j = 0;
    for (;;) {
      while (i < ops_.size() && !in(ops_[i])) ++i;
      while (j < was.size() && !in(was[j])) ++j;
      if (i == ops_.size() || j == was.size() || !SameShape(ops_[i], was[j])) break;
      ++i, ++j;
    }
    if (i == ops_.size() && j == was.size()) {
      unchanged_[static_cast<size_t>(b)] = 1;
      ++stats_.bandsLeft;
    } else if (ChangedColumns(b)) {
      NarrowBand(b);
    }
  }
}

namespace {
// A polygon's coverage is summed along each row of its box from the box's left side, so drawn
// over part of its box its pixels could differ in the last bit: it is always drawn over all of
// it. Every other shape works out each pixel from the pixel alone.
bool NeedsWholeBox(SoftRaster::Op::Kind kind) { return kind == SoftRaster::Op::Kind::Polygon; }
}  // namespace

bool SoftRaster::ChangedColumns(int b) {
  const std::vector<Op>& was = last_.ops;
  const float fy0 = static_cast<float>(b * kBandRows), fy1 = static_cast<float>(std::min(h_, (b + 1) * kBandRows));
  const int y0 = b * kBandRows, y1 = std::min(h_, (b + 1) * kBandRows);
  const auto in = [&](const Op& op) { return !(op.y1 < fy0 || op.y0 >= fy1); };
  std::fill(reached_.begin(), reached_.end(), 0);
  bool any = false;
  const auto mark = [&](int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w_ - 1);
    if (x0 > x1) return;
    std::fill(reached_.begin() + x0, reached_.begin() + x1 + 1, 1);
    any = true;
  };
  const auto reach = [&](const Op& op) {
    Box box;
    if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, y0, y1, box)) return;
    // A ring leaves its hole alone: the columns of the band whose pixels lie wholly inside its
    // inner circle, two pixels short of it (its edge is anti-aliased over one).
    if (op.kind == Op::Kind::Ring && op.ring.rin > 3) {
      const float dyFar = std::max(std::fabs(fy0 - op.ring.c.y), std::fabs(fy1 - op.ring.c.y));
      const float ri = op.ring.rin - 2;
      if (dyFar < ri) {
        const float half = std::sqrt(ri * ri - dyFar * dyFar) - 1;
        const int h0 = static_cast<int>(std::ceil(op.ring.c.x - half));
        const int h1 = static_cast<int>(std::floor(op.ring.c.x + half)) - 1;
        if (h0 <= h1) {
          mark(box.x0, std::min(box.x1, h0 - 1));
          mark(std::max(box.x0, h1 + 1), box.x1);
          return;
        }
      }
    }
    mark(box.x0, box.x1);
  };
  // The shapes are paired in order with the same ones of the frame before, skipping a few on
  // either side to find the next pair; every pixel outside the columns the unpaired ones reach
  // (this frame's and the frame before's) is covered by the same shapes in the same order as
  // before, and keeps its value.
  constexpr int kLook = 16;  // shapes looked ahead on each side for the next pair
  const auto next = [&](const std::vector<Op>& ops, size_t k) {
    while (k < ops.size() && !in(ops[k])) ++k;
    return k;
  };
  size_t i = next(ops_, 0), j = next(was, 0);
  while (i < ops_.size() || j < was.size()) {
    if (i == ops_.size() || j == was.size()) {
      for (; i < ops_.size(); i = next(ops_, i + 1)) reach(ops_[i]);
      for (; j < was.size(); j = next(was, j + 1)) reach(was[j]);
      break;
    }
    if (SameShape(ops_[i], was[j])) {
      i = next(ops_, i + 1), j = next(was, j + 1);
      continue;
    }
    // The nearest pair ahead: this shape among the frame before's next ones, or the frame
    // before's among this frame's next ones.
    int skipWas = 0, skipNow = 0;
    size_t c = next(was, j + 1), a = next(ops_, i + 1);
    for (; c < was.size() && skipWas < kLook && !SameShape(ops_[i], was[c]); c = next(was, c + 1)) ++skipWas;
    for (; a < ops_.size() && skipNow < kLook && !SameShape(ops_[a], was[j]); a = next(ops_, a + 1)) ++skipNow;
    const bool wasFound = c < was.size() && skipWas < kLook, nowFound = a < ops_.size() && skipNow < kLook;
    if (wasFound && (!nowFound || skipWas <= skipNow)) {
      for (; j < c; j = next(was, j + 1)) reach(was[j]);
    } else if (nowFound) {
      for (; i < a; i = next(ops_, i + 1)) reach(ops_[i]);
    } else {
      reach(ops_[i]);
      reach(was[j]);
      i = next(ops_, i + 1), j = next(was, j + 1);
    }
  }
  if (!any) return false;
  // The shapes drawn over part of their box are widened to all of it, until none is.
  for (bool grew = true; grew;) {
    grew = false;
    for (const Op& op : ops_) {
      Box box;
      if (!NeedsWholeBox(op.kind) || !in(op) || !ClipBox(op.x0, op.y0, op.x1, op.y1, w_, y0, y1, box)) continue;
      const auto from = reached_.begin() + box.x0, to = reached_.begin() + box.x1 + 1;
      if (std::find(from, to, 1) == to || std::find(from, to, 0) == to) continue;
      std::fill(from, to, 1);
      grew = true;
    }
  }
  return true;
}

void SoftRaster::NarrowBand(int b) {
  // Gaps narrower than this are drawn with the runs beside them; each run costs a walk of the
  // band's shapes. Too many runs: the gaps allowed grow until they fit.
  for (int gap = 16;; gap *= 2) {
    int n = 0, lo = -1, hi = -1;
    int* los = runLo_.data() + static_cast<ptrdiff_t>(b) * kMaxRuns;
    int* his = runHi_.data() + static_cast<ptrdiff_t>(b) * kMaxRuns;
    bool fits = true;
    for (int x = 0; x <= w_ && fits; ++x) {
      if (x < w_ && reached_[static_cast<size_t>(x)]) {
        if (lo < 0) {
          lo = x;
        } else if (x - hi > gap) {
          if (n == kMaxRuns) {
            fits = false;
            break;
          }
          los[n] = lo, his[n] = hi, ++n;
          lo = x;
        }
        hi = x;
      }
    }
    if (fits && lo >= 0) {
      if (n == kMaxRuns) {
        fits = false;
      } else {
        los[n] = lo, his[n] = hi, ++n;
      }
    }
    if (!fits) continue;
    runCount_[static_cast<size_t>(b)] = static_cast<uint8_t>(n);
    if (n != 1 || los[0] > 0 || his[0] < w_ - 1) ++stats_.bandsNarrowed;
    return;
  }
}

void SoftRaster::DrawBand(int band, Scratch& sc) {
  if (recording_ && unchanged_[static_cast<size_t>(band)]) return;
  const int y0 = band * kBandRows, y1 = std::min(h_, (band + 1) * kBandRows), rows = y1 - y0;
  float* mask = sc.mask.data();
  if (!recording_) {  // one shape at once, straight into the target
    DrawOps(0, ops_.size(), band, mask, target_ + static_cast<ptrdiff_t>(y0) * stride_, y0, stride_, 0, w_ - 1);
    return;
  }
  uint32_t* buf = sc.band.data();
  uint32_t* dst = target_ + static_cast<ptrdiff_t>(y0) * stride_;
  size_t start = 0;
  const size_t keptStride = static_cast<size_t>(w_) + 2;
  const size_t runs = runCount_[static_cast<size_t>(band)];
  const int* runLo = runLo_.data() + static_cast<size_t>(band) * kMaxRuns;
  const int* runHi = runHi_.data() + static_cast<size_t>(band) * kMaxRuns;
  if (prefix_ == Prefix::Use) {
    // Only the columns this band draws.
    for (int r = 0; r < rows; ++r) {
      uint32_t* row = buf + static_cast<ptrdiff_t>(r) * w_;
      const uint32_t* in = kept_.data() + (static_cast<size_t>(y0) + r) * keptStride;
      for (size_t k = 0; k < runs; ++k) RestoreColumns(row, in, w_, runLo[k], runHi[k]);
    }
    start = prefixCount_;
  } else {
    if (!CoversAll(ops_[0])) CopyRows(buf, w_, dst, stride_, w_, rows, false);
    if (prefix_ == Prefix::Keep) {
      DrawOps(0, prefixCount_, band, mask, buf, y0, w_, 0, w_ - 1);
      for (int r = 0; r < rows; ++r)
        KeepRow(kept_.data() + (static_cast<size_t>(y0) + r) * keptStride, buf + static_cast<ptrdiff_t>(r) * w_, w_);
      start = prefixCount_;
    }
  }
  for (size_t k = 0; k < runs; ++k) {
    DrawOps(start, ops_.size(), band, mask, buf, y0, w_, runLo[k], runHi[k]);
    CopyRows(dst + runLo[k], stride_, buf + runLo[k], w_, runHi[k] - runLo[k] + 1, rows, true);
  }
  StreamFence();
}

void SoftRaster::DrawOps(size_t from, size_t to, int band, float* mask, uint32_t* px, int pxY0, int stride, int cx0,
                         int cx1) {
  Target t{px, pxY0, stride, w_, h_, band * kBandRows, std::min(h_, (band + 1) * kBandRows), mask, w_ + 2};
  const float fy0 = static_cast<float>(t.y0), fy1 = static_cast<float>(t.y1);
  for (size_t i = from; i < to; ++i) {
    const Op& op = ops_[i];
    if (op.y1 < fy0 || op.y0 >= fy1) continue;
    Box box;
    if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, t.y0, t.y1, box)) continue;
    box.x0 = std::max(box.x0, cx0);
    box.x1 = std::min(box.x1, cx1);
    if (box.x0 > box.x1) continue;
    const bool add = op.add;
    switch (op.kind) {
      case Op::Kind::Fill:
        for (int y = box.y0; y <= box.y1; ++y) Fill(t.Row(y) + box.x0, box.x1 - box.x0 + 1, kOpaque | op.paint.rgb);
        break;
      case Op::Kind::Gradient:
        for (int y = box.y0; y <= box.y1; ++y) {
          // Over the op's rows: y0 to the row holding y1 (the whole buffer: 0 to h).
          const Color c =
              eng::Lerp(op.top, op.bottom, (static_cast<float>(y) + 0.5f - op.y0) / (std::ceil(op.y1) - op.y0));
          Run<false>(t.Row(y) + box.x0, box.x1 - box.x0 + 1, Rgb(c), Weight(c.a));
        }
        break;
      case Op::Kind::Ring:
        add ? DrawRing<true>(t, op.ring, box) : DrawRing<false>(t, op.ring, box);
        break;
      case Op::Kind::Stack: {
        const Vec2* radii = points_.data() + op.first;
        float r[kMaxStack];
        for (uint32_t k = 0; k < op.count; ++k) r[k] = radii[k].x;
        DrawStack(t, op.ring.c, r, static_cast<int>(op.count), op.ring.fill, box);
        break;
      }
      case Op::Kind::Box:
        add ? DrawBox<true>(t, op.box, box) : DrawBox<false>(t, op.box, box);
        break;
      case Op::Kind::Polygon: {
        const Vec2* pts = points_.data() + op.first;
        const int n = static_cast<int>(op.count);
        add ? DrawPolygon<true>(t, pts, n, op.paint, box) : DrawPolygon<false>(t, pts, n, op.paint, box);
        break;
      }
      case Op::Kind::Polyline: {
        const Vec2* pts = points_.data() + op.first;
        const int n = static_cast<int>(op.count);
        add ? DrawPolyline<true>(t, pts, n, op.hw, op.paint, box)
            : DrawPolyline<false>(t, pts, n, op.hw, op.paint, box);
        break;
      }
      case Op::Kind::Image: {
        const uint8_t* alpha = bytes_.data() + op.first;
        add ? DrawImage<true>(t, alpha, op.image, op.paint, box) : DrawImage<false>(t, alpha, op.image, op.paint, box);
        break;
      }
    }
  }
}

// ---------------- whole-buffer fills ----------------

void SoftRaster::Clear(Color c) {
  Op op;
  op.kind = Op::Kind::Fill;
  op.paint = Paint(c);
  op.x0 = op.y0 = 0;
  op.x1 = static_cast<float>(w_);
  op.y1 = static_cast<float>(h_);
  Submit(op);
}

// The rectangle versions keep their far edges half a pixel inside, so that a box ending at x1
// covers the pixels up to x1 - 1 only; over the whole buffer they are the plain versions (which
// the kept backdrop and the covering test recognise).
void SoftRaster::FillRect(Color c, int x0, int y0, int x1, int y1) {
  if (x0 <= 0 && y0 <= 0 && x1 >= w_ && y1 >= h_) return Clear(c);
  if (x1 <= x0 || y1 <= y0) return;
  Op op;
  op.kind = Op::Kind::Fill;
  op.paint = Paint(c);
  op.x0 = static_cast<float>(x0);
  op.y0 = static_cast<float>(y0);
  op.x1 = static_cast<float>(x1) - 0.5f;
  op.y1 = static_cast<float>(y1) - 0.5f;
  Submit(op);
}

void SoftRaster::FillVerticalGradient(Color top, Color bottom) {
  Op op;
  op.kind = Op::Kind::Gradient;
  op.top = top;
  op.bottom = bottom;
  op.x0 = op.y0 = 0;
  op.x1 = static_cast<float>(w_);
  op.y1 = static_cast<float>(h_);
  Submit(op);
}

void SoftRaster::FillVerticalGradient(Color top, Color bottom, int x0, int y0, int x1, int y1) {
  if (x0 <= 0 && y0 <= 0 && x1 >= w_ && y1 >= h_) return FillVerticalGradient(top, bottom);
  if (x1 <= x0 || y1 <= y0) return;
  Op op;
  op.kind = Op::Kind::Gradient;
  op.top = top;
  op.bottom = bottom;
  op.x0 = static_cast<float>(x0);
  op.y0 = static_cast<float>(y0);
  op.x1 = static_cast<float>(x1) - 0.5f;
  op.y1 = static_cast<float>(y1) - 0.5f;
  Submit(op);
}

// ---------------- draw list commands ----------------

bool SoftRaster::Draw(const DrawCmd& c, const Affine2& m, const Vec2* points, Color tint) {
  const float s = m.UniformScale();
  switch (c.kind) {
    case DrawCmd::Kind::Sector: {
      if (s <= 0) return true;
      const float rin = std::max(0.0f, std::min(c.a, c.b)) * s, rout = std::max(c.a, c.b) * s;
      float start = c.c, span = c.d;
      if (span < 0) {
        start += span;
        span = -span;
      }
      if (rout <= 0 || span <= 0) return true;
      const bool full = span >= 360.0f - 1e-3f;
      // Screen angle of a space direction: the x axis' screen angle, plus or minus (mirrored).
      const bool flip = m.Det() < 0;
      const float ax = std::atan2(m.b, m.a);
      const float t0 = start * eng::kDeg2Rad, t1 = (start + span) * eng::kDeg2Rad;
      const float p0 = flip ? ax - t1 : ax + t0;
      const float p1 = flip ? ax - t0 : ax + t1;
      Annulus(m.Apply(c.center), rin, rout, p0, full ? p0 + kTwoPi : p1, full, Mul(c.color, tint),
              Mul(c.color2, tint), kSectorRim, true, true, c.blend);
      return true;
    }
    case DrawCmd::Kind::Circle: {
      const float r = c.a * s;
      if (r <= 0) return true;
      const float ow = c.b > 0 ? std::min(c.b * s, r) : 0;
      Annulus(m.Apply(c.center), 0, r, 0, kTwoPi, true, Mul(c.color, tint), Mul(c.color2, tint), ow, false, false,
              c.blend);
      return true;
    }
    case DrawCmd::Kind::RoundRect: {
      const float w = std::fabs(c.a), h = std::fabs(c.b);
      if (w <= 0 || h <= 0 || s <= 0) return true;
      const float r = std::clamp(c.c, 0.0f, std::min(w, h) * 0.5f);
      const Affine2 place = m * Affine2::TRS(c.center, c.rotation, {1, 1});
      RoundRect(place.Apply({0, 0}), place.ApplyVector({1, 0}), {w * 0.5f * s, h * 0.5f * s}, r * s,
                Mul(c.color, tint), Mul(c.color2, tint), c.d > 0 ? c.d * s : 0, c.blend);
      return true;
    }
    case DrawCmd::Kind::Polygon:
    case DrawCmd::Kind::Polyline: {
      const bool line = c.kind == DrawCmd::Kind::Polyline;
      if (c.count < (line ? 2u : 3u) || !points) return true;
      mapped_.clear();
      for (uint32_t i = 0; i < c.count; ++i) mapped_.push_back(m.Apply(points[c.first + i]));
      const int n = static_cast<int>(mapped_.size());
      if (line)
        Polyline(mapped_.data(), n, std::fabs(c.width) * s, Mul(c.color, tint), c.blend);
      else
        Polygon(mapped_.data(), n, Mul(c.color, tint), c.blend);
      return true;
    }
    case DrawCmd::Kind::Text:
    case DrawCmd::Kind::Picture: return false;
  }
  return false;
}

// ---------------- shapes ----------------

void SoftRaster::Annulus(Vec2 c, float rin, float rout, float a0, float a1, bool full, Color fill, Color rim,
                         float rimW, bool rimInner, bool rimCaps, BlendMode blend) {
  if (!(rout > 0)) return;
  rin = std::clamp(rin, 0.0f, rout);
  const bool hasRim = rim.a > 0 && rimW > 0;
  if (fill.a <= 0 && !hasRim) return;
  if (!full && !(a1 > a0)) return;
  if (!full && a1 - a0 >= kTwoPi - 1e-4f) full = true;

  Op op;
  op.kind = Op::Kind::Ring;
  op.add = blend == BlendMode::Additive;
  RingShape& s = op.ring;
  s.c = c;
  s.rin = rin;
  s.rout = rout;
  s.full = full;
  s.fill = Paint(fill);
  s.rim = Paint(rim);
  s.hasRim = hasRim;
  s.innerRim = hasRim && rimInner && rin > 0;
  s.capRim = hasRim && rimCaps && !full;
  const float thick = rout - rin;
  s.rw = hasRim ? std::max(2 * kH, std::min(rimW, thick / (s.innerRim ? 2.0f : 1.0f))) : 0;
  s.wc = 0;
  s.wedge = true;

  float bx0 = c.x - rout, by0 = c.y - rout, bx1 = c.x + rout, by1 = c.y + rout;
  if (!full) {
    s.wedge = a1 - a0 <= eng::kPi;
    s.n0 = {-std::sin(a0), std::cos(a0)};
    s.n1 = {std::sin(a1), -std::cos(a1)};
    const float arcLen = (a1 - a0) * std::max(rin, rout * 0.5f);
    if (s.capRim) s.wc = std::max(2 * kH, std::min(s.rw, arcLen / 3));
    // The arc's own bounds: its ends on both circles and the axis points it passes.
    const Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    bx0 = bx1 = c.x + d0.x * rin;
    by0 = by1 = c.y + d0.y * rin;
    auto grow = [&](Vec2 p) {
      bx0 = std::min(bx0, p.x);
      bx1 = std::max(bx1, p.x);
      by0 = std::min(by0, p.y);
      by1 = std::max(by1, p.y);
    };
    grow(c + d0 * rout);
    grow(c + d1 * rin);
    grow(c + d1 * rout);
    const float first = std::ceil(a0 / (eng::kPi * 0.5f));
    for (float k = first; k * eng::kPi * 0.5f < a1 && k < first + 5; k += 1) {
      const float a = k * eng::kPi * 0.5f;
      grow(c + Vec2{std::cos(a), std::sin(a)} * rout);
    }
  }
  const float pad = kH + 1;
  op.x0 = bx0 - pad;
  op.y0 = by0 - pad;
  op.x1 = bx1 + pad;
  op.y1 = by1 + pad;
  if (recording_ && StackOnto(op)) return;
  Submit(op);
}

// A plain additive disc right after another of the same colour and centre joins it in one stack.
bool SoftRaster::StackOnto(const Op& op) {
  const RingShape& s = op.ring;
  auto plainDisc = [](const RingShape& r) { return r.full && r.rin == 0 && !r.hasRim; };
  if (!op.add || !plainDisc(s) || ops_.empty()) return false;
  Op& last = ops_.back();
  if (!last.add || (last.kind != Op::Kind::Ring && last.kind != Op::Kind::Stack) || !plainDisc(last.ring) ||
      !(last.ring.c == s.c) || last.ring.fill.rgb != s.fill.rgb || last.ring.fill.a != s.fill.a)
    return false;
  if (last.kind == Op::Kind::Stack && last.count >= static_cast<uint32_t>(kMaxStack)) return false;
  if (points_.size() + 2 > pointLimit_) return false;
  if (last.kind == Op::Kind::Ring) {
    last.kind = Op::Kind::Stack;
    last.first = static_cast<uint32_t>(points_.size());
    last.count = 1;
    points_.push_back({last.ring.rout, 0});
  }
  // Its radii are the last points recorded; kept from the largest down.
  points_.push_back({s.rout, 0});
  for (size_t i = points_.size() - 1; i > last.first && points_[i].x > points_[i - 1].x; --i)
    std::swap(points_[i], points_[i - 1]);
  ++last.count;
  last.x0 = std::min(last.x0, op.x0);
  last.y0 = std::min(last.y0, op.y0);
  last.x1 = std::max(last.x1, op.x1);
  last.y1 = std::max(last.y1, op.y1);
  ++stats_.shapes;
  return true;
}

void SoftRaster::RoundRect(Vec2 c, Vec2 xAxis, Vec2 half, float radius, Color fill, Color outline, float outlineW,
                           BlendMode blend) {
  if (!(half.x > 0 && half.y > 0)) return;
  const bool hasLine = outline.a > 0 && outlineW > 0;
  if (fill.a <= 0 && !hasLine) return;
  const float len = xAxis.Length();
  if (!(len > 0)) return;
  Op op;
  op.kind = Op::Kind::Box;
  op.add = blend == BlendMode::Additive;
  BoxShape& s = op.box;
  s.c = c;
  s.ax = xAxis / len;
  s.ay = {-s.ax.y, s.ax.x};
  s.hx = half.x;
  s.hy = half.y;
  s.r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  s.fill = Paint(fill);
  s.line = Paint(outline);
  s.hasLine = hasLine;
  s.lw = hasLine ? std::max(outlineW, 2 * kH) : 0;
  const float ex = std::fabs(s.ax.x) * s.hx + std::fabs(s.ay.x) * s.hy + kH + 1;
  const float ey = std::fabs(s.ax.y) * s.hx + std::fabs(s.ay.y) * s.hy + kH + 1;
  op.x0 = c.x - ex;
  op.y0 = c.y - ey;
  op.x1 = c.x + ex;
  op.y1 = c.y + ey;
  Submit(op);
}

// The bounds of `pts` grown by `grow` become the op's; false (the shape culled) when they miss
// the buffer. Otherwise room is made for n more points in the recording.
bool SoftRaster::RecordablePoints(Op& op, const Vec2* pts, int n, float grow) {
  op.x0 = op.x1 = pts[0].x;
  op.y0 = op.y1 = pts[0].y;
  for (int i = 1; i < n; ++i) {
    op.x0 = std::min(op.x0, pts[i].x);
    op.x1 = std::max(op.x1, pts[i].x);
    op.y0 = std::min(op.y0, pts[i].y);
    op.y1 = std::max(op.y1, pts[i].y);
  }
  op.x0 -= grow;
  op.y0 -= grow;
  op.x1 += grow;
  op.y1 += grow;
  Box box;
  if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, 0, h_, box)) {
    ++stats_.culled;
    return false;
  }
  const size_t need = static_cast<size_t>(n);
  if (points_.size() + need > pointLimit_) Flush();
  if (need > pointLimit_) {  // a shape larger than the whole recording: room is made for it
    pointLimit_ = need;
    points_.reserve(pointLimit_);
  }
  return true;
}

void SoftRaster::Polygon(const Vec2* pts, int n, Color fill, BlendMode blend) {
  if (!pts || n < 3 || fill.a <= 0) return;
  Op op;
  op.kind = Op::Kind::Polygon;
  op.add = blend == BlendMode::Additive;
  op.paint = Paint(fill);
  if (!RecordablePoints(op, pts, n, 0)) return;
  op.first = static_cast<uint32_t>(points_.size());
  op.count = static_cast<uint32_t>(n);
  points_.insert(points_.end(), pts, pts + n);
  Submit(op);
}

void SoftRaster::Polyline(const Vec2* pts, int n, float width, Color color, BlendMode blend) {
  if (!pts || n < 2 || color.a <= 0) return;
  float hw = width * 0.5f;
  if (hw < kH) {  // thinner than a pixel: a pixel-wide line, fainter
    color.a *= 2 * std::max(0.0f, hw);
    hw = kH;
    if (color.a <= 0) return;
  }
  Op op;
  op.kind = Op::Kind::Polyline;
  op.add = blend == BlendMode::Additive;
  op.paint = Paint(color);
  op.hw = hw;
  if (!RecordablePoints(op, pts, n, hw + kH + 1)) return;
  // Repeated points (closer than a hundredth of a pixel) are dropped on the way in.
  op.first = static_cast<uint32_t>(points_.size());
  for (int i = 0; i < n; ++i) {
    if (points_.size() > op.first && (pts[i] - points_.back()).Length() < 1e-2f) continue;
    points_.push_back(pts[i]);
  }
  op.count = static_cast<uint32_t>(points_.size() - op.first);
  if (op.count < 2) {
    points_.resize(op.first);
    return;
  }
  Submit(op);
}

void SoftRaster::Coverage(const uint8_t* alpha, int srcW, int srcH, int pitch, Vec2 origin, Vec2 size,
                          float angleDeg, Vec2 pivot, Color color, BlendMode blend) {
  if (!alpha || srcW <= 0 || srcH <= 0 || pitch < srcW || color.a <= 0 || !(size.x > 0 && size.y > 0)) return;
  Op op;
  op.kind = Op::Kind::Image;
  op.add = blend == BlendMode::Additive;
  op.paint = Paint(color);
  ImageShape& s = op.image;
  s.w = srcW;
  s.h = srcH;
  s.origin = origin;
  s.size = size;
  s.pivot = pivot;
  s.angle = angleDeg;
  s.straight = std::fabs(angleDeg) < 1e-3f && std::fabs(size.x - static_cast<float>(srcW)) < 1e-3f &&
               std::fabs(size.y - static_cast<float>(srcH)) < 1e-3f;
  if (s.straight) {
    s.ox = static_cast<int>(std::lround(origin.x));
    s.oy = static_cast<int>(std::lround(origin.y));
    op.x0 = static_cast<float>(s.ox);
    op.y0 = static_cast<float>(s.oy);
    op.x1 = static_cast<float>(s.ox + srcW - 1);
    op.y1 = static_cast<float>(s.oy + srcH - 1);
  } else {
    const float ang = angleDeg * eng::kDeg2Rad, cs = std::cos(ang), sn = std::sin(ang);
    auto toScreen = [&](Vec2 q) {  // unturned layout -> screen (clockwise on screen, y down)
      const Vec2 d = q - pivot;
      return Vec2{pivot.x + d.x * cs - d.y * sn, pivot.y + d.x * sn + d.y * cs};
    };
    const Vec2 corners[4] = {toScreen(origin), toScreen(origin + Vec2{size.x, 0}), toScreen(origin + size),
                             toScreen(origin + Vec2{0, size.y})};
    op.x0 = op.x1 = corners[0].x;
    op.y0 = op.y1 = corners[0].y;
    for (const Vec2& p : corners) {
      op.x0 = std::min(op.x0, p.x - 1);
      op.x1 = std::max(op.x1, p.x + 1);
      op.y0 = std::min(op.y0, p.y - 1);
      op.y1 = std::max(op.y1, p.y + 1);
    }
  }
  Box box;
  if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, 0, h_, box)) {
    ++stats_.culled;
    return;
  }
  const size_t need = static_cast<size_t>(srcW) * static_cast<size_t>(srcH);
  if (bytes_.size() + need > byteLimit_) Flush();
  if (need > byteLimit_) {
    byteLimit_ = need;
    bytes_.reserve(byteLimit_);
  }
  op.first = static_cast<uint32_t>(bytes_.size());
  op.count = static_cast<uint32_t>(need);
  for (int y = 0; y < srcH; ++y) {
    const uint8_t* row = alpha + static_cast<size_t>(y) * pitch;
    bytes_.insert(bytes_.end(), row, row + srcW);
  }
  Submit(op);
}

}  // namespace ringsip::sdl::inline RINGSIP_SOFT_LANES
