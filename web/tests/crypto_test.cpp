// OpenSSL's calls in the WebAssembly programs, held against the desktop's answers: SHA-1 (the
// save's check values), AES-256-CBC and Base64 (the web login's body). Node answers on its crypto
// module, the page on the @noble libraries; both must give what OpenSSL gives.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/SmartPlayerPrefs.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "services/AESUtil.h"

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

TEST(WebCrypto, Sha1GivesTheStandardDigests) {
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

// The save's check values under the shipped settings, for each salt: what the desktop writes
// (SHA-1 of type_key_salt_value by OpenSSL) for an int, a string with non-ASCII text and a float.
TEST(WebCrypto, SaveCompanionsUnderTheShippedSettingsAreTheDesktopOnes) {
  std::string err;
  ASSERT_TRUE(eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err)) << err;
  SmartPlayerPrefs::ResetForTests();
  auto old = eng::Prefs::Use(std::make_shared<eng::MemoryPrefStore>());
  struct Case {
    const char* key;
    std::function<void()> write;
    std::array<const char*, 3> digests;  // by salt
  };
  const Case cases[] = {
      {"GemCount", [] { SmartPlayerPrefs::SetInt("GemCount", 25); },
       {"89b082507b87c550358ceae705fa91dc0152fe59", "46bc97fcd38fa700bfcc89e29e157016a033e8c7",
        "1f6967a131e80b3110dda09c0336fdcbd5c0951c"}},
      {"Nick", [] { SmartPlayerPrefs::SetString("Nick", "Grüße 世界"); },
       {"48b9ae43252f4272c57f6d0b4a2b5f528d6ee8de", "2c15a233514ce4eaa8b210646b1e67873fe0500e",
        "c218e6c9740f603a60a1f6b92c8286d0d7468ac3"}},
      {"Volume", [] { SmartPlayerPrefs::SetFloat("Volume", 1.5f); },
       {"eef9f78980423e1d06714e8e43e1ab48e3f1b132", "ca2248fcf0ffe48fac9f5ca3b55735cd74a06fe2",
        "b9172acfcc490b8f67cfcdfd95c1684d2f1b8009"}},
  };
  for (const Case& c : cases) {
    std::array<bool, 3> seen{};
    // The salt is drawn at random per write: write until each one has come.
    for (int tries = 0; tries < 300 && !(seen[0] && seen[1] && seen[2]); ++tries) {
      c.write();
      const int salt = eng::Prefs::GetInt(std::string(c.key) + "_used_key", -1);
      ASSERT_GE(salt, 0);
      ASSERT_LT(salt, 3);
      seen[static_cast<size_t>(salt)] = true;
      EXPECT_EQ(eng::Prefs::GetString(std::string(c.key) + "_enc_check"), c.digests[static_cast<size_t>(salt)])
          << c.key << " salt " << salt;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << c.key;
  }
  eng::Prefs::Use(old);
  SmartPlayerPrefs::ResetForTests();
}

class WebAes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(eng::Settings::LoadFromText(R"({"web": {}})", &err)) << err;
    eng::Settings::Set("web.aes_key", kKey);
  }
};

// The desktop build's known answers (openssl enc -aes-256-cbc, zero IV, Base64).
TEST_F(WebAes, EncryptsAndDecryptsAsTheDesktopDoes) {
  struct Case {
    const char* plain;
    const char* base64;
  };
  const Case cases[] = {
      {"a", "YDepMpPqHVQAbSQqtNz8ZA=="},
      {"0123456789abcdef", "+DyaYNwM25ghn3nW1dsWNRhWclz0EUq0zBE9AaMduUs="},
      {"seventeen bytes!!", "zJehZNOHQP2s6mWUUG6Kp7BQgjcROXVbkLxP6rJQzkM="},
      {"Grüße, 世界!", "ZBPkJW9eGlibRVNh7BwhZddoUgA7JssizzF3VQxavl0="},
      // A login's id and password as the web client encrypts them.
      {"player.one@example.com", "IVh/T2pSLL2GddgUs04wT0CRz8hfbSqURyM/DnbIpUg="},
      {"correct horse battery staple, 한글 and 日本語 too: a password longer than four blocks",
       "SXL9cn0pBiXj19S687HSneVXenKsSbx/ceY2TV4gh/hhT8oCRd2Wye/BiCqpRxDfEEpQsJ+pLZThc1M62Qg9I/763Gt4CE4qTZd5iHROrdejiAwgnd+jbEBynYoH3yIa"},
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

TEST_F(WebAes, RefusesWhatTheDesktopRefuses) {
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

}  // namespace
