#pragma once
// Small helpers shared by the panels: binding a kit button to a handler, the sounds the panels
// play (nothing when there is no sound manager) and the interstitial a panel asks for.
#include <functional>
#include <memory>
#include <utility>

#include "core/GameReports.h"
#include "core/SoundManager.h"
#include "kit/Button.h"
#include "ui/PanelInterface.h"
#include "ui/RewardFlights.h"  // a place that pays says where the reward flies from

// Makes `fn` the button's click handler; a missing button is skipped.
inline void BindButton(kit::Button* button, std::function<void()> fn) {
  if (button) button->onClick = std::move(fn);
}

inline void PlayClickSound() {
  if (SoundManager::Manager) SoundManager::Manager->ClickSound();
}

// The click, then `panel` grows in: the buttons that open another panel.
inline void ClickAndShow(PanelInterface* panel) {
  PlayClickSound();
  panel->Show(true);
}

inline void PlayUiSound(eSound s) {
  if (SoundManager::Manager) SoundManager::Manager->SoundPlay(s);
}

// Asks for an interstitial; true when it was accepted (the player is taken to be shown one).
// Without an ad service nothing is shown, which counts as refused.
inline bool ShowInterstitial(bool bForce) { return GameReports().ShowInterstitial(bForce); }

// A rewarded video for a panel: the answer goes to `answer` only while `alive` (a token the panel
// owns) lives, so an answer after the panel has gone finds nothing; with nothing to ask, the
// answer is false at once.
inline void AskRewardedVideo(const std::shared_ptr<char>& alive, std::function<void(bool)> answer) {
  std::weak_ptr<char> token = alive;
  const bool asked = GameReports().ShowRewardedVideo([token, answer](bool isOK) {
    if (!token.expired()) answer(isOK);
  });
  if (!asked) answer(false);
}
