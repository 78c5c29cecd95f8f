#pragma once
// The CPU drawing path: draws the primitives of an eng::DrawList straight into a 32-bit pixel
// buffer (0xAARRGGBB, alpha always 255), for SDL's software renderer on the desktop, where
// triangles through SDL_RenderGeometry cost tens of milliseconds a frame, and for the browser's
// canvas. SoftRenderer.h puts a whole frame through it (cameras, pictures, text).
//
// It is built in four layers, each in a file of its own:
//   SoftPixels.h   pixels: blending one colour over a pixel or a run, filling and copying runs
//   SoftSpans.h    spans: the intervals of a row inside or near a shape's edges, and the row walk
//   SoftShapes.h   shapes: rings, glows, boxes, polygons, polylines and coverage images, a row at
//                  a time into one band
//   SoftRaster.h   this recorder: it resolves commands into shapes, culls them by their bounding
//                  box, records a frame and draws it band by band
// (SoftLanes.h chooses between the SSE2 and the one-pixel-at-a-time loops.)
//
// Shapes are anti-aliased over one pixel:
//   Sector, Circle      signed distances to the two circles and the two cap lines
//   RoundRect           the signed distance of a rounded box, turned by its rotation
//   Polygon             the area each pixel has inside the outline (accumulated per cell)
//   Polyline            distance to each segment, united into a coverage mask, then blended once
//   Text                the 8-bit coverage of a line from the text source, tinted
// Shapes off the buffer are culled by their bounding box.
//
// Blending follows SDL's blend modes on 8-bit channels: Alpha is src * a + dst * (1 - a),
// Additive is dst + src * a (saturating). The meaning of every command (angles, rims, outlines
// inside the shape, flat polyline ends, round joins) is the one written in SoftRenderer.h, and the
// results match the desktop's accelerated path to within a step or two of a channel.
//
// Frames: between BeginFrame and EndFrame the shapes are only recorded (resolved, with their
// points and text coverage copied), and EndFrame draws them band by band: each band of rows is
// drawn in a small buffer of its own that stays in the cache through all the overdraw of a frame
// (backdrop, glows, rings), then streamed out to the target once. With worker threads the bands
// are shared out; every band is drawn by exactly the same steps whichever thread takes it, so
// the picture is the same to the bit with or without threads. Outside a frame each shape is
// drawn at once.
//
// A frame that starts over the whole buffer and begins with the same shapes as the frame before
// (a backdrop that does not move) keeps the picture of those shapes: the next frames that begin
// with exactly the same shapes, compared value by value with their points and bytes, start from
// that picture instead of drawing them again. The result is the same to the bit.
//
// The target keeps its pixels from one frame to the next (the window's surface does). The shapes
// of a frame are paired in order with the same ones of the frame before (compared the same way);
// a pixel that no unpaired shape reaches, of this frame or of the one before, is covered by the
// same shapes in the same order as before and keeps its value. So a band no unpaired shape
// reaches is left as it is, and in the others only the parts those shapes reach are drawn and
// streamed out: strips of kStripRows rows, each over the columns they reach there (a ring or a
// disc over the chord of its circle in that strip, its hole left alone); a polygon in a part is
// drawn over all of its box in the band (its coverage is summed along its rows from its box's
// corner), the rest only over the part. A ring that only turned
// or was sipped along its circle is paired too, and reaches only the regions its moving caps swept
// over; a change under an opaque box that stays reaches nothing. In a part, the shapes under the
// last opaque box that covers it are not drawn. Every pixel drawn is the one a full redraw gives.
//
// All buffers and threads are made by the constructor: drawing allocates nothing. When a frame
// records more than its buffers hold, what is recorded so far is drawn and recording goes on.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "platform/soft/SoftLanes.h"

namespace ringsip::soft::inline RINGSIP_SOFT_LANES {

// Pixels that start all zero, taken from the system as zero pages: a page costs memory (and the
// time of its first touch) only once something is written into it, so a picture that is kept
// only for some frames costs nothing until one keeps it.
class ZeroPixels {
 public:
  ZeroPixels() = default;
  ~ZeroPixels() { std::free(p_); }
  ZeroPixels(const ZeroPixels&) = delete;
  ZeroPixels& operator=(const ZeroPixels&) = delete;
  // `n` zero pixels in place of what was there.
  void Reset(size_t n) {
    std::free(p_);
    p_ = static_cast<uint32_t*>(std::calloc(n ? n : 1, sizeof(uint32_t)));
    if (!p_) throw std::bad_alloc();
    n_ = n;
  }
  uint32_t* data() { return p_; }
  const uint32_t* data() const { return p_; }
  size_t size() const { return n_; }

