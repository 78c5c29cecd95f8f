#include "scene/MetaPanels.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "scene/SceneUi.h"
#include "art/Pictures.h"
#include "kit/Toggle.h"
#include "look/InterfaceLook.h"
#include "stage/MineObject.h"
#include "ui/AvatarItem.h"
#include "ui/CollectItem.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/Popup.h"
#include "ui/UIStore.h"

namespace ringsip {

namespace {

// Over the header (which they dim; its wallet stays bright above), under the options, exit and
// pop-up.
constexpr int kMetaLayer = layer::kMeta;
// Every card leaves the header strip and the banner clear.
constexpr float kCardTop = 128;
constexpr float kCardBottom = kBannerTop - 16;
constexpr float kCardHeight = kCardBottom - kCardTop;
constexpr Vec2 kCardCentre{360, (kCardTop + kCardBottom) * 0.5f};

std::string Num(int n) { return fmt::format("{}", n); }

std::string_view MoneyPicture(eMoneyType m) { return m == eMoneyType::Gem ? "gem" : "coin"; }

// ---------------- shared pieces ----------------

// A modal card in the meta layer; its object carries the grow tween.
GameObject* MetaCard(Ui& ui, GameObject* root, float width, float height = kCardHeight) {
  GameObject* card = ModalCard(ui, root, {width, height}, kCardCentre);
  // A card this large shows only the rim of its shadow: two steps of it, not four, draw the same
  // soft edge for half the filling.
  card->GetComponent<CardLook>()->shadowSteps = 2;
  return card;
}

// A white pill with the coin or gem and an amount.
kit::Label* PricePill(Ui& ui, const std::string& name, GameObject* parent, Vec2 pos, eMoneyType money, int amount,
                      Vec2 size) {
  kit::Sprite* pill = ui.Pill(name, parent, pos, size, Color::Hex(0xFFFFFF, 0.95f));
  pill->outline = Color::Hex(0x2A2350, 0.12f);
  pill->outlineWidth = 2;
  GameObject* o = &pill->gameObject();
  ui.Picture("Money", o, {-size.x * 0.5f + size.y * 0.5f + 2, 0}, size.y * 0.72f, MoneyPicture(money));
  kit::Label* n = ui.Number("Amount", o, {size.y * 0.3f, 1}, size.y * 0.56f, ui::kInk, Num(amount));
  n->size = {size.x - size.y - 8, 0};
  return n;
}

kit::Button* CloseButton(Ui& ui, std::string_view id, GameObject* card, float y) {
  kit::Button* b = ui.Button("Close", id, card, {0, y}, {240, 80}, ui::kPrimary);
  ui.Text("Label", &b->gameObject(), {0, 0}, eStringIndex::Close, 30, ui::kPrimaryText, 200);
  return b;
}

// ---------------- store ----------------

kit::Toggle* Tab(Ui& ui, const std::string& name, std::string_view id, GameObject* card, Vec2 pos, eStringIndex text,
                 bool first) {
  GameObject* o = ui.Node(name, card, pos);
  auto* t = o->AddComponent<kit::Toggle>();
  t->layer = ui.layer;
  t->name = std::string(id);
  t->size = {250, 72};
  t->cornerRadius = 36;
  t->group = 1;
  t->startsActive = first;
  t->onColor = ui::kSecondary;
  t->offColor = ui::kGhost;
  t->knobColor = Color::Clear();
  t->pressedScale = 0.97f;
  ui.Text("Label", o, {0, 0}, text, 30, ui::kInk, 220);
  return t;
}

// A button that lies flat on its card: no shadow under it (many of them in a grid would each draw
// a few large soft boxes every frame).
void Flat(kit::Button* b) {
  if (auto* shadow = b->gameObject().GetComponent<CardLook>()) shadow->visible = false;
}

// A row of the store: a wide button with a picture on the left.
kit::Button* Row(Ui& ui, const std::string& name, std::string_view id, GameObject* page, float y) {
  kit::Button* b = ui.Button(name, id, page, {0, y}, {560, 116}, ui::kGhost);
  Flat(b);
  b->cornerRadius = 28;
  b->pressedScale = 0.97f;
  return b;
}

void BuildStore(Ui& ui, eng::Scene& scene, MetaPanels& m) {
  GameObject* root = scene.CreateObject("UIStore");
  m.store = root->AddComponent<UIStore>();
  constexpr float kStoreHeight = 920;
  GameObject* card = MetaCard(ui, root, 640, kStoreHeight);
  const float top = -kStoreHeight * 0.5f;
  // The bag and the word, centred together in every language.
  kit::Sprite* bag = ui.Picture("Icon", card, {-150, top + 64}, 60, "ui_store", ui::kSecondary);
  kit::Label* heading = ui.Text("Heading", card, {30, top + 64}, eStringIndex::Store, ui::kHeadingSize, ui::kInk, 300);
  auto* together = card->AddComponent<IconBeforeText>();
  together->icon = bag;
  together->text = heading;

  kit::Toggle* items = Tab(ui, "TabItem", "store.tab_item", card, {-134, top + 160}, eStringIndex::StoreItems, true);
  kit::Toggle* bonus = Tab(ui, "TabBonus", "store.tab_bonus", card, {134, top + 160}, eStringIndex::StoreBonus, false);
  m.storeTabItem = items;
  m.storeTabBonus = bonus;
  m.store->ToggleGroup = {items, bonus};

  // The Item tab: each item with the count it comes in and its price.
  GameObject* itemPage = ui.Node("ItemPage", card, {0, 0});
  constexpr eStringIndex kItemNames[4] = {eStringIndex::ItemSpeedUp, eStringIndex::ItemPowerUp,
                                          eStringIndex::ItemStopTime, eStringIndex::ItemBomb};
  for (size_t i = 0; i < UIStore::ItemOffers.size(); ++i) {
    const UIStore::ItemOffer& offer = UIStore::ItemOffers[i];
    const float y = top + 288 + 136.0f * static_cast<float>(i);
    kit::Button* b = Row(ui, "Buy" + Num(static_cast<int>(i)), "store.buy" + Num(static_cast<int>(i)), itemPage, y);
    GameObject* o = &b->gameObject();
    ui.Picture("Icon", o, {-218, 0}, 76, ItemPictureName(offer.item));
    ui.Text("Name", o, {-56, -16}, kItemNames[i], 28, ui::kInk, 220)->align = kit::Label::Align::Left;
    kit::Label* count = ui.Number("Count", o, {-56, 24}, 24, ui::kInkSoft, "\xC3\x97" + Num(offer.count));
    count->size = {220, 0};
    count->align = kit::Label::Align::Left;
    PricePill(ui, "Price", o, {180, 0}, offer.money, offer.price, {140, 56});
    m.storeBuy[i] = b;
    m.store->BtnItem[i] = b;
  }

  // The Bonus tab: coins for gems, the video with its wait, the item set.
  GameObject* bonusPage = ui.Node("BonusPage", card, {0, 0});
  m.storeGems = Row(ui, "Exchange", "store.gems", bonusPage, top + 288);
  {
    GameObject* o = &m.storeGems->gameObject();
    ui.Picture("Gem", o, {-218, 0}, 76, "gem");
    kit::Label* gems = ui.Number("Gems", o, {-56, 0}, 30, ui::kInk);
    gems->size = {220, 0};
    gems->align = kit::Label::Align::Left;
    m.store->BonusLabels[0] = gems;
    kit::Label* price = PricePill(ui, "Price", o, {180, 0}, eMoneyType::Cash, UIStore::ExchangeCoins, {140, 56});
    m.store->BonusFrom[0] = price->gameObject().parent();
  }
  m.storeVideo = Row(ui, "Video", "store.video", bonusPage, top + 424);
  {
    // Two looks: ready, a bright row with a "Watch" button beside the wait that a video starts;
    // waiting, a grey row whose button is greyed and whose wait counts down beside an hourglass.
    GameObject* o = &m.storeVideo->gameObject();
    m.storeVideo->color = Color::Clear();
    GameObject* ready = ui.Node("Ready", o, {0, 0});
    kit::Sprite* readyBack = ui.Pill("Back", ready, {0, 0}, {560, 116}, Color::Hex(0x3DDCFF, 0.3f));
    readyBack->cornerRadius = 28;
    readyBack->outline = ui::kGem;
    readyBack->outlineWidth = 3;
    GameObject* waiting = ui.Node("Waiting", o, {0, 0});
    kit::Sprite* waitBack = ui.Pill("Back", waiting, {0, 0}, {560, 116}, Color::Hex(0xE4E2EC));
    waitBack->cornerRadius = 28;
    ui.Picture("Gem", ready, {-218, 0}, 76, "gem");
    ui.Picture("Gem", waiting, {-218, 0}, 76, "gem", Color(1, 1, 1, 0.35f));
    kit::Label* gems = ui.Number("Gems", o, {-50, 0}, 30, ui::kInk);
    gems->size = {232, 0};
    gems->align = kit::Label::Align::Left;
    m.store->BonusLabels[1] = gems;
    // The button: orange to press while ready, grey while the wait runs.
    kit::Sprite* watch = ui.Pill("Watch", ready, {170, -18}, {176, 56}, ui::kPrimary);
    watch->shadowColor = Color::Hex(0x0B0820, 0.25f);
    watch->shadowOffset = {0, 4};
    m.store->BonusFrom[1] = &watch->gameObject();
    ui.Picture("Icon", &watch->gameObject(), {-66, 0}, 30, "ui_play", ui::kPrimaryText);
    ui.Text("Label", &watch->gameObject(), {20, 0}, eStringIndex::View, 26, ui::kPrimaryText, 112);
    kit::Sprite* off = ui.Pill("Watch", waiting, {170, -18}, {176, 56}, Color::Hex(0xCFCBE3));
    ui.Picture("Icon", &off->gameObject(), {-66, 0}, 30, "ui_play", Color::Hex(0xFFFFFF, 0.8f));
    ui.Text("Label", &off->gameObject(), {20, 0}, eStringIndex::View, 26, Color::Hex(0xFFFFFF, 0.9f), 112);
    // The wait: "10:00" that a video starts while ready, the time left while waiting.
    ui.Picture("Clock", ready, {100, 30}, 24, "ui_hourglass", ui::kInkSoft);
    ui.Picture("Clock", waiting, {100, 30}, 24, "ui_hourglass", ui::kSecondary);
    m.storeWait = ui.Number("Time", o, {172, 31}, 24, ui::kInk, "10:00");
    m.store->lblTimeLimit = m.storeWait;
    waiting->SetActive(false);
    m.store->VideoReady = ready;
    m.store->VideoWaiting = waiting;
  }
  m.storeSet = Row(ui, "ItemSet", "store.set", bonusPage, top + 560);
  {
    GameObject* o = &m.storeSet->gameObject();
    for (int i = 0; i < 4; ++i)
      ui.Picture("Icon" + Num(i), o, {-236.0f + 26.0f * static_cast<float>(i % 2), -18.0f + 36.0f * (i / 2)}, 44,
                 ItemPictureName(i));
    ui.Text("Name", o, {-56, -16}, eStringIndex::ItemSet, 28, ui::kInk, 220)->align = kit::Label::Align::Left;
    kit::Label* counts = ui.Number("Counts", o, {-56, 24}, 22, ui::kInkSoft,
                                   fmt::format("\xC3\x97{} \xC3\x97{} \xC3\x97{} \xC3\x97{}", UIStore::ItemSetCounts[0],
                                               UIStore::ItemSetCounts[1], UIStore::ItemSetCounts[2],
                                               UIStore::ItemSetCounts[3]));
    counts->size = {220, 0};
    counts->align = kit::Label::Align::Left;
    PricePill(ui, "Price", o, {180, 0}, eMoneyType::Gem, UIStore::ItemSetGems, {140, 56});
  }
  m.store->BtnBonus = {m.storeGems, m.storeVideo, m.storeSet};
  m.store->TabPages = {itemPage, bonusPage};
  bonusPage->SetActive(false);

  // The avatars, and the way out.
  const float bottom = kStoreHeight * 0.5f;
  m.storeAvatar = ui.Button("Avatar", "store.avatar", card, {-140, bottom - 84}, {240, 80}, ui::kSecondary);
  ui.Picture("Icon", &m.storeAvatar->gameObject(), {-84, 0}, 48, "avatar03");
  ui.Text("Label", &m.storeAvatar->gameObject(), {26, 0}, eStringIndex::Avatar, 28, Color::White(), 150);
  m.storeClose = ui.Button("Close", "store.close", card, {140, bottom - 84}, {240, 80}, ui::kPrimary);
  ui.Text("Label", &m.storeClose->gameObject(), {0, 0}, eStringIndex::Close, 30, ui::kPrimaryText, 200);
  m.store->BtnAvatar = m.storeAvatar;
  m.store->BtnClose = m.storeClose;
}

// ---------------- avatars ----------------

// "×1.2": an avatar's factor on one of the line's speeds.
std::string Factor(float f) { return fmt::format("\xC3\x97{:.1f}", f); }

// A speed of an avatar: its picture and its factor.
kit::Label* SpeedMark(Ui& ui, GameObject* parent, Vec2 at, std::string_view picture, float factor) {
  ui.Picture("Icon", parent, {at.x - 26, at.y}, 22, picture, ui::kSecondary);
  kit::Label* l = ui.Number("Factor", parent, {at.x + 12, at.y + 1}, 20, ui::kInk, Factor(factor));
  l->size = {52, 0};
  return l;
}

void BuildAvatar(Ui& ui, eng::Scene& scene, MetaPanels& m, const std::vector<MineObject*>& avatars) {
  GameObject* root = scene.CreateObject("PanelAvatar");
  m.avatar = root->AddComponent<PanelAvatar>();
  GameObject* card = MetaCard(ui, root, 660);
  const float top = -kCardHeight * 0.5f;
  ui.Text("Heading", card, {0, top + 52}, eStringIndex::Avatar, ui::kHeadingSize, ui::kInk, 480);
  // The key to the two marks on every entry.
  GameObject* key = ui.Node("Key", card, {0, top + 102});
  ui.Picture("LineIcon", key, {-250, 0}, 26, "ui_line_speed", ui::kSecondary);
  ui.Text("Line", key, {-120, 0}, eStringIndex::AvatarLineSpeed, ui::kCaptionSize, ui::kInkSoft, 220)->align =
      kit::Label::Align::Left;
  ui.Picture("DrawInIcon", key, {40, 0}, 26, "ui_drawin_speed", ui::kSecondary);
  ui.Text("DrawIn", key, {170, 0}, eStringIndex::AvatarDrawInSpeed, ui::kCaptionSize, ui::kInkSoft, 220)->align =
      kit::Label::Align::Left;
  constexpr float kW = 196, kH = 194;
  for (int i = 0; i < UserInfo::AvatarMax; ++i) {
    const size_t k = static_cast<size_t>(i);
    const Vec2 at{(static_cast<float>(i % 3) - 1) * (kW + 12), top + 132 + kH * 0.5f + static_cast<float>(i / 3) * (kH + 8)};
    kit::Button* b = ui.Button("Entry" + Num(i), "avatar.item" + Num(i), card, at, {kW, kH}, ui::kGhost);
    Flat(b);
    b->cornerRadius = 28;
    b->pressedScale = 0.96f;
    GameObject* o = &b->gameObject();
    ui.Picture("Avatar", o, {0, -42}, 92, AvatarPictureName(i), Color::Hex(0xC58CFF));
    auto* item = o->AddComponent<AvatarItem>();
    item->ID = i;
    item->m_eMoney = AvatarItem::Prices[k].money;
    item->Price = AvatarItem::Prices[k].amount;
    item->Btn = b;
    // What it changes: the line's growth and the drawing-in.
    const MineObject* speeds = k < avatars.size() ? avatars[k] : nullptr;
    GameObject* marks = ui.Node("Speeds", o, {0, 20});
    item->lblLineSpeed = SpeedMark(ui, marks, {-46, 0}, "ui_line_speed", speeds ? speeds->LineSpeed : 1);
    item->lblAngleSpeed = SpeedMark(ui, marks, {46, 0}, "ui_drawin_speed", speeds ? speeds->AngleSpeed : 1);
    // Not owned: the price. Owned: "Use", or "In use" for the one chosen.
    GameObject* buy = ui.Node("NotOwned", o, {0, 64});
    item->lblPrice = PricePill(ui, "Price", buy, {0, 0}, item->m_eMoney, item->Price, {148, 52});
    // A small lock in the tile's top right corner while the avatar is not owned.
    ui.Picture("Lock", buy, {kW * 0.5f - 30, -64 - kH * 0.5f + 30}, 34, "lock");
    item->objNonhasItem = buy;
    GameObject* owned = ui.Node("Owned", o, {0, 64});
    // "Use": a button to press.
    kit::Sprite* use = ui.Pill("Use", owned, {0, 0}, {160, 52}, ui::kSecondary);
    use->shadowColor = Color::Hex(0x0B0820, 0.3f);
    use->shadowOffset = {0, 4};
    item->objUseLook = &use->gameObject();
    // "In use": a green badge, a check in the corner and a green rim round the tile.
    GameObject* inUse = ui.Node("InUse", owned, {0, 0});
    kit::Sprite* rim = ui.Pill("Rim", inUse, {0, -64}, {kW - 4, kH - 4}, Color::Clear());
    rim->cornerRadius = 26;
    rim->outline = Color::Hex(0x2EC27E);
    rim->outlineWidth = 4;
    ui.Pill("Badge", inUse, {0, 0}, {160, 52}, Color::Hex(0x2EC27E));
    ui.Picture("Check", inUse, {kW * 0.5f - 30, -64 - kH * 0.5f + 30}, 36, "ui_check", Color::Hex(0x2EC27E));
    item->objInUseLook = inUse;
    item->lblUse = ui.Number("UseText", owned, {0, 1}, 24, Color::White());
    item->lblUse->size = {144, 0};
    item->objHasItem = owned;
    item->objHasItem->SetActive(false);
    m.avatar->AvatarList.push_back(item);
    m.avatarItems[k] = b;
  }
  m.avatarClose = CloseButton(ui, "avatar.close", card, kCardHeight * 0.5f - 64);
  m.avatar->BtnClose = m.avatarClose;
}

void BuildSuggestion(Ui& ui, eng::Scene& scene, MetaPanels& m) {
  GameObject* root = scene.CreateObject("PanelAvatarUseMsg");
  m.avatarMsg = root->AddComponent<PanelAvatarUseMsg>();
  GameObject* card = ModalCard(ui, root, {560, 520}, {360, 660});
  ui.Picture("Avatar", card, {-70, -160}, 120, "avatar06", Color::Hex(0x3DDCFF));
  ui.Picture("Avatar2", card, {70, -160}, 120, "avatar11", Color::Hex(0xFFB627));
  kit::Label* msg = ui.Text("Message", card, {0, -10}, eStringIndex::MsgTryAvatar, 30, ui::kInk);
  msg->size = {480, 110};
  m.avatarMsgGo = ui.Button("Go", "avatarmsg.go", card, {0, 118}, {360, 88}, ui::kPrimary);
  ui.Text("Label", &m.avatarMsgGo->gameObject(), {0, 0}, eStringIndex::Avatar, ui::kButtonSize, ui::kPrimaryText, 300);
  m.avatarMsgClose = ui.Button("Close", "avatarmsg.close", card, {0, 214}, {240, 72}, ui::kGhost);
  ui.Text("Label", &m.avatarMsgClose->gameObject(), {0, 0}, eStringIndex::Close, 28, ui::kInk, 200);
  m.avatarMsg->BtnGo = m.avatarMsgGo;
  m.avatarMsg->BtnClose = m.avatarMsgClose;
  m.avatarMsg->AvatarPanel = m.avatar;
}

// ---------------- album ----------------

void BuildCollection(Ui& ui, eng::Scene& scene, MetaPanels& m, const std::vector<int>* collected) {
  GameObject* root = scene.CreateObject("PanelCollection");
  m.collection = root->AddComponent<PanelCollection>();
  constexpr float kAlbumHeight = 904;
  GameObject* card = MetaCard(ui, root, 680, kAlbumHeight);
  const float top = -kAlbumHeight * 0.5f;
  // The album and the word centred together left of the count.
  kit::Sprite* album = ui.Picture("Icon", card, {-200, top + 60}, 60, "ui_album", ui::kSecondary);
  kit::Label* heading = ui.Text("Heading", card, {-10, top + 60}, eStringIndex::Collection, ui::kHeadingSize, ui::kInk, 220);
  auto* together = card->AddComponent<IconBeforeText>();
  together->icon = album;
  together->text = heading;
  together->centreX = -14;
  kit::Sprite* count = ui.Pill("Counter", card, {220, top + 60}, {150, 56}, ui::kSecondary);
  m.collectionCount = ui.Number("Count", &count->gameObject(), {0, 1}, 30, Color::White(), "0/100");
  m.collectionCount->size = {136, 0};
  m.collection->lblCount = m.collectionCount;
  // Ten by ten; a locked place shows the grey silhouette.
  constexpr float kCell = 64;
  kit::Sprite* tray = ui.Pill("Tray", card, {0, top + 120 + 5 * kCell + 8}, {10 * kCell + 16, 10 * kCell + 16},
                              Color::Hex(0x6C63FF, 0.08f));
  tray->cornerRadius = 24;
  for (int i = 0; i < 100; ++i) {
    const Vec2 at{(static_cast<float>(i % 10) - 4.5f) * kCell, top + 128 + kCell * 0.5f + static_cast<float>(i / 10) * kCell};
    kit::Sprite* sp = ui.Picture("Entry" + Num(i + 1), card, at, kCell - 6, "collect_locked");
    m.collection->CollectList.push_back(sp->gameObject().AddComponent<CollectItem>());
  }
  m.collection->SaveResList = collected;
  m.collectionClose = CloseButton(ui, "collection.close", card, kAlbumHeight * 0.5f - 64);
  m.collection->BtnClose = m.collectionClose;
}

}  // namespace

void MetaPanels::SetPopup(Popup* popup) {
  if (store) store->popup = popup;
  if (avatar) avatar->popup = popup;
  // Short of gems, the message offers the store.
  if (popup) popup->Store = store;
}

MetaPanels BuildMetaPanels(Ui& ui, eng::Scene& scene, const std::vector<int>* collected,
                           const std::vector<MineObject*>& avatars) {
  MetaPanels m;
  ui.layer = kMetaLayer;
  // Back to front: the avatar panel opens over the store, the suggestion over everything else.
  BuildStore(ui, scene, m);
  BuildCollection(ui, scene, m, collected);
  BuildAvatar(ui, scene, m, avatars);
  BuildSuggestion(ui, scene, m);
  m.store->AvatarPanel = m.avatar;
  // Whichever of them opens last is on top: the avatars over the store, or the store over the
  // avatars when the "not enough gems" message sends the player there.
  std::vector<OpenOnTop*> stack;
  for (GameObject* o : {&m.store->gameObject(), &m.collection->gameObject(), &m.avatar->gameObject(),
                        &m.avatarMsg->gameObject()})
    stack.push_back(o->AddComponent<OpenOnTop>());
  // As many levels as there are panels, all below the wallet that stays bright over them.
  static_assert(kMetaLayer + 4 <= layer::kWallet);
  for (OpenOnTop* t : stack) {
    t->peers = stack;
    t->levels = static_cast<int>(stack.size());
  }
  for (GameObject* o : {&m.store->gameObject(), &m.collection->gameObject(), &m.avatar->gameObject(),
                        &m.avatarMsg->gameObject()})
    o->SetActive(false);
  return m;
}

}  // namespace ringsip
