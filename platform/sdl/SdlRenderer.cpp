#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/StartupTimes.h"
#include "platform/soft/SoftRaster.h"
#include "platform/soft/SoftRenderer.h"
#include "platform/sdl/TextCache.h"

namespace ringsip::sdl {

using eng::Affine2;
using eng::BlendMode;
using eng::Color;
using eng::DrawCmd;
using eng::Vec2;

namespace {

constexpr float kTwoPi = 2 * eng::kPi;
constexpr float kSectorRim = 2;        // virtual px
constexpr float kMaxMiter = 4;         // longest miter, in half widths
constexpr size_t kFlushVertices = 60000;

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(eng::Clamp01(v) * 255.0f)); }

using eng::Mul;

Vec2 Dir(float a) { return {std::cos(a), std::sin(a)}; }
Vec2 Perp(Vec2 v) { return {-v.y, v.x}; }


// Miter of two unit normals: the offset direction whose projection on both is 1.
Vec2 Miter(Vec2 n1, Vec2 n2) {
  // The result s / (1 + n1.n2) has length sqrt(2 / (1 + n1.n2)). For a right angle with normals
  // (1,0) and (0,1) that is (1,1), length 1.41, which moves both edges by exactly 1.
  Vec2 s = n1 + n2;
  float denom = 1 + n1.Dot(n2);
  // Keeps the division below away from zero. At this threshold the miter would already be longer
  // than kMaxMiter, so both branches meet at the same clamped length.
  if (denom < 1.0f / (kMaxMiter * kMaxMiter)) {
    // Nearly a U-turn: fall back to the clamped bisector.
    float len = s.Length();
    // Exactly opposite normals add up to zero and have no bisector, so the first normal stands in.
    return len > 1e-6f ? s * (kMaxMiter / len) : n1;
  }
  Vec2 m = s / denom;
  float len = m.Length();
  return len > kMaxMiter ? m * (kMaxMiter / len) : m;
}

// Turns x towards y: (1,0) by 90 degrees gives (0,1), which is clockwise on a screen whose y
// points down.
Vec2 Rotate(Vec2 v, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, TextCache* text) : r_(renderer), text_(text) {
  verts_.reserve(kFlushVertices + 4096);
  idx_.reserve((kFlushVertices + 4096) * 3);
  pts_.reserve(1024);
  pts2_.reserve(1024);
  normals_.reserve(1024);

  // SDL's software renderer: draw on the CPU, into the window's own surface where it can, else into
  // a texture uploaded once a frame (made the first time it is needed).
  SDL_RendererInfo info{};
  if (r_ && SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    soft_ = std::make_unique<soft::SoftRenderer>(kVirtualW, kVirtualH, SoftWorkers());
    soft_->CheckFrames(checkSoft_);
  }
  SetTextCache(text);
}

SDL_Texture* SdlRenderer::FrameTexture() {
  if (frame_) return frame_;
  // The window's own 32-bit layout when it has one (alpha is always opaque, so ARGB and XRGB
  // hold the same bytes): the copy to the window is then a plain copy.
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (SDL_Window* win = SDL_RenderGetWindow(r_)) {
    const Uint32 wf = SDL_GetWindowPixelFormat(win);
    if (wf == SDL_PIXELFORMAT_RGB888) format = wf;
  }
  frame_ = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STREAMING, kVirtualW, kVirtualH);
  if (frame_) {
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeLinear);
  }
  return frame_;
}

void SdlRenderer::SetTextCache(TextCache* text) {
  text_ = text;
  if (text_ && soft_) text_->SetKeepCoverage(true);
  if (soft_) soft_->SetTextSource(text_);
}

SdlRenderer::~SdlRenderer() {
  if (soft_) soft_->EndFrame();
  if (direct_ && SDL_MUSTLOCK(direct_)) SDL_UnlockSurface(direct_);
  if (locked_) SDL_UnlockTexture(frame_);
  if (frame_) SDL_DestroyTexture(frame_);
}

void SdlRenderer::SetPicturePainter(PicturePainter painter) {
  if (soft_) soft_->pictures().SetPainter(painter);
  pictures_.SetPainter(std::move(painter));
  prepared_ = 0;
}

void SdlRenderer::ClearPictures() {
  pictures_.Clear();
  if (soft_) soft_->pictures().Clear();
  prepared_ = 0;
}

