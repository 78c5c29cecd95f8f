// The play field's answers: a press answered in the frame it is read, a failing contact marked on
// the arc that was touched, a finished ring celebrated; none of it changes play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Draw.h"
#include "engine/Input.h"
#include "flow/PanelGame.h"
#include "look/FieldFeel.h"
#include "look/PlayFieldLook.h"
#include "stage/Enemy.h"
#include "stage/MineObject.h"
#include "stage/Player.h"
#include "stage/RollObject.h"
#include "wired_scene_support.h"

namespace {

using ringsip::ArcLook;
using ringsip::AvatarLook;
using ringsip::DrawnStrawTip;
using ringsip::FieldFeel;
using ringsip::kStrawTrueFrom;

TEST(DrawnStrawTip, StartsAtTheRimAndIsTheTrueTipWhereThingsCanBeTouched) {
  struct Case {
    float length, rim, expected;
  } cases[] = {
      {0, 1.8f, 0},                                 // no line, nothing drawn
      {-1, 1.8f, 0},                                // nor for a length below it
      {0.45f, 1.8f, 1.8f + 0.45f * (3.5f - 1.8f) / 3.5f},  // the first step shows beyond the rim
      {kStrawTrueFrom, 1.8f, kStrawTrueFrom},       // from here on the true tip
      {9, 1.8f, 9},
      {1, 5.0f, 3.5f},                              // a rim past the true stretch is held to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " / " << c.rim);
    EXPECT_NEAR(DrawnStrawTip(c.length, c.rim), c.expected, 1e-5f);
  }
  // It never runs backwards while the line grows.
  float last = 0;
  for (float l = 0.01f; l < 9; l += 0.05f) {
    const float t = DrawnStrawTip(l, 1.8f);
    EXPECT_GE(t, last) << l;
    last = t;
  }
}

// Which effects started, by index into the sound manager's list.
class SoundLog {
 public:
  SoundLog() { eng::AudioSource::SetPlayListener(&OnPlay, this); }
  ~SoundLog() { eng::AudioSource::SetPlayListener(nullptr, nullptr); }
  SoundLog(const SoundLog&) = delete;
  SoundLog& operator=(const SoundLog&) = delete;
  int Count(eSound s) const { return static_cast<int>(std::count(played.begin(), played.end(), static_cast<int>(s))); }
  std::vector<int> played;

 private:
  static void OnPlay(const eng::AudioSource& src, void* user) {
    if (!SoundManager::Manager) return;
    const auto& list = SoundManager::Manager->SoundList;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == &src) static_cast<SoundLog*>(user)->played.push_back(static_cast<int>(i));
  }
};

class FieldFeelTest : public wiretest::WiredSceneTest {
 protected:
  void StartPlay(const std::vector<std::string>& stages) {
    Stages(stages);
    Open(0, 10);
    ASSERT_TRUE(Tap("title.play"));
    Run(0.6);  // the title shrinks away; the hold area takes the press
  }
  FieldFeel& feel() const { return *scene_->FindObjectOfType<FieldFeel>(); }
  Player& player() const { return *game_->field.player; }
  AvatarLook& avatar() const { return *player().Avata->gameObject().GetComponent<AvatarLook>(); }
  ArcLook& arcLook(int line, int arc) const {
    return *game_->field.arcs[static_cast<size_t>(line)][static_cast<size_t>(arc)]->gameObject().GetComponent<ArcLook>();
  }
  // How far from the avatar's centre the straw's tube is drawn in this frame's picture.
  float DrawnStrawReach() const {
    eng::DrawList list;
    eng::CollectDrawList(*scene_, list);
    float reach = 0;
    for (const eng::DrawCmd& c : list.cmds()) {
      if (c.kind != eng::DrawCmd::Kind::Polyline || c.space != eng::DrawSpace::World ||
          c.layer != ringsip::looklayer::kStraw)
        continue;
      for (uint32_t i = 0; i < c.count; ++i) reach = std::max(reach, list.points()[c.first + i].Length());
    }
    return reach;
  }
  // Holds until the stage fails or `seconds` pass.
  void HoldUntilFail(double seconds) {
    eng::Input::KeyDown(eng::KeyCode::Space);
    for (int i = static_cast<int>(seconds * 60); i > 0 && player().Status() == Player::eStatus::play; --i) Frame();
    eng::Input::KeyUp(eng::KeyCode::Space);
  }
};

