#include "platform/soft/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/soft/SoftPixels.h"
#include "platform/soft/SoftShapes.h"

namespace ringsip::soft::inline RINGSIP_SOFT_LANES {

using eng::Affine2;
using eng::BlendMode;
using eng::Color;
using eng::DrawCmd;
using eng::Mul;
using eng::Vec2;
using namespace detail;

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
    : w_(std::max(1, width)), h_(std::max(1, height)), target_(nullptr), stride_(w_) {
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
  kept_.Reset(static_cast<size_t>(w_) * h_);
  const size_t bandsMax = static_cast<size_t>(h_ / kBandRows + 1);
  parts_.reserve(bandsMax * kMaxParts);
  partCount_.reserve(bandsMax);
  reached_.assign(static_cast<size_t>(w_), 0);
  changedNow_.reserve(opLimit_);
  changedWas_.reserve(opLimit_);
  swept_.reserve(2 * opLimit_);
  occluders_.reserve(opLimit_);
  cover_.Reset(static_cast<size_t>(w_) * h_);
  underCover_.reserve(4 * opLimit_);  // changes of both frames and two swept caps a ring
  pairOfNow_.reserve(opLimit_);
  pairOfWas_.reserve(opLimit_);
  mapped_.reserve(4096);
  bands_ = (h_ + kBandRows - 1) / kBandRows;
  written_.assign(static_cast<size_t>(bands_), Region{});
  workers = std::clamp(workers, 0, 16);
  scratch_.resize(static_cast<size_t>(workers) + 1);
  for (Scratch& sc : scratch_) {
    sc.mask.assign(static_cast<size_t>(w_ + 2) * kBandRows, 0.0f);
    sc.band.assign(static_cast<size_t>(w_) * kBandRows, kOpaque);
    sc.ops.reserve(opLimit_);
  }
  threads_.reserve(static_cast<size_t>(workers));
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { WorkerLoop(i + 1); });
  helpers_ = workers;
}

SoftRaster::~SoftRaster() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void SoftRaster::SetHelpers(int n) { helpers_ = std::clamp(n, 0, workers()); }

uint32_t* SoftRaster::Own() const {
  if (own_.empty()) own_.assign(static_cast<size_t>(w_) * h_, kOpaque);
  return own_.data();
}

uint32_t SoftRaster::At(int x, int y) const {
  Own();
  x = std::clamp(x, 0, w_ - 1);
  y = std::clamp(y, 0, h_ - 1);
  return own_[static_cast<size_t>(y) * w_ + x];
}

void SoftRaster::BeginFrame(uint32_t* target, int pitchBytes) {
  if (recording_) Flush();
  target_ = target ? target : Own();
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

double SoftRaster::Area(const Op& op) const {
  return static_cast<double>(std::max(0.0f, std::min(op.x1, static_cast<float>(w_)) - std::max(op.x0, 0.0f))) *
         std::max(0.0f, std::min(op.y1, static_cast<float>(h_)) - std::max(op.y0, 0.0f));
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
  if (!target_) target_ = Own();  // drawn outside a frame before any: into the own buffer
  if (ops_.empty()) {
    points_.clear();
    bytes_.clear();
    return;
  }
  prefix_ = Prefix::None;
  coverMode_ = Cover::None;
  // A frame recorded whole before its end (no overflow) may leave the bands that did not change.
  const bool whole = recording_ && firstFlush_ && ending_ && CoversAll(ops_[0]);
  unchanged_.assign(static_cast<size_t>(bands_), 0);
  // Every band is drawn whole unless narrowed.
  partCount_.assign(static_cast<size_t>(bands_), 1);
  parts_.resize(static_cast<size_t>(bands_) * kMaxParts);
  for (int b = 0; b < bands_; ++b)
    parts_[static_cast<size_t>(b) * kMaxParts] = Part{0, w_ - 1, b * kBandRows, std::min(h_, (b + 1) * kBandRows) - 1};
  if (recording_) FindOccluders();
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
      for (size_t i = 0; i < same; ++i) area += Area(ops_[i]);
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
  // The cover holds this frame's shapes up to its boundary once the frame is drawn; a frame that
  // does not keep it up to date leaves it behind.
  coverValid_ = coverMode_ != Cover::None;
  coverLast_ = coverEnd_;
  lastTarget_ = target_;
  lastStride_ = stride_;

  const int helpers = std::min(helpers_, static_cast<int>(threads_.size()));
  if (helpers == 0) {
    for (int b = 0; b < bands_; ++b) DrawBand(b, scratch_[0]);
  } else {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      nextBand_.store(0, std::memory_order_relaxed);
      busy_ = helpers;
      helpersNow_ = helpers;
      ++generation_;
    }
    wake_.notify_all();
    for (int b; (b = nextBand_.fetch_add(1, std::memory_order_relaxed)) < bands_;) DrawBand(b, scratch_[0]);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
  }
  if (!check_.empty() && whole) CheckAgainstFullRedraw();
  ops_.clear();
  points_.clear();
  bytes_.clear();
  ++stats_.flushes;
  stats_.pixelsDrawn += pixelsDrawn_.exchange(0, std::memory_order_relaxed);
}