void SdlRenderer::BeginFrame(Color background, Color bars) {
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(r_, &lw, &lh);
  if (lw != kVirtualW || lh != kVirtualH) SDL_RenderSetLogicalSize(r_, kVirtualW, kVirtualH);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(r_, &sx, &sy);
  outScale_ = std::max(0.05f, std::min(sx, sy));
  feather_ = 1.0f / outScale_;
  if (soft_) {
    // Commands reach the CPU buffer mapped into its pixels, so text is laid out in them as well.
    if (text_) text_->SetOutputScale(1);
    // Bars only show where the letter-boxed view leaves some of the output uncovered.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r_, &ow, &oh);
    const int vw = std::min(ow, static_cast<int>(std::lround(kVirtualW * sx)));
    const int vh = std::min(oh, static_cast<int>(std::lround(kVirtualH * sy)));
    bars_ = bars;
    barsShow_ = vw < ow || vh < oh;
    // When the window's own surface takes our pixels, the frame is drawn into the letter-boxed
    // view of it at the window's size (crisp, and no scaled copy afterwards); otherwise at the
    // virtual size into a texture that SDL scales onto the window. Either way the CPU buffer is
    // the game's area and nothing else: what reaches past its edges never lands on the bars.
    SDL_Window* win = SDL_RenderGetWindow(r_);
    SDL_Surface* surface = win ? SDL_GetWindowSurface(win) : nullptr;
    outputRes_ = surface && surface->w == ow && surface->h == oh && vw > 0 && vh > 0 &&
                 (surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888);
    view_ = outputRes_ ? SDL_Rect{(ow - vw) / 2, (oh - vh) / 2, vw, vh} : SDL_Rect{0, 0, kVirtualW, kVirtualH};
    soft_->Resize(view_.w, view_.h);
    soft_->SetScale(outputRes_ ? outScale_ : 1);
    if (outputRes_) PaintBars(surface);
    StartSoftFrame();
    soft_->Clear(background);
    return;
  }
  if (text_) text_->SetOutputScale(outScale_);
  // The game's area only: a shape reaching past its edges is cut there, never drawn on the bars.
  const SDL_Rect area{0, 0, kVirtualW, kVirtualH};
  SDL_RenderSetClipRect(r_, &area);

  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r_, ToByte(bars.r), ToByte(bars.g), ToByte(bars.b), 255);
  SDL_RenderClear(r_);
  SDL_SetRenderDrawColor(r_, ToByte(background.r), ToByte(background.g), ToByte(background.b), 255);
  SDL_RenderFillRect(r_, nullptr);
  blend_ = BlendMode::Alpha;
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::FillVerticalGradient(Color top, Color bottom) {
  if (soft_) {
    StartSoftFrame();
    soft_->FillVerticalGradient(top, bottom);
    return;
  }
  SetBlend(BlendMode::Alpha);
  int base = PushVertex({0, 0}, top);
  PushVertex({static_cast<float>(kVirtualW), 0}, top);
  PushVertex({static_cast<float>(kVirtualW), static_cast<float>(kVirtualH)}, bottom);
  PushVertex({0, static_cast<float>(kVirtualH)}, bottom);
  for (int i : {0, 1, 2, 0, 2, 3}) idx_.push_back(base + i);
  Flush();
}

// The returned index counts from the start of the current batch, so it is valid only until the
// next Flush. No texture is bound, which is why the texture coordinates stay zero.
int SdlRenderer::PushVertex(Vec2 p, Color c) {
  SDL_Vertex v;
  v.position = {p.x, p.y};
  v.color = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  v.tex_coord = {0, 0};
  verts_.push_back(v);
  return static_cast<int>(verts_.size()) - 1;
}

void SdlRenderer::Flush() {
  if (soft_) {
    Upload();
    return;
  }
  if (!idx_.empty()) {
    SDL_RenderGeometry(r_, nullptr, verts_.data(), static_cast<int>(verts_.size()), idx_.data(),
                       static_cast<int>(idx_.size()));
    ++stats_.flushes;
    stats_.vertices += static_cast<int>(verts_.size());
    stats_.triangles += static_cast<int>(idx_.size() / 3);
  }
  verts_.clear();
  idx_.clear();
}

