#pragma once
// Preferences that notice hand edits. Every value written here gets two companion entries:
//   K + "_enc_check"  SHA-1 (hex) of  type + "_" + private key + "_" + salt + "_" + value text
//   K + "_used_key"   index of the salt used (0..2), drawn at random per write
// A value and its companions are written (and deleted) in one transaction of the store. A value
// whose companions do not match reads as the caller's default. The values stay readable
// in the store; only tampering is detected. Other saved marks of the game use eng::Prefs directly.
//
// The private key and the salts are settings ("prefs.private_key", "prefs.salts"), never literals
// here and never logged. When they are missing or malformed, Init logs one error line; from then
// on every check fails (getters give their defaults) while setters still store the values
// themselves, without companions.
#include <cstdint>
#include <string>
#include <string_view>

class SmartPlayerPrefs {
 public:
  // Reads the key and salts once; later calls do nothing.
  static void Init();
  // SHA-1 of the UTF-8 text as 40 lower-case hex digits.
  static std::string Crypto(std::string_view strToEncrypt);
  static void SaveEncryption(std::string_view key, std::string_view type, std::string_view value);
  static bool CheckEncryption(std::string_view key, std::string_view type, std::string_view value);

  // Several ints written as SetInt would write them one after the other, in one transaction; their
  // digests are made before the transaction opens, so the store's write lock is held only for the
  // writes.
  struct IntEntry {
    std::string_view key;
    int value;
  };
  static void SetInts(const IntEntry* entries, size_t count);

  static void SetBool(std::string_view key, bool value);
  static void SetInt(std::string_view key, int value);
  static void SetLong(std::string_view key, int64_t value);
  static void SetString(std::string_view key, std::string_view value);
  static void SetFloat(std::string_view key, float value);

  static bool GetBool(std::string_view key, bool defaultvale);
  static int GetInt(std::string_view key, int defaultValue);
  static int64_t GetLong(std::string_view key, int64_t defaultValue);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static float GetFloat(std::string_view key, float defaultValue);

  // Whether the value entry exists; the companions are not looked at.
  static bool HasKey(std::string_view key);
  // Deletes the value and both companions.
  static void DeleteKey(std::string_view key);

  // Whether Init found a usable key and salts.
  static bool Ready();
  // The value text a float is digested with: floor(value * 1000) in shortest form (1.5 -> "1500").
  static std::string FloatText(float value);
  // Forgets the key and salts so the next call reads the settings again.
  static void ResetForTests();
};
