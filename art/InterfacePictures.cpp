#include "art/InterfacePictures.h"

#include <algorithm>
#include <cmath>

namespace ringsip::interfacepictures {

using eng::Color;
using eng::Vec2;

namespace {

constexpr float kPi = 3.14159265f;
constexpr Color kWhite = Color::White();
constexpr Color kDanger = Color::Hex(0xFF3B5C);

// A star as one fan round its centre `at`: `tips` tips at `outer`, the notches between them at
// `inner`, the first tip straight up.
void FanStar(kit::PicturePen& p, int tips, float outer, float inner, Vec2 at) {
  constexpr int kMostTips = 8;
  Vec2 local[2 * kMostTips + 2];
  const int n = 2 * std::min(tips, kMostTips);
  local[0] = at;
  for (int i = 0; i < n; ++i) {
    const float a = static_cast<float>(i) * (360.0f / static_cast<float>(n)) * eng::kDeg2Rad - kPi / 2;
    const float r = (i % 2 == 0) ? outer : inner;
    local[i + 1] = {at.x + std::cos(a) * r, at.y + std::sin(a) * r};
  }
  local[n + 1] = local[1];
  p.Poly(local, n + 2, kWhite);
}

}  // namespace

void PaintPlay(kit::PicturePen& p, int) {
  // A triangle with rounded corners, as one convex outline: round each corner along a small
  // circle, from the normal of the side before it to the normal of the side after it.
  constexpr float r = 0.08f;
  constexpr int kArc = 6;
  const Vec2 corner[3] = {{-0.2f, -0.3f}, {0.32f, 0.0f}, {-0.2f, 0.3f}};
  Vec2 local[3 * kArc];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const Vec2 prev = corner[(i + 2) % 3], at = corner[i], next = corner[(i + 1) % 3];
    const Vec2 dIn = (at - prev).Normalized(), dOut = (next - at).Normalized();
    const float a0 = std::atan2(-dIn.x, dIn.y), a1 = std::atan2(-dOut.x, dOut.y);
    float span = a1 - a0;
    while (span > kPi) span -= 2 * kPi;
    while (span < -kPi) span += 2 * kPi;
    for (int k = 0; k < kArc; ++k) {
      const float a = a0 + span * static_cast<float>(k) / static_cast<float>(kArc - 1);
      local[n++] = at + Vec2{std::cos(a), std::sin(a)} * r;
    }
  }
  p.Poly(local, n, kWhite);
}

void PaintRetry(kit::PicturePen& p, int) {
  const float start = -60, span = 290;
  p.Ring({0, 0}, 0.25f, 0.4f, start, span, kWhite);
  // The arrow head at the end of the arc, pointing along it.
  const float end = (start + span) * eng::kDeg2Rad;
  const Vec2 dir{std::cos(end), std::sin(end)};
  const Vec2 along{-dir.y, dir.x};
  const Vec2 mid = dir * 0.325f;
  p.Poly({mid + dir * 0.19f, mid - dir * 0.19f, mid + along * 0.2f}, kWhite);
}

void PaintHome(kit::PicturePen& p, int) {
  const Vec2 roof[3] = {{0, -0.42f}, {0.44f, -0.02f}, {-0.44f, -0.02f}};
  p.Poly(roof, 3, kWhite);
  p.Line({roof[0], roof[1], roof[2], roof[0]}, 0.08f, kWhite);
  p.Rect({0, 0.17f}, {0.6f, 0.42f}, 0.06f, kWhite);
  p.Rect({0, 0.25f}, {0.16f, 0.26f}, 0.04f, Color(0.55f, 0.55f, 0.55f, 1));  // the door, darker
}

void PaintBrokenRing(kit::PicturePen& p, int) {
  // The ring with a bite out of it near the top, and the dark arc that took it.
  p.Ring({0, 0}, 0.3f, 0.46f, 300, 300, kDanger, Color(1, 1, 1, 0.45f));
  p.Ring({0, 0}, 0.27f, 0.49f, 245, 50, Color::Hex(0x20202A), kDanger);
  // Small cracks flying off the bite.
  const Vec2 crack[3][2] = {{{-0.06f, -0.62f}, {-0.02f, -0.52f}}, {{0.12f, -0.6f}, {0.08f, -0.52f}},
                            {{0.22f, -0.55f}, {0.15f, -0.47f}}};
  for (const auto& seg : crack) p.Line(seg, 2, 0.045f, Color::Hex(0xFF8FA3));
}

void PaintSparkle(kit::PicturePen& p, int) { FanStar(p, 4, 0.5f, 0.14f, {0, 0}); }

void PaintStarSlot(kit::PicturePen& p, int) { FanStar(p, 5, 0.5f, 0.22f, {0, 0.06f}); }

void PaintGear(kit::PicturePen& p, int) {
  // A thick ring with eight teeth.
  for (int i = 0; i < 8; ++i) {
    const float deg = static_cast<float>(i) * 45.0f;
    const float a = deg * eng::kDeg2Rad;
    p.Rect({std::cos(a) * 0.36f, std::sin(a) * 0.36f}, {0.2f, 0.18f}, 0.04f, kWhite, Color::Clear(), 0, deg);
  }
  p.Ring({0, 0}, 0.13f, 0.38f, 0, 360, kWhite);
}

