// The play field's looks: undressed, every object that shows something wears the stand-in of its
// thing; dressed, every ring, arc, avatar, pickup, reward and piece of scenery gets its look (once,
// however often it is dressed), the stand-in discs go, the avatar draws in its
// material's colour and shows its press, rings still to come are veiled, and what is hidden draws
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/RollObjectPie.h"
#include "look/PlayFieldLook.h"
#include "art/Pictures.h"
#include "kit/PictureBook.h"
#include "rig_test_support.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/Enemy.h"
#include "stage/MineObject.h"
#include "stage/OutdoorWorld.h"
#include "stage/PlayField.h"
#include "stage/PlayerCol.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageItem.h"
#include "stage/World.h"
#include "engine/Physics.h"

using eng::Color;
using eng::DrawCmd;
using eng::DrawList;
using rigtest::Rig;

namespace {

constexpr int kThreeRingStage = 23;  // stage 024: three rings, pickups with enemies (group 4)

struct DressedRig : Rig {
  // The base builds the scene and the field first; dressing needs both and so runs in the body.
  // The undressed test uses a plain Rig with the same arguments, so the dressing is the only
  // difference between them.
  DressedRig() : Rig(1, false) { ringsip::DressPlayField(game.scene(), f); }
};

template <class L>
L* Look(const eng::Component* c) {
  // Finds the look on the same object as the given component. A null component gives null, so a
  // missing field object fails the caller's assertion instead of crashing here.
  return c ? c->gameObject().GetComponent<L>() : nullptr;
}

bool StandInShown(const eng::GameObject& o) {
  const auto* d = o.GetComponent<ringsip::StandInLook>();
  return d && d->visible;
}

int Pic(std::string_view name) { return kit::FindPicture(name); }

// Totals the components of all objects in the scene; comparing the total before and after an
// action shows whether anything was added.
size_t ComponentCount(const eng::Scene& s) {
  size_t n = 0;
  for (const auto& o : s.objects()) n += o->components().size();
  return n;
}

}  // namespace

// Under the power-up the straw touches 1.2 times as wide: it is drawn that wide too, tube, content
// and edge, and the tube is exactly as wide as the box that makes the contacts.
TEST(PlayFieldLookTest, TheStrawIsDrawnAsWideAsItTouches) {
  DressedRig rig;
  rig.Start(0);
  rig.Press();
  // The straw draws nothing until it has grown, so the button is held and frames run until the
  // straw is ready, for at most 120 of them.
  ASSERT_GT(rig.FramesUntil([&] { return rig.f.player->ColGroup->StrawOK; }, 120), 0);
  PlayerColGroup& straw = *rig.f.player->ColGroup;
  const auto* box = straw.Spoid->gameObject().GetComponent<eng::BoxCollider>();
  ASSERT_NE(box, nullptr);
  // Collects the line widths on the straw's layer from a draw list of the whole scene. They are
  // sorted so that the comparisons do not depend on drawing order.
  auto widths = [&] {
    DrawList l;
    eng::CollectDrawList(rig.game.scene(), l);
    std::vector<float> w;
    for (const DrawCmd& c : l.cmds())
      if (c.kind == DrawCmd::Kind::Polyline && c.layer == ringsip::looklayer::kStraw) w.push_back(c.width);
    std::sort(w.begin(), w.end());
    return w;
  };
  const std::vector<float> plain = widths();
  ASSERT_GE(plain.size(), 3u) << "edge, tube and content";
  // This search compares floats exactly, so the unpowered tube must take its width straight from
  // the box rather than from a separate constant that is merely close.
  EXPECT_NE(std::find(plain.begin(), plain.end(), box->size.x), plain.end()) << "the tube as wide as its box";
  straw.SetPower(true);
  const std::vector<float> power = widths();
  ASSERT_EQ(power.size(), plain.size());
  // One common factor keeps the sorted order, so equal indices still refer to the same line. A
  // width of 0.5, for instance, should become 0.6.
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_NEAR(power[i], plain[i] * 1.2f, 1e-5f) << i;
  // The width that makes contacts is the box's size times the local scale of the straw's group,
  // read here after the power-up has been switched on. The product may be rounded, so this search
  // allows a small tolerance.
  const float touching = box->size.x * straw.transform().localScale.x;
  EXPECT_NE(std::find_if(power.begin(), power.end(), [&](float w) { return std::fabs(w - touching) < 1e-5f; }),
            power.end());
  straw.SetPower(false);
  // Compared exactly: switching the power off has to bring back the original widths, without any
  // rounding left over from scaling up and down.
  EXPECT_EQ(widths(), plain);
}