TEST_F(FieldFeelTest, APressIsAnsweredInTheFrameItIsRead) {
  StartPlay({wiretest::kPlainStage});
  SoundLog sounds;
  EXPECT_EQ(DrawnStrawReach(), 0) << "no straw before the press";
  eng::Input::KeyDown(eng::KeyCode::Space);
  Frame();
  ASSERT_TRUE(player().BtnPressed) << "the press was read in this frame";
  // The line is one step long, well inside the avatar; the picture answers all the same.
  EXPECT_LT(player().LineLength, avatar().Rim());
  EXPECT_EQ(feel().pressFrame(), eng::Time::frameCount);
  EXPECT_GT(avatar().squash(), 0.1f);
  EXPECT_EQ(sounds.Count(eSound::press), 1);
  EXPECT_GT(DrawnStrawReach(), avatar().Rim()) << "the straw shows outside the avatar";
  // Held on: no second tick, and from the true stretch on the drawn tip is the line's own.
  Run(0.3);
  EXPECT_EQ(sounds.Count(eSound::press), 1);
  EXPECT_EQ(avatar().squash(), 0) << "the squash has sprung back";
  EXPECT_NEAR(DrawnStrawReach(), player().LineLength, 1e-3f);
  eng::Input::KeyUp(eng::KeyCode::Space);
}

TEST_F(FieldFeelTest, AFlutteringPressGoesOnWithoutANewTickButAPressAfterARestTicks) {
  StartPlay({wiretest::kPlainStage});
  SoundLog sounds;
  eng::Input::KeyDown(eng::KeyCode::Space);
  Run(0.2);
  struct Case {
    double released;
    int ticks;
  } cases[] = {{1.0 / 60, 0}, {0.05, 0}, {0.15, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.released);
    const int before = sounds.Count(eSound::press);
    eng::Input::KeyUp(eng::KeyCode::Space);
    Run(c.released);
    eng::Input::KeyDown(eng::KeyCode::Space);
    Frame();
    EXPECT_EQ(sounds.Count(eSound::press) - before, c.ticks);
    Run(0.05);
  }
  eng::Input::KeyUp(eng::KeyCode::Space);
}

TEST_F(FieldFeelTest, AFailingContactMarksTheTouchedArcOnly) {
  // Two arcs on the one ring, half a turn apart: whichever the straw meets is marked.
  StartPlay({"0,0,,1,8C9EFF,2EE6C5,FF9F43,1,2_0L0D0S0A_0L0D0S180A,,,0"});
  SoundLog sounds;
  HoldUntilFail(8);
  ASSERT_EQ(player().Status(), Player::eStatus::fail);
  ASSERT_NE(player().FailContact, nullptr);
  const int touched = player().FailContact == &game_->field.arcs[0][0]->gameObject() ? 0 : 1;
  ASSERT_EQ(player().FailContact, &game_->field.arcs[0][static_cast<size_t>(touched)]->gameObject());
  EXPECT_GT(arcLook(0, touched).flashLeft(), 0.9f);
  EXPECT_EQ(arcLook(0, 1 - touched).flashLeft(), 0) << "the other arc is not marked";
  EXPECT_GT(feel().shake(), 5);
  EXPECT_TRUE(feel().snapping());
  EXPECT_GT(game_->worldCamera->shake.Length(), 1) << "the view shakes";
  EXPECT_EQ(sounds.Count(eSound::contact), 1);
  // The mark fades and the view comes to rest where it was.
  Run(0.7);
  EXPECT_EQ(arcLook(0, touched).flashLeft(), 0);
  EXPECT_FALSE(feel().snapping());
  EXPECT_EQ(feel().shake(), 0);
  EXPECT_EQ(game_->worldCamera->shake.x, 0);
  EXPECT_EQ(game_->worldCamera->shake.y, 0);
}

