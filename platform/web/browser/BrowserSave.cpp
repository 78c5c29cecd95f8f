/*
 * Carries the preference image between the store and the browser's localStorage through JavaScript
 * calls. Loading, saving and moving aside work on the place's one key, and each passes a buffer
 * for the reason, copied to the caller only on failure. The player's notice goes by the current
 * store's own state.
 */
#include "platform/web/browser/BrowserSave.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Prefs.h"

extern "C" {
// platform/web/browser/js/storage.js
int ringsip_storage_load(const char* key, unsigned char** bytes, int* size, char* why, int whySize);
int ringsip_storage_save(const char* key, const unsigned char* bytes, int size, char* why, int whySize);
int ringsip_storage_move(const char* from, const char* to, char* why, int whySize);
void ringsip_storage_notice(const char* text);
}

namespace ringsip::web {
namespace {

constexpr int kWhySize = 256;

std::string UtcStamp() {
  const eng::DateTime t = eng::Clock::UtcNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

}  // namespace

eng::PrefImagePlace::Found LocalStoragePlace::Load(std::string* image, std::string* why) {
  unsigned char* bytes = nullptr;
  int size = 0;
  char text[kWhySize] = {};
  const int found = ringsip_storage_load(key_.c_str(), &bytes, &size, text, kWhySize);
  // Negative is a failed read and zero an absent image; the two stay apart so that a failure does
  // not pass for a first start.
  if (found < 0) {
    *why = text;
    return Found::Unreadable;
  }
  if (found == 0) return Found::Nothing;
  // The explicit length keeps zero bytes inside the image. The buffer is ours to free once copied.
  image->assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  std::free(bytes);
  return Found::Image;
}

bool LocalStoragePlace::Save(const unsigned char* data, size_t size, std::string* why) {
  char text[kWhySize] = {};
  if (ringsip_storage_save(key_.c_str(), data, static_cast<int>(size), text, kWhySize)) return true;
  *why = text;
  return false;
}

std::string LocalStoragePlace::MoveAside(std::string* why) {
  // For example, "ringsip.prefs.corrupt-20250304T050607Z".
  const std::string aside = key_ + ".corrupt-" + UtcStamp();
  char text[kWhySize] = {};
  if (ringsip_storage_move(key_.c_str(), aside.c_str(), text, kWhySize)) return aside;
  *why = text;
  return {};
}

std::shared_ptr<eng::PrefImagePlace> BrowserSavePlace() { return std::make_shared<LocalStoragePlace>(); }

bool ShowSaveNoticeWhenDue(std::string_view text) {
  static bool shown = false;
  if (shown) return false;
  // Null for another kind of store, which then gets no notice.
  const auto* store = dynamic_cast<const eng::SqlitePrefStore*>(&eng::Prefs::Store());
  if (!store || store->canSave() || text.empty()) return false;
  // Set only when a notice goes out, so a call with empty text leaves later frames free to try
  // again.
  shown = true;
  ringsip_storage_notice(std::string(text).c_str());
  return true;
}

}  // namespace ringsip::web
