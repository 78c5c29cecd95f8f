/*
 * Checks that values written through SmartPlayerPrefs read back only while they match a digest
 * kept beside them. Each hashed setter puts the value in Prefs under its own key, the digest under
 * key_enc_check and the index of the salt used under key_used_key; a getter gives the caller's
 * default when the check fails. The tests go to those entries directly through eng::Prefs, either
 * to compare them with fixed digests or to change one and read again. The SmartPlayerPrefsSettings
 * tests use no fixture because they choose the settings, or the store's lifetime, themselves.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SmartPlayerPrefs.h"
#include "core_test_support.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

using eng::Prefs;

// GoogleTest builds a new fixture for each test, so env is set up again around each body and no
// pref written by one test is expected by another.
class SmartPlayerPrefsTest : public ::testing::Test {
 protected:
  coretest::FoundationEnv env;

  // Writes with `write` until the salt with index `salt` was drawn (the draw is random per write).
  static void WriteWithSalt(const std::string& key, int salt, const std::function<void()>& write) {
    // With three salts drawn evenly, the chance of missing one of them 200 times running is
    // (2/3)^200, about 1 in 10^35, so reaching the end means the salt cannot be drawn.
    for (int tries = 0; tries < 200; ++tries) {
      write();
      if (Prefs::GetInt(key + "_used_key", -1) == salt) return;
    }
    // FAIL returns from this helper only; the calling test carries on and its own comparisons then
    // run on whatever salt was drawn last.
    FAIL() << "salt " << salt << " never drawn for " << key;
  }
};

// Reference digests computed outside the program (printf '%s' TEXT | sha1sum).
TEST_F(SmartPlayerPrefsTest, CryptoMatchesReferenceDigests) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"i_testkeyabc_saltaaaa_25", "1c73cf6c77cd65e1d70dfcafef589949dab911e6"},
      {"\xED\x95\x9C\xEA\xB8\x80 ok", "8fc6f35825402d855053ec2340b2e45ebe689dd2"},  // UTF-8 bytes as they are
  };
  for (const auto& c : cases) {
    const std::string d = SmartPlayerPrefs::Crypto(c.text);
    EXPECT_EQ(d, c.digest) << "input: " << c.text;
    // SHA-1 gives 20 bytes, written as two lower-case hex digits each.
    EXPECT_EQ(d.size(), 40u);
  }
}

// The companion is SHA-1 of type_key_salt_value for the salt whose index is stored beside it.
TEST_F(SmartPlayerPrefsTest, CompanionsFollowTheDigestLayoutForEverySalt) {
  // Digests of the same int 25 under salts 0, 1 and 2. The first is that of
  // "i_testkeyabc_saltaaaa_25", also tested in CryptoMatchesReferenceDigests. The "key" in the
  // layout is the private key from the settings; the pref's own name, GemCount, is not part of the
  // hashed text.
  const std::array<const char*, 3> gem25 = {"1c73cf6c77cd65e1d70dfcafef589949dab911e6",
                                            "a83c24a784a3e066c8c6f89ec10da28c73b00ea9",
                                            "bd3c9303e45cad48cce64573e4d2f4ee9762a79a"};
  for (int salt = 0; salt < 3; ++salt) {
    WriteWithSalt("GemCount", salt, [] { SmartPlayerPrefs::SetInt("GemCount", 25); });
    EXPECT_EQ(Prefs::GetInt("GemCount", 0), 25);
    EXPECT_EQ(Prefs::GetString("GemCount_enc_check"), gem25[salt]) << "salt " << salt;
    EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", 0), 25) << "salt " << salt;
  }
}

TEST_F(SmartPlayerPrefsTest, EachTypeDigestsItsOwnLetterAndValueText) {
  // Each row fixes the salt as well as the value, since the same value has a different digest
  // under each salt and could not be compared with one constant otherwise.
  struct Case {
    const char* name;
    int salt;
    std::function<void()> write;
    const char* digest;  // of the input written beside it
  };
  const Case cases[] = {
      // "i_testkeyabc_saltaaaa_-7"
      {"neg", 0, [] { SmartPlayerPrefs::SetInt("neg", -7); }, "c32040570ca798770894984eb4b4913658eddc03"},
      // "f_testkeyabc_saltaaaa_1234": floor(1.2345 * 1000)
      {"flt", 0, [] { SmartPlayerPrefs::SetFloat("flt", 1.2345f); }, "dbbae1bd5d52e61fb7c2e99ca6c4ef8eba1d17de"},
      // "s_testkeyabc_saltbbbb_hello"
      {"str", 1, [] { SmartPlayerPrefs::SetString("str", "hello"); }, "05eb03d7df8a50dfbcb0bec39215398f8e39de31"},
      // "s_testkeyabc_saltccccc_-9000000000": a long is saved as its decimal string
      {"lng", 2, [] { SmartPlayerPrefs::SetLong("lng", -9000000000LL); }, "e7f7a0d5b8cea6bae3330cc54191ee265fb65dd6"},
      // a bool is the int 1 or 0: "i_..._1" is checked through the round trip below
  };
  for (const auto& c : cases) {
    WriteWithSalt(c.name, c.salt, c.write);
    EXPECT_EQ(Prefs::GetString(std::string(c.name) + "_enc_check"), c.digest) << c.name;
  }
  EXPECT_FLOAT_EQ(Prefs::GetFloat("flt", 0), 1.2345f) << "the float itself is stored in clear";
  // Prefs holds the long as text, so it is read here with GetString; -9000000000 would not fit a
  // 32-bit int.
  EXPECT_EQ(Prefs::GetString("lng"), "-9000000000");
  EXPECT_EQ(SmartPlayerPrefs::GetLong("lng", 0), -9000000000LL);
  EXPECT_EQ(SmartPlayerPrefs::GetString("str", "x"), "hello");
  EXPECT_EQ(SmartPlayerPrefs::GetInt("neg", 0), -7);
}

// Floor goes towards minus infinity, which shows only below zero: -0.0004 * 1000 is -0.4 and
// becomes "-1", while 0.0004 becomes "0". Negative zero must give "0" and not "-0", or equal
// floats would have different digests.
TEST_F(SmartPlayerPrefsTest, FloatTextIsFloorOfThousandthsInShortestForm) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{1.5f, "1500"},    {1.2345f, "1234"}, {1.2349f, "1234"}, {0.0f, "0"},
                        {-0.0f, "0"},      {-1.5f, "-1500"},  {0.0004f, "0"},    {-0.0004f, "-1"},
                        {250.25f, "250250"}};
  for (const auto& c : cases) EXPECT_EQ(SmartPlayerPrefs::FloatText(c.value), c.text) << c.value;
}

// Each default passed to a getter differs from the value stored, so a check that failed could not
// look like a good round trip. The long needs more than 32 bits, and the empty string must come
// back as itself and not be taken for a missing key.
TEST_F(SmartPlayerPrefsTest, RoundTripsOfEveryType) {
  SmartPlayerPrefs::SetBool("on", true);
  SmartPlayerPrefs::SetBool("off", false);
  SmartPlayerPrefs::SetInt("int", -123456);
  SmartPlayerPrefs::SetLong("long", 1LL << 40);
  SmartPlayerPrefs::SetString("str", "");
  SmartPlayerPrefs::SetFloat("flt", -2.75f);
  EXPECT_TRUE(SmartPlayerPrefs::GetBool("on", false));
  EXPECT_FALSE(SmartPlayerPrefs::GetBool("off", true));
  EXPECT_EQ(Prefs::GetInt("on", 0), 1);
  EXPECT_EQ(Prefs::GetInt("off", 1), 0);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("int", 0), -123456);
  EXPECT_EQ(SmartPlayerPrefs::GetLong("long", 0), 1LL << 40);
  EXPECT_EQ(SmartPlayerPrefs::GetString("str", "default"), "");
  EXPECT_FLOAT_EQ(SmartPlayerPrefs::GetFloat("flt", 0), -2.75f);
}

// GetBool is asked with both defaults, so a getter that answered with a fixed value for a missing
// key would fail one of the two.
TEST_F(SmartPlayerPrefsTest, MissingKeysGiveTheDefault) {
  EXPECT_EQ(SmartPlayerPrefs::GetInt("none", 42), 42);
  EXPECT_TRUE(SmartPlayerPrefs::GetBool("none", true));
  EXPECT_FALSE(SmartPlayerPrefs::GetBool("none", false));
  EXPECT_EQ(SmartPlayerPrefs::GetLong("none", -5), -5);
  EXPECT_EQ(SmartPlayerPrefs::GetString("none", "dflt"), "dflt");
  EXPECT_FLOAT_EQ(SmartPlayerPrefs::GetFloat("none", 3.5f), 3.5f);
  EXPECT_FALSE(SmartPlayerPrefs::HasKey("none"));
}

// HasKey goes by the value's entry and does not look at the digest. A true answer therefore does
// not promise that a getter will return the stored value: without companions the check fails and
// the default comes back.
TEST_F(SmartPlayerPrefsTest, KeyWrittenDirectlyReadsAsDefaultThoughHasKeyIsTrue) {
  Prefs::SetInt("direct_i", 7);
  Prefs::SetString("direct_s", "x");
  Prefs::SetFloat("direct_f", 1.0f);
  EXPECT_TRUE(SmartPlayerPrefs::HasKey("direct_i"));
  EXPECT_TRUE(SmartPlayerPrefs::HasKey("direct_s"));
  EXPECT_TRUE(SmartPlayerPrefs::HasKey("direct_f"));
  EXPECT_EQ(SmartPlayerPrefs::GetInt("direct_i", 0), 0);
  EXPECT_EQ(SmartPlayerPrefs::GetString("direct_s", "d"), "d");
  EXPECT_FLOAT_EQ(SmartPlayerPrefs::GetFloat("direct_f", 9.0f), 9.0f);
}

TEST_F(SmartPlayerPrefsTest, HandChangedIntIsIgnored) {
  SmartPlayerPrefs::SetInt("GemCount", 25);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", 0), 25);
  // Changes the value alone; the digest and salt index beside it still belong to 25.
  Prefs::SetInt("GemCount", 999);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", 0), 0);
  EXPECT_EQ(Prefs::GetInt("GemCount", 0), 999) << "a failed check repairs nothing";
  SmartPlayerPrefs::SetInt("GemCount", 30);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", 0), 30) << "the next write replaces value and companions";
}

// The -1 is read with a default of true, so the false that comes back is the verified number being
// judged and not the default of a failed check.
TEST_F(SmartPlayerPrefsTest, BoolIsTrueForAnyPositiveInt) {
  SmartPlayerPrefs::SetInt("flag", 2);
  EXPECT_TRUE(SmartPlayerPrefs::GetBool("flag", false));
  SmartPlayerPrefs::SetInt("flag", -1);
  EXPECT_FALSE(SmartPlayerPrefs::GetBool("flag", true));
}

// The digest covers floor(value * 1000), not the float itself. Both 1.2345 and 1.2349 give "1234",
// so the changed float passes and is returned as it now stands; 1.2355 gives "1235" and the
// default is returned.
TEST_F(SmartPlayerPrefsTest, FloatCheckSeesOnlyThousandths) {
  SmartPlayerPrefs::SetFloat("f", 1.2345f);
  Prefs::SetFloat("f", 1.2349f);  // same thousandths
  EXPECT_FLOAT_EQ(SmartPlayerPrefs::GetFloat("f", -1.0f), 1.2349f);
  Prefs::SetFloat("f", 1.2355f);  // another thousandth
  EXPECT_FLOAT_EQ(SmartPlayerPrefs::GetFloat("f", -1.0f), -1.0f);
}

TEST_F(SmartPlayerPrefsTest, EntriesCopiedFromAnotherInstallationPass) {
  SmartPlayerPrefs::SetInt("HighScore", 4321);
  const int v = Prefs::GetInt("HighScore", 0);
  const std::string check = Prefs::GetString("HighScore_enc_check");
  const int salt = Prefs::GetInt("HighScore_used_key", -1);

  // The digest is made of the type letter, private key, salt and value, with nothing that belongs
  // to one store. Copying all three entries is therefore enough while the settings stay the same.
  // Prefs::Use returns the store it replaces, which is put back at the end.
  auto other = std::make_shared<eng::MemoryPrefStore>();
  auto mine = Prefs::Use(other);
  Prefs::SetInt("HighScore", v);
  Prefs::SetString("HighScore_enc_check", check);
  Prefs::SetInt("HighScore_used_key", salt);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("HighScore", 0), 4321);
  Prefs::Use(mine);
}

// After the delete each getter is given a default unlike what a stored 5 would yield, so a value
// left behind would show.
TEST_F(SmartPlayerPrefsTest, DeleteKeyRemovesValueAndCompanions) {
  SmartPlayerPrefs::SetInt("k", 5);
  SmartPlayerPrefs::DeleteKey("k");
  EXPECT_FALSE(SmartPlayerPrefs::HasKey("k"));
  EXPECT_FALSE(Prefs::HasKey("k_enc_check"));
  EXPECT_FALSE(Prefs::HasKey("k_used_key"));
  EXPECT_EQ(SmartPlayerPrefs::GetInt("k", -1), -1);
  EXPECT_TRUE(SmartPlayerPrefs::GetBool("k", true));
  EXPECT_EQ(SmartPlayerPrefs::GetLong("k", 8), 8);
  EXPECT_EQ(SmartPlayerPrefs::GetString("k", "d"), "d");
  EXPECT_FLOAT_EQ(SmartPlayerPrefs::GetFloat("k", 2.5f), 2.5f);
}

// A value and its two companions land in one transaction: a process killed between two commits
// must never keep a new value beside the old companions (it would read as the default, and an
// option switched off would come back on).
TEST_F(SmartPlayerPrefsTest, EveryHashedWriteIsOneTransaction) {
  // The key each write should touch is listed without its companions, which the counting store is
  // expected to leave out of valueKeys.
  struct Case {
    const char* what;
    std::function<void()> write;
    std::vector<std::string> valueKeys;
  };
  const Case cases[] = {
      {"SetInt", [] { SmartPlayerPrefs::SetInt("GemCount", 25); }, {"GemCount"}},
      {"SetBool", [] { SmartPlayerPrefs::SetBool("sound", false); }, {"sound"}},
      {"SetString", [] { SmartPlayerPrefs::SetString("s", "text"); }, {"s"}},
      {"SetLong", [] { SmartPlayerPrefs::SetLong("l", 1234567890123); }, {"l"}},
      {"SetFloat", [] { SmartPlayerPrefs::SetFloat("f", 1.5f); }, {"f"}},
      {"DeleteKey", [] { SmartPlayerPrefs::DeleteKey("GemCount"); }, {"GemCount"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets its own store, so neither entries nor counts carry over from the case
    // before.
    auto counting = std::make_shared<coretest::CountingStore>();
    auto previous = Prefs::Use(counting);
    SmartPlayerPrefs::SetInt("GemCount", 7);  // something for the delete to remove
    // Cleared after the preparing SetInt, so that only the write under test is counted.
    counting->batches = counting->writesOutsideBatch = 0;
    counting->valueKeys.clear();
    c.write();
    EXPECT_EQ(counting->valueKeys, c.valueKeys);
    EXPECT_EQ(counting->writesOutsideBatch, 0);
    // The value, digest and salt index must share a single commit; the depth of 0 below shows that
    // the batch was also closed, since an open one would hold back later writes.
    EXPECT_EQ(counting->commits(), 1);
    EXPECT_EQ(counting->depth, 0);
    Prefs::Use(previous);
  }
}

// Every way of tampering with a value written by SetInt("k", 25) gives the default.
TEST_F(SmartPlayerPrefsTest, TamperingGivesTheDefault) {
  struct Case {
    const char* what;
    std::function<void()> tamper;
  };
  // Valid salt indexes are 0 to 2, so 3 and -1 lie just outside. Moving the index by one modulo 3
  // stays in range but always names a different salt, for example 2 becomes 0. The two
  // SmartPlayerPrefs setters write matching companions of their own, but for the letters s and f,
  // so an int read must still refuse them.
  const Case cases[] = {
      {"value changed", [] { Prefs::SetInt("k", 26); }},
      {"check removed", [] { Prefs::DeleteKey("k_enc_check"); }},
      {"check changed",
       [] {
         std::string c = Prefs::GetString("k_enc_check");
         // Picks a character sure to differ from the present one: '0' becomes '1' and anything
         // else becomes '0'.
         c[5] = c[5] == '0' ? '1' : '0';
         Prefs::SetString("k_enc_check", c);
       }},
      {"check upper-cased",
       [] {
         std::string c = Prefs::GetString("k_enc_check");
         // The cast to unsigned char is needed because std::toupper is undefined for negative
         // values other than EOF.
         for (auto& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
         if (c == Prefs::GetString("k_enc_check")) c[0] = 'X';  // all digits: still differ
         Prefs::SetString("k_enc_check", c);
       }},
      {"check truncated",
       [] { Prefs::SetString("k_enc_check", Prefs::GetString("k_enc_check").substr(0, 39)); }},
      {"salt index 3", [] { Prefs::SetInt("k_used_key", 3); }},
      {"salt index -1", [] { Prefs::SetInt("k_used_key", -1); }},
      {"salt index moved to another salt",
       [] { Prefs::SetInt("k_used_key", (Prefs::GetInt("k_used_key", 0) + 1) % 3); }},
      {"value rewritten by the string setter", [] { SmartPlayerPrefs::SetString("k", "25"); }},
      {"value rewritten by the float setter", [] { SmartPlayerPrefs::SetFloat("k", 25.0f); }},
      {"value rewritten as a float directly", [] { Prefs::SetFloat("k", 25.0f); }},
  };
  for (const auto& c : cases) {
    // Clears what the previous case left behind, so each tampering starts from a fresh, valid 25.
    SmartPlayerPrefs::DeleteKey("k");
    SmartPlayerPrefs::SetInt("k", 25);
    // Proves the value passes before it is touched; without this a check that always failed would
    // satisfy every case.
    ASSERT_EQ(SmartPlayerPrefs::GetInt("k", -1), 25);
    c.tamper();
    EXPECT_EQ(SmartPlayerPrefs::GetInt("k", -1), -1) << c.what;
    // A verified 25 would read as true, so false can only be the default.
    EXPECT_FALSE(SmartPlayerPrefs::GetBool("k", false)) << c.what;
  }
}

// The type letter keeps the types apart even when the number is the same: 7 is hashed as "i" with
// "7", "s" with "7" and "f" with "7000". A long has no letter of its own and uses the string's,
// hence its separate case at the end.
TEST_F(SmartPlayerPrefsTest, OtherTypesSettersDoNotPassEachOthersChecks) {
  SmartPlayerPrefs::SetInt("i", 7);
  SmartPlayerPrefs::SetString("s", "7");
  SmartPlayerPrefs::SetFloat("f", 7.0f);
  EXPECT_EQ(SmartPlayerPrefs::GetString("i", "d"), "d");
  EXPECT_FLOAT_EQ(SmartPlayerPrefs::GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("s", -1), -1);
  EXPECT_FLOAT_EQ(SmartPlayerPrefs::GetFloat("s", -1.0f), -1.0f);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("f", -1), -1);
  EXPECT_EQ(SmartPlayerPrefs::GetString("f", "d"), "d");
  // A long is a string underneath: a verified non-number reads as the default.
  SmartPlayerPrefs::SetString("notlong", "12ab");
  EXPECT_EQ(SmartPlayerPrefs::GetLong("notlong", 99), 99);
}

// With no index stored, the digest is checked against salt 0. Removing the index is thus harmless
// for a value written with salt 0 and makes one written with salt 1 read as the default.
TEST_F(SmartPlayerPrefsTest, AbsentSaltIndexMeansSaltZero) {
  WriteWithSalt("z", 0, [] { SmartPlayerPrefs::SetInt("z", 3); });
  Prefs::DeleteKey("z_used_key");
  EXPECT_EQ(SmartPlayerPrefs::GetInt("z", 0), 3);
  WriteWithSalt("z", 1, [] { SmartPlayerPrefs::SetInt("z", 3); });
  Prefs::DeleteKey("z_used_key");
  EXPECT_EQ(SmartPlayerPrefs::GetInt("z", 0), 0);
}

TEST_F(SmartPlayerPrefsTest, SaltsComeFromTheirOwnGeneratorAndLeavePlayAlone) {
  eng::Random::SeedPlay(99);
  // The state is taken before the writes and compared after them, so even one number drawn from
  // the play generator would show.
  const auto play = eng::Random::Play().State();
  std::string a;
  for (int i = 0; i < 20; ++i) {
    SmartPlayerPrefs::SetInt("r", i);
    // Turns the index into a digit. A missing index reads as -1 and becomes '/', the character
    // just before '0', which the last check of the test catches.
    a.push_back(static_cast<char>('0' + Prefs::GetInt("r_used_key", -1)));
  }
  EXPECT_EQ(eng::Random::Play().State(), play) << "a write does not draw from the stream of play";
  // If salts are drawn evenly, a given one is absent from 20 draws with a chance of (2/3)^20,
  // about 3 in 10,000.
  EXPECT_NE(a.find('0'), std::string::npos);
  EXPECT_NE(a.find('1'), std::string::npos);
  EXPECT_NE(a.find('2'), std::string::npos);
  EXPECT_EQ(a.find_first_not_of("012"), std::string::npos);
}

// Settings that do not give a usable key and salts: one error line without the values, every
// check fails, setters still store the value (without companions).
TEST(SmartPlayerPrefsSettings, MissingOrMalformedSettingsFailEveryCheck) {
  // The settings that work in these tests have a lower-case key of 10 characters and three salts
  // of 8, 8 and 9. After the empty object, each entry departs from that in one way: a part left
  // out, a key of 9 characters, a capital, a number in place of a string, two or four salts, a
  // third salt of 8, a space, or a string where the list belongs.
  const char* cases[] = {
      R"({})",
      R"({"prefs": {"salts": ["saltaaaa", "saltbbbb", "saltccccc"]}})",
      R"({"prefs": {"private_key": "testkeyabc"}})",
      R"({"prefs": {"private_key": "testkeyab", "salts": ["saltaaaa", "saltbbbb", "saltccccc"]}})",
      R"({"prefs": {"private_key": "testKeyabc", "salts": ["saltaaaa", "saltbbbb", "saltccccc"]}})",
      R"({"prefs": {"private_key": 1234567890, "salts": ["saltaaaa", "saltbbbb", "saltccccc"]}})",
      R"({"prefs": {"private_key": "testkeyabc", "salts": ["saltaaaa", "saltbbbb"]}})",
      R"({"prefs": {"private_key": "testkeyabc", "salts": ["saltaaaa", "saltbbbb", "saltccccc", "saltdddd"]}})",
      R"({"prefs": {"private_key": "testkeyabc", "salts": ["saltaaaa", "saltbbbb", "saltcccc"]}})",
      R"({"prefs": {"private_key": "testkeyabc", "salts": ["saltaaaa", "salt bbb", "saltccccc"]}})",
      R"({"prefs": {"private_key": "testkeyabc", "salts": "saltaaaa"}})",
  };
  for (const char* settings : cases) {
    coretest::FoundationEnv env(settings);
    eng::LogCapture log;
    SmartPlayerPrefs::SetInt("k", 25);
    SmartPlayerPrefs::SetString("s", "v");
    EXPECT_FALSE(SmartPlayerPrefs::Ready()) << settings;
    size_t errors = 0;
    for (const auto& line : log.Lines()) {
      if (line.level != eng::LogLevel::Error) continue;
      ++errors;
      EXPECT_EQ(line.text.find("testkey"), std::string::npos) << "secret value logged: " << line.text;
      EXPECT_EQ(line.text.find("salta"), std::string::npos) << "secret value logged: " << line.text;
    }
    // Two writes and a call to Ready have gone by, yet the error must appear once and not once per
    // call.
    EXPECT_EQ(errors, 1u) << settings;
    EXPECT_EQ(Prefs::GetInt("k", 0), 25) << "the value itself is still stored";
    EXPECT_EQ(Prefs::GetString("s"), "v");
    EXPECT_FALSE(Prefs::HasKey("k_enc_check"));
    EXPECT_FALSE(Prefs::HasKey("k_used_key"));
    EXPECT_EQ(SmartPlayerPrefs::GetInt("k", -1), -1) << settings;
    EXPECT_EQ(SmartPlayerPrefs::GetString("s", "d"), "d") << settings;
  }
}

TEST(SmartPlayerPrefsSettings, ValuesWrittenWithGoodSettingsFailUnderOtherSettings) {
  std::shared_ptr<eng::MemoryPrefStore> kept;
  {
    coretest::FoundationEnv env;
    SmartPlayerPrefs::SetInt("GemCount", 25);
    // Shares ownership of the store, so its entries outlive the first environment, which ends with
    // this block.
    kept = env.store;
  }
  // Only the private key differs from the first environment; the salts are the same, so the failed
  // read below comes from the key alone.
  coretest::FoundationEnv env(
      R"({"prefs": {"private_key": "otherkeyzz", "salts": ["saltaaaa", "saltbbbb", "saltccccc"]}})");
  // The second environment is built before the kept store is put in use, and its own store is
  // restored at the end.
  auto fresh = Prefs::Use(kept);
  EXPECT_TRUE(SmartPlayerPrefs::Ready());
  EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", 0), 0) << "the private key is part of the digest";
  Prefs::Use(fresh);
}

TEST(SmartPlayerPrefsSettings, ShippedSettingsHaveAUsableKeyAndSalts) {
  coretest::FoundationEnv env;
  std::string err;
  // Replaces the test settings with the settings.json from the source assets; ASSERT stops here on
  // a load error, as the checks below would then say nothing about that file.
  ASSERT_TRUE(eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err)) << err;
  // Comes after the load, so that Ready judges the settings just read and not a key and salts
  // taken earlier.
  SmartPlayerPrefs::ResetForTests();
  EXPECT_TRUE(SmartPlayerPrefs::Ready());
  SmartPlayerPrefs::SetInt("x", 1);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("x", 0), 1);
}

}  // namespace
