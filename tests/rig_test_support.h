#pragma once
// The whole play field headless, for tests that run gameplay through every real object: the
// shipped stages (or stage records put in their place), the play button, the contacts.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "harness/AutoPlay.h"
#include "scene/PlayFieldBuilder.h"
#include "harness/HeadlessGame.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "gameplay_test_support.h"
#include "stage/AutoPlayer.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/StageMgr.h"

namespace rigtest {

inline ringsip::HeadlessOptions Options(uint64_t seed = 1, bool sound = true) {
  ringsip::HeadlessOptions o;
  o.seed = seed;
  o.quietLog = true;
  o.field.sound = sound;
  return o;
}

struct Rig {
  ringsip::HeadlessGame game;
  ringsip::PlayField& f;

  explicit Rig(uint64_t seed = 1, bool sound = true) : game(Options(seed, sound)), f(game.field()) {
    EXPECT_TRUE(game.ok()) << game.error();
  }

  // Puts `stage` in the list at index `level` (the shipped stages around it stay).
  void SetStage(int level, StageInfo stage) { f.stageMgr->StageList.at(static_cast<size_t>(level)) = std::move(stage); }
  void Start(int level) { game.StartStage(level); }

  // The play button, as a finger on it.
  void Press() { f.button->OnPress(true); }
  void Release() { f.button->OnPress(false); }
  void Frame() { game.Frame(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until `cond` holds; the number run, or -1 after `limit`.
  int FramesUntil(const std::function<bool()>& cond, int limit = 6000) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (cond()) return i;
    }
    return -1;
  }
  // Plays on with the auto-player until play stops (or `limit` frames); frames run.
  int AutoPlay(int limit = 36000) {
    AutoPlayer planner(*f.player, *f.stageMgr, *f.enemyMgr, f.items);
    bool held = f.player->BtnPressed;  // the finger may still be down from before
    int n = 0;
    while (f.player->Status() == Player::eStatus::play && n < limit) {
      const bool hold = planner.Decide(game.step());
      if (hold != held) {
        held = hold;
        f.button->OnPress(held);
      }
      Frame();
      ++n;
    }
    return n;
  }

  Player::eStatus status() const { return f.player->Status(); }
  float arcLeft() const { return f.rings[static_cast<size_t>(f.stageMgr->NowRollLine)]->AngleSpan(); }
  UserInfo& user() const { return *UserInfo::Manager; }
};

// A stage without arcs, of `rings` rings.
inline StageInfo Bare(int rings = 1, eGameType type = eGameType::def, int special = 0, int playTime = 0) {
  return gametest::MakeStage(rings, {}, type, special, playTime);
}

}  // namespace rigtest
