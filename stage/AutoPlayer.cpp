/*
 * Decides frame by frame whether the button can be held, by playing the next frames through in a
 * copy of the straw. Decide copies the player's line into a LineModel, Gather predicts the arcs
 * and collects the enemy pickups, and PathIsSafe steps the model against them, with Touches
 * testing each frame. PathIsSafe reads what the other two left in m_model, m_arcs and m_pickups,
 * so both have to run before it in the same call. LookNow stands apart: it measures the present
 * distance between straw and arcs from a model of its own.
 */
#include "stage/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "core/HelpUtil.h"
#include "core/ProgramDefine.h"
#include "engine/Object.h"
#include "kit/RollObjectPie.h"
#include "stage/Enemy.h"
#include "stage/EnemyMgr.h"
#include "stage/PlayField.h"
#include "stage/Player.h"
#include "stage/PlayerCol.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageItem.h"
#include "stage/StageItemMgr.h"
#include "stage/StageMgr.h"

// ---- the line model ----

void LineModel::Sync(const Player& p) {
  lineSpeed = p.LineSpeed;
  full = ProgramDefine::LineLengthMax;
  length = p.LineLength;
  longFinished = p.LineLongFinished;
  pressed = p.BtnPressed;
  btnInit = p.BtnInit;
  const PlayerColGroup* g = p.ColGroup;
  halfWidth = 0.5f * playfield::kStrawWidth;
  shown = false;
  strawOK = false;
  strawLength = 0;
  grow = -1;
  shrink = {-1, -1, -1};
  for (auto& s : seg) s = Segment{};
  // Without a group the straw counts as hidden and empty, and halfWidth stays unscaled.
  if (!g) return;
  strawSpeed = g->StrawSpeed;
  halfWidth *= std::fabs(g->transform().localScale.x);
  shown = g->IsShown();
  strawOK = g->StrawOK;
  strawLength = g->StrawLength;
  // Turns a column pointer into its slot, 0 to 2, or -1 when it is not among them. The model keeps
  // slots instead of pointers, so stepping a copy never touches the live columns.
  auto index = [&](const PlayerCol* c) {
    for (int i = 0; i < 3 && static_cast<size_t>(i) < g->ColList.size(); ++i)
      if (g->ColList[static_cast<size_t>(i)] == c) return i;
    return -1;
  };
  for (int i = 0; i < 3 && static_cast<size_t>(i) < g->ColList.size(); ++i) {
    const PlayerCol* c = g->ColList[static_cast<size_t>(i)];
    if (!c) continue;
    // Along the straw: the content flows from the ring end (start point) to the avatar end.
    const eng::Vec3 from = g->StartPos();
    // Measured from the avatar end: with the far end at 10 and a column 4 away from the start
    // point, the column lies at 6.
    const float along = g->FarEndDis() - (c->Pos() - from).Length();
    seg[static_cast<size_t>(i)] = Segment{c->bShow, along, c->Length(), c->SaveLength()};
  }
  grow = index(g->NowGrow);
  for (size_t s = 0; s < shrink.size(); ++s) shrink[s] = g->NowShrink[s] ? index(g->NowShrink[s]) : -1;
}

void LineModel::Press(bool isPressed) {
  // While btnInit is set a held button is ignored; the first release clears it, and only a later
  // press counts.
  if (btnInit) {
    if (isPressed) return;
    btnInit = false;
  }
  pressed = isPressed;
}

int LineModel::EmptySegment() const {
  for (int i = 0; i < 3; ++i)
    if (!seg[static_cast<size_t>(i)].on) return i;
  // With all three in use slot 0 is taken over, even if it is still draining.
  return 0;
}

void LineModel::UpdateShrink(float dt) {
  const float step = strawSpeed * dt;
  for (int& slot : shrink) {
    if (slot < 0) continue;
    Segment& s = seg[static_cast<size_t>(slot)];
    const float newpos = s.pos - step;
    // `dis` is how far the segment has come from the ring end. With full 10, pos 3, step 1 and
    // save 5, newpos is 2 and dis 8; only 2 units are left before the avatar, so the length is cut
    // to 2. At newpos 0 the segment is switched off and its slot freed.
    const float dis = full - newpos;
    if (dis >= full) {
      s.on = false;
      slot = -1;
    } else {
      s.pos = newpos;
      if (full - dis < s.save) s.len = full - dis;
    }
  }
}

