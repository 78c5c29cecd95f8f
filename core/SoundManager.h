#pragma once
// The single global player of the sound effects. Every effect is a pre-made audio source in
// SoundList; an eSound value is its index and index 0 is the button click. One-shot effects obey
// the sound option. The looping drawing-in sound (entry 11) fades in and out through
// VantrelStart / VantrelStop and does not consult the option.
#include <vector>

#include "engine/Object.h"

namespace eng {
class AudioSource;
}

enum class eSound : int {
  cash_buy = 1,
  failed = 2,
  item_buy = 3,
  jackpot = 4,
  levelclear = 5,
  lineclear = 6,
  use_bomb = 7,
  use_item_1 = 8,
  use_item_2 = 9,
  use_item_3 = 10,
  vantrel = 11,
  gem_get = 12,
  // The feel of play: a soft tick when a press is answered, a dull knock on a failing contact,
  // a small chime each time a flying reward reaches the header's counter.
  press = 13,
  contact = 14,
  count = 15,
};

class SoundManager : public eng::Component {
 public:
  static inline SoundManager* Manager = nullptr;
  static constexpr int SoundCount = 16;  // click + twelve effects + three of the feel

  ~SoundManager() override;

  std::vector<eng::AudioSource*> SoundList;  // 0 click, 1..15 by eSound (scene-set)
  float DefFadeVol = 2;                      // volume units per second
  float m_WaveSoundInitVol = 1;
  bool m_bWaveSoundPlayFadeIn = false;
  bool m_bWaveSoundPlayFadeOut = false;
  eng::AudioSource* m_WaveSound = nullptr;

  // Finds the manager in the loaded scene or creates an object "SoundManager" for it; then
  // Startup().
  static void Init();
  void Startup();
  void ClickSound();
  void SoundPlay(int _index);
  void SoundPlay(eSound s) { SoundPlay(static_cast<int>(s)); }
  void SoundStop(int _index);
  void SoundStop(eSound s) { SoundStop(static_cast<int>(s)); }
  void VantrelStart();
  void VantrelStop();

 protected:
  void Update() override;

 private:
  eng::AudioSource* Source(int index);
  bool m_bMissingLogged = false;
};
