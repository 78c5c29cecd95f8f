#pragma once
// Small helpers shared by the panels: binding a kit button to a handler, the sounds the panels
// play (nothing when there is no sound manager) and the interstitial that pays a gem ticket.
#include <functional>
#include <utility>

#include "core/SoundManager.h"
#include "services/AdsMgr.h"
#include "kit/Button.h"

// Makes `fn` the button's click handler; a missing button is skipped.
inline void BindButton(kit::Button* button, std::function<void()> fn) {
  if (button) button->onClick = std::move(fn);
}

inline void PlayClickSound() {
  if (SoundManager::Manager) SoundManager::Manager->ClickSound();
}

inline void PlayUiSound(eSound s) {
  if (SoundManager::Manager) SoundManager::Manager->SoundPlay(s);
}

// Asks the ad manager for an interstitial; true when it accepted (the player is taken to be shown
// one). Without an ad manager nothing is shown, which counts as refused.
inline bool ShowInterstitial(bool bForce) { return AdsMgr::Manager && AdsMgr::Manager->ShowVideo(bForce); }
