// Effect helpers: one-shot particle effects that switch themselves off (or go away) once their
// particles have died, checked every 0.5 s; and the sideways scrolling texture.
#include <gtest/gtest.h>

#include "effects/EffAutoDestruct.h"
#include "effects/uvScroll.h"
#include "engine/Line.h"
#include "engine/Particles.h"
#include "gameplay_test_support.h"

namespace {

class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Time::Reset(); }
  eng::Scene scene;
};

// An effect object, switched off, with a burst whose particles live at most `lifetime` seconds.
EffAutoDestruct* MakeEffect(eng::Scene& scene, const std::string& name, float lifetime) {
  eng::Scene::BuildScope build(scene);
  eng::GameObject* o = scene.CreateObject(name);
  auto* ps = o->AddComponent<eng::ParticleSystem>();
  ps->startLifetime = lifetime;  // each particle lives 0.7 to 1 times this
  ps->burstCount = 16;
  auto* eff = o->AddComponent<EffAutoDestruct>();
  o->SetActive(false);
  return eff;
}

// Frames until the object is switched off, at most `limit`; -1 if it never is.
int FramesUntilOff(eng::Scene& scene, eng::GameObject& o, int limit = 600) {
  for (int i = 1; i <= limit; ++i) {
    scene.Frame(gametest::kStep);
    if (!o.activeSelf()) return i;
  }
  return -1;
}

TEST_F(EffectsTest, EffectGoesOffAtTheFirstCheckAfterItsParticlesDied) {
  struct Case {
    float lifetime;
    int frames;  // at 60 per second
  } cases[] = {
      {0.3f, 30},   // dead before the first check at 0.5 s
      {0.75f, 60},  // particles live 0.525 to 0.75 s: alive at 0.5 s, off at the second check, 1 s
      {1.3f, 90},   // 0.91 to 1.3 s: off at 1.5 s
  };
  for (const auto& c : cases) {
    eng::Scene s;
    EffAutoDestruct* eff = MakeEffect(s, "Burst", c.lifetime);
    eff->gameObject().SetActive(true);
    EXPECT_EQ(FramesUntilOff(s, eff->gameObject()), c.frames) << "lifetime " << c.lifetime;
    EXPECT_FALSE(eff->PS->IsAlive(true));
  }
}

TEST_F(EffectsTest, EffectSwitchedOnDuringAFrameCountsFromTheNextFrame) {
  struct Switcher : eng::Component {
    eng::GameObject* target = nullptr;
    bool fire = false;
    void Update() override {
      if (fire) target->SetActive(true);
      fire = false;
    }
  };
  EffAutoDestruct* eff = MakeEffect(scene, "Burst", 0.3f);
  auto* sw = scene.CreateObject("Switcher")->AddComponent<Switcher>();
  sw->target = &eff->gameObject();
  scene.Frame(gametest::kStep);
  sw->fire = true;
  scene.Frame(gametest::kStep);  // switched on in here
  ASSERT_TRUE(eff->gameObject().activeSelf());
  EXPECT_EQ(FramesUntilOff(scene, eff->gameObject()), 30);
}

TEST_F(EffectsTest, SwitchedOffEarlyThenOnAgainStartsAnew) {
  EffAutoDestruct* eff = MakeEffect(scene, "Burst", 0.3f);
  eng::GameObject& o = eff->gameObject();
  o.SetActive(true);
  gametest::Frames(scene, 18);  // 0.3 s
  o.SetActive(false);
  gametest::Frames(scene, 6);
  o.SetActive(true);  // at 0.4 s: the first check is now due at 0.9 s
  EXPECT_EQ(FramesUntilOff(scene, o), 30);
  // A pool entry freed this way can be used again.
  o.SetActive(true);
  EXPECT_EQ(FramesUntilOff(scene, o), 30);
}

TEST_F(EffectsTest, ChildParticlesKeepTheEffectAlive) {
  EffAutoDestruct* eff = MakeEffect(scene, "Burst", 0.2f);
  {
    eng::Scene::BuildScope build(scene);
    auto* child = scene.CreateObject("Trail", &eff->gameObject())->AddComponent<eng::ParticleSystem>();
    child->startLifetime = 1.3f;
  }
  eff->gameObject().SetActive(true);
  EXPECT_EQ(FramesUntilOff(scene, eff->gameObject()), 90);
}

TEST_F(EffectsTest, WithoutOnlyDeactivateTheObjectIsDestroyed) {
  EffAutoDestruct* eff = MakeEffect(scene, "OneShot", 0.3f);
  eff->OnlyDeactivate = false;
  eff->gameObject().SetActive(true);
  gametest::Frames(scene, 29);
  ASSERT_NE(scene.Find("OneShot"), nullptr);
  scene.Frame(gametest::kStep);
  EXPECT_EQ(scene.Find("OneShot"), nullptr);
  for (const auto& o : scene.objects()) EXPECT_NE(o->name, "OneShot");
}