void SdlRenderer::SetBlend(BlendMode b) {
  if (b == blend_) return;
  // Untextured geometry is drawn with the blend mode in force when it is submitted, so the waiting
  // triangles must go out before the mode changes.
  Flush();
  blend_ = b;
  SDL_SetRenderDrawBlendMode(r_, b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

void SdlRenderer::SetSoftwareWorkers(int workers) {
  if (!soft_) return;
  // Fewer than the raster has threads for: the others only sleep.
  if (workers >= 0 && workers <= soft_->raster().workers()) {
    soft_->raster().SetHelpers(workers);
    return;
  }
  Upload();  // what is drawn so far goes out first
  soft_->SetWorkers(workers);
}

void SdlRenderer::CheckSoftwareFrames(bool on) {
  checkSoft_ = on;
  if (soft_) soft_->CheckFrames(on);
}

int SdlRenderer::softwareWorkers() const { return soft_ ? soft_->raster().helpers() : 0; }

const SoftRaster* SdlRenderer::raster() const { return soft_ ? &soft_->raster() : nullptr; }

int SdlRenderer::SoftWorkers() {
  // A few helpers share the bands of a frame; one core is left to the rest of the program.
  const unsigned cores = std::thread::hardware_concurrency();
  // Two cores give one helper, four or more give three. The test also covers a result of 0, which
  // the standard library returns when the count is unknown and which would wrap round in the
  // subtraction.
  return cores > 1 ? static_cast<int>(std::min(3u, cores - 1)) : 0;
}

int SdlRenderer::ArcSegments(float radiusPx, float spanRad) const {
  // Chord sagitta at most a fifth of an output pixel.
  float r = radiusPx * outScale_;
  // A chord over angle t leaves a gap of r(1 - cos(t/2)); solving for a gap of 0.2 gives this
  // step. At r = 100 the step is about 0.1265 rad, so a full circle gets 50 segments.
  float step = r > 0.25f ? 2.0f * std::acos(std::max(-1.0f, 1.0f - 0.2f / r)) : kTwoPi / 8;
  // Keeps a full circle between 12 and 720 segments, also for radii too small for the formula.
  step = std::clamp(step, kTwoPi / 720, kTwoPi / 12);
  int n = static_cast<int>(std::ceil(spanRad / step));
  return std::clamp(n, 1, 720);
}

void SdlRenderer::Render(const eng::DrawList& list) {
  if (soft_) {
    StartSoftFrame();
    const int texts = soft_->texts();
    soft_->Render(list);
    stats_.texts += soft_->texts() - texts;
    Flush();
    return;
  }
  const eng::Camera* cams[2] = {eng::Camera::Main(), eng::Camera::Interface()};
  const Affine2 maps[2] = {CameraAffine(cams[0], eng::DrawSpace::World),
                           CameraAffine(cams[1], eng::DrawSpace::Interface)};
  const Vec2* points = list.points().data();
  for (const DrawCmd& c : list.cmds()) {
    const char* chars = c.kind == DrawCmd::Kind::Text ? list.text(c).data() - c.first : nullptr;
    DrawCommand(c, maps[c.space == eng::DrawSpace::Interface ? 1 : 0], points, chars, Color::White(), 0);
  }
  Flush();
}

void SdlRenderer::DrawCommand(const DrawCmd& c, const Affine2& m, const Vec2* points, const char* chars, Color tint,
                              int depth) {
  if (c.kind != DrawCmd::Kind::Text) SetBlend(c.blend);
  if (verts_.size() > kFlushVertices) Flush();
  switch (c.kind) {
    case DrawCmd::Kind::Sector: DrawSector(c, m, tint); break;
    case DrawCmd::Kind::Circle: DrawCircle(c, m, tint); break;
    case DrawCmd::Kind::RoundRect: DrawRoundRect(c, m, tint); break;
    case DrawCmd::Kind::Polygon: DrawPolygon(c, m, points, tint); break;
    case DrawCmd::Kind::Polyline: DrawPolyline(c, m, points, tint); break;
    case DrawCmd::Kind::Text: DrawText(c, m, chars, tint); break;
    case DrawCmd::Kind::Picture: DrawPicture(c, m, tint, depth); break;
  }
}

// ---------------- software path ----------------

// Shapes are drawn straight into the frame texture's pixels, which stay locked from the first
// shape of a frame to its upload. SDL's software renderer keeps a texture's pixels while it is
// unlocked, so shapes drawn after an upload land on the same picture.
void SdlRenderer::StartSoftFrame() {
  if (soft_->inFrame()) return;
  // At the window's size the frame is drawn into the window's own surface, which SDL's software
  // renderer shows as it is: no texture and no copy.
  SDL_Window* win = outputRes_ ? SDL_RenderGetWindow(r_) : nullptr;
  SDL_Surface* surface = win ? SDL_GetWindowSurface(win) : nullptr;
  if (surface && surface->w >= view_.x + view_.w && surface->h >= view_.y + view_.h && surface->pixels &&
      (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0)) {
    direct_ = surface;
    auto* row = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(view_.y) * surface->pitch;
    soft_->BeginFrame(reinterpret_cast<uint32_t*>(row) + view_.x, surface->pitch);
    return;
  }
  void* pixels = nullptr;
  int pitch = 0;
  // The texture holds the virtual screen: a buffer of another size is drawn on its own.
  const bool fits = soft_->width() == kVirtualW && soft_->height() == kVirtualH;
  locked_ = fits && FrameTexture() && SDL_LockTexture(frame_, nullptr, &pixels, &pitch) == 0 && pixels;
  // Without a lock the raster's own buffer is drawn and uploaded instead.
  soft_->BeginFrame(locked_ ? static_cast<uint32_t*>(pixels) : nullptr, pitch);
}

void SdlRenderer::Upload() {
  if (!soft_->inFrame()) return;
  SoftRaster* raster = &soft_->raster();
  soft_->EndFrame();
  if (direct_) {
    if (SDL_MUSTLOCK(direct_)) SDL_UnlockSurface(direct_);
    direct_ = nullptr;
    ++stats_.uploads;
    stats_.shapes += raster->stats().shapes;
    stats_.framesChecked += raster->stats().framesChecked;
    stats_.framesOff += raster->stats().framesOff;
    raster->ResetStats();
    return;
  }
  if (locked_) {
    SDL_UnlockTexture(frame_);
    locked_ = false;
  } else if (raster->width() == kVirtualW && raster->height() == kVirtualH && FrameTexture()) {
    SDL_UpdateTexture(frame_, nullptr, raster->pixels(), raster->pitchBytes());
  }
  if (barsShow_) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, ToByte(bars_.r), ToByte(bars_.g), ToByte(bars_.b), 255);
    SDL_RenderClear(r_);
  }
  if (frame_) SDL_RenderCopy(r_, frame_, nullptr, nullptr);
  ++stats_.uploads;
  stats_.shapes += raster->stats().shapes;
  stats_.framesChecked += raster->stats().framesChecked;
  stats_.framesOff += raster->stats().framesOff;
  raster->ResetStats();
}

