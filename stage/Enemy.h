#pragma once
// One enemy arc: a ring sector rotating about the centre on its ring line. Size, direction and
// speed class come from the stage; random-direction arcs slow down, stop and turn round every
// 8 to 12 s, random-speed arcs change speed smoothly every 12 to 26 s; in early stages those
// random changes are held back. The arc's object carries its RollObjectPie and a SectorCollider
// (not tagged "item"): the straw touching it is an enemy contact.
#include <array>

#include "engine/Object.h"
#include "stage/StageInfo.h"

class RollObjectPie;

class Enemy : public eng::Component {
 public:
  float basicLength = 20;  // degrees of arc per length step
  float basicSpeed = 100;  // degrees per second of speed factor 1
  std::array<float, 5> speedtable{0.6f, 0.8f, 1.0f, 1.2f, 1.5f};
  bool Direction = true;  // true: the rotation angle increases
  int SpeedStep = 0;      // speed class in force for a random-speed arc
  int LengStep = 0;       // length steps drawn for a random-length arc
  float m_fSpeed = 30;    // degrees per second, never negative
  float yangle = 0;       // rotation angle, degrees, within -360..360
  eng::Transform* myTM = nullptr;
  RollObjectPie* myChart = nullptr;
  float m_updateTimeDir = 0;
  float m_updateTimeSpeed = 0;
  EnemyLength m_eLength = EnemyLength::Normal;
  EnemyDirection m_Dir = EnemyDirection::RightLoop;
  EnemySpeed m_eSpeed = EnemySpeed::Normal;
  eng::GameObject* EffDestroy = nullptr;  // shown where the arc is removed (scene-set)
  eng::GameObject* TimeEffect = nullptr;  // shown on the arc when stop time begins (scene-set)
  bool m_bCreate = false;  // belongs to the loaded stage and has not been removed
  bool bStopFlag = false;  // stop time holds the arc still
  bool m_bSpeedFadeIn = false;
  bool m_bSpeedFadeOut = false;
  float m_targetSpeed = 0;

  void Init();
  void Create(int level, const EnemyInfo& _info);
  void Show();
  void Hide();
  void SetStop(bool bStop);

  // Cruising speed of speed class `step` (clamped to the table).
  float SpeedOf(int step) const;

  // A new speed class for a random-speed arc: draws while the draw equals `current`, at most
  // `MaxSpeedDraws` draws in all; after the last one the draw stands even if equal.
  static constexpr int MaxSpeedDraws = 10;
  template <class Draw>
  static int PickSpeedStep(int current, Draw&& draw) {
    int s = draw();
    for (int n = 1; s == current && n < MaxSpeedDraws; ++n) s = draw();
    return s;
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void TakeParts();
  void ApplyRotation();
};