void LineModel::SpoidGrow(float dt) {
  if (!shown) {
    strawLength = 0;
    strawOK = false;
    shown = true;
    grow = -1;
  }
  // While the line is still lengthening no new content enters; segments left from an earlier press
  // go on draining.
  UpdateShrink(dt);
}

bool LineModel::SpoidAction(float dt) {
  UpdateShrink(dt);
  if (strawOK) return true;
  if (grow < 0) {
    grow = EmptySegment();
    // A slot taken over while draining is dropped from the shrink list, or UpdateShrink would keep
    // moving the segment that is now filling.
    for (int& slot : shrink)
      if (slot == grow) slot = -1;
    seg[static_cast<size_t>(grow)].pos = full;
  }
  strawLength += dt * strawSpeed;
  if (strawLength >= full) {
    strawLength = full;
    strawOK = true;
  }
  Segment& s = seg[static_cast<size_t>(grow)];
  s.on = true;
  s.len = strawLength;
  return strawOK;
}

void LineModel::SpoidShrink(float dt) {
  if (grow >= 0) {
    for (int& slot : shrink) {
      if (slot < 0) {
        // The length at release is kept, because UpdateShrink starts cutting only when the way
        // left is shorter than this.
        seg[static_cast<size_t>(grow)].save = seg[static_cast<size_t>(grow)].len;
        slot = grow;
        break;
      }
    }
    grow = -1;
    strawOK = false;
  }
  UpdateShrink(dt);
}

void LineModel::Hide() {
  if (!shown) return;
  shown = false;
  grow = -1;
  shrink = {-1, -1, -1};
  for (auto& s : seg) s.on = false;
  strawLength = 0;
  strawOK = false;
}

void LineModel::Step(float dt) {
  if (pressed) {
    // A press has two phases: the line extends to its full length, and only from the next frame on
    // does content fill it. With full 10, length 9, speed 20 and dt 0.1 the sum is 11, which is
    // clamped to 10 and ends the first phase.
    if (!longFinished) {
      length += dt * lineSpeed;
      if (length >= full) {
        length = full;
        longFinished = true;
      }
      SpoidGrow(dt);
      return;
    }
    SpoidAction(dt);
    return;
  }
  if (!(length > 0)) return;
  length -= dt * lineSpeed;
  if (length <= 0) {
    length = 0;
    Hide();
  } else {
    SpoidShrink(dt);
  }
  // Cleared on release, so a new press has to extend the line to its full length again before
  // content flows.
  longFinished = false;
}

float LineModel::Top() const {
  if (!shown) return 0;
  // After a release a draining segment can lie beyond the shortened line: with length 4 and a
  // segment at 7 the straw still reaches 7.
  float top = length;
  for (const Segment& s : seg)
    if (s.on) top = std::max(top, s.pos);
  return top;
}

// ---- arcs ----

namespace {

// An arc's motion, as Enemy::Update runs it, with every random draw replaced by speed class
// `draw` (a draw of a waiting time gives the shortest wait, which only makes changes come sooner).
struct ArcMotion {
  bool stop, direction, fadeIn, fadeOut, randomDir, randomSpeed;
  float speed, target, timerDir, timerSpeed, yangle;
  int speedStep, speedClass;
  const Enemy* e;
  bool drew = false;

  explicit ArcMotion(const Enemy& en)
      : stop(en.bStopFlag),
        direction(en.Direction),
        fadeIn(en.m_bSpeedFadeIn),
        fadeOut(en.m_bSpeedFadeOut),
        randomDir(en.m_Dir == EnemyDirection::Random),
        randomSpeed(en.m_eSpeed == EnemySpeed::Random),
        speed(en.m_fSpeed),
        target(en.m_targetSpeed),
        timerDir(en.m_updateTimeDir),
        timerSpeed(en.m_updateTimeSpeed),
        yangle(en.yangle),
        speedStep(en.SpeedStep),
        speedClass(static_cast<int>(en.m_eSpeed)),
        e(&en) {}

