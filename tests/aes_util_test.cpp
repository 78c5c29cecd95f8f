// AES-256-CBC with PKCS#7 and Base64: known answers, round trips, and every way a bad input fails.
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "services/AESUtil.h"
#include "tests/web_test_support.h"

namespace {

// Several tests overwrite web.aes_key and do not put it back in their own bodies. GoogleTest
// builds this fixture, and with it settings, anew for each test.
class AESUtilTest : public ::testing::Test {
 protected:
  webtest::WebSettings settings;
};

// Expected cipher texts from
//   printf '%s' TEXT | openssl enc -aes-256-cbc -K <hex of kTestKey> -iv 00000000000000000000000000000000 -base64 -A
TEST_F(AESUtilTest, EncryptMatchesKnownAnswers) {
  struct Case {
    const char* plain;
    const char* base64;
  };
  // PKCS#7 adds 1 to 16 bytes: "a" fills up to 16 bytes, or 24 Base64 characters, while the
  // 17-byte text grows to 32 bytes, or 44 characters. The last text has 10 characters but 16 UTF-8
  // bytes, so it also gains a whole pad block.
  const Case cases[] = {
      {"a", "YDepMpPqHVQAbSQqtNz8ZA=="},
      {"ringsip-player", "JWdViR3jjFY9BjeiQjx+Dg=="},
      {"0123456789abcdef", "+DyaYNwM25ghn3nW1dsWNRhWclz0EUq0zBE9AaMduUs="},  // a whole block adds a pad block
      {"seventeen bytes!!", "zJehZNOHQP2s6mWUUG6Kp7BQgjcROXVbkLxP6rJQzkM="},
      {"Grüße, 世界!", "ZBPkJW9eGlibRVNh7BwhZddoUgA7JssizzF3VQxavl0="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    // Starts non-empty so that the checks show a successful call clears the message instead of
    // leaving an old one.
    std::string err = "stale";
    EXPECT_EQ(AESUtil::Encrypt(c.plain, &err), c.base64);
    EXPECT_EQ(err, "");
    EXPECT_EQ(AESUtil::Decrypt(c.base64, &err), c.plain);
    EXPECT_EQ(err, "");
  }
}

TEST_F(AESUtilTest, RoundTripsAnyTextAndRepeatsItself) {
  std::string everyByte;
  for (int i = 1; i < 256; ++i) everyByte.push_back(static_cast<char>(i));
  // 15, 16 and 17 bytes lie around the block size: they take 1, 16 and 15 pad bytes and give 16,
  // 32 and 32 bytes of cipher text.
  const std::string texts[] = {"x", std::string(15, 'p'), std::string(16, 'p'), std::string(17, 'p'),
                               "пароль 密码 🔑", everyByte, std::string(10000, 'z')};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.size());
    std::string once = AESUtil::Encrypt(t);
    // Encrypt reports failure by returning an empty string; without this stop, two failures in a
    // row would compare equal below.
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(once.size() % 4, 0u);
    EXPECT_EQ(AESUtil::Encrypt(t), once);  // fixed key and zero IV
    EXPECT_EQ(AESUtil::Decrypt(once), t);
  }
}

