// The gem tickets of the title, the result and the fail panel when the ad manager is there: a
// player with the price pays it; one without is shown an interstitial and given gems for it
// (title and next stage: 4, unless the cool-down refuses, then free; continue: 2, retry: 4, always
// shown since those are forced); every second paid continue or retry in a row on one stage shows
// a forced interstitial too and starts that count again. Through the real ad manager and the local
// ad service's interstitial card.
#include <gtest/gtest.h>

#include "core/SmartPlayerPrefs.h"
#include "ui/PanelFail.h"
#include "wired_scene_support.h"

namespace {

enum class Ticket { Title, NextStage, Continue, Retry };

const char* Button(Ticket t) {
  switch (t) {
    case Ticket::Title: return "title.play";
    case Ticket::NextStage: return "result.next";
    case Ticket::Continue: return "fail.continue";
    case Ticket::Retry: return "fail.retry";
  }
  return "";
}

struct Case {
  const char* what;
  Ticket ticket;
  int gems;
  int paidBefore;  // paid uses in a row on this stage before (continue and retry)
  bool coolDown;
  int gemsAfter;
  bool interstitial;
  int paidAfter;
};

class GemTicketAdsTest : public wiretest::WiredSceneTest, public ::testing::WithParamInterface<Case> {
 protected:
  // Brings the panel of the ticket up (paying earlier tickets with spare gems).
  void ReachTicket(Ticket t) {
    Open(0, t == Ticket::Title ? GetParam().gems : 20);
    if (t == Ticket::Title) return;
    ASSERT_TRUE(Tap("title.play"));
    Frame();
    if (t == Ticket::NextStage) {
      ClearStage();
      Run(3);
    } else {
      EnemyHit();
      Run(1.6);  // the fail panel opens after a second and grows in
    }
  }
  bool InterstitialShows() {
    for (int i = 0; i < 120; ++i) {
      if (ads().showing() == LocalAdService::Card::Interstitial) return true;
      Frame();
    }
    return false;
  }
  int& Paid(Ticket t) {
    PanelFail& f = *game_->refs.FailPanel;
    return t == Ticket::Continue ? f.ContinueCount : f.ReTryContinueCount;
  }
};

TEST_P(GemTicketAdsTest, PaysInGemsOrWithAnInterstitial) {
  const Case& c = GetParam();
  ReachTicket(c.ticket);
  if (c.ticket == Ticket::Continue || c.ticket == Ticket::Retry) {
    Paid(c.ticket) = c.paidBefore;  // on this stage (index 0)
  }
  user().GemCount = c.gems;
  user().Save();
  if (c.coolDown) AdsMgr::Manager->NotADTime = AdsMgr::LocalNowMs() + 60 * 1000;
  const int64_t coolDownBefore = AdsMgr::Manager->NotADTime;

  ASSERT_TRUE(Tap(Button(c.ticket))) << Button(c.ticket);
  EXPECT_EQ(user().GemCount, c.gemsAfter);
  // Stored with the ticket: a program ended during the stage that follows keeps what was paid
  // and what the interstitial gave.
  EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", -1), c.gemsAfter);
  EXPECT_EQ(AdsMgr::Manager->NotADTime != coolDownBefore, c.interstitial) << "an interstitial was accepted";
  // The player goes on at once; the card comes over the stage.
  EXPECT_EQ(phase(), SceneMain::eStage::game);
  if (c.ticket == Ticket::Continue || c.ticket == Ticket::Retry) {
    EXPECT_EQ(Paid(c.ticket), c.paidAfter);
  }
  EXPECT_EQ(InterstitialShows(), c.interstitial);
}

INSTANTIATE_TEST_SUITE_P(
    Tickets, GemTicketAdsTest,
    ::testing::Values(
        Case{"TitleWithGems", Ticket::Title, 3, 0, false, 2, false, 0},
        Case{"TitleWithoutGems", Ticket::Title, 0, 0, false, 4, true, 0},
        Case{"TitleWithoutGemsInTheCoolDown", Ticket::Title, 0, 0, true, 0, false, 0},
        Case{"NextWithAGem", Ticket::NextStage, 1, 0, false, 0, false, 0},
        Case{"NextWithoutGems", Ticket::NextStage, 0, 0, false, 4, true, 0},
        Case{"NextWithoutGemsInTheCoolDown", Ticket::NextStage, 0, 0, true, 0, false, 0},
        Case{"FirstPaidContinue", Ticket::Continue, 3, 0, false, 0, false, 1},
        Case{"SecondPaidContinue", Ticket::Continue, 5, 1, false, 2, true, 0},
        Case{"SecondPaidContinueInTheCoolDown", Ticket::Continue, 5, 1, true, 2, true, 0},
        Case{"ContinueShortOfGems", Ticket::Continue, 2, 1, false, 4, true, 1},
        Case{"FirstPaidRetry", Ticket::Retry, 1, 0, false, 0, false, 1},
        Case{"SecondPaidRetry", Ticket::Retry, 4, 1, false, 3, true, 0},
        Case{"RetryWithoutGemsInTheCoolDown", Ticket::Retry, 0, 0, true, 4, true, 0}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.what); });

}  // namespace
