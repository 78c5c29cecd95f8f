/*
 * Records drawing calls as flat commands, orders them for the back end and maps points between
 * world, screen and viewport. CollectDrawList empties the list, lets the scene's renderers append
 * to it and sorts once at the end. Polylines, polygons and text keep their points or characters in
 * shared side arrays, which a command refers to by first index and count. Sorting therefore moves
 * only the commands, and their ranges stay valid until the next Clear.
 */
#include "engine/Draw.h"

#include <algorithm>
#include <cstring>

namespace eng {

// ---------------- DrawList ----------------

DrawList::DrawList() { Reserve(1024, 4096, 4096); }

void DrawList::Reserve(size_t cmds, size_t points, size_t chars) {
  cmds_.reserve(cmds);
  scratch_.reserve(cmds);
  points_.reserve(points);
  chars_.reserve(chars);
}

// scratch_ needs no clearing: Sort resizes it and writes each slot before reading it.
void DrawList::Clear() {
  cmds_.clear();
  points_.clear();
  chars_.clear();
}

void DrawList::Sector(DrawSpace s, int layer, Vec2 center, float innerR, float outerR, float startDeg, float spanDeg,
                      Color fill, Color rim) {
  DrawCmd c{};
  c.kind = DrawCmd::Kind::Sector;
  c.space = s;
  c.layer = layer;
  c.color = fill;
  c.color2 = rim;
  c.center = center;
  c.a = innerR;
  c.b = outerR;
  c.c = startDeg;
  c.d = spanDeg;
  cmds_.push_back(c);
}

void DrawList::Circle(DrawSpace s, int layer, Vec2 center, float radius, Color fill, Color outline, float outlineWidth,
                      BlendMode blend) {
  DrawCmd c{};
  c.kind = DrawCmd::Kind::Circle;
  c.space = s;
  c.blend = blend;
  c.layer = layer;
  c.color = fill;
  c.color2 = outline;
  c.center = center;
  c.a = radius;
  c.b = outlineWidth;
  cmds_.push_back(c);
}

void DrawList::RoundRect(DrawSpace s, int layer, Vec2 center, Vec2 size, float cornerRadius, Color fill, Color outline,
                         float outlineWidth, float rotation) {
  DrawCmd c{};
  c.kind = DrawCmd::Kind::RoundRect;
  c.space = s;
  c.layer = layer;
  c.color = fill;
  c.color2 = outline;
  c.center = center;
  c.a = size.x;
  c.b = size.y;
  c.c = cornerRadius;
  c.d = outlineWidth;
  c.rotation = rotation;
  cmds_.push_back(c);
}

void DrawList::Polyline(DrawSpace s, int layer, const Vec2* pts, uint32_t n, float width, Color color) {
  if (!pts || n == 0) return;
  DrawCmd c{};
  c.kind = DrawCmd::Kind::Polyline;
  c.space = s;
  c.layer = layer;
  c.color = color;
  c.color2 = Color::Clear();
  c.width = width;
  // The range begins where the shared array ends now, so this must be read before the insert: with
  // 10 points stored, a 3-point line gets first 10 and count 3.
  c.first = static_cast<uint32_t>(points_.size());
  c.count = n;
  points_.insert(points_.end(), pts, pts + n);
  cmds_.push_back(c);
}

void DrawList::Polygon(DrawSpace s, int layer, const Vec2* pts, uint32_t n, Color fill) {
  if (!pts || n == 0) return;
  DrawCmd c{};
  c.kind = DrawCmd::Kind::Polygon;
  c.space = s;
  c.layer = layer;
  c.color = fill;
  c.color2 = Color::Clear();
  c.first = static_cast<uint32_t>(points_.size());
  c.count = n;
  points_.insert(points_.end(), pts, pts + n);
  cmds_.push_back(c);
}

void DrawList::Text(DrawSpace s, int layer, Vec2 anchor, std::string_view text, float sizePx, Color color, int align) {
  DrawCmd c{};
  c.kind = DrawCmd::Kind::Text;
  c.space = s;
  c.layer = layer;
  c.color = color;
  c.color2 = Color::Clear();
  c.center = anchor;
  c.width = sizePx;
  c.align = align;
  // The characters are copied below, so the caller's text need not outlive the call. Empty text
  // still adds a command, with count 0.
  c.first = static_cast<uint32_t>(chars_.size());
  c.count = static_cast<uint32_t>(text.size());
  chars_.insert(chars_.end(), text.begin(), text.end());
  cmds_.push_back(c);
}

void DrawList::Picture(DrawSpace s, int layer, Vec2 center, int picture, float size, Color tint, float rotation) {
  DrawCmd c{};
  c.kind = DrawCmd::Kind::Picture;
  c.space = s;
  c.layer = layer;
  c.color = tint;
  c.color2 = Color::Clear();
  c.center = center;
  c.picture = picture;
  c.width = size;
  c.rotation = rotation;
  cmds_.push_back(c);
}

namespace {
// Strict order: two commands of equal space and layer are not before each other either way, and
// the stability of Sort rests on that.
inline bool Before(const DrawCmd& x, const DrawCmd& y) {
  if (x.space != y.space) return x.space < y.space;
  return x.layer < y.layer;
}
}  // namespace

// A bottom-up merge sort through the kept scratch buffer: stable, and unlike std::stable_sort it
// never asks for a temporary buffer of its own.
void DrawList::Sort() {
  const size_t n = cmds_.size();
  bool sorted = true;
  for (size_t i = 1; i < n && sorted; ++i) sorted = !Before(cmds_[i], cmds_[i - 1]);
  if (sorted) return;
  scratch_.resize(n);
  DrawCmd* src = cmds_.data();
  DrawCmd* dst = scratch_.data();
  // Each pass merges neighbouring runs of `width` commands into the other buffer. With n = 5 the
  // widths are 1, 2 and 4; in the last pass the runs are [0, 4) and [4, 5), the min calls cutting
  // the second one short. The right run's command goes first only when it is strictly before the
  // left one, so ties keep emission order.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) dst[k++] = Before(src[j], src[i]) ? src[j++] : src[i++];
      while (i < mid) dst[k++] = src[i++];
      while (j < hi) dst[k++] = src[j++];
    }
    std::swap(src, dst);
  }
  // After an odd number of passes the result lies in scratch_ and must be copied back; after an
  // even number it is already in cmds_. memcpy is valid here only while DrawCmd is trivially
  // copyable.
  if (src != cmds_.data()) std::memcpy(cmds_.data(), src, n * sizeof(DrawCmd));
}

