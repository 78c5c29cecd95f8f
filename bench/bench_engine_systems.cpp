// Cost of a frame of the engine's per-frame systems as play uses them: trigger contacts between a
// four-segment straw, twelve rotating arcs and twenty revolving pickups; particle effects switched
// on again and again; audio sources started, faded and looping; tweens turning round and glides;
// a line; and the draw list collected and sorted. Compared with an empty frame, and with the heap
// allocations such frames make (there must be none once warmed up).
#include <benchmark/benchmark.h>

#include "bench/support/Frames.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/Audio.h"
#include "engine/Draw.h"
#include "engine/Line.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "kit/Tween.h"


namespace {

// Systems makes a scene and steps it 240 times in its constructor, so the timed loops begin after
// the warm-up. Step runs one scene frame and then collects the draw list. BM_EmptyFrame and
// BM_EngineSystemsFrame both go through it and differ only in whether Build has filled the scene.
// Inside a full scene Conductor causes the changes from its own frame count, while the Counter
// components add to one shared total in Systems through raw pointers, so a Systems must stay in
// place while its scene runs.
constexpr float kStep = 1.0f / 60.0f;

struct Spin : eng::Component {
  float speed = 100;
  void Update() override {
    // fmod keeps the angle under a full turn however long the benchmark runs: 359 plus 100/60
    // gives about 360.67, stored as 0.67.
    transform().localRotation = std::fmod(transform().localRotation + speed * eng::Time::deltaTime, 360.0f);
  }
};

struct Counter : eng::Component, eng::TriggerListener {
  // Must be set before the first contact, because OnTriggerEnter writes through it without a null
  // check.
  long* hits = nullptr;
  void OnTriggerEnter(eng::Collider&) override { ++*hits; }
};

// The straw grows and retracts; every so often the effects, sounds and glides are started again.
struct Conductor : eng::Component {
  eng::GameObject* straw = nullptr;
  eng::GameObject* world = nullptr;
  eng::ParticleSystem* effects[6]{};
  eng::AudioSource* sounds[13]{};
  int frame = 0;
  void Update() override {
    ++frame;
    // Runs between 0 and 9, one grow and retract taking about 126 frames (2 pi / 0.05).
    const float len = 4.5f + 4.5f * std::sin(static_cast<float>(frame) * 0.05f);
    for (eng::GameObject* seg : straw->children()) seg->transform.localScale = {1, len, 1};
    if (frame % 30 == 0) {
      // The index stays in 0 to 4, so the looping effect in slot 5 is never switched off here.
      // Frame 30 picks effect 1, frame 150 effect 0.
      eng::GameObject& fx = effects[frame / 30 % 5]->gameObject();
      fx.SetActive(false);
      fx.SetActive(true);
    }
    // Only sources 0 to 11 are started here; source 12 is the loop, and the next line just changes
    // its volume.
    if (frame % 20 == 0) sounds[frame / 20 % 12]->Play();
    sounds[12]->volume = 0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.02f);
    // The target's x goes 1, 2, 0 at frames 60, 120, 180, so each glide heads for a different
    // place from the one before.
    if (frame % 60 == 0) kit::MoveTo(*world, {static_cast<float>(frame / 60 % 3), 0, -2}, 0.5f);
  }
};

struct Systems {
  eng::Scene scene;
  // Takes the scene by reference, so it has to be declared after it: members are built in this
  // order and destroyed in reverse.
  eng::ContactSystem contacts{scene};
  eng::DrawList list;
  long hits = 0;

  explicit Systems(bool full) {
    eng::Time::Reset();
    eng::AudioSource::SetMixerDriven(false);
    if (full) Build();
    // Conductor starts a sound every 20 frames, so 240 is just enough for all twelve to have
    // played; the five restarted effects have each had a turn by frame 150.
    for (int i = 0; i < 240; ++i) Step();  // warm up: every pool and list has reached its size
  }

