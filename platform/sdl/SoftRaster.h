#pragma once
// The CPU drawing path of the desktop back end: draws the primitives of an eng::DrawList straight
// into a 32-bit pixel buffer (0xAARRGGBB, alpha always 255), for SDL's software renderer, where
// triangles through SDL_RenderGeometry cost tens of milliseconds a frame.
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
//   Text                the 8-bit coverage of a line from the text cache, tinted
// Shapes off the buffer are culled by their bounding box.
//
// Blending follows SDL's blend modes on 8-bit channels: Alpha is src * a + dst * (1 - a),
// Additive is dst + src * a (saturating). The meaning of every command (angles, rims, outlines
// inside the shape, flat polyline ends, round joins) is the one written in SdlRenderer.h, and the
// results match the accelerated path to within a step or two of a channel.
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
// The target keeps its pixels from one frame to the next (the window's surface does): a band whose
// shapes are all the same as the ones the frame before drew there, compared the same way, is left
// as it is, so a frame of play draws and streams out only the bands where something moved. In a
// band that did change, the shapes it begins and ends with as the frame before did are set aside:
// only the columns the others reach (this frame's and the frame before's) are drawn and streamed
// out, widened to the whole box of any polygon they cut (its coverage is summed across its box),
// so every pixel drawn is the one a full redraw gives.
//
// All buffers and threads are made by the constructor: drawing allocates nothing. When a frame
// records more than its buffers hold, what is recorded so far is drawn and recording goes on.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "platform/sdl/SoftLanes.h"

namespace ringsip::sdl::inline RINGSIP_SOFT_LANES {

class SoftRaster {
 public:
  static constexpr int kBandRows = 64;

  struct Stats {
    int shapes = 0;  // shapes that reached the buffer
    int culled = 0;  // shapes dropped by their bounding box (off the buffer or empty)
    int flushes = 0;  // times a frame's recording was drawn (once per frame, more when it overflowed)
    int reused = 0;   // frames that started from the kept picture of their first shapes
    int kept = 0;     // times the picture of a frame's first shapes was kept
    int bandsLeft = 0;  // bands left as the frame before drew them (their shapes all the same)
    int bandsNarrowed = 0;  // bands drawn only over the columns where their shapes changed
  };

  // `workers` extra threads share the bands of a frame (0: the calling thread draws alone).
  SoftRaster(int width, int height, int workers = 0);
  ~SoftRaster();
  SoftRaster(const SoftRaster&) = delete;
  SoftRaster& operator=(const SoftRaster&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  int workers() const { return static_cast<int>(threads_.size()); }
  // The raster's own buffer (the target when BeginFrame is given none).
  const uint32_t* pixels() const { return own_.data(); }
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

  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

  struct Op;  // one recorded shape (defined with the drawing code)

 private:
  // What one drawing thread works in: its coverage mask and its band of pixels.
  struct Scratch {
    std::vector<float> mask;
    std::vector<uint32_t> band;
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
  void DrawOps(size_t from, size_t to, int band, float* mask, uint32_t* px, int pxY0, int stride, int cx0, int cx1);
  void WorkerLoop(int index);
  // How many of the recorded shapes match `snap` from the first one on.
  size_t SamePrefix(const Snapshot& snap, size_t limit) const;
  void Save(Snapshot& snap, size_t count) const;
  bool CoversAll(const Op& op) const;
  // Before a frame's only flush: marks the bands whose shapes are, value by value and in order,
  // the ones the frame before drew there into the same target, which still holds their pixels.
  void MarkUnchangedBands();
  // Marks in `reached_` the columns of band `b` that its changed shapes reach; false when none.
  bool ChangedColumns(int b);
  // Sets band `b` to draw the runs of `reached_` (gaps too narrow to be worth a run are drawn).
  void NarrowBand(int b);
  bool SameShape(const Op& now, const Op& before) const;

  int w_, h_;
  std::vector<uint32_t> own_;
  uint32_t* target_;
  int stride_;  // pixels between rows of the target
  bool recording_ = false;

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
  std::vector<uint32_t> kept_;
  Snapshot keptOps_, last_;
  bool keptValid_ = false;
  Prefix prefix_ = Prefix::None;
  size_t prefixCount_ = 0;

  // Bands this flush leaves as they are (1), and what the frame before was drawn into.
  std::vector<uint8_t> unchanged_;
  // The runs of columns each band draws, first and last of each (one run over the whole width
  // unless narrowed), and the columns a band's changed shapes reach while they are worked out.
  static constexpr int kMaxRuns = 6;
  std::vector<int> runLo_, runHi_;
  std::vector<uint8_t> runCount_;
  std::vector<uint8_t> reached_;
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

  Stats stats_;
};

}  // namespace ringsip::sdl::inline RINGSIP_SOFT_LANES
