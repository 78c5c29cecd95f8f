// Feeds arbitrary bytes to start-up as the save file: the file is opened and checked, moved
// aside when it is not a save of this game, and loaded into the profile. Whatever the bytes,
// start-up gets a store, a file moved aside keeps every byte it had, the profile holds only
// values in their ranges, and a profile saved over it reads back as it was saved.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "engine/SqlitePrefStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

fuzz::TempFolder* g_folder = nullptr;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckProfile(const UserInfo& u) {
  FUZZ_CHECK(u.MineObjectID >= 0 && u.MineObjectID < UserInfo::AvatarMax);
  FUZZ_CHECK(u.MaxStage >= 0 && u.NowStage >= 0 && u.HighScore >= 0);
  FUZZ_CHECK(u.GemCount >= 0 && u.CashCount >= 0);
  FUZZ_CHECK(u.JackpotFlag >= 0 && u.JackpotFlag < (1 << 7));
  for (int n : u.ItemArray) FUZZ_CHECK(n >= 0);
  FUZZ_CHECK(u.AvatarArray[0] == 1);
  for (int owned : u.AvatarArray) FUZZ_CHECK(owned == 0 || owned == 1);
}

// A fresh profile of the run over the store now in use.
UserInfo& LoadProfile() {
  SmartPlayerPrefs::ResetForTests();
  SmartPlayerPrefs::Init();
  FUZZ_CHECK(SmartPlayerPrefs::Ready());
  UserInfo::ResetForTests();
  UserInfo::Init();
  ProgramDefine::ResetForTests();
  ProgramDefine::Init();
  return *UserInfo::Manager;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetStderr(false);  // a damaged file logs where it was moved; keep the output readable
  fuzz::LoadGameSettings();
  static fuzz::TempFolder folder;
  g_folder = &folder;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_folder->Clear();
  const std::filesystem::path file = g_folder->path() / "prefs.db";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string error;
  std::shared_ptr<eng::SqlitePrefStore> store = eng::SqlitePrefStore::Open(file.string(), &error);
  FUZZ_CHECK(store != nullptr);  // the folder is writable: a file that does not serve is moved aside
  FUZZ_CHECK(!store->readOnly());

  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(g_folder->path())) {
    const std::string name = entry.path().filename().string();
    // The log files beside a WAL-mode file move with it.
    if (name.rfind("prefs.db.corrupt-", 0) != 0 || name.ends_with("-wal") || name.ends_with("-shm")) continue;
    ++aside;
    FUZZ_CHECK(ReadFile(entry.path()) == bytes);
  }
  FUZZ_CHECK(aside <= 1);

  eng::Prefs::Use(store);
  UserInfo& loaded = LoadProfile();
  CheckProfile(loaded);

  // What the game writes over the loaded file is what it reads at the next start.
  loaded.CreditGems(1, SaveMode::WithNextSave);
  loaded.Save();
  const UserInfo saved = loaded;
  store->SyncToDisk();
  eng::Prefs::Use(std::make_shared<eng::MemoryPrefStore>());
  store.reset();

  store = eng::SqlitePrefStore::Open(file.string(), &error);
  FUZZ_CHECK(store != nullptr);
  eng::Prefs::Use(store);
  const UserInfo& again = LoadProfile();
  FUZZ_CHECK(again.MineObjectID == saved.MineObjectID && again.MaxStage == saved.MaxStage);
  FUZZ_CHECK(again.NowStage == saved.NowStage && again.GemCount == saved.GemCount);
  FUZZ_CHECK(again.CashCount == saved.CashCount && again.HighScore == saved.HighScore);
  FUZZ_CHECK(again.JackpotFlag == saved.JackpotFlag && again.ItemArray == saved.ItemArray);
  FUZZ_CHECK(again.AvatarArray == saved.AvatarArray);

  eng::Prefs::Use(std::make_shared<eng::MemoryPrefStore>());
  UserInfo::ResetForTests();
  return 0;
}
