#pragma once
// One segment of the straw: the tube or one of the content segments. Its length runs along its
// local +y axis (local scale (x, length, z)); its trigger collider reports contacts to the group.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Physics.h"

class PlayerColGroup;

class PlayerCol : public eng::Component, public eng::TriggerListener {
 public:
  PlayerColGroup* ColGroup = nullptr;  // set by the group's Init

  // Position in the group's local space.
  eng::Vec3 Pos() const;
  void SetPos(eng::Vec3 p);

  void Show(float LineLength);
  void Hide();
  // Remembers the length at which draining starts.
  void StartShink();
  // Moves to `newpos`; the length only ever gets shorter than when draining began.
  void Shrink(eng::Vec3 newpos, float LineLength);

  void OnTriggerEnter(eng::Collider& other) override;

  bool bShow = false;
  float Length() const { return m_Scale.y; }
  float SaveLength() const { return m_SaveLength; }

 protected:
  void Awake() override;

 private:
  friend class PlayerColGroup;
  void Capture();
  void ApplyScale();

  eng::Transform* m_TM = nullptr;
  eng::Vec3 m_Scale{1, 1, 1};
  float m_SaveLength = 0;
};
