// The straw: the tube follows the line, the content fills it in 0.2 s at full length and drains
// after a release, segments are reused when all are busy, and only the first failing contact
// reaches the player line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Physics.h"
#include "player_test_support.h"
#include "stage/Player.h"
#include "stage/PlayerCol.h"
#include "stage/PlayerColGroup.h"

using playertest::StepTime;
using playertest::StrawScene;

namespace {

constexpr float kFull = 9.0f;

class StrawTest : public ::testing::Test {
 protected:
  void SetUp() override { s.group->Init(s.player); }
  void TearDown() override {
    Player::NotifyEnemyHit.Clear();
    Player::NotifyStageClear.Clear();
  }

  // One frame of a line growing to `len` (and staying there while `len` is full).
  void Grow(float len) {
    StepTime();
    s.group->SpoidGrow(len);
  }
  bool Action() {
    StepTime();
    return s.group->SpoidAction();
  }
  void Shrink(float len) {
    StepTime();
    s.group->SpoidShrink(len);
  }
  // Runs SpoidAction until it reports a full straw; returns the number of calls.
  int FillUp(int limit = 100) {
    for (int i = 1; i <= limit; ++i)
      if (Action()) return i;
    return -1;
  }
  int ShownContent() const {
    int n = 0;
    for (int i = 0; i < 3; ++i) n += s.content(i)->bShow;
    return n;
  }

  StrawScene s;
};

}  // namespace

