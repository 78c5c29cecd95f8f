#include "app/KeyFocusTable.h"

#include <string>
#include <vector>

#include "app/MainScene.h"
#include "kit/KeyFocus.h"
#include "look/InterfaceLook.h"

namespace ringsip {
namespace {

// Each screen and the buttons that stand for it, the one it opens with first: its main action
// that costs nothing, or the button that closes it. A later name is taken while an earlier one
// cannot be pressed (the result's next comes in once the score has counted up).
const std::vector<std::vector<std::string>>& Screens() {
  static const std::vector<std::vector<std::string>> table = {
      {"title.play"},
      {"result.next", "result.home"},
      {"fail.home"},
      {"pause.continue"},
      {"popup.close"},
      {"option.close"},
      {"exit.cancel"},
      {"store.close"},
      {"avatar.close"},
      {"avatarmsg.go", "avatarmsg.close"},
      {"collection.close"},
      {"daily.close"},
      {"gift.video", "gift.close"},
      {"jackpot.return"},
      {"rating.later", "rating.ok"},
      {"ad.close"},
      {"gs.close"},
  };
  return table;
}

// Over the ad cards and the game service's screens as well.
constexpr int kFocusLayer = 990;

}  // namespace

void AddKeyFocus(eng::Scene& scene, MainScene& m) {
  kit::KeyFocus* f = scene.CreateObject("KeyFocus")->AddComponent<kit::KeyFocus>();
  f->layer = kFocusLayer;
  f->playArea = m.holdArea;
  for (const auto& names : Screens()) f->AddScreen(names);
  m.keyFocus = f;
  if (m.playKeys) m.playKeys->keys = f;
}

}  // namespace ringsip