void PaintTrophy(kit::PicturePen& p, int) {
  p.Poly({{-0.3f, -0.4f}, {0.3f, -0.4f}, {0.26f, -0.08f}, {0.1f, 0.1f}, {-0.1f, 0.1f}, {-0.26f, -0.08f}}, kWhite);
  p.Ring({-0.3f, -0.24f}, 0.1f, 0.17f, 90, 180, kWhite);
  p.Ring({0.3f, -0.24f}, 0.1f, 0.17f, 270, 180, kWhite);
  p.Rect({0, 0.2f}, {0.1f, 0.22f}, 0, kWhite);
  p.Rect({0, 0.36f}, {0.44f, 0.12f}, 0.04f, kWhite);
}

void PaintPodium(kit::PicturePen& p, int) {
  p.Rect({-0.28f, 0.2f}, {0.26f, 0.36f}, 0.04f, kWhite);
  p.Rect({0, 0.08f}, {0.26f, 0.6f}, 0.04f, kWhite);
  p.Rect({0.28f, 0.27f}, {0.26f, 0.22f}, 0.04f, kWhite);
  p.Circle({0, -0.36f}, 0.1f, kWhite);
}

void PaintStore(kit::PicturePen& p, int) {
  p.Ring({-0.12f, -0.14f}, 0.08f, 0.14f, 180, 180, kWhite);
  p.Ring({0.12f, -0.14f}, 0.08f, 0.14f, 180, 180, kWhite);
  p.Poly({{-0.4f, -0.16f}, {0.4f, -0.16f}, {0.34f, 0.42f}, {-0.34f, 0.42f}}, kWhite);
}

void PaintAlbum(kit::PicturePen& p, int) {
  p.Rect({-0.22f, 0}, {0.4f, 0.7f}, 0.06f, kWhite);
  p.Rect({0.22f, 0}, {0.4f, 0.7f}, 0.06f, Color(1, 1, 1, 0.55f));
  FanStar(p, 5, 0.15f, 0.065f, {0.22f, 0});
}

void PaintCheck(kit::PicturePen& p, int) {
  // The disc takes the tint (the glow of today's mark runs over it); the tick stays white.
  p.SetTintMode(kit::PicturePen::TintMode::FillRegion);
  p.Circle({0, 0}, 0.5f, kit::PicturePen::kFill);
  p.Line({{-0.24f, 0.02f}, {-0.06f, 0.2f}, {0.26f, -0.18f}}, 0.13f, kWhite);
}

void PaintFlag(kit::PicturePen& p, int) {
  // The pole, its knob, and a pennant with a notched tail waving to the right.
  p.Rect({-0.3f, 0.04f}, {0.09f, 0.86f}, 0.04f, kWhite);
  p.Circle({-0.3f, -0.4f}, 0.075f, kWhite);
  p.Poly({{-0.26f, -0.34f}, {0.1f, -0.4f}, {0.42f, -0.3f}, {0.26f, -0.12f}, {0.42f, 0.06f}, {0.1f, 0.0f}, {-0.26f, 0.04f}},
         kWhite);
}

void PaintLineSpeed(kit::PicturePen& p, int) {
  // The avatar as a dot, the straw out of it, and the arrow head it grows towards.
  p.Circle({0, 0.3f}, 0.16f, kWhite);
  p.Rect({0, -0.02f}, {0.12f, 0.52f}, 0.05f, kWhite);
  p.Poly({{0, -0.47f}, {0.22f, -0.18f}, {-0.22f, -0.18f}}, kWhite);
}

void PaintDrawInSpeed(kit::PicturePen& p, int) {
  // A faint ring and the arc that sweeps round it, ending in an arrow head.
  p.Ring({0, 0}, 0.33f, 0.44f, 0, 360, Color(1, 1, 1, 0.4f));
  const float start = -90, span = 250;
  p.Ring({0, 0}, 0.3f, 0.47f, start, span, kWhite);
  const float end = (start + span) * eng::kDeg2Rad;
  const Vec2 dir{std::cos(end), std::sin(end)};
  const Vec2 along{-dir.y, dir.x};
  const Vec2 mid = dir * 0.385f;
  p.Poly({mid + dir * 0.19f, mid - dir * 0.19f, mid + along * 0.2f}, kWhite);
  p.Circle({0, 0}, 0.1f, kWhite);
}

void PaintHourglass(kit::PicturePen& p, int) {
  p.Rect({0, -0.42f}, {0.62f, 0.1f}, 0.04f, kWhite);
  p.Rect({0, 0.42f}, {0.62f, 0.1f}, 0.04f, kWhite);
  p.Poly({{-0.24f, -0.36f}, {0.24f, -0.36f}, {0.05f, 0}, {-0.05f, 0}}, kWhite);
  p.Poly({{-0.05f, 0}, {0.05f, 0}, {0.24f, 0.36f}, {-0.24f, 0.36f}}, Color(1, 1, 1, 0.55f));
}

}  // namespace ringsip::interfacepictures