TEST(PlayFieldLookTest, EveryGameplayObjectGetsItsLookInsteadOfItsStandIn) {
  DressedRig rig;
  ringsip::PlayField& f = rig.f;

  for (RollObject* r : f.rings) {
    auto* l = Look<ringsip::RingLook>(r);
    ASSERT_NE(l, nullptr);
    // The look must hold this ring and this ring's own pie; with a neighbour's it would draw the
    // wrong line.
    EXPECT_EQ(l->ring, r);
    EXPECT_EQ(l->pie, r->PieObject);
    EXPECT_FLOAT_EQ(r->PieObject->startAngle, 90) << "the gap opens at the straw";
  }
  for (const auto& line : f.arcs)
    for (Enemy* e : line) {
      auto* l = Look<ringsip::ArcLook>(e);
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->pie, e->myChart);
    }
  // The look sits on the Spoid object, beside the collider, but reads its state from the group
  // that owns it.
  auto* strawLook = Look<ringsip::StrawLook>(f.player->ColGroup->Spoid);
  ASSERT_NE(strawLook, nullptr);
  EXPECT_EQ(strawLook->straw, f.player->ColGroup);

  ASSERT_EQ(f.avatars.size(), 12u);
  for (size_t i = 0; i < f.avatars.size(); ++i) {
    auto* l = Look<ringsip::AvatarLook>(f.avatars[i]);
    ASSERT_NE(l, nullptr) << i;
    EXPECT_EQ(l->avatar, f.avatars[i]);
    // An avatar's position in the list is also its picture number, so reordering the list would
    // change which picture each one wears.
    EXPECT_EQ(l->picture, Pic(ringsip::AvatarPictureName(static_cast<int>(i))));
    EXPECT_FALSE(StandInShown(f.avatars[i]->gameObject()));
  }

  // States the expected pictures independently of PickupPicture, which is then checked against the
  // same result. A pickup type missing from this map makes the lookup throw, so a new kind cannot
  // slip through.
  const std::map<StageItem::stageItemType, std::string> pickupPictures = {
      {StageItem::stageItemType::gem, "gem"},
      {StageItem::stageItemType::coin, "coin"},
      {StageItem::stageItemType::item, "gift"},
      {StageItem::stageItemType::enemy, "pickup_enemy"}};
  std::set<StageItem::stageItemType> typesSeen;
  ASSERT_FALSE(f.pickups.empty());
  for (StageItem* p : f.pickups) {
    auto* l = Look<ringsip::PictureLook>(p);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->picture, Pic(pickupPictures.at(p->ItemType)));
    EXPECT_EQ(l->picture, ringsip::PickupPicture(*p));
    EXPECT_FALSE(StandInShown(p->gameObject()));
    typesSeen.insert(p->ItemType);
  }
  // Without this the loop could pass on a field that lacks one of the kinds, leaving its picture
  // untested.
  EXPECT_EQ(typesSeen.size(), 4u);

  // Rewards, by what they give.
  CollectionMgr& c = *f.collection;
  struct Want {
    CollectionObj* reward;
    std::string picture;
  };
  std::vector<Want> wants = {{c.Coin, "coin"}, {c.Star, "reward_star"}};
  // The picture follows from the index stored in the reward, not from its place in the list. The
  // same goes for the letters, while the collectibles go by ColID.
  for (size_t i = 0; i < c.Item.size(); ++i) wants.push_back({c.Item[i], std::string(ringsip::ItemPictureName(c.Item[i]->ObjIndex))});
  for (CollectionObj* r : c.JackPotList) wants.push_back({r, std::string(ringsip::LetterPictureName(r->ObjIndex))});
  for (CollectionObj* r : c.CollectionList) wants.push_back({r, ringsip::CollectPictureName(r->ColID)});
  // Guards the loop below: with an empty list it would have nothing to check and pass.
  ASSERT_EQ(c.JackPotList.size(), 7u);
  ASSERT_EQ(c.CollectionList.size(), 100u);
  for (const Want& w : wants) {
    auto* l = Look<ringsip::PictureLook>(w.reward);
    ASSERT_NE(l, nullptr) << w.picture;
    // An unknown name gives -1, and a look without a picture could hold -1 too. The equality after
    // this would then hold for the wrong reason, so the handle is checked first.
    EXPECT_GE(l->picture, 0) << w.picture;
    EXPECT_EQ(l->picture, Pic(w.picture));
    EXPECT_FALSE(StandInShown(w.reward->gameObject())) << w.picture;
  }
  auto* box = f.itemBox->GetComponent<ringsip::PictureLook>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->picture, Pic("reward_box"));
  EXPECT_FALSE(StandInShown(*f.itemBox));
  auto* glow = c.gameObject().GetComponent<ringsip::GlowLook>();
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->source, c.NowHalo);
  // The halo component stays on the object with only its own drawing turned off, because the
  // manager still switches it and the glow takes its state from it.
  EXPECT_FALSE(c.gameObject().GetComponent<ringsip::Halo>()->visible);

  // Scenery.
  std::set<const eng::GameObject*> markers(f.world->PosObj.begin(), f.world->PosObj.end());
  // A set, so a marker object that occurs more than once in the list is checked only once.
  for (const eng::GameObject* m : markers) {
    auto* l = m->GetComponent<ringsip::MarkerLook>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->picture, Pic("marker"));
    EXPECT_FALSE(StandInShown(*m));
  }
  for (size_t i = 0; i < f.outdoor->BottomList.size(); ++i)
    EXPECT_EQ(f.outdoor->BottomList[i]->GetComponent<ringsip::PictureLook>()->picture,
              Pic(ringsip::GroundPictureName(static_cast<int>(i))));
  EXPECT_EQ(f.outdoor->SpecialObj->GetComponent<ringsip::PictureLook>()->picture, Pic("special"));
  for (size_t i = 0; i < f.outdoor->ObjList.size(); ++i)
    EXPECT_EQ(f.outdoor->ObjList[i]->GetComponent<ringsip::PictureLook>()->picture,
              Pic(ringsip::DecorationPictureName(static_cast<int>(i))));

  // The camera frames the field: the avatar at (360, 600) px, 27 px per unit.
  const eng::Camera* cam = eng::Camera::Find(rig.game.scene(), eng::DrawSpace::World);
  ASSERT_NE(cam, nullptr);
  EXPECT_NEAR(cam->WorldToScreen({0, 0}).x, 360, 1e-3f);
  EXPECT_NEAR(cam->WorldToScreen({0, 0}).y, 600, 1e-3f);
  // 243 px at 27 px per unit is a reach of 9 units. It is subtracted because screen y grows
  // downwards while world y grows upwards.
  EXPECT_NEAR(cam->WorldToScreen({0, playfield::kReachRadius}).y, 600 - 243, 1e-3f);
}

