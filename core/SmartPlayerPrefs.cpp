/*
 * Setters store a plain value and beside it a digest tied to its type letter, the private key and
 * one of three salts; getters rebuild that digest from the value they just read and give the
 * caller's default when it differs. Both directions use DigestInput and the same value texts, so a
 * change to either invalidates entries already saved. The key, the salts and the salt generator
 * sit in one State, whose settings are read by the first call that needs them. Bools and longs
 * have no format of their own: they take the int and the string path.
 */
#include "core/SmartPlayerPrefs.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"

namespace {

constexpr size_t kSaltCount = 3;
constexpr size_t kPrivateKeyLength = 10;
constexpr std::array<size_t, kSaltCount> kSaltLengths{8, 8, 9};
constexpr std::string_view kCheckSuffix = "_enc_check";
constexpr std::string_view kUsedKeySuffix = "_used_key";

// The salts are drawn from a generator of their own, never from the stream of play: a save
// must not change what happens next in a stage.
constexpr uint64_t kSaltSeed = 0x5a175a17;

// initDone says that the settings were looked at, ready that they were usable; after a failed Init
// the first is true and the second false.
struct State {
  bool initDone = false;
  bool ready = false;
  std::string privateKey;
  std::array<std::string, kSaltCount> keys;
  eng::Random saltRandom{kSaltSeed};
};

State& S() {
  static State s;
  return s;
}

bool IsLowerWord(const std::string& s, size_t length) {
  if (s.size() != length) return false;
  for (char c : s)
    if (c < 'a' || c > 'z') return false;
  return true;
}

// Text put together in place: a companion's key or a digest's input. Up to the buffer's size it
// lives on the stack (the keys and values of the profile); longer text goes to the heap.
class Joined {
 public:
  Joined& Add(std::string_view part) {
    // Once text has spilled, later parts must follow it to the heap even if they are short, or the
    // order would break. With 150 characters used, a part of 20 makes 170 > 160: the 150 are
    // copied to spill_ and the 20 appended.
    if (!spill_.empty() || used_ + part.size() > sizeof buf_) {
      if (spill_.empty()) spill_.assign(buf_, used_);
      spill_.append(part);
    } else {
      std::copy(part.begin(), part.end(), buf_ + used_);
      used_ += part.size();
    }
    return *this;
  }
  // The view points into this object and lasts only as long as it does; for a temporary that is
  // the end of the full expression.
  std::string_view view() const { return spill_.empty() ? std::string_view(buf_, used_) : std::string_view(spill_); }

 private:
  char buf_[160];
  size_t used_ = 0;
  std::string spill_;
};

Joined Companion(std::string_view key, std::string_view suffix) {
  Joined k;
  k.Add(key).Add(suffix);
  return k;
}

Joined DigestInput(std::string_view type, size_t salt, std::string_view value) {
  const State& s = S();
  Joined in;
  // The type letter keeps an int 1 and a string "1" from sharing a digest. `salt` must be below
  // kSaltCount, since it indexes the keys unchecked.
  in.Add(type).Add("_").Add(s.privateKey).Add("_").Add(s.keys[salt]).Add("_").Add(value);
  return in;
}

// SHA-1 of `text` as lower-case hex into `out`; the digits written (40, or 32 zeros when the
// digest cannot be made).
size_t DigestHex(std::string_view text, char (&out)[2 * EVP_MAX_MD_SIZE]) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
#ifdef __EMSCRIPTEN__
  if (EVP_Digest(text.data(), text.size(), md, &len, EVP_sha1(), nullptr) != 1) len = 0;
#else
  // The digest's implementation fetched, and its context made, once rather than on every digest.
  static const EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  // A context carries the state of a digest in progress, so each thread gets its own.
  static thread_local const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!sha1 || !ctx || EVP_DigestInit_ex2(ctx.get(), sha1, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), md, &len) != 1)
    len = 0;
#endif
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < len; ++i) {
    out[2 * i] = kHex[md[i] >> 4];
    out[2 * i + 1] = kHex[md[i] & 0xF];
  }
  size_t n = 2 * len;
  // SHA-1 gives 20 bytes and so 40 digits; only a failed digest, with len 0, comes in under 32.
  if (n < 32) {
    std::fill(out, out + 32, '0');
    n = 32;
  }
  return n;
}

