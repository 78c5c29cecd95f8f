#include "platform/soft/SoftRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/StartupTimes.h"
#include "platform/soft/SoftRaster.h"

namespace ringsip::soft {

using eng::Affine2;
using eng::Color;
using eng::DrawCmd;
using eng::Vec2;

namespace {

constexpr float kTwoPi = 2 * eng::kPi;

Vec2 Dir(float a) { return {std::cos(a), std::sin(a)}; }

}  // namespace

Affine2 CameraAffine(const eng::Camera* camera, eng::DrawSpace space) {
  if (!camera) {
    if (space == eng::DrawSpace::Interface) return {};
    // A world without a camera: origin at the screen's centre, one pixel per unit, y up.
    return {1, 0, 0, -1, kVirtualW * 0.5f, kVirtualH * 0.5f};
  }
  Vec2 o = camera->WorldToScreen({0, 0});
  Vec2 ex = camera->WorldToScreen({1, 0}) - o;
  Vec2 ey = camera->WorldToScreen({0, 1}) - o;
  return {ex.x, ex.y, ey.x, ey.y, o.x, o.y};
}

// ---------------- pictures ----------------

PictureBook::PictureBook() { scratch_.Reserve(64, 256, 64); }

void PictureBook::SetPainter(Painter painter) {
  painter_ = std::move(painter);
  pictures_.clear();
}

const PictureBook::Picture& PictureBook::For(int id) {
  auto it = pictures_.find(id);
  if (it != pictures_.end()) return it->second;
  eng::StartupPart part("pictures");
  Picture pic;
  if (painter_) {
    scratch_.Clear();
    painter_(id, scratch_);
    scratch_.Sort();
    pic.cmds = scratch_.cmds();
    pic.points = scratch_.points();
    for (auto& cmd : pic.cmds) {
      if (cmd.kind != DrawCmd::Kind::Text) continue;
      std::string_view t = scratch_.text(cmd);
      cmd.first = static_cast<uint32_t>(pic.chars.size());
      pic.chars.append(t);
    }
  }
  return pictures_.emplace(id, std::move(pic)).first->second;
}

Affine2 PictureBook::Place(const DrawCmd& c, const Affine2& m) {
  // Upright as seen, whatever way the space's y axis points: the unit box's x follows the
  // picture's turned x axis on screen and its y points down the screen.
  const Vec2 xAxis = m.ApplyVector(Dir(c.rotation * eng::kDeg2Rad));
  const float size = c.width * m.UniformScale();
  return Affine2::TRS(m.Apply(c.center), std::atan2(xAxis.y, xAxis.x) * eng::kRad2Deg, {size, size});
}

// ---------------- the frame ----------------

SoftRenderer::SoftRenderer(int width, int height, int workers)
    : raster_(std::make_unique<SoftRaster>(width, height, std::max(0, workers))) {}

SoftRenderer::~SoftRenderer() {
  if (raster_) raster_->EndFrame();
}

int SoftRenderer::workers() const { return raster_->workers(); }
int SoftRenderer::width() const { return raster_->width(); }
int SoftRenderer::height() const { return raster_->height(); }
bool SoftRenderer::inFrame() const { return raster_->inFrame(); }

void SoftRenderer::Remake(int width, int height, int workers) {
  raster_->EndFrame();
  raster_ = std::make_unique<SoftRaster>(width, height, std::max(0, workers));
  raster_->CheckFrames(check_);
}

void SoftRenderer::Resize(int width, int height) {
  if (width != raster_->width() || height != raster_->height()) Remake(width, height, raster_->workers());
}

void SoftRenderer::SetWorkers(int workers) {
  if (std::max(0, workers) != raster_->workers()) Remake(raster_->width(), raster_->height(), workers);
}

void SoftRenderer::SetScale(float scale) {
  scale_ = scale;
  out_ = Affine2{scale, 0, 0, scale, 0, 0};
}

void SoftRenderer::CheckFrames(bool on) {
  check_ = on;
  raster_->CheckFrames(on);
}

void SoftRenderer::BeginFrame(uint32_t* target, int pitchBytes) {
  if (!raster_->inFrame()) raster_->BeginFrame(target, pitchBytes);
}

void SoftRenderer::EndFrame() { raster_->EndFrame(); }

void SoftRenderer::Clear(Color c) {
  BeginFrame();
  raster_->Clear(c);
}

void SoftRenderer::FillVerticalGradient(Color top, Color bottom) {
  BeginFrame();
  raster_->FillVerticalGradient(top, bottom);
}

void SoftRenderer::Render(const eng::DrawList& list) {
  const eng::Camera* cams[2] = {eng::Camera::Main(), eng::Camera::Interface()};
  const Affine2 maps[2] = {out_ * CameraAffine(cams[0], eng::DrawSpace::World),
                           out_ * CameraAffine(cams[1], eng::DrawSpace::Interface)};
  const Vec2* points = list.points().data();
  for (const DrawCmd& c : list.cmds()) {
    const char* chars = c.kind == DrawCmd::Kind::Text ? list.text(c).data() - c.first : nullptr;
    Command(c, maps[c.space == eng::DrawSpace::Interface ? 1 : 0], points, chars, Color::White(), 0);
  }
}

void SoftRenderer::Command(const DrawCmd& c, const Affine2& m, const Vec2* points, const char* chars, Color tint,
                           int depth) {
  BeginFrame();
  switch (c.kind) {
    case DrawCmd::Kind::Text: Text(c, m, chars, tint); break;
    case DrawCmd::Kind::Picture: {
      if (depth >= PictureBook::kMaxDepth || c.width == 0) break;
      const PictureBook::Picture& pic = pictures_.For(c.picture);
      if (pic.cmds.empty()) break;
      const Affine2 place = PictureBook::Place(c, m);
      const Color t = eng::Mul(c.color, tint);
      for (const DrawCmd& sub : pic.cmds) Command(sub, place, pic.points.data(), pic.chars.data(), t, depth + 1);
      break;
    }
    default: raster_->Draw(c, m, points, tint); break;
  }
}

namespace {
// Text scaled by more than this away from its own size is made at a size of a few steps (see Text).
constexpr float kTextScaleExact = 0.03f;
constexpr float kTextMadeStep = 8;
}  // namespace

void SoftRenderer::Text(const DrawCmd& c, const Affine2& m, const char* chars, Color tint) {
  if (!text_ || !chars || c.count == 0) return;
  const Color col = eng::Mul(c.color, tint);
  if (col.a <= 0) return;
  const float size = c.width * m.UniformScale();
  if (size < 1) return;
  const Vec2 baseline = m.ApplyVector(Dir(c.rotation * eng::kDeg2Rad));
  const float angle = std::atan2(baseline.y, baseline.x) * eng::kRad2Deg;
  const std::string_view text(chars + c.first, c.count);
  // Commands reach the buffer mapped into its pixels, so text is laid out in them as well.
  int px = TextPixels(size, 1);
  const bool straight = std::fabs(angle) < 1e-3f;
  // Text scaled away from its own size (a panel growing in, overshooting or shrinking away) is made
  // at the next multiple of a few pixels and drawn at the size asked for: a few font sizes shared
  // by every label, and lines kept in the cache from one opening to the next, rather than new ones
  // every frame of the tween. The scale of the label itself is the map's without the buffer's.
  const float buffer = out_.UniformScale();
  const float own = buffer > 0 ? m.UniformScale() / buffer : m.UniformScale();
  float lay = 1;  // pixels of the made lines to a pixel of the buffer
  if (std::fabs(own - 1) > kTextScaleExact) {
    px = static_cast<int>(std::ceil(size / kTextMadeStep) * kTextMadeStep);
    lay = static_cast<float>(px) / size;
  }
  TextFace face;
  if (!text_->PickFace(text, px, face)) return;
  const Vec2 anchor = m.Apply(c.center);
  LineCoverage line;
  const bool drew = LayOutLines(
      text, face, lay, anchor, c.align, straight && lay == 1,
      [&](std::string_view part) -> LineCoverage* {
        line = text_->Cover(part, px, face.face);
        return line.empty() ? nullptr : &line;
      },
      [&](const LineCoverage& cov, Vec2 corner, Vec2 box, Vec2 pivot) {
        raster_->Coverage(cov.alpha, cov.w, cov.h, cov.pitch, corner, box, straight ? 0 : angle, corner + pivot, col,
                          c.blend);
        return true;
      });
  if (drew) ++texts_;
}

void SoftRenderer::FillAnnulus(Vec2 center, float innerR, float outerR, float startDeg, float spanDeg, Color fill,
                               Color rim, float rimWidth, eng::BlendMode blend) {
  if (spanDeg < 0) {
    startDeg += spanDeg;
    spanDeg = -spanDeg;
  }
  const bool full = spanDeg >= 360.0f - 1e-3f;
  const float a0 = startDeg * eng::kDeg2Rad;
  BeginFrame();
  const float k = out_.a;
  raster_->Annulus(out_.Apply(center), std::max(0.0f, std::min(innerR, outerR)) * k, std::max(innerR, outerR) * k, a0,
                   full ? a0 + kTwoPi : a0 + spanDeg * eng::kDeg2Rad, full, fill, rim, rimWidth * k, true, true,
                   blend);
}

}  // namespace ringsip::soft
