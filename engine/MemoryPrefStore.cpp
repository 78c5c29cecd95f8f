/*
 * Keeps preference values in a map in memory, so they last only as long as the store object, and
 * holds the store that Prefs currently works on. Setters go through Impl::Set, which inserts,
 * overwrites or retypes an entry; getters fall back to the caller's default. Prefs::Use swaps the
 * current store and returns the previous one, so a caller can put it back later.
 */
#include <map>
#include <variant>

#include "engine/Prefs.h"

namespace eng {

struct MemoryPrefStore::Impl {
  using Value = std::variant<int, float, std::string>;
  // The transparent std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, Value, std::less<>> values;

  // A key that is there already keeps its entry (and a text its storage): a write of a known key
  // does not allocate.
  template <class T>
  void Set(std::string_view key, T value) {
    auto it = values.find(key);
    if (it == values.end()) {
      values.emplace(std::string(key), Value(std::in_place_type<T>, value));
    } else if (auto* held = std::get_if<T>(&it->second)) {
      *held = value;
    } else {
      // The last write decides the type: after SetInt("a", 3) and SetFloat("a", 0.5f), GetInt("a",
      // 7) returns 7.
      it->second.template emplace<T>(value);
    }
  }
  // Being a non-template, this overload wins for string_view, which Value cannot hold as such.
  void Set(std::string_view key, std::string_view value) {
    auto it = values.find(key);
    if (it == values.end()) {
      values.emplace(std::string(key), Value(std::in_place_type<std::string>, value));
    } else if (auto* held = std::get_if<std::string>(&it->second)) {
      held->assign(value);
    } else {
      it->second.emplace<std::string>(value);
    }
  }
};

MemoryPrefStore::MemoryPrefStore() : impl_(std::make_unique<Impl>()) {}
MemoryPrefStore::~MemoryPrefStore() = default;

bool MemoryPrefStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }
int MemoryPrefStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return defaultValue;
  // Types are never converted, so a key can exist and still yield the default.
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}
float MemoryPrefStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return defaultValue;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}
std::string MemoryPrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::string(defaultValue);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}
void MemoryPrefStore::SetInt(std::string_view key, int value) { impl_->Set(key, value); }
void MemoryPrefStore::SetFloat(std::string_view key, float value) { impl_->Set(key, value); }
void MemoryPrefStore::SetString(std::string_view key, std::string_view value) { impl_->Set(key, value); }
void MemoryPrefStore::DeleteKey(std::string_view key) {
  auto it = impl_->values.find(key);
  // Deleting an absent key does nothing.
  if (it != impl_->values.end()) impl_->values.erase(it);
}
void MemoryPrefStore::DeleteAll() { impl_->values.clear(); }

namespace {
std::shared_ptr<PrefStore>& CurrentStore() {
  static std::shared_ptr<PrefStore> s = std::make_shared<MemoryPrefStore>();
  return s;
}
}  // namespace

std::shared_ptr<PrefStore> Prefs::Use(std::shared_ptr<PrefStore> store) {
  auto old = CurrentStore();
  // A null store is replaced by a new empty one, so Store() has an object to dereference.
  CurrentStore() = store ? std::move(store) : std::make_shared<MemoryPrefStore>();
  return old;
}
PrefStore& Prefs::Store() { return *CurrentStore(); }

}  // namespace eng
