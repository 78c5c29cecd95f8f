/*
 * Checks the draw list that renderers fill and the cameras that map between the world and a 720 by
 * 1280 screen. The list tests append primitives directly and look at the command fields, the
 * shared point store, the order after Sort and the reuse of storage from frame to frame. The
 * collecting tests build a small scene, let CollectDrawList gather what its renderers emit, and
 * read back who drew from the circle x that TagRenderer writes. The camera tests need no list:
 * they carry points to screen and viewport and back, and look up the current camera of a space,
 * which depends on the newest living scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/Line.h"
#include "engine/Time.h"

using eng::Color;
using eng::DrawCmd;
using eng::DrawList;
using eng::DrawSpace;
using eng::Vec2;

namespace {

// Emits one circle whose x is its id, so the order of the list shows who drew.
struct TagRenderer : eng::Renderer {
  // A float because it goes straight into the circle's x; small whole numbers are exact in it, so
  // lists of ids can be compared with ==.
  float id = 0;
  void Emit(DrawList& out) const override { out.Circle(space, layer, {id, 0}, 1, Color::White()); }
};

// A frame's worth of every kind of primitive.
void EmitFrame(DrawList& dl, int repeats) {
  const Vec2 pts[3] = {{0, 0}, {1, 0}, {1, 1}};
  for (int i = 0; i < repeats; ++i) {
    // The layers vary with i to give Sort real work: sectors run through 0 to 4 and circles
    // through 3, 2, 1, while interface commands are emitted between world ones and have to move
    // behind them.
    dl.Sector(DrawSpace::World, i % 5, {0, 0}, 1, 2, 10, 40, Color::White());
    dl.Circle(DrawSpace::Interface, 3 - i % 3, {1, 1}, 2, Color::Black());
    dl.RoundRect(DrawSpace::World, 1, {2, 2}, {3, 4}, 0.5f, Color::White());
    dl.Polyline(DrawSpace::World, 2, pts, 3, 0.2f, Color::White());
    dl.Polygon(DrawSpace::World, 0, pts, 3, Color::White());
    dl.Text(DrawSpace::Interface, 5, {0, 0}, "Stage 12", 32, Color::White());
    dl.Picture(DrawSpace::Interface, 4, {0, 0}, 7, 96, Color::White(), 15);
  }
}

// Reads the list's order back from the x of the commands' centres. It names the drawer only where
// a test put an id there; after EmitFrame many commands share an x, and the result is just a
// fingerprint of the order.
std::vector<float> Ids(const DrawList& dl) {
  std::vector<float> v;
  for (const auto& c : dl.cmds()) v.push_back(c.center.x);
  return v;
}

}  // namespace

TEST(DrawList, PrimitivesKeepTheirFieldsPointsAndText) {
  DrawList dl;
  const Vec2 pts[2] = {{1, 2}, {3, 4}};
  dl.Sector(DrawSpace::World, 2, {5, 6}, 1.5f, 2.5f, 30, 90, Color::Hex(0xFF0000), Color::White());
  dl.Polyline(DrawSpace::World, 1, pts, 2, 0.25f, Color::Black());
  dl.Text(DrawSpace::Interface, 0, {7, 8}, "Lv 3", 24, Color::White(), -1);
  dl.Polygon(DrawSpace::World, 0, pts, 2, Color::White());
  ASSERT_EQ(dl.cmds().size(), 4u);

  const DrawCmd& s = dl.cmds()[0];
  EXPECT_EQ(s.kind, DrawCmd::Kind::Sector);
  EXPECT_EQ(s.layer, 2);
  EXPECT_EQ(s.center, Vec2(5, 6));
  // The four numbers after the centre land in a to d in argument order. They all differ, so two
  // swapped fields would show.
  EXPECT_FLOAT_EQ(s.a, 1.5f);
  EXPECT_FLOAT_EQ(s.b, 2.5f);
  EXPECT_FLOAT_EQ(s.c, 30);
  EXPECT_FLOAT_EQ(s.d, 90);
  EXPECT_EQ(s.color2, Color::White());

  const DrawCmd& line = dl.cmds()[1];
  // A polyline command holds first and count, and the points themselves lie in the list's shared
  // store. The count is asserted before the next lines index with it.
  ASSERT_EQ(line.count, 2u);
  EXPECT_EQ(dl.points()[line.first], Vec2(1, 2));
  EXPECT_EQ(dl.points()[line.first + 1], Vec2(3, 4));
  EXPECT_FLOAT_EQ(line.width, 0.25f);

  const DrawCmd& text = dl.cmds()[2];
  EXPECT_EQ(dl.text(text), "Lv 3");
  EXPECT_EQ(text.align, -1);
  EXPECT_EQ(text.space, DrawSpace::Interface);

  // The polygon's points follow the polyline's in the shared store.
  EXPECT_EQ(dl.cmds()[3].first, 2u);

  // Points have to go together with the commands: offsets such as the 2 above count from the start
  // of the store, so leftovers would pile up frame after frame.
  dl.Clear();
  EXPECT_TRUE(dl.cmds().empty());
  EXPECT_TRUE(dl.points().empty());
}

TEST(DrawList, SortIsStableBySpaceThenLayer) {
  DrawList dl;
  struct In {
    DrawSpace space;
    int layer;
    float id;
  };
  const In in[] = {{DrawSpace::Interface, 0, 0}, {DrawSpace::World, 2, 1}, {DrawSpace::World, 0, 2},
                   {DrawSpace::World, 2, 3},     {DrawSpace::Interface, -1, 4}, {DrawSpace::World, 0, 5},
                   {DrawSpace::World, -3, 6},    {DrawSpace::Interface, 0, 7}, {DrawSpace::World, 2, 8}};
  for (const In& i : in) dl.Circle(i.space, i.layer, {i.id, 0}, 1, Color::White());
  dl.Sort();
  // Ids follow emission order, so equal keys must come out with rising ids. World gives 6 (layer
  // -3), then 2, 5 (layer 0), then 1, 3, 8 (layer 2); Interface gives 4 (layer -1), then 0, 7.
  // Space outranks layer: 4 on layer -1 still comes after 8 on layer 2.
  EXPECT_EQ(Ids(dl), (std::vector<float>{6, 2, 5, 1, 3, 8, 4, 0, 7}));
}

// Common std::sort implementations use insertion sort on short ranges, which keeps equal entries
// in order by luck. A thousand entries would expose an unstable sort that the nine above let
// through. Layers cycle 0, 2, 4, 1, 3, so neighbours at emission never share one.
TEST(DrawList, SortOfALongListKeepsEmissionOrderWithinALayer) {
  DrawList dl;
  for (int i = 0; i < 1000; ++i) dl.Circle(DrawSpace::World, (i * 7) % 5, {static_cast<float>(i), 0}, 1, Color::White());
  dl.Sort();
  for (size_t i = 1; i < dl.cmds().size(); ++i) {
    const DrawCmd& a = dl.cmds()[i - 1];
    const DrawCmd& b = dl.cmds()[i];
    ASSERT_LE(a.layer, b.layer);
    if (a.layer == b.layer) {
      ASSERT_LT(a.center.x, b.center.x) << "at " << i;
    }
  }
}

TEST(DrawList, SteadyFramesKeepTheirStorage) {
  // Past the reserved room on purpose, so the first frame has to grow the list.
  DrawList dl;
  EmitFrame(dl, 400);
  dl.Sort();
  const size_t cmdCap = dl.cmds().capacity(), ptCap = dl.points().capacity();
  // Equal capacity could also follow from a new block of the same size, so the addresses are
  // compared as well. That catches a Sort that leaves the commands in another buffer, too.
  const DrawCmd* cmdData = dl.cmds().data();
  const Vec2* ptData = dl.points().data();
  const auto firstFrame = Ids(dl);
  for (int frame = 0; frame < 3; ++frame) {
    dl.Clear();
    // Checked before the refill, because a list that gave up its storage here could have grown
    // back to the same capacity by the end of the frame.
    EXPECT_EQ(dl.cmds().capacity(), cmdCap);
    EmitFrame(dl, 400);
    dl.Sort();
    EXPECT_EQ(dl.cmds().capacity(), cmdCap);
    EXPECT_EQ(dl.points().capacity(), ptCap);
    EXPECT_EQ(dl.cmds().data(), cmdData);
    EXPECT_EQ(dl.points().data(), ptData);
    EXPECT_EQ(Ids(dl), firstFrame);
  }
}

class CollectDrawListTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Time::Reset(); }
  // Makes an object with one TagRenderer; the scene owns both, the pointer is just for adjusting
  // it. The space stays at the renderer's default, which the expected orders below take to be
  // World.
  TagRenderer* Add(const char* name, float id, int layer = 0, eng::GameObject* parent = nullptr) {
    auto* r = scene.CreateObject(name, parent)->AddComponent<TagRenderer>();
    r->id = id;
    r->layer = layer;
    return r;
  }
  eng::Scene scene;
  DrawList dl;
};

TEST_F(CollectDrawListTest, ActiveVisibleRenderersInSceneOrderThenSorted) {
  Add("a", 1);
  auto* hidden = Add("hidden", 2);
  hidden->visible = false;
  auto* disabled = Add("disabled", 3);
  disabled->SetEnabled(false);
  auto* off = Add("off", 4);
  off->gameObject().SetActive(false);
  auto* parent = Add("parent", 5);
  Add("child", 6, 0, &parent->gameObject());
  Add("under", 7, -1);
  auto* ui = Add("ui", 8, -5);
  ui->space = DrawSpace::Interface;
  Add("b", 9);

  eng::CollectDrawList(scene, dl);
  // The flag on the renderer, the switched-off component and the switched-off object are three
  // separate ways to drop out, here 2, 3 and 4. Of the rest, 7 leads with layer -1, then 1, 5, 6,
  // 9 share layer 0 in scene order. 8 is last despite its layer -5, since the interface follows
  // the world.
  EXPECT_EQ(Ids(dl), (std::vector<float>{7, 1, 5, 6, 9, 8}));

  // Switching the parent off hides its child too; the list is rebuilt from scratch.
  parent->gameObject().SetActive(false);
  eng::CollectDrawList(scene, dl);
  EXPECT_EQ(Ids(dl), (std::vector<float>{7, 1, 9, 8}));
}

TEST_F(CollectDrawListTest, LineRendererEmitsWorldPointsAndTintedColour) {
  auto* obj = scene.CreateObject("line");
  obj->transform.localPosition = {10, 0, 0};
  obj->transform.localRotation = 90;
  obj->transform.localScale = {2, 2, 1};
  auto* line = obj->AddComponent<eng::LineRenderer>();
  const Vec2 pts[3] = {{0, 0}, {0, 1}, {1, 1}};
  line->SetPositions(pts, 3);
  line->width = 0.3f;
  line->layer = 4;
  line->color = {0.5f, 1, 1, 0.5f};
  line->material = eng::MakeMaterial({1, 0.5f, 0.2f, 1});

  eng::CollectDrawList(scene, dl);
  ASSERT_EQ(dl.cmds().size(), 1u);
  const DrawCmd& c = dl.cmds()[0];
  EXPECT_EQ(c.kind, DrawCmd::Kind::Polyline);
  EXPECT_EQ(c.layer, 4);
  EXPECT_FLOAT_EQ(c.width, 0.3f);
  // Line and material colours multiply channel by channel, alpha included: 0.5 x 1, 1 x 0.5, 1 x
  // 0.2, 0.5 x 1.
  EXPECT_FLOAT_EQ(c.color.r, 0.5f);
  EXPECT_FLOAT_EQ(c.color.g, 0.5f);
  EXPECT_FLOAT_EQ(c.color.b, 0.2f);
  EXPECT_FLOAT_EQ(c.color.a, 0.5f);
  ASSERT_EQ(c.count, 3u);
  // Moving has to come last: (1, 1) doubles to (2, 2), turns to (-2, 2) and moves to (8, 2). Moved
  // before the turn it would end at (-2, 12).
  const Vec2 expect[3] = {{10, 0}, {8, 0}, {8, 2}};  // turned a quarter, doubled, moved
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(dl.points()[c.first + i].x, expect[i].x, 1e-5f) << i;
    EXPECT_NEAR(dl.points()[c.first + i].y, expect[i].y, 1e-5f) << i;
  }

  // A shared material colour changes every line that uses it.
  line->material->SetColor(Color::White());
  eng::CollectDrawList(scene, dl);
  EXPECT_FLOAT_EQ(dl.cmds()[0].color.r, 0.5f);
  EXPECT_FLOAT_EQ(dl.cmds()[0].color.g, 1.0f);

  // Fewer than two points draw nothing; more than the maximum are cut.
  line->SetPositions(pts, 1);
  eng::CollectDrawList(scene, dl);
  EXPECT_TRUE(dl.cmds().empty());
  Vec2 many[eng::LineRenderer::kMaxPoints + 4];
  line->SetPositions(many, eng::LineRenderer::kMaxPoints + 4);
  // The cut is made when the positions are set, so the count shows it without another collection.
  EXPECT_EQ(line->positionCount(), eng::LineRenderer::kMaxPoints);
}

TEST(Camera, MapsWorldToScreenWithYDown) {
  eng::Scene scene;
  auto* cam = scene.CreateObject("cam")->AddComponent<eng::Camera>();
  cam->center = {2, 3};
  cam->pixelsPerUnit = 40;
  struct Case {
    Vec2 world, screen;
  };
  // At 40 pixels per unit, x is 360 + (wx - 2) * 40 and y is 640 - (wy - 3) * 40. The corner (-7,
  // -13) gives 360 - 360 = 0 and 640 + 640 = 1280.
  const Case cases[] = {
      {{2, 3}, {360, 640}},    // the centre is the middle of the screen
      {{3, 3}, {400, 640}},    // right is right
      {{2, 4}, {360, 600}},    // up in the world is up on the screen (smaller y)
      {{-7, -13}, {0, 1280}},  // bottom left corner
  };
  for (const Case& c : cases) {
    const Vec2 s = cam->WorldToScreen(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    const Vec2 w = cam->ScreenToWorld(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f);
    EXPECT_NEAR(w.y, c.world.y, 1e-4f);
  }
  // Viewport: 0..1 with y up.
  const Vec2 v = cam->WorldToViewport({-7, -13});
  EXPECT_NEAR(v.x, 0, 1e-5f);
  EXPECT_NEAR(v.y, 0, 1e-5f);
  // The opposite corner: 9 units right and 16 up of the centre are 360 and 640 pixels, half the
  // screen each way.
  const Vec2 top = cam->WorldToViewport({11, 19});
  EXPECT_NEAR(top.x, 1, 1e-5f);
  EXPECT_NEAR(top.y, 1, 1e-5f);

  // A point carried from the world camera to the interface camera lands at the same place.
  auto* ui = scene.CreateObject("ui")->AddComponent<eng::Camera>();
  ui->space = DrawSpace::Interface;
  ui->center = {360, 640};
  // The viewport is the common ground between cameras of different scale. The interface camera's
  // pixelsPerUnit is left at its default, as going in and out through the same camera cancels it.
  const Vec2 there = ui->ViewportToWorld(cam->WorldToViewport({3, 4}));
  const Vec2 screenA = cam->WorldToScreen({3, 4}), screenB = ui->WorldToScreen(there);
  EXPECT_NEAR(screenA.x, screenB.x, 1e-3f);
  EXPECT_NEAR(screenA.y, screenB.y, 1e-3f);

  // Shake moves what is drawn and the way back stays exact.
  cam->shake = {5, -3};
  const Vec2 shaken = cam->WorldToScreen({2, 3});
  // The shake is added in pixels after the scaling, so it is not multiplied by 40: 360 + 5 and 640
  // - 3.
  EXPECT_NEAR(shaken.x, 365, 1e-3f);
  EXPECT_NEAR(shaken.y, 637, 1e-3f);
  const Vec2 back = cam->ScreenToWorld(shaken);
  EXPECT_NEAR(back.x, 2, 1e-4f);
  EXPECT_NEAR(back.y, 3, 1e-4f);
}

TEST(Camera, MainAndInterfaceAreTheFirstActiveCameraOfTheirSpace) {
  eng::Scene scene;
  EXPECT_EQ(eng::Camera::Main(), nullptr);
  auto* off = scene.CreateObject("off")->AddComponent<eng::Camera>();
  off->gameObject().SetActive(false);
  auto* disabled = scene.CreateObject("disabled")->AddComponent<eng::Camera>();
  disabled->SetEnabled(false);
  auto* ui = scene.CreateObject("ui")->AddComponent<eng::Camera>();
  ui->space = DrawSpace::Interface;
  auto* world = scene.CreateObject("world")->AddComponent<eng::Camera>();
  auto* second = scene.CreateObject("second")->AddComponent<eng::Camera>();
  (void)second;
  EXPECT_EQ(eng::Camera::Main(), world);
  EXPECT_EQ(eng::Camera::Interface(), ui);
  off->gameObject().SetActive(true);
  // Place in the scene decides, not the moment of switching on: `off` was created before `world`
  // and takes over as soon as it is active.
  EXPECT_EQ(eng::Camera::Main(), off);
  {
    // The newest scene is the current one.
    eng::Scene other;
    // An empty newer scene hides the cameras of the older one instead of falling back to them;
    // once it is destroyed the older scene is current again.
    EXPECT_EQ(eng::Camera::Main(), nullptr);
  }
  EXPECT_EQ(eng::Camera::Main(), off);
}

TEST(Camera, InterfaceCameraWithYDownIsTheIdentityOnVirtualPixels) {
  eng::Scene scene;
  auto* cam = scene.CreateObject("ui")->AddComponent<eng::Camera>();
  cam->space = eng::DrawSpace::Interface;
  cam->yDown = true;
  cam->center = {360, 640};
  cam->pixelsPerUnit = 1;
  const eng::Vec2 points[] = {{0, 0}, {720, 1280}, {100, 1100}, {360, 640}};
  for (auto p : points) {
    // Without the y flip, a centre in the middle of the screen and a scale of 1 cancel out: (100,
    // 1100) gives 360 - 260 = 100 and 640 + 460 = 1100.
    eng::Vec2 s = cam->WorldToScreen(p);
    EXPECT_FLOAT_EQ(s.x, p.x);
    EXPECT_FLOAT_EQ(s.y, p.y);
    eng::Vec2 back = cam->ScreenToWorld(s);
    EXPECT_FLOAT_EQ(back.x, p.x);
    EXPECT_FLOAT_EQ(back.y, p.y);
  }
  // viewport keeps y up: the top of the screen is viewport y = 1
  EXPECT_FLOAT_EQ(cam->WorldToViewport({0, 0}).y, 1.0f);
}
