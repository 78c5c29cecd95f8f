/*
 * Checks how particle systems live and die: when the pool is made, when a system counts as alive,
 * and what stopping, switching off and drawing do to its particles. The tests set up a system on a
 * switched-off object and then switch it on, because that sizes the pool and, unless playOnEnable
 * is off, starts play. Time advances only through whole frames of 1/60 s, so lifetimes translate
 * into frame counts. Results are read from the live counts or from the commands Emit puts in a
 * draw list. IsAlive and Stop take a flag that extends them to child systems.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/Particles.h"
#include "engine/Time.h"

using eng::DrawList;
using eng::GameObject;
using eng::ParticleSystem;
using eng::Vec2;

class ParticlesTest : public ::testing::Test {
 protected:
  // The clock is global state, so it is reset to keep one test's frames from carrying over into
  // the next.
  void SetUp() override { eng::Time::Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kDt);
  }
  // A burst effect that starts switched off, as the scene lays effects out.
  ParticleSystem* Effect(const char* name, float lifetime, GameObject* parent = nullptr) {
    GameObject* o = scene.CreateObject(name, parent);
    // Switched off before the component is added; otherwise it could wake with default fields,
    // size its pool from them and burst before the caller has set anything.
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->burstCount = 20;
    ps->startLifetime = lifetime;
    return ps;
  }
  static constexpr float kDt = 1.0f / 60;
  eng::Scene scene;
};

TEST_F(ParticlesTest, SwitchingTheObjectOnStartsTheBurstAndItDiesAfterItsLongestLifetime) {
  ParticleSystem* ps = Effect("hit", 0.3f);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_EQ(ps->capacity(), 0) << "the pool is made when the object first wakes";

  ps->gameObject().SetActive(true);
  EXPECT_EQ(ps->capacity(), 20);
  EXPECT_TRUE(ps->isPlaying());
  // No frame has run yet: the whole burst comes out on switching on.
  EXPECT_EQ(ps->aliveCount(), 20);
  Frames(12);  // 0.2 s
  EXPECT_TRUE(ps->IsAlive());
  // 12 + 7 = 19 frames. 0.3 s is 18 frames, and the extra one absorbs rounding.
  Frames(7);  // 0.3 s and a frame: every particle lived at most its 0.3 s
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->aliveCount(), 0);

  // Switched off and on again, it plays anew.
  ps->gameObject().SetActive(false);
  ps->gameObject().SetActive(true);
  EXPECT_EQ(ps->aliveCount(), 20);
}

TEST_F(ParticlesTest, SwitchingOffClearsAndPlayOnEnableCanBeTurnedOff) {
  ParticleSystem* ps = Effect("speed", 1.0f);
  ps->gameObject().SetActive(true);
  Frames(2);
  // Only 2 frames into a lifetime of 1 s, so the particles vanish because of the switch and not
  // from age.
  ps->gameObject().SetActive(false);
  EXPECT_FALSE(ps->IsAlive());

  ParticleSystem* manual = Effect("manual", 1.0f);
  // Has to be set while the object is still off, since it is consulted on switching on.
  manual->playOnEnable = false;
  manual->gameObject().SetActive(true);
  EXPECT_FALSE(manual->IsAlive());
  manual->Play();
  EXPECT_EQ(manual->aliveCount(), 20);
}

TEST_F(ParticlesTest, IsAliveLooksAtTheSystemsOfChildObjects) {
  // The three lifetimes of 0.1, 1 and 2 s make the levels die one after another, so each check can
  // tell which level keeps the parent alive.
  ParticleSystem* parent = Effect("bomb", 0.1f);
  GameObject* childObj = scene.CreateObject("sparks", &parent->gameObject());
  auto* child = childObj->AddComponent<ParticleSystem>();
  child->burstCount = 5;
  child->startLifetime = 1.0f;
  GameObject* grandObj = scene.CreateObject("smoke", childObj);
  auto* grand = grandObj->AddComponent<ParticleSystem>();
  grand->burstCount = 5;
  grand->startLifetime = 2.0f;

  parent->gameObject().SetActive(true);
  Frames(12);  // 0.2 s: the parent's own particles are gone
  EXPECT_EQ(parent->aliveCount(), 0);
  EXPECT_FALSE(parent->IsAlive(false));
  EXPECT_TRUE(parent->IsAlive(true));
  Frames(60);  // 1.2 s: the child's are gone, the grandchild's live
  EXPECT_FALSE(child->IsAlive(false));
  // The child between them is already dead, so the search must go on through it to the grandchild.
  EXPECT_TRUE(parent->IsAlive(true));
  // Switching a child off clears it; one played while off is not simulated and does not count.
  grandObj->SetActive(false);
  EXPECT_FALSE(parent->IsAlive(true));
  grand->Play();
  EXPECT_TRUE(grand->IsAlive(false));
  EXPECT_FALSE(parent->IsAlive(true));
  // Switching on starts a new burst, so the 2 s are counted from here: 120 frames and one to
  // spare.
  grandObj->SetActive(true);
  EXPECT_TRUE(parent->IsAlive(true));
  Frames(121);  // its longest lifetime of 2 s after it restarted
  EXPECT_FALSE(parent->IsAlive(true));
}

TEST_F(ParticlesTest, StopClearsItselfAndWithChildrenTheChildren) {
  ParticleSystem* parent = Effect("power", 1.0f);
  // This object is itself switched on but sits under a switched-off parent, so it starts when the
  // parent does.
  auto* child = scene.CreateObject("glow", &parent->gameObject())->AddComponent<ParticleSystem>();
  child->startLifetime = 1.0f;
  parent->gameObject().SetActive(true);
  Frames(1);

  parent->Stop(false);
  EXPECT_FALSE(parent->IsAlive(false));
  EXPECT_EQ(parent->aliveCount(), 0);
  EXPECT_TRUE(child->IsAlive());
  EXPECT_TRUE(parent->IsAlive(true));

  // Gives the parent particles of its own again, so that Stop(true) has both levels to clear.
  parent->Play();
  parent->Stop(true);
  EXPECT_FALSE(parent->IsAlive(true));
  EXPECT_EQ(child->aliveCount(), 0);
}

TEST_F(ParticlesTest, ContinuousEmissionStaysWithinThePool) {
  ParticleSystem* ps = Effect("stream", 0.5f);
  ps->burstCount = 4;
  ps->ratePerSecond = 30;
  ps->duration = 1;
  ps->gameObject().SetActive(true);
  // Room for the burst of 4 and for the 30 particles that a rate of 30 gives over a duration of 1
  // s.
  EXPECT_EQ(ps->capacity(), 4 + 30);
  int most = 0;
  for (int i = 0; i < 54; ++i) {  // 0.9 s
    Frames(1);
    most = std::max(most, ps->aliveCount());
    ASSERT_LE(ps->aliveCount(), ps->capacity());
  }
  // The burst alone gives 4, so more than 10 needs the stream. With lives of at most 0.5 s the
  // stream itself holds about 30 * 0.5 = 15 at once.
  EXPECT_GT(most, 10) << "the stream emits while its duration lasts";
  EXPECT_TRUE(ps->IsAlive());
  // 54 + 6 frames reach the end of emission at 1 s; 40 more are about 0.67 s, longer than the 0.5
  // s a particle can live.
  Frames(6 + 40);  // the emission ends at 1 s, the last particles die at most 0.5 s later
  EXPECT_FALSE(ps->IsAlive());

  // A looping stream keeps going.
  ps->loop = true;
  ps->Play();
  // 3 s, twice the 1.5 s after which the same stream without looping would be dead.
  Frames(180);
  EXPECT_TRUE(ps->IsAlive());
  EXPECT_GT(ps->aliveCount(), 0);
}

TEST_F(ParticlesTest, SameSeedSameParticlesAndTheyFlyFromTheObjectInWorldSpace) {
  // Fires one burst, lets it fly for 10 frames and returns the drawn centres. The object is
  // destroyed at the end, so each run starts without leftovers of the one before.
  auto run = [&](uint64_t seed, Vec2 where, float coneDir) {
    ParticleSystem* ps = Effect("fx", 1.0f);
    ps->seed = seed;
    ps->startSpeed = 2;
    ps->coneDegrees = 0;
    ps->coneDirection = coneDir;
    // The object has no parent, so its local position is also its position in the world.
    ps->transform().localPosition = where;
    ps->gameObject().SetActive(true);
    Frames(10);
    DrawList dl;
    ps->Emit(dl);
    std::vector<Vec2> pos;
    for (const auto& c : dl.cmds()) pos.push_back(c.center);
    scene.DestroyImmediate(&ps->gameObject());
    return pos;
  };
  const auto a = run(42, {3, 4}, 90), b = run(42, {3, 4}, 90), c = run(43, {3, 4}, 90);
  ASSERT_EQ(a.size(), 20u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (const Vec2& p : a) {
    EXPECT_NEAR(p.x, 3, 1e-4f) << "a cone of 0 degrees flies straight up";
    EXPECT_GT(p.y, 4.1f);
    // The farthest a particle can get at speed 2 in 10 frames: 2 * 10 / 60 = 0.333, so y stays
    // below about 4.333.
    EXPECT_LT(p.y, 4 + 2 * 10 * kDt + 1e-4f);
  }
}

TEST_F(ParticlesTest, EmitsAdditiveDiscsThatFadeOut) {
  ParticleSystem* ps = Effect("glow", 1.0f);
  ps->startColor = {1, 0.5f, 0, 0.8f};
  ps->layer = 6;
  ps->gameObject().SetActive(true);
  DrawList dl;
  // Drawn before any frame has run, so the alpha is still the full 0.8 of the start colour.
  ps->Emit(dl);
  ASSERT_EQ(dl.cmds().size(), 20u);
  for (const auto& c : dl.cmds()) {
    EXPECT_EQ(c.kind, eng::DrawCmd::Kind::Circle);
    EXPECT_EQ(c.blend, eng::BlendMode::Additive);
    EXPECT_EQ(c.layer, 6);
    EXPECT_FLOAT_EQ(c.color.a, 0.8f);
    EXPECT_FLOAT_EQ(c.color.g, 0.5f);
  }
  Frames(30);
  // Removes the commands of the first Emit, whose full alpha would fail the check below.
  dl.Clear();
  ps->Emit(dl);
  ASSERT_FALSE(dl.cmds().empty());
  // After 0.5 s every particle has spent at least half of its life of at most 1 s. A linear fade
  // would leave 0.4 or less, under the limit of 0.48.
  for (const auto& c : dl.cmds()) EXPECT_LT(c.color.a, 0.8f * 0.6f);

  // Invisible systems are left out of the frame's list.
  ps->visible = false;
  // The list still holds the commands of the last Emit, so it can only end up empty if collecting
  // clears it first.
  eng::CollectDrawList(scene, dl);
  EXPECT_TRUE(dl.cmds().empty());
}

TEST_F(ParticlesTest, StoppingTheEmissionLetsEmittedParticlesLiveOutTheirLifeBelowTooWhileAClearingStopEndsThem) {
  // A shower: a burst, then a steady rain, with a child system; stopped halfway.
  ParticleSystem* rain = Effect("jewels", 0.5f);
  rain->duration = 5;
  rain->ratePerSecond = 30;
  rain->loop = true;
  ParticleSystem* sparks = Effect("sparks", 0.5f, &rain->gameObject());
  sparks->gameObject().SetActive(true);
  sparks->loop = true;
  sparks->duration = 1;
  rain->gameObject().SetActive(true);
  // 0.33 s, less than the lifetime of 0.5 s, so both systems have particles in the air at the
  // stop.
  Frames(20);
  const int falling = rain->aliveCount();
  ASSERT_GT(falling, 0);
  ASSERT_GT(sparks->aliveCount(), 0);

  rain->Stop(true, ParticleSystem::StopBehavior::StopEmitting);
  EXPECT_EQ(rain->aliveCount(), falling) << "nothing vanishes at the stop";
  EXPECT_TRUE(rain->IsAlive());
  Frames(1);
  // Not an equality, because some particles may reach the end of their life in this frame.
  EXPECT_LE(rain->aliveCount(), falling) << "and nothing new is emitted";
  Frames(30);  // longer than any particle's life
  // A looping rain of 30 a second would still have particles here, so zero confirms that emission
  // ended.
  EXPECT_EQ(rain->aliveCount(), 0);
  EXPECT_EQ(sparks->aliveCount(), 0);
  EXPECT_FALSE(rain->IsAlive());
  EXPECT_FALSE(rain->isPlaying());

  // Played again, then stopped the old way: everything goes at once.
  rain->Play();
  Frames(10);
  rain->Stop();
  EXPECT_EQ(rain->aliveCount(), 0);
  EXPECT_FALSE(rain->IsAlive(false));
}