TEST_F(StrawTest, InitTakesTheFlowPointsAndHidesEverything) {
  EXPECT_FLOAT_EQ(s.group->StartPos().y, kFull);
  EXPECT_FLOAT_EQ(s.group->EndPos().y, 0);
  EXPECT_FLOAT_EQ(s.group->FarEndDis(), kFull);
  EXPECT_FALSE(s.group->gameObject().activeSelf());
  EXPECT_FALSE(s.group->IsShown());
  EXPECT_FALSE(s.spoid()->bShow);
  EXPECT_EQ(ShownContent(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.content(i)->ColGroup, s.group);
  EXPECT_EQ(s.spoid()->ColGroup, s.group);
  EXPECT_EQ(s.group->KeyPlayer, s.player);
}

TEST_F(StrawTest, InitAgainWhileShownLeavesItHiddenAndReadyToShow) {
  Grow(kFull);
  Action();
  s.group->Init(s.player);
  EXPECT_FALSE(s.group->IsShown());
  EXPECT_FALSE(s.group->gameObject().activeSelf());
  EXPECT_EQ(s.group->NowGrow, nullptr);
  EXPECT_EQ(ShownContent(), 0);
  Grow(2);
  EXPECT_TRUE(s.group->gameObject().activeSelf());
  EXPECT_TRUE(s.spoid()->gameObject().activeInHierarchy());
}

TEST_F(StrawTest, TubeFollowsTheLineLength) {
  const float lengths[] = {0.45f, 3.0f, 8.99f, kFull};
  for (float len : lengths) {
    Grow(len);
    EXPECT_TRUE(s.group->gameObject().activeSelf());
    EXPECT_TRUE(s.spoid()->bShow);
    EXPECT_FLOAT_EQ(s.spoid()->transform().localScale.y, len);
    EXPECT_FLOAT_EQ(s.spoid()->transform().localScale.x, 1);
  }
  Shrink(4.0f);
  EXPECT_FLOAT_EQ(s.spoid()->transform().localScale.y, 4.0f);
}

TEST_F(StrawTest, HeldAtFullLengthTheStrawFillsInAFifthOfASecond) {
  Grow(kFull);
  int falseCalls = 0;
  float lastLength = 0;
  bool full = false;
  for (int i = 0; i < 60 && !full; ++i) {
    full = Action();
    PlayerCol* seg = s.group->NowGrow;
    ASSERT_NE(seg, nullptr);
    // The content enters at the ring end and grows towards the avatar.
    EXPECT_FLOAT_EQ(seg->Pos().y, kFull);
    EXPECT_GT(seg->Length(), lastLength);
    lastLength = seg->Length();
    if (!full) ++falseCalls;
  }
  ASSERT_TRUE(full);
  // 9 / 45 = 0.2 s = 12 frames at 60 fps (give or take the last frame's rounding).
  EXPECT_NEAR(falseCalls + 1, 12, 1);
  EXPECT_FLOAT_EQ(s.group->StrawLength, kFull);
  EXPECT_FLOAT_EQ(s.group->NowGrow->Length(), kFull);
  // From then on it stays full.
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(Action());
  EXPECT_EQ(ShownContent(), 1);
}

TEST_F(StrawTest, ReleasedContentDrainsTowardsTheAvatarAndVanishes) {
  Grow(kFull);
  ASSERT_GT(FillUp(), 0);
  PlayerCol* seg = s.group->NowGrow;
  float len = kFull;
  len -= 0.45f;
  Shrink(len);
  EXPECT_EQ(s.group->NowGrow, nullptr);
  EXPECT_FALSE(s.group->StrawOK);
  EXPECT_FLOAT_EQ(s.group->StrawLength, kFull);  // kept for a quick re-press
  EXPECT_EQ(s.group->NowShrink[0], seg);
  EXPECT_FLOAT_EQ(seg->SaveLength(), kFull);
  // Its tail has moved one step (0.75) from the start point; its far end stays at the avatar.
  EXPECT_NEAR(seg->Pos().y, kFull - 0.75f, 1e-4f);
  EXPECT_NEAR(seg->Length(), kFull - 0.75f, 1e-4f);
  int calls = 1;
  while (seg->bShow && calls < 100) {
    len = std::max(0.1f, len - 0.45f);
    Shrink(len);
    ++calls;
    if (seg->bShow) {
      EXPECT_NEAR(seg->Pos().y, seg->Length(), 1e-3f);
    }
  }
  EXPECT_FALSE(seg->bShow);
  EXPECT_NEAR(calls, 12, 1);  // 0.2 s
  EXPECT_EQ(s.group->NowShrink[0], nullptr);
}

TEST_F(StrawTest, APartlyFilledSegmentDrainsWithoutGrowing) {
  Grow(kFull);
  for (int i = 0; i < 4; ++i) Action();  // 3.0 filled
  PlayerCol* seg = s.group->NowGrow;
  ASSERT_NEAR(seg->Length(), 3.0f, 1e-4f);
  float len = kFull;
  float lastPos = seg->Pos().y;
  while (seg->bShow) {
    len -= 0.45f;
    Shrink(len);
    if (!seg->bShow) break;
    EXPECT_LT(seg->Pos().y, lastPos);  // the tail moves towards the avatar
    lastPos = seg->Pos().y;
    // Its length is the smaller of what it had and what is left to the avatar end.
    EXPECT_NEAR(seg->Length(), std::min(3.0f, seg->Pos().y), 1e-3f);
  }
  EXPECT_EQ(s.group->NowShrink[0], nullptr);
}

TEST_F(StrawTest, QuickRePressAfterAFullStrawIsFullAtOnce) {
  Grow(kFull);
  ASSERT_GT(FillUp(), 0);
  PlayerCol* first = s.group->NowGrow;
  Shrink(kFull - 0.45f);
  Grow(kFull);
  // The first call at full length takes a new segment and shows it at full length.
  EXPECT_TRUE(Action());
  PlayerCol* second = s.group->NowGrow;
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FLOAT_EQ(second->Length(), kFull);
  EXPECT_FLOAT_EQ(second->Pos().y, kFull);
  EXPECT_TRUE(first->bShow);  // still draining
}

TEST_F(StrawTest, RePressBeforeTheStrawFilledContinuesFromTheKeptFill) {
  Grow(kFull);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Action());
  const float kept = s.group->StrawLength;
  EXPECT_NEAR(kept, 3.0f, 1e-4f);  // 4 x 0.75
  Shrink(kFull - 0.45f);
  EXPECT_FLOAT_EQ(s.group->StrawLength, kept);
  Grow(kFull);
  EXPECT_FALSE(Action());
  EXPECT_NEAR(s.group->StrawLength, kept + 0.75f, 1e-4f);
  EXPECT_NEAR(s.group->NowGrow->Length(), kept + 0.75f, 1e-4f);
  // The rest of the fill: (9 - 3.75) / 0.75 = 7 calls.
  EXPECT_NEAR(FillUp(), 7, 1);
}

