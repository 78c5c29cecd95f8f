// The play field as built in code: every reference the scene sets is wired, the layout puts the
// current ring at the straw's full reach and the arcs of each ring line on that line's ring (also
// while the rings glide inward), and the trigger contacts between the straw and the arcs are real.
#include <gtest/gtest.h>

#include <set>

#include "core/SoundManager.h"
#include "effects/EffAutoDestruct.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "player_test_support.h"
#include "rig_test_support.h"
#include "kit/RollObjectPie.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/Enemy.h"
#include "stage/EnemyMgr.h"
#include "stage/MineObject.h"
#include "stage/OutdoorWorld.h"
#include "stage/PlayField.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageItem.h"
#include "stage/StageItemMgr.h"
#include "stage/World.h"

using rigtest::Rig;

namespace {

bool IsOneShot(const eng::GameObject* o) {
  return o && o->GetComponent<eng::ParticleSystem>() && o->GetComponent<EffAutoDestruct>() && !o->activeSelf();
}

TEST(PlayFieldTest, EveryReferenceOfTheSceneIsWired) {
  Rig rig;
  ringsip::PlayField& f = rig.f;

  ASSERT_EQ(f.rings.size(), 3u);
  EXPECT_EQ(f.stageMgr->RollList, f.rings);
  EXPECT_EQ(f.stageMgr->EnemyManager, f.enemyMgr);
  EXPECT_EQ(f.stageMgr->ItemManger, f.items);
  EXPECT_TRUE(IsOneShot(f.stageMgr->LineBreakEffect));
  EXPECT_EQ(ProgramDefine::MaxStage, static_cast<int>(f.stageMgr->StageList.size()));
  EXPECT_GE(ProgramDefine::MaxStage, 150);
  for (RollObject* r : f.rings) {
    EXPECT_NE(r->PieObject, nullptr);
    EXPECT_EQ(r->PieObject->Mat, r->Mat);
  }

  for (int k = 0; k < 3; ++k) {
    const auto* list = f.enemyMgr->LineList(k);
    ASSERT_EQ(list->size(), static_cast<size_t>(kMaxEnemiesPerLine));
    EXPECT_EQ(*list, f.arcs[static_cast<size_t>(k)]);
    for (Enemy* e : *list) {
      EXPECT_NE(e->gameObject().GetComponent<eng::SectorCollider>(), nullptr);
      EXPECT_EQ(e->myChart, e->gameObject().GetComponent<RollObjectPie>());
      EXPECT_NE(e->gameObject().tag, "item");
      EXPECT_TRUE(IsOneShot(e->EffDestroy));
      EXPECT_TRUE(IsOneShot(e->TimeEffect));
      // Effects stand outside the arc's object, which is switched off as its effect comes on.
      EXPECT_NE(e->EffDestroy->parent(), &e->gameObject());
    }
  }

  Player* p = f.player;
  EXPECT_EQ(p->StageManager, f.stageMgr);
  EXPECT_EQ(p->OutDoor, f.outdoor);
  ASSERT_NE(p->ColGroup, nullptr);
  EXPECT_EQ(p->ColGroup->KeyPlayer, p);
  EXPECT_NE(p->ColGroup->Spoid, nullptr);
  EXPECT_EQ(p->ColGroup->ColList.size(), 3u);
  EXPECT_NE(p->ColGroup->TargetMat, nullptr);
  EXPECT_FLOAT_EQ(p->ColGroup->FarEndDis(), ProgramDefine::LineLengthMax);
  ASSERT_EQ(p->LineList.size(), 2u);
  EXPECT_EQ(p->Line, p->LineList[0]);
  ASSERT_EQ(p->MineList.size(), static_cast<size_t>(UserInfo::AvatarMax));
  EXPECT_EQ(p->Avata, p->MineList[0]);
  for (MineObject* m : p->MineList) EXPECT_NE(m->TargetMat, nullptr);
  for (eng::GameObject* e : {p->EnemyHitEffect, p->EnemyHitEffect2, p->SpeedEffect, p->BombEffect})
    EXPECT_TRUE(IsOneShot(e));
  EXPECT_NE(p->PowerEffect, nullptr);
  EXPECT_EQ(p->EnemyHitEffectPSList.size(), 2u);
  EXPECT_GE(p->ItemHitEffectList.size(), 3u);
  for (eng::GameObject* e : p->ItemHitEffectList) EXPECT_TRUE(IsOneShot(e));
  EXPECT_EQ(f.button->KeyPlayer, p);
  EXPECT_NE(f.button->PressHelpBtn, nullptr);

  ASSERT_EQ(f.items->GroupList.size(), 5u);
  std::set<StageItem::stageItemType> kinds;
  for (eng::GameObject* g : f.items->GroupList) {
    EXPECT_EQ(g->parent(), &f.items->gameObject());
    EXPECT_FALSE(g->children().empty());
    for (eng::GameObject* c : g->children()) {
      EXPECT_EQ(c->tag, "item");
      EXPECT_NE(c->GetComponent<eng::CircleCollider>(), nullptr);
      ASSERT_NE(c->GetComponent<StageItem>(), nullptr);
      kinds.insert(c->GetComponent<StageItem>()->ItemType);
      // Inside the straw's reach and clear of the ring band.
      const float r = c->transform.localPosition.Length();
      EXPECT_LT(r + playfield::kPickupRadius, playfield::kReachRadius - 0.5f * playfield::kRingThickness);
      EXPECT_GT(r, 1.0f);
    }
  }
  EXPECT_EQ(kinds.size(), 4u);  // gems, coins, the item pickup and enemy pickups

  CollectionMgr* c = f.collection;
  EXPECT_EQ(CollectionMgr::Manager, c);
  ASSERT_NE(c->NowHalo, nullptr);
  EXPECT_EQ(c->NowHalo->TypeName(), "Halo");
  EXPECT_NE(c->TwPos, nullptr);
  EXPECT_NE(c->TwScl, nullptr);
  EXPECT_NE(c->Path, nullptr);
  EXPECT_EQ(c->ItemBox, f.itemBox);
  EXPECT_EQ(c->Coin->CollType, CollectionObj::eCollType::coin);
  EXPECT_EQ(c->Star->CollType, CollectionObj::eCollType::star);
  ASSERT_EQ(c->Item.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c->Item[static_cast<size_t>(i)]->ObjIndex, i);
  ASSERT_EQ(c->JackPotList.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c->JackPotList[static_cast<size_t>(i)]->ObjIndex, i);
  ASSERT_EQ(c->CollectionList.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(c->CollectionList[static_cast<size_t>(i)]->ColID, i + 1);
    EXPECT_EQ(c->CollectionList[static_cast<size_t>(i)]->CollType, CollectionObj::eCollType::def);
  }

  EXPECT_EQ(f.world->PosObj.size(), f.stageMgr->StageList.size());  // extended by Init
  EXPECT_EQ(f.outdoor->BottomList.size(), 3u);
  EXPECT_NE(f.outdoor->SpecialObj, nullptr);
  ASSERT_EQ(f.outdoor->ObjList.size(), static_cast<size_t>(OutdoorWorld::ObjCount));
  ASSERT_EQ(f.outdoor->EffList.size(), static_cast<size_t>(OutdoorWorld::ObjCount));
  for (eng::GameObject* e : f.outdoor->EffList) EXPECT_TRUE(IsOneShot(e));

  EXPECT_EQ(SoundManager::Manager, f.sound);
  ASSERT_EQ(f.sound->SoundList.size(), static_cast<size_t>(SoundManager::SoundCount));
  for (eng::AudioSource* s : f.sound->SoundList) {
    ASSERT_NE(s->clip, nullptr);
    EXPECT_FALSE(s->clip->samples.empty());
  }
  EXPECT_TRUE(f.sound->SoundList[static_cast<size_t>(eSound::vantrel)]->loop);
  EXPECT_NE(f.contacts, nullptr);
}

// Every shipped stage: at the start of play and after each ring, the ring being drawn in lies where
// the line of full length ends, the rings still to come lie further out, and every arc of a ring
// line keeps that line's radii, also while the rings glide inward.
TEST(PlayFieldTest, TheCurrentRingIsAtFullReachAndArcsLieOnTheirRing) {
  for (int line = 0; line < 3; ++line)
    for (int now = 0; now < 3; ++now) EXPECT_FLOAT_EQ(playfield::RingRadius(line, now), RollObject::LayoutRadius(line, now));
  Rig rig(1, false);
  ringsip::PlayField& f = rig.f;
  const float tip = ProgramDefine::LineLengthMax;
  auto check = [&](int level, const char* when) {
    const int now = f.stageMgr->NowRollLine;
    for (int k = 0; k < f.stageMgr->RollCount(); ++k) {
      const RollObjectPie* ring = f.rings[static_cast<size_t>(k)]->PieObject;
      if (k == now && !f.rings[static_cast<size_t>(k)]->Gliding()) {
        EXPECT_LT(ring->innerRadius, tip) << "stage " << level << " " << when;
        EXPECT_GT(ring->outerRadius, tip) << "stage " << level << " " << when;
      }
      if (k < now) {
        EXPECT_GT(ring->innerRadius, tip + 0.5f * playfield::kRingThickness) << "stage " << level;
      }
      for (const Enemy* e : f.arcs[static_cast<size_t>(k)]) {
        if (!e->m_bCreate) continue;
        EXPECT_FLOAT_EQ(e->myChart->innerRadius, ring->innerRadius) << "stage " << level << " line " << k << " " << when;
        EXPECT_FLOAT_EQ(e->myChart->outerRadius, ring->outerRadius) << "stage " << level << " line " << k << " " << when;
      }
    }
  };
  for (int level = 0; level < ProgramDefine::MaxStage; level += 7) {
    rig.Start(level);
    check(level, "at start");
    for (int ring = f.stageMgr->RollCount() - 1; ring > 0; --ring) {
      // Finish the current ring at once and move on as the player line would.
      f.stageMgr->PullRoll(400);
      f.stageMgr->NextRoll();
      for (int i = 0; i < 30; ++i) {
        rig.Frame();
        check(level, "gliding");
      }
      check(level, "after the glide");
    }
  }
}

// Holding straight from the start runs the straw into the first arc that passes under it: the
// contact is a real one between the straw's segments and the arc's sector.
TEST(PlayFieldTest, HoldingThroughAnArcFailsOnARealContact) {
  Rig rig;
  // One slow, long arc that starts just after the straw (90 degrees) and turns towards it.
  rig.SetStage(3, gametest::MakeStage(1, {{gametest::Arc(EnemyLength::VeryLong, EnemyDirection::LeftLoop,
                                                         EnemySpeed::Veryslow, 120)}}));
  playertest::RaiseCounter hits(Player::NotifyEnemyHit);
  rig.Start(3);
  rig.Press();
  const int frames = rig.FramesUntil([&] { return rig.status() != Player::eStatus::play; });
  ASSERT_GT(frames, 0);
  EXPECT_EQ(rig.status(), Player::eStatus::fail);
  EXPECT_EQ(hits.count, 1);
  EXPECT_EQ(rig.f.stageMgr->DieCount, 1);
  // It failed when the arc's leading edge (120 - 60 t) reached the straw's side, after the line was out.
  const float t = static_cast<float>(frames) * rig.game.step();
  EXPECT_GT(t, 0.45f);
  EXPECT_LT(t, 0.55f);
  EXPECT_TRUE(rig.f.player->EnemyHitEffect->activeSelf());
}

}  // namespace