void SoftRaster::NoteWritten(int band, int x0, int y0, int x1, int y1) {
  // The frame drawn again from scratch into the check buffer writes nothing of the target.
  if (!check_.empty() && target_ == check_.data()) return;
  Region& r = written_[static_cast<size_t>(band)];
  if (r.empty()) {
    r = Region{x0, y0, x1, y1};
    return;
  }
  r = Region{std::min(r.x0, x0), std::min(r.y0, y0), std::max(r.x1, x1), std::max(r.y1, y1)};
}

SoftRaster::Region SoftRaster::TakeWritten() {
  Region all;
  for (Region& r : written_) {
    if (r.empty()) continue;
    all = all.empty() ? r
                      : Region{std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1),
                               std::max(all.y1, r.y1)};
    r = Region{};
  }
  return all;
}

void SoftRaster::CheckFrames(bool on) {
  if (on) {
    check_.assign(static_cast<size_t>(w_) * h_, 0);
  } else {
    check_.clear();
    check_.shrink_to_fit();
  }
}

void SoftRaster::CheckAgainstFullRedraw() {
  // Every band drawn whole into the check buffer, as a first frame draws them.
  const long drawn = pixelsDrawn_.exchange(0);
  uint32_t* const target = target_;
  const int stride = stride_;
  const Prefix prefix = prefix_;
  const Cover cover = coverMode_;
  target_ = check_.data();
  stride_ = w_;
  prefix_ = Prefix::None;
  coverMode_ = Cover::None;
  occluders_.clear();
  std::fill(unchanged_.begin(), unchanged_.end(), 0);
  for (int b = 0; b < bands_; ++b) {
    partCount_[static_cast<size_t>(b)] = 1;
    parts_[static_cast<size_t>(b) * kMaxParts] = Part{0, w_ - 1, b * kBandRows, std::min(h_, (b + 1) * kBandRows) - 1};
    DrawBand(b, scratch_[0]);
  }
  bool same = true;
  for (int y = 0; y < h_ && same; ++y)
    same = std::memcmp(target + static_cast<ptrdiff_t>(y) * stride, check_.data() + static_cast<ptrdiff_t>(y) * w_,
                       sizeof(uint32_t) * static_cast<size_t>(w_)) == 0;
  ++stats_.framesChecked;
  if (!same) ++stats_.framesOff;
  target_ = target;
  stride_ = stride;
  prefix_ = prefix;
  coverMode_ = cover;
  pixelsDrawn_.store(drawn);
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
      if (index > helpersNow_) continue;  // not helping with this one
    }
    for (int b; (b = nextBand_.fetch_add(1, std::memory_order_relaxed)) < bands_;) DrawBand(b, sc);
    std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0) done_.notify_one();
  }
}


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
  PairShapes();
  ChooseCover();
  // A cover taken in this frame is drawn whole.
  if (coverMode_ == Cover::Make) return;
  // A change under an opaque box that stays shows nowhere.
  std::erase_if(changedNow_, [&](uint32_t i) {
    const Op& op = ops_[i];
    return Hidden(i, kNoPair, op.x0, op.y0, op.x1, op.y1);
  });
  std::erase_if(changedWas_, [&](uint32_t j) {
    const Op& op = last_.ops[j];
    return Hidden(kNoPair, j, op.x0, op.y0, op.x1, op.y1);
  });
  std::erase_if(swept_, [&](const Swept& w) { return Hidden(w.op, kNoPair, w.x0, w.y0, w.x1, w.y1); });
  // What changed under the cover's boundary: a part that reaches none of it starts from the cover.
  underCover_.clear();
  if (coverMode_ == Cover::Use) {
    const auto under = [&](float x0, float y0, float x1, float y1) {
      Box box;
      if (ClipBox(x0, y0, x1, y1, w_, 0, h_, box)) underCover_.push_back(Part{box.x0, box.x1, box.y0, box.y1});
    };
    for (uint32_t i : changedNow_)
      if (i < coverEnd_) under(ops_[i].x0, ops_[i].y0, ops_[i].x1, ops_[i].y1);
    for (uint32_t j : changedWas_)
      if (j < coverLast_) under(last_.ops[j].x0, last_.ops[j].y0, last_.ops[j].x1, last_.ops[j].y1);
    for (const Swept& w : swept_)
      if (w.op < coverEnd_) under(w.x0, w.y0, w.x1, w.y1);
  }
  for (int b = 0; b < bands_; ++b) {
    const int y0 = b * kBandRows, y1 = std::min(h_, (b + 1) * kBandRows);
    if (!ChangedColumns(y0, y1)) {
      unchanged_[static_cast<size_t>(b)] = 1;
      ++stats_.bandsLeft;
      continue;
    }
    partCount_[static_cast<size_t>(b)] = 0;
    for (int s0 = y0; s0 < y1; s0 += kStripRows) {
      const int s1 = std::min(y1, s0 + kStripRows);
      if (ChangedColumns(s0, s1)) AddRuns(b, s0, s1);
    }
    const Part& first = parts_[static_cast<size_t>(b) * kMaxParts];
    if (partCount_[static_cast<size_t>(b)] != 1 || first.x0 > 0 || first.x1 < w_ - 1 || first.y0 > y0 ||
        first.y1 < y1 - 1)
      ++stats_.bandsNarrowed;
  }
}

