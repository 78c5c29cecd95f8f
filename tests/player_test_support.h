#pragma once
// Small scenes for the tests of the player line, the straw and the play button: the straw in the
// play-field layout under a player object, plus helpers to step frame time and to count the
// gameplay notifications.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Draw.h"
#include "engine/Line.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "stage/Notification.h"
#include "stage/Player.h"
#include "stage/PlayerCol.h"
#include "stage/PlayerColGroup.h"

namespace playertest {

constexpr float kStep = 1.0f / 60.0f;

// Counts raises of one notification for the lifetime of the counter.
class RaiseCounter {
 public:
  explicit RaiseCounter(Notification& n) : n_(n) { token_ = n_.Add([this] { ++count; }); }
  ~RaiseCounter() { n_.Remove(token_); }
  RaiseCounter(const RaiseCounter&) = delete;
  RaiseCounter& operator=(const RaiseCounter&) = delete;
  int count = 0;

 private:
  Notification& n_;
  Notification::Token token_ = 0;
};

// Advances the engine's frame time by one fixed step, as a frame of the loop would.
inline void StepTime(float dt = kStep) { eng::Time::Advance(dt); }

// A straw under a player object; the player is not linked to the straw (its ColGroup stays empty)
// so that tests of the straw see exactly the group's own behaviour.
struct StrawScene {
  eng::Scene scene;
  Player* player = nullptr;
  PlayerColGroup* group = nullptr;
  eng::MaterialRef contentMat;
  std::vector<eng::LineRenderer*> looks;

  StrawScene() {
    eng::Time::Reset();
    eng::Scene::BuildScope build(scene);
    eng::GameObject* p = scene.CreateObject("Player");
    player = p->AddComponent<Player>();
    contentMat = eng::MakeMaterial(eng::Color::White(), "straw content");
    group = BuildPlayerStraw(scene, p, contentMat, &looks);
  }
  PlayerCol* content(int i) const { return group->ColList[static_cast<size_t>(i)]; }
  PlayerCol* spoid() const { return group->Spoid; }
};

}  // namespace playertest