template <class Int>
std::string IntText(Int v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

void SmartPlayerPrefs::Init() {
  State& s = S();
  if (s.initDone) return;
  // Set before the settings are read, so a failure is final too: the error is logged once, not at
  // each access.
  s.initDone = true;
  auto key = eng::Settings::GetString("prefs.private_key");
  std::array<std::optional<std::string>, kSaltCount> salts;
  // A fourth salt is refused as well, because the saved index only covers three.
  bool ok = key && IsLowerWord(*key, kPrivateKeyLength) && !eng::Settings::GetString("prefs.salts.3");
  for (size_t i = 0; i < kSaltCount && ok; ++i) {
    salts[i] = eng::Settings::GetString("prefs.salts." + std::to_string(i));
    ok = salts[i] && IsLowerWord(*salts[i], kSaltLengths[i]);
  }
  if (!ok) {
    eng::Log::Error(
        "SmartPlayerPrefs: settings prefs.private_key (10 lower-case letters) and prefs.salts (3 words of 8, 8 and 9 "
        "lower-case letters) are missing or malformed; saved values will not verify");
    return;
  }
  // Nothing is stored until the whole set has passed, so the state never holds a key without its
  // salts.
  s.privateKey = std::move(*key);
  for (size_t i = 0; i < kSaltCount; ++i) s.keys[i] = std::move(*salts[i]);
  s.ready = true;
}

bool SmartPlayerPrefs::Ready() {
  Init();
  return S().ready;
}

void SmartPlayerPrefs::ResetForTests() { S() = State{}; }

std::string SmartPlayerPrefs::Crypto(std::string_view strToEncrypt) {
  char hex[2 * EVP_MAX_MD_SIZE];
  return std::string(hex, DigestHex(strToEncrypt, hex));
}

void SmartPlayerPrefs::SaveEncryption(std::string_view key, std::string_view type, std::string_view value) {
  Init();
  if (!S().ready) return;
  const int salt = S().saltRandom.RangeInt(0, static_cast<int>(kSaltCount));
  char hex[2 * EVP_MAX_MD_SIZE];
  const size_t n = DigestHex(DigestInput(type, static_cast<size_t>(salt), value).view(), hex);
  eng::Prefs::SetString(Companion(key, kCheckSuffix).view(), std::string_view(hex, n));
  eng::Prefs::SetInt(Companion(key, kUsedKeySuffix).view(), salt);
}

bool SmartPlayerPrefs::CheckEncryption(std::string_view key, std::string_view type, std::string_view value) {
  Init();
  if (!S().ready) return false;
  const Joined checkKey = Companion(key, kCheckSuffix);
  if (!eng::Prefs::HasKey(checkKey.view())) return false;
  // The salt was drawn at random when saving, so the digest can only be repeated with the index
  // stored beside the value; a missing index reads as 0.
  const int salt = eng::Prefs::GetInt(Companion(key, kUsedKeySuffix).view(), 0);
  // The index comes from the store and may hold any number; it is tested before it reaches the key
  // array.
  if (salt < 0 || salt >= static_cast<int>(kSaltCount)) return false;
  char hex[2 * EVP_MAX_MD_SIZE];
  const size_t n = DigestHex(DigestInput(type, static_cast<size_t>(salt), value).view(), hex);
  return eng::Prefs::GetString(checkKey.view(), "") == std::string_view(hex, n);
}

std::string SmartPlayerPrefs::FloatText(float value) {
  // Whatever lies below a thousandth is dropped, rounding down: 1.2345 gives 1234, -0.0005 gives
  // -1.
  float f = std::floor(value * 1000.0f);
  if (f == 0.0f) f = 0.0f;  // -0 and 0 digest alike; a store may not keep the sign of zero
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

void SmartPlayerPrefs::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

// A value and its two companions land in one transaction: a process killed in between never
// leaves a new value beside old companions (which would read as the default).
void SmartPlayerPrefs::SetInt(std::string_view key, int value) {
  eng::PrefBatch batch;
  eng::Prefs::SetInt(key, value);
  SaveEncryption(key, "i", IntText(value));
}

void SmartPlayerPrefs::SetInts(const IntEntry* entries, size_t count) {
  Init();
  const bool ready = S().ready;
  struct Check {
    int salt;
    size_t length;
    char hex[2 * EVP_MAX_MD_SIZE];
  };
  // The salts are drawn in the order the writes come, as SetInt one by one draws them.
  constexpr size_t kOnStack = 32;
  std::array<Check, kOnStack> onStack;
  // Heap space is taken only above 32 entries and only when digests will be made; otherwise
  // `checks` points at the stack array, which stays unread when not ready.
  std::vector<Check> more(ready && count > kOnStack ? count : 0);
  Check* checks = more.empty() ? onStack.data() : more.data();
  if (ready)
    for (size_t i = 0; i < count; ++i) {
      Check& c = checks[i];
      c.salt = S().saltRandom.RangeInt(0, static_cast<int>(kSaltCount));
      c.length = DigestHex(DigestInput("i", static_cast<size_t>(c.salt), IntText(entries[i].value)).view(), c.hex);
    }
  eng::PrefBatch batch;
  for (size_t i = 0; i < count; ++i) {
    eng::Prefs::SetInt(entries[i].key, entries[i].value);
    // Without a usable key the values are still stored; `checks` was never filled and must not be
    // read.
    if (!ready) continue;
    eng::Prefs::SetString(Companion(entries[i].key, kCheckSuffix).view(), std::string_view(checks[i].hex, checks[i].length));
    eng::Prefs::SetInt(Companion(entries[i].key, kUsedKeySuffix).view(), checks[i].salt);
  }
}

void SmartPlayerPrefs::SetLong(std::string_view key, int64_t value) { SetString(key, IntText(value)); }

void SmartPlayerPrefs::SetString(std::string_view key, std::string_view value) {
  eng::PrefBatch batch;
  eng::Prefs::SetString(key, value);
  SaveEncryption(key, "s", value);
}

void SmartPlayerPrefs::SetFloat(std::string_view key, float value) {
  eng::PrefBatch batch;
  eng::Prefs::SetFloat(key, value);
  SaveEncryption(key, "f", FloatText(value));
}

bool SmartPlayerPrefs::GetBool(std::string_view key, bool defaultvale) {
  return GetInt(key, defaultvale ? 1 : 0) > 0;
}

int SmartPlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  if (!eng::Prefs::HasKey(key)) return defaultValue;
  const int v = eng::Prefs::GetInt(key, defaultValue);
  // The digest is rebuilt from the number just read. Its "i" must match the setter's: an entry
  // written by SetString under this key fails here and gives the default.
  return CheckEncryption(key, "i", IntText(v)) ? v : defaultValue;
}

int64_t SmartPlayerPrefs::GetLong(std::string_view key, int64_t defaultValue) {
  // The default travels as text too, so a missing or unverified entry parses back to it.
  const std::string text = GetString(key, IntText(defaultValue));
  int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text has to be a number in range: "12x" and a value beyond 64 bits both give the
  // default.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return defaultValue;
  return v;
}

std::string SmartPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  if (!eng::Prefs::HasKey(key)) return std::string(defaultValue);
  std::string v = eng::Prefs::GetString(key, defaultValue);
  if (CheckEncryption(key, "s", v)) return v;
  return std::string(defaultValue);
}

float SmartPlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  if (!eng::Prefs::HasKey(key)) return defaultValue;
  const float v = eng::Prefs::GetFloat(key, defaultValue);
  return CheckEncryption(key, "f", FloatText(v)) ? v : defaultValue;
}

bool SmartPlayerPrefs::HasKey(std::string_view key) { return eng::Prefs::HasKey(key); }

void SmartPlayerPrefs::DeleteKey(std::string_view key) {
  // One batch, so that a process killed halfway does not leave companions without their value, or
  // the reverse.
  eng::PrefBatch batch;
  eng::Prefs::DeleteKey(key);
  eng::Prefs::DeleteKey(Companion(key, kCheckSuffix).view());
  eng::Prefs::DeleteKey(Companion(key, kUsedKeySuffix).view());
}
