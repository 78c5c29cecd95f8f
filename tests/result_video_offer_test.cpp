// The result's offer of a rewarded video: taking it hides it for the rest of that result and asks
// the ad manager for a rewarded video; only a video watched to its end pays, five gems per star,
// once (saved with the profile); a video closed early, one that fails or is skipped by the
// service, and a placement with nothing to show pay nothing. The offer is back on the next result.
// Through the real ad manager and the local ad service's rewarded card.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/SmartPlayerPrefs.h"
#include "engine/Settings.h"
#include "ui/PanelResult.h"
#include "wired_scene_support.h"

namespace {

struct Case {
  const char* what;
  const char* mode;     // ads.local_mode
  double closeAfter;    // seconds the card stays before the script closes it; < 0: no card comes
  bool paid;
  bool stillPending;    // the ad manager still holds the result's callback
};

class ResultVideoOfferScene : public wiretest::WiredSceneTest {
 protected:
  // A two-star result (one contact), counted up.
  void ClearedWithTwoStars() {
    Open(0, /*gems=*/5);
    Run(2);  // the placements have loaded
    PlayAndClear(/*contacts=*/1);
    Run(3);
    ASSERT_EQ(game_->refs.ResultPanel->m_starCount, 2);
  }
  bool OfferShown() const { return game_->refs.ResultPanel->ADView->activeSelf(); }
  bool OfferTappable() const {
    const std::vector<std::string> t = Tappable();
    return std::find(t.begin(), t.end(), "result.video") != t.end();
  }
};

class ResultVideoOfferTest : public ResultVideoOfferScene, public ::testing::WithParamInterface<Case> {};

TEST_P(ResultVideoOfferTest, OnlyAVideoWatchedToItsEndPaysAndOnlyOnce) {
  const Case& c = GetParam();
  ClearedWithTwoStars();
  EXPECT_TRUE(OfferTappable());
  EXPECT_EQ(game_->resultVideoGems->text(), "10");
  eng::Settings::Set("ads.local_mode", c.mode);
  const int gems = user().GemCount;
  const int saved = SmartPlayerPrefs::GetInt("GemCount", -1);

  ASSERT_TRUE(Tap("result.video"));
  EXPECT_FALSE(OfferShown()) << "one offer per result";
  if (c.closeAfter >= 0) {
    Frame();  // the waiter finds the placement ready
    ASSERT_EQ(ads().showing(), LocalAdService::Card::Rewarded);
    Run(c.closeAfter);
    ASSERT_TRUE(Tap("ad.close"));
  }
  Run(0.5);
  EXPECT_EQ(ads().showing(), LocalAdService::Card::None);
  const int paid = c.paid ? 2 * PanelResult::VideoGemsPerStar : 0;
  EXPECT_EQ(user().GemCount, gems + paid);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", -1), c.paid ? gems + paid : saved);
  Run(1.0);
  EXPECT_EQ(game_->gems->text(), std::to_string(gems + paid)) << "the header has counted up to it";
  EXPECT_EQ(static_cast<bool>(AdsMgr::Manager->RewardedVideoFinished), c.stillPending);
  // The result stays as it was, without its offer.
  EXPECT_EQ(phase(), SceneMain::eStage::clear);
  EXPECT_TRUE(game_->refs.ResultPanel->gameObject().activeSelf());
  EXPECT_FALSE(OfferTappable());

  // A later word from the service: a callback already answered is not called again; one still
  // pending (nothing was shown) is answered by the next finished show.
  AdsMgr::Manager->AdFinished(ShowResult::Finished);
  EXPECT_EQ(user().GemCount, gems + paid + (c.stillPending ? 2 * PanelResult::VideoGemsPerStar : 0));
  EXPECT_FALSE(AdsMgr::Manager->RewardedVideoFinished);
}

INSTANTIATE_TEST_SUITE_P(Videos, ResultVideoOfferTest,
                         ::testing::Values(Case{"WatchedToTheEnd", "normal", 5.2, true, false},
                                           Case{"ClosedEarly", "normal", 2.0, false, false},
                                           Case{"SkippedByTheService", "skip", -1, false, false},
                                           Case{"FailedToShow", "fail", -1, false, false},
                                           Case{"NothingToShow", "nofill", -1, false, true}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.what); });

TEST_F(ResultVideoOfferScene, TheOfferIsBackOnTheNextResult) {
  ClearedWithTwoStars();
  eng::Settings::Set("ads.local_mode", "skip");
  ASSERT_TRUE(Tap("result.video"));
  Run(0.5);
  EXPECT_FALSE(OfferTappable());
  ASSERT_TRUE(Tap("result.next"));
  Frame();
  ClearStage(/*contacts=*/0);
  Run(3);
  EXPECT_TRUE(OfferTappable());
  EXPECT_EQ(game_->resultVideoGems->text(), "15") << "three stars now";
}

}  // namespace