void SdlRenderer::PaintBars(SDL_Surface* surface) {
  const uint32_t color = SDL_MapRGB(surface->format, ToByte(bars_.r), ToByte(bars_.g), ToByte(bars_.b));
  const PaintedBars now{surface, surface->w, surface->h, view_, color};
  const PaintedBars& was = paintedBars_;
  if (now.surface == was.surface && now.w == was.w && now.h == was.h && SDL_RectEquals(&now.view, &was.view) &&
      now.color == was.color)
    return;
  paintedBars_ = now;
  const SDL_Rect& v = view_;
  const SDL_Rect bars[4] = {{0, 0, now.w, v.y},
                            {0, v.y + v.h, now.w, now.h - v.y - v.h},
                            {0, v.y, v.x, v.h},
                            {v.x + v.w, v.y, now.w - v.x - v.w, v.h}};
  for (const SDL_Rect& b : bars)
    if (b.w > 0 && b.h > 0) SDL_FillRect(surface, &b, color);
}

// ---------------- annulus ----------------

void SdlRenderer::FillAnnulus(Vec2 center, float innerR, float outerR, float startDeg, float spanDeg, Color fill,
                              Color rim, float rimWidth, BlendMode blend) {
  if (soft_) {
    StartSoftFrame();
    soft_->FillAnnulus(center, innerR, outerR, startDeg, spanDeg, fill, rim, rimWidth, blend);
    return;
  }
  SetBlend(blend);
  if (spanDeg < 0) {
    startDeg += spanDeg;
    spanDeg = -spanDeg;
  }
  bool full = spanDeg >= 360.0f - 1e-3f;
  float a0 = startDeg * eng::kDeg2Rad;
  Annulus(center, std::max(0.0f, std::min(innerR, outerR)), std::max(innerR, outerR), a0,
          full ? a0 + kTwoPi : a0 + spanDeg * eng::kDeg2Rad, full, fill, rim, rimWidth, true, true);
}

void SdlRenderer::DrawSector(const DrawCmd& c, const Affine2& m, Color tint) {
  float s = m.UniformScale();
  if (s <= 0) return;
  float rin = std::max(0.0f, std::min(c.a, c.b)) * s, rout = std::max(c.a, c.b) * s;
  if (rout <= 0) return;
  float start = c.c, span = c.d;
  if (span < 0) {
    start += span;
    span = -span;
  }
  if (span <= 0) return;
  bool full = span >= 360.0f - 1e-3f;
  // Screen angle of a space direction: the x axis' screen angle, plus or minus (mirrored).
  bool flip = m.Det() < 0;
  float ax = std::atan2(m.b, m.a);
  float t0 = start * eng::kDeg2Rad, t1 = (start + span) * eng::kDeg2Rad;
  float p0 = flip ? ax - t1 : ax + t0;
  float p1 = flip ? ax - t0 : ax + t1;
  // Exactly one turn, so that the first and last columns of the mesh fall on the same angle.
  if (full) p1 = p0 + kTwoPi;
  // kSectorRim is not multiplied by the map's scale, so the rim keeps its width when the camera
  // zooms.
  Annulus(m.Apply(c.center), rin, rout, p0, p1, full, Mul(c.color, tint), Mul(c.color2, tint), kSectorRim, true,
          true);
}

