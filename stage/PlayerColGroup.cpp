/*
 * Moves coloured content along the straw from the ring end to the avatar end. A segment picked by
 * getEmptyCol fills in place through SpoidAction, is handed to a NowShrink slot by SpoidShrink,
 * and then slides along m_Dir in updateShrink until it reaches the far end and is hidden.
 * SpoidGrow, SpoidAction and SpoidShrink each advance the draining once per call, so calling two
 * of them in one frame drains twice as fast. Init has to run first, because it links the segments
 * back to the group and measures the path.
 */
#include "stage/PlayerColGroup.h"

#include <string>

#include "core/ProgramDefine.h"
#include "engine/Line.h"
#include "engine/Time.h"
#include "stage/PlayField.h"
#include "stage/Player.h"
#include "stage/PlayerCol.h"

PlayerCol* PlayerColGroup::Content(int i) const {
  // Null stands for a bad index as well as an empty entry, so callers test the result and not the
  // list size.
  return i >= 0 && static_cast<size_t>(i) < ColList.size() ? ColList[static_cast<size_t>(i)] : nullptr;
}

void PlayerColGroup::Init(Player* _p) {
  KeyPlayer = _p;
  for (PlayerCol* c : ColList) {
    if (!c) continue;
    c->ColGroup = this;
    c->Hide();
  }
  if (Spoid) {
    Spoid->ColGroup = this;
    Spoid->Hide();
  }
  m_StartPos = Content(0) ? Content(0)->Pos() : eng::Vec3{};
  m_EndPos = Content(1) ? Content(1)->Pos() : eng::Vec3{};
  // A start at y 9 and an end at y 0 give (0, -9, 0). The distance 9 has to be taken before
  // normalizing reduces the vector to the direction (0, -1, 0).
  m_Dir = m_EndPos - m_StartPos;
  m_FarEndDis = m_Dir.Length();
  m_Dir = m_Dir.Normalized();
  NowShrink.fill(nullptr);
  // Hidden after Init, whatever it showed before, so the next SpoidGrow switches it on again.
  m_bShow = false;
  m_bHit = false;
  NowGrow = nullptr;
  StrawLength = 0;
  StrawOK = false;
  gameObject().SetActive(false);
}

void PlayerColGroup::SpoidGrow(float LineLength) {
  // Runs on the first call after Init or Hide; later calls of the same showing leave the fill
  // state and the hit block alone.
  if (!m_bShow) {
    StrawLength = 0;
    StrawOK = false;
    m_bShow = true;
    m_bHit = false;
    NowGrow = nullptr;
    gameObject().SetActive(true);
  }
  if (Spoid) Spoid->Show(LineLength);
  updateShrink(StrawSpeed);
}

bool PlayerColGroup::SpoidAction() {
  // Comes before the early return so that older content keeps draining while the straw is already
  // full.
  updateShrink(StrawSpeed);
  if (StrawOK) return true;
  if (!NowGrow) {
    NowGrow = getEmptyCol();
    if (NowGrow) {
      // A segment handed out again while it still drains (every segment busy) starts over here.
      for (auto& slot : NowShrink)
        if (slot == NowGrow) slot = nullptr;
      NowGrow->SetPos(m_StartPos);
    }
  }
  // At speed 45 a frame of 0.02 s adds 0.9, so a length of 9 fills in about ten frames.
  StrawLength += eng::Time::deltaTime * StrawSpeed;
  if (StrawLength >= ProgramDefine::LineLengthMax) {
    StrawLength = ProgramDefine::LineLengthMax;
    StrawOK = true;
  }
  if (NowGrow) NowGrow->Show(StrawLength);
  return StrawOK;
}

void PlayerColGroup::SpoidShrink(float LineLength) {
  if (NowGrow) {
    for (auto& slot : NowShrink) {
      if (!slot) {
        NowGrow->StartShink();
        slot = NowGrow;
        break;
      }
    }
    // No free slot: the filling segment stays where it is until the straw is hidden.
    NowGrow = nullptr;
    StrawOK = false;
  }
  if (Spoid) Spoid->Show(LineLength);
  updateShrink(StrawSpeed);
}

