#pragma once
// The page's save: the preference store's image in the browser's localStorage, under one key
// ("ringsip.prefs", Base64). localStorage answers at once, so every commit of the store is saved
// before the call that made it returns, and a tab closed right after a write keeps it. A damaged
// image is kept under "ringsip.prefs.corrupt-<UTC time>" beside it.
//
// Storage that throws (blocked in a private window, switched off, full) leaves play going: the
// store says so in one log line and the page shows the player, once, that progress cannot be
// saved (ShowSaveNoticeWhenDue, from the frame loop).
#include <memory>
#include <string>
#include <string_view>

#include "engine/SqlitePrefStore.h"

namespace ringsip::web {

class LocalStoragePlace final : public eng::PrefImagePlace {
 public:
  explicit LocalStoragePlace(std::string key = "ringsip.prefs") : key_(std::move(key)) {}
  Found Load(std::string* image, std::string* why) override;
  bool Save(const unsigned char* data, size_t size, std::string* why) override;
  std::string MoveAside(std::string* why) override;
  std::string Name() const override { return "localStorage \"" + key_ + "\""; }
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

// The place for the page's store (LaunchOptions::prefsImage).
std::shared_ptr<eng::PrefImagePlace> BrowserSavePlace();

// Shows the player `text` (the string SaveUnavailable of the current language; empty while the
// tables are not loaded), once in the page's life, when the store in use says progress cannot be
// saved; true on the call that showed it. Cheap to call every frame.
bool ShowSaveNoticeWhenDue(std::string_view text);

}  // namespace ringsip::web