  void Build() {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* world = scene.CreateObject("World");
    world->AddComponent<kit::TweenPosition>()->forMoveTo = true;
    world->GetComponent<kit::TweenPosition>()->SetEnabled(false);
    auto* conductor = world->AddComponent<Conductor>();
    conductor->world = world;

    eng::GameObject* straw = scene.CreateObject("Straw", world);
    straw->AddComponent<Counter>()->hits = &hits;
    for (int i = 0; i < 4; ++i) {
      eng::GameObject* seg = scene.CreateObject("Seg" + std::to_string(i), straw);
      auto* box = seg->AddComponent<eng::BoxCollider>();
      // The box covers local y from 0 to 1, so scaling the segment's y stretches it outward from
      // the base: a scale of 9 reaches y = 9.
      box->center = {0, 0.5f};
      box->size = {0.3f, 1};
      box->group = 1;
      seg->AddComponent<Counter>()->hits = &hits;
    }
    conductor->straw = straw;
    auto* line = straw->AddComponent<eng::LineRenderer>();
    const eng::Vec2 pts[2] = {{0, 0}, {0, 9}};
    line->SetPositions(pts, 2);

    for (int ring = 0; ring < 3; ++ring)
      for (int k = 0; k < 4; ++k) {
        eng::GameObject* arc = scene.CreateObject("Arc", world);
        auto* sc = arc->AddComponent<eng::SectorCollider>();
        // Inner radii are 8.5, 10 and 11.5. At its full length of 9 the straw gets into the first
        // ring only.
        sc->innerRadius = 8.5f + 1.5f * static_cast<float>(ring);
        sc->outerRadius = sc->innerRadius + 1;
        sc->startAngle = 90.0f * static_cast<float>(k);
        // Spans are 20, 40, 60 and 80 degrees from starts 90 apart, so no two arcs of a ring
        // overlap at the outset.
        sc->angleSpan = 20.0f + 20.0f * static_cast<float>(k);
        // The sign acts on the ring's share only: from the inner ring out, even arcs turn at 60,
        // 90 and 120 degrees a second, odd ones at 60, 30 and 0.
        arc->AddComponent<Spin>()->speed = 60.0f + 30.0f * static_cast<float>(ring) * (k % 2 ? -1.0f : 1.0f);
      }
    eng::GameObject* pickups = scene.CreateObject("Pickups", world);
    pickups->AddComponent<Spin>()->speed = 30;
    for (int i = 0; i < 20; ++i) {
      eng::GameObject* p = scene.CreateObject("Pickup", pickups);
      p->tag = "item";
      // Twenty steps of 18 degrees close the circle. The pickups don't move themselves; the
      // parent's Spin carries them round.
      const float a = static_cast<float>(i) * 18.0f * eng::kDeg2Rad;
      p->transform.localPosition = {6 * std::cos(a), 6 * std::sin(a), 0};
      p->AddComponent<eng::CircleCollider>()->radius = 0.4f;
    }

    for (int i = 0; i < 6; ++i) {
      eng::GameObject* fx = scene.CreateObject("Fx" + std::to_string(i), world);
      auto* ps = fx->AddComponent<eng::ParticleSystem>();
      ps->burstCount = 24;
      ps->startLifetime = 0.6f;
      if (i == 5) {
        ps->loop = true;
        ps->duration = 1;
        ps->ratePerSecond = 20;
      }
      conductor->effects[i] = ps;
    }

    auto clip = std::make_shared<eng::AudioClip>();
    clip->samples.assign(22050, 0.1f);
    for (int i = 0; i < 13; ++i) {
      auto* src = scene.CreateObject("Sound" + std::to_string(i), world)->AddComponent<eng::AudioSource>();
      src->clip = clip;
      src->loop = i == 12;
      conductor->sounds[i] = src;
    }
    // Conductor never calls Play on this one, so it has to start by itself.
    conductor->sounds[12]->playOnAwake = true;

    eng::GameObject* badge = scene.CreateObject("Badge");
    auto* pulse = badge->AddComponent<kit::TweenScale>();
    pulse->from = {1, 1, 1};
    pulse->to = {1.2f, 1.2f, 1};
    pulse->duration = 0.25f;
    // Turns the tween round each time it ends, so the badge pulses for the whole run.
    pulse->onFinished = [pulse] { pulse->Play(!pulse->forward()); };
  }

  void Step() {
    scene.Frame(kStep);
    eng::CollectDrawList(scene, list);
    benchmark::DoNotOptimize(list.cmds().data());
  }
};

void BM_EmptyFrame(benchmark::State& state) {
  Systems s(false);
  for (auto _ : state) s.Step();
}
BENCHMARK(BM_EmptyFrame);

void BM_EngineSystemsFrame(benchmark::State& state) {
  Systems s(true);
  // Taken after the warm-up, so contacts made by those 240 steps stay out of the rate.
  const long hitsBefore = s.hits;
  const double allocs = benchsupport::AllocsPerStep(state, [&] { s.Step(); });
  const double frames = static_cast<double>(state.iterations());
  state.counters["contacts_per_1000_frames"] =
      frames ? 1000.0 * static_cast<double>(s.hits - hitsBefore) / static_cast<double>(frames) : 0;
  state.counters["draw_cmds"] = static_cast<double>(s.list.cmds().size());
  if (allocs > 0) state.SkipWithError("steady frames allocated on the heap");
}
BENCHMARK(BM_EngineSystemsFrame);

// The contact step alone, on the same scene with its shapes still moving.
void BM_ContactStep(benchmark::State& state) {
  Systems s(true);
  const double allocs = benchsupport::AllocsPerStep(state, [&] { s.contacts.Step(s.scene); }, "allocs_per_step");
  if (allocs > 0) state.SkipWithError("the contact step allocated on the heap");
}
BENCHMARK(BM_ContactStep);

}  // namespace

BENCHMARK_MAIN();