TEST_F(StrawTest, RapidTappingReusesSegmentZeroWithoutFailing) {
  Grow(kFull);
  // Three taps fill three segments and hand each to draining at once.
  PlayerCol* handed[3] = {};
  for (int i = 0; i < 3; ++i) {
    Grow(kFull);
    Action();
    handed[i] = s.group->NowGrow;
    Shrink(kFull - 0.45f);
  }
  EXPECT_EQ(handed[0], s.content(0));
  EXPECT_EQ(handed[1], s.content(1));
  EXPECT_EQ(handed[2], s.content(2));
  EXPECT_EQ(ShownContent(), 3);
  // A fourth press needs a segment while all three are busy: segment 0 is taken again, moved back
  // to the start point and refilled.
  Grow(kFull);
  Action();
  EXPECT_EQ(s.group->NowGrow, s.content(0));
  EXPECT_FLOAT_EQ(s.content(0)->Pos().y, kFull);
  for (auto* slot : s.group->NowShrink) EXPECT_NE(slot, s.content(0));
  // It keeps filling from the start point instead of drifting with the draining ones.
  for (int i = 0; i < 3; ++i) Action();
  EXPECT_FLOAT_EQ(s.content(0)->Pos().y, kFull);
  EXPECT_TRUE(s.content(0)->bShow);
}

TEST_F(StrawTest, WithEveryDrainSlotTakenTheFillingSegmentStandsStill) {
  Grow(kFull);
  for (int i = 0; i < 3; ++i) {
    Grow(kFull);
    Action();
    Shrink(kFull - 0.45f);
  }
  // Fill segment 0 again (all slots but its own are still draining), then steal the free slot by
  // hand so that none is left at the release.
  Grow(kFull);
  Action();
  PlayerCol* filling = s.group->NowGrow;
  for (auto& slot : s.group->NowShrink)
    if (!slot) slot = s.content(1) == filling ? s.content(2) : s.content(1);
  const eng::Vec3 pos = filling->Pos();
  const float len = filling->Length();
  Shrink(kFull - 0.45f);
  EXPECT_EQ(s.group->NowGrow, nullptr);
  EXPECT_FALSE(s.group->StrawOK);
  EXPECT_TRUE(filling->bShow);
  EXPECT_EQ(filling->Pos(), pos);
  EXPECT_FLOAT_EQ(filling->Length(), len);
  // Hiding the straw clears it all.
  s.group->Hide();
  EXPECT_EQ(ShownContent(), 0);
}

