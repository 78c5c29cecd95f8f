// The result and fail cards as the program builds them: the caption and picture of each kind of
// reward, the heading with the stage's number in the string table's own word order, the bottom
// row closing up once the video offer is used, and the fail card saying why the stage failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "art/Pictures.h"
#include "core/GlobalTextScript.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "kit/Label.h"
#include "kit/PictureBook.h"
#include "look/FieldLooks.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "ui/GrowShrinkTween.h"
#include "ui/PanelFail.h"
#include "ui/PanelResult.h"
#include "wired_scene_support.h"

namespace {

std::string Stage(int type, int rewardCount = 0, int playTime = 0) {
  return std::to_string(type) + "," + std::to_string(playTime) + "," + std::to_string(rewardCount) +
         ",1,8C9EFF,2EE6C5,FF9F43,0,,,,0";
}

class ResultCardTest : public wiretest::WiredSceneTest {
 protected:
  PanelResult& result() const { return *game_->refs.ResultPanel; }
  PanelFail& fail() const { return *game_->refs.FailPanel; }
  static std::string Text(const eng::Component* c) {
    const auto* l = c->gameObject().GetComponent<kit::Label>();
    return l ? l->text() : std::string();
  }
  // The row's buttons that are on, left to right, with their box's left and right edge on screen.
  struct Placed {
    std::string name;
    float left, right;
  };
  std::vector<Placed> Row() const {
    std::vector<Placed> row;
    for (const kit::Button* b : result().ButtonRow)
      if (b->gameObject().activeSelf()) {
        const float x = b->transform().position().x;
        row.push_back({b->name, x - b->size.x * 0.5f, x + b->size.x * 0.5f});
      }
    std::sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) { return a.left < b.left; });
    return row;
  }
};

// ---------------- the reward's caption and picture ----------------

struct RewardCase {
  const char* what;
  std::string stage;
  bool albumFull;
  const char* caption;
  const char* picture;  // nullptr: the collectible's own
};

class RewardCaptionTest : public ResultCardTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardCaptionTest, SaysWhatTheRewardIsAndShowsItsPicture) {
  const RewardCase& c = GetParam();
  Stages({c.stage, c.stage});
  Open(0, 10);
  CollectionMgr& rewards = *game_->field.collection;
  if (c.albumFull) {
    for (const CollectionObj* o : rewards.CollectionList) rewards.SaveResList.push_back(o->ColID);
  }
  PlayAndClear();
  // Said from the first frame of the grow.
  ASSERT_TRUE(result().RewardCaption->gameObject().activeSelf());
  EXPECT_EQ(Text(result().RewardCaption), c.caption);
  ASSERT_NE(rewards.NowCollection, nullptr);
  const int picture = ringsip::RewardPicture(*rewards.NowCollection);
  if (c.picture) {
    EXPECT_EQ(picture, kit::FindPicture(c.picture));
  } else {
    EXPECT_EQ(picture, kit::FindPicture(ringsip::CollectPictureName(rewards.NowCollection->ColID)));
  }
  EXPECT_NE(picture, kit::FindPicture("star")) << "a reward never looks like the rating stars";
  Run(3);
  EXPECT_EQ(Text(result().RewardCaption), c.caption) << "still, once open";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RewardCaptionTest,
    ::testing::Values(RewardCase{"Collectible", Stage(0), false, "New collectible", nullptr},
                      RewardCase{"CollectibleOfAFullAlbum", Stage(0), true, "Collection", nullptr},
                      RewardCase{"Coin", Stage(1), false, "Coins", "coin"},
                      RewardCase{"Star", Stage(2), false, "Star bonus", "reward_star"},
                      RewardCase{"JackpotLetter", Stage(3), false, "Jackpot letter", "letter_J"},
                      RewardCase{"SpeedUp", Stage(4, 0), false, "Speed Up", "item_speed"},
                      RewardCase{"StopTime", Stage(4, 2), false, "Stop Time", "item_stop"},
                      RewardCase{"Bomb", Stage(4, 3), false, "Bomb", "item_bomb"}),
    [](const ::testing::TestParamInfo<RewardCase>& p) { return std::string(p.param.what); });