void SdlRenderer::DrawCircle(const DrawCmd& c, const Affine2& m, Color tint) {
  float s = m.UniformScale();
  float r = c.a * s;
  if (r <= 0) return;
  // This outline does scale with the map, and it cannot be wider than the radius.
  float ow = c.b > 0 ? std::min(c.b * s, r) : 0;
  Annulus(m.Apply(c.center), 0, r, 0, kTwoPi, true, Mul(c.color, tint), Mul(c.color2, tint), ow, false, false);
}

void SdlRenderer::Annulus(Vec2 cs, float rin, float rout, float a0, float a1, bool full, Color fill, Color rim,
                          float rimW, bool rimInner, bool rimCaps) {
  // The shape is a grid: rows are radii, columns are positions along the arc. Each vertex takes
  // its alpha from its row times its column, so edges, caps and the corners between them all fade
  // out smoothly.
  const bool hasRim = rim.a > 0 && rimW > 0;
  if (fill.a <= 0 && !hasRim) return;
  // Half an output pixel: an edge fades from h outside its true position to h inside it.
  const float h = feather_ * 0.5f;

  struct Row {
    float r;
    bool rim;
    float alpha;
  };
  // The inner side adds at most four rows and the outer side four, so ten leave room to spare.
  Row rows[10];
  int nr = 0;
  auto addRow = [&](float r, bool isRim, float alpha) {
    if (nr > 0) r = std::max(r, rows[nr - 1].r);  // keep the bands in order on thin rings
    rows[nr++] = {std::max(0.0f, r), isRim, alpha};
  };
  const float thick = rout - rin;
  const bool innerRim = hasRim && rimInner && rin > 0;
  // At least one output pixel wide, and at most half the ring when both edges have a rim: a ring 3
  // thick with a rim of 2 on each side gets 1.5.
  float rw = hasRim ? std::max(2 * h, std::min(rimW, thick / (innerRim ? 2.0f : 1.0f))) : 0;
  // Where the rim meets the fill the colour turns over one output pixel too, so that seam is as
  // smooth as the outer edges.
  if (rin > 0) {
    if (innerRim) {
      addRow(rin - h, true, 0);
      addRow(rin + h, true, 1);
      addRow(rin + rw - h, true, 1);
      addRow(rin + rw + h, false, 1);
    } else {
      addRow(rin - h, false, 0);
      addRow(rin + h, false, 1);
    }
  } else {
    // A disc starts from an opaque centre, where the whole row falls on one point.
    addRow(0, false, 1);
  }
  if (hasRim) {
    addRow(rout - rw - h, false, 1);
    addRow(rout - rw + h, true, 1);
    addRow(rout - h, true, 1);
    addRow(rout + h, true, 0);
  } else {
    addRow(rout - h, false, 1);
    addRow(rout + h, false, 0);
  }

  struct Col {
    bool cap;
    float base;  // cap: edge angle; interior: fraction along the arc
    float d;     // cap: offset along the edge's normal
    bool rim;
    float alpha;
  };
  const int segs = ArcSegments(rout, a1 - a0);
  // Columns: at most 4 per cap plus the interior ones; kept in pts2_-sized scratch through a
  // small local buffer when short, else computed on the fly.
  float dA = 0, dB = 0;
  Col capStart[4], capEnd[4];
  int ns = 0, ne = 0;
  if (!full) {
    const bool capRim = hasRim && rimCaps;
    // The arc's length is taken near the inner side, but not below half the outer radius. Each
    // cap's rim takes at most a third of it, which leaves fill between the two on a short arc.
    const float arcLen = (a1 - a0) * std::max(rin, rout * 0.5f);
    const float wc = capRim ? std::max(2 * h, std::min(rw, arcLen / 3)) : 0;
    // Offsets grow with the angle, so at the start edge -h lies outside the ring; at the end edge
    // +h does.
    capStart[ns++] = {true, a0, -h, capRim, 0};
    capStart[ns++] = {true, a0, h, capRim, 1};
    if (capRim) {
      capStart[ns++] = {true, a0, wc - h, true, 1};
      capStart[ns++] = {true, a0, wc + h, false, 1};
      capEnd[ne++] = {true, a1, -wc - h, false, 1};
      capEnd[ne++] = {true, a1, -wc + h, true, 1};
    }
    capEnd[ne++] = {true, a1, -h, capRim, 1};
    capEnd[ne++] = {true, a1, h, capRim, 0};
    // How far the caps reach into the ring, which is where the interior columns must begin.
    dA = dB = capRim ? wc + h : h;
  }
  // A full ring repeats its first position to close. An open one leaves out fractions 0 and 1,
  // whose place the caps take; with a single segment the caps join directly.
  const int interior = full ? segs + 1 : segs - 1;
  const int nc = ns + interior + ne;
  auto column = [&](int j) -> Col {
    if (j < ns) return capStart[j];
    if (j >= ns + interior) return capEnd[j - ns - interior];
    int i = j - ns + (full ? 0 : 1);
    return {false, static_cast<float>(i) / static_cast<float>(segs), 0, false, 1};
  };

  const int base = static_cast<int>(verts_.size());
  for (int k = 0; k < nr; ++k) {
    const Row& row = rows[k];
    const float R = row.r;
    // Cap columns run parallel to the edge, so a fixed distance spans a larger angle near the
    // centre: 2.5 pixels is about 14 degrees at radius 10 and 1.4 at radius 100.
    const float aA = full || R <= 0 ? a0 : a0 + std::atan2(dA, R);
    const float aB = full || R <= 0 ? a1 : a1 - std::atan2(dB, R);
    for (int j = 0; j < nc; ++j) {
      Col col = column(j);
      Vec2 p;
      if (col.cap) {
        Vec2 dir = Dir(col.base);
        p = cs + dir * R + Perp(dir) * col.d;
      } else if (R <= 0) {
        p = cs;
      } else {
        p = cs + Dir(eng::Lerp(aA, aB, col.base)) * R;
      }
      // A rim row or a rim column is enough, so the rim runs on round the corners where arc and
      // cap meet.
      Color cc = (col.rim || row.rim) ? rim : fill;
      cc.a *= row.alpha * col.alpha;
      PushVertex(p, cc);
    }
  }
  for (int k = 0; k + 1 < nr; ++k) {
    // Bands squeezed to nothing by addRow on thin rings have no area to draw.
    if (rows[k + 1].r <= rows[k].r) continue;
    for (int j = 0; j + 1 < nc; ++j) {
      Col c0 = column(j), c1 = column(j + 1);
      // When the cap's rim is at its least width, 2h, the neighbouring columns share one offset
      // and the strip between them has no width.
      if (c0.cap && c1.cap && c0.base == c1.base && c0.d == c1.d) continue;  // colour seam
      int v00 = base + k * nc + j, v01 = v00 + 1, v10 = v00 + nc, v11 = v10 + 1;
      // Tested on the stored bytes, so alphas that round to 0 count as transparent too.
      if (verts_[v00].color.a == 0 && verts_[v01].color.a == 0 && verts_[v10].color.a == 0 &&
          verts_[v11].color.a == 0)
        continue;
      idx_.insert(idx_.end(), {v00, v01, v11, v00, v11, v10});
    }
  }
}