TEST_F(EffectsTest, ParticleSystemFromTheSceneOrTheSameObject) {
  EffAutoDestruct* own = MakeEffect(scene, "Own", 0.3f);
  own->gameObject().SetActive(true);
  EXPECT_EQ(own->PS, own->gameObject().GetComponent<eng::ParticleSystem>());
  own->gameObject().SetActive(false);

  // A watcher whose effect lives on another object: it goes off when that one has died.
  eng::ParticleSystem* ps;
  EffAutoDestruct* eff;
  eng::GameObject* w;
  {
    eng::Scene::BuildScope build(scene);
    ps = scene.CreateObject("FarBurst")->AddComponent<eng::ParticleSystem>();
    ps->startLifetime = 1.3f;
    w = scene.CreateObject("Watcher");
    eff = w->AddComponent<EffAutoDestruct>();
    eff->PS = ps;
  }
  EXPECT_EQ(eff->PS, ps);
  EXPECT_EQ(FramesUntilOff(scene, *w), 90);

  // Nothing to watch: off at the first check.
  eng::GameObject* bare = scene.CreateObject("Bare");
  bare->AddComponent<EffAutoDestruct>();
  EXPECT_EQ(FramesUntilOff(scene, *bare), 30);
}

TEST_F(EffectsTest, UvScrollMovesTheOffsetAgainstItsSpeed) {
  struct Case {
    float speed, seconds;
    eng::Vec2 offset;
  } cases[] = {{0.25f, 2, {-0.5f, 0}}, {-1, 1, {1, 0}}, {-1, 2.5f, {2.5f, 0}}, {0, 3, {0, 0}}};
  for (const auto& c : cases) {
    eng::Scene s;
    auto mat = eng::MakeMaterial(eng::Color::White());
    eng::GameObject* o = s.CreateObject("Surface");
    auto* uv = o->AddComponent<uvScroll>();
    uv->scrollSpeed = c.speed;
    uv->m_srcmaterial = mat;
    gametest::Run(s, c.seconds);
    EXPECT_NEAR(mat->mainTextureOffset.x, c.offset.x, 1e-3f) << c.speed;
    EXPECT_FLOAT_EQ(mat->mainTextureOffset.y, 0);
    EXPECT_EQ(uv->uvVec, mat->mainTextureOffset);
  }
}

TEST_F(EffectsTest, UvScrollRestartsFromZeroWhenSwitchedOn) {
  auto mat = eng::MakeMaterial(eng::Color::White());
  eng::GameObject* o = scene.CreateObject("Surface");
  auto* uv = o->AddComponent<uvScroll>();
  uv->m_srcmaterial = mat;
  gametest::Run(scene, 1);
  o->SetActive(false);
  EXPECT_NEAR(uv->uvVec.x, 1, 1e-3f);
  o->SetActive(true);
  EXPECT_EQ(uv->uvVec, (eng::Vec2{0, 0}));
  scene.Frame(0.25f);
  EXPECT_NEAR(mat->mainTextureOffset.x, 0.25f, 1e-5f);
}

TEST_F(EffectsTest, UvScrollTakesItsRenderersOwnCopy) {
  auto shared = eng::MakeMaterial(eng::Color::Hex(0x336699), "surface");
  struct Case {
    bool line;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    eng::Scene s;
    eng::GameObject* o = s.CreateObject("Scrolling");
    eng::GameObject* other = s.CreateObject("Still");
    eng::MaterialRef* slot;
    if (c.line) {
      auto* l = o->AddComponent<eng::LineRenderer>();
      l->material = shared;
      other->AddComponent<eng::LineRenderer>()->material = shared;
      slot = &l->material;
    } else {
      auto* p = o->AddComponent<RollObjectPie>();
      p->Mat = shared;
      other->AddComponent<RollObjectPie>()->Mat = shared;
      slot = &p->Mat;
    }
    auto* uv = o->AddComponent<uvScroll>();
    gametest::Run(s, 1);
    ASSERT_TRUE(uv->m_srcmaterial);
    EXPECT_EQ(uv->m_srcmaterial, *slot);
    EXPECT_NE(uv->m_srcmaterial, shared);
    EXPECT_EQ(uv->m_srcmaterial->color, shared->color);
    EXPECT_NEAR(uv->m_srcmaterial->mainTextureOffset.x, 1, 1e-3f);
    EXPECT_EQ(shared->mainTextureOffset, (eng::Vec2{0, 0}));  // the other renderer does not scroll
  }
}

}  // namespace
