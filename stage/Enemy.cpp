/*
 * Sets up one arc from its stage data and turns it frame by frame. Init parks the arc, Create
 * fills in direction, speed and length, and Show and Hide act only between a Create and the Hide
 * that removes the arc. Update first moves the speed state on, then adds the step to yangle and
 * hands it to the transform. The two fade flags and m_targetSpeed carry a speed change across
 * frames, and the waits for the next random change stand still while a fade runs.
 */
#include "stage/Enemy.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/HelpUtil.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "kit/RollObjectPie.h"

namespace {
// Stages below these indices hold the random turns and speed changes back (the first one comes
// after a hundred times the usual wait).
constexpr int kRandomDirFromStage = 10;
constexpr int kRandomSpeedFromStage = 20;
// Stretches only the wait drawn in Create, so 8 to 12 s becomes 800 to 1200 s; Update draws later
// waits without it.
constexpr float kHoldBack = 100;
constexpr float kSpeedTolerance = 3;  // degrees per second

float DirWait() { return eng::Random::Range(8.0f, 12.0f); }
float SpeedWait() { return eng::Random::Range(12.0f, 26.0f); }
int SpeedDraw() { return eng::Random::Range(0, 5); }
}  // namespace

void Enemy::Awake() { TakeParts(); }

// Called from Awake, Init and Create, so the parts are there whichever runs first; pointers
// already set are kept.
void Enemy::TakeParts() {
  if (!myTM) myTM = &transform();
  if (!myChart) myChart = gameObject().GetComponent<RollObjectPie>();
}

// With the default table step 3 gives 100 * 1.2 = 120 degrees per second, and a step of 9 is
// clamped to 4 and gives 150.
float Enemy::SpeedOf(int step) const {
  return basicSpeed * speedtable[static_cast<size_t>(std::clamp(step, 0, static_cast<int>(speedtable.size()) - 1))];
}

void Enemy::ApplyRotation() {
  if (myTM) myTM->localRotation = yangle;
}

void Enemy::Init() {
  TakeParts();
  m_bCreate = false;
  gameObject().SetActive(false);
  if (EffDestroy) EffDestroy->SetActive(false);
  if (TimeEffect) TimeEffect->SetActive(false);
}

void Enemy::Create(int level, const EnemyInfo& _info) {
  TakeParts();
  // A fade left over from the arc's previous use would otherwise pull the new speed towards the
  // old target.
  m_bSpeedFadeIn = m_bSpeedFadeOut = false;
  m_bCreate = true;
  gameObject().SetActive(true);
  if (EffDestroy) EffDestroy->SetActive(false);

  // Checked as a plain number, since stage data may hold a value outside the enum.
  int dir = static_cast<int>(_info.Dir);
  if (dir < 0 || dir > static_cast<int>(EnemyDirection::Random)) {
    eng::Log::Warning(fmt::format("Enemy {}: direction {} played as RightLoop", gameObject().name, dir));
    dir = static_cast<int>(EnemyDirection::RightLoop);
  }
  m_Dir = static_cast<EnemyDirection>(dir);
  switch (m_Dir) {
    case EnemyDirection::Random:
      m_updateTimeDir = DirWait();
      if (level < kRandomDirFromStage) m_updateTimeDir *= kHoldBack;
      Direction = eng::Random::Range(0.0f, 1.0f) > 0.5f;
      break;
    case EnemyDirection::LeftLoop: Direction = false; break;
    case EnemyDirection::RightLoop: Direction = true; break;
  }

  // The start angle goes into the chart and the rotation begins at 0, so yangle holds only the
  // turning since Create.
  if (myChart) myChart->SetStartAngle(_info.Angle);
  yangle = 0;
  ApplyRotation();

  int speed = static_cast<int>(_info.Speed);
  if (speed < 0 || speed > static_cast<int>(EnemySpeed::Random)) {
    eng::Log::Warning(fmt::format("Enemy {}: speed class {} played as Normal", gameObject().name, speed));
    speed = static_cast<int>(EnemySpeed::Normal);
  }
  m_eSpeed = static_cast<EnemySpeed>(speed);
  if (m_eSpeed == EnemySpeed::Random) {
    m_updateTimeSpeed = SpeedWait();
    if (level < kRandomSpeedFromStage) m_updateTimeSpeed *= kHoldBack;
    SpeedStep = SpeedDraw();
    m_fSpeed = SpeedOf(SpeedStep);
  } else {
    m_fSpeed = SpeedOf(speed);
  }

  int length = static_cast<int>(_info.Length);
  if (length < 0 || length > static_cast<int>(EnemyLength::Random)) {
    eng::Log::Warning(fmt::format("Enemy {}: length {} played as Normal", gameObject().name, length));
    length = static_cast<int>(EnemyLength::Normal);
  }
  m_eLength = static_cast<EnemyLength>(length);
  float span;
  if (m_eLength == EnemyLength::Random) {
    LengStep = eng::Random::Range(1, 5);
    span = basicLength * static_cast<float>(LengStep);
  } else {
    // Length classes count from 0, so with 20 degrees per step class 0 spans 20 degrees and class
    // 2 spans 60.
    span = basicLength * static_cast<float>(length + 1);
  }
  if (myChart) myChart->SetAngleSpan(span);
}