namespace {
// The bounds of the part of a ring between `rin` and `rout` from angle `a0` to `a1` (a1 > a0,
// less than a turn apart): its ends on both circles and the axis points it passes.
void ArcBounds(Vec2 c, float rin, float rout, float a0, float a1, float& x0, float& y0, float& x1, float& y1) {
  const Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
  x0 = x1 = c.x + d0.x * rin;
  y0 = y1 = c.y + d0.y * rin;
  auto grow = [&](Vec2 p) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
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

// The angles of a ring's caps, from their inward normals.
float StartAngle(const RingShape& s) { return std::atan2(-s.n0.x, s.n0.y); }
float EndAngle(const RingShape& s) { return std::atan2(s.n1.x, -s.n1.y); }
}  // namespace

namespace {
// The pixels an opaque box covers whole, inclusive; false for any other shape (or none).
bool OpaqueRect(const SoftRaster::Op& op, int w, int h, int& x0, int& y0, int& x1, int& y1) {
  if (op.kind != SoftRaster::Op::Kind::Box || op.add || op.box.fill.a < 1 || std::fabs(op.box.ax.y) > 1e-6f ||
      op.box.ax.x <= 0)
    return false;
  const BoxShape& s = op.box;
  // A pixel whose centre lies this deep inside takes the fill as it is, outline and corners past.
  const float inset = std::max(s.r, s.lw + 1) + 1;
  const float hx = s.hx - inset, hy = s.hy - inset;
  if (hx <= 0 || hy <= 0) return false;
  x0 = std::max(0, static_cast<int>(std::ceil(s.c.x - hx - 0.5f)));
  x1 = std::min(w - 1, static_cast<int>(std::floor(s.c.x + hx - 0.5f)));
  y0 = std::max(0, static_cast<int>(std::ceil(s.c.y - hy - 0.5f)));
  y1 = std::min(h - 1, static_cast<int>(std::floor(s.c.y + hy - 0.5f)));
  return x0 <= x1 && y0 <= y1;
}
}  // namespace

void SoftRaster::FindOccluders() {
  occluders_.clear();
  for (size_t i = 0; i < ops_.size(); ++i) {
    Occluder o{static_cast<uint32_t>(i), kNoPair, 0, 0, 0, 0};
    if (OpaqueRect(ops_[i], w_, h_, o.x0, o.y0, o.x1, o.y1)) occluders_.push_back(o);
  }
}

void SoftRaster::Paired(size_t now, size_t was) {
  pairOfNow_[now] = static_cast<uint32_t>(was);
  pairOfWas_[was] = static_cast<uint32_t>(now);
  // Occluders are listed in order, and so are pairs: the next unpaired one is the only candidate.
  while (nextOccluder_ < occluders_.size() && occluders_[nextOccluder_].now < now) ++nextOccluder_;
  if (nextOccluder_ < occluders_.size() && occluders_[nextOccluder_].now == now)
    occluders_[nextOccluder_].was = static_cast<uint32_t>(was);
}

bool SoftRaster::Hidden(uint32_t now, uint32_t was, float x0, float y0, float x1, float y1) const {
  Box box;
  if (!ClipBox(x0, y0, x1, y1, w_, 0, h_, box)) return true;  // off the picture
  // Under the cover's boundary only a box under it too hides a change: the cover must see it.
  const bool coverNow = coverMode_ == Cover::Use && now != kNoPair && now < coverEnd_;
  const bool coverWas = coverMode_ == Cover::Use && was != kNoPair && was < coverLast_;
  for (const Occluder& o : occluders_) {
    if (o.was == kNoPair || (now != kNoPair && o.now <= now) || (was != kNoPair && o.was <= was)) continue;
    if ((coverNow && o.now >= coverEnd_) || (coverWas && o.was >= coverLast_)) continue;
    if (box.x0 >= o.x0 && box.x1 <= o.x1 && box.y0 >= o.y0 && box.y1 <= o.y1) return true;
  }
  return false;
}

void SoftRaster::ChooseCover() {
  const size_t base = prefix_ == Prefix::Use ? prefixCount_ : 0;
  // Where the frame before's boundary and the one looked for there land in this frame.
  const auto mapped = [&](size_t end) -> size_t {
    if (end == 0 || end - 1 >= pairOfWas_.size() || pairOfWas_[end - 1] == kNoPair) return 0;
    return pairOfWas_[end - 1] + 1;
  };
  const size_t held = coverValid_ ? mapped(coverLast_) : 0;
  // Just after the last big shape that stays (half the picture or more), when the shapes from the
  // kept backdrop to it cost a few fills of the whole picture.
  const double picture = static_cast<double>(w_) * h_;
  size_t candidate = 0;
  for (size_t i = ops_.size(); i-- > base;) {
    if (pairOfNow_[i] != kNoPair && Area(ops_[i]) >= 0.5 * picture) {
      candidate = i + 1;
      break;
    }
  }
  double under = 0;
  for (size_t i = base; i < candidate; ++i) under += Area(ops_[i]);
  if (under < 2 * picture) candidate = 0;
  candidateFrames_ = candidate != 0 && candidate == mapped(candidateLast_) ? candidateFrames_ + 1 : 0;
  candidateLast_ = candidate;
  constexpr int kSteady = 3;  // frames a new boundary holds before its cover is taken
  if (candidate != 0 && held == candidate) {
    coverMode_ = Cover::Use;
    coverEnd_ = held;
  } else if (candidate != 0 && candidateFrames_ >= kSteady) {
    coverMode_ = Cover::Make;
    coverEnd_ = candidate;
    ++stats_.covers;
  } else if (held != 0) {
    coverMode_ = Cover::Use;
    coverEnd_ = held;
  }
}

bool SoftRaster::UnderCoverChanged(const Part& part) const {
  for (const Part& c : underCover_)
    if (c.x0 <= part.x1 && part.x0 <= c.x1 && c.y0 <= part.y1 && part.y0 <= c.y1) return true;
  return false;
}

void SoftRaster::PairShapes() {
  changedNow_.clear();
  changedWas_.clear();
  swept_.clear();
  nextOccluder_ = 0;
  pairOfNow_.assign(ops_.size(), kNoPair);
  pairOfWas_.assign(last_.ops.size(), kNoPair);
  const std::vector<Op>& was = last_.ops;
  // Shapes that differ are looked for this far ahead on either side for the next pair: a few
  // sparks that come or go, or a shape that moved, leave the pairs after them as they were.
  constexpr size_t kLook = 48;
  size_t i = 0, j = 0;
  while (i < ops_.size() || j < was.size()) {
    if (i == ops_.size() || j == was.size()) {
      for (; i < ops_.size(); ++i) changedNow_.push_back(static_cast<uint32_t>(i));
      for (; j < was.size(); ++j) changedWas_.push_back(static_cast<uint32_t>(j));
      break;
    }
    if (SameShape(ops_[i], was[j])) {
      Paired(i, j);
      ++i, ++j;
      continue;
    }
    if (SweptCaps(i, was[j])) {
      pairOfNow_[i] = static_cast<uint32_t>(j);
      pairOfWas_[j] = static_cast<uint32_t>(i);
      ++i, ++j;
      continue;
    }
    // The nearest pair ahead: this shape among the frame before's next ones, or the frame
    // before's among this frame's next ones.
    size_t c = j + 1, a = i + 1;
    while (c < was.size() && c - j <= kLook && !SameShape(ops_[i], was[c])) ++c;
    while (a < ops_.size() && a - i <= kLook && !SameShape(ops_[a], was[j])) ++a;
    const bool wasFound = c < was.size() && c - j <= kLook, nowFound = a < ops_.size() && a - i <= kLook;
    if (wasFound && (!nowFound || c - j <= a - i)) {
      for (; j < c; ++j) changedWas_.push_back(static_cast<uint32_t>(j));
    } else if (nowFound) {
      for (; i < a; ++i) changedNow_.push_back(static_cast<uint32_t>(i));
    } else {
      changedNow_.push_back(static_cast<uint32_t>(i++));
      changedWas_.push_back(static_cast<uint32_t>(j++));
    }
  }
}

bool SoftRaster::SweptCaps(size_t index, const Op& before) {
  const Op& now = ops_[index];
  if (now.kind != Op::Kind::Ring || before.kind != Op::Kind::Ring || now.add != before.add) return false;
  const RingShape &a = now.ring, &b = before.ring;
  if (a.full || b.full || !(a.c == b.c) || a.rin != b.rin || a.rout != b.rout || a.wedge != b.wedge ||
      !(a.fill == b.fill) || !(a.rim == b.rim) || a.hasRim != b.hasRim || a.innerRim != b.innerRim ||
      a.capRim != b.capRim || a.rw != b.rw || a.wc != b.wc)
    return false;
  // A pixel of the ring as far from the caps as this keeps its value: both its coverage and its
  // rim along the caps are whole or nothing there, in both frames.
  const float reach = a.wc + 3;
  // Near a half or a whole turn a pixel far from both caps can be near the other half of a cap's
  // line, which the drawing measures too; so can one near the centre of a thin ring's circle.
  const float rin = a.rin - 3;
  if (rin < 8) return false;
  const float spanNow = std::remainder(EndAngle(a) - StartAngle(a), kTwoPi);
  const float spanBefore = std::remainder(EndAngle(b) - StartAngle(b), kTwoPi);
  if (std::fabs(std::sin(spanNow)) * rin < reach + 1 || std::fabs(std::sin(spanBefore)) * rin < reach + 1)
    return false;
  const size_t mark = swept_.size();
  const bool moved[2] = {!(a.n0 == b.n0), !(a.n1 == b.n1)};
  const float to[2] = {StartAngle(a), EndAngle(a)}, from[2] = {StartAngle(b), EndAngle(b)};
  for (int k = 0; k < 2; ++k) {
    if (!moved[k]) continue;
    const float turn = std::remainder(to[k] - from[k], kTwoPi);
    if (std::fabs(turn) > eng::kPi * 0.5f) {  // a cap that jumped: the ring is drawn again
      swept_.resize(mark);
      return false;
    }
    Swept box;
    ArcBounds(a.c, rin, a.rout + 3, std::min(from[k], from[k] + turn), std::max(from[k], from[k] + turn), box.x0,
              box.y0, box.x1, box.y1);
    box.x0 -= reach, box.y0 -= reach, box.x1 += reach, box.y1 += reach;
    box.op = static_cast<uint32_t>(index);
    swept_.push_back(box);
  }
  return true;
}


bool SoftRaster::ChangedColumns(int y0, int y1) {
  const float fy0 = static_cast<float>(y0), fy1 = static_cast<float>(y1);
  // The rows a shape reaches, as DrawOps picks them.
  const auto in = [&](const Op& op) { return !(op.y1 < fy0 || op.y0 >= fy1); };
  bool any = false;
  for (uint32_t k : changedNow_) any = any || in(ops_[k]);
  for (uint32_t k : changedWas_) any = any || in(last_.ops[k]);
  for (const Swept& box : swept_) any = any || !(box.y1 < fy0 || box.y0 >= fy1);
  if (!any) return false;
  std::fill(reached_.begin(), reached_.end(), 0);
  any = false;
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
    if (op.kind != Op::Kind::Ring && op.kind != Op::Kind::Stack) return mark(box.x0, box.x1);
    // A ring or a disc reaches only the chord of its outer circle over these rows (two pixels
    // wider: its edge is anti-aliased over one), and a ring leaves alone the columns whose
    // pixels lie wholly inside its inner circle, two pixels short of it.
    const Vec2 c = op.ring.c;
    const float rout = (op.kind == Op::Kind::Stack ? points_[op.first].x : op.ring.rout) + 2;
    const float dyNear = c.y < fy0 ? fy0 - c.y : (c.y > fy1 ? c.y - fy1 : 0);
    if (dyNear >= rout) return;
    const float reachHalf = std::sqrt(rout * rout - dyNear * dyNear) + 1;
    const int r0 = std::max(box.x0, static_cast<int>(std::floor(c.x - reachHalf)));
    const int r1 = std::min(box.x1, static_cast<int>(std::floor(c.x + reachHalf)));
    const float dyFar = std::max(std::fabs(fy0 - c.y), std::fabs(fy1 - c.y));
    const float ri = op.kind == Op::Kind::Ring ? op.ring.rin - 2 : 0;
    if (ri > 1 && dyFar < ri) {
      const float half = std::sqrt(ri * ri - dyFar * dyFar) - 1;
      const int h0 = static_cast<int>(std::ceil(c.x - half));
      const int h1 = static_cast<int>(std::floor(c.x + half)) - 1;
      if (h0 <= h1) {
        mark(r0, std::min(r1, h0 - 1));
        mark(std::max(r0, h1 + 1), r1);
        return;
      }
    }
    mark(r0, r1);
  };
  for (const Swept& swept : swept_) {
    Box box;
    if (ClipBox(swept.x0, swept.y0, swept.x1, swept.y1, w_, y0, y1, box)) mark(box.x0, box.x1);
  }
  for (uint32_t k : changedNow_) reach(ops_[k]);
  // The frame before's shapes have their points (a disc stack's radii) in its own recording.
  for (uint32_t k : changedWas_) {
    const Op& op = last_.ops[k];
    if (op.kind != Op::Kind::Stack) {
      reach(op);
      continue;
    }
    Op whole = op;
    whole.kind = Op::Kind::Ring;
    whole.ring.rin = 0;
    whole.ring.rout = last_.points[op.first].x;
    reach(whole);
  }
  return any;
}

