#include "core/UserInfo.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"

namespace {

constexpr int kJackpotLetters = 7;
constexpr int kAvatarMsgGems = 30;
constexpr const char* kAvatarChangeKey = "AvatarChangeCount";

// "itm{0}" / "avat{0}" without a heap string per key.
struct IndexedKey {
  char text[16];
  IndexedKey(const char* prefix, int i) { std::snprintf(text, sizeof text, "%s%d", prefix, i); }
};

}  // namespace

void UserInfo::Init() {
  if (Manager) return;
  s_instance = std::make_unique<UserInfo>();
  Manager = s_instance.get();
  Manager->Startup();
}

void UserInfo::ResetForTests() {
  Manager = nullptr;
  s_instance.reset();
}

void UserInfo::Startup() {
  MineObjectID = SmartPlayerPrefs::GetInt("MineObjectID", 0);
  MaxStage = SmartPlayerPrefs::GetInt("MaxStage", 0);
  NowStage = SmartPlayerPrefs::GetInt("NowStage", 0);
  if (MaxStage < NowStage) MaxStage = NowStage;

  GemCount = SmartPlayerPrefs::GetInt("GemCount", 0);
  CashCount = SmartPlayerPrefs::GetInt("CashCount", 0);
  HighScore = SmartPlayerPrefs::GetInt("HighScore", 0);
  JackpotFlag = SmartPlayerPrefs::GetInt("Jackpot", 0);

  for (int i = 0; i < ItemMax; ++i) ItemArray[i] = SmartPlayerPrefs::GetInt(IndexedKey("itm", i).text, 0);
  AvatarArray[0] = 1;
  for (int i = 1; i < AvatarMax; ++i) AvatarArray[i] = SmartPlayerPrefs::GetInt(IndexedKey("avat", i).text, 0);

  AvatarChangeCount = eng::Prefs::GetInt(kAvatarChangeKey, 0);

  eng::Log::Info("LoadStage : " + std::to_string(NowStage));
}

void UserInfo::Save() {
  {
    eng::PrefBatch batch;
    SmartPlayerPrefs::SetInt("MineObjectID", MineObjectID);
    SmartPlayerPrefs::SetInt("MaxStage", MaxStage);
    SmartPlayerPrefs::SetInt("NowStage", NowStage);
    SmartPlayerPrefs::SetInt("GemCount", GemCount);
    SmartPlayerPrefs::SetInt("CashCount", CashCount);
    SmartPlayerPrefs::SetInt("HighScore", HighScore);
    SmartPlayerPrefs::SetInt("Jackpot", JackpotFlag);
    for (int i = 0; i < ItemMax; ++i) SmartPlayerPrefs::SetInt(IndexedKey("itm", i).text, ItemArray[i]);
    for (int i = 1; i < AvatarMax; ++i) SmartPlayerPrefs::SetInt(IndexedKey("avat", i).text, AvatarArray[i]);
  }
  eng::Prefs::Save();
}

void UserInfo::AddItem(int index, int add) {
  if (index < 0 || index >= ItemMax) {
    eng::Log::Warning("AddItem: no item " + std::to_string(index));
    return;
  }
  ItemArray[index] = std::max(0, ItemArray[index] + add);
  Save();
}

void UserInfo::AddCoin(int add) {
  CashCount = std::max(0, CashCount + add);
  Save();
}

void UserInfo::AddGem(int add) {
  GemCount = std::max(0, GemCount + add);
  Save();
}

void UserInfo::AvataChange() {
  ++AvatarChangeCount;
  eng::Prefs::SetInt(kAvatarChangeKey, AvatarChangeCount);
  eng::Prefs::Save();
}

void UserInfo::NextStage() {
  ++NowStage;
  if (NowStage >= ProgramDefine::MaxStage) NowStage = ProgramDefine::MaxStage - 1;
  // With no stages loaded there is no last stage to repeat; stay on the first.
  if (NowStage < 0) NowStage = 0;
  MaxStage = std::max(MaxStage, NowStage);
  HighScore = std::max(HighScore, MyScore);
  Save();
}

bool UserInfo::IsAvatarMsg() {
  if (AvatarChangeCount > 0 || GemCount < kAvatarMsgGems) return false;
  AvatarChangeCount = 1;
  eng::Prefs::SetInt(kAvatarChangeKey, AvatarChangeCount);
  eng::Prefs::Save();
  return true;
}

int UserInfo::GetJackpotLetter(bool bRandom) {
  if (!bRandom) {
    for (int i = 0; i < kJackpotLetters; ++i)
      if ((JackpotFlag & (1 << i)) == 0) return i;
    return 0;
  }
  const int first = eng::Random::Range(0, kJackpotLetters);
  if ((JackpotFlag & (1 << first)) == 0) return first;
  return eng::Random::Range(0, kJackpotLetters);
}
