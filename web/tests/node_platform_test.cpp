// The Node build's own platform: the web client without a network (every request fails with
// "no network" inside a later frame, as a failed connection does on the desktop). Its crypto is
// tested with the page's in crypto_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "core/csSingleton.h"
#include "engine/Object.h"
#include "services/WebJsonManager.h"

namespace {

TEST(NodeWebClient, EveryRequestFailsWithNoNetworkInALaterFrame) {
  eng::Scene scene;
  csSingletonBase::ResetForTests();
  WebJsonManager* manager = WebJsonManager::InitInstance();
  ASSERT_NE(manager, nullptr);
  scene.Frame(1.0f / 60.0f);
  struct Case {
    const char* what;
    bool put;
  };
  for (const Case c : {Case{"GET", false}, Case{"PUT", true}}) {
    SCOPED_TRACE(c.what);
    int successes = 0, failures = 0;
    std::string error;
    auto onSuccess = [&](const nlohmann::json&) { ++successes; };
    auto onFailed = [&](const std::string& e) {
      ++failures;
      error = e;
    };
    if (c.put)
      manager->SendReqJson("https://web.test.invalid/put", R"({"a": 1})", onSuccess, onFailed);
    else
      manager->SendReqJson("https://web.test.invalid/get", onSuccess, onFailed);
    // Nothing is answered while the request is being sent.
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(manager->IsBusy());
    for (int i = 0; i < 3; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(error, "no network");
    ASSERT_NE(manager->www(), nullptr);
    EXPECT_TRUE(manager->www()->isNetworkError());
    EXPECT_FALSE(manager->www()->isHttpError());
    EXPECT_EQ(manager->www()->responseCode(), 0);
    EXPECT_FALSE(manager->IsBusy());
  }
  // A request replaced before its answer calls nothing.
  int calls = 0;
  manager->SendReqJson("https://web.test.invalid/a", [&](const nlohmann::json&) { ++calls; },
                       [&](const std::string&) { ++calls; });
  manager->StopReq();
  for (int i = 0; i < 3; ++i) scene.Frame(1.0f / 60.0f);
  EXPECT_EQ(calls, 0);
  csSingletonBase::ResetForTests();
}

}  // namespace
