#pragma once
// The straw: a tube segment (`Spoid`) whose length follows the line, and three content segments
// that show the ring's colour running through the straw while the line is at full length and
// draining out of it after the button is let go. Every contact of any segment goes through here to
// the player line. The straw counts as "full" once the content has filled it; only then does the
// player line draw the ring in.
#include <array>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Physics.h"

class Player;
class PlayerCol;

namespace eng {
class LineRenderer;
}

class PlayerColGroup : public eng::Component {
 public:
  static constexpr int ShrinkCount = 3;
  // Contact group of the straw's colliders: its own segments overlap all the time and never count.
  // A value no other body is likely to pick, so the straw still touches everything else.
  static constexpr int ColliderGroup = 0x5354;

  float StrawSpeed = 45;               // fill and drain speed, length units per second
  PlayerCol* Spoid = nullptr;          // the tube
  std::vector<PlayerCol*> ColList;     // content segments; entries 0..2 are used
  eng::MaterialRef TargetMat;          // content colour ("_Color")
  Player* KeyPlayer = nullptr;

  void Init(Player* _p);
  // Every frame while the line grows.
  void SpoidGrow(float LineLength);
  // Every frame while the line is at full length and held; true once the straw is full.
  bool SpoidAction();
  // Every frame while the line retracts (length above 0).
  void SpoidShrink(float LineLength);
  void updateShrink(float LineSpeed);
  void Hide();
  void SetTargetColor(eng::Color c);
  void SetPower(bool b);
  void HitCol(eng::Collider& other);
  PlayerCol* getEmptyCol();

  bool IsShown() const { return m_bShow; }
  bool IsHitBlocked() const { return m_bHit; }
  eng::Vec3 StartPos() const { return m_StartPos; }
  eng::Vec3 EndPos() const { return m_EndPos; }
  float FarEndDis() const { return m_FarEndDis; }

  PlayerCol* NowGrow = nullptr;
  std::array<PlayerCol*, ShrinkCount> NowShrink{};
  float StrawLength = 0;
  bool StrawOK = false;

 private:
  PlayerCol* Content(int i) const;

  bool m_bShow = false;
  bool m_bHit = false;
  eng::Vec3 m_StartPos{};
  eng::Vec3 m_EndPos{};
  eng::Vec3 m_Dir{};
  float m_FarEndDis = 0;
};

// Builds the straw under `parent` in the play-field layout: the tube's pivot at the avatar (the
// origin) pointing up; content segment 0 at the ring end (0, 9) and the others at the avatar end
// (0, 0), all turned half a turn so their length runs from the ring towards the avatar. Every
// segment carries a box trigger of the straw's width and length 1 along +y, stretched by the
// segment's length. When `lineLooks` is given, the two looks of the line (plain, speed-up) are made
// as children of the tube, so they stretch and hide with it; the second starts switched off.
// Call inside a Scene::BuildScope.
PlayerColGroup* BuildPlayerStraw(eng::Scene& scene, eng::GameObject* parent, eng::MaterialRef contentMat,
                                 std::vector<eng::LineRenderer*>* lineLooks = nullptr);
