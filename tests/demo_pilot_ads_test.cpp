// The demo's pilot and the local ad cards: it closes an interstitial as soon as its close button
// works and a rewarded video only once it has been watched to its end (so the reward is earned),
// then plays on; it never waits on a card for ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "harness/DemoPilot.h"
#include "wired_scene_support.h"

namespace {

class DemoPilotAdsTest : public wiretest::WiredSceneTest {
 protected:
  // Pilot steps and frames until `done` or `seconds` have passed; the taps it made, in order.
  template <class Done>
  std::vector<std::string> Fly(ringsip::DemoPilot& pilot, double seconds, Done done) {
    std::vector<std::string> taps;
    pilot.onTap = [&](std::string_view name) { taps.emplace_back(name); };
    for (int i = static_cast<int>(seconds / wiretest::kStep); i > 0 && !done(); --i) {
      pilot.Step(wiretest::kStep, true);
      Frame();
    }
    pilot.onTap = nullptr;
    return taps;
  }
};

TEST_F(DemoPilotAdsTest, ClosesEachCardOnceItCanAndPlaysOn) {
  struct Case {
    const char* what;
    bool rewarded;
    double closableAfter;  // seconds the card must have been up
  } cases[] = {{"interstitial", false, 3.0}, {"rewarded video", true, 5.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(0, /*gems=*/5);
    Run(2);  // the placements have loaded
    std::optional<bool> watched;
    if (c.rewarded)
      AdsMgr::Manager->ShowRewardedVideo([&](bool ok) { watched = ok; });
    else
      ASSERT_TRUE(AdsMgr::Manager->ShowVideo(true));
    Frame();
    ASSERT_NE(ads().showing(), LocalAdService::Card::None);
    ringsip::DemoPilot pilot(*game_);
    double upFor = 0;
    const std::vector<std::string> taps = Fly(pilot, 10, [&] {
      upFor = ads().shownSeconds();
      return ads().showing() == LocalAdService::Card::None;
    });
    ASSERT_EQ(ads().showing(), LocalAdService::Card::None);
    ASSERT_FALSE(taps.empty());
    EXPECT_EQ(taps.front(), "ad.close");
    EXPECT_GE(upFor, c.closableAfter);
    EXPECT_LT(upFor, c.closableAfter + 1.0);
    if (c.rewarded) {
      Frame();  // the answer comes in the service's next update
      EXPECT_EQ(watched, std::optional<bool>(true)) << "watched to its end";
    }
    // Then on with the game: the title's play.
    const std::vector<std::string> next =
        Fly(pilot, 3, [&] { return phase() == SceneMain::eStage::game; });
    EXPECT_EQ(next, std::vector<std::string>{"title.play"});
  }
}

}  // namespace

// The one-time avatar suggestion over the next stage (plenty of gems) is closed, and the demo plays
// on instead of waiting on it for ever.
TEST_F(DemoPilotAdsTest, ClosesTheAvatarSuggestionAndPlaysOn) {
  Open(0, /*gems=*/60);
  ringsip::DemoPilot pilot(*game_);
  const std::vector<std::string> taps = Fly(pilot, 120, [&] { return user().NowStage >= 3; });
  EXPECT_GE(user().NowStage, 3);
  EXPECT_EQ(user().AvatarChangeCount, 1);  // it was shown
  EXPECT_NE(std::find(taps.begin(), taps.end(), "avatarmsg.close"), taps.end()) << ::testing::PrintToString(taps);
}