// Undressed (as the headless game leaves it), every object that shows something wears the
// stand-in of its thing, and the stand-ins tell the kinds apart.
TEST(PlayFieldLookTest, AnUndressedFieldShowsTheStandInOfEachThing) {
  Rig rig(1, false);
  ringsip::PlayField& f = rig.f;
  using ringsip::FieldThing;
  auto standIn = [](const eng::GameObject* o, FieldThing thing) -> const ringsip::StandInLook* {
    const auto* s = o ? o->GetComponent<ringsip::StandInLook>() : nullptr;
    EXPECT_NE(s, nullptr) << (o ? o->name : "a missing object");
    if (!s) return nullptr;
    EXPECT_EQ(s->thing, thing) << o->name;
    EXPECT_TRUE(s->visible) << o->name;
    return s;
  };
  for (MineObject* m : f.avatars) {
    if (const auto* s = standIn(&m->gameObject(), FieldThing::Avatar)) {
      EXPECT_EQ(s->material, m->TargetMat) << "the fill follows the ring being drawn in";
    }
  }
  std::map<StageItem::stageItemType, std::set<uint32_t>> colours;
  for (StageItem* p : f.pickups) {
    if (const auto* s = standIn(&p->gameObject(), FieldThing::Pickup)) {
      // Packs the colour into one integer so that a set can hold it, eight bits per channel: (1,
      // 0.5, 0) becomes 255, 127 and 0, that is 0xFF7F00.
      colours[p->ItemType].insert(static_cast<uint32_t>(s->color.r * 255) << 16 |
                                  static_cast<uint32_t>(s->color.g * 255) << 8 | static_cast<uint32_t>(s->color.b * 255));
    }
  }
  std::set<uint32_t> all;
  for (const auto& [type, set] : colours) {
    EXPECT_EQ(set.size(), 1u) << "pickups of one kind share a colour";
    all.insert(set.begin(), set.end());
  }
  // One colour per kind was checked above, so the merged set reaches four only if all four kinds
  // occur and no two share a colour.
  EXPECT_EQ(all.size(), 4u) << "the four kinds of pickup look different";
  CollectionMgr& c = *f.collection;
  const auto* halo = standIn(&c.gameObject(), FieldThing::RewardHalo);
  // Both sides are compared as pointers to the common base class, which shows that they are one
  // and the same component.
  EXPECT_EQ(static_cast<const eng::Component*>(halo), c.NowHalo) << "the collectible manager finds the halo";
  standIn(c.ItemBox, FieldThing::RewardBox);
  for (CollectionObj* r : c.CollectionList) standIn(&r->gameObject(), FieldThing::Reward);
  for (CollectionObj* r : c.JackPotList) standIn(&r->gameObject(), FieldThing::Reward);
  for (eng::GameObject* m : f.world->PosObj) standIn(m, FieldThing::Marker);
  for (eng::GameObject* g : f.outdoor->BottomList) standIn(g, FieldThing::Ground);
  standIn(f.outdoor->SpecialObj, FieldThing::Special);
  for (eng::GameObject* d : f.outdoor->ObjList) standIn(d, FieldThing::Decoration);
}

