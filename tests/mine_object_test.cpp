// The avatar object: press reactions by type, the ring colour while the line is at full length,
// and Reset back to rest.
#include <gtest/gtest.h>

#include "engine/Draw.h"
#include "engine/Object.h"
#include "stage/Animator.h"
#include "stage/MineObject.h"

namespace {

using Type = MineObject::eMineType;

// One avatar in a scene of its own. The material reference is shared with the MineObject, so a
// test sees each colour change through mat; mat is empty and ani null when the matching flag is
// off.
struct Avatar {
  eng::Scene scene;
  MineObject* mine = nullptr;
  Animator* ani = nullptr;
  eng::MaterialRef mat;

  Avatar(Type type, eng::Vec3 scale, bool withMat = true, bool withAni = false) {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* o = scene.CreateObject("Avatar");
    o->transform.localScale = scale;
    if (withAni) ani = o->AddComponent<Animator>();
    // Added after the optional Animator, and its fields are filled while the build scope is still
    // open, so the avatar is complete before a test touches it.
    mine = o->AddComponent<MineObject>();
    mine->MineType = type;
    if (withMat) {
      mat = eng::MakeMaterial(eng::Color(0.2f, 0.4f, 0.6f, 1), "avatar");
      mine->TargetMat = mat;
    }
    mine->Ani = ani;
  }
  eng::Vec3 scale() const { return mine->transform().localScale; }
};

// Compares within a few units in the last place, since products such as 3 * 1.1f need not equal
// the written literal exactly.
void ExpectVec(eng::Vec3 a, eng::Vec3 b) {
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.z, b.z);
}

struct PressCase {
  const char* name;
  Type type;
  eng::Vec3 init;
  eng::Vec3 pressed;
};

// The 0.5 row tells adding from multiplying: 0.5 + 1.1 = 1.6, where a factor would give 0.55. The
// uneven basic row shows the factor reaching each axis: 3 becomes 3.3 and 0.5 becomes 0.55.
const PressCase kPressCases[] = {
    {"scale_x adds 1.1 to x only", Type::scale_x, {1, 1, 1}, {2.1f, 1, 1}},
    {"scale_x keeps y and z of a non-unit scale", Type::scale_x, {0.5f, 2, 3}, {1.6f, 2, 3}},
    {"basic scales everything by 1.1", Type::basic, {2, 2, 2}, {2.2f, 2.2f, 2.2f}},
    {"basic on an uneven scale", Type::basic, {1, 3, 0.5f}, {1.1f, 3.3f, 0.55f}},
    {"an unknown type behaves as basic", static_cast<Type>(7), {1, 1, 1}, {1.1f, 1.1f, 1.1f}},
};

}  // namespace

TEST(MineObjectPress, ScaleByTypeAndBack) {
  for (const auto& c : kPressCases) {
    SCOPED_TRACE(c.name);
    Avatar a(c.type, c.init);
    a.mine->Press(true);
    ExpectVec(a.scale(), c.pressed);
    EXPECT_TRUE(a.mine->IsPressed());
    // A second press changes nothing (a factor is not applied twice).
    a.mine->Press(true);
    // If the second press counted, the basic avatar of scale 2 would stand at 2.42 instead of 2.2,
    // and scale_x would go from 2.1 to 3.2.
    ExpectVec(a.scale(), c.pressed);
    a.mine->Press(false);
    ExpectVec(a.scale(), c.init);
    EXPECT_FALSE(a.mine->IsPressed());
  }
}

TEST(MineObjectPress, AniAvatarEnablesAndPlaysTheAnimator) {
  Avatar a(Type::ani, {1, 1, 1}, true, true);
  // Switched off on creation.
  EXPECT_FALSE(a.ani->enabled());
  a.mine->Press(true);
  EXPECT_TRUE(a.ani->enabled());
  EXPECT_EQ(a.ani->State(), "play");
  EXPECT_EQ(a.ani->PlayCount(), 1);
  ExpectVec(a.scale(), {1, 1, 1});  // an animated avatar is not scaled
  a.mine->Press(true);
  // A press while already pressed does not start the animation over; only a release followed by a
  // new press raises the count to 2.
  EXPECT_EQ(a.ani->PlayCount(), 1);
  a.mine->Press(false);
  EXPECT_FALSE(a.ani->enabled());
  a.mine->Press(true);
  EXPECT_EQ(a.ani->PlayCount(), 2);
}

// Ani stays null here, and the pressed state must still follow Press and Reset.
TEST(MineObjectPress, AniAvatarWithoutAnimatorDoesNotFail) {
  Avatar a(Type::ani, {1, 1, 1}, true, false);
  a.mine->Press(true);
  EXPECT_TRUE(a.mine->IsPressed());
  a.mine->Press(false);
  a.mine->Reset();
  EXPECT_FALSE(a.mine->IsPressed());
}

