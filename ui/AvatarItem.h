#pragma once
// One entry of the avatar panel: an avatar's picture with its two speeds, its price while it is
// not owned, and "Use" or "In use" once it is. The panel sets its state; BuyOrUseAvatar moves it one step (a purchase,
// a choice, or letting go when another avatar is chosen).
#include <array>

#include "core/UserInfo.h"
#include "engine/Object.h"

namespace kit {
class Button;
class Label;
}  // namespace kit

// Avatar ids: the index into the profile's AvatarArray, the player line's avatar objects and the
// panel's entries.
enum class eAvatar : int {
  base01 = 0,
  cannon02,
  mug03,
  teapot04,
  cup05,
  jarbase06,
  gem07,
  blackhole08,
  antiguecannon09,
  spellbook10,
  flashlightcolor11,
  crystalball12,
  Max,
};

class AvatarItem : public eng::Component {
 public:
  enum class eStatus : int { Lock = 0, UnUse = 1, Use = 2 };

  // The price of each avatar, by id. The first is free and owned from the start; after it they
  // alternate between gems and coins and grow dearer, so that a player can afford one every few
  // dozen stages early on while the last ones stay a goal well past stage 150.
  struct PriceTag {
    eMoneyType money;
    int amount;
  };
  static constexpr std::array<PriceTag, static_cast<size_t>(eAvatar::Max)> Prices = {{
      {eMoneyType::Gem, 0},
      {eMoneyType::Gem, 30},
      {eMoneyType::Cash, 10},
      {eMoneyType::Gem, 60},
      {eMoneyType::Cash, 20},
      {eMoneyType::Gem, 100},
      {eMoneyType::Cash, 35},
      {eMoneyType::Gem, 150},
      {eMoneyType::Cash, 50},
      {eMoneyType::Gem, 250},
      {eMoneyType::Cash, 80},
      {eMoneyType::Gem, 400},
  }};

  eStatus m_MyStatus = eStatus::Lock;
  eMoneyType m_eMoney = eMoneyType::Cash;
  int ID = -1;
  int Price = 0;
  kit::Label* lblPrice = nullptr;          // the price while not owned
  kit::Label* lblUse = nullptr;            // "Use" or "In use" while owned
  eng::GameObject* objNonhasItem = nullptr;  // the not-owned look (price)
  eng::GameObject* objHasItem = nullptr;     // the owned look (use / in use)
  // Within the owned look: "Use" as a button to press, "In use" as a badge with a check; the one
  // that matches the state is shown.
  eng::GameObject* objUseLook = nullptr;
  eng::GameObject* objInUseLook = nullptr;
  // What the avatar changes: its factors on the line's growth and on the drawing-in, "×1.2".
  kit::Label* lblLineSpeed = nullptr;
  kit::Label* lblAngleSpeed = nullptr;
  kit::Button* Btn = nullptr;              // the entry's button; the panel binds it

  // Shows the entry as its state says.
  void Setting();
  // Moves the entry one step: Use -> UnUse (let go), UnUse -> Use (chosen), Lock -> Use (bought,
  // when the profile holds the price). False, with nothing changed, when it cannot be bought.
  bool BuyOrUseAvatar();

 private:
  void ShowOwned(bool owned);
  void SetUseText(bool inUse);
};
