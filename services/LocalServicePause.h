#pragma once
// Game time stands still while a screen of the desktop's local services covers the game (an ad
// card, the achievements or the leaderboard screen), as it does on a phone while the platform's
// own screen is in front. Several screens may hold the pause at once; the time scale the game had
// before the first one comes back when the last one lets go, whatever order they close in.
#include <algorithm>
#include <vector>

#include "engine/Time.h"

class LocalServicePause {
 public:
  // `owner` holds the pause until it releases it; holding twice counts once.
  static void Hold(const void* owner) {
    std::vector<const void*>& h = Holders();
    if (std::find(h.begin(), h.end(), owner) != h.end()) return;
    if (h.empty()) SavedScale() = eng::Time::timeScale;
    h.push_back(owner);
    eng::Time::timeScale = 0;
  }
  static void Release(const void* owner) {
    std::vector<const void*>& h = Holders();
    auto it = std::find(h.begin(), h.end(), owner);
    if (it == h.end()) return;
    h.erase(it);
    if (h.empty()) eng::Time::timeScale = SavedScale();
  }
  static bool Held() { return !Holders().empty(); }

 private:
  static std::vector<const void*>& Holders() {
    static std::vector<const void*> h;
    return h;
  }
  static float& SavedScale() {
    static float s = 1;
    return s;
  }
};
