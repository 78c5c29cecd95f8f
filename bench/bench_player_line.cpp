// Cost of one frame of steady play for the player line and its straw (hold, draw a ring in,
// release, ring changes), against an empty frame of the same scene, and the heap allocations such
// frames make (there should be none).
#include <benchmark/benchmark.h>

#include "bench/support/Frames.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "stage/MineObject.h"
#include "stage/Player.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"


namespace {

constexpr float kStep = 1.0f / 60.0f;

struct PlayScene {
  eng::Scene scene;
  eng::ContactSystem contacts{scene};
  StageMgr* stage = nullptr;
  Player* player = nullptr;
  int frame = 0;
  long rings = 0;  // rings drawn in, to show the script really plays

  PlayScene() {
    eng::Time::Reset();
    {
      eng::Scene::BuildScope build(scene);
      eng::GameObject* sm = scene.CreateObject("StageMgr");
      stage = sm->AddComponent<StageMgr>();
      for (int i = 0; i < 3; ++i)
        stage->RollList.push_back(scene.CreateObject("Roll" + std::to_string(i), sm)->AddComponent<RollObject>());
      StageInfo info;
      info.RollMax = 3;
      info.EnemyMax = 0;
      info.ColorList = {eng::Color(1, 0, 0, 1), eng::Color(0, 1, 0, 1), eng::Color(0, 0, 1, 1)};
      stage->StageList.push_back(info);

      eng::GameObject* po = scene.CreateObject("Player");
      player = po->AddComponent<Player>();
      player->ColGroup = BuildPlayerStraw(scene, po, eng::MakeMaterial(eng::Color::White()), &player->LineList);
      player->StageManager = stage;
      auto* avatar = scene.CreateObject("Avatar", po)->AddComponent<MineObject>();
      avatar->TargetMat = eng::MakeMaterial(eng::Color::White());
      player->MineList.push_back(avatar);
      for (int i = 0; i < 2; ++i) player->ItemHitEffectList.push_back(scene.CreateObject("Fx", po));
    }
    player->Init();
    stage->Load(0);
    stage->GameStart();
    player->GameStart();
    // Warm up: every pool and list reaches its steady size.
    for (int i = 0; i < 2000; ++i) Step();
  }

  // Scripted input: hold for 3 s, let go for 0.25 s, tap twice quickly; rings whole again before
  // the last one so the stage never ends.
  void Step() {
    const int t = frame++ % 240;
    if (t == 0) player->ButtonPress(true);
    if (t == 180 || t == 205 || t == 215) player->ButtonPress(false);
    if (t == 195 || t == 210) player->ButtonPress(true);
    if (stage->NowRollLine == 0) stage->GameStart();
    const int line = stage->NowRollLine;
    scene.Frame(kStep);
    if (stage->NowRollLine != line) ++rings;
  }
};

void BM_EmptyFrame(benchmark::State& state) { benchsupport::RunEmptyFrames(state, kStep); }
BENCHMARK(BM_EmptyFrame);

void BM_PlayerLineFrame(benchmark::State& state) {
  PlayScene s;
  const long ringsBefore = s.rings;
  const double allocs = benchsupport::AllocsPerStep(state, [&] { s.Step(); });
  const double frames = static_cast<double>(state.iterations());
  state.counters["rings_per_1000_frames"] =
      frames ? 1000.0 * static_cast<double>(s.rings - ringsBefore) / static_cast<double>(frames) : 0;
  if (allocs > 0) state.SkipWithError("steady play allocated on the heap");
}
BENCHMARK(BM_PlayerLineFrame);

}  // namespace

BENCHMARK_MAIN();