  void Step(float dt, int draw) {
    if (stop) return;
    constexpr float kTol = 3;
    if (fadeIn) {
      // Each step covers the fraction dt of the gap: from 30 towards 60 with dt 0.1 the speed
      // becomes 33. Such an approach never quite arrives, hence the snap to the target within a
      // tolerance.
      const float a = std::max(0.0f, (1 - dt) * speed + dt * target);
      if (HelpUtil::fEQUAL(a, target, kTol)) {
        speed = target;
        fadeIn = false;
      } else {
        speed = a;
      }
    } else if (fadeOut) {
      const float a = std::max(0.0f, (1 - dt) * speed + dt * target);
      if (HelpUtil::fEQUAL(a, target, kTol)) {
        speed = target;
        fadeOut = false;
        fadeIn = true;
        if (randomDir) {
          // The turn waits until the fade-out has reached its target, so the arc slows down before
          // it reverses.
          direction = !direction;
          int s = speedClass;
          if (randomSpeed) {
            s = draw;
            drew = true;
            timerSpeed = 12;
            speedStep = s;
          }
          target = e->SpeedOf(s);
        }
      } else {
        speed = a;
      }
    } else if (randomDir) {
      timerDir -= dt;
      if (timerDir <= 0) {
        timerDir = 8;
        target = 0;
        fadeOut = true;
      }
    } else if (randomSpeed) {
      // Reached only when the direction is not random; an arc with both random draws its new speed
      // at the turn above.
      timerSpeed -= dt;
      if (timerSpeed <= 0) {
        timerSpeed = 12;
        speedStep = draw;
        drew = true;
        target = e->SpeedOf(draw);
        if (speed < target)
          fadeIn = true;
        else
          fadeOut = true;
      }
    }
    yangle += direction ? dt * speed : -dt * speed;
  }
};

// Whether the angle interval [a0, a1] (a1 >= a0) meets [s0, s1] (s1 >= s0), round the circle.
bool Meets(float a0, float a1, float s0, float s1) {
  if (a1 - a0 >= 360 || s1 - s0 >= 360) return true;
  // `d` is how far s0 lies past a0, from 0 up to 360. For [350, 370] and [5, 15] it is 15, within
  // the first interval's 20, so they meet. For [10, 20] and [350, 380] it is 340, but 340 + 30
  // passes 360, so the second interval runs round into the first.
  float d = std::fmod(s0 - a0, 360.0f);
  if (d < 0) d += 360;
  return d <= a1 - a0 || d + (s1 - s0) >= 360;
}

}  // namespace

void AutoPlayer::PredictArc(const Enemy& e, float dt, int frames, std::vector<Span>& out) {
  out.resize(static_cast<size_t>(std::max(frames, 0)));
  const RollObjectPie* pie = e.myChart;
  const float start = pie ? pie->startAngle : 0;
  const float span = pie ? std::clamp(pie->angleSpan, 0.0f, 360.0f) : 0;
  // The arc's world rotation is its yangle (its parents do not turn).
  const float base = start + (e.myTM ? e.myTM->rotation() - e.yangle : 0);

  ArcMotion first(e);
  for (int i = 0; i < frames; ++i) {
    first.Step(dt, 0);
    out[static_cast<size_t>(i)] = {base + first.yangle, base + first.yangle + span};
  }
  // No draw was used, so the other classes would give the same path.
  if (!first.drew) return;
  // A random speed would be drawn within the look-ahead: follow every class it could give.
  for (int draw = 1; draw < 5; ++draw) {
    ArcMotion m(e);
    for (int i = 0; i < frames; ++i) {
      m.Step(dt, draw);
      Span& s = out[static_cast<size_t>(i)];
      // The span grows to cover all five classes, which can only make the planner more careful.
      // The angles are not wrapped, so a plain minimum and maximum do; Meets wraps them later.
      s.lo = std::min(s.lo, base + m.yangle);
      s.hi = std::max(s.hi, base + m.yangle + span);
    }
  }
}

// ---- the planner ----

AutoPlayer::AutoPlayer(Player& player, StageMgr& stage, EnemyMgr& enemies, StageItemMgr* items)
    : AutoPlayer(player, stage, enemies, items, Config{}) {}

AutoPlayer::AutoPlayer(Player& player, StageMgr& stage, EnemyMgr& enemies, StageItemMgr* items,
                       const Config& config)
    : m_player(player), m_stage(stage), m_enemies(enemies), m_items(items), m_cfg(config) {
  m_arcs.resize(3 * static_cast<size_t>(kMaxEnemiesPerLine));
  for (auto& h : m_arcs) h.spans.reserve(static_cast<size_t>(m_cfg.horizon));
  m_pickups.reserve(32);
}

