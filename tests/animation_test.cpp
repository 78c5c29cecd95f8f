// Animation clips: a clip keyed on the transform plays from its start on scaled game time, holds
// its last pose at its end, and fires each of its events once in the frame that passes it (one at
// 0 in the first frame, one at the end in the frame that reaches it, a looping clip's on every
// pass); an event may start another clip. Play of a clip that is not there changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Animation.h"
#include "engine/Time.h"

namespace {

// Steps of 1/8 s keep the times exact.
constexpr float kDt = 0.125f;

class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() {
    eng::Time::Reset();
    obj = scene.CreateObject("title");
    obj->transform.localScale = {2, 2, 1};
    anim = obj->AddComponent<eng::Animation>();
    eng::AnimationClip play;
    play.name = "play";
    play.length = 1;
    play.keys = {{0, {0, 0}, 0, {}}, {0.5f, {1.5f, 1.5f}, 10, {0, -4}}, {1, {1, 1}, 0, {}}};
    play.AddEvent({1, "end", 3});
    play.AddEvent({0, "start", 0});
    play.AddEvent({0.5f, "half", 1});
    anim->AddClip(play);
    anim->eventReceiver = [this](const eng::AnimationEvent& e) {
      fired.push_back(e.intParameter);
      at.push_back(anim->time());
    };
  }
  ~AnimationTest() override { eng::Time::Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kDt);
  }
  eng::Scene scene;
  eng::GameObject* obj = nullptr;
  eng::Animation* anim = nullptr;
  std::vector<int> fired;
  std::vector<float> at;
};

TEST_F(AnimationTest, AClipPlaysFromItsStartFiresEachEventOnceAndHoldsItsLastPose) {
  EXPECT_EQ(anim->GetClip("play")->events.size(), 3u);
  EXPECT_EQ(anim->GetClip("play")->events.front().intParameter, 0) << "events are kept in time order";
  ASSERT_TRUE(anim->Play("play"));
  EXPECT_FLOAT_EQ(obj->transform.localScale.x, 0) << "the first pose at once";
  Frames(1);
  EXPECT_EQ(fired, (std::vector<int>{0})) << "the event at 0 in the first frame, which counts no time";
  Frames(4);
  EXPECT_EQ(fired, (std::vector<int>{0, 1}));
  EXPECT_FLOAT_EQ(obj->transform.localScale.x, 3) << "the rest pose times the key's scale";
  EXPECT_FLOAT_EQ(obj->transform.localRotation, 10);
  EXPECT_FLOAT_EQ(obj->transform.localPosition.y, -4);
  Frames(2);
  EXPECT_TRUE(anim->isPlaying());
  Frames(2);
  EXPECT_EQ(fired, (std::vector<int>{0, 1, 3})) << "the event at the end in the frame that reaches it";
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_FLOAT_EQ(obj->transform.localScale.x, 2);
  EXPECT_FLOAT_EQ(obj->transform.localRotation, 0);
  Frames(8);
  EXPECT_EQ(fired.size(), 3u) << "each event once";

  // Played again: from the start, the same events again.
  fired.clear();
  ASSERT_TRUE(anim->Play("play"));
  Frames(9);
  EXPECT_EQ(fired, (std::vector<int>{0, 1, 3}));
}

TEST_F(AnimationTest, PausedGameTimeHoldsTheClipAndAMissingClipChangesNothing) {
  ASSERT_TRUE(anim->Play("play"));
  Frames(3);
  eng::Time::timeScale = 0;
  Frames(20);
  EXPECT_FLOAT_EQ(anim->time(), 0.25f);
  eng::Time::timeScale = 1;
  EXPECT_FALSE(anim->Play("idle"));
  EXPECT_TRUE(anim->isPlaying()) << "the clip in play goes on";
  EXPECT_EQ(anim->GetClip("idle"), nullptr);
  Frames(6);
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, ALoopingClipFiresOnEveryPassAndAnEventMayStartAnotherClip) {
  eng::AnimationClip spin;
  spin.name = "spin";
  spin.length = 0.25f;
  spin.loop = true;
  spin.AddEvent({0.125f, "tick", 7});
  anim->AddClip(spin);
  // The end of "play" starts "spin".
  anim->eventReceiver = [this](const eng::AnimationEvent& e) {
    fired.push_back(e.intParameter);
    if (e.intParameter == 3) anim->Play("spin");
  };
  ASSERT_TRUE(anim->Play("play"));
  Frames(9);
  ASSERT_EQ(fired, (std::vector<int>{0, 1, 3}));
  EXPECT_TRUE(anim->isPlaying());
  Frames(1);  // the first frame of "spin" counts no time
  Frames(8);  // four passes
  EXPECT_EQ(fired, (std::vector<int>{0, 1, 3, 7, 7, 7, 7}));
  EXPECT_TRUE(anim->isPlaying());
  anim->Stop();
  Frames(4);
  EXPECT_EQ(fired.size(), 7u);
}

}  // namespace