TEST_F(AESUtilTest, EmptyInputGivesEmptyTextEvenWithoutAKey) {
  eng::Settings::Set("web.aes_key", "short");  // the cipher is never touched, so no key error either
  std::string err = "stale";
  EXPECT_EQ(AESUtil::Encrypt("", &err), "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(AESUtil::Decrypt("", &err), "");
  EXPECT_EQ(err, "");
}

TEST_F(AESUtilTest, BadCipherTextFailsWithAReasonAndNoPartialText) {
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"character outside the alphabet", "YDepMpPqHVQAbSQq*Nz8ZA==", "outside the alphabet"},
      {"url-safe alphabet", "YDepMpPqHVQAbSQq-Nz8ZA==", "outside the alphabet"},
      {"length not a multiple of 4", "YDepMpPqHVQAbSQqtNz8ZA=", "multiple of 4"},
      {"padding in the middle", "YDep=pPqHVQAbSQqtNz8ZA==", "padding before the end"},
      {"three padding characters", "YDepMpPqHVQAbSQqtNz8Z===", "too much padding"},
      {"only padding", "====", "too much padding"},
      {"not whole blocks", "YWJjZA==", "16-byte blocks"},  // "abcd"
      {"a block and a bit", "YDepMpPqHVQAbSQqtNz8ZGFi", "16-byte blocks"},
      // One block each, encrypted with -nopad so the last byte is no valid padding:
      {"pad byte 0", "PWW5u1plCtHhP0OFL0pjWA==", "bad padding"},
      {"pad byte 17", "I3unCxyeVq26H5wfcJHNCw==", "bad padding"},
      {"pad bytes that disagree", "BoikgDxxoGkXD/zf9rzYaw==", "bad padding"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err;
    // The last three cases decrypt to a whole block before the padding can be judged, and still
    // none of it may come back.
    EXPECT_EQ(AESUtil::Decrypt(c.text, &err), "");
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

TEST_F(AESUtilTest, LineBreaksInBase64AreSkipped) {
  // 44 Base64 characters plus three line-break characters make 47, so the multiple-of-4 rule has
  // to count after the breaks are dropped. The first break falls after 22 characters, inside a
  // group of four.
  EXPECT_EQ(AESUtil::Decrypt("+DyaYNwM25ghn3nW1dsWNR\r\nhWclz0EUq0zBE9AaMduUs=\n"), "0123456789abcdef");
}

TEST_F(AESUtilTest, AKeyThatIsNotThirtyTwoCharactersRefusesToWork) {
  const char* keys[] = {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0"};
  for (const char* k : keys) {
    SCOPED_TRACE(std::string("key length ") + std::to_string(std::string(k).size()));
    eng::Settings::Set("web.aes_key", k);
    std::string err;
    EXPECT_EQ(AESUtil::Encrypt("secret", &err), "");
    EXPECT_NE(err.find("web.aes_key"), std::string::npos);
    EXPECT_EQ(AESUtil::Decrypt("YDepMpPqHVQAbSQqtNz8ZA==", &err), "");
    EXPECT_NE(err.find("web.aes_key"), std::string::npos);
  }
}

TEST_F(AESUtilTest, AnotherKeyCannotReadTheText) {
  std::string cipher = AESUtil::Encrypt("ringsip-player");
  eng::Settings::Set("web.aes_key", "fedcba9876543210fedcba9876543210");
  std::string err;
  // A wrong key mostly ends in a padding error, but a decrypted last byte of 1 would already pass
  // as padding. So the check asks for a different result, not for an error.
  EXPECT_NE(AESUtil::Decrypt(cipher, &err), "ringsip-player");
}

TEST_F(AESUtilTest, NeitherKeyNorTextReachesTheLog) {
  eng::LogCapture log;
  std::string cipher = AESUtil::Encrypt("hunter2-password");
  AESUtil::Decrypt(cipher);
  AESUtil::Decrypt("not base64!");
  // 15 characters, so the next Encrypt takes the key error path, which must not log the value
  // either.
  eng::Settings::Set("web.aes_key", "short-key-value");
  AESUtil::Encrypt("hunter2-password");
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find(webtest::kTestKey), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("short-key-value"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("hunter2"), std::string::npos) << line.text;
  }
}

TEST(AESUtilBase64, EncodesAndDecodesTheStandardAlphabetWithPadding) {
  struct Case {
    std::string bytes;
    const char* base64;
  };
  // The two zero bytes need an explicit length, since a std::string made from a plain literal ends
  // at the first zero. The bytes fb ff bf split into the 6-bit values 62, 63, 62, 63, which covers
  // + and /.
  const Case cases[] = {
      {"", ""},        {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},   {std::string("\xfb\xff\xbf", 3), "+/+/"},
      {std::string("\0\0", 2), "AAA="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base64);
    EXPECT_EQ(AESUtil::ToBase64(c.bytes), c.base64);
    std::string back = "stale";
    EXPECT_TRUE(AESUtil::FromBase64(c.base64, back));
    EXPECT_EQ(back, c.bytes);  // padding is not counted as bytes
  }
}

TEST(AESUtilSettings, TheShippedKeyIsThirtyTwoCharacters) {
  std::string err;
  // Reads the settings file from the source assets instead of using the test key; a key of another
  // length there would make Encrypt and Decrypt refuse to work.
  ASSERT_TRUE(eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err)) << err;
  EXPECT_EQ(AESUtil::keyStr().size(), AESUtil::KeyLength);
}

}  // namespace
