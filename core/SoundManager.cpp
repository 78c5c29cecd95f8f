/*
 * Plays and stops the scene's sound sources by index and fades the one looping sound. Init finds
 * or creates the manager, and Startup makes its object persistent and picks the looping source out
 * of SoundList. VantrelStart and VantrelStop only set the fade flags and, if needed, start
 * playback; Update then moves the volume frame by frame and stops the source at zero. At most one
 * fade flag is set at a time, since each of the two methods clears the other's.
 */
#include "core/SoundManager.h"

#include <fmt/format.h>

#include "core/ProgramDefine.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace {
constexpr int kWaveIndex = static_cast<int>(eSound::vantrel);
}

SoundManager::~SoundManager() {
  // Only the registered instance clears the pointer, so destroying a second one leaves the first
  // reachable.
  if (Manager == this) Manager = nullptr;
}

void SoundManager::Init() {
  if (!Manager) {
    eng::Scene* scene = eng::Scene::Current();
    if (!scene) {
      eng::Log::Error("SoundManager.Init: no scene");
      return;
    }
    Manager = scene->FindObjectOfType<SoundManager>(true);
    if (!Manager) Manager = scene->CreateObject("SoundManager")->AddComponent<SoundManager>();
  }
  Manager->Startup();
}

void SoundManager::Startup() {
  gameObject().scene().DontDestroyOnLoad(&gameObject());
  if (m_WaveSound) return;  // taken already: keep the full volume read the first time
  if (kWaveIndex < static_cast<int>(SoundList.size()) && SoundList[kWaveIndex]) {
    m_WaveSound = SoundList[kWaveIndex];
    m_WaveSound->loop = true;
    m_WaveSoundInitVol = m_WaveSound->volume;
  }
}

eng::AudioSource* SoundManager::Source(int index) {
  if (index >= 0 && index < static_cast<int>(SoundList.size()) && SoundList[static_cast<size_t>(index)])
    return SoundList[static_cast<size_t>(index)];
  // One flag serves all indexes: after the first missing sound, later ones are skipped silently.
  if (!m_bMissingLogged) {
    m_bMissingLogged = true;
    eng::Log::Warning(fmt::format("SoundManager: no sound {} ({} sources)", index, SoundList.size()));
  }
  return nullptr;
}

void SoundManager::ClickSound() {
  if (!ProgramDefine::OptionSound) return;
  if (auto* s = Source(0)) s->Play();
}

void SoundManager::SoundPlay(int _index) {
  if (!ProgramDefine::OptionSound) return;
  if (auto* s = Source(_index)) s->Play();
}

// Ignores the sound option, so an effect that began before the option was turned off can still be
// stopped.
void SoundManager::SoundStop(int _index) {
  if (auto* s = Source(_index)) s->Stop();
}

void SoundManager::VantrelStart() {
  if (!m_WaveSound) Startup();  // the sources may have been wired after Init
  if (!m_WaveSound || m_bWaveSoundPlayFadeIn) return;
  m_bWaveSoundPlayFadeIn = true;
  m_bWaveSoundPlayFadeOut = false;
  // A source still fading out keeps playing and rises from its present volume; only a stopped one
  // starts from silence.
  if (!m_WaveSound->isPlaying()) {
    m_WaveSound->volume = 0;
    m_WaveSound->Play();
  }
}

void SoundManager::VantrelStop() {
  if (!m_WaveSound || !m_WaveSound->isPlaying() || m_bWaveSoundPlayFadeOut) return;
  m_bWaveSoundPlayFadeIn = false;
  m_bWaveSoundPlayFadeOut = true;
}

void SoundManager::Update() {
  if (!m_WaveSound) return;
  const float dt = eng::Time::deltaTime;
  if (m_bWaveSoundPlayFadeIn) {
    // With the default rate of 2 and a frame of 0.02 s the step is 0.04, so a rise from 0 to 1
    // takes about half a second.
    const float v = m_WaveSound->volume + dt * DefFadeVol;
    if (v >= m_WaveSoundInitVol) {
      m_WaveSound->volume = m_WaveSoundInitVol;
      m_bWaveSoundPlayFadeIn = false;
    } else {
      m_WaveSound->volume = v;
    }
  }
  if (m_bWaveSoundPlayFadeOut) {
    const float v = m_WaveSound->volume - dt * DefFadeVol;
    if (v <= 0) {
      m_WaveSound->volume = 0;
      m_WaveSound->Stop();
      m_bWaveSoundPlayFadeOut = false;
    } else {
      m_WaveSound->volume = v;
    }
  }
}