 private:
  uint32_t* p_ = nullptr;
  size_t n_ = 0;
};

class SoftRaster {
 public:
  static constexpr int kBandRows = 64;
  static constexpr int kStripRows = 16;  // the rows of a band's part drawn again
  static_assert(kBandRows % kStripRows == 0);

  struct Stats {
    int shapes = 0;  // shapes that reached the buffer
    int culled = 0;  // shapes dropped by their bounding box (off the buffer or empty)
    int flushes = 0;  // times a frame's recording was drawn (once per frame, more when it overflowed)
    int reused = 0;   // frames that started from the kept picture of their first shapes
    int kept = 0;     // times the picture of a frame's first shapes was kept
    int bandsLeft = 0;  // bands left as the frame before drew them (their shapes all the same)
    int bandsNarrowed = 0;  // bands drawn only over the parts where their shapes changed
    long pixelsDrawn = 0;   // pixels of frames drawn and streamed out to the target
    int covers = 0;         // times the picture up to a boundary past the backdrop was taken
    int framesChecked = 0;  // frames drawn again from scratch to check them (CheckFrames)
    int framesOff = 0;      // of those, frames whose picture was not the one drawn from scratch
  };

  // `workers` extra threads share the bands of a frame (0: the calling thread draws alone).
  SoftRaster(int width, int height, int workers = 0);
  ~SoftRaster();
  SoftRaster(const SoftRaster&) = delete;
  SoftRaster& operator=(const SoftRaster&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  int workers() const { return static_cast<int>(threads_.size()); }
  // How many of the worker threads help with the coming frames (all of them to begin with); the
  // others sleep. Changes nothing of the picture.
  void SetHelpers(int n);
  int helpers() const { return helpers_; }
  // The raster's own buffer (the target when BeginFrame is given none), made on first use: a
  // raster that always draws into a target of the caller's never has one.
  const uint32_t* pixels() const { return Own(); }
  int pitchBytes() const { return w_ * 4; }
  // 0xAARRGGBB of one pixel of the own buffer (clamped to it).
  uint32_t At(int x, int y) const;

  // Starts recording a frame drawn into `target` (rows `pitchBytes` apart, width x height pixels),
  // or into the own buffer when null. The target's pixels are kept until something covers them.
  void BeginFrame(uint32_t* target = nullptr, int pitchBytes = 0);
  // Draws what the frame recorded and ends it.
  void EndFrame();
  bool inFrame() const { return recording_; }

  void Clear(eng::Color c);
  // A vertical gradient over the whole buffer: row centres interpolate from `top` (y = 0) to
  // `bottom` (y = height), blended by their alpha.
  void FillVerticalGradient(eng::Color top, eng::Color bottom);
  // The same over the pixels x0 <= x < x1, y0 <= y < y1 only, interpolated over their rows.
  void FillVerticalGradient(eng::Color top, eng::Color bottom, int x0, int y0, int x1, int y1);
  // An opaque fill of the pixels x0 <= x < x1, y0 <= y < y1.
  void FillRect(eng::Color c, int x0, int y0, int x1, int y1);

  // Draws a Sector, Circle, RoundRect, Polygon or Polyline command mapped into buffer pixels by
  // `m`, its colours multiplied by `tint`. Text and Picture are the caller's business (they need
  // the text cache and the picture painter): for them it returns false and draws nothing.
  bool Draw(const eng::DrawCmd& c, const eng::Affine2& m, const eng::Vec2* points, eng::Color tint);

  // ---- shapes in buffer pixels, y down ----

  // Ring between `rin` and `rout` from angle `a0` to `a1` (radians, a1 > a0, increasing towards
  // +y), or the whole ring when `full`. A rim band of `rimW` runs along the outer edge, along the
  // inner one when `rimInner` (and rin > 0) and along the caps when `rimCaps`.
  void Annulus(eng::Vec2 c, float rin, float rout, float a0, float a1, bool full, eng::Color fill, eng::Color rim,
               float rimW, bool rimInner, bool rimCaps, eng::BlendMode blend);
  // Box centred on `c` with half sizes `half`, its local x axis along `xAxis`, corner radius
  // `radius`, and an outline band of `outlineW` inside its edge.
  void RoundRect(eng::Vec2 c, eng::Vec2 xAxis, eng::Vec2 half, float radius, eng::Color fill, eng::Color outline,
                 float outlineW, eng::BlendMode blend);
  // Filled outline (non-zero winding; any orientation).
  void Polygon(const eng::Vec2* pts, int n, eng::Color fill, eng::BlendMode blend);
  // Stroke of `width` along the points: round joins, flat ends. Thinner than a pixel it is drawn
  // a pixel wide and fainter. Overlapping parts are blended once.
  void Polyline(const eng::Vec2* pts, int n, float width, eng::Color color, eng::BlendMode blend);
  // An 8-bit coverage image (for example one line of text), `srcW` x `srcH` with rows `pitch`
  // bytes apart, tinted by `color`, stretched over the box at `origin` of `size`, and turned
  // `angleDeg` clockwise on screen about `pivot`. Unturned and unstretched, it lands on whole
  // pixels (the origin rounded), as sharp as it was rasterised.
  void Coverage(const uint8_t* alpha, int srcW, int srcH, int pitch, eng::Vec2 origin, eng::Vec2 size,
                float angleDeg, eng::Vec2 pivot, eng::Color color, eng::BlendMode blend);

  // The pixels of the target written since the last call, as one box (empty when none), and
  // forgets them: what a caller that shows the target elsewhere has to show again. Pixels that
  // a frame leaves as they were are not in it.
  struct Region {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
    bool empty() const { return x0 > x1 || y0 > y1; }
  };
  Region TakeWritten();

  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  // For tests: every frame that leaves or narrows bands is drawn a second time from scratch into a
  // buffer of its own and compared with the target (framesChecked and framesOff count them).
  void CheckFrames(bool on);

  struct Op;  // one recorded shape (defined with the drawing code)

 private:
  // A part of a band drawn again: pixels x0..x1 of rows y0..y1 (inclusive).
  struct Part {
    int x0, x1, y0, y1;
  };
  // What one drawing thread works in: its coverage mask and its band of pixels.
  struct Scratch {
    std::vector<float> mask;
    std::vector<uint32_t> band;
    std::vector<uint32_t> ops;  // the shapes that reach the band being drawn
  };
  // A copy of recorded shapes with their points and bytes, to compare frames by.
  struct Snapshot {
    std::vector<Op> ops;
    std::vector<eng::Vec2> points;
    std::vector<uint8_t> bytes;
  };
  enum class Prefix { None, Use, Keep };

  // Culls by bounds, then records (in a frame) or draws at once.
  void Submit(const Op& op);
  bool StackOnto(const Op& op);
  void Flush();
  bool RecordablePoints(Op& op, const eng::Vec2* pts, int n, float grow);
  void DrawBand(int band, Scratch& scratch);
  // Draws the shapes `ids` (indices into the recording) over the part `clip` of band `band`.
  void DrawOps(const uint32_t* ids, size_t n, int band, float* mask, uint32_t* px, int pxY0, int stride,
               const Part& clip);
  void WorkerLoop(int index);
  // How many of the recorded shapes match `snap` from the first one on.
  size_t SamePrefix(const Snapshot& snap, size_t limit) const;
  void Save(Snapshot& snap, size_t count) const;
  bool CoversAll(const Op& op) const;
  // The area of a shape's bounds on the picture, in pixels.
  double Area(const Op& op) const;
  // Before a frame's only flush into the target the frame before was drawn into whole (which
  // still holds its pixels): pairs the shapes with the frame before's, then leaves the bands no
  // unpaired shape reaches and narrows the others to the parts those shapes reach.
  void MarkUnchangedBands();
  // Lists in changedNow_ and changedWas_ the shapes of this frame and of the frame before that
  // have no pair in the other, and in swept_ the parts of the rings paired by SweptCaps.
  void PairShapes();
  // A ring that only turned or grew along its circle (the same circles, paints and rims, its
  // caps elsewhere) changes only its pixels near the caps that moved: adds to swept_ the region
  // each of those caps swept over, grown by the band along the cap where it is anti-aliased and
  // rimmed. False when `now` and `before` differ in anything else, or sit too close to a half or
  // a whole turn, or a cap jumped.
  bool SweptCaps(size_t now, const Op& before);
  // Notes that shape `now` is the same as the frame before's `was`.
  void Paired(size_t now, size_t was);
  // Marks in `reached_` the columns of rows [y0, y1) that the unpaired shapes reach; false when none.
  bool ChangedColumns(int y0, int y1);
  // Adds to band `b`'s parts the runs of `reached_` over rows [y0, y1) (gaps too narrow to be worth
  // a run of their own are drawn with it); a run under one of the rows above grows down instead.
  void AddRuns(int b, int y0, int y1);
  bool SameShape(const Op& now, const Op& before) const;

  uint32_t* Own() const;

  int w_, h_;
  mutable std::vector<uint32_t> own_;
  uint32_t* target_;
  int stride_;  // pixels between rows of the target
  bool recording_ = false;
  int helpers_ = 0;      // SetHelpers
  int helpersNow_ = 0;   // of the frame being drawn, read by the workers under the mutex

  // The recording: shapes, the points of polygons and polylines, the bytes of coverage images.
  std::vector<Op> ops_;
  std::vector<eng::Vec2> points_;
  std::vector<uint8_t> bytes_;
  std::vector<eng::Vec2> mapped_;  // a command's points while they are mapped
  size_t opLimit_, pointLimit_, byteLimit_;
  // One per drawing thread (the calling one first). A mask holds polygon areas and polyline
  // coverage, one float a pixel plus two spare columns, and is left all zero after every shape.
  std::vector<Scratch> scratch_;
  int bands_ = 0;
  bool firstFlush_ = true;  // the coming flush starts the frame

  // The kept picture of a frame's first shapes, and the frame before's shapes.
  ZeroPixels kept_;
  Snapshot keptOps_, last_;
  bool keptValid_ = false;
  Prefix prefix_ = Prefix::None;
  size_t prefixCount_ = 0;

  // Bands this flush leaves as they are (1), and what the frame before was drawn into.
  std::vector<uint8_t> unchanged_;
  // Each band's box of pixels written into the target since TakeWritten (a band is drawn by one
  // thread at a time).
  std::vector<Region> written_;
  void NoteWritten(int band, int x0, int y0, int x1, int y1);
  // The parts each band draws (one over the whole band unless narrowed), the columns the unpaired
  // shapes reach in a strip while they are worked out, and the unpaired shapes themselves.
  static constexpr int kMaxRuns = 6;  // in one strip
  static constexpr int kMaxParts = kMaxRuns * (kBandRows / kStripRows);
  std::vector<Part> parts_;
  std::vector<uint8_t> partCount_;
  std::vector<uint8_t> reached_;
  std::vector<uint32_t> changedNow_, changedWas_;
  struct Swept {
    float x0, y0, x1, y1;
    uint32_t op;  // the ring's index in this frame
  };
  std::vector<Swept> swept_;
  // Opaque boxes of this frame, in order, each with the pixels it covers whole (and its pair in
  // the frame before, or none): what a band's part needs of the shapes under one is nothing.
  struct Occluder {
    uint32_t now, was;
    int x0, y0, x1, y1;  // inclusive
  };
  static constexpr uint32_t kNoPair = ~0u;
  std::vector<Occluder> occluders_;
  size_t nextOccluder_ = 0;
  void FindOccluders();
  // Whether a paired opaque box drawn after shape `now` (`was` in the frame before) hides the
  // pixels x0..x1, y0..y1 in both frames.
  bool Hidden(uint32_t now, uint32_t was, float x0, float y0, float x1, float y1) const;

  // The cover: the picture of the shapes up to a boundary past the kept backdrop (just after the
  // last big shape that stays, such as a panel's card over the play field). A part where nothing
  // under the boundary changed starts from it; the others draw up to the boundary, bring the
  // cover up to date there, and go on. A new boundary is taken once it has held a few frames.
  enum class Cover { None, Make, Use };
  void ChooseCover();
  bool UnderCoverChanged(const Part& part) const;
  ZeroPixels cover_;
  std::vector<uint32_t> check_;  // the picture drawn from scratch, while frames are checked
  void CheckAgainstFullRedraw();
  Cover coverMode_ = Cover::None;
  size_t coverEnd_ = 0;         // the shapes [0, coverEnd_) of this frame are under the boundary
  size_t coverLast_ = 0;        // and [0, coverLast_) of the frame before, when coverValid_
  bool coverValid_ = false;     // the cover holds the frame before's shapes up to coverLast_
  size_t candidateLast_ = 0;    // the boundary looked for in the frame before
  int candidateFrames_ = 0;     // frames it held
  std::vector<Part> underCover_;  // the pixels the changes under the boundary reach
  std::vector<uint32_t> pairOfNow_, pairOfWas_;  // each shape's pair in the other frame, or kNoPair
  const uint32_t* lastTarget_ = nullptr;
  int lastStride_ = 0;
  bool lastWhole_ = false;  // the frame before was drawn whole, in one flush
  bool ending_ = false;     // this flush ends the frame

  // The bands of a flush, shared by the calling thread and the workers.
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  uint64_t generation_ = 0;
  int busy_ = 0;
  bool quit_ = false;
  std::atomic<int> nextBand_{0};
  std::atomic<long> pixelsDrawn_{0};  // by every thread, in this flush

  Stats stats_;
};

}  // namespace ringsip::soft::inline RINGSIP_SOFT_LANES
