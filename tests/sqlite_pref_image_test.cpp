// The SQLite preference store kept in memory and saved whole, after every commit, to a place that
// holds one image (a browser's storage): values across a reload, one save per commit, damaged
// images moved aside, storage that cannot be read or refuses a save.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/SmartPlayerPrefs.h"
#include "core_test_support.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SqlitePrefStore.h"

namespace {

using Found = eng::PrefImagePlace::Found;

// One image in memory, with the faults a browser's storage has.
struct ShelfState {
  std::optional<std::string> image;     // what is saved; none: nothing saved yet
  std::vector<std::string> asides;      // images moved aside, oldest first
  bool unreadable = false;              // reading throws (a blocked storage)
  bool refuses = false;                 // saving throws (a full storage)
  bool asideRefused = false;            // moving aside fails
  int saves = 0;                        // saves that went through
};

class Shelf final : public eng::PrefImagePlace {
 public:
  explicit Shelf(std::shared_ptr<ShelfState> s) : s_(std::move(s)) {}
  Found Load(std::string* image, std::string* why) override {
    if (s_->unreadable) {
      *why = "SecurityError: access denied";
      return Found::Unreadable;
    }
    if (!s_->image) return Found::Nothing;
    *image = *s_->image;
    return Found::Image;
  }
  bool Save(const unsigned char* data, size_t size, std::string* why) override {
    if (s_->refuses) {
      *why = "QuotaExceededError: the quota has been exceeded";
      return false;
    }
    s_->image.emplace(reinterpret_cast<const char*>(data), size);
    ++s_->saves;
    return true;
  }
  std::string MoveAside(std::string* why) override {
    if (s_->asideRefused) {
      *why = "QuotaExceededError";
      return {};
    }
    s_->asides.push_back(s_->image.value_or(""));
    s_->image.reset();
    return "shelf.corrupt-" + std::to_string(s_->asides.size());
  }
  std::string Name() const override { return "shelf"; }

