#pragma once
// Small helpers shared by the panels: binding a kit button to a handler, and the sounds the
// panels play (nothing when there is no sound manager).
#include <functional>
#include <utility>

#include "core/SoundManager.h"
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