TEST(PlayFieldLookTest, DressingAgainAddsNothing) {
  // The rig's constructor has dressed the field once already, so the call below is the second
  // time.
  DressedRig rig;
  const size_t before = ComponentCount(rig.game.scene());
  // Objects are counted as well as components, since a repeated dressing could also leave extra
  // objects in the scene.
  const size_t objects = rig.game.scene().objects().size();
  ringsip::DressPlayField(rig.game.scene(), rig.f);
  EXPECT_EQ(ComponentCount(rig.game.scene()), before);
  EXPECT_EQ(rig.game.scene().objects().size(), objects);
}

TEST(PlayFieldLookTest, TheWholeFieldDrawsOnItsLayersWithNoStandInLeft) {
  DressedRig rig;
  // A stage with several rings, arcs and pickups is needed to have something on each of the layers
  // asked for below.
  rig.Start(kThreeRingStage);
  // The auto-player holds and lets go safely; stop once the straw is well out.
  AutoPlayer planner(*rig.f.player, *rig.f.stageMgr, *rig.f.enemyMgr, rig.f.items);
  bool held = false;
  // Ends when the straw reaches a length of 4, when play stops or after 3000 frames. The two
  // assertions after the loop tell these outcomes apart.
  for (int n = 0; n < 3000 && rig.status() == Player::eStatus::play && rig.f.player->LineLength < 4; ++n) {
    const bool hold = planner.Decide(rig.game.step());
    // The button hears only changes, as from a real finger: one call when the hold begins and one
    // when it ends. The argument also updates the remembered state.
    if (hold != held) rig.f.button->OnPress(held = hold);
    rig.Frame();
  }
  ASSERT_EQ(rig.status(), Player::eStatus::play);
  ASSERT_GE(rig.f.player->LineLength, 4) << "the straw should be out";
  DrawList l;
  eng::CollectDrawList(rig.game.scene(), l);
  std::set<int> layers;
  for (const DrawCmd& c : l.cmds()) {
    // The field belongs to the world camera; a command in interface space would be placed by other
    // coordinates and miss the field.
    EXPECT_EQ(c.space, eng::DrawSpace::World);
    layers.insert(c.layer);
  }
  namespace L = ringsip::looklayer;
  for (int want : {L::kBackdrop, L::kGround, L::kRingShadow, L::kRing, L::kArc, L::kPickup, L::kStraw, L::kAvatar,
                   L::kReward})
    EXPECT_TRUE(layers.count(want)) << "nothing on layer " << want;
  // Visits the objects themselves rather than the draw list, because a command does not tell which
  // look it came from. Inactive objects are passed over.
  for (const auto& o : rig.game.scene().objects())
    if (o->activeInHierarchy()) {
      EXPECT_FALSE(StandInShown(*o)) << o->name << " still shows its stand-in";
    }
}