 private:
  std::shared_ptr<ShelfState> s_;
};

class PrefImage : public ::testing::Test {
 protected:
  std::shared_ptr<eng::SqlitePrefStore> Open() {
    std::string err;
    auto store = eng::SqlitePrefStore::OpenImage(std::make_shared<Shelf>(state), &err);
    EXPECT_NE(store, nullptr) << err;
    return store;
  }
  std::shared_ptr<ShelfState> state = std::make_shared<ShelfState>();
};

TEST_F(PrefImage, EveryCommitIsSavedAndComesBackAfterAReload) {
  {
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_FALSE(state->image) << "opening alone saves nothing";
    store->SetInt("GemCount", 25);
    EXPECT_EQ(state->saves, 1);
    store->SetFloat("volume", 0.5f);
    store->SetString("name", "Grüße 世界");
    EXPECT_EQ(state->saves, 3);
    store->SetInt("GemCount", 25);  // unchanged: nothing to save
    EXPECT_EQ(state->saves, 3);
    // A batch, nested, is one save at the outermost end.
    store->BeginBatch();
    store->SetInt("a", 1);
    store->BeginBatch();
    store->SetInt("b", 2);
    store->EndBatch();
    store->DeleteKey("name");
    EXPECT_EQ(state->saves, 3);
    store->EndBatch();
    EXPECT_EQ(state->saves, 4);
    EXPECT_EQ(store->imageSaves(), 4);
    EXPECT_EQ(store->imageBytes(), state->image->size());
    EXPECT_TRUE(store->canSave());
  }
  auto again = Open();
  EXPECT_EQ(again->GetInt("GemCount", 0), 25);
  EXPECT_EQ(again->GetFloat("volume", 0), 0.5f);
  EXPECT_FALSE(again->HasKey("name"));
  EXPECT_EQ(again->GetInt("a", 0), 1);
  EXPECT_EQ(again->GetInt("b", 0), 2);
  again->DeleteAll();
  EXPECT_FALSE(Open()->HasKey("GemCount"));
}

// The hashed values and their companions travel in the image: a value changed behind the hashed
// store's back reads as the default after a reload, as it does from a file.
TEST_F(PrefImage, HashedValuesKeepTheirCompanionsAndTamperingIsCaught) {
  coretest::FoundationEnv env;
  eng::Prefs::Use(Open());
  SmartPlayerPrefs::SetInt("GemCount", 40);
  SmartPlayerPrefs::SetString("Nick", "sipper");
  eng::Prefs::SetString("Nick", "cheater");
  eng::Prefs::Use(Open());
  EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", 0), 40);
  EXPECT_TRUE(eng::Prefs::HasKey("GemCount_enc_check"));
  EXPECT_TRUE(eng::Prefs::HasKey("GemCount_used_key"));
  EXPECT_EQ(SmartPlayerPrefs::GetString("Nick", "none"), "none");
  eng::Prefs::Use(env.store);
}

TEST_F(PrefImage, ADamagedImageIsMovedAsideAndTheStoreStartsEmpty) {
  std::string other;
  {
    // A good image whose schema was edited by hand.
    auto donor = Open();
    donor->SetInt("x", 1);
    other = *state->image;
    const std::string ours = "CREATE TABLE prefs";
    const size_t at = other.find(ours);
    ASSERT_NE(at, std::string::npos);
    other.replace(at, ours.size(), "CREATE TABLE other");
  }
  std::string truncated = *state->image;
  truncated.resize(truncated.size() / 2 + 7);
  struct Case {
    const char* what;
    std::string image;
  };
  const Case cases[] = {
      {"not a database", "hello, this was never a database at all, nor will it be one, whatever it is told"},
      {"empty", ""},
      {"cut short", truncated},
      {"its schema changed by hand", other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state = std::make_shared<ShelfState>();
    state->image = c.image;
    eng::LogCapture log;
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("x"));
    ASSERT_EQ(state->asides.size(), 1u);
    EXPECT_EQ(state->asides[0], c.image);
    EXPECT_EQ(log.Count("is damaged"), 1u);
    EXPECT_TRUE(log.Contains("moved it to shelf.corrupt-1"));
    store->SetInt("y", 2);
    EXPECT_TRUE(store->canSave());
    EXPECT_EQ(Open()->GetInt("y", 0), 2);
  }
}

TEST_F(PrefImage, ADamagedImageThatCannotBeMovedIsNeverWrittenOver) {
  state->image = std::string(200, 'x');
  state->asideRefused = true;
  eng::LogCapture log;
  auto store = Open();
  store->SetInt("y", 2);
  EXPECT_EQ(store->GetInt("y", 0), 2);
  EXPECT_FALSE(store->canSave());
  EXPECT_EQ(*state->image, std::string(200, 'x'));
  EXPECT_TRUE(log.Contains("cannot be moved aside"));
}

// A blocked storage (a private window, storage switched off): play goes on in memory, and a save
// that may be there is never replaced by this run's.
TEST_F(PrefImage, StorageThatCannotBeReadIsPlayedOnAndNeverWritten) {
  state->image = "whatever is saved";
  state->unreadable = true;
  eng::LogCapture log;
  auto store = Open();
  ASSERT_TRUE(store);
  for (int i = 0; i < 5; ++i) store->SetInt("GemCount", i);
  store->Flush();
  EXPECT_EQ(store->GetInt("GemCount", 0), 4);
  EXPECT_FALSE(store->canSave());
  EXPECT_EQ(state->saves, 0);
  EXPECT_EQ(*state->image, "whatever is saved");
  EXPECT_EQ(log.Count("progress cannot be saved"), 1u);
}

// A full storage: one line while saves are refused, and the whole store saved at the next commit
// or flush that goes through.
TEST_F(PrefImage, RefusedSavesAreLoggedOnceAndMadeGoodLater) {
  auto store = Open();
  store->SetInt("kept", 1);
  state->refuses = true;
  eng::LogCapture log;
  for (int i = 0; i < 5; ++i) store->SetInt("GemCount", i);
  EXPECT_FALSE(store->canSave());
  EXPECT_EQ(log.Count("refused the save"), 1u);
  EXPECT_EQ(Open()->HasKey("GemCount"), false) << "the refused saves never landed";
  state->refuses = false;
  store->Flush();
  EXPECT_TRUE(store->canSave());
  EXPECT_TRUE(log.Contains("saved again"));
  auto again = Open();
  EXPECT_EQ(again->GetInt("GemCount", 0), 4);
  EXPECT_EQ(again->GetInt("kept", 0), 1);
}

}  // namespace
