#pragma once
// How the play field answers what happens in it, on top of the looks (PlayFieldLook.h). It only
// watches the gameplay objects, after the frame's contacts, and changes nothing they decide:
//   - a press is answered in the frame it is read: the avatar squashes, a soft tick sounds and
//     the straw shows at once, starting at the avatar's rim (the tube is drawn from the rim, and
//     its tip runs from the rim out to the true tip over the first stretch of the line, where
//     nothing can be touched);
//   - a failing contact is marked: the touched arc lights up, the view shakes and the straw snaps
//     back into the avatar (a time-out, with nothing touched, marks nothing);
//   - a finished ring is celebrated: sparks burst along it, the next ring's colour sweeps round
//     it from the straw, and the avatar glows in the two colours instead of greying.
// Everything it draws is its own fixed state: nothing is made during play. A press that follows a
// release of less than kPressRest (a finger fluttering on the button, as the auto-player holds a
// ring's arc at bay) goes on with the answer already given rather than ticking again.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"

class Enemy;
class Player;
class RollObject;
class StageMgr;

namespace eng {
class Camera;
}

namespace ringsip {

struct PlayField;
class AvatarLook;
class ArcLook;
class StrawLook;

// From this length on the drawn tip is the line's true tip: the nearest pickup lies beyond it
// (radius 4 less its own 0.45), so whatever the straw touches, it touches where it is seen.
inline constexpr float kStrawTrueFrom = 3.5f;
inline constexpr float kPressRest = 0.1f;  // seconds

// Where the straw's tip is drawn for a line of `length` from an avatar of rim `rim`: at the rim
// as soon as the line is out, the true tip from kStrawTrueFrom on, and in between evenly from one
// to the other. 0 while there is no line.
float DrawnStrawTip(float length, float rim);

class FieldFeel : public eng::Renderer {
 public:
  FieldFeel();
  // Takes the gameplay objects of `field` to watch (copies what it needs: the record may move).
  void Watch(const PlayField& field);

  // What the scenario runner and the tests look at.
  int64_t pressFrame() const { return pressFrame_; }  // the frame the last press was answered in, or -1
  float drawnTip() const { return tip_; }             // the drawn straw tip, world units from the centre
  float rim() const { return rim_; }
  float shake() const;                                 // how far the view is shaken now, in pixels
  bool snapping() const { return snapT_ >= 0; }        // the straw snapping back after a contact
  bool celebrating() const { return burstT_ >= 0; }
  int sweepLine() const { return sweepT_ >= 0 ? sweepLine_ : -1; }  // the ring its colour sweeps round

  void Emit(eng::DrawList& out) const override;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  AvatarLook* Avatar() const;
  void AnswerPress();
  void MarkContact();
  void Celebrate(int finishedLine, int nextLine);
  void DrawStraw();

  Player* player_ = nullptr;
  StageMgr* stage_ = nullptr;
  StrawLook* strawLook_ = nullptr;
  std::vector<RollObject*> rings_;
  std::array<std::vector<Enemy*>, 3> arcs_;
  eng::Camera* camera_ = nullptr;

  // Last frame, to see what changed.
  bool wasPressed_ = false;
  int wasStatus_ = 0;
  int wasLine_ = -1;
  float lastTip_ = 0;
  float released_ = 1e9f;  // seconds since the press was last let go

  int64_t pressFrame_ = -1;
  float tip_ = 0, rim_ = 0;

  float shakeT_ = -1;
  bool shaking_ = false;  // the view is shaken by this
  float snapT_ = -1, snapFrom_ = 0, snapRim_ = 0;
  eng::Affine2 snapAt_{};

  float burstT_ = -1, burstRadius_ = 0;
  eng::Color burstColor_;
  float sweepT_ = -1;
  int sweepLine_ = -1;
  eng::Color sweepColor_;
};

}  // namespace ringsip