TEST(PlayFieldLookTest, TheAvatarDrawsInItsMaterialsColourAndShowsItsPress) {
  DressedRig rig;
  MineObject* cannon = rig.f.avatars[1];
  ASSERT_EQ(cannon->MineType, MineObject::eMineType::scale_x);
  auto* look = Look<ringsip::AvatarLook>(cannon);
  const Color ring = Color::Hex(0x5EDC8A);
  // The colour doubles as a marker: counting the commands that carry exactly this colour finds the
  // fill region.
  cannon->TargetMat->SetColor(ring);

  // Emits the look directly and returns the largest distance of a polygon point from x = 0, along
  // with the number of fills. The avatar stands at the world's origin, so this is half its drawn
  // width, and the ratio of two results is the stretch.
  auto polygonReach = [&](int& fills) {
    DrawList l;
    look->Emit(l);
    float reach = 0;
    fills = 0;
    for (const DrawCmd& c : l.cmds()) {
      if (c.color == ring) ++fills;
      // Only polygons are measured, since their extent can be read from their points.
      if (c.kind != DrawCmd::Kind::Polygon) continue;
      for (uint32_t i = 0; i < c.count; ++i) reach = std::max(reach, std::fabs(l.points()[c.first + i].x));
    }
    return reach;
  };
  int fills = 0;
  const float rest = polygonReach(fills);
  EXPECT_EQ(fills, 1);
  cannon->gameObject().SetActive(true);
  cannon->Press(true);
  const float pressed = polygonReach(fills);
  EXPECT_EQ(fills, 1);
  // A reach of 0.5 at rest, for example, should become about 1.05. No frame runs between press and
  // measurement, so the stretch has to show at once, and so does its end after the release.
  EXPECT_NEAR(pressed / rest, 2.1f, 0.05f) << "a scale_x avatar is drawn stretched while pressed";
  cannon->Press(false);
  EXPECT_NEAR(polygonReach(fills), rest, 1e-4f);
}

TEST(PlayFieldLookTest, AnAnimatedAvatarMovesOnlyWhileItsAnimatorRuns) {
  DressedRig rig;
  MineObject* teapot = rig.f.avatars[3];
  ASSERT_EQ(teapot->MineType, MineObject::eMineType::ani);
  auto* look = Look<ringsip::AvatarLook>(teapot);
  teapot->gameObject().SetActive(true);
  // Takes the centre of each command as a sign of movement. The vectors are compared exactly, so
  // the smallest shift counts.
  auto emitted = [&] {
    DrawList l;
    look->Emit(l);
    std::vector<eng::Vec2> centres;
    for (const DrawCmd& c : l.cmds()) centres.push_back(c.center);
    return centres;
  };
  const auto still = emitted();
  // Frames pass without a press: time alone must not move the avatar.
  rig.Frames(5);
  EXPECT_EQ(emitted(), still);
  teapot->Press(true);
  rig.Frames(12);
  // The animation is blended in by a weight. Twelve frames must carry it past one half, so that
  // the movement is clearly visible in the next check.
  EXPECT_GT(look->animWeight(), 0.5f);
  EXPECT_NE(emitted(), still);
  teapot->Press(false);
  rig.Frames(60);
  // Exactly zero, not merely small: any weight left over would keep the parts slightly displaced,
  // and the comparison with the resting centres would fail.
  EXPECT_EQ(look->animWeight(), 0.0f);
  EXPECT_EQ(emitted(), still);
}