TEST(MineObjectColor, TargetColourShowsOnlyWhileHit) {
  Avatar a(Type::basic, {1, 1, 1});
  // A copy taken before any hit, because the material's colour is overwritten later.
  const eng::Color own = a.mat->color;
  EXPECT_EQ(a.mine->InitColor(), own);
  const eng::Color ring(1, 0, 0, 1);
  a.mine->SetTargetColor(ring);
  EXPECT_EQ(a.mat->color, own);  // remembered, not shown yet
  a.mine->RollHit(true);
  EXPECT_EQ(a.mat->color, ring);
  a.mine->RollHit(false);
  EXPECT_EQ(a.mat->color, own);
}

TEST(MineObjectColor, RepeatedRollHitSetsTheColourOnce) {
  Avatar a(Type::basic, {1, 1, 1});
  a.mine->SetTargetColor(eng::Color(0, 1, 0, 1));
  a.mine->RollHit(true);
  // Paint over the material: a repeated RollHit(true) must not touch it again.
  const eng::Color marker(0.5f, 0.5f, 0.5f, 1);
  a.mat->SetColor(marker);
  // Stands for a line held at full length over many frames. The marker differs from both the own
  // and the target colour, so a single extra write would show.
  for (int frame = 0; frame < 120; ++frame) a.mine->RollHit(true);
  EXPECT_EQ(a.mat->color, marker);
  // A new target while hit waits for the next change of state.
  a.mine->SetTargetColor(eng::Color(0, 0, 1, 1));
  a.mine->RollHit(true);
  EXPECT_EQ(a.mat->color, marker);
}

TEST(MineObjectColor, WithoutMaterialPressesStillWork) {
  Avatar a(Type::scale_x, {1, 1, 1}, /*withMat=*/false);
  a.mine->SetTargetColor(eng::Color(1, 0, 0, 1));
  a.mine->RollHit(true);
  // The hit state is kept even with no material to paint.
  EXPECT_TRUE(a.mine->IsHit());
  a.mine->Press(true);
  ExpectVec(a.scale(), {2.1f, 1, 1});
  a.mine->Reset();
  ExpectVec(a.scale(), {1, 1, 1});
  EXPECT_FALSE(a.mine->IsHit());
}

TEST(MineObjectReset, ReturnsBothStatesToRest) {
  struct Case {
    const char* name;
    Type type;
    bool withAni;
  };
  const Case cases[] = {{"basic", Type::basic, false}, {"scale_x", Type::scale_x, false}, {"ani", Type::ani, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A starting scale of 2 tells a return to the original scale from a plain reset to 1.
    Avatar a(c.type, {2, 2, 2}, true, c.withAni);
    const eng::Color own = a.mat->color;
    a.mine->SetTargetColor(eng::Color(1, 1, 0, 1));
    a.mine->Press(true);
    // Both states are on together, so the one Reset call has to undo the two of them.
    a.mine->RollHit(true);
    a.mine->Reset();
    EXPECT_FALSE(a.mine->IsPressed());
    EXPECT_FALSE(a.mine->IsHit());
    ExpectVec(a.scale(), {2, 2, 2});
    EXPECT_EQ(a.mat->color, own);
    // Only the ani case has an animator; the pointer is null in the others.
    if (a.ani) {
      EXPECT_FALSE(a.ani->enabled());
    }
    // Reset keeps the target colour: the next hit shows it again.
    a.mine->RollHit(true);
    EXPECT_EQ(a.mat->color, eng::Color(1, 1, 0, 1));
  }
}

TEST(MineObjectShow, ShowAndHideSwitchTheObjectAndForgetThePress) {
  Avatar a(Type::basic, {1, 1, 1});
  a.mine->Press(true);
  a.mine->Hide();
  EXPECT_FALSE(a.mine->gameObject().activeSelf());
  // Hiding ends the press, and the later Show must not bring it back.
  EXPECT_FALSE(a.mine->IsPressed());
  a.mine->Show();
  EXPECT_TRUE(a.mine->gameObject().activeSelf());
  EXPECT_FALSE(a.mine->IsPressed());
}

// Built by hand because the Avatar helper has no way to switch the object off before MineObject is
// added.
TEST(MineObjectShow, AvatarBuiltHiddenTakesItsScaleWhenFirstShown) {
  eng::Scene scene;
  MineObject* mine = nullptr;
  {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* o = scene.CreateObject("Hidden");
    o->transform.localScale = {3, 3, 3};
    o->SetActive(false);
    mine = o->AddComponent<MineObject>();
  }
  mine->Show();
  mine->Press(true);
  // 3 * 1.1 = 3.3 on each axis shows that the scale of 3 was picked up although the object began
  // inactive. MineType is left at its default, which acts as basic here.
  ExpectVec(mine->transform().localScale, {3.3f, 3.3f, 3.3f});
  mine->Press(false);
  ExpectVec(mine->transform().localScale, {3, 3, 3});
}
