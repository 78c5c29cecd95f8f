#include "scene/PlayFieldBuilder.h"

#include <cmath>
#include <map>
#include <future>
#include <mutex>
#include <string>

#include "art/SoundBank.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "effects/EffAutoDestruct.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Line.h"
#include "engine/Log.h"
#include "engine/StartupTimes.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "kit/RollObjectPie.h"
#include "kit/Tween.h"
#include "look/FieldLooks.h"
#include "scene/Startup.h"
#include "stage/Animator.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/Enemy.h"
#include "stage/EnemyMgr.h"
#include "stage/MineObject.h"
#include "stage/OutdoorWorld.h"
#include "stage/PlayField.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/PlayerCol.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageInfo.h"
#include "stage/StageItem.h"
#include "stage/StageItemMgr.h"
#include "stage/StageMgr.h"
#include "stage/World.h"

namespace ringsip {

namespace {

using playfield::kPickupRadius;
using playfield::kReachRadius;

// Drawing layers of what the builder draws itself, back to front (the stand-ins take theirs from
// their looks).
enum Layer : int {
  kRing = 0,
  kArc = 1,
  kStraw = 3,
  kEffect = 6,
};

const eng::Color kArcFill = eng::Color::Hex(0x20202A);
const eng::Color kArcEdge = eng::Color::Hex(0xFF3B5C);
const eng::Color kGemColor = eng::Color::Hex(0x3DDCFF);

eng::Vec3 Polar(float radius, float degrees) {
  return {eng::Cos(degrees * eng::kDeg2Rad) * radius, eng::Sin(degrees * eng::kDeg2Rad) * radius, 0};
}

// The clips of one sample rate, made once per program: on the first call, or on a helper thread
// started by PrepareSoundBank.
std::shared_future<std::vector<eng::AudioClipRef>> SoundBankFuture(int rate, std::launch how) {
  static std::mutex lock;
  static std::map<int, std::shared_future<std::vector<eng::AudioClipRef>>> banks;
  std::lock_guard<std::mutex> hold(lock);
  auto it = banks.find(rate);
  if (it == banks.end()) it = banks.emplace(rate, std::async(how, [rate] { return MakeSoundBank(rate); }).share()).first;
  return it->second;
}

const std::vector<eng::AudioClipRef>& SoundBankAt(int rate) {
  eng::StartupPart part("sounds");
  // The shared state stays in the map, so the reference outlives the future returned here.
  return SoundBankFuture(rate, std::launch::deferred).get();
}

// A one-shot particle burst that switches itself off when its particles have died.
eng::GameObject* OneShot(eng::Scene& scene, const std::string& name, eng::GameObject* parent, eng::Color color,
                         int count, float life, float speed) {
  eng::GameObject* o = scene.CreateObject(name, parent);
  auto* ps = o->AddComponent<eng::ParticleSystem>();
  ps->startColor = color;
  ps->burstCount = count;
  ps->startLifetime = life;
  ps->startSpeed = speed;
  ps->layer = kEffect;
  ps->ReservePool();
  o->AddComponent<EffAutoDestruct>();
  o->SetActive(false);
  return o;
}

// ---- sound ----

SoundManager* BuildSound(eng::Scene& scene, const PlayFieldConfig& cfg) {
  eng::GameObject* o = scene.CreateObject("SoundManager");
  auto* mgr = o->AddComponent<SoundManager>();
  if (!cfg.sound) return mgr;
  const auto& bank = SoundBankAt(cfg.soundSampleRate);
  for (int i = 0; i < SoundManager::SoundCount; ++i) {
    auto* src = scene.CreateObject("Sound" + std::to_string(i), o)->AddComponent<eng::AudioSource>();
    if (static_cast<size_t>(i) < bank.size()) src->clip = bank[static_cast<size_t>(i)];
    mgr->SoundList.push_back(src);
  }
  return mgr;
}

// ---- rings and arcs ----

void BuildRings(eng::Scene& scene, PlayField& f) {
  eng::GameObject* sm = scene.CreateObject("StageMgr");
  f.stageMgr = sm->AddComponent<StageMgr>();
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* r = scene.CreateObject("Roll" + std::to_string(i), sm);
    auto* pie = r->AddComponent<RollObjectPie>();
    pie->layer = kRing;
    pie->rim = eng::Color(1, 1, 1, 0.35f);
    auto* ring = r->AddComponent<RollObject>();
    ring->PieObject = pie;
    ring->Mat = eng::MakeMaterial(eng::Color::White(), "Roll" + std::to_string(i));
    pie->Mat = ring->Mat;
    f.rings.push_back(ring);
  }
  f.stageMgr->RollList = f.rings;
  f.lineBreak = OneShot(scene, "LineBreakEffect", sm, eng::Color::White(), 40, 0.8f, 6);
  f.stageMgr->LineBreakEffect = f.lineBreak;
}

void BuildArcs(eng::Scene& scene, PlayField& f) {
  eng::GameObject* em = scene.CreateObject("EnemyMgr");
  f.enemyMgr = em->AddComponent<EnemyMgr>();
  auto arcMat = eng::MakeMaterial(kArcFill, "Enemy");
  for (int k = 0; k < 3; ++k) {
    eng::GameObject* line = scene.CreateObject("EnemyLine" + std::to_string(k), em);
    for (int j = 0; j < kMaxEnemiesPerLine; ++j) {
      const std::string n = "Enemy" + std::to_string(k) + "_" + std::to_string(j);
      eng::GameObject* a = scene.CreateObject(n, line);
      auto* pie = a->AddComponent<RollObjectPie>();
      pie->layer = kArc;
      pie->Mat = arcMat;
      pie->rim = kArcEdge;
      pie->SetAngleSpan(0);
      pie->Collider = a->AddComponent<eng::SectorCollider>();
      auto* e = a->AddComponent<Enemy>();
      // The effects stand in world space, outside the arc's object, which is switched off right
      // after its destroy effect is switched on.
      e->EffDestroy = OneShot(scene, n + "_Destroy", line, kArcEdge, 20, 0.5f, 5);
      e->TimeEffect = OneShot(scene, n + "_Time", line, eng::Color::Hex(0x6C63FF), 12, 0.6f, 2);
      a->SetActive(false);
      f.arcs[static_cast<size_t>(k)].push_back(e);
    }
  }
  f.enemyMgr->Line1List = f.arcs[0];
  f.enemyMgr->Line2List = f.arcs[1];
  f.enemyMgr->Line3List = f.arcs[2];
  f.stageMgr->EnemyManager = f.enemyMgr;
}

// ---- the player line ----

struct AvatarSpec {
  const char* name;
  MineObject::eMineType type;
  float lineSpeed, angleSpeed;
  unsigned color;
};
// By avatar id. The bought avatars are a little quicker than the first.
constexpr AvatarSpec kAvatars[UserInfo::AvatarMax] = {
    {"base01", MineObject::eMineType::basic, 1.0f, 1.0f, 0xE8E8F0},
    {"cannon02", MineObject::eMineType::scale_x, 1.1f, 1.0f, 0x9AA5B1},
    {"mug03", MineObject::eMineType::basic, 1.0f, 1.1f, 0xF4D6A0},
    {"teapot04", MineObject::eMineType::ani, 1.1f, 1.1f, 0xB8E0D2},
    {"cup05", MineObject::eMineType::basic, 1.2f, 1.0f, 0xFFFFFF},
    {"jarbase06", MineObject::eMineType::scale_x, 1.0f, 1.2f, 0xC9B79C},
    {"gem07", MineObject::eMineType::ani, 1.2f, 1.1f, 0x3DDCFF},
    {"blackhole08", MineObject::eMineType::ani, 1.1f, 1.2f, 0x2A2340},
    {"antiguecannon09", MineObject::eMineType::scale_x, 1.2f, 1.2f, 0x8C6E4A},
    {"spellbook10", MineObject::eMineType::ani, 1.3f, 1.2f, 0x7A4FBF},
    {"flashlightcolor11", MineObject::eMineType::basic, 1.2f, 1.3f, 0xFFE27A},
    {"crystalball12", MineObject::eMineType::ani, 1.3f, 1.3f, 0xC58CFF},
};

void BuildPlayer(eng::Scene& scene, PlayField& f, const PlayFieldConfig& cfg) {
  eng::GameObject* po = scene.CreateObject("Player");
  Player* p = po->AddComponent<Player>();
  f.player = p;

  // The straw: tube, three content segments and the two looks of the line.
  auto contentMat = eng::MakeMaterial(eng::Color::White(), "StrawContent");
  p->ColGroup = BuildPlayerStraw(scene, po, contentMat, &p->LineList);
  for (eng::LineRenderer* look : p->LineList) {
    look->color = eng::Color(1, 1, 1, 0.85f);
    look->layer = kStraw;
  }
  if (p->LineList.size() > 1) p->LineList[1]->color = eng::Color(1.0f, 0.85f, 0.45f, 0.9f);
  for (PlayerCol* c : p->ColGroup->ColList) {
    auto* look = scene.CreateObject("Content", &c->gameObject())->AddComponent<eng::LineRenderer>();
    const eng::Vec2 pts[2] = {{0, 0}, {0, 1}};
    look->SetPositions(pts, 2);
    look->width = playfield::kStrawWidth * 0.6f;
    look->widthFollowsScale = true;
    look->material = contentMat;
    look->layer = kStraw;
  }

  // Avatars, one per id; only the one in use is shown.
  for (size_t i = 0; i < std::size(kAvatars); ++i) {
    const AvatarSpec& s = kAvatars[i];
    eng::GameObject* a = scene.CreateObject(std::string("Avatar_") + s.name, po);
    Animator* ani = s.type == MineObject::eMineType::ani ? a->AddComponent<Animator>() : nullptr;
    auto* m = a->AddComponent<MineObject>();
    m->MineType = s.type;
    m->LineSpeed = s.lineSpeed;
    m->AngleSpeed = s.angleSpeed;
    m->TargetMat = eng::MakeMaterial(eng::Color::Hex(s.color), s.name);
    m->Ani = ani;
    WearLook(*a, FieldThing::Avatar, static_cast<int>(i));
    a->SetActive(false);
    p->MineList.push_back(m);
    f.avatars.push_back(m);
  }

  // Effects: contacts at the straw's tip, pickups flowing into the avatar, the items.
  p->EnemyHitEffect = OneShot(scene, "EnemyHitEffect", po, kArcEdge, 32, 0.8f, 6);
  p->EnemyHitEffect->transform.localPosition = {0, kReachRadius, 0};
  p->EnemyHitEffect2 = OneShot(scene, "EnemyHitEffect2", po, kArcEdge, 24, 0.6f, 4);
  for (eng::GameObject* e : {p->EnemyHitEffect, p->EnemyHitEffect2})
    p->EnemyHitEffectPSList.push_back(e->GetComponent<eng::ParticleSystem>());
  for (int i = 0; i < cfg.itemEffects; ++i)
    p->ItemHitEffectList.push_back(OneShot(scene, "ItemHitEffect" + std::to_string(i), po, kGemColor, 16, 0.4f, 3));
  p->SpeedEffect = OneShot(scene, "SpeedEffect", po, eng::Color::Hex(0xFFB627), 24, 0.6f, 5);
  p->BombEffect = OneShot(scene, "BombEffect", po, eng::Color::Hex(0xFF6B6B), 40, 0.8f, 8);
  // The power-up glow lasts while the item is in force; the player line switches it off.
  eng::GameObject* power = scene.CreateObject("PowerEffect", po);
  auto* glow = power->AddComponent<eng::ParticleSystem>();
  glow->startColor = eng::Color::Hex(0xFF9F43);
  glow->burstCount = 8;
  glow->duration = 1;
  glow->ratePerSecond = 12;
  glow->loop = true;
  glow->layer = kEffect;
  glow->ReservePool();
  power->SetActive(false);
  p->PowerEffect = power;

  // The play button: presses and releases go to the player line.
  eng::GameObject* bo = scene.CreateObject("PlayButton");
  f.button = bo->AddComponent<PlayerButton>();
  f.button->PressHelpBtn = scene.CreateObject("PressHint", bo);
  f.button->PressHelpBtn->SetActive(false);
}

// ---- pickups ----

struct PickupSpec {
  StageItem::stageItemType type;
  float radius, angle;  // in the group's own turning frame
};
using T = StageItem::stageItemType;
// Every pickup lies inside the straw's reach (radius below the ring band), so the straw passes
// through it when the group turns it under the straw. Groups 3 and 4 come back on every try and
// carry enemy pickups that fail the stage.
const std::vector<PickupSpec> kGroups[5] = {
    {{T::gem, 4.5f, 0}, {T::coin, 5.5f, 60}, {T::gem, 6.5f, 120}, {T::coin, 4.5f, 180}, {T::gem, 5.5f, 240},
     {T::coin, 6.5f, 300}},
    {{T::coin, 5.0f, 30}, {T::coin, 6.0f, 90}, {T::gem, 7.0f, 150}, {T::coin, 5.0f, 210}, {T::coin, 6.0f, 270},
     {T::gem, 7.0f, 330}},
    {{T::item, 6.0f, 0}, {T::gem, 5.0f, 120}, {T::gem, 5.0f, 240}},
    {{T::gem, 5.0f, 0}, {T::gem, 6.0f, 90}, {T::enemy, 5.5f, 180}, {T::coin, 6.0f, 270}},
    {{T::coin, 4.5f, 0}, {T::enemy, 6.5f, 72}, {T::gem, 5.5f, 144}, {T::enemy, 4.0f, 216}, {T::coin, 6.5f, 288}},
};

void BuildPickups(eng::Scene& scene, PlayField& f) {
  eng::GameObject* im = scene.CreateObject("StageItemMgr");
  f.items = im->AddComponent<StageItemMgr>();
  for (int g = 0; g < 5; ++g) {
    eng::GameObject* group = scene.CreateObject("ItemGroup" + std::to_string(g), im);
    for (const PickupSpec& s : kGroups[g]) {
      eng::GameObject* o = scene.CreateObject("Pickup", group);
      o->tag = "item";
      o->transform.localPosition = Polar(s.radius, s.angle);
      o->AddComponent<eng::CircleCollider>()->radius = kPickupRadius;
      auto* item = o->AddComponent<StageItem>();
      item->ItemType = s.type;
      WearLook(*o, FieldThing::Pickup, static_cast<int>(f.pickups.size()));
      f.pickups.push_back(item);
    }
    group->SetActive(false);
    f.items->GroupList.push_back(group);
    f.pickupGroups.push_back(group);
  }
  f.stageMgr->ItemManger = f.items;
}

// ---- rewards ----

void BuildRewards(eng::Scene& scene, PlayField& f, const PlayFieldConfig& cfg) {
  eng::GameObject* co = scene.CreateObject("CollectionMgr");
  // Below the outermost ring of a three-ring stage (radius 9 + 2 x 1.35 + half a band), clear of it
  // and of the title's play disc with its highlight ring under it.
  co->transform.localPosition = {0, -(kReachRadius + 4.8f), 0};
  CollectionMgr* c = co->AddComponent<CollectionMgr>();
  f.collection = c;
  WearLook(*co, FieldThing::RewardHalo);

  f.itemBox = scene.CreateObject("ItemBox", co);
  WearLook(*f.itemBox, FieldThing::RewardBox);
  c->ItemBox = f.itemBox;

  // The reveal lifts the reward out of the box and makes it grow.
  eng::GameObject* path = scene.CreateObject("RewardPath", co);
  auto* tp = path->AddComponent<kit::TweenPosition>();
  tp->from = {0, 0, 0};
  tp->to = {0, 7, 0};
  tp->duration = 0.6f;
  tp->ease = kit::Ease::EaseOutQuad;
  tp->SetEnabled(false);
  auto* ts = path->AddComponent<kit::TweenScale>();
  ts->from = {1, 1, 1};
  ts->to = {2.2f, 2.2f, 1};
  ts->duration = 0.6f;
  ts->ease = kit::Ease::EaseOutBack;
  ts->SetEnabled(false);
  c->TwPos = tp;
  c->TwScl = ts;
  c->Path = &path->transform;

  auto reward = [&](const std::string& name, CollectionObj::eCollType type, int id, int index) {
    eng::GameObject* o = scene.CreateObject(name, path);
    auto* r = o->AddComponent<CollectionObj>();
    r->CollType = type;
    r->ColID = id;
    r->ObjIndex = index;
    WearLook(*o, FieldThing::Reward);
    o->SetActive(false);
    return r;
  };
  c->Coin = reward("RewardCoin", CollectionObj::eCollType::coin, 0, 0);
  c->Star = reward("RewardStar", CollectionObj::eCollType::star, 0, 0);
  for (int i = 0; i < static_cast<int>(eItem::Max); ++i)
    c->Item.push_back(reward("RewardItem" + std::to_string(i), CollectionObj::eCollType::item, 0, i));
  static const char kLetters[] = "JACKPOT";
  for (int i = 0; i < 7; ++i)
    c->JackPotList.push_back(
        reward(std::string("RewardLetter") + kLetters[i], CollectionObj::eCollType::jackpot, 0, i));
  for (int id = 1; id <= cfg.collectibles; ++id)
    c->CollectionList.push_back(reward("Collection" + std::to_string(id), CollectionObj::eCollType::def, id, 0));
}

// ---- scenery ----

void BuildScenery(eng::Scene& scene, PlayField& f, const PlayFieldConfig& cfg) {
  eng::GameObject* wo = scene.CreateObject("World");
  f.world = wo->AddComponent<World>();
  auto* glide = wo->AddComponent<kit::TweenPosition>();
  glide->forMoveTo = true;
  glide->SetEnabled(false);
  for (int i = 0; i < cfg.markerCount; ++i) {
    // A winding path upward, one marker per stage.
    eng::GameObject* m = scene.CreateObject("StageMarker" + std::to_string(i), wo);
    m->transform.localPosition = {5.0f * eng::Sin(static_cast<float>(i) * 0.9f), 7.0f * static_cast<float>(i), 0};
    WearLook(*m, FieldThing::Marker, i);
    m->SetActive(false);
    f.world->PosObj.push_back(m);
  }

  eng::GameObject* oo = scene.CreateObject("OutdoorWorld");
  f.outdoor = oo->AddComponent<OutdoorWorld>();
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* g = scene.CreateObject("Ground" + std::to_string(i), oo);
    WearLook(*g, FieldThing::Ground, i);
    g->SetActive(false);
    f.outdoor->BottomList.push_back(g);
  }
  f.outdoor->SpecialObj = scene.CreateObject("SpecialDecoration", oo);
  f.outdoor->SpecialObj->transform.localPosition = {0, 14.5f, 0};
  WearLook(*f.outdoor->SpecialObj, FieldThing::Special);
  f.outdoor->SpecialObj->SetActive(false);
  for (int i = 0; i < OutdoorWorld::ObjCount; ++i) {
    const std::string n(OutdoorWorld::ObjKeys[static_cast<size_t>(i)]);
    eng::GameObject* d = scene.CreateObject("Deco_" + n, oo);
    // Round the lower half of the field, outside the rings and inside the screen's edges.
    d->transform.localPosition = Polar(13.3f, 215.0f + 18.33f * static_cast<float>(i));
    WearLook(*d, FieldThing::Decoration, i);
    d->SetActive(false);
    f.outdoor->ObjList.push_back(d);
    eng::GameObject* fx = OneShot(scene, "DecoEffect_" + n, oo, eng::Color::Hex(0xFFE27A), 24, 0.7f, 4);
    fx->transform.localPosition = d->transform.localPosition;
    f.outdoor->EffList.push_back(fx);
  }
}

}  // namespace

void PrepareSoundBank(int rate) { SoundBankFuture(rate, std::launch::async); }

PlayField BuildPlayField(eng::Scene& scene, const PlayFieldConfig& config) {
  PlayField f;
  f.scene = &scene;
  f.contacts = std::make_unique<eng::ContactSystem>(scene);
  eng::Scene::BuildScope build(scene);
  // Creation order is update order: the sound, the rings, the arcs, then the player line, which
  // sees the arcs where they are in this frame.
  f.sound = BuildSound(scene, config);
  BuildRings(scene, f);
  f.stageMgr->Preloaded = config.stages;
  BuildArcs(scene, f);
  BuildPlayer(scene, f, config);
  BuildPickups(scene, f);
  BuildRewards(scene, f, config);
  BuildScenery(scene, f, config);
  return f;
}

StageRefs StageRefsOf(const PlayField& f) {
  StageRefs r;
  r.StageManager = f.stageMgr;
  r.CollectionManager = f.collection;
  r.WorldManager = f.world;
  r.OutDoor = f.outdoor;
  r.KeyPlayer = f.player;
  r.PlayButton = f.button;
  return r;
}

}  // namespace ringsip
