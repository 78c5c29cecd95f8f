#pragma once
// The meta-game's panels of the main scene: the avatar panel, the avatar suggestion, the album and
// the store, with every button named for scripts:
//
//   store       a card with the tabs "store.tab_item" and "store.tab_bonus"; the Item tab's rows
//               "store.buy0".."store.buy3" (each item with its count and price), the Bonus tab's
//               "store.gems" (coins for gems), "store.video" (a rewarded video, with its wait) and
//               "store.set" (the item set; the video row ready or waiting); "store.avatar" and
//               "store.close"
//   avatar      a card with the twelve avatars "avatar.item0".."avatar.item11" (picture, its two
//               speeds, then the price, or "Use" as a button / "In use" as a green badge) and
//               "avatar.close"; it opens over the store, and the store over it
//   avatarmsg   the one-time suggestion: "avatarmsg.go" (to the avatar panel) and "avatarmsg.close"
//   collection  a card with the counter, the hundred collectibles in a grid of ten by ten and
//               "collection.close"
//
// They lie over the header (they dim it, but for its coins and gems) and under the message pop-up,
// which they share with the rest of the scene (set `popup` before they first show). Whichever of
// them opens last comes on top.
#include <array>
#include <vector>

namespace eng {
class Scene;
}
namespace kit {
class Button;
class Label;
}  // namespace kit
class MineObject;
class PanelAvatar;
class PanelAvatarUseMsg;
class PanelCollection;
class Popup;
class UIStore;

namespace ringsip {

class Ui;

struct MetaPanels {
  UIStore* store = nullptr;
  kit::Button* storeTabItem = nullptr;
  kit::Button* storeTabBonus = nullptr;
  std::array<kit::Button*, 4> storeBuy{};
  kit::Button* storeGems = nullptr;
  kit::Button* storeVideo = nullptr;
  kit::Button* storeSet = nullptr;
  kit::Button* storeAvatar = nullptr;
  kit::Button* storeClose = nullptr;
  kit::Label* storeWait = nullptr;

  PanelAvatar* avatar = nullptr;
  std::array<kit::Button*, 12> avatarItems{};
  kit::Button* avatarClose = nullptr;

  PanelAvatarUseMsg* avatarMsg = nullptr;
  kit::Button* avatarMsgGo = nullptr;
  kit::Button* avatarMsgClose = nullptr;

  PanelCollection* collection = nullptr;
  kit::Label* collectionCount = nullptr;
  kit::Button* collectionClose = nullptr;

  // The pop-up the avatar panel and the store show their messages in.
  void SetPopup(Popup* popup);
};

// Builds the four panels, each on its own object, hidden until shown. `collected` is the
// collectible manager's saved list, which the album reads; `avatars` the player line's avatar
// objects, whose speeds the avatar panel shows.
MetaPanels BuildMetaPanels(Ui& ui, eng::Scene& scene, const std::vector<int>* collected,
                           const std::vector<MineObject*>& avatars);

}  // namespace ringsip