void AutoPlayer::Gather(float dt) {
  // Only the count is reset; the hazards stay in place so that their span buffers are reused from
  // frame to frame.
  m_arcCount = 0;
  const int now = m_stage.NowRollLine;
  for (int k = 0; k < 3; ++k) {
    const std::vector<Enemy*>* list = m_enemies.LineList(k);
    if (!list) continue;
    // Where ring line k's band will be at the nearest: its place in the layout, or nearer while
    // it still glides inward.
    const float settled = RollObject::LayoutRadius(k, now) - 0.5f * playfield::kRingThickness;
    for (const Enemy* e : *list) {
      if (!e || !e->m_bCreate || !e->gameObject().activeInHierarchy() || !e->myChart) continue;
      if (m_arcCount >= m_arcs.size()) m_arcs.emplace_back();
      Hazard& h = m_arcs[m_arcCount++];
      // The smaller radius is used for the whole look-ahead, so an arc gliding inward counts as
      // already arrived.
      h.bandInner = std::min(settled, e->myChart->innerRadius) - m_cfg.bandMargin;
      PredictArc(*e, dt, m_cfg.horizon, h.spans);
    }
  }

  m_pickups.clear();
  if (m_items && m_items->gameObject().activeInHierarchy()) {
    // In degrees per frame; a manager that is switched off does not turn its pickups.
    const float turn = m_items->enabled() ? m_items->Speed * dt : 0;
    const eng::Vec2 pivot = m_items->transform().position().xy();
    for (eng::GameObject* g : m_items->GroupList) {
      if (!g || !g->activeInHierarchy()) continue;
      for (eng::GameObject* child : g->children()) {
        if (!child->activeInHierarchy()) continue;
        const StageItem* item = child->GetComponent<StageItem>();
        // Gems, coins and the item pickup are welcome; only enemy pickups are in the way.
        if (!item || item->ItemType != StageItem::stageItemType::enemy) continue;
        const float scale = std::fabs(child->transform.lossyScale().x);
        m_pickups.push_back({child->transform.position().xy(), pivot, playfield::kPickupRadius * scale, turn});
      }
    }
  }
}

bool AutoPlayer::Touches(const LineModel& m, int frame) const {
  const float top = m.Top();
  if (!(top > 0)) return false;
  // The straw's far corners reach a little further than its axis.
  const float reach = std::sqrt(top * top + m.halfWidth * m.halfWidth);
  const float s = m_cfg.strawAngle;
  for (size_t i = 0; i < m_arcCount; ++i) {
    const Hazard& h = m_arcs[i];
    // Besides skipping arcs out of reach, this keeps the division below from a zero or negative
    // radius.
    if (reach < h.bandInner || h.bandInner <= 0) continue;
    // The straw's half width seen as an angle from the avatar, at the band's inner edge where it
    // is widest: 0.5 at radius 5 gives about 5.7 degrees, plus the margin.
    const float widen = eng::Asin(std::min(1.0f, m.halfWidth / h.bandInner)) * eng::kRad2Deg + m_cfg.marginDeg;
    const Span& sp = h.spans[static_cast<size_t>(frame)];
    if (Meets(sp.lo, sp.hi, s - widen, s + widen)) return true;
  }
  if (!m_pickups.empty()) {
    // In the straw's frame: its axis along +y from the avatar.
    const float a = (90.0f - s) * eng::kDeg2Rad;
    const float ca = eng::Cos(a), sa = eng::Sin(a);
    for (const PickupHazard& p : m_pickups) {
      // One more than the index, because the model has already taken its step when frame 0 is
      // tested.
      const float turn = p.turnPerFrame * static_cast<float>(frame + 1) * eng::kDeg2Rad;
      const float ct = eng::Cos(turn), st = eng::Sin(turn);
      const eng::Vec2 rel = p.centre - p.pivot;
      const eng::Vec2 w{p.pivot.x + rel.x * ct - rel.y * st, p.pivot.y + rel.x * st + rel.y * ct};
      const eng::Vec2 q{w.x * ca - w.y * sa, w.x * sa + w.y * ca};
      // Distance from the pickup's centre to the straw's rectangle, zero on an axis where the
      // centre lies within it. With half width 0.5, top 4 and q at (1.5, 7), dx is 1 and dy 3; the
      // squared distance 10 is a touch for r = 3.2 but not for r = 3.
      const float dx = std::max(std::fabs(q.x) - m.halfWidth, 0.0f);
      const float dy = q.y < 0 ? -q.y : (q.y > top ? q.y - top : 0.0f);
      const float r = p.radius + m_cfg.pickupMargin;
      if (dx * dx + dy * dy <= r * r) return true;
    }
  }
  return false;
}

