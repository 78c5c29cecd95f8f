#include "flow/SceneRefs.h"

#include <string>

#include "engine/Log.h"

namespace {

template <class Refs>
constexpr size_t CountListed() {
  size_t n = 0;
  Refs{}.ForEach([&n](std::string_view, const auto*, RefNeed) { ++n; });
  return n;
}

// A field added to a record without its line in ForEach would never be checked.
static_assert(sizeof(StageRefs) == CountListed<StageRefs>() * sizeof(void*),
              "every field of StageRefs is listed in StageRefs::ForEach");
static_assert(sizeof(SceneRefs) == CountListed<SceneRefs>() * sizeof(void*),
              "every field of SceneRefs is listed in SceneRefs::ForEach");

template <class Refs>
std::vector<std::string_view> MissingOf(const Refs& refs) {
  std::vector<std::string_view> missing;
  refs.ForEach([&missing](std::string_view name, const auto* p, RefNeed need) {
    if (need == RefNeed::Required && !p) missing.push_back(name);
  });
  return missing;
}

}  // namespace

std::vector<std::string_view> StageRefs::Missing() const { return MissingOf(*this); }

std::vector<std::string_view> SceneRefs::Missing() const { return MissingOf(*this); }

bool ReportMissingRefs(const std::vector<std::string_view>& missing) {
  for (std::string_view name : missing) eng::Log::Error("missing scene reference: " + std::string(name));
  return missing.empty();
}