// ---------------- contours ----------------

void SdlRenderer::Contour(const Vec2* in, int n, Color fill, Color outline, float outlineW) {
  // Drop repeated points (and a closing point equal to the first).
  pts_.clear();
  // The input must not lie in pts_, which is being refilled here; the callers build theirs in
  // pts2_. A repeated point would make an edge of no length, which has no normal.
  for (int i = 0; i < n; ++i) {
    if (!pts_.empty() && (in[i] - pts_.back()).Length() < 1e-3f) continue;
    pts_.push_back(in[i]);
  }
  while (pts_.size() > 2 && (pts_.back() - pts_.front()).Length() < 1e-3f) pts_.pop_back();
  n = static_cast<int>(pts_.size());
  if (n < 3) return;
  float area = 0;
  for (int i = 0; i < n; ++i) area += pts_[i].Cross(pts_[(i + 1) % n]);
  // Points on one line enclose nothing and have no winding to tell inside from outside.
  if (std::fabs(area) < 1e-6f) return;
  // Lets either winding give outward normals. For the square (0,0), (1,0), (1,1), (0,1) the sum is
  // 2, and the first edge's normal is (0,-1), away from the square.
  const float orient = area > 0 ? 1.0f : -1.0f;

  normals_.clear();
  for (int i = 0; i < n; ++i) {
    Vec2 e = pts_[(i + 1) % n] - pts_[i];
    normals_.push_back(Vec2{e.y, -e.x}.Normalized() * orient);  // outward normal of edge i
  }
  const bool hasOutline = outline.a > 0 && outlineW > 0;
  if (fill.a <= 0 && !hasOutline) return;
  const float h = feather_ * 0.5f;

  struct Row {
    float d;
    bool line;
    float alpha;
  };
  Row rows[4];
  int nr = 0;
  if (hasOutline) {
    // The outline lies inside the contour, from its edge inwards, and is at least one output pixel
    // wide.
    float ow = std::max(outlineW, 2 * h);
    rows[nr++] = {h, true, 0};
    rows[nr++] = {-h, true, 1};
    rows[nr++] = {-ow + h, true, 1};
    rows[nr++] = {-ow - h, false, 1};
  } else {
    rows[nr++] = {h, false, 0};
    rows[nr++] = {-h, false, 1};
  }
  const int base = static_cast<int>(verts_.size());
  for (int k = 0; k < nr; ++k) {
    Color cc = rows[k].line ? outline : fill;
    cc.a *= rows[k].alpha;
    for (int i = 0; i < n; ++i) {
      // Point i lies between edges i - 1 and i; offsetting along their miter keeps each ring
      // parallel to the contour.
      Vec2 m = Miter(normals_[(i + n - 1) % n], normals_[i]);
      PushVertex(pts_[i] + m * rows[k].d, cc);
    }
  }
  for (int k = 0; k + 1 < nr; ++k) {
    if (rows[k + 1].d == rows[k].d) continue;
    for (int i = 0; i < n; ++i) {
      int j = (i + 1) % n;
      int a = base + k * n + i, b = base + k * n + j, c = a + n, d = b + n;
      idx_.insert(idx_.end(), {a, b, d, a, d, c});
    }
  }
  if (fill.a > 0) {
    // The last ring is the innermost and carries the fill colour. A fan from its first point
    // covers a convex contour exactly, which is the shape this fill relies on.
    int inner = base + (nr - 1) * n;
    for (int i = 1; i + 1 < n; ++i) idx_.insert(idx_.end(), {inner, inner + i, inner + i + 1});
  }
}

