#pragma once
// The makers of the main scene's interface pieces, shared by the builders of its panels: the
// interface layers, the screen's fixed places, the Ui helper that makes texts, numbers, pictures,
// pills, cards, buttons and gem prices on the current layer, and the modal card of a panel.
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "core/GlobalTextScript.h"
#include "core/LangManager.h"
#include "engine/Object.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Sprite.h"
#include "kit/Widget.h"
#include "look/InterfaceLook.h"
#include "services/AdsMgr.h"
#include "services/LocalAdService.h"
#include "ui/GrowShrinkTween.h"

namespace ringsip {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

// Interface layers, back to front. Within a layer, what is made later draws (and catches taps)
// on top, so each panel is one layer built back to front.
namespace layer {
inline constexpr int kHold = 0;   // the invisible hold area
inline constexpr int kHud = 10;
inline constexpr int kTitle = 20;
inline constexpr int kPanel = 100;   // fail, result and pause
inline constexpr int kHeader = 150;  // over the play and those panels
inline constexpr int kMeta = 160;    // the store, the avatars, the album, the rating: they dim the header
inline constexpr int kWallet = 170;  // the header's coins and gems, kept bright over those
inline constexpr int kDialog = 180;  // options and exit, over the header
inline constexpr int kPopup = 200;
}  // namespace layer

inline constexpr Vec2 kScreenCentre{360, 640};
// The ad banner takes the bottom 80 pixels of the screen (anchored bottom centre): everything that
// is tapped or read stays above it.
inline constexpr float kBannerTop = 1200;

// Small makers of interface pieces; every piece goes on the current layer.
class Ui {
 public:
  explicit Ui(eng::Scene& scene) : s_(scene) {}
  int layer = 0;

  GameObject* Node(const std::string& name, GameObject* parent, Vec2 pos) {
    GameObject* o = s_.CreateObject(name, parent);
    o->transform.localPosition = {pos.x, pos.y, 0};
    return o;
  }

  // A text of the string table, refilled when the language changes.
  kit::Label* Text(const std::string& name, GameObject* parent, Vec2 pos, eStringIndex id, float size, Color color,
                   float width = 0) {
    GameObject* o = Node(name, parent, pos);
    kit::Label* l = Label(o, size, color, width);
    o->AddComponent<GlobalTextScript>()->TextID = static_cast<int>(id);
    return l;
  }

  // A number that the game writes.
  kit::Label* Number(const std::string& name, GameObject* parent, Vec2 pos, float size, Color color,
                     std::string_view initial = {}) {
    kit::Label* l = Label(Node(name, parent, pos), size, color, 0);
    l->SetText(initial);
    return l;
  }

  kit::Sprite* Picture(const std::string& name, GameObject* parent, Vec2 pos, float size, std::string_view picture,
                       Color tint = Color::White()) {
    auto* sp = Node(name, parent, pos)->AddComponent<kit::Sprite>();
    sp->layer = layer;
    sp->size = {size, size};
    sp->SetPictureName(picture);
    sp->color = {tint.r, tint.g, tint.b, 1};
    sp->alpha = tint.a;
    return sp;
  }

  kit::Sprite* Pill(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size, Color fill) {
    auto* sp = Node(name, parent, pos)->AddComponent<kit::Sprite>();
    sp->layer = layer;
    sp->size = size;
    sp->cornerRadius = size.y * 0.5f;
    sp->color = fill;
    return sp;
  }

  CardLook* Card(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size, float radius = ui::kCardRadius) {
    auto* c = Node(name, parent, pos)->AddComponent<CardLook>();
    c->layer = layer;
    c->size = size;
    c->radius = radius;
    return c;
  }

  // A button with a soft shadow under it; `id` is the name scripts tap it by.
  kit::Button* Button(const std::string& name, std::string_view id, GameObject* parent, Vec2 pos, Vec2 size,
                      Color fill, bool round = false) {
    GameObject* o = Node(name, parent, pos);
    auto* shadow = o->AddComponent<CardLook>();
    shadow->layer = layer;
    shadow->size = size;
    shadow->radius = size.y * 0.5f;
    shadow->color = Color::Clear();
    shadow->shadow = Color::Hex(0x0B0820, 0.35f);
    shadow->shadowOffset = {0, 6};
    shadow->shadowSpread = 8;
    shadow->shadowSteps = 3;
    auto* b = o->AddComponent<kit::Button>();
    b->layer = layer;
    b->name = std::string(id);
    b->size = size;
    b->color = fill;
    b->shape = round ? kit::Button::Shape::Circle : kit::Button::Shape::Rect;
    b->cornerRadius = size.y * 0.5f;
    return b;
  }

  // A white pill with a gem and a price: the gem ticket of a button.
  GameObject* GemPrice(const std::string& name, GameObject* parent, Vec2 pos, int price, Vec2 size = {92, 48}) {
    kit::Sprite* pill = Pill(name, parent, pos, size, Color::Hex(0xFFFFFF, 0.92f));
    pill->shadowColor = Color::Hex(0x0B0820, 0.18f);
    pill->shadowOffset = {0, 3};
    GameObject* o = &pill->gameObject();
    Picture("Gem", o, {-size.x * 0.5f + size.y * 0.5f + 2, 0}, size.y * 0.72f, "gem");
    char buf[8];
    const auto r = fmt::format_to_n(buf, sizeof buf, "{}", price);
    Number("Price", o, {size.y * 0.36f, 0}, size.y * 0.6f, ui::kInk, std::string_view(buf, r.size));
    return o;
  }

 private:
  kit::Label* Label(GameObject* o, float size, Color color, float width) {
    auto* l = o->AddComponent<kit::Label>();
    l->layer = layer;
    l->fontSize = size;
    l->color = color;
    l->size = {width, 0};
    return l;
  }
  eng::Scene& s_;
};

// The desktop's ad banner while it is in sight (it is drawn over every panel), else null.
inline const eng::GameObject* BannerInSight() {
  const auto* ads = AdsMgr::Manager ? dynamic_cast<const LocalAdService*>(AdsMgr::Manager->adService) : nullptr;
  return ads && ads->bannerVisible() ? ads->bannerObject() : nullptr;
}

// A dim over everything behind a modal panel, the ad banner included.
inline void ModalDim(Ui& ui, GameObject* root) {
  auto* dim = root->AddComponent<kit::Blocker>();
  dim->layer = ui.layer;
  dim->color = ui::kDim;
  auto* shade = root->AddComponent<BannerShade>();
  shade->layer = LocalAdService::BannerLayer + 1;
  shade->banner = &BannerInSight;
  shade->bannerSize = {LocalAdService::BannerWidth, LocalAdService::BannerHeight};
}

// A modal panel: a dim over everything behind it and a card that grows in and shrinks out.
inline GameObject* ModalCard(Ui& ui, GameObject* root, Vec2 size, Vec2 centre = kScreenCentre) {
  ModalDim(ui, root);
  CardLook* card = ui.Card("Card", root, centre, size);
  card->gameObject().AddComponent<GrowShrinkTween>();
  return &card->gameObject();
}

}  // namespace ringsip
