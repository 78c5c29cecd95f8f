// The online managers plugged into the global start-up: the game-service front comes up before the
// advertising manager, once per run; the game's reports reach them once registered.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/GameReports.h"
#include "core/GlobalData.h"
#include "engine/Object.h"
#include "services/AdsMgr.h"
#include "services/CustomAnalytics.h"
#include "services/GameServicePlatform.h"
#include "services/LocalAdService.h"
#include "services/LocalGameService.h"
#include "services/ServiceStartup.h"
#include "services_test_support.h"

namespace {

class ServiceStartupTest : public ::testing::Test {
 protected:
  ServiceStartupTest() { UseGameReports(nullptr); }
  ~ServiceStartupTest() override { UseGameReports(nullptr); }

  svctest::ServicesEnv env;
  eng::Scene scene;

  // Index of the first object of the scene carrying a T.
  template <class T>
  int IndexOf() const {
    const auto& objs = scene.objects();
    for (size_t i = 0; i < objs.size(); ++i)
      if (objs[i]->GetComponent<T>()) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(ServiceStartupTest, SlotsAreFilled) {
  EXPECT_FALSE(GlobalData::GetManagerStartup(GlobalData::Step::GameServicePlatform));
  EXPECT_FALSE(GlobalData::GetManagerStartup(GlobalData::Step::AdsMgr));
  RegisterServiceStartups();
  EXPECT_TRUE(GlobalData::GetManagerStartup(GlobalData::Step::GameServicePlatform));
  EXPECT_TRUE(GlobalData::GetManagerStartup(GlobalData::Step::AdsMgr));
}

TEST_F(ServiceStartupTest, GlobalStartupBringsUpTheGameServiceBeforeTheAds) {
  RegisterServiceStartups();
  GlobalData::Init();
  ASSERT_NE(GameServicePlatform::Manager, nullptr);
  ASSERT_NE(AdsMgr::Manager, nullptr);
  EXPECT_TRUE(GameServicePlatform::Manager->bStartup());
  EXPECT_TRUE(AdsMgr::Manager->bStartup());
  EXPECT_LT(IndexOf<GameServicePlatform>(), IndexOf<AdsMgr>());
  EXPECT_NE(IndexOf<LocalGameService>(), -1);
  EXPECT_NE(IndexOf<LocalAdService>(), -1);

  // A second start-up call makes nothing new.
  const size_t objects = scene.objects().size();
  GlobalData::Init();
  EXPECT_EQ(scene.objects().size(), objects);
}

// Whether an interstitial and a rewarded video are taken, and how often the video's answer came.
struct AdAnswers {
  bool interstitial = false;
  bool rewarded = false;
  int answers = 0;
};

AdAnswers AskForAds() {
  AdAnswers a;
  a.interstitial = GameReports().ShowInterstitial(true);
  auto answers = std::make_shared<int>(0);
  a.rewarded = GameReports().ShowRewardedVideo([answers](bool) { ++*answers; });
  a.answers = *answers;
  return a;
}

TEST_F(ServiceStartupTest, GameReportsDoNothingUntilTheServicesRegister) {
  auto* sink = CustomAnalytics::LocalSink();
  ASSERT_NE(sink, nullptr);
  sink->Clear();
  // The do-nothing default: no event, every ad refused and no answer for the video.
  GameReports().LevelStart(3);
  GameReports().AchievementProgress("achievement_so_so_award");
  EXPECT_TRUE(sink->Events().empty());
  AdAnswers a = AskForAds();
  EXPECT_FALSE(a.interstitial);
  EXPECT_FALSE(a.rewarded);
  EXPECT_EQ(a.answers, 0);

  // Registered but the managers not up yet: events flow, ads are still refused.
  RegisterServiceStartups();
  GameReports().LevelStart(3);
  ASSERT_EQ(sink->Events().size(), 1u);
  EXPECT_EQ(sink->Events()[0], (AnalyticsEvent{"level_start", {{"level_index", 3}}}));
  a = AskForAds();
  EXPECT_FALSE(a.interstitial);
  EXPECT_FALSE(a.rewarded);

  // With the managers up the ad manager takes both requests; the video answers later, once.
  GlobalData::Init();
  a = AskForAds();
  EXPECT_TRUE(a.interstitial);
  EXPECT_TRUE(a.rewarded);
  EXPECT_EQ(a.answers, 0);

  // Putting the default back stops the reports again.
  UseGameReports(nullptr);
  GameReports().LevelFail(3);
  EXPECT_EQ(sink->Events().size(), 1u);
}

}  // namespace