void SoftRaster::AddRuns(int b, int y0, int y1) {
  // Gaps narrower than this are drawn with the runs beside them; each run costs a walk of the
  // band's shapes. Too many runs: the gaps allowed grow until they fit.
  int los[kMaxRuns], his[kMaxRuns], n = 0;
  for (int gap = 16;; gap *= 2) {
    int lo = -1, hi = -1;
    bool fits = true;
    n = 0;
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
    if (fits) break;
  }
  Part* parts = parts_.data() + static_cast<ptrdiff_t>(b) * kMaxParts;
  uint8_t& count = partCount_[static_cast<size_t>(b)];
  for (int k = 0; k < n; ++k) {
    Part* above = nullptr;
    for (int p = 0; p < count && !above; ++p)
      if (parts[p].x0 == los[k] && parts[p].x1 == his[k] && parts[p].y1 == y0 - 1) above = &parts[p];
    if (above) {
      above->y1 = y1 - 1;
    } else {
      parts[count++] = Part{los[k], his[k], y0, y1 - 1};
    }
  }
}

void SoftRaster::DrawBand(int band, Scratch& sc) {
  if (recording_ && unchanged_[static_cast<size_t>(band)]) return;
  const int y0 = band * kBandRows, y1 = std::min(h_, (band + 1) * kBandRows), rows = y1 - y0;
  float* mask = sc.mask.data();
  // The shapes that reach the band, in order.
  const float fy0 = static_cast<float>(y0), fy1 = static_cast<float>(y1);
  sc.ops.clear();
  for (size_t i = 0; i < ops_.size(); ++i)
    if (!(ops_[i].y1 < fy0 || ops_[i].y0 >= fy1)) sc.ops.push_back(static_cast<uint32_t>(i));
  const Part whole{0, w_ - 1, y0, y1 - 1};
  if (!recording_) {  // one shape at once, straight into the target
    DrawOps(sc.ops.data(), sc.ops.size(), band, mask, target_ + static_cast<ptrdiff_t>(y0) * stride_, y0, stride_,
            whole);
    NoteWritten(band, 0, y0, w_ - 1, y1 - 1);
    return;
  }
  uint32_t* buf = sc.band.data();
  uint32_t* dst = target_ + static_cast<ptrdiff_t>(y0) * stride_;
  size_t start = 0;  // in sc.ops: the first shape drawn over the parts
  const size_t count = partCount_[static_cast<size_t>(band)];
  const Part* parts = parts_.data() + static_cast<size_t>(band) * kMaxParts;
  const auto firstAfter = [&](size_t op) {
    return static_cast<size_t>(std::lower_bound(sc.ops.begin(), sc.ops.end(), static_cast<uint32_t>(op)) -
                               sc.ops.begin());
  };
  uint32_t* kept = kept_.data() + static_cast<ptrdiff_t>(y0) * w_;  // the band's rows of the kept picture
  if (prefix_ == Prefix::Use) {
    start = firstAfter(prefixCount_);
  } else {
    if (!CoversAll(ops_[0])) CopyRows(buf, w_, dst, stride_, w_, rows, false);
    if (prefix_ == Prefix::Keep) {
      const size_t n = firstAfter(prefixCount_);
      DrawOps(sc.ops.data(), n, band, mask, buf, y0, w_, whole);
      CopyRows(kept, w_, buf, w_, w_, rows, false);
      start = n;
    }
  }
  long pixels = 0;
  const size_t coverStart = coverMode_ == Cover::None ? 0 : firstAfter(coverEnd_);  // in sc.ops
  for (size_t k = 0; k < count; ++k) {
    const Part& part = parts[k];
    const ptrdiff_t r = part.y0 - y0;
    const int pw = part.x1 - part.x0 + 1, ph = part.y1 - part.y0 + 1;
    // What lies under the last opaque box that covers the whole part (drawn before shape `limit`)
    // is not drawn: its place in sc.ops, or none.
    const uint32_t first = start < sc.ops.size() ? sc.ops[start] : kNoPair;
    const auto occluded = [&](size_t limit) -> size_t {
      for (size_t o = occluders_.size(); o-- > 0 && first != kNoPair && occluders_[o].now >= first;) {
        const Occluder& occ = occluders_[o];
        if (occ.now < limit && part.x0 >= occ.x0 && part.x1 <= occ.x1 && part.y0 >= occ.y0 && part.y1 <= occ.y1)
          return firstAfter(occ.now);
      }
      return kNoPair;
    };
    const auto restore = [&](const ZeroPixels& picture) {
      CopyRows(buf + r * w_ + part.x0, w_, picture.data() + (static_cast<ptrdiff_t>(part.y0) * w_ + part.x0), w_, pw,
               ph, false);
    };
    size_t from = start;
    if (coverMode_ == Cover::Use && !UnderCoverChanged(part)) {
      const size_t o = occluded(ops_.size());
      if (o != kNoPair && sc.ops[o] >= coverEnd_) {
        from = o;
      } else {
        restore(cover_);
        from = coverStart;
      }
    } else {
      const size_t o = occluded(coverMode_ == Cover::None ? ops_.size() : coverEnd_);
      if (o != kNoPair) {
        from = o;
      } else if (prefix_ == Prefix::Use) {  // the kept picture of the first shapes, in the part only
        restore(kept_);
      }
      if (coverMode_ != Cover::None) {  // up to the boundary, then the cover brought up to date
        DrawOps(sc.ops.data() + from, coverStart - std::min(from, coverStart), band, mask, buf, y0, w_, part);
        CopyRows(cover_.data() + (static_cast<ptrdiff_t>(part.y0) * w_ + part.x0), w_, buf + r * w_ + part.x0, w_, pw,
                 ph, false);
        from = std::max(from, coverStart);
        const size_t above = occluded(ops_.size());
        if (above != kNoPair && above > from) from = above;
      }
    }
    DrawOps(sc.ops.data() + from, sc.ops.size() - from, band, mask, buf, y0, w_, part);
    CopyRows(dst + r * stride_ + part.x0, stride_, buf + r * w_ + part.x0, w_, pw, ph, true);
    NoteWritten(band, part.x0, part.y0, part.x1, part.y1);
    pixels += static_cast<long>(pw) * ph;
  }
  StreamFence();
  pixelsDrawn_.fetch_add(pixels, std::memory_order_relaxed);
}

