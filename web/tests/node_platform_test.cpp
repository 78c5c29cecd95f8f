// The Node build's own platform: OpenSSL's calls on Node's crypto module (the digests and cipher
// texts the desktop build makes) and the web client without a network (every request fails with
// "no network" inside a later frame, as a failed connection does on the desktop).
#include <gtest/gtest.h>

#include <string>

#include "core/csSingleton.h"
#include "core/SmartPlayerPrefs.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "services/AESUtil.h"
#include "services/WebJsonManager.h"

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

TEST(NodeCrypto, Sha1GivesTheStandardDigests) {
  struct Case {
    std::string text, hex;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000, 'a'), "291e9a6c66994949b57ba5e650361e98fc36b1ba"},
  };
  for (const Case& c : cases) EXPECT_EQ(SmartPlayerPrefs::Crypto(c.text), c.hex) << c.text.size() << " bytes";
}

class NodeAes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(eng::Settings::LoadFromText(R"({"web": {}})", &err)) << err;
    eng::Settings::Set("web.aes_key", kKey);
  }
};

// The desktop build's known answers (openssl enc -aes-256-cbc, zero IV, Base64).
TEST_F(NodeAes, EncryptsAndDecryptsAsTheDesktopDoes) {
  struct Case {
    const char* plain;
    const char* base64;
  };
  const Case cases[] = {
      {"a", "YDepMpPqHVQAbSQqtNz8ZA=="},
      {"0123456789abcdef", "+DyaYNwM25ghn3nW1dsWNRhWclz0EUq0zBE9AaMduUs="},
      {"seventeen bytes!!", "zJehZNOHQP2s6mWUUG6Kp7BQgjcROXVbkLxP6rJQzkM="},
      {"Grüße, 世界!", "ZBPkJW9eGlibRVNh7BwhZddoUgA7JssizzF3VQxavl0="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    std::string err = "stale";
    EXPECT_EQ(AESUtil::Encrypt(c.plain, &err), c.base64);
    EXPECT_EQ(err, "");
    EXPECT_EQ(AESUtil::Decrypt(c.base64, &err), c.plain);
    EXPECT_EQ(err, "");
  }
}

TEST_F(NodeAes, RefusesWhatTheDesktopRefuses) {
  struct Case {
    const char* what;
    const char* text;
  };
  const Case cases[] = {
      {"padding that does not check out", "AAAAAAAAAAAAAAAAAAAAAA=="},
      {"not whole blocks", "YWJj"},
      {"not Base64", "YDep*pPqHVQAbSQqtNz8ZA=="},
      {"padding before the end", "YD=pMpPqHVQAbSQqtNz8ZA=="},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(AESUtil::Decrypt(c.text, &err), "") << c.what;
    EXPECT_NE(err, "") << c.what;
  }
  std::string bytes;
  ASSERT_TRUE(AESUtil::FromBase64("AP8Q", bytes));
  EXPECT_EQ(bytes, std::string("\x00\xff\x10", 3));
  EXPECT_EQ(AESUtil::ToBase64(std::string("\x00\xff\x10\x01", 4)), "AP8QAQ==");
}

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
