// The gift box hops for attention while it waits for a tap, within its own times: not before it
// comes, not after it leaves or is tapped, and its coming and leaving stay where they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/Sprite.h"
#include "ui/GiftBoxCall.h"
#include "ui/RandomGiftBox.h"
#include "wired_scene_support.h"

namespace {

class GiftBoxCallTest : public wiretest::WiredSceneTest {
 protected:
  void SetUp() override {
    Open(0, 10);
    ASSERT_TRUE(Tap("title.play"));
    Frame();
    // This play's box, made to come in `wait` seconds (its draw left aside).
    RandomGiftBox& b = box();
    b.gameObject().SetActive(true);
    b.m_bClick = false;
    b.m_bShow = false;
    b.m_UpdateTime = 2;
    b.Spr->SetEnabled(false);
    rest = picture().localPosition;
  }
  RandomGiftBox& box() const { return *game_->giftBox; }
  GiftBoxCall& call() const { return *box().gameObject().GetComponent<GiftBoxCall>(); }
  eng::Transform& picture() const { return box().Spr->transform(); }
  bool InSight() const { return box().gameObject().activeInHierarchy() && box().Spr->enabled(); }
  eng::Vec3 rest;
};

TEST_F(GiftBoxCallTest, ItHopsOnlyWhileItIsInSightAndLeavesOnTime) {
  // Waiting unseen: still.
  int frames = 0;
  for (; frames < 300 && !InSight(); ++frames) {
    EXPECT_FALSE(call().calling());
    EXPECT_EQ(picture().localPosition.y, rest.y);
    Frame();
  }
  ASSERT_TRUE(InSight());
  EXPECT_NEAR(frames, 120, 1) << "it comes when its timer says";
  // In sight: hops, never below where it stands nor higher than a hop, and back down between.
  float highest = 0, lowest = 1e9f;
  int seen = 0;
  for (; seen < 600 && InSight(); ++seen) {
    EXPECT_GE(call().lift(), 0);
    EXPECT_LE(call().lift(), GiftBoxCall::HopPixels + 1e-3f);
    EXPECT_NEAR(picture().localPosition.y, rest.y - call().lift(), 1e-3f);
    highest = std::max(highest, call().lift());
    lowest = std::min(lowest, call().lift());
    Frame();
  }
  EXPECT_GT(highest, 0.9f * GiftBoxCall::HopPixels);
  EXPECT_EQ(lowest, 0);
  EXPECT_NEAR(seen, 450, 1) << "it stays its 7.5 s";
  // Gone untouched: back where it stands for the next time it comes.
  EXPECT_FALSE(box().gameObject().activeSelf());
  EXPECT_FALSE(call().calling());
  EXPECT_EQ(picture().localPosition.y, rest.y);
  EXPECT_EQ(picture().localScale.y, 1);
}

TEST_F(GiftBoxCallTest, ATapStopsTheHop) {
  Run(2.2);
  ASSERT_TRUE(InSight());
  ASSERT_TRUE(call().calling());
  EXPECT_GT(call().lift(), 0) << "caught in the air";
  ASSERT_TRUE(Tap("gift.open"));
  Frame();
  EXPECT_FALSE(call().calling());
  EXPECT_EQ(picture().localPosition.y, rest.y);
  EXPECT_TRUE(box().NoticeWnd->activeInHierarchy());
}

}  // namespace
