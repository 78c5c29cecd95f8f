// Cost of one frame of steady play for the stage side: three rings drawn in and gliding inward,
// arcs with random turns and speed changes, revolving pickups, self-switching effects, the loop
// sound's fades and a scrolling texture, against an empty frame; and the heap allocations such
// frames make (there should be none).
#include <benchmark/benchmark.h>

#include "bench/support/Frames.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "core/SoundManager.h"
#include "effects/EffAutoDestruct.h"
#include "effects/uvScroll.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "kit/RollObjectPie.h"
#include "stage/Enemy.h"
#include "stage/EnemyMgr.h"
#include "stage/RollObject.h"
#include "stage/StageInfo.h"
#include "stage/StageItem.h"
#include "stage/StageItemMgr.h"
#include "stage/StageMgr.h"


namespace {

constexpr float kStep = 1.0f / 60.0f;
// RandomArc's starting angles are spaced 120 degrees apart to suit this count, giving 0, 120 and
// 240, so changing it calls for a new spacing in the stage setup too.
constexpr int kArcsPerLine = 3;

EnemyInfo RandomArc(float angle) {
  EnemyInfo e;
  e.Length = EnemyLength::Random;
  e.Dir = EnemyDirection::Random;
  e.Speed = EnemySpeed::Random;
  e.Angle = angle;
  return e;
}

// The raw pointers refer to objects created through `scene`, and this struct never deletes them.
// `contacts` is built from `scene`, so it has to stay declared after it: members are constructed
// in declaration order and destroyed in reverse.
struct StageScene {
  eng::Scene scene;
  eng::ContactSystem contacts{scene};
  StageMgr* stage = nullptr;
  EnemyMgr* enemies = nullptr;
  StageItemMgr* items = nullptr;
  SoundManager* sound = nullptr;
  std::vector<eng::GameObject*> effects;
  int frame = 0;
  long rings = 0;

  StageScene() {
    eng::Time::Reset();
    {
      // The build scope closes before SoundManager::Init and the stage load below, so both run
      // once every manager has its lists and links filled in.
      eng::Scene::BuildScope build(scene);
      eng::GameObject* sm = scene.CreateObject("StageMgr");
      stage = sm->AddComponent<StageMgr>();
      enemies = scene.CreateObject("EnemyMgr")->AddComponent<EnemyMgr>();
      items = scene.CreateObject("StageItemMgr")->AddComponent<StageItemMgr>();
      stage->EnemyManager = enemies;
      stage->ItemManger = items;
      stage->LineBreakEffect = scene.CreateObject("LineBreak");
      for (int i = 0; i < 3; ++i) {
        eng::GameObject* r = scene.CreateObject("Roll" + std::to_string(i));
        r->AddComponent<RollObjectPie>();
        stage->RollList.push_back(r->AddComponent<RollObject>());
      }
      // k picks the ring's list and j the arc within it, nine arcs in all. Each arc gets two
      // inactive effect objects of its own, made by looping over the addresses of its two effect
      // pointers.
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < kArcsPerLine; ++j) {
          eng::GameObject* a = scene.CreateObject("Arc");
          a->AddComponent<RollObjectPie>();
          a->AddComponent<eng::SectorCollider>();
          auto* e = a->AddComponent<Enemy>();
          for (eng::GameObject** fx : {&e->EffDestroy, &e->TimeEffect}) {
            *fx = scene.CreateObject("ArcFx");
            (*fx)->AddComponent<eng::ParticleSystem>()->startLifetime = 0.4f;
            (*fx)->AddComponent<EffAutoDestruct>();
            (*fx)->SetActive(false);
          }
          (k == 0 ? enemies->Line1List : k == 1 ? enemies->Line2List : enemies->Line3List).push_back(e);
        }
      for (int g = 0; g < 5; ++g) {
        eng::GameObject* group = scene.CreateObject("Group", &items->gameObject());
        items->GroupList.push_back(group);
        for (int i = 0; i < 4; ++i) {
          eng::GameObject* p = scene.CreateObject("Pickup", group);
          p->tag = "item";
          // The four pickups of a group sit at local heights 9, 10, 11 and 12, so they do not
          // coincide.
          p->transform.localPosition = {0, 9.0f + static_cast<float>(i), 0};
          p->AddComponent<eng::CircleCollider>();
          p->AddComponent<StageItem>();
        }
      }
      for (int i = 0; i < 4; ++i) {
        eng::GameObject* fx = scene.CreateObject("HitFx");
        fx->AddComponent<eng::ParticleSystem>()->startLifetime = 0.5f;
        fx->AddComponent<EffAutoDestruct>();
        // Hit effects start inactive; Step switches one on per 180-frame cycle.
        fx->SetActive(false);
        effects.push_back(fx);
      }
      eng::GameObject* floor = scene.CreateObject("Floor");
      floor->AddComponent<RollObjectPie>();
      floor->AddComponent<uvScroll>();

      eng::GameObject* so = scene.CreateObject("SoundManager");
      sound = so->AddComponent<SoundManager>();
      auto clip = std::make_shared<eng::AudioClip>();
      clip->sampleRate = 1000;
      // 300 samples at 1000 per second make a silent clip of 0.3 s, and every source shares this
      // one clip.
      clip->samples.assign(300, 0.0f);
      for (int i = 0; i < SoundManager::SoundCount; ++i) {
        auto* src = scene.CreateObject("Sound", so)->AddComponent<eng::AudioSource>();
        src->clip = clip;
        sound->SoundList.push_back(src);
      }
    }
    SoundManager::Init();
    StageInfo info;
    info.RollMax = 3;
    info.EnemyMax = 3;
    info.SpecialInfo = 4;
    info.ColorList = {eng::Color(1, 0, 0, 1), eng::Color(0, 1, 0, 1), eng::Color(0, 0, 1, 1)};
    for (int k = 0; k < 3; ++k) {
      EnemyLineInfo line;
      for (int j = 0; j < kArcsPerLine; ++j) line.Add(RandomArc(120.0f * static_cast<float>(j)));
      info.EnemyList.push_back(line);
    }
    // The stage must be in the list before Load(0) selects it by index, and the enemy load after
    // that reads the stored entry.
    stage->StageList.push_back(info);
    stage->Load(0);
    enemies->Load(25, stage->StageList[0]);  // past both hold-backs: random turns and speeds run
    stage->GameStart();
    // 4000 frames are 22 full cycles of 180 plus 40, so measuring starts at t = 40, in the middle
    // of a draw. By then each of the four hit effects has been switched on at least five times.
    for (int i = 0; i < 4000; ++i) Step();  // every pool and list reaches its steady size
  }

