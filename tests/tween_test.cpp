/*
 * Drives tweens through a scene frame by frame and compares the factor, the position, scale or
 * colour they write, and how often they report their end. Most tests follow one pattern: lay out a
 * tween that is switched off, play it, run a number of 1/8 s frames, then check, so eight frames
 * make one second. Time is global state that the frames advance and some tests slow down or stop,
 * which is why the fixture resets it on both sides of each test. The easing curves are checked on
 * their own first, and the MoveTo helper near the end.
 */
#include <gtest/gtest.h>

#include "engine/Time.h"
#include "kit/Tween.h"

using eng::Color;
using eng::Vec3;
using kit::Ease;

namespace {

// Steps of 1/8 s keep the factors exact.
constexpr float kDt = 0.125f;

// The smallest component a colour or alpha tween can write to. It keeps the colour in a plain
// field, so a test can read exactly what was last set.
struct Tint : eng::Component, kit::Tintable {
  Color c = Color::White();
  Color GetTint() const override { return c; }
  void SetTint(Color v) override { c = v; }
};

// Compares each axis within 0.00001, so a failure names the axis that is off and small rounding in
// the easing does not count.
void ExpectVec(Vec3 got, Vec3 want, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

}  // namespace

TEST(Ease, Curves) {
  struct Case {
    Ease e;
    float t, v;
  };
  // Linear input outside 0..1 is held to the ends: 1.5 gives 1 and -1 gives 0. EaseOutQuad at 0.25
  // is 1 - 0.75 * 0.75 = 0.4375. The two Back curves leave the range on purpose and mirror each
  // other: at 0.5 one gives 1.0876975 and the other 1 - 1.0876975 = -0.0876975.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},       {Ease::Linear, 1.5f, 1},          {Ease::Linear, -1, 0},
      {Ease::EaseInQuad, 0.5f, 0.25f},    {Ease::EaseOutQuad, 0.25f, 0.4375f}, {Ease::EaseOutQuad, 0.5f, 0.75f},
      {Ease::EaseOutQuad, 1, 1},          {Ease::EaseInOutQuad, 0.25f, 0.125f}, {Ease::EaseInOutQuad, 0.5f, 0.5f},
      {Ease::EaseInOutQuad, 0.75f, 0.875f}, {Ease::EaseOutBack, 0, 0},      {Ease::EaseOutBack, 1, 1},
      {Ease::EaseOutBack, 0.5f, 1.0876975f}, {Ease::EaseInBack, 0, 0},      {Ease::EaseInBack, 1, 1},
      {Ease::EaseInBack, 0.5f, -0.0876975f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(kit::ApplyEase(c.e, c.t), c.v, 1e-5f) << static_cast<int>(c.e) << " at " << c.t;
}

class TweenTest : public ::testing::Test {
 protected:
  // The frame count and time scale outlive a scene. Without a reset, a test that waits for a
  // certain frame number would depend on which tests ran before it.
  void SetUp() override { eng::Time::Reset(); }
  // Puts back a time scale that the test changed, so that it cannot slow down whatever runs next.
  void TearDown() override { eng::Time::Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kDt);
  }
  // A position tween as a scene lays it out: switched off until something plays it.
  kit::TweenPosition* Pos(Vec3 from, Vec3 to, float duration = 1) {
    // The member follows the newest object, so after a second call the checks made through it no
    // longer see the first tween's object.
    obj = scene.CreateObject("path");
    auto* tw = obj->AddComponent<kit::TweenPosition>();
    // A newly added tween is enabled and would start by itself in the next frame, as
    // AnEnabledTweenPlaysByItself shows.
    tw->SetEnabled(false);
    tw->from = from;
    tw->to = to;
    tw->duration = duration;
    // Counts ends in either direction. A test that sets its own handler replaces this one, and the
    // counter then stands still.
    tw->onFinished = [this] { ++finished; };
    return tw;
  }
  eng::Scene scene;
  eng::GameObject* obj = nullptr;
  int finished = 0;
};

TEST_F(TweenTest, PlaysForwardOverItsDurationThenSwitchesOffAndReportsOnce) {
  auto* tw = Pos({0, 0, 0}, {8, 0, 0});
  tw->PlayForward();
  EXPECT_TRUE(tw->enabled());
  // Four frames are 0.5 s of a one-second run, so the object is halfway: 8 * 0.5 = 4.
  Frames(4);
  ExpectVec(obj->transform.localPosition, {4, 0, 0});
  EXPECT_EQ(finished, 0);
  Frames(4);
  ExpectVec(obj->transform.localPosition, {8, 0, 0});
  EXPECT_FALSE(tw->enabled());
  EXPECT_EQ(finished, 1);
  // Moves the object by hand to a place the tween would never put it, so any further write by the
  // finished tween would show.
  obj->transform.localPosition = {1, 1, 1};
  Frames(4);
  EXPECT_EQ(finished, 1);
  ExpectVec(obj->transform.localPosition, {1, 1, 1}, "a finished tween leaves the object alone");
}

TEST_F(TweenTest, TheFrameInWhichItStartsDoesNotCount) {
  // Turned round from a component's update once it has played: the update's frame adds nothing.
  struct Starter : eng::Component {
    kit::Tweener* tw = nullptr;
    // Turns the tween round from inside a frame, in the tenth one after the reset, two frames
    // after the forward run has ended.
    void Update() override {
      if (eng::Time::frameCount == 10) tw->PlayReverse();
    }
  };
  auto* tw = Pos({0, 0, 0}, {8, 0, 0});
  obj->AddComponent<Starter>()->tw = tw;
  tw->PlayForward();
  Frames(8);
  ASSERT_EQ(finished, 1);
  Frames(2);
  // The turn was asked for in this very frame and the factor is still 1. The first step back,
  // 0.125, comes with the next frame.
  EXPECT_EQ(tw->factor(), 1);
  Frames(1);
  EXPECT_FLOAT_EQ(tw->factor(), 0.875f);
}

TEST_F(TweenTest, ResetToBeginningPlaysFromTheStartEvenIfItWasHalfway) {
  // The reward reveal: position and scale reset and played forward together.
  auto* tw = Pos({0, 0, 0}, {0, 8, 0});
  auto* scl = obj->AddComponent<kit::TweenScale>();
  scl->SetEnabled(false);
  scl->from = {0, 0, 0};
  scl->to = {2, 2, 2};
  scl->duration = 1;
  scl->ease = Ease::EaseOutQuad;
  tw->PlayForward();
  scl->PlayForward();
  Frames(4);
  EXPECT_FLOAT_EQ(tw->factor(), 0.5f);
  // The scale eases out: halfway through the time it is 1 - 0.5 * 0.5 = 0.75 of the way, and 2 *
  // 0.75 = 1.5.
  ExpectVec(obj->transform.localScale, {1.5f, 1.5f, 1.5f});

  tw->ResetToBeginning();
  scl->ResetToBeginning();
  EXPECT_EQ(tw->factor(), 0);
  ExpectVec(obj->transform.localPosition, {0, 0, 0}, "the start is applied at once");
  ExpectVec(obj->transform.localScale, {0, 0, 0});
  tw->PlayForward();
  scl->PlayForward();
  Frames(4);
  ExpectVec(obj->transform.localPosition, {0, 4, 0});
  // Eight frames have been played in all, but the four before the reset no longer count, so the
  // end is not reached yet.
  EXPECT_EQ(finished, 0);
  Frames(4);
  ExpectVec(obj->transform.localPosition, {0, 8, 0});
  ExpectVec(obj->transform.localScale, {2, 2, 2});
  EXPECT_EQ(finished, 1);

  // A finished tween reset and played runs the whole way again.
  tw->ResetToBeginning();
  tw->PlayForward();
  Frames(8);
  EXPECT_EQ(finished, 2);
}

TEST_F(TweenTest, ReverseRunsBackAndATurnMidwayNeedsNoRestart) {
  auto* tw = Pos({0, 0, 0}, {8, 0, 0});
  tw->PlayForward();
  Frames(2);
  ExpectVec(obj->transform.localPosition, {2, 0, 0});
  // The turn keeps the factor of 0.25, so the way back takes two frames and not a whole run.
  tw->PlayReverse();
  EXPECT_FALSE(tw->forward());
  Frames(2);
  ExpectVec(obj->transform.localPosition, {0, 0, 0});
  EXPECT_FALSE(tw->enabled());
  // Arriving back at the start ends the run just as the far end does: the tween switches off and
  // reports once.
  EXPECT_EQ(finished, 1);

  // ResetToBeginning in reverse puts it at the end (the start of a reverse run).
  tw->ResetToBeginning();
  // The tween still points backwards from the earlier call, so its beginning is the far end, at 8.
  ExpectVec(obj->transform.localPosition, {8, 0, 0});
  tw->PlayReverse();
  Frames(8);
  ExpectVec(obj->transform.localPosition, {0, 0, 0});
  EXPECT_EQ(finished, 2);

  // Sample jumps without playing.
  tw->Sample(0.75f);
  ExpectVec(obj->transform.localPosition, {6, 0, 0});
  EXPECT_FALSE(tw->enabled());
}

TEST_F(TweenTest, DelayIsWaitedAtTheStartOfEveryRun) {
  auto* tw = Pos({0, 0, 0}, {8, 0, 0});
  tw->delay = 0.5f;
  tw->PlayForward();
  Frames(4);
  EXPECT_EQ(tw->factor(), 0);
  // The four frames before used up the 0.5 s delay exactly, so this is the first one that moves
  // the tween.
  Frames(1);
  EXPECT_FLOAT_EQ(tw->factor(), 0.125f);
  Frames(7);
  EXPECT_EQ(finished, 1);
  tw->PlayReverse();  // a new run: the delay again
  Frames(4);
  EXPECT_EQ(tw->factor(), 1);
  Frames(1);
  EXPECT_FLOAT_EQ(tw->factor(), 0.875f);

  // What is left of the frame after the delay moves the tween on.
  auto* tw2 = Pos({0, 0, 0}, {1, 0, 0});
  tw2->delay = 0.1f;
  tw2->PlayForward();
  Frames(1);
  // The frame lasts 0.125 s and the delay takes 0.1 s of it; the remaining 0.025 s goes into a
  // one-second run. The tolerance is needed because 0.1 has no exact binary form.
  EXPECT_NEAR(tw2->factor(), 0.025f, 1e-6f);
}

TEST_F(TweenTest, TimeScaleStopsGameTweensButNotInterfaceTweens) {
  auto* ui = Pos({0, 0, 0}, {8, 0, 0});
  auto* game = obj->AddComponent<kit::TweenScale>();
  game->SetEnabled(false);
  game->from = {1, 1, 1};
  game->to = {3, 3, 3};
  game->duration = 1;
  // Tweens ignore the time scale unless told otherwise, so one that should stop with the game must
  // switch this off.
  game->ignoreTimeScale = false;
  EXPECT_TRUE(ui->ignoreTimeScale) << "interface tweens run while the game is paused";
  eng::Time::timeScale = 0;
  ui->PlayForward();
  game->PlayForward();
  Frames(4);
  EXPECT_FLOAT_EQ(ui->factor(), 0.5f);
  EXPECT_EQ(game->factor(), 0);
  eng::Time::timeScale = 0.5f;
  Frames(4);
  // Four frames at half speed are 4 * 0.125 * 0.5 = 0.25 s of game time. The stopped frames before
  // them must have added nothing.
  EXPECT_FLOAT_EQ(game->factor(), 0.25f);
}

TEST_F(TweenTest, FinishedHandlerMayReplayTheTweenOrReplaceItself) {
  auto* tw = Pos({0, 0, 0}, {8, 0, 0});
  int turns = 0;
  tw->onFinished = [&] {
    ++turns;
    // Playing again from the handler has to win over the switching off that belongs to the end of
    // a run, or the tween would stop after its first pass. The third end starts nothing and lets
    // it rest.
    if (turns < 3) tw->Play(!tw->forward());
  };
  tw->PlayForward();
  Frames(8);
  EXPECT_EQ(turns, 1);
  EXPECT_TRUE(tw->enabled());
  Frames(8);
  EXPECT_EQ(turns, 2);
  ExpectVec(obj->transform.localPosition, {0, 0, 0});
  Frames(8);
  EXPECT_EQ(turns, 3);
  EXPECT_FALSE(tw->enabled());
  EXPECT_TRUE(static_cast<bool>(tw->onFinished)) << "the handler is kept";

  int second = 0;
  // The running handler overwrites the member it was called from, so the call must survive the
  // replacement of its own function. The first run only installs the new handler and the second
  // run calls it, which makes the count 1.
  tw->onFinished = [&] { tw->onFinished = [&] { ++second; }; };
  tw->ResetToBeginning();
  tw->PlayForward();
  Frames(8);
  tw->ResetToBeginning();
  tw->PlayForward();
  Frames(8);
  EXPECT_EQ(second, 1);
}

// Nothing calls play here; being enabled is enough. The start is left at its default, and reaching
// 4 halfway to 8 shows that it is zero.
TEST_F(TweenTest, AnEnabledTweenPlaysByItself) {
  auto* o = scene.CreateObject("badge");
  auto* tw = o->AddComponent<kit::TweenPosition>();
  tw->to = {0, 8, 0};
  tw->duration = 1;
  Frames(4);
  ExpectVec(o->transform.localPosition, {0, 4, 0});
}

TEST_F(TweenTest, ColourAndAlphaGoToTheFirstTintable) {
  auto* o = scene.CreateObject("label");
  o->AddComponent<Tint>();
  auto* tint = o->GetComponent<Tint>();
  auto* col = o->AddComponent<kit::TweenColor>();
  col->from = Color::Black();
  col->to = {1, 0.5f, 0, 1};
  col->duration = 1;
  Frames(4);
  EXPECT_NEAR(tint->c.r, 0.5f, 1e-6f);
  EXPECT_NEAR(tint->c.g, 0.25f, 1e-6f);
  // Black and the end colour both have alpha 1, so the alpha must not move along the way.
  EXPECT_NEAR(tint->c.a, 1, 1e-6f);
  Frames(4);
  // The colour tween has to be over before the alpha tween starts, as both write to the same
  // component.
  EXPECT_FALSE(col->enabled());

  auto* alpha = o->AddComponent<kit::TweenAlpha>();
  alpha->from = 1;
  alpha->to = 0;
  alpha->duration = 1;
  Frames(2);
  EXPECT_NEAR(tint->c.a, 0.75f, 1e-6f);
  EXPECT_NEAR(tint->c.r, 1, 1e-6f) << "only the alpha changes";
  EXPECT_NEAR(tint->c.g, 0.5f, 1e-6f);

  // An explicit target wins.
  auto* other = scene.CreateObject("other")->AddComponent<Tint>();
  alpha->target = other;
  alpha->ResetToBeginning();
  alpha->Sample(0.5f);
  // Sampling writes straight away, with no frame in between: halfway from 1 to 0 is 0.5.
  EXPECT_NEAR(other->c.a, 0.5f, 1e-6f);
}

TEST_F(TweenTest, MoveToGlidesWithQuadraticEaseOutAndReplacesAMoveInProgress) {
  auto* world = scene.CreateObject("World");
  // A tween the scene uses for something else is left alone.
  auto* other = world->AddComponent<kit::TweenPosition>();
  other->SetEnabled(false);
  other->to = {100, 100, 100};
  const size_t comps = world->components().size();

  kit::MoveTo(*world, {4, 0, -8}, 0.5f);
  // The tween already on the object is not marked for moves, so the first move adds one of its
  // own. Later moves must leave the count at that.
  EXPECT_EQ(world->components().size(), comps + 1);
  Frames(2);  // 0.25 s: eased 0.75 of the way
  ExpectVec(world->transform.localPosition, {3, 0, -6});
  Frames(2);
  ExpectVec(world->transform.localPosition, {4, 0, -8});
  EXPECT_FALSE(other->enabled());
  EXPECT_EQ(other->to, Vec3(100, 100, 100));

  // The next move starts from where the object is and reuses the same tween.
  kit::MoveTo(*world, {0, 0, 0}, 0.5f);
  EXPECT_EQ(world->components().size(), comps + 1);
  Frames(2);
  // Three quarters of the way from (4, 0, -8) to zero leaves a quarter of each: 1 and -2.
  ExpectVec(world->transform.localPosition, {1, 0, -2});
  // A move in progress is replaced from the present position.
  kit::MoveTo(*world, {-2, 0, 6}, 0.5f);
  Frames(2);
  // Measured from (1, 0, -2), where the last move was cut off: 1 - 3 * 0.75 = -1.25 and -2 + 8 *
  // 0.75 = 4.
  ExpectVec(world->transform.localPosition, {-1.25f, 0, 4.0f});
  Frames(2);
  ExpectVec(world->transform.localPosition, {-2, 0, 6});

  // It runs in game time, and no time jumps at once.
  eng::Time::timeScale = 0.5f;
  kit::MoveTo(*world, {2, 0, 6}, 0.5f);
  Frames(2);
  // At half speed two frames are 0.125 s, a quarter of the move, and easing out turns 0.25 into
  // 0.4375.
  ExpectVec(world->transform.localPosition, {-2 + 4 * 0.4375f, 0, 6});
  // The move before is still under way. The frames that follow show that the jump also ended it
  // and nothing pulls the object back.
  kit::MoveTo(*world, {9, 9, 9}, 0);
  ExpectVec(world->transform.localPosition, {9, 9, 9});
  Frames(2);
  ExpectVec(world->transform.localPosition, {9, 9, 9});
}

TEST_F(TweenTest, MoveToUsesATweenTheSceneMarkedForIt) {
  auto* world = scene.CreateObject("World");
  auto* mine = world->AddComponent<kit::TweenPosition>();
  // The mark hands this tween to MoveTo, which then enables and uses it instead of adding another,
  // so the component count stays the same.
  mine->forMoveTo = true;
  mine->SetEnabled(false);
  const size_t comps = world->components().size();
  kit::MoveTo(*world, {0, 0, 8}, 0.5f);
  EXPECT_EQ(world->components().size(), comps);
  EXPECT_TRUE(mine->enabled());
  Frames(4);
  ExpectVec(world->transform.localPosition, {0, 0, 8});
}

TEST_F(TweenTest, PingPongTurnsBackAtEachEndWithoutEndingAndLoopStartsAgain) {
  // The glow of a check mark: a colour back and forth until it is stopped; the rest of a step that
  // passes an end carries on the other way.
  auto* o = scene.CreateObject("check");
  auto* tint = o->AddComponent<Tint>();
  auto* col = o->AddComponent<kit::TweenColor>();
  col->SetEnabled(false);
  col->from = Color::White();
  col->to = {0, 1, 0.5f, 1};
  col->duration = 0.5f;
  col->style = kit::Tweener::Style::PingPong;
  col->onFinished = [this] { ++finished; };
  col->ResetToBeginning();
  col->PlayForward();
  Frames(4);
  EXPECT_NEAR(tint->c.r, 0, 1e-6f) << "at the far end after 0.5 s";
  Frames(1);
  // A frame is a quarter of this half-second run. The fifth one starts at the far end, so it turns
  // and goes back from 1 to 0.75.
  EXPECT_NEAR(col->factor(), 0.75f, 1e-6f);
  EXPECT_FALSE(col->forward());
  Frames(4);  // 0.5 s on: past the start by 0.125 s, then forward again
  // Four frames cover one whole length: 0.75 brings it to the start and the remaining 0.25 carries
  // it forward again.
  EXPECT_NEAR(col->factor(), 0.25f, 1e-6f);
  EXPECT_TRUE(col->forward());
  Frames(80);
  EXPECT_TRUE(col->enabled()) << "a ping-pong never ends by itself";
  EXPECT_EQ(finished, 0);
  col->SetEnabled(false);
  const Color held = tint->c;
  Frames(3);
  EXPECT_EQ(tint->c.r, held.r) << "stopped, it leaves the colour alone";

  auto* loop = Pos({0, 0, 0}, {8, 0, 0}, 0.5f);
  loop->style = kit::Tweener::Style::Loop;
  loop->PlayForward();
  Frames(5);  // 0.625 s: once round and a quarter into the next
  // Five frames are 1.25 runs. The loop starts over at its beginning, so a quarter of 8 is 2,
  // whereas turning back would have put it at 6.
  ExpectVec(obj->transform.localPosition, {2, 0, 0});
  EXPECT_TRUE(loop->enabled());
  EXPECT_EQ(finished, 0);
}
