#pragma once
// A line drawn through points in the object's local space.
#include <array>

#include "engine/Draw.h"

namespace eng {

class LineRenderer : public Renderer {
 public:
  static constexpr int kMaxPoints = 16;
  MaterialRef material;           // colour; white when none
  Color color = Color::White();   // multiplied with the material colour
  float width = 0.2f;             // world units, or the object's own with widthFollowsScale
  // The width grows and shrinks with the transform's scale across the line (from its first point
  // towards its last), as a shape on the object would.
  bool widthFollowsScale = false;
  void SetPositions(const Vec2* pts, int n);
  int positionCount() const { return count_; }
  Vec2 GetPosition(int i) const { return pts_[static_cast<size_t>(i)]; }
  void Emit(DrawList& out) const override;

 private:
  std::array<Vec2, kMaxPoints> pts_{};
  int count_ = 0;
};

}  // namespace eng
