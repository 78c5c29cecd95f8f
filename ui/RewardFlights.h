#pragma once
// Coins and gems flying to the header. A place that pays says where the credit comes from
// (From, one line before its header refresh); when the header next sees its count go up in the
// same frame, it sends icons from there to its counter, and the counter counts up as they land,
// with a small chime and its attention tween each time. A credit without a source, and every
// spending, shows at once. The counter always ends on the wallet's value: a credit that comes
// while icons are still on their way is added to what they bring; a spending takes it down at once.
//
// The icons are a pool made with the scene and switched on and off; nothing is made in flight.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace kit {
class Label;
class Sprite;
class Tweener;
}  // namespace kit

class RewardFlights : public eng::Component {
 public:
  enum Kind : int { Coins = 0, Gems = 1 };
  static constexpr int MaxIcons = 6;         // per credit; more is shared out among them
  static constexpr float FlightSeconds = 0.6f;
  static constexpr float Stagger = 0.07f;    // between the icons of one credit

  // Where a credit made in this frame comes from, in interface pixels (or the interface object's
  // position). Nothing is sent when no credit follows in the same frame.
  static void From(eng::Vec2 at);
  static void From(const eng::GameObject* at);
  static void From(const eng::Component* at);  // its object's position
  // Forgets a source not yet used (the scene is being left or rebuilt).
  static void ResetSource();

  // Scene-set: the counters' labels and attention tweens, where icons land, and the pool
  // (each icon a picture of a coin or a gem: `pictures` gives the book's handle per kind).
  std::array<kit::Label*, 2> Counters{};
  std::array<kit::Tweener*, 2> Punch{};
  std::array<eng::Vec2, 2> Targets{};
  std::array<int, 2> pictures{{-1, -1}};
  std::vector<kit::Sprite*> Icons;

  // The header's refresh: the wallet holds `wallet` of `kind` now. Returns what the counter shows.
  int Notice(Kind kind, int wallet);
  int shown(Kind kind) const { return m_shown[kind]; }
  int target(Kind kind) const { return m_target[kind]; }
  int inFlight(Kind kind) const;
  int iconsInFlight() const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  struct Flight {
    Kind kind = Coins;
    float t = 0;  // seconds since its start; below 0 while it waits its turn
    int share = 0;
    bool last = false;  // the last of its credit
    eng::Vec2 from, to;
  };
  void Launch(Kind kind, int amount, eng::Vec2 from);
  void Land(size_t i);
  void Show(Kind kind);

  std::array<int, 2> m_shown{};
  std::array<int, 2> m_target{};
  std::array<bool, 2> m_known{};
  std::vector<Flight> m_flights;  // one per icon of the pool, sized with it
};
