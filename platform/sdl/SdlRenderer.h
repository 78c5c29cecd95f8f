#pragma once
// Rasterises an eng::DrawList with an SDL_Renderer onto the virtual 720 x 1280 portrait screen.
//
// Every filled shape becomes SDL_RenderGeometry triangles; its edges get a strip of vertices one
// output pixel wide whose alpha fades to 0, which anti-aliases without multisampling. World
// commands go through Camera::Main(), interface commands through Camera::Interface() (virtual
// pixels, y down, when there is none). Lengths (radii, sizes, widths, text sizes) are in the units
// of their space and scale with the camera; the 2 px rim of a sector is in virtual pixels.
//
// The primitives mean what platform/soft/SoftRenderer.h says; text is drawn by the TextCache.
//
// On SDL's software renderer (asked for, or the only one there is) triangles are far too slow, so
// the same commands are drawn on the CPU by soft::SoftRenderer (the browser's renderer too) into a
// 720 x 1280 buffer, uploaded once a
// frame to a streaming texture when the frame is rendered (Render, or Flush) and copied to the
// output letter-boxed. Text is then kept by the text cache as coverage, not textures.
//
// Nothing is drawn outside the virtual screen, whatever the window's shape: the bars beside or
// above and below it keep their colour (the accelerated path clips to it; on the CPU the buffer
// is the view itself, and the bars are painted around it once).
//
// Buffers are kept between frames: a steady frame allocates nothing.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "platform/soft/SoftLanes.h"
#include "platform/soft/SoftRenderer.h"

namespace ringsip::sdl {

class TextCache;
using soft::CameraAffine;
using soft::kVirtualH;
using soft::kVirtualW;
using soft::SoftRaster;

class SdlRenderer {
 public:
  // Paints picture `id` into `out` as shapes in the unit box, y down (their space is ignored;
  // layers order them). Called once per picture id; the shapes are kept.
  using PicturePainter = soft::PictureBook::Painter;

  struct Stats {
    int flushes = 0;   // SDL_RenderGeometry calls
    int vertices = 0;  // vertices sent
    int triangles = 0;
    int texts = 0;     // text commands drawn
    int shapes = 0;    // software path: shapes rasterised on the CPU
    int uploads = 0;   // software path: frames uploaded to the output
    int framesChecked = 0, framesOff = 0;  // software path, CheckSoftwareFrames: checked, not as drawn from scratch
  };

  // Neither pointer is owned; `text` may be null (text is then skipped).
  SdlRenderer(SDL_Renderer* renderer, TextCache* text);
  // The text cache may come after the renderer (start-up makes the renderer while the fonts are
  // still being looked up).
  void SetTextCache(TextCache* text);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Sets the logical size (letter-boxing), clears the whole output to `bars` and the virtual
  // screen to `background`. Call once per frame before anything else is drawn.
  void BeginFrame(eng::Color background, eng::Color bars = eng::Color::Black());
  // Fills the virtual screen with a vertical gradient (top row `top`, bottom row `bottom`).
  void FillVerticalGradient(eng::Color top, eng::Color bottom);
  // Draws the commands in list order (sort the list first for layer order).
  void Render(const eng::DrawList& list);

  void SetPicturePainter(PicturePainter painter);
  // Forgets painted pictures (they are painted again on next use).
  void ClearPictures();
  // Pictures 1..count() are to be painted ahead of their first use (the book may fill later):
  // PrepareAhead paints the next of them for up to `seconds` (at least one) and says whether any
  // is left.
  using PictureCounter = int (*)();
  void SetPicturesToPrepare(PictureCounter count);
  bool PrepareAhead(double seconds);

  // Virtual pixels per output pixel are 1 / outputScale(); updated by BeginFrame.
  float outputScale() const { return outScale_; }
  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  SDL_Renderer* sdl() const { return r_; }
  // True when frames are drawn on the CPU (SDL's software renderer); raster() is then its buffer.
  bool softwarePath() const { return soft_ != nullptr; }
  const SoftRaster* raster() const;
  // Threads that help draw a frame on the CPU besides the calling one (by default up to three,
  // one core left free). No effect on the accelerated path.
  void SetSoftwareWorkers(int workers);
  int softwareWorkers() const;
  // For tests: each frame drawn on the CPU is also drawn from scratch and compared (see the
  // raster's stats, framesChecked and framesOff).
  void CheckSoftwareFrames(bool on);
  // The helpers a frame gets by default: up to three, one core left to the rest of the program.
  static int DefaultSoftwareWorkers() { return SoftWorkers(); }

