/*
 * Tests how colliders of three shapes decide that they overlap, and how a contact system turns
 * overlaps into reports to listener components. The first half is a table: each row describes two
 * shapes as plain data, which become live colliders in a fresh scene and are asked about each
 * other in both directions, without running a frame. The second half steps a scene frame by frame
 * with a contact system attached, and small listener components record what they are told, so the
 * tests can check how often, in what order and to whom a contact is reported. There a change made
 * to an object normally shows in the hits only after the next frame.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/Time.h"

using eng::BoxCollider;
using eng::CircleCollider;
using eng::Collider;
using eng::ContactSystem;
using eng::GameObject;
using eng::Scene;
using eng::SectorCollider;
using eng::Vec2;
using eng::Vec3;

namespace {

// A shape in a table row: kind, its own fields, and the object's transform (optionally under a
// parent with its own transform).
struct Spec {
  // Decides how size, start and span are read; fields that do not belong to the kind are ignored
  // by Make.
  Collider::Shape kind;
  Vec2 pos{};
  float rot = 0;
  Vec2 scale{1, 1};
  // box: size; circle: radius in size.x; sector: inner, outer in size, start, span
  Vec2 size{1, 1};
  // In degrees, counter-clockwise from the object's own x axis, so the object's rotation is added
  // on top. Used by sectors only.
  float start = 0, span = 360;
  // While this is false the three parent fields have no effect and the object sits at the root of
  // the scene.
  bool parented = false;
  Vec2 parentPos{};
  float parentRot = 0;
  Vec2 parentScale{1, 1};
};

// The braces fill Spec by position, here and in the two helpers below, so reordering Spec's fields
// changes what these rows mean, and fields of the same type can swap without a compile error. size
// is the full width and height before scaling, not half of it.
Spec Box(Vec2 pos, Vec2 size, float rot = 0, Vec2 scale = {1, 1}) {
  return {Collider::Shape::Box, pos, rot, scale, size};
}
// Takes no rotation, since turning a circle about its centre changes nothing. The object's scale
// multiplies the radius: radius 0.6 at scale 2 is 1.2, so a circle centred at x = 2 reaches back
// to 0.8 and meets a unit circle at the origin.
Spec Circle(Vec2 pos, float r, Vec2 scale = {1, 1}) { return {Collider::Shape::Circle, pos, 0, scale, {r, 0}}; }
// rot comes before pos here, unlike in Spec. The arc covers start + rot to start + rot + span:
// start 10, span 20 and rot -30 give -20 to 0 degrees, which contains a box placed at 355.
Spec Arc(float inner, float outer, float start, float span, float rot = 0, Vec2 pos = {}, Vec2 scale = {1, 1}) {
  return {Collider::Shape::Sector, pos, rot, scale, {inner, outer}, start, span};
}
// Works on its own copy of the spec. The spec's position, rotation and scale become local to the
// parent: a box at (0, 2) under a parent turned by -90 degrees ends up at (2, 0).
Spec Under(Spec s, Vec2 parentPos, float parentRot, Vec2 parentScale = {1, 1}) {
  s.parented = true;
  s.parentPos = parentPos;
  s.parentRot = parentRot;
  s.parentScale = parentScale;
  return s;
}

// A point at an angle (degrees) and radius around the origin.
Vec2 Polar(float deg, float r) { return {r * std::cos(deg * eng::kDeg2Rad), r * std::sin(deg * eng::kDeg2Rad)}; }

// Builds the object, and its parent first if there is one, then adds the collider that fits the
// kind. The scene keeps the objects, so the returned pointer is only good while the scene lives
// and must not be deleted.
Collider* Make(Scene& scene, const Spec& s, const std::string& name) {
  GameObject* parent = nullptr;
  if (s.parented) {
    parent = scene.CreateObject(name + "-parent");
    parent->transform.localPosition = s.parentPos;
    parent->transform.localRotation = s.parentRot;
    // Specs are flat, so z keeps a scale of 1.
    parent->transform.localScale = {s.parentScale.x, s.parentScale.y, 1};
  }
  GameObject* o = scene.CreateObject(name, parent);
  o->transform.localPosition = s.pos;
  o->transform.localRotation = s.rot;
  o->transform.localScale = {s.scale.x, s.scale.y, 1};
  switch (s.kind) {
    case Collider::Shape::Box: {
      // The shape's fields are set after the component has been added, so the collider has to read
      // them when it is asked, not when it is created.
      auto* b = o->AddComponent<BoxCollider>();
      b->size = s.size;
      return b;
    }
    case Collider::Shape::Circle: {
      auto* c = o->AddComponent<CircleCollider>();
      c->radius = s.size.x;
      return c;
    }
    case Collider::Shape::Sector: {
      auto* a = o->AddComponent<SectorCollider>();
      a->innerRadius = s.size.x;
      a->outerRadius = s.size.y;
      a->startAngle = s.start;
      a->angleSpan = s.span;
      return a;
    }
  }
  // Reached only for a kind without a case above. The table test uses the result without checking
  // it, so a new shape needs its own case here before it gets rows.
  return nullptr;
}

// One row of the table. Touching edges count as overlap, while a shape without area, such as an
// arc of span 0 or a box of width 0, overlaps nothing. The name also becomes the test's name, so
// it must stay unique once its punctuation is replaced.
struct OverlapCase {
  const char* name;
  Spec a, b;
  bool overlap;
};

// Many rows come in pairs just either side of the limit. A 2 by 2 box turned by 45 degrees reaches
// 1.414 from its centre: at x = 2.3 its corner is at 0.886, inside the other box's edge at 1, and
// at 2.5 it is at 1.086, outside. A circle at (1.5, 1.5) is 0.707 from the corner (1, 1), so
// radius 0.6 misses and 0.75 hits. A circle centred 5 degrees before an arc is 4.5 * sin(5) =
// 0.392 from its straight edge, so 0.3 misses and 0.45 hits.
const OverlapCase kCases[] = {
    // box - box
    {"boxes overlapping", Box({0, 0}, {2, 2}), Box({1.5f, 0}, {2, 2}), true},
    {"boxes apart", Box({0, 0}, {2, 2}), Box({2.5f, 0}, {2, 2}), false},
    {"boxes just touching", Box({0, 0}, {2, 2}), Box({2, 0}, {2, 2}), true},
    {"rotated box reaching in with a corner", Box({0, 0}, {2, 2}), Box({2.3f, 0}, {2, 2}, 45), true},
    {"rotated box corner short of the edge", Box({0, 0}, {2, 2}), Box({2.5f, 0}, {2, 2}, 45), false},
    {"diamonds whose bounds overlap but not they", Box({0, 0}, {2, 2}, 45), Box({1.5f, 1.5f}, {2, 2}, 45), false},
    {"box under a turned parent", Under(Box({0, 2}, {1, 1}), {0, 0}, -90, {1, 1}),
     Box({2, 0}, {0.5f, 0.5f}), true},
    {"box under a turned parent misses the unturned place", Under(Box({0, 2}, {1, 1}), {0, 0}, -90, {1, 1}),
     Box({0, 2}, {0.5f, 0.5f}), false},
    // box - circle
    {"circle centre inside a box", Box({0, 0}, {2, 2}), Circle({0.5f, 0.5f}, 0.1f), true},
    {"circle near a box corner, not touching", Box({0, 0}, {2, 2}), Circle({1.5f, 1.5f}, 0.6f), false},
    {"circle over a box corner", Box({0, 0}, {2, 2}), Circle({1.5f, 1.5f}, 0.75f), true},
    {"circle beside a rotated box", Box({0, 0}, {2, 2}, 45), Circle({1.2f, 1.2f}, 0.2f), false},
    // a straw of length 9 scaled along y: it reaches from y = -4.5 to 4.5 about its object
    {"straw tip into a pickup", Box({0, 4.5f}, {1, 1}, 0, {0.2f, 9}), Circle({0, 9.2f}, 0.25f), true},
    {"pickup beyond the straw tip", Box({0, 4.5f}, {1, 1}, 0, {0.2f, 9}), Circle({0, 9.3f}, 0.25f), false},
    {"pickup beside the thin straw", Box({0, 4.5f}, {1, 1}, 0, {0.2f, 9}), Circle({0.35f, 5}, 0.2f), false},
    {"pickup grazing the straw's side", Box({0, 4.5f}, {1, 1}, 0, {0.2f, 9}), Circle({0.25f, 5}, 0.2f), true},
    {"straw widened by its group reaches the pickup",
     Under(Box({0, 4.5f}, {1, 1}, 0, {0.2f, 9}), {0, 0}, 0, {1.6f, 1}), Circle({0.35f, 5}, 0.2f), true},
    // box - sector: an arc on the ring 4..5 from 0 to 40 degrees
    {"box on the arc", Box(Polar(20, 4.5f), {0.2f, 0.2f}), Arc(4, 5, 0, 40), true},
    {"box in the ring's hole", Box({2, 1}, {0.5f, 0.5f}), Arc(4, 5, 0, 40), false},
    {"box outside the arc", Box(Polar(20, 5.25f), {0.2f, 0.2f}, 20), Arc(4, 5, 0, 40), false},
    {"box pressing into the outer rim", Box(Polar(20, 5.08f), {0.2f, 0.2f}, 20), Arc(4, 5, 0, 40), true},
    {"box just outside the rim near the arc's end", Box(Polar(37, 5.15f), {0.2f, 0.2f}, 37), Arc(4, 5, 0, 40), false},
    {"box in the hole just inside the inner rim", Box(Polar(20, 3.9f), {0.1f, 0.1f}, 20), Arc(4, 5, 0, 40), false},
    // A thin box that leaves the ring's disc just past the arc's end: only the curved rim decides.
    {"thin box cutting past the arc's end outside the rim", Box({3.8323f, 3.3072f}, {1.2782f, 0.02f}, 144.471f),
     Arc(4, 5, 0, 40), false},
    {"thin box cutting past the arc's end into the rim", Box({3.7570f, 3.2422f}, {1.2782f, 0.02f}, 144.471f),
     Arc(4, 5, 0, 40), true},
    {"box on the ring past the arc's end", Box(Polar(60, 4.5f), {0.4f, 0.4f}), Arc(4, 5, 0, 40), false},
    {"box just touching the arc's straight edge", Box({4.5f, -0.2f}, {0.4f, 0.4f}), Arc(4, 5, 0, 40), true},
    {"box a hair below the arc's straight edge", Box({4.5f, -0.21f}, {0.4f, 0.4f}), Arc(4, 5, 0, 40), false},
    {"box spanning the whole ring width", Box(Polar(10, 4.5f), {3, 0.2f}, 10), Arc(4, 5, 0, 40), true},
    {"rotated arc covers 90..130", Box(Polar(110, 4.5f), {0.2f, 0.2f}), Arc(4, 5, 0, 40, 90), true},
    {"rotated arc left its old place", Box(Polar(20, 4.5f), {0.2f, 0.2f}), Arc(4, 5, 0, 40, 90), false},
    {"arc across the seam at 0 degrees", Box(Polar(0, 4.5f), {0.2f, 0.2f}), Arc(4, 5, 340, 40), true},
    {"arc across the seam, 350 degrees", Box(Polar(350, 4.5f), {0.2f, 0.2f}), Arc(4, 5, 340, 40), true},
    {"arc across the seam misses 30 degrees", Box(Polar(30, 4.5f), {0.2f, 0.2f}), Arc(4, 5, 340, 40), false},
    {"arc turned by a negative angle past the seam", Box(Polar(355, 4.5f), {0.2f, 0.2f}), Arc(4, 5, 10, 20, -30), true},
    {"scaled arc (radii 8..10)", Box(Polar(20, 9), {0.2f, 0.2f}), Arc(4, 5, 0, 40, 0, {}, {2, 2}), true},
    {"scaled arc leaves the old radius", Box(Polar(20, 4.5f), {0.2f, 0.2f}), Arc(4, 5, 0, 40, 0, {}, {2, 2}), false},
    {"moved arc centre", Box({10 + 4.5f, 0.5f}, {0.2f, 0.2f}), Arc(4, 5, 0, 40, 0, {10, 0}), true},
    {"straw up into an arc over the top", Box({0, 2.5f}, {1, 1}, 0, {0.2f, 5}), Arc(4, 5, 80, 20), true},
    {"straw up beside an arc that starts at 100", Box({0, 2.5f}, {1, 1}, 0, {0.2f, 5}), Arc(4, 5, 100, 40), false},
    {"short straw below the ring", Box({0, 1.95f}, {1, 1}, 0, {0.2f, 3.9f}), Arc(4, 5, 80, 20), false},
    {"full ring", Box(Polar(250, 4.5f), {0.2f, 0.2f}), Arc(4, 5, 0, 360), true},
    {"pie without a hole", Box({0.1f, 0.1f}, {0.1f, 0.1f}), Arc(0, 5, 0, 90), true},
    {"arc without span touches nothing", Box(Polar(0, 4.5f), {1, 1}), Arc(4, 5, 0, 0), false},
    {"flat box touches nothing", Box(Polar(20, 4.5f), {0, 1}), Arc(4, 5, 0, 40), false},
    // circle - sector
    {"circle on the arc", Circle(Polar(20, 4.5f), 0.1f), Arc(4, 5, 0, 40), true},
    {"circle in the hole, short of the inner rim", Circle(Polar(20, 3.5f), 0.4f), Arc(4, 5, 0, 40), false},
    {"circle in the hole reaching the inner rim", Circle(Polar(20, 3.5f), 0.6f), Arc(4, 5, 0, 40), true},
    {"circle before the arc's start, apart", Circle(Polar(-5, 4.5f), 0.3f), Arc(4, 5, 0, 40), false},
    {"circle before the arc's start, touching", Circle(Polar(-5, 4.5f), 0.45f), Arc(4, 5, 0, 40), true},
    {"circle beyond the outer rim", Circle(Polar(20, 5.5f), 0.4f), Arc(4, 5, 0, 40), false},
    {"circle on the seam", Circle(Polar(5, 4.5f), 0.1f), Arc(4, 5, 340, 40), true},
    {"circle on the far side of a full ring", Circle(Polar(200, 4.5f), 0.1f), Arc(4, 5, 0, 360), true},
    {"scaled circle reaches", Circle({2, 0}, 0.6f, {2, 2}), Circle({0, 0}, 1), true},
    // circle - circle
    {"circles overlapping", Circle({0, 0}, 1), Circle({1.5f, 0}, 1), true},
    {"circles touching", Circle({0, 0}, 1), Circle({2, 0}, 1), true},
    {"circles apart", Circle({0, 0}, 1), Circle({2.1f, 0}, 1), false},
    // sector - sector
    {"arcs on one ring overlapping", Arc(4, 5, 0, 40), Arc(4, 5, 30, 40), true},
    {"arcs on one ring apart", Arc(4, 5, 0, 40), Arc(4, 5, 50, 40), false},
    {"arcs on one ring over the seam", Arc(4, 5, 340, 40), Arc(4, 5, 10, 20), true},
    {"arcs on neighbouring rings", Arc(4, 5, 0, 40), Arc(5.5f, 6.5f, 0, 40), false},
    {"arcs of two centres meeting", Arc(4, 5, 0, 40), Arc(4, 5, 160, 40, 0, {9, 0}), true},
    {"arcs of two centres apart", Arc(4, 5, 0, 40), Arc(4, 5, 160, 40, 0, {10.2f, 0}), false},
    {"arc wholly inside another ring's hole", Arc(1, 2, 0, 90, 0, {0.5f, 0}), Arc(4, 5, 0, 360), false},
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OverlapCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class ShapeOverlap : public ::testing::TestWithParam<OverlapCase> {};

// Overlap has to be symmetric, but a mixed pair such as box and sector can take a different path
// depending on which side is asked, so both are. No frame is run, so the answer must follow from
// the transforms as Make has just set them, parents included.
TEST_P(ShapeOverlap, BothWays) {
  const OverlapCase& c = GetParam();
  Scene scene;
  Collider* a = Make(scene, c.a, "a");
  Collider* b = Make(scene, c.b, "b");
  EXPECT_EQ(a->Overlaps(*b), c.overlap) << c.name;
  EXPECT_EQ(b->Overlaps(*a), c.overlap) << c.name << " (reversed)";
}

// Test names may hold only letters, digits and underscores, so other characters are replaced one
// for one: "rotated arc covers 90..130" ends in "90__130". Two names that become equal this way
// would be rejected by googletest.
INSTANTIATE_TEST_SUITE_P(Table, ShapeOverlap, ::testing::ValuesIn(kCases), [](const auto& row) {
  std::string n;
  // isalnum is undefined for negative values, which a plain char can have, hence the cast.
  for (const char* p = row.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

namespace {

// Records every contact it is told of.
struct Recorder : eng::Component, eng::TriggerListener {
  // Not owned, and may outlive the collider it points to, so entries for destroyed colliders must
  // not be dereferenced.
  std::vector<Collider*> hits;
  // Copied at the moment of the report, in step with hits: tags[i] belongs to hits[i].
  std::vector<std::string> tags;
  void OnTriggerEnter(Collider& other) override {
    hits.push_back(&other);
    tags.push_back(other.gameObject().tag);
  }
};

// Logs "self<-other" into a shared list, to see the order of reports.
struct OrderLog : eng::Component, eng::TriggerListener {
  // Has to be set before the first frame that brings a contact, because the callback uses it
  // unchecked. The list belongs to the test.
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& other) override { log->push_back(gameObject().name + "<-" + other.gameObject().name); }
};

// Switches an object off when told of a contact, as the straw does when the stage fails.
struct SwitchOff : eng::Component, eng::TriggerListener {
  // May be the listener's own object or the one it touches. Null means only count.
  GameObject* victim = nullptr;
  int calls = 0;
  void OnTriggerEnter(Collider&) override {
    ++calls;
    if (victim) victim->SetActive(false);
  }
};

}  // namespace

// Gives each test an empty scene with a contact system already attached. Nothing calls the system
// directly to step it; running the scene's frame does that.
class ContactsTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Time::Reset(); }
  void Frame() { scene.Frame(1.0f / 60); }
  // Places and tags the object before adding the component, so the collider is never seen at the
  // origin first. It is added straight away and, outside a build scope, gets its contact id at
  // once.
  template <class C>
  C* Add(const char* name, Vec2 pos, const char* tag = "Untagged") {
    GameObject* o = scene.CreateObject(name);
    o->transform.localPosition = pos;
    o->tag = tag;
    return o->AddComponent<C>();
  }
  // Declared before contacts, because the system is built from the scene and has to be destroyed
  // before it.
  Scene scene;
  ContactSystem contacts{scene};
};

TEST_F(ContactsTest, ReportedOnceWhenItBeginsToBothSidesWithTheOtherCollider) {
  auto* straw = Add<BoxCollider>("straw", {0, 0});
  auto* strawRec = straw->gameObject().AddComponent<Recorder>();
  auto* strawRec2 = straw->gameObject().AddComponent<Recorder>();
  auto* coin = Add<CircleCollider>("coin", {0.5f, 0}, "item");
  auto* coinRec = coin->gameObject().AddComponent<Recorder>();

  Frame();
  // An assertion that stops the test, since the next lines index into hits.
  ASSERT_EQ(strawRec->hits.size(), 1u);
  EXPECT_EQ(strawRec->hits[0], coin);
  EXPECT_EQ(strawRec->tags[0], "item");
  EXPECT_EQ(strawRec2->hits.size(), 1u) << "every listener on the object is told";
  ASSERT_EQ(coinRec->hits.size(), 1u);
  EXPECT_EQ(coinRec->hits[0], straw);
  // A contact is counted once per pair of colliders, however many listeners hear of it and
  // although both sides are told.
  EXPECT_EQ(contacts.ActiveContacts(), 1);
  EXPECT_TRUE(contacts.InContact(*straw, *coin));

  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(strawRec->hits.size(), 1u) << "an ongoing contact is not reported again";
  EXPECT_EQ(coinRec->hits.size(), 1u);
}

TEST_F(ContactsTest, SeparatingEndsTheContactAndTouchingAgainReportsAnew) {
  auto* straw = Add<BoxCollider>("straw", {0, 0});
  auto* rec = straw->gameObject().AddComponent<Recorder>();
  auto* arc = Add<SectorCollider>("arc", {0, 0});
  arc->innerRadius = 4;
  arc->outerRadius = 5;
  arc->startAngle = 0;
  arc->angleSpan = 40;
  // 20 degrees and radius 4.5 is the middle of the arc, which spans 0 to 40 degrees and radii 4 to
  // 5.
  straw->transform().localPosition = Polar(20, 4.5f);
  Frame();
  EXPECT_EQ(rec->hits.size(), 1u);
  // The arc rotates away.
  arc->transform().localRotation = 90;
  // Turned by 90 the arc covers 90 to 130 degrees, clear of the box. Listeners hear nothing of a
  // contact's end; only the count drops.
  Frame();
  EXPECT_EQ(contacts.ActiveContacts(), 0);
  // ... and comes round again.
  arc->transform().localRotation = 0;
  Frame();
  EXPECT_EQ(rec->hits.size(), 2u);
}

// The straw starts 10 units away and jumps next to the gem in its Update. A single frame has to
// report the hit, so contacts must be looked for after the updates; checking before them would
// give 0 hits here.
TEST_F(ContactsTest, MovedDuringUpdateIsSeenInTheSameFrame) {
  struct Mover : eng::Component {
    void Update() override { transform().localPosition = {0.5f, 0, 0}; }
  };
  auto* straw = Add<BoxCollider>("straw", {10, 0});
  auto* rec = straw->gameObject().AddComponent<Recorder>();
  straw->gameObject().AddComponent<Mover>();
  Add<CircleCollider>("gem", {0, 0}, "item");
  Frame();
  EXPECT_EQ(rec->hits.size(), 1u);
}

TEST_F(ContactsTest, SwitchingOffEndsTheContactAndSwitchingOnReportsItAgain) {
  // The lambdas capture nothing, so they convert to plain function pointers, and one body can run
  // all three ways of switching off.
  struct Case {
    const char* name;
    void (*off)(Collider*);
    void (*on)(Collider*);
  };
  const Case cases[] = {
      {"collider disabled", [](Collider* c) { c->SetEnabled(false); }, [](Collider* c) { c->SetEnabled(true); }},
      {"object switched off", [](Collider* c) { c->gameObject().SetActive(false); },
       [](Collider* c) { c->gameObject().SetActive(true); }},
      {"parent switched off", [](Collider* c) { c->gameObject().parent()->SetActive(false); },
       [](Collider* c) { c->gameObject().parent()->SetActive(true); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Every case gets the parent, though only the last one switches it, so that the set-up is the
    // same for all.
    GameObject* group = scene.CreateObject("group");
    GameObject* segObj = scene.CreateObject("segment", group);
    auto* seg = segObj->AddComponent<BoxCollider>();
    auto* rec = segObj->AddComponent<Recorder>();
    auto* enemy = Add<CircleCollider>("enemy", {0.2f, 0});
    auto* enemyRec = enemy->gameObject().AddComponent<Recorder>();
    Frame();
    ASSERT_EQ(rec->hits.size(), 1u);

    k.off(seg);
    // No frame has run since the switch: the contact is dropped inside the call that turns the
    // collider off, not at the next check.
    EXPECT_EQ(contacts.ActiveContacts(), 0) << "ends at once";
    Frame();
    EXPECT_EQ(contacts.ActiveContacts(), 0);
    k.on(seg);
    Frame();
    EXPECT_EQ(rec->hits.size(), 2u) << "switched on while overlapping: a new contact";
    EXPECT_EQ(enemyRec->hits.size(), 2u);
    Frame();
    EXPECT_EQ(rec->hits.size(), 2u);

    // Switching the other side off and on works the same.
    k.off(seg);
    // Both sides are off here, and only the segment comes back. The frame that follows therefore
    // adds nothing and hits stays at 2; the third hit comes once the enemy is on again too.
    enemy->gameObject().SetActive(false);
    k.on(seg);
    Frame();
    EXPECT_EQ(rec->hits.size(), 2u);
    enemy->gameObject().SetActive(true);
    Frame();
    EXPECT_EQ(rec->hits.size(), 3u);

    // Removed at once rather than at the end of a frame. The next case puts its objects in the
    // same place, and leftovers would touch them and upset its counts.
    scene.DestroyImmediate(group);
    scene.DestroyImmediate(&enemy->gameObject());
    EXPECT_EQ(contacts.ActiveContacts(), 0);
  }
}

TEST_F(ContactsTest, PartsOfOneBodyAndOfOneObjectNeverTouch) {
  // The straw's segments overlap each other all the time.
  auto* spoid = Add<BoxCollider>("spoid", {0, 0});
  auto* wide = spoid->gameObject().AddComponent<CircleCollider>();
  wide->radius = 2;
  auto* content = Add<BoxCollider>("content", {0, 0.2f});
  // Colliders that share this group number are never paired, even across different objects.
  spoid->group = wide->group = content->group = 7;
  auto* rec = spoid->gameObject().AddComponent<Recorder>();
  // Two colliders of one object, no group.
  auto* solo = Add<BoxCollider>("solo", {50, 0});
  solo->gameObject().AddComponent<CircleCollider>();
  auto* soloRec = solo->gameObject().AddComponent<Recorder>();
  Frame();
  EXPECT_TRUE(rec->hits.empty());
  EXPECT_TRUE(soloRec->hits.empty());
  EXPECT_EQ(contacts.ActiveContacts(), 0);
  // A collider of another group is touched by all three segments.
  auto* arc = Add<CircleCollider>("arc", {0.3f, 0});
  arc->group = 1;
  Frame();
  // The pairs are the arc with the spoid's box, with its wide circle and with the content's box.
  // The recorder sits on the spoid's object, which owns two of these three colliders, hence 2 hits
  // below.
  EXPECT_EQ(contacts.ActiveContacts(), 3);
  EXPECT_EQ(rec->hits.size(), 2u) << "both colliders of the spoid's object touched the arc";
}

TEST_F(ContactsTest, ReportsComeInTheOrderOfColliderIds) {
  std::vector<std::string> log;
  auto* straw = Add<BoxCollider>("straw", {0, 0});
  straw->gameObject().AddComponent<OrderLog>()->log = &log;
  straw->transform().localScale = {4, 1, 1};
  // Created out of alphabetical order, so that sorting by name would give a different log.
  for (const char* name : {"c", "a", "b"}) {
    auto* p = Add<CircleCollider>(name, {0, 0}, "item");
    p->gameObject().AddComponent<OrderLog>()->log = &log;
  }
  // The id is there before any frame has run. Ids count up from 0 in order of creation: straw 0, c
  // 1, a 2, b 3.
  EXPECT_EQ(straw->contactId(), 0);
  Frame();
  // Four colliders that all overlap make six pairs, taken as 0-1, 0-2, 0-3, 1-2, 1-3, 2-3. Within
  // a pair the lower id is told first, which gives twelve entries.
  const std::vector<std::string> expect = {"straw<-c", "c<-straw", "straw<-a", "a<-straw", "straw<-b", "b<-straw",
                                           "c<-a",     "a<-c",     "c<-b",     "b<-c",     "a<-b",     "b<-a"};
  EXPECT_EQ(log, expect);
}

TEST_F(ContactsTest, ASideSwitchedOffByAnEarlierReportIsNotToldAnyMore) {
  // The straw hits two enemies in one frame; the first report switches the straw off.
  auto* straw = Add<BoxCollider>("straw", {0, 0});
  auto* off = straw->gameObject().AddComponent<SwitchOff>();
  off->victim = &straw->gameObject();
  auto* e1 = Add<CircleCollider>("e1", {0.45f, 0});
  auto* e2 = Add<CircleCollider>("e2", {-0.45f, 0});
  // With radius 0.1 and centres 0.9 apart, the enemies reach the straw but not each other, so a
  // hit on r1 or r2 could only come from the straw.
  e1->radius = e2->radius = 0.1f;
  auto* r1 = e1->gameObject().AddComponent<Recorder>();
  auto* r2 = e2->gameObject().AddComponent<Recorder>();
  Frame();
  // The straw has the lowest id, so it is told of e1 first and switches itself off. That cancels
  // both the report to e1 and the whole pair with e2, although both overlaps were there in this
  // frame.
  EXPECT_EQ(off->calls, 1);
  EXPECT_TRUE(r1->hits.empty()) << "the straw was off by the time the other way came";
  EXPECT_TRUE(r2->hits.empty());
  EXPECT_EQ(contacts.ActiveContacts(), 0);

  // Collecting a pickup switches the pickup off; a second pickup of the same frame is still told.
  auto* straw2 = Add<BoxCollider>("straw2", {20, 0});
  auto* collect = straw2->gameObject().AddComponent<SwitchOff>();
  auto* gem = Add<CircleCollider>("gem", {20.2f, 0}, "item");
  auto* gemRec = gem->gameObject().AddComponent<Recorder>();
  auto* coin = Add<CircleCollider>("coin", {19.8f, 0}, "item");
  auto* coinRec = coin->gameObject().AddComponent<Recorder>();
  // The gem was created before the coin, so its pair is reported first. The gem goes off before it
  // is told itself, while straw2 stays on and goes on to meet the coin.
  collect->victim = &gem->gameObject();
  Frame();
  // The second call comes from the coin and switches off the gem once more, which is already off.
  EXPECT_EQ(collect->calls, 2);
  EXPECT_FALSE(gem->gameObject().activeSelf());
  EXPECT_TRUE(gemRec->hits.empty());
  ASSERT_EQ(coinRec->hits.size(), 1u);
  EXPECT_EQ(coinRec->hits[0], straw2);
}

TEST_F(ContactsTest, DestroyedCollidersLeaveAndFreeTheirIds) {
  auto* a = Add<CircleCollider>("a", {0, 0});
  auto* b = Add<CircleCollider>("b", {0.1f, 0});
  auto* rec = a->gameObject().AddComponent<Recorder>();
  Frame();
  EXPECT_EQ(contacts.ActiveContacts(), 1);
  // Read now, because b must not be used after the frame that destroys it.
  const int freed = b->contactId();
  scene.Destroy(&b->gameObject());  // at the end of the frame
  Frame();
  EXPECT_EQ(contacts.ActiveContacts(), 0);
  auto* c = Add<CircleCollider>("c", {0.1f, 0});
  EXPECT_EQ(c->contactId(), freed) << "the smallest free id is given again";
  Frame();
  ASSERT_EQ(rec->hits.size(), 2u);
  // hits[0] still holds the address of the destroyed b, so only the new entry is compared.
  EXPECT_EQ(rec->hits[1], c);
}

TEST(ContactSystemInstall, FindsCollidersSwitchedOnBeforeItExisted) {
  // These tests do not use the fixture, so they reset the clock themselves.
  eng::Time::Reset();
  Scene scene;
  Collider* a = nullptr;
  Recorder* rec = nullptr;
  {
    // Objects made inside the scope are switched on when it closes, which here is still before the
    // contact system exists.
    Scene::BuildScope build(scene);
    auto* o = scene.CreateObject("a");
    a = o->AddComponent<CircleCollider>();
    rec = o->AddComponent<Recorder>();
    scene.CreateObject("b")->AddComponent<CircleCollider>();
  }
  auto* late = scene.CreateObject("late")->AddComponent<CircleCollider>();
  // Off when the system is created, so it takes no part until it is switched on further down.
  late->gameObject().SetActive(false);

  ContactSystem contacts(scene);
  EXPECT_EQ(ContactSystem::For(scene), &contacts);
  // Colliders already on are picked up by the system's constructor, without waiting for a frame.
  EXPECT_GE(a->contactId(), 0);
  scene.Frame(1.0f / 60);
  EXPECT_EQ(rec->hits.size(), 1u);
  EXPECT_EQ(contacts.ActiveContacts(), 1);
  late->gameObject().SetActive(true);
  scene.Frame(1.0f / 60);
  EXPECT_EQ(rec->hits.size(), 2u);
  // All the circles sit at the origin, so each new one touches all the others: two make 1 pair,
  // three make 3 and four make 6. The recorder on a gains one hit per newcomer.
  EXPECT_EQ(contacts.ActiveContacts(), 3);

  // Colliders built after the system register when their build ends.
  {
    Scene::BuildScope build(scene);
    scene.CreateObject("built")->AddComponent<CircleCollider>();
  }
  scene.Frame(1.0f / 60);
  EXPECT_EQ(rec->hits.size(), 3u);
  EXPECT_EQ(contacts.ActiveContacts(), 6);
}

TEST(ContactSystemInstall, SystemGoneBeforeItsColliders) {
  eng::Time::Reset();
  Scene scene;
  auto* a = scene.CreateObject("a")->AddComponent<CircleCollider>();
  {
    // The inner block makes the system end while the scene and its collider live on, the reverse
    // of the usual order.
    ContactSystem contacts(scene);
    EXPECT_EQ(a->contactId(), 0);
  }
  EXPECT_EQ(ContactSystem::For(scene), nullptr);
  // -1 means not registered. The system hands back the ids when it goes, so no collider keeps a
  // number from a system that is gone.
  EXPECT_EQ(a->contactId(), -1);
  // Switching on would normally register the collider. With no system for the scene it must simply
  // do nothing, and the id stays at -1.
  a->SetEnabled(false);
  a->SetEnabled(true);
  scene.Frame(1.0f / 60);  // no hook left: nothing to step
  EXPECT_EQ(a->contactId(), -1);
}