void SdlRenderer::DrawRoundRect(const DrawCmd& c, const Affine2& m, Color tint) {
  float s = m.UniformScale();
  float w = std::fabs(c.a), hh = std::fabs(c.b);
  if (w <= 0 || hh <= 0 || s <= 0) return;
  float r = std::clamp(c.c, 0.0f, std::min(w, hh) * 0.5f);
  Affine2 place = m * Affine2::TRS(c.center, c.rotation, {1, 1});
  pts2_.clear();
  // The order matches the quarter turns: corner k has its arc from k * 90 to (k + 1) * 90 degrees.
  const Vec2 corners[4] = {{w * 0.5f - r, hh * 0.5f - r},
                           {-w * 0.5f + r, hh * 0.5f - r},
                           {-w * 0.5f + r, -hh * 0.5f + r},
                           {w * 0.5f - r, -hh * 0.5f + r}};
  // A radius under half a virtual pixel gets plain corners, one point each.
  const int segs = r * s >= 0.5f ? ArcSegments(r * s, eng::kPi * 0.5f) : 0;
  for (int k = 0; k < 4; ++k) {
    if (segs == 0) {
      Vec2 sign{k == 0 || k == 3 ? 1.0f : -1.0f, k < 2 ? 1.0f : -1.0f};
      pts2_.push_back(place.Apply({sign.x * w * 0.5f, sign.y * hh * 0.5f}));
      continue;
    }
    for (int i = 0; i <= segs; ++i) {
      float a = (k + static_cast<float>(i) / segs) * eng::kPi * 0.5f;
      // When the radius is half a side, neighbouring arcs share an end point; Contour drops the
      // duplicate.
      pts2_.push_back(place.Apply(corners[k] + Dir(a) * r));
    }
  }
  Contour(pts2_.data(), static_cast<int>(pts2_.size()), Mul(c.color, tint), Mul(c.color2, tint),
          c.d > 0 ? c.d * s : 0);
}

void SdlRenderer::DrawPolygon(const DrawCmd& c, const Affine2& m, const Vec2* points, Color tint) {
  if (c.count < 3 || !points) return;
  pts2_.clear();
  for (uint32_t i = 0; i < c.count; ++i) pts2_.push_back(m.Apply(points[c.first + i]));
  Contour(pts2_.data(), static_cast<int>(pts2_.size()), Mul(c.color, tint), Color::Clear(), 0);
}

// ---------------- polylines ----------------

