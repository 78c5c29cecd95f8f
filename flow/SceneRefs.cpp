/*
 * Collects the names of the required references that are null in a record and writes them to the
 * error log. Both Missing methods go through one template, which walks the record with ForEach and
 * then one level down into each referenced object that lists references of its own. ForEach also
 * runs at compile time, where its count is held against the size of the record.
 */
#include "flow/SceneRefs.h"

#include "engine/Log.h"
#include "flow/PanelGame.h"
#include "flow/StageTape.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelCommon.h"
#include "ui/PanelDaily.h"
#include "ui/PanelFail.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelPause.h"
#include "ui/PanelRating.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"
#include "ui/RandomGiftBox.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"
#include "ui/UIStore.h"

namespace {

template <class Refs>
constexpr size_t CountListed() {
  size_t n = 0;
  // Visits a record of null pointers, so the visitor may count but must not follow what it is
  // given.
  Refs{}.ForEach([&n](std::string_view, const auto*, RefNeed) { ++n; });
  return n;
}

// A field added to a record without its line in ForEach would never be checked.
static_assert(sizeof(StageRefs) == CountListed<StageRefs>() * sizeof(void*),
              "every field of StageRefs is listed in StageRefs::ForEach");
// SceneRefs::ForEach starts with that of StageRefs, so the six inherited pointers are in both the
// size and the count.
static_assert(sizeof(SceneRefs) == CountListed<SceneRefs>() * sizeof(void*),
              "every field of SceneRefs is listed in SceneRefs::ForEach");

template <class Refs>
std::vector<std::string> MissingOf(const Refs& refs) {
  std::vector<std::string> missing;
  refs.ForEach([&missing](std::string_view name, const auto* p, RefNeed need) {
    if (!p) {
      if (need == RefNeed::Required) missing.emplace_back(name);
      return;
    }
    // What the referenced object lists of its own.
    auto inner = [&missing, name](std::string_view field, const void* q, RefNeed n, int index = -1) {
      if (q || n != RefNeed::Required) return;
      std::string full = std::string(name) + "." + std::string(field);
      // An index of -1 marks a single field; element 2 of a field F in GamePanel becomes
      // "GamePanel.F[2]".
      if (index >= 0) full += "[" + std::to_string(index) + "]";
      missing.push_back(std::move(full));
    };
    // For a type that is only forward-declared this test is false and its own references go
    // unchecked, so the panel headers must stay included above.
    if constexpr (requires { p->ForEachRef(inner); }) p->ForEachRef(inner);
  });
  return missing;
}

}  // namespace

std::vector<std::string> StageRefs::Missing() const { return MissingOf(*this); }

std::vector<std::string> SceneRefs::Missing() const { return MissingOf(*this); }

bool ReportMissingRefs(const std::vector<std::string>& missing) {
  for (const std::string& name : missing) eng::Log::Error("missing scene reference: " + name);
  return missing.empty();
}
