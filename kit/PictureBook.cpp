/*
 * Keeps a process-wide list of named painter functions and turns a draw request into one painter
 * call. The handle given out at registration is the entry's index in that list, so drawing needs
 * no search by name. The world and interface variants differ in the placement and space they
 * choose, and both end in DrawPicture, which builds a pen for the call and runs the painter with
 * the stored parameter.
 */
#include "kit/PictureBook.h"

#include <map>
#include <vector>

namespace kit {
namespace {

struct Page {
  std::string name;
  PicturePainter paint = nullptr;
  int param = 0;
};

// byName holds each name's index in pages. Entries are only appended or cleared together, so an
// index stays right until ClearPictures.
struct Book {
  std::vector<Page> pages;
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, int, std::less<>> byName;
};

Book& TheBook() {
  static Book book;
  return book;
}

}  // namespace

int RegisterPicture(std::string_view name, PicturePainter paint, int param) {
  Book& b = TheBook();
  if (auto it = b.byName.find(name); it != b.byName.end()) {
    Page& p = b.pages[static_cast<size_t>(it->second)];
    p.paint = paint;
    p.param = param;
    return it->second;
  }
  const int handle = static_cast<int>(b.pages.size());
  b.pages.push_back({std::string(name), paint, param});
  b.byName.emplace(std::string(name), handle);
  return handle;
}

int FindPicture(std::string_view name) {
  const Book& b = TheBook();
  auto it = b.byName.find(name);
  return it == b.byName.end() ? -1 : it->second;
}

// The reference points into the vector: a later registration may move it and a clear ends it, so
// copy the name to keep it.
const std::string& PictureName(int picture) {
  static const std::string none;
  const Book& b = TheBook();
  return picture >= 0 && picture < static_cast<int>(b.pages.size()) ? b.pages[static_cast<size_t>(picture)].name
                                                                     : none;
}

int PictureCount() { return static_cast<int>(TheBook().pages.size()); }

void ClearPictures() {
  Book& b = TheBook();
  b.pages.clear();
  b.byName.clear();
}

void DrawPicture(eng::DrawList& out, int picture, eng::DrawSpace space, int layer, const eng::Affine2& place,
                 eng::Color tint) {
  const Book& b = TheBook();
  if (picture < 0 || picture >= static_cast<int>(b.pages.size()) || tint.a <= 0) return;
  const Page& p = b.pages[static_cast<size_t>(picture)];
  if (!p.paint) return;
  PicturePen pen(out, place, space, layer, tint);
  p.paint(pen, p.param);
}

eng::Affine2 WorldPicturePlace(eng::Vec2 center, eng::Vec2 size, float rotationDeg) {
  // The picture's y runs down; the world's up.
  return eng::Affine2::TRS(center, rotationDeg, {size.x, -size.y});
}

void DrawWorldPicture(eng::DrawList& out, int picture, int layer, eng::Vec2 center, float size, eng::Color tint,
                      float rotationDeg) {
  DrawPicture(out, picture, eng::DrawSpace::World, layer, WorldPicturePlace(center, {size, size}, rotationDeg), tint);
}

void DrawInterfacePicture(eng::DrawList& out, int picture, int layer, eng::Vec2 center, float size, eng::Color tint,
                          float rotationDeg) {
  DrawPicture(out, picture, eng::DrawSpace::Interface, layer, eng::Affine2::TRS(center, rotationDeg, {size, size}),
              tint);
}

}  // namespace kit