// ---------------- collection ----------------

void CollectDrawList(const Scene& scene, DrawList& out) {
  out.Clear();
  const auto& objects = scene.objects();
  for (size_t i = 0; i < objects.size(); ++i) {
    const GameObject* o = objects[i].get();
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    const auto& comps = o->components();
    for (size_t k = 0; k < comps.size(); ++k) {
      // Components that are not renderers give null here and are passed over.
      const auto* r = dynamic_cast<const Renderer*>(comps[k].get());
      if (r && r->enabled() && r->visible) r->Emit(out);
    }
  }
  out.Sort();
}

// ---------------- Camera ----------------

Vec2 Camera::WorldToScreen(Vec2 w) const {
  // Screen y points down, so a y-up world is flipped. With the default camera, 720 x 1280 at 1
  // pixel per unit around (0, 0), world (10, 20) lands at (370, 620).
  const float ySign = yDown ? 1.0f : -1.0f;
  return {screenW * 0.5f + (w.x - center.x) * pixelsPerUnit + shake.x,
          screenH * 0.5f + ySign * (w.y - center.y) * pixelsPerUnit + shake.y};
}

Vec2 Camera::ScreenToWorld(Vec2 s) const {
  // A zoom of 0 puts every world point on one pixel and has no inverse, so the centre is the
  // answer.
  if (pixelsPerUnit == 0) return center;
  const float ySign = yDown ? 1.0f : -1.0f;
  return {center.x + (s.x - shake.x - screenW * 0.5f) / pixelsPerUnit,
          center.y + ySign * (s.y - shake.y - screenH * 0.5f) / pixelsPerUnit};
}

Vec2 Camera::WorldToViewport(Vec2 w) const {
  Vec2 s = WorldToScreen(w);
  // Viewport y points up, hence the subtraction: screen y 320 of 1280 gives 0.75. A screen side of
  // 0 gives 0 on that axis instead of a division by zero.
  return {screenW != 0 ? s.x / screenW : 0, screenH != 0 ? 1 - s.y / screenH : 0};
}

Vec2 Camera::ViewportToWorld(Vec2 v) const { return ScreenToWorld({v.x * screenW, (1 - v.y) * screenH}); }

// With several matching cameras the first in object order, then component order, wins.
Camera* Camera::Find(const Scene& scene, DrawSpace space) {
  for (const auto& o : scene.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled() && cam->space == space) return cam;
  }
  return nullptr;
}

Camera* Camera::Main() {
  Scene* s = Scene::Current();
  return s ? Find(*s, DrawSpace::World) : nullptr;
}

Camera* Camera::Interface() {
  Scene* s = Scene::Current();
  return s ? Find(*s, DrawSpace::Interface) : nullptr;
}

}  // namespace eng
