#pragma once
// Small scenes for the tests of the stage manager, the enemy arcs, the pickups, the rewards and
// the scenery: rings, arc objects and their effects built in code, stage records made by hand,
// and a sound manager with thirteen silent sources.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "core/ProgramDefine.h"
#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "kit/RollObjectPie.h"
#include "stage/Enemy.h"
#include "stage/EnemyMgr.h"
#include "stage/RollObject.h"
#include "stage/StageInfo.h"
#include "stage/StageItemMgr.h"
#include "stage/StageMgr.h"

namespace gametest {

constexpr float kStep = 1.0f / 60.0f;

inline void Frames(eng::Scene& scene, int n, float dt = kStep) {
  for (int i = 0; i < n; ++i) scene.Frame(dt);
}
// Frames for `seconds` of game time at the fixed step.
inline void Run(eng::Scene& scene, float seconds, float dt = kStep) {
  Frames(scene, static_cast<int>(seconds / dt + 0.5f), dt);
}

inline const std::array<eng::Color, 3> kRingColors{eng::Color::Hex(0xFF4040), eng::Color::Hex(0x40FF40),
                                                   eng::Color::Hex(0x4040FF)};

inline EnemyInfo Arc(EnemyLength len = EnemyLength::Normal, EnemyDirection dir = EnemyDirection::RightLoop,
                     EnemySpeed speed = EnemySpeed::Normal, float angle = 0) {
  EnemyInfo e;
  e.Length = len;
  e.Dir = dir;
  e.Speed = speed;
  e.Angle = angle;
  return e;
}

// A stage with `rollMax` rings in the three test colours and one enemy line per entry of `lines`.
inline StageInfo MakeStage(int rollMax, const std::vector<std::vector<EnemyInfo>>& lines = {},
                           eGameType type = eGameType::def, int special = 0, int playTime = 0) {
  StageInfo s;
  s.GameType = type;
  s.PlayTime = playTime;
  s.RollMax = rollMax;
  s.SpecialInfo = special;
  s.ColorList.assign(kRingColors.begin(), kRingColors.end());
  s.EnemyMax = static_cast<int>(lines.size());
  for (const auto& line : lines) {
    EnemyLineInfo l;
    for (const auto& a : line) l.Add(a);
    s.EnemyList.push_back(l);
  }
  return s;
}

// Rings, arcs and the managers of a stage, laid out as the main scene has them. Arc objects are
// their own objects at the centre; their destroy and stop-time effects are separate objects.
struct StageField {
  eng::Scene& scene;
  StageMgr* mgr = nullptr;
  EnemyMgr* enemies = nullptr;
  StageItemMgr* items = nullptr;
  eng::GameObject* lineBreak = nullptr;
  std::vector<RollObject*> rings;
  std::array<std::vector<Enemy*>, 3> arcs;
  std::array<std::vector<eng::GameObject*>, 3> destroyFx;
  std::array<std::vector<eng::GameObject*>, 3> timeFx;

  StageField(eng::Scene& s, int ringCount = 3, int arcsPerLine = 2) : scene(s) {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* root = scene.CreateObject("StageMgr");
    mgr = root->AddComponent<StageMgr>();
    enemies = scene.CreateObject("EnemyMgr")->AddComponent<EnemyMgr>();
    items = scene.CreateObject("StageItemMgr")->AddComponent<StageItemMgr>();
    lineBreak = scene.CreateObject("LineBreakEffect");
    lineBreak->SetActive(false);
    for (int i = 0; i < ringCount; ++i) {
      eng::GameObject* o = scene.CreateObject("Ring" + std::to_string(i));
      auto* pie = o->AddComponent<RollObjectPie>();
      auto* ring = o->AddComponent<RollObject>();
      ring->PieObject = pie;
      ring->Mat = eng::MakeMaterial(eng::Color::White());
      rings.push_back(ring);
    }
    for (int k = 0; k < 3; ++k) {
      for (int j = 0; j < arcsPerLine; ++j) {
        const std::string n = "Arc" + std::to_string(k) + "_" + std::to_string(j);
        eng::GameObject* o = scene.CreateObject(n);
        o->AddComponent<RollObjectPie>();
        o->AddComponent<eng::SectorCollider>();
        auto* e = o->AddComponent<Enemy>();
        e->EffDestroy = scene.CreateObject(n + "_Destroy");
        e->TimeEffect = scene.CreateObject(n + "_Time");
        arcs[static_cast<size_t>(k)].push_back(e);
        destroyFx[static_cast<size_t>(k)].push_back(e->EffDestroy);
        timeFx[static_cast<size_t>(k)].push_back(e->TimeEffect);
      }
    }
    enemies->Line1List = arcs[0];
    enemies->Line2List = arcs[1];
    enemies->Line3List = arcs[2];
    mgr->EnemyManager = enemies;
    mgr->ItemManger = items;
    mgr->RollList = rings;
    mgr->LineBreakEffect = lineBreak;
  }

  // Puts stages into the list as the loader would.
  void SetStages(std::vector<StageInfo> stages) {
    mgr->StageList = std::move(stages);
    ProgramDefine::MaxStage = static_cast<int>(mgr->StageList.size());
  }
  Enemy* arc(int line, int j) const { return arcs[static_cast<size_t>(line)][static_cast<size_t>(j)]; }
  bool ringOn(int line) const { return rings[static_cast<size_t>(line)]->gameObject().activeSelf(); }
};

// A sound manager with thirteen sources, each with a short clip; the looping one at full volume
// `waveVolume`. Installed as SoundManager::Manager through Init.
struct SoundRig {
  SoundManager* mgr = nullptr;
  std::vector<eng::AudioSource*> sources;

  explicit SoundRig(eng::Scene& scene, float waveVolume = 1.0f) {
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = "beep";
    clip->sampleRate = 1000;
    clip->samples.assign(500, 0.0f);  // 0.5 s
    {
      eng::Scene::BuildScope build(scene);
      eng::GameObject* o = scene.CreateObject("SoundManager");
      mgr = o->AddComponent<SoundManager>();
      for (int i = 0; i < SoundManager::SoundCount; ++i) {
        auto* s = scene.CreateObject("Sound" + std::to_string(i), o)->AddComponent<eng::AudioSource>();
        s->clip = clip;
        s->volume = i == static_cast<int>(eSound::vantrel) ? waveVolume : 1.0f;
        sources.push_back(s);
      }
      mgr->SoundList = sources;
    }
    SoundManager::Init();
  }
  eng::AudioSource* source(eSound s) const { return sources[static_cast<size_t>(s)]; }
  eng::AudioSource* click() const { return sources[0]; }
  eng::AudioSource* wave() const { return source(eSound::vantrel); }
};

}  // namespace gametest