void SdlRenderer::DrawPolyline(const DrawCmd& c, const Affine2& m, const Vec2* points, Color tint) {
  if (c.count < 2 || !points) return;
  Color col = Mul(c.color, tint);
  if (col.a <= 0) return;
  pts_.clear();
  for (uint32_t i = 0; i < c.count; ++i) {
    Vec2 p = m.Apply(points[c.first + i]);
    // Nearly equal points would give a direction of no length; a line that shrinks to one point
    // draws nothing.
    if (!pts_.empty() && (p - pts_.back()).Length() < 1e-2f) continue;
    pts_.push_back(p);
  }
  const int n = static_cast<int>(pts_.size());
  if (n < 2) return;
  const float h = feather_ * 0.5f;
  float hw = std::fabs(c.width) * m.UniformScale() * 0.5f;
  if (2 * hw < feather_) {  // thinner than a pixel: a pixel-wide line, fainter
    col.a *= 2 * hw / feather_;
    hw = feather_ * 0.5f;
  }
  Color clear = col;
  clear.a = 0;

  // Each column is a cross-section: centre, left offset direction, right offset direction.
  const int base = static_cast<int>(verts_.size());
  int columns = 0;
  auto column = [&](Vec2 p, Vec2 nl, Vec2 nrm, float alpha) {
    Color in = col;
    in.a *= alpha;
    PushVertex(p + nl * (hw + h), clear);
    PushVertex(p + nl * (hw - h), in);
    PushVertex(p - nrm * (hw - h), in);
    PushVertex(p - nrm * (hw + h), clear);
    ++columns;
  };
  Vec2 d0 = (pts_[1] - pts_[0]).Normalized();
  // The end fades over one output pixel centred on the end point, so the line is not extended by a
  // cap.
  column(pts_[0] - d0 * h, Perp(d0), Perp(d0), 0);
  column(pts_[0] + d0 * h, Perp(d0), Perp(d0), 1);
  for (int i = 1; i + 1 < n; ++i) {
    Vec2 din = (pts_[i] - pts_[i - 1]).Normalized(), dout = (pts_[i + 1] - pts_[i]).Normalized();
    Vec2 nin = Perp(din), nout = Perp(dout);
    Vec2 mit = Miter(nin, nout);
    float turn = std::atan2(din.Cross(dout), din.Dot(dout));
    // For slight bends one mitred cross-section serves both segments.
    if (std::fabs(turn) < 20 * eng::kDeg2Rad) {
      column(pts_[i], mit, mit, 1);
      continue;
    }
    // Round join: the outer side sweeps from one segment's normal to the next.
    int k = std::max(2, ArcSegments(hw, std::fabs(turn)));
    for (int j = 0; j <= k; ++j) {
      // The inner side stays on the miter point while the outer normal sweeps round; a 90 degree
      // turn with k = 3 uses 0, 30, 60 and 90 degrees.
      Vec2 nk = Rotate(nin, turn * static_cast<float>(j) / static_cast<float>(k));
      if (turn > 0)
        column(pts_[i], mit, nk, 1);  // turning left: the right side is outside
      else
        column(pts_[i], nk, mit, 1);
    }
  }
  Vec2 dn = (pts_[n - 1] - pts_[n - 2]).Normalized();
  column(pts_[n - 1] - dn * h, Perp(dn), Perp(dn), 1);
  column(pts_[n - 1] + dn * h, Perp(dn), Perp(dn), 0);
  for (int j = 0; j + 1 < columns; ++j) {
    // Three bands join neighbouring columns: the left fade, the solid core and the right fade.
    for (int band = 0; band < 3; ++band) {
      int a = base + j * 4 + band, b = a + 1, cc = a + 4, d = cc + 1;
      idx_.insert(idx_.end(), {a, cc, d, a, d, b});
    }
  }
}

// ---------------- text and pictures ----------------

void SdlRenderer::DrawText(const DrawCmd& c, const Affine2& m, const char* chars, Color tint) {
  if (!text_ || !chars || c.count == 0) return;
  Color col = Mul(c.color, tint);
  if (col.a <= 0) return;
  float size = c.width * m.UniformScale();
  if (size < 1) return;
  // The cache draws by itself, outside the batch, so shapes that come earlier in the list must go
  // out first to stay beneath the text. Text rejected above leaves the batch whole.
  Flush();
  Vec2 baseline = m.ApplyVector(Dir(c.rotation * eng::kDeg2Rad));
  float angle = std::atan2(baseline.y, baseline.x) * eng::kRad2Deg;
  if (text_->Draw(std::string_view(chars + c.first, c.count), size, col, m.Apply(c.center), c.align, angle,
                  c.blend))
    ++stats_.texts;
}

void SdlRenderer::SetPicturesToPrepare(PictureCounter count) {
  toPrepare_ = count;
  prepared_ = 0;
}

bool SdlRenderer::PrepareAhead(double seconds) {
  // The book the frames draw from: the CPU path's own, else the accelerated path's.
  soft::PictureBook& book = soft_ ? soft_->pictures() : pictures_;
  const int count = toPrepare_ ? toPrepare_() : 0;
  if (prepared_ >= count) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    book.For(++prepared_);
  } while (prepared_ < count && std::chrono::steady_clock::now() < until);
  return prepared_ < count;
}

void SdlRenderer::DrawPicture(const DrawCmd& c, const Affine2& m, Color tint, int depth) {
  if (depth >= soft::PictureBook::kMaxDepth || c.width == 0) return;
  const soft::PictureBook::Picture& pic = pictures_.For(c.picture);
  if (pic.cmds.empty()) return;
  const Affine2 place = soft::PictureBook::Place(c, m);
  const Color t = Mul(c.color, tint);
  for (const DrawCmd& sub : pic.cmds)
    DrawCommand(sub, place, pic.points.data(), pic.chars.data(), t, depth + 1);
}

}  // namespace ringsip::sdl