void PlayerColGroup::updateShrink(float LineSpeed) {
  const eng::Vec3 step = m_Dir * (LineSpeed * eng::Time::deltaTime);
  for (auto& slot : NowShrink) {
    if (!slot) continue;
    const eng::Vec3 newpos = slot->Pos() + step;
    const float dis = (newpos - m_StartPos).Length();
    // With the far end at 9 and a step of 0.9, a segment leaving the start moves to 0.9 and is
    // given the remaining 8.1; at 9 or beyond it is hidden and its slot is freed.
    if (dis >= m_FarEndDis) {
      slot->Hide();
      slot = nullptr;
    } else {
      slot->Shrink(newpos, m_FarEndDis - dis);
    }
  }
}

void PlayerColGroup::Hide() {
  if (!m_bShow) return;
  m_bShow = false;
  NowGrow = nullptr;
  NowShrink.fill(nullptr);
  for (int i = 0; i < 3; ++i)
    if (PlayerCol* c = Content(i)) c->Hide();
  StrawLength = 0;
  StrawOK = false;
  if (Spoid) Spoid->Hide();
  gameObject().SetActive(false);
}

void PlayerColGroup::SetTargetColor(eng::Color c) {
  if (TargetMat) TargetMat->SetColor(c);
}

void PlayerColGroup::SetPower(bool b) {
  transform().localScale = b ? eng::Vec3{1.2f, 1, 1} : eng::Vec3{1, 1, 1};
}

void PlayerColGroup::HitCol(eng::Collider& other) {
  if (!m_bShow || m_bHit || !KeyPlayer) return;
  // A contact the player turns down blocks further ones until the straw is shown anew or Init
  // runs.
  if (!KeyPlayer->HitCol(other)) m_bHit = true;
}

PlayerCol* PlayerColGroup::getEmptyCol() {
  for (int i = 0; i < 3; ++i) {
    PlayerCol* c = Content(i);
    if (c && !c->bShow) return c;
  }
  // With no idle segment the first one is reused, even in mid-drain, which is why SpoidAction
  // clears its old slot.
  return Content(0);
}

// ---- scene layout ----

namespace {

PlayerCol* MakeSegment(eng::Scene& scene, eng::GameObject* parent, const char* name, eng::Vec3 pos, float rot) {
  eng::GameObject* o = scene.CreateObject(name, parent);
  o->transform.localPosition = pos;
  o->transform.localRotation = rot;
  o->transform.localScale = {1, 0, 1};
  auto* box = o->AddComponent<eng::BoxCollider>();
  box->size = {playfield::kStrawWidth, 1};
  // The box spans 0 to 1 from the pivot, so a y scale of 5 stretches it to 0..5 while the pivot
  // end stays put.
  box->center = {0, 0.5f};
  box->group = PlayerColGroup::ColliderGroup;
  return o->AddComponent<PlayerCol>();
}

}  // namespace

// Leaves KeyPlayer and the segments' ColGroup links unset; Init has to follow to fill them in and
// measure the path.
PlayerColGroup* BuildPlayerStraw(eng::Scene& scene, eng::GameObject* parent, eng::MaterialRef contentMat,
                                 std::vector<eng::LineRenderer*>* lineLooks) {
  eng::GameObject* root = scene.CreateObject("Straw", parent);
  auto* group = root->AddComponent<PlayerColGroup>();
  group->TargetMat = std::move(contentMat);

  group->Spoid = MakeSegment(scene, root, "Spoid", {0, 0, 0}, 0);
  const float full = ProgramDefine::LineLengthMax;
  const eng::Vec3 contentPos[3] = {{0, full, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    std::string n = "Content" + std::to_string(i);
    group->ColList.push_back(MakeSegment(scene, root, n.c_str(), contentPos[i], 180));
  }

  if (lineLooks) {
    static const char* kLookNames[2] = {"Line", "LineSpeed"};
    for (int i = 0; i < 2; ++i) {
      eng::GameObject* o = scene.CreateObject(kLookNames[i], &group->Spoid->gameObject());
      auto* line = o->AddComponent<eng::LineRenderer>();
      const eng::Vec2 pts[2] = {{0, 0}, {0, 1}};
      line->SetPositions(pts, 2);
      line->width = playfield::kStrawWidth;
      line->widthFollowsScale = true;  // as wide as the segment's box, also under the power-up
      if (i == 1) o->SetActive(false);
      lineLooks->push_back(line);
    }
  }
  return group;
}
