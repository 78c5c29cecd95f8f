#pragma once
// Turns an eng::DrawList into the pixels of the game's screen on the CPU: the one picture of a
// frame that the desktop's software renderer and the browser's canvas both show, drawn by the
// same steps into a 32-bit buffer (0xAARRGGBB, alpha always 255) with SoftRaster.
//
// The virtual screen is 720 x 1280 portrait pixels; the buffer is that screen at `scale` buffer
// pixels to the virtual one (the letter-boxed view of a window at its own size, or the virtual
// size itself at 1). World commands go through Camera::Main(), interface commands through
// Camera::Interface() (virtual pixels, y down, when there is none). Lengths (radii, sizes, widths,
// text sizes) are in the units of their space and scale with the camera; the 2 px rim of a
// sector is in virtual pixels.
//
// Meaning of the primitives:
//   Sector     annulus from `a` to `b`, `c` start degrees, `d` span (counter-clockwise in the space,
//              360 or more is a full ring); a rim colour draws a 2 px band along the whole edge.
//   Circle     disc of radius `a`; an outline of width `b` lies inside the radius.
//   RoundRect  `a` x `b` box, corner radius `c`, outline of width `d` inside the box, rotation.
//   Polyline   stroke of `width` with round joins and flat ends.
//   Polygon    filled convex polygon, or a fan around its first point.
//   Text       lines from the text source (TextSource.h), laid out in buffer pixels; the anchor's
//              y is the vertical centre of the block of lines.
//   Picture    shapes painted once by the picture painter into the box [-0.5, 0.5]^2 (y down),
//              centred on `center`, `width` across, turned by `rotation` the way the space
//              turns, upright as seen on screen, and tinted by `color`.
//
// Buffers are kept between frames: a steady frame allocates nothing.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "platform/soft/SoftLanes.h"
#include "platform/soft/TextSource.h"

namespace ringsip::soft {

inline namespace RINGSIP_SOFT_LANES {
class SoftRaster;
}

inline constexpr int kVirtualW = 720;
inline constexpr int kVirtualH = 1280;

// The map from a camera's space to virtual-screen pixels (identity for a null interface camera).
eng::Affine2 CameraAffine(const eng::Camera* camera, eng::DrawSpace space);

// Pictures painted in code, each once, kept by id: the shapes a Picture command draws.
class PictureBook {
 public:
  // Paints picture `id` into `out` as shapes in the unit box, y down (their space is ignored;
  // layers order them). Called once per picture id; the shapes are kept.
  using Painter = std::function<void(int id, eng::DrawList& out)>;

  struct Picture {
    std::vector<eng::DrawCmd> cmds;
    std::vector<eng::Vec2> points;
    std::string chars;  // the texts of its Text commands, at their `first`
  };

  PictureBook();
  void SetPainter(Painter painter);
  // Forgets painted pictures (they are painted again on next use).
  void Clear() { pictures_.clear(); }
  const Picture& For(int id);

  // Where a Picture command mapped by `m` puts its unit box: the map of its shapes.
  static eng::Affine2 Place(const eng::DrawCmd& c, const eng::Affine2& m);
  // Pictures inside pictures stop at this depth.
  static constexpr int kMaxDepth = 4;

 private:
  Painter painter_;
  std::unordered_map<int, Picture> pictures_;
  eng::DrawList scratch_;
};

class SoftRenderer {
 public:
  // A buffer of `width` x `height` pixels drawn with `workers` helper threads (0: alone).
  SoftRenderer(int width, int height, int workers);
  ~SoftRenderer();
  SoftRenderer(const SoftRenderer&) = delete;
  SoftRenderer& operator=(const SoftRenderer&) = delete;

  // A buffer of another size (or other helpers) from the next frame on; what is drawn so far is
  // finished first. Nothing happens when they are as they are.
  void Resize(int width, int height);
  void SetWorkers(int workers);
  int workers() const;
  int width() const;
  int height() const;

  // Buffer pixels per virtual pixel; the view starts at the buffer's corner.
  void SetScale(float scale);
  float scale() const { return scale_; }

  // Not owned; null draws no text.
  void SetTextSource(TextSource* text) { text_ = text; }
  PictureBook& pictures() { return pictures_; }

  // Starts a frame drawn into `target` (rows `pitchBytes` apart, width x height pixels) or into
  // the raster's own buffer when null. Drawing outside a frame starts one on the own buffer.
  void BeginFrame(uint32_t* target = nullptr, int pitchBytes = 0);
  // Draws what the frame recorded into its target and ends it.
  void EndFrame();
  bool inFrame() const;

  void Clear(eng::Color c);
  // The virtual screen filled with a vertical gradient (top row `top`, bottom row `bottom`).
  void FillVerticalGradient(eng::Color top, eng::Color bottom);
  // Draws the commands in list order (sort the list first for layer order).
  void Render(const eng::DrawList& list);
  // A ring in virtual-screen pixels (y down), degrees counter-clockwise on screen.
  void FillAnnulus(eng::Vec2 center, float innerR, float outerR, float startDeg, float spanDeg, eng::Color fill,
                   eng::Color rim, float rimWidth, eng::BlendMode blend = eng::BlendMode::Alpha);

  // For tests: each frame is also drawn from scratch and compared (the raster's framesChecked and
  // framesOff).
  void CheckFrames(bool on);
  SoftRaster& raster() { return *raster_; }
  const SoftRaster& raster() const { return *raster_; }
  int texts() const { return texts_; }  // text commands drawn so far
  void ResetTexts() { texts_ = 0; }

 private:
  void Command(const eng::DrawCmd& c, const eng::Affine2& m, const eng::Vec2* points, const char* chars,
               eng::Color tint, int depth);
  void Text(const eng::DrawCmd& c, const eng::Affine2& m, const char* chars, eng::Color tint);
  void Remake(int width, int height, int workers);

  std::unique_ptr<SoftRaster> raster_;
  bool check_ = false;
  float scale_ = 1;
  eng::Affine2 out_;  // virtual pixels to buffer pixels
  TextSource* text_ = nullptr;
  PictureBook pictures_;
  int texts_ = 0;
};

}  // namespace ringsip::soft
