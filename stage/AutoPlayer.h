#pragma once
// A planner that plays a stage with the one button: every frame it decides to hold or to let go,
// from where the enemy arcs of the current ring are, how fast and which way they turn, and how the
// line and the straw will move. It holds only when, should it let go on the very next frame, the
// straw would still get out of every arc's way (and of every enemy pickup's) before touching it.
// So it draws the ring in through the gaps between the arcs, keeps the line just short of the ring
// while an arc passes, and collects the other pickups on the way.
//
// The line is modelled exactly as the player line and its straw move it: growth and retraction at
// the line speed, the content filling and draining at the straw speed, the three draining slots and
// the wait for a release after every ring. The straw touches the ring band (where the arcs are) as
// soon as its highest segment reaches the band's inner radius. Arcs are followed with their own
// rules of motion (speed fades, random turns and speed changes); where a random draw could fall
// within the look-ahead, every speed class it could give is followed and the hull of them counts.
#include <array>
#include <vector>

#include "engine/Math.h"

class Enemy;
class EnemyMgr;
class Player;
class PlayerColGroup;
class StageItem;
class StageItemMgr;
class StageMgr;

// The line and its straw as far as their reach is concerned.
struct LineModel {
  struct Segment {
    bool on = false;
    float pos = 0;   // the segment's pivot along the straw (0 at the avatar, 9 at the ring end)
    float len = 0;   // it covers [pos - len, pos]
    float save = 0;  // length when it began to drain
  };
  // Settings taken from the player line and its straw.
  float lineSpeed = 27;
  float strawSpeed = 45;
  float full = 9;        // full length, and the content's start point
  float halfWidth = 0.21f;
  // State.
  float length = 0;
  bool longFinished = false;
  bool pressed = false;
  bool btnInit = false;
  bool shown = false;
  bool strawOK = false;
  float strawLength = 0;
  int grow = -1;                       // content segment filling, or -1
  std::array<int, 3> shrink{-1, -1, -1};  // draining slots
  std::array<Segment, 3> seg{};

  // Takes the state of the real line and straw.
  void Sync(const Player& player);
  // The play button as the player line takes it.
  void Press(bool isPressed);
  // One frame of the player line (without drawing the ring in, which only ends in the line vanishing).
  void Step(float dt);
  // Highest point the shown straw covers along its axis (0 when hidden).
  float Top() const;

 private:
  void SpoidGrow(float dt);
  bool SpoidAction(float dt);
  void SpoidShrink(float dt);
  void UpdateShrink(float dt);
  void Hide();
  int EmptySegment() const;
};

class AutoPlayer {
 public:
  struct Config {
    float marginDeg = 2.5f;      // kept clear on each side of the straw's angle
    float bandMargin = 0.08f;    // the ring band counts as starting this much further in
    float pickupMargin = 0.2f;   // kept clear round an enemy pickup
    float strawAngle = 90;       // the straw points straight up
    int horizon = 48;            // frames looked ahead (the line retracts fully in 20)
  };

  AutoPlayer(Player& player, StageMgr& stage, EnemyMgr& enemies, StageItemMgr* items);
  AutoPlayer(Player& player, StageMgr& stage, EnemyMgr& enemies, StageItemMgr* items, const Config& config);

  // Whether to hold the button through the next frame of step `dt`.
  bool Decide(float dt);

  // What the last decisions were, for reports.
  long holds() const { return m_holds; }
  long waits() const { return m_waits; }
  const Config& config() const { return m_cfg; }

  // The interval of world angles (degrees, counter-clockwise, lo <= hi) that arc `e` may cover
  // after each of the next `frames` frames of step `dt`; out[i] is after i + 1 frames.
  struct Span {
    float lo = 0, hi = 0;
  };
  static void PredictArc(const Enemy& e, float dt, int frames, std::vector<Span>& out);

  // Where the straw and the arcs of the current ring are now, exactly (without the margins the
  // plan keeps), for measuring how tight a stage is; the plan itself never looks at it.
  struct Look {
    int ring = -1;             // the current ring line
    bool strawInBand = false;  // the straw reaches into the current ring's band
    // Frames of step `dt` the nearest arc of the current ring would take, at its speed now, to
    // cover the angle round the circle between it and the straw's edge (0 over the straw, -1 when
    // no arc is in play or all stand still).
    float clearanceFrames = -1;
  };
  Look LookNow(float dt) const;

 private:
  struct Hazard {
    float bandInner;           // the straw touches it once its top reaches here
    std::vector<Span> spans;   // by frame
  };
  struct PickupHazard {
    eng::Vec2 centre;  // world position now, about the turning centre
    eng::Vec2 pivot;
    float radius;
    float turnPerFrame;  // degrees
  };
  void Gather(float dt);
  bool PathIsSafe(bool holdFirst, float dt) const;
  bool Touches(const LineModel& m, int frame) const;

  Player& m_player;
  StageMgr& m_stage;
  EnemyMgr& m_enemies;
  StageItemMgr* m_items;
  Config m_cfg;
  LineModel m_model;
  std::vector<Hazard> m_arcs;
  size_t m_arcCount = 0;
  std::vector<PickupHazard> m_pickups;
  float m_halfAngleWidth = 0;  // extra degrees for the straw's own width, at the band
  long m_holds = 0, m_waits = 0;
};