TEST_F(StrawTest, HideResetsTheFillAndSwitchesTheGroupOff) {
  Grow(kFull);
  ASSERT_GT(FillUp(), 0);
  s.group->Hide();
  EXPECT_FALSE(s.group->IsShown());
  EXPECT_FALSE(s.group->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(s.group->StrawLength, 0);
  EXPECT_FALSE(s.group->StrawOK);
  EXPECT_EQ(s.group->NowGrow, nullptr);
  for (auto* slot : s.group->NowShrink) EXPECT_EQ(slot, nullptr);
  EXPECT_FALSE(s.spoid()->bShow);
  EXPECT_EQ(ShownContent(), 0);
  // Shown again, it starts from empty.
  Grow(kFull);
  EXPECT_FALSE(Action());
  EXPECT_NEAR(s.group->StrawLength, 0.75f, 1e-4f);
}

TEST_F(StrawTest, PowerWidensTheGroupAndReturnsToExactlyOne) {
  struct Case {
    const char* name;
    eng::Vec3 sceneScale;
  };
  const Case cases[] = {{"unit scale", {1, 1, 1}}, {"scene-set scale", {0.8f, 1.5f, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.group->transform().localScale = c.sceneScale;
    s.group->SetPower(true);
    EXPECT_EQ(s.group->transform().localScale, eng::Vec3(1.2f, 1, 1));
    s.group->SetPower(false);
    EXPECT_EQ(s.group->transform().localScale, eng::Vec3(1, 1, 1));
  }
}

TEST_F(StrawTest, TargetColourGoesToTheContentMaterial) {
  const eng::Color c(0.9f, 0.1f, 0.3f, 1);
  s.group->SetTargetColor(c);
  EXPECT_EQ(s.contentMat->color, c);
  s.group->TargetMat = nullptr;
  s.group->SetTargetColor(eng::Color::Black());  // no material: nothing to do, nothing fails
  EXPECT_EQ(s.contentMat->color, c);
}

// ---- contacts ----

namespace {

class StrawContactTest : public StrawTest {
 protected:
  void SetUp() override {
    StrawTest::SetUp();
    eng::Scene::BuildScope build(s.scene);
    arc = s.scene.CreateObject("EnemyArc")->AddComponent<eng::SectorCollider>();
    s.player->GameStart();  // play: contacts count
  }
  eng::SectorCollider* arc = nullptr;
};

}  // namespace

TEST_F(StrawContactTest, OnlyTheFirstFailingContactReachesThePlayer) {
  playertest::RaiseCounter hits(Player::NotifyEnemyHit);
  Grow(3);
  s.spoid()->OnTriggerEnter(*arc);
  EXPECT_EQ(hits.count, 1);
  EXPECT_TRUE(s.group->IsHitBlocked());
  EXPECT_EQ(s.player->Status(), Player::eStatus::fail);
  // Even with play resumed, later contacts on any segment are dropped until the straw is shown anew.
  s.player->GameContinue();
  s.spoid()->OnTriggerEnter(*arc);
  s.content(1)->OnTriggerEnter(*arc);
  s.group->HitCol(*arc);
  EXPECT_EQ(hits.count, 1);
  EXPECT_EQ(s.player->Status(), Player::eStatus::play);
  s.group->Hide();
  Grow(1);
  EXPECT_FALSE(s.group->IsHitBlocked());
  s.content(0)->OnTriggerEnter(*arc);
  EXPECT_EQ(hits.count, 2);
}

TEST_F(StrawContactTest, ContactsWhileHiddenAreDropped) {
  playertest::RaiseCounter hits(Player::NotifyEnemyHit);
  s.spoid()->OnTriggerEnter(*arc);
  s.group->HitCol(*arc);
  EXPECT_EQ(hits.count, 0);
  EXPECT_EQ(s.player->Status(), Player::eStatus::play);
}

TEST_F(StrawContactTest, HarmlessContactsDoNotBlockLaterOnes) {
  playertest::RaiseCounter hits(Player::NotifyEnemyHit);
  Grow(3);
  s.player->GameContinue();
  // Not in play: the player reports the contact as harmless, so the straw keeps forwarding.
  s.player->StageClear();
  s.spoid()->OnTriggerEnter(*arc);
  EXPECT_FALSE(s.group->IsHitBlocked());
  EXPECT_EQ(hits.count, 0);
  s.player->GameContinue();
  Grow(3);
  s.spoid()->OnTriggerEnter(*arc);
  EXPECT_EQ(hits.count, 1);
}

TEST_F(StrawContactTest, StrawSegmentsDoNotReportEachOther) {
  playertest::RaiseCounter hits(Player::NotifyEnemyHit);
  Grow(kFull);
  s.content(0)->OnTriggerEnter(*s.spoid()->gameObject().GetComponent<eng::Collider>());
  s.spoid()->OnTriggerEnter(*s.content(1)->gameObject().GetComponent<eng::Collider>());
  EXPECT_EQ(hits.count, 0);
  EXPECT_FALSE(s.group->IsHitBlocked());
}