TEST_F(FieldFeelTest, AnEnemyPickupShakesTheViewAndSnapsTheStrawButLightsNoArc) {
  // Pickups turning round the avatar, one of them a mine, and an arc far from the straw's way.
  StartPlay({"0,0,,3,8C9EFF,2EE6C5,FF9F43,1,1_0L0D0S270A,,,4"});
  for (int i = 0; i < 40 && player().Status() == Player::eStatus::play; ++i) {
    eng::Input::KeyDown(eng::KeyCode::Space);
    for (int f = 0; f < 36 && player().Status() == Player::eStatus::play; ++f) Frame();
    eng::Input::KeyUp(eng::KeyCode::Space);
    for (int f = 0; f < 18 && player().Status() == Player::eStatus::play; ++f) Frame();
  }
  ASSERT_EQ(player().Status(), Player::eStatus::fail);
  ASSERT_NE(player().FailContact, nullptr);
  EXPECT_EQ(player().FailContact->tag, "item") << "the mine, not an arc";
  EXPECT_EQ(arcLook(0, 0).flashLeft(), 0);
  EXPECT_GT(feel().shake(), 5);
  EXPECT_TRUE(feel().snapping());
}

TEST_F(FieldFeelTest, ATimeOutMarksNoContact) {
  StartPlay({"0,1,,1,8C9EFF,2EE6C5,FF9F43,1,1_0L0D0S0A,,,0"});
  SoundLog sounds;
  Run(1.5);  // the second runs out with nothing touched
  ASSERT_EQ(player().Status(), Player::eStatus::fail);
  EXPECT_EQ(player().FailContact, nullptr);
  EXPECT_EQ(arcLook(0, 0).flashLeft(), 0);
  EXPECT_EQ(feel().shake(), 0);
  EXPECT_FALSE(feel().snapping());
  EXPECT_EQ(sounds.Count(eSound::contact), 0);
}

TEST_F(FieldFeelTest, AContinueForgetsTheContactSoTheNextTimeOutMarksNothing) {
  StartPlay({"0,0,,1,8C9EFF,2EE6C5,FF9F43,1,1_0L0D0S0A,,,0"});
  HoldUntilFail(8);
  ASSERT_NE(player().FailContact, nullptr);
  player().GameContinue();
  EXPECT_EQ(player().FailContact, nullptr);
  Run(0.7);
  const float shakeBefore = feel().shake();
  player().StageFailed();  // as the HUD ends a timed stage
  Frame();
  EXPECT_EQ(shakeBefore, 0);
  EXPECT_EQ(feel().shake(), 0);
  EXPECT_FALSE(feel().snapping());
}

TEST_F(FieldFeelTest, AFinishedRingIsCelebratedAndTheNextOneIsNotVeiled) {
  StartPlay({"0,0,,2,8C9EFF,5EDC8A,FF9F43,0,,,,0"});
  eng::Input::KeyDown(eng::KeyCode::Space);
  for (int i = 0; i < 400 && stage().NowRollLine == 1; ++i) Frame();
  eng::Input::KeyUp(eng::KeyCode::Space);
  ASSERT_EQ(stage().NowRollLine, 0);
  EXPECT_TRUE(feel().celebrating());
  EXPECT_EQ(feel().sweepLine(), 0) << "the next ring's colour sweeps round it";
  EXPECT_GT(avatar().celebrateWeight(), 0.9f) << "the avatar glows rather than greying";
  // Gliding in, the new current ring is drawn without the veil of the rings still to come.
  eng::DrawList list;
  eng::CollectDrawList(*scene_, list);
  const eng::Color veil = game_->field.rings[0]->gameObject().GetComponent<ringsip::RingLook>()->veil;
  for (const eng::DrawCmd& c : list.cmds())
    EXPECT_FALSE(c.kind == eng::DrawCmd::Kind::Sector && c.layer == ringsip::looklayer::kRing && c.color.r == veil.r &&
                 c.color.g == veil.g && c.color.b == veil.b)
        << "a veil over the current ring";
  Run(1.2);
  EXPECT_FALSE(feel().celebrating());
  EXPECT_EQ(feel().sweepLine(), -1);
  EXPECT_EQ(avatar().celebrateWeight(), 0);

  // The last ring: a burst, but no next ring to sweep.
  eng::Input::KeyDown(eng::KeyCode::Space);
  for (int i = 0; i < 400 && player().Status() == Player::eStatus::play; ++i) Frame();
  eng::Input::KeyUp(eng::KeyCode::Space);
  ASSERT_EQ(player().Status(), Player::eStatus::clear);
  EXPECT_TRUE(feel().celebrating());
  EXPECT_EQ(feel().sweepLine(), -1);
}

}  // namespace