  // Low-level shapes in virtual-screen pixels (y down); they queue geometry (or draw into the
  // CPU buffer), and Render and Flush send it. Exposed for the app's own backdrop drawing.
  void FillAnnulus(eng::Vec2 center, float innerR, float outerR, float startDeg, float spanDeg, eng::Color fill,
                   eng::Color rim, float rimWidth, eng::BlendMode blend = eng::BlendMode::Alpha);
  void Flush();

 private:

  void SetBlend(eng::BlendMode b);
  void DrawCommand(const eng::DrawCmd& c, const eng::Affine2& m, const eng::Vec2* points, const char* chars,
                   eng::Color tint, int depth);
  void DrawSector(const eng::DrawCmd& c, const eng::Affine2& m, eng::Color tint);
  void DrawCircle(const eng::DrawCmd& c, const eng::Affine2& m, eng::Color tint);
  void DrawRoundRect(const eng::DrawCmd& c, const eng::Affine2& m, eng::Color tint);
  void DrawPolygon(const eng::DrawCmd& c, const eng::Affine2& m, const eng::Vec2* points, eng::Color tint);
  void DrawPolyline(const eng::DrawCmd& c, const eng::Affine2& m, const eng::Vec2* points, eng::Color tint);
  void DrawText(const eng::DrawCmd& c, const eng::Affine2& m, const char* chars, eng::Color tint);
  void DrawPicture(const eng::DrawCmd& c, const eng::Affine2& m, eng::Color tint, int depth);

  // Annulus in screen space with the rim on chosen edges; angles in radians, ascending.
  void Annulus(eng::Vec2 cs, float rin, float rout, float a0, float a1, bool full, eng::Color fill, eng::Color rim,
               float rimW, bool rimInner, bool rimCaps);
  // Filled closed contour (screen space) with an optional outline band inside it.
  void Contour(const eng::Vec2* pts, int n, eng::Color fill, eng::Color outline, float outlineW);

  int ArcSegments(float radiusPx, float spanRad) const;
  void StartSoftFrame();
  void Upload();
  SDL_Texture* FrameTexture();
  static int SoftWorkers();
  int PushVertex(eng::Vec2 p, eng::Color c);

  SDL_Renderer* r_;
  TextCache* text_;
  float outScale_ = 1;
  float feather_ = 1;  // virtual pixels covered by one output pixel
  eng::BlendMode blend_ = eng::BlendMode::Alpha;
  Stats stats_;

  std::vector<SDL_Vertex> verts_;
  std::vector<int> idx_;
  std::vector<eng::Vec2> pts_, pts2_, normals_;
  // Software path.
  std::unique_ptr<soft::SoftRenderer> soft_;
  bool checkSoft_ = false;  // CheckSoftwareFrames
  SDL_Texture* frame_ = nullptr;
  eng::Color bars_ = eng::Color::Black();
  bool barsShow_ = true;
  bool locked_ = false;
  SDL_Surface* direct_ = nullptr;  // the window's surface while a frame is drawn straight into it
  bool outputRes_ = false;         // the CPU buffer is the letter-boxed view in the window's surface
  SDL_Rect view_{0, 0, kVirtualW, kVirtualH};  // the letter-boxed virtual screen in the window's surface
  // The bars last painted into the window's surface (painted again when any of these changes).
  struct PaintedBars {
    SDL_Surface* surface = nullptr;
    int w = 0, h = 0;
    SDL_Rect view{};
    uint32_t color = 0;
  } paintedBars_;
  // Paints the window's surface outside the view in the bar colour, when it is not so already.
  void PaintBars(SDL_Surface* surface);
  soft::PictureBook pictures_;  // the accelerated path's (the CPU path keeps its own)
  PictureCounter toPrepare_ = nullptr;  // pictures 1..toPrepare_() are painted ahead
  int prepared_ = 0;                     // the last picture painted ahead
};

}  // namespace ringsip::sdl
