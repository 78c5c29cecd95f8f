#pragma once
// Building blocks of the screens that the desktop's local services draw over the game (ad cards,
// achievement and leaderboard screens): the game's card and button looks, made once with the
// widget kit on objects that are then only switched on and off.
#include <string>
#include <string_view>

#include "core/LangManager.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Sprite.h"
#include "kit/Widget.h"

namespace localui {

// Cards are solid, as the game's own: nothing behind them shows through.
inline constexpr eng::Color kCard = eng::Color::Hex(0xFFFFFF);
inline constexpr eng::Color kShadow = eng::Color::Hex(0x000000, 0.25f);
inline constexpr eng::Color kDim = eng::Color::Hex(0x0B0920, 0.72f);
inline constexpr eng::Color kInk = eng::Color::Hex(0x1B1640);       // headings on a card
inline constexpr eng::Color kInkSoft = eng::Color::Hex(0x3A2C6E);   // body text on a card
inline constexpr eng::Color kPrimary = eng::Color::Hex(0xFFB627);
inline constexpr eng::Color kPrimaryText = eng::Color::Hex(0x3A2400);
inline constexpr eng::Color kSecondary = eng::Color::Hex(0x6C63FF);
inline constexpr eng::Color kGem = eng::Color::Hex(0x3DDCFF);
inline constexpr eng::Color kTrack = eng::Color::Hex(0xE4E0F5);
inline constexpr eng::Color kSuccess = eng::Color::Hex(0x2EB67D);
inline constexpr float kCardCorner = 24;

// A text of the string table as a label shows it ("\n" in the table is a line break).
inline std::string Text(eStringIndex id) {
  std::string s(LangManager::GetString(id));
  for (size_t at = s.find("\\n"); at != std::string::npos; at = s.find("\\n", at + 1)) s.replace(at, 2, "\n");
  return s;
}

// A text of the string table with its "{0}" replaced by `n`.
inline std::string Format(eStringIndex id, int n) {
  std::string s = Text(id);
  ReplaceNumber(s, n);
  return s;
}

// An object at an interface position (local to `parent`) with one widget of type T on `layer`.
template <class T>
T* Add(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size, int layer) {
  eng::GameObject* o = parent->scene().CreateObject(name, parent);
  o->transform.localPosition = {pos.x, pos.y, 0};
  T* w = o->template AddComponent<T>();
  w->layer = layer;
  w->size = size;
  return w;
}

inline kit::Label* AddLabel(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 box,
                            int layer, float fontSize, eng::Color color, std::string_view text,
                            kit::Label::Align align = kit::Label::Align::Center) {
  auto* l = Add<kit::Label>(parent, name, pos, box, layer);
  l->fontSize = fontSize;
  l->color = color;
  l->align = align;
  l->SetText(text);
  return l;
}

// A white card with the game's corner radius and a soft shadow.
inline kit::Sprite* AddCard(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                            int layer) {
  auto* s = Add<kit::Sprite>(parent, name, pos, size, layer);
  s->shape = kit::Sprite::Shape::RoundRect;
  s->cornerRadius = kCardCorner;
  s->color = kCard;
  s->shadowColor = kShadow;
  s->shadowOffset = {0, 10};
  return s;
}

inline kit::Sprite* AddPanel(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                             int layer, eng::Color color, float corner) {
  auto* s = Add<kit::Sprite>(parent, name, pos, size, layer);
  s->shape = kit::Sprite::Shape::RoundRect;
  s->cornerRadius = corner;
  s->color = color;
  return s;
}

// A button with its caption on a child object; `caption` receives the caption's label.
inline kit::Button* AddButton(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                              int layer, bool primary, std::string_view text, kit::Label** caption = nullptr) {
  auto* b = Add<kit::Button>(parent, name, pos, size, layer);
  b->name = name;
  b->cornerRadius = kCardCorner;
  b->color = primary ? kPrimary : kSecondary;
  kit::Label* l = AddLabel(&b->gameObject(), name + ".text", {0, 0}, {size.x - 24, size.y - 16}, layer, 32,
                           primary ? kPrimaryText : eng::Color::White(), text);
  if (caption) *caption = l;
  return b;
}

// Gives a button the primary or the secondary look.
inline void SetButtonLook(kit::Button* b, kit::Label* caption, bool primary) {
  if (b) b->color = primary ? kPrimary : kSecondary;
  if (caption) caption->color = primary ? kPrimaryText : eng::Color::White();
}

}  // namespace localui