  // Draw in 2 s of every 3 s, with the loop sound fading in and out; a pickup effect now and then,
  // stop time for a while and a bomb; the stage starts over after its last ring.
  void Step() {
    // `frame` is already incremented when the effect index below is worked out. On the step that
    // starts with frame 210, t is 30 and 211 / 180 gives effect 1.
    const int t = frame++ % 180;
    if (t == 0) sound->VantrelStart();
    if (t == 120) sound->VantrelStop();
    // The t < 120 test comes first, so PullRoll is not called at all in the last 60 frames of a
    // cycle. A true result counts as one finished ring, and the stage then either restarts or
    // moves to its next ring.
    if (t < 120 && stage->PullRoll(5.0f)) {
      ++rings;
      if (stage->IsClear())
        stage->GameRestart();
      else
        stage->NextRoll();
    }
    if (t == 30) effects[static_cast<size_t>(frame / 180) % effects.size()]->SetActive(true);
    if (t == 60) stage->UseItemTime(true);
    if (t == 100) stage->UseItemTime(false);
    if (t == 150) stage->UseBomb();
    // The scene advances last, so the frame sees all the input applied above.
    scene.Frame(kStep);
  }
};

void BM_EmptyFrame(benchmark::State& state) { benchsupport::RunEmptyFrames(state, kStep); }
BENCHMARK(BM_EmptyFrame);

void BM_StageFrame(benchmark::State& state) {
  StageScene s;
  // Rings finished during the constructor's warm-up are subtracted, leaving those of the measured
  // frames.
  const long ringsBefore = s.rings;
  const double allocs = benchsupport::AllocsPerStep(state, [&] { s.Step(); });
  const double frames = static_cast<double>(state.iterations());
  // Scaled to a rate so that runs of different lengths compare: 5 rings in 2000 frames give 2.5.
  // With no iterations it reports 0 instead of dividing by zero.
  state.counters["rings_per_1000_frames"] =
      frames ? 1000.0 * static_cast<double>(s.rings - ringsBefore) / static_cast<double>(frames) : 0;
  // There is no tolerance here: any figure above zero turns the whole run into an error.
  if (allocs > 0) state.SkipWithError("steady play allocated on the heap");
}
BENCHMARK(BM_StageFrame);

}  // namespace

BENCHMARK_MAIN();
