// The online managers plugged into the global start-up: the game-service front comes up before the
// advertising manager, once per run.
#include <gtest/gtest.h>

#include <vector>

#include "core/GlobalData.h"
#include "engine/Object.h"
#include "services/AdsMgr.h"
#include "services/GameServicePlatform.h"
#include "services/LocalAdService.h"
#include "services/LocalGameService.h"
#include "services/ServiceStartup.h"
#include "services_test_support.h"

namespace {

class ServiceStartupTest : public ::testing::Test {
 protected:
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

}  // namespace
