#include "scene/KeyFocusTable.h"

#include <string>
#include <vector>

#include "scene/MainScene.h"
#include "kit/KeyFocus.h"
#include "look/InterfaceLook.h"
#include "ui/RandomGiftBox.h"

namespace ringsip {
namespace {

// One screen: the buttons that stand for it, the one it opens with first (its main action that
// costs nothing, or the button that closes it; a later name is taken while an earlier one cannot
// be pressed), and where the keys keep to while it is the newest one up (none: every button a
// touch could press, which a panel's blocker already keeps to the panel).
struct Row {
  std::vector<std::string> names;
  eng::GameObject* (*scope)(const MainScene&) = nullptr;
};

const std::vector<Row>& Screens() {
  static const std::vector<Row> table = {
      {{"title.play"}},
      {{"result.next", "result.home"}},  // next comes in once the score has counted up
      {{"fail.home"}},
      {{"pause.continue"}},
      {{"popup.close"}},
      {{"option.close"}},
      {{"exit.cancel"}},
      {{"store.close"}},
      {{"avatar.close"}},
      {{"avatarmsg.go", "avatarmsg.close"}},
      {{"collection.close"}},
      {{"daily.close"}},
      // Play's own buttons stay touchable beside the gift box's window: the keys keep to it.
      {{"gift.video", "gift.close"}, [](const MainScene& m) { return m.giftBox ? m.giftBox->NoticeWnd : nullptr; }},
      {{"jackpot.return"}},
      {{"rating.later", "rating.ok"}},
      {{"ad.close"}},
      {{"gs.close"}},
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
  for (const Row& row : Screens()) f->AddScreen(row.names, row.scope ? row.scope(m) : nullptr);
  m.keyFocus = f;
  if (m.playKeys) m.playKeys->keys = f;
}

}  // namespace ringsip