TEST(RewardCaptionIdTest, NothingToSayForNoRewardOrAnItemKindThatDoesNotExist) {
  using Kind = PanelResult::eRewardKind;
  EXPECT_EQ(PanelResult::RewardCaptionId({Kind::none, 0}), -1);
  EXPECT_EQ(PanelResult::RewardCaptionId({Kind::item, -1}), -1);
  EXPECT_EQ(PanelResult::RewardCaptionId({Kind::item, 4}), -1);
}

// ---------------- the heading ----------------

TEST_F(ResultCardTest, TheHeadingPutsTheStageNumberWhereTheLanguageHasIt) {
  struct Case {
    eNATIONCODE lang;
    int stage;
    const char* heading;
  } cases[] = {{eNATIONCODE::EN, 0, "Stage 1"}, {eNATIONCODE::EN, 9, "Stage 10"}, {eNATIONCODE::CN, 9, "第 10 关"},
               {eNATIONCODE::RU, 2, "Уровень 3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    eng::Prefs::SetInt("lang", static_cast<int>(c.lang));
    Open(c.stage, 10);
    PlayAndClear();
    EXPECT_EQ(result().StageTitle->text(), c.heading);
  }
}

// ---------------- the bottom row ----------------

TEST_F(ResultCardTest, TheRowIsCentredWithAndWithoutTheVideoOffer) {
  eng::Settings::Set("ads.local_mode", "skip");  // the offer's answer comes at once, no card
  Open(0, 10);
  PlayAndClear();
  Run(1);
  const auto expectCentred = [this](const std::vector<std::string>& names) {
    const std::vector<Placed> row = Row();
    ASSERT_EQ(row.size(), names.size());
    for (size_t i = 0; i < row.size(); ++i) {
      EXPECT_EQ(row[i].name, names[i]);
      if (i > 0) {
        EXPECT_NEAR(row[i].left - row[i - 1].right, PanelResult::RowGap, 0.01f) << "no gap but the gap";
      }
    }
    EXPECT_NEAR((row.front().left + row.back().right) * 0.5f, result().TweenObj->Target->position().x, 0.01f);
  };
  expectCentred({"result.home", "result.video", "result.next"});
  ASSERT_TRUE(Tap("result.video"));
  Run(PanelResult::RowSlideTime + 0.05);
  expectCentred({"result.home", "result.next"});
  // The next result offers the video again, in the middle.
  ASSERT_TRUE(Tap("result.next"));
  ClearStage();
  Run(1);
  expectCentred({"result.home", "result.video", "result.next"});
}

// ---------------- the fail card ----------------

TEST_F(ResultCardTest, TheFailCardSaysWhetherTheTimeRanOutOrAnArcWasTouched) {
  Stages({Stage(0, 0, 2), Stage(0)});
  Open(0, 20);
  ASSERT_TRUE(Tap("title.play"));
  Run(4);  // the two seconds run out with nothing pressed
  ASSERT_EQ(phase(), SceneMain::eStage::fail);
  Run(1.6);
  EXPECT_EQ(Text(fail().Heading), "Time's up");
  EXPECT_TRUE(fail().IconTimeOver->activeSelf());
  EXPECT_FALSE(fail().IconHit->activeSelf());

  ASSERT_TRUE(Tap("fail.retry"));
  Run(0.6);
  EnemyHit();
  Run(1.6);
  EXPECT_EQ(Text(fail().Heading), "Failed");
  EXPECT_TRUE(fail().IconHit->activeSelf());
  EXPECT_FALSE(fail().IconTimeOver->activeSelf());
}

}  // namespace