bool AutoPlayer::PathIsSafe(bool holdFirst, float dt) const {
  // Works on a copy, so m_model keeps the synced state.
  LineModel m = m_model;
  for (int i = 0; i < m_cfg.horizon; ++i) {
    // The button is held for at most the first frame and then released. Asked again every frame,
    // this allows holding just as long as letting go on the next frame would still bring the straw
    // in untouched.
    m.Press(i == 0 && holdFirst);
    m.Step(dt);
    if (Touches(m, i)) return false;
    if (!m.shown) return true;
  }
  // A straw still out when the horizon ends has not been shown to get home, so the path is
  // refused.
  return !m.shown;
}

AutoPlayer::Look AutoPlayer::LookNow(float dt) const {
  Look look;
  const int now = m_stage.NowRollLine;
  look.ring = now;
  LineModel m;
  m.Sync(m_player);
  const float top = m.Top();
  const float reach = top > 0 ? std::sqrt(top * top + m.halfWidth * m.halfWidth) : 0.0f;
  float bandInner = RollObject::LayoutRadius(now, now) - 0.5f * playfield::kRingThickness;
  const std::vector<Enemy*>* list = m_enemies.LineList(now);
  const float s = m_cfg.strawAngle;
  if (list) {
    for (const Enemy* e : *list) {
      if (!e || !e->m_bCreate || !e->gameObject().activeInHierarchy() || !e->myChart) continue;
      // Arcs still gliding can be nearer than the layout says, so the smallest radius found stands
      // for the whole ring.
      bandInner = std::min(bandInner, e->myChart->innerRadius);
    }
    if (bandInner > 0) {
      const float widen = std::asin(std::min(1.0f, m.halfWidth / bandInner)) * eng::kRad2Deg;
      for (const Enemy* e : *list) {
        if (!e || !e->m_bCreate || !e->gameObject().activeInHierarchy() || !e->myChart) continue;
        const float span = std::clamp(e->myChart->angleSpan, 0.0f, 360.0f);
        const float lo = e->myChart->startAngle + (e->myTM ? e->myTM->rotation() : e->yangle);
        float degrees = 0;
        if (!Meets(lo, lo + span, s - widen, s + widen)) {
          // Round the circle from the arc's end up to the straw, and from the straw up to its start.
          float ahead = std::fmod(s - widen - (lo + span), 360.0f);
          float behind = std::fmod(lo - (s + widen), 360.0f);
          if (ahead < 0) ahead += 360;
          if (behind < 0) behind += 360;
          degrees = std::min(ahead, behind);
        }
        const float perFrame = e->m_fSpeed * dt;
        // An arc that hardly moves gives no estimate, which also avoids dividing by almost zero;
        // one already at the straw counts as 0 frames whatever its speed.
        if (perFrame > 1e-4f || degrees == 0) {
          const float frames = degrees == 0 ? 0 : degrees / perFrame;
          // A negative clearanceFrames means no arc has given an estimate yet.
          if (look.clearanceFrames < 0 || frames < look.clearanceFrames) look.clearanceFrames = frames;
        }
      }
    }
  }
  look.strawInBand = bandInner > 0 && reach >= bandInner;
  return look;
}

bool AutoPlayer::Decide(float dt) {
  // Written as !(dt > 0) so that a NaN is turned away along with zero and negative steps.
  if (m_player.Status() != Player::eStatus::play || !(dt > 0)) return false;
  m_model.Sync(m_player);
  // After a ring the button has to come up before a press counts again.
  if (m_model.btnInit) {
    // The model would ignore a press in this state, so the answer is to release, without gathering
    // or simulating anything.
    ++m_waits;
    return false;
  }
  Gather(dt);
  if (PathIsSafe(true, dt)) {
    ++m_holds;
    return true;
  }
  ++m_waits;
  return false;
}