void SoftRaster::DrawOps(const uint32_t* ids, size_t count, int band, float* mask, uint32_t* px, int pxY0, int stride,
                         const Part& clip) {
  Target t{px, pxY0, stride, w_, h_, band * kBandRows, std::min(h_, (band + 1) * kBandRows), mask, w_ + 2};
  for (size_t i = 0; i < count; ++i) {
    const Op& op = ops_[ids[i]];
    Box box;
    if (!ClipBox(op.x0, op.y0, op.x1, op.y1, w_, clip.y0, clip.y1 + 1, box)) continue;
    if (box.x1 < clip.x0 || box.x0 > clip.x1) continue;
    // A polygon's coverage is worked out from its box's corner (its points are taken relative to
    // it) and summed along each row from the box's left side: from another corner its pixels
    // could differ in the last bit. So its coverage is worked out over all of its box in the band,
    // as a whole band does, and blended over the part only.
    const Box blend{std::max(box.x0, clip.x0), box.y0, std::min(box.x1, clip.x1), box.y1};
    if (op.kind == Op::Kind::Polygon) {
      ClipBox(op.x0, op.y0, op.x1, op.y1, w_, t.y0, t.y1, box);
    } else {
      box = blend;
    }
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
        add ? DrawPolygon<true>(t, pts, n, op.paint, box, blend) : DrawPolygon<false>(t, pts, n, op.paint, box, blend);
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
    ArcBounds(c, rin, rout, a0, a1, bx0, by0, bx1, by1);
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

}  // namespace ringsip::soft::inline RINGSIP_SOFT_LANES
