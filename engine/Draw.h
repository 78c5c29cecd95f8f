#pragma once
// What the scene shows, as a flat list of primitives in world (or interface) coordinates.
// Renderer components emit into a DrawList each frame; a platform back end rasterises the list
// (SDL on the desktop) or ignores it (headless). The list keeps its storage between frames, so a
// steady frame allocates nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

// A shared colour (and texture offset) that several renderers may use, like the "_Color" property
// of a material: changing it changes every renderer that uses it.
struct Material {
  Color color = Color::White();
  Vec2 mainTextureOffset{};
  std::string name;
  void SetColor(Color c) { color = c; }
};
using MaterialRef = std::shared_ptr<Material>;
inline MaterialRef MakeMaterial(Color c, std::string name = {}) {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->name = std::move(name);
  return m;
}

// Which camera draws a renderer.
enum class DrawSpace : uint8_t { World = 0, Interface = 1 };

enum class BlendMode : uint8_t { Alpha = 0, Additive = 1 };

struct DrawCmd {
  enum class Kind : uint8_t { Sector, Polyline, Circle, RoundRect, Polygon, Text, Picture };
  Kind kind;
  DrawSpace space = DrawSpace::World;
  BlendMode blend = BlendMode::Alpha;
  int layer = 0;       // lower layers first; within a layer, emission order
  Color color;
  Color color2;        // rim / outline / second gradient colour (alpha 0 for none)
  Vec2 center;         // Sector, Circle, Text anchor, Picture centre; RoundRect centre
  float a = 0, b = 0;  // Sector: inner, outer radius; Circle: radius, outline width; RoundRect: width, height
  float c = 0, d = 0;  // Sector: start angle, span (degrees, counter-clockwise); RoundRect: corner radius, outline width
  float rotation = 0;  // degrees (RoundRect, Picture, Text)
  float width = 0;     // Polyline width; Text size in px; Picture size
  uint32_t first = 0;  // Polyline / Polygon: first point in points(); Text: first char in text()
  uint32_t count = 0;  // number of points or chars
  int picture = 0;     // Picture: id of a picture drawn in code (the front end knows them)
  int align = 0;       // Text: -1 left, 0 centre, 1 right
};

class DrawList {
 public:
  // Reserves room for a typical frame so that the first frames do not grow the storage.
  DrawList();
  void Reserve(size_t cmds, size_t points, size_t chars);
  // Empties the list and keeps its storage.
  void Clear();
  void Sector(DrawSpace s, int layer, Vec2 center, float innerR, float outerR, float startDeg, float spanDeg,
              Color fill, Color rim = Color::Clear());
  void Circle(DrawSpace s, int layer, Vec2 center, float radius, Color fill, Color outline = Color::Clear(),
              float outlineWidth = 0, BlendMode blend = BlendMode::Alpha);
  void RoundRect(DrawSpace s, int layer, Vec2 center, Vec2 size, float cornerRadius, Color fill,
                 Color outline = Color::Clear(), float outlineWidth = 0, float rotation = 0);
  void Polyline(DrawSpace s, int layer, const Vec2* pts, uint32_t n, float width, Color color);
  void Polygon(DrawSpace s, int layer, const Vec2* pts, uint32_t n, Color fill);
  void Text(DrawSpace s, int layer, Vec2 anchor, std::string_view text, float sizePx, Color color, int align = 0);
  void Picture(DrawSpace s, int layer, Vec2 center, int picture, float size, Color tint, float rotation = 0);

  const std::vector<DrawCmd>& cmds() const { return cmds_; }
  const std::vector<Vec2>& points() const { return points_; }
  std::string_view text(const DrawCmd& c) const { return {chars_.data() + c.first, c.count}; }
  // Sorts by (space, layer), keeping emission order within a layer.
  void Sort();

 private:
  std::vector<DrawCmd> cmds_;
  std::vector<Vec2> points_;
  std::vector<char> chars_;
  std::vector<DrawCmd> scratch_;
};

// Base of everything that draws. `visible` hides without switching the object off.
class Renderer : public Component {
 public:
  bool visible = true;
  int layer = 0;
  DrawSpace space = DrawSpace::World;
  virtual void Emit(DrawList& out) const = 0;
};

// Clears `out`, then walks the scene's renderers in scene order (objects in creation order, each
// object's components in order) and lets every active, enabled and visible one emit; finally sorts.
void CollectDrawList(const Scene& scene, DrawList& out);

// An orthographic camera: maps world (or interface) coordinates to a virtual screen of
// `screenW` x `screenH` pixels with y pointing down. `center` is the world point at the screen's
// centre; `pixelsPerUnit` the zoom.
class Camera : public Component {
 public:
  DrawSpace space = DrawSpace::World;
  Vec2 center{};
  float pixelsPerUnit = 1;
  float screenW = 720, screenH = 1280;
  Vec2 shake{};  // pixels; the view's shake when the device cannot vibrate
  // The interface lays out in virtual pixels with y pointing down: an interface camera with
  // yDown, centre (360, 640) and 1 pixel per unit maps it one to one.
  bool yDown = false;
  Vec2 WorldToScreen(Vec2 w) const;
  Vec2 ScreenToWorld(Vec2 s) const;
  // Normalised viewport coordinates (0..1, y up), as used to carry a point between cameras.
  Vec2 WorldToViewport(Vec2 w) const;
  Vec2 ViewportToWorld(Vec2 v) const;
  // The first active and enabled camera of that space in Scene::Current(), or null.
  static Camera* Main();       // the active world camera
  static Camera* Interface();  // the active interface camera
  static Camera* Find(const Scene& scene, DrawSpace space);
};

}  // namespace eng