TEST(PlayFieldLookTest, RingsStillToComeAreVeiledAndTheCurrentOneIsNot) {
  DressedRig rig;
  rig.Start(kThreeRingStage);
  rig.Frames(5);
  const int current = rig.f.stageMgr->NowRollLine;
  ASSERT_EQ(current, 2);
  for (int line = 0; line < 3; ++line) {
    auto* look = Look<ringsip::RingLook>(rig.f.rings[static_cast<size_t>(line)]);
    // A fresh list for each ring, so the counts below belong to that ring alone.
    DrawList l;
    look->Emit(l);
    int veils = 0, shadows = 0;
    for (const DrawCmd& c : l.cmds()) {
      ASSERT_EQ(c.kind, DrawCmd::Kind::Sector);
      // For the current ring the look emits only shadow sectors, so a sector on the ring layer can
      // be nothing but the veil. That makes the layer enough to tell the two apart.
      if (c.layer == ringsip::looklayer::kRing) {
        ++veils;
        EXPECT_NEAR(c.color.r, look->veil.r, 1e-5f);
        EXPECT_NEAR(c.color.a, look->veil.a, 1e-5f) << "a ring one spacing out or more is veiled fully";
      } else {
        EXPECT_EQ(c.layer, ringsip::looklayer::kRingShadow);
        ++shadows;
      }
    }
    EXPECT_EQ(veils, line == current ? 0 : 1) << "ring line " << line;
    EXPECT_GE(shadows, 2) << "ring line " << line;
  }
}

TEST(PlayFieldLookTest, HiddenOrEmptyThingsDrawNothing) {
  DressedRig rig;
  // An arc object that is not in play.
  Enemy* arc = rig.f.arcs[0][0];
  DrawList l;
  // Emit is called directly here, not through the scene, so the look itself has to notice that its
  // object is inactive.
  Look<ringsip::ArcLook>(arc)->Emit(l);
  EXPECT_TRUE(l.cmds().empty());
  arc->gameObject().SetActive(true);
  // Now the object is active, and the empty span alone must suppress the drawing. The list was
  // empty before, so it needs no clearing until the three commands have been counted.
  arc->myChart->SetAngleSpan(0);
  Look<ringsip::ArcLook>(arc)->Emit(l);
  EXPECT_TRUE(l.cmds().empty());
  arc->myChart->SetAngleSpan(40);
  Look<ringsip::ArcLook>(arc)->Emit(l);
  EXPECT_EQ(l.cmds().size(), 3u);  // halo, shadow, core line

  // The reward box's glow follows the halo the collection manager switches.
  auto* glow = rig.f.collection->gameObject().GetComponent<ringsip::GlowLook>();
  // The look is not touched, only the halo it watches: switching that off must silence the glow,
  // and switching it on must bring it back.
  rig.f.collection->NowHalo->SetEnabled(false);
  l.Clear();
  glow->Emit(l);
  EXPECT_TRUE(l.cmds().empty());
  rig.f.collection->NowHalo->SetEnabled(true);
  glow->Emit(l);
  // The glow is built from one command per step, so this check holds for whatever number of steps
  // is set.
  EXPECT_EQ(l.cmds().size(), static_cast<size_t>(glow->steps));

  // The straw before it has grown.
  l.Clear();
  // No stage has been started and nothing pressed in this test, so the straw has no length to draw
  // yet.
  Look<ringsip::StrawLook>(rig.f.player->ColGroup->Spoid)->Emit(l);
  EXPECT_TRUE(l.cmds().empty());
}