void Enemy::Show() {
  if (!m_bCreate) return;
  gameObject().SetActive(true);
  if (EffDestroy) EffDestroy->SetActive(false);
}

// Clearing m_bCreate makes the removal last: a later Show or second Hide does nothing until Create
// runs again. The effect is placed at the arc's centre before the arc is switched off.
void Enemy::Hide() {
  if (!m_bCreate) return;
  m_bCreate = false;
  if (EffDestroy) {
    if (myChart) EffDestroy->transform.SetPosition(myChart->GetBoundCenter());
    EffDestroy->SetActive(true);
  }
  gameObject().SetActive(false);
}

void Enemy::SetStop(bool bStop) {
  // The flag is set on hidden arcs too, so one shown during stop time also stands still; only the
  // effect needs a visible arc.
  bStopFlag = bStop;
  if (bStop && m_bCreate && gameObject().activeInHierarchy() && TimeEffect) {
    if (myChart) TimeEffect->transform.SetPosition(myChart->GetBoundCenter());
    TimeEffect->SetActive(true);
  }
}

void Enemy::Update() {
  // Returning here freezes the waits and fades along with the rotation, and they resume where they
  // stopped.
  if (bStopFlag) return;
  const float dt = eng::Time::deltaTime;

  if (m_bSpeedFadeIn) {
    // Each frame closes the share dt of the gap to the target: from 100 towards 0 with dt 0.02 the
    // speed becomes 98. A dt above 1 would overshoot below zero, hence the floor.
    const float a = std::max(0.0f, (1 - dt) * m_fSpeed + dt * m_targetSpeed);
    // The blend only creeps closer to its target, so it snaps to it once near enough; otherwise
    // the fade would hardly end.
    if (HelpUtil::fEQUAL(a, m_targetSpeed, kSpeedTolerance)) {
      m_fSpeed = m_targetSpeed;
      m_bSpeedFadeIn = false;
    } else {
      m_fSpeed = a;
    }
  } else if (m_bSpeedFadeOut) {
    const float a = std::max(0.0f, (1 - dt) * m_fSpeed + dt * m_targetSpeed);
    if (HelpUtil::fEQUAL(a, m_targetSpeed, kSpeedTolerance)) {
      m_fSpeed = m_targetSpeed;
      m_bSpeedFadeOut = false;
      // For an arc that does not turn round the target stays as it is, so the fade-in ends on the
      // next frame.
      m_bSpeedFadeIn = true;
      if (m_Dir == EnemyDirection::Random) {
        // Stopped before a turn: turn round and speed up to a cruising speed.
        Direction = !Direction;
        // A fixed speed class returns to its own speed after the turn, while a random one draws a
        // new class and restarts its wait.
        int s = static_cast<int>(m_eSpeed);
        if (m_eSpeed == EnemySpeed::Random) {
          s = SpeedDraw();
          m_updateTimeSpeed = SpeedWait();
          SpeedStep = s;
        }
        m_targetSpeed = SpeedOf(s);
      }
    } else {
      m_fSpeed = a;
    }
  } else if (m_Dir == EnemyDirection::Random) {
    m_updateTimeDir -= dt;
    if (m_updateTimeDir <= 0) {
      m_updateTimeDir = DirWait();
      m_targetSpeed = 0;
      m_bSpeedFadeOut = true;
    }
  } else if (m_eSpeed == EnemySpeed::Random) {
    // Reached only by arcs with a fixed direction; those with a random direction change class at
    // their turns.
    m_updateTimeSpeed -= dt;
    if (m_updateTimeSpeed <= 0) {
      m_updateTimeSpeed = SpeedWait();
      const int s = PickSpeedStep(SpeedStep, SpeedDraw);
      SpeedStep = s;
      m_targetSpeed = SpeedOf(s);
      if (m_fSpeed < m_targetSpeed)
        m_bSpeedFadeIn = true;
      else
        m_bSpeedFadeOut = true;
    }
  }

  if (Direction) {
    yangle += dt * m_fSpeed;
    // Taking off a whole turn leaves the arc where it is and keeps the angle small: 365 becomes 5.
    if (yangle > 360) yangle -= 360;
  } else {
    yangle -= dt * m_fSpeed;
    if (yangle < -360) yangle += 360;
  }
  ApplyRotation();
}
