// World position, rotation and scale through parents, and placing an object at a world position.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace {

// One object's values relative to its parent. Rotation is in degrees, and a positive quarter turn
// takes the x axis to the y axis.
struct Local {
  eng::Vec3 position;
  float rotation;
  eng::Vec2 scale;
};

struct ChainCase {
  const char* name;
  std::vector<Local> chain;  // root first; the last is the object looked at
  eng::Vec3 worldPosition;
  float worldRotation;
  eng::Vec2 worldScale;
};

// Turns and scales go through float arithmetic, so world positions are compared within a small
// tolerance.
void ExpectNear(eng::Vec3 a, eng::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformChain : public ::testing::TestWithParam<ChainCase> {
 protected:
  // Creates each object under the one before it and returns the last. The chain must have at least
  // one entry, since the tests use the result without a null check.
  eng::GameObject* Build(eng::Scene& s) {
    eng::GameObject* parent = nullptr;
    for (const Local& l : GetParam().chain) {
      eng::GameObject* o = s.CreateObject("o", parent);
      o->transform.localPosition = l.position;
      o->transform.localRotation = l.rotation;
      // The z scale stays 1, so depths simply add up: 1, 1 and 1 over three levels give 3.
      o->transform.localScale = {l.scale.x, l.scale.y, 1};
      parent = o;
    }
    return parent;
  }
};

TEST_P(TransformChain, WorldValuesComposeThroughEveryParent) {
  eng::Scene scene;
  eng::Transform& t = Build(scene)->transform;
  ExpectNear(t.position(), GetParam().worldPosition);
  EXPECT_NEAR(t.rotation(), GetParam().worldRotation, 1e-4f);
  EXPECT_NEAR(t.lossyScale().x, GetParam().worldScale.x, 1e-4f);
  EXPECT_NEAR(t.lossyScale().y, GetParam().worldScale.y, 1e-4f);
}

TEST_P(TransformChain, SetPositionPlacesTheObjectAtTheWorldPointAndLeavesTheParentsAlone) {
  eng::Scene scene;
  eng::GameObject* obj = Build(scene);
  std::vector<eng::Vec3> parentsBefore;
  // Collected from the nearest parent upwards, the same order as the check at the end, so the
  // indexes match. For a root object the list is empty and both loops do nothing.
  for (eng::GameObject* p = obj->parent(); p; p = p->parent()) parentsBefore.push_back(p->transform.localPosition);
  // The targets are applied to the same object in turn, so each placement must also work from
  // wherever the last one left it.
  for (eng::Vec3 target : {eng::Vec3{0, 0, 0}, eng::Vec3{-3.5f, 7.25f, 2}, eng::Vec3{100, -40, -1}}) {
    obj->transform.SetPosition(target);
    ExpectNear(obj->transform.position(), target);
  }
  size_t i = 0;
  for (eng::GameObject* p = obj->parent(); p; p = p->parent()) EXPECT_EQ(p->transform.localPosition, parentsBefore[i++]);
}

// A child's position is scaled, then turned, then moved by its parent. In the second case (1, 0)
// doubles to (2, 0), turns by 90 to (0, 2) and moves to (10, 2), while the rotations add to 100.
// In the third the middle object lands at (0, 1) turned by 180, so the last one's (1, 0) becomes
// (-1, 0) and ends at (-1, 1).
INSTANTIATE_TEST_SUITE_P(
    Chains, TransformChain,
    ::testing::Values(
        ChainCase{"root", {{{3, 4, 1}, 30, {2, 3}}}, {3, 4, 1}, 30, {2, 3}},
        ChainCase{"under a moved, turned and scaled parent",
                  {{{10, 0, 0}, 90, {2, 2}}, {{1, 0, 0.5f}, 10, {1, 1}}},
                  {10, 2, 0.5f},
                  100,
                  {2, 2}},
        ChainCase{"three levels of quarter turns",
                  {{{0, 0, 1}, 90, {1, 1}}, {{1, 0, 1}, 90, {1, 1}}, {{1, 0, 1}, 0, {1, 1}}},
                  {-1, 1, 3},
                  180,
                  {1, 1}},
        ChainCase{"under a parent stretched on one axis",
                  {{{0, 0, 0}, 0, {2, 1}}, {{1, 1, 0}, 0, {1, 3}}},
                  {2, 1, 0},
                  0,
                  {2, 3}},
        ChainCase{"turned parent with a stretched child",
                  {{{5, 5, 0}, -90, {1, 1}}, {{0, 2, 0}, 45, {4, 1}}},
                  {7, 5, 0},
                  -45,
                  {4, 1}}),
    [](const ::testing::TestParamInfo<ChainCase>& p) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them
      // unique, so any other character becomes an underscore. The cast matters because isalnum is
      // undefined for negative values.
      std::string n;
      for (const char* c = p.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return n;
    });

TEST(Transform, ReparentingKeepsTheLocalValues) {
  eng::Scene scene;
  eng::GameObject* a = scene.CreateObject("a");
  eng::GameObject* b = scene.CreateObject("b");
  a->transform.localPosition = {10, 0, 0};
  b->transform.localPosition = {1, 2, 3};
  b->transform.localRotation = 15;
  b->SetParent(a);
  EXPECT_EQ(b->transform.localPosition, (eng::Vec3{1, 2, 3}));
  EXPECT_EQ(b->transform.localRotation, 15);
  // The local values stay, so the world position shifts by the new parent's: (1, 2, 3) plus (10,
  // 0, 0).
  ExpectNear(b->transform.position(), {11, 2, 3});
  EXPECT_EQ(b->transform.parent(), &a->transform);
  EXPECT_EQ(a->FindChild("b"), b);

  // A parent cannot go under its own child.
  a->SetParent(b);
  // The call changes nothing: a stays a root and b stays its child. A cycle would make any walk up
  // the parents endless.
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);

  b->SetParent(nullptr);
  EXPECT_EQ(a->FindChild("b"), nullptr);
  ExpectNear(b->transform.position(), {1, 2, 3});
}

}  // namespace

// How wide a band along a direction becomes under a map: the straw's width under the power-up.
TEST(Transform, WidthAcrossABandFollowsTheScaleAcrossIt) {
  struct Case {
    const char* what;
    eng::Affine2 m;
    // Only the direction counts, not the length: {2, 0} still gives 9, not 18.
    eng::Vec2 along;
    float width;
  } cases[] = {
      {"identity", {}, {0, 1}, 1},
      {"wider across a band along y", eng::Affine2::TRS({3, 4}, 0, {1.2f, 9}), {0, 1}, 1.2f},
      {"turned, the band keeps its own axis", eng::Affine2::TRS({}, 90, {1.2f, 9}), {0, 1}, 1.2f},
      {"a band along x takes the y scale", eng::Affine2::TRS({}, 30, {1.2f, 9}), {2, 0}, 9},
      {"mirrored", eng::Affine2::TRS({}, 0, {-2, 1}), {0, 1}, 2},
      {"sheared along the band changes nothing", {1, 0, 0.5f, 1, 0, 0}, {1, 0}, 1},
      {"squashed to nothing along the band", eng::Affine2::TRS({}, 0, {1.2f, 0}), {0, 1}, 0},
  };
  // The expected width is the map's area factor, without its sign, over its stretch along the
  // band. Scales of 1.2 and 9 with a band along y give 10.8 / 9 = 1.2. In the squashed case both
  // are 0, and the result must be 0 rather than an undefined quotient.
  for (const Case& c : cases) EXPECT_NEAR(c.m.WidthAcross(c.along), c.width, 1e-5f) << c.what;
}
