#pragma once
// A small scene for the panels around play: the common header, the pause, options and exit
// panels with their widgets and tweens, the sound manager, a profile over a fresh memory store,
// and a stand-in for the main scene controller at the bottom of the back-key stack (its back-key
// handler toggles the exit panel, as the controller's does). Fixed 60 Hz frames.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/BackKeyScript.h"
#include "core/IEscHandler.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "gameplay_test_support.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Tween.h"
#include "kit/UIInput.h"
#include "ui/GrowShrinkTween.h"
#include "ui/PanelCommon.h"
#include "ui/PanelPause.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"

namespace paneltest {

constexpr float kStep = 1.0f / 60.0f;

// The bottom of the back-key stack, answering the back key as the main scene controller does.
class BaseStandIn : public eng::Component, public IEscHandler {
 public:
  UIExitGame* exit = nullptr;
  int escCount = 0;
  void OnEscFunc() override {
    ++escCount;
    if (exit) exit->ToggleByBackKey();
  }
};

// Counts the plays of one audio source (the click) while it lives.
class PlayCounter {
 public:
  explicit PlayCounter(const eng::AudioSource* src) : src_(src) { eng::AudioSource::SetPlayListener(&OnPlay, this); }
  ~PlayCounter() { eng::AudioSource::SetPlayListener(nullptr, nullptr); }
  PlayCounter(const PlayCounter&) = delete;
  PlayCounter& operator=(const PlayCounter&) = delete;
  int count = 0;

 private:
  static void OnPlay(const eng::AudioSource& s, void* user) {
    auto* self = static_cast<PlayCounter*>(user);
    if (&s == self->src_) ++self->count;
  }
  const eng::AudioSource* src_;
};

class PanelsTest : public ::testing::Test {
 protected:
  PanelsTest() {
    eng::Time::Reset();
    eng::Input::Reset();
    SmartPlayerPrefs::Init();
    ProgramDefine::Init();
    UserInfo::Init();
    sound = std::make_unique<gametest::SoundRig>(scene);
    clicks = std::make_unique<PlayCounter>(sound->click());
    {
      eng::Scene::BuildScope build(scene);
      BuildBase();
      BuildHeader();
      BuildPause();
      BuildOption();
      BuildExit();
      base->exit = exit;
    }
  }
  ~PanelsTest() override {
    ProgramDefine::bGamePause = false;
    ProgramDefine::InputEnable = true;
    eng::Input::Reset();
  }

  // What the main scene controller does at the start of the scene for these panels.
  void StartScene() {
    BackKeyScript::GetManager()->SetBack(&base->gameObject(), true);
    header->pause = pause;
    pause->Hide();
    option->HideNormal();
    exit->HideNormal();
    header->Show();
    scene.Frame(kStep);
    clicks->count = 0;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kStep);
  }
  void Run(float seconds) { Frames(static_cast<int>(seconds / kStep + 0.5f)); }

  // One back-key press in the next frame (released before the frame after).
  void BackKey() {
    eng::Input::BeginFrame();
    eng::Input::KeyDown(eng::KeyCode::Back);
    scene.Frame(kStep);
    eng::Input::BeginFrame();
    eng::Input::KeyUp(eng::KeyCode::Back);
  }

  // A tap on the button of that name, as the scenario runner makes it; false when no such
  // button can be tapped now.
  bool Tap(const std::string& name) { return kit::UIInput::Tap(scene, name); }

  static bool Shown(const eng::Component* c) { return c->gameObject().activeSelf(); }
  eng::GameObject* Top() const { return BackKeyScript::GetManager()->nowBackObject; }
  UserInfo& user() const { return *UserInfo::Manager; }

  coretest::FoundationEnv env;
  eng::Scene scene;
  std::unique_ptr<gametest::SoundRig> sound;
  std::unique_ptr<PlayCounter> clicks;

  BaseStandIn* base = nullptr;

  PanelCommon* header = nullptr;
  eng::GameObject* pauseBtnObj = nullptr;
  eng::GameObject* menu = nullptr;
  std::array<eng::GameObject*, 7> letters{};

  PanelPause* pause = nullptr;
  kit::Label* pauseLevel = nullptr;

  UIOption* option = nullptr;
  GrowShrinkTween* optionTween = nullptr;

  UIExitGame* exit = nullptr;
  GrowShrinkTween* exitTween = nullptr;

 private:
  static kit::Button* MakeButton(eng::Scene& s, const char* name, eng::GameObject* parent) {
    auto* b = s.CreateObject(name, parent)->AddComponent<kit::Button>();
    b->name = name;
    b->size = {96, 96};
    return b;
  }
  // A counter's 1.0 -> 1.2 -> 1.0 nudge, resting until played.
  static kit::TweenScale* Nudge(eng::GameObject* o, eng::Vec3 from, eng::Vec3 to, float seconds) {
    auto* tw = o->AddComponent<kit::TweenScale>();
    tw->from = from;
    tw->to = to;
    tw->duration = seconds;
    return tw;
  }

  void BuildBase() { base = scene.CreateObject("SceneMain")->AddComponent<BaseStandIn>(); }

  void BuildHeader() {
    eng::GameObject* o = scene.CreateObject("PanelCommon");
    header = o->AddComponent<PanelCommon>();
    eng::GameObject* coin = scene.CreateObject("Coin", o);
    header->Coin = coin->AddComponent<kit::Label>();
    header->CoinTween = Nudge(coin, {1, 1, 1}, {1.2f, 1.2f, 1}, 0.25f);
    eng::GameObject* gem = scene.CreateObject("Gem", o);
    header->Gem = gem->AddComponent<kit::Label>();
    header->GemTween = Nudge(gem, {1, 1, 1}, {1.2f, 1.2f, 1}, 0.25f);
    for (size_t i = 0; i < letters.size(); ++i) {
      letters[i] = scene.CreateObject("Letter" + std::to_string(i), o);
      header->Jackpot[i] = letters[i];
      header->JackpotTween[i] = Nudge(letters[i], {0, 0, 1}, {1, 1, 1}, 0.3f);
    }
    pauseBtnObj = &MakeButton(scene, "header.pause", o)->gameObject();
    header->PauseBtn = pauseBtnObj;
    header->BtnMenu = MakeButton(scene, "header.menu", o);
    menu = scene.CreateObject("DropMenu", o);
    header->TwScale = Nudge(menu, {1, 0, 1}, {1, 1, 1}, 0.2f);
  }

  void BuildPause() {
    eng::GameObject* o = scene.CreateObject("PanelPause");
    pause = o->AddComponent<PanelPause>();
    pauseLevel = scene.CreateObject("LevelNum", o)->AddComponent<kit::Label>();
    pause->lblLevelNum = pauseLevel;
    pause->BtnContinue = MakeButton(scene, "pause.continue", o);
    pause->BtnHome = MakeButton(scene, "pause.home", o);
    pause->BtnAvatar = MakeButton(scene, "pause.avatar", o);
    pause->BtnCollect = MakeButton(scene, "pause.collection", o);
  }

  void BuildOption() {
    eng::GameObject* o = scene.CreateObject("UIOption");
    optionTween = o->AddComponent<GrowShrinkTween>();
    option = o->AddComponent<UIOption>();
    option->BtnSound = MakeButton(scene, "option.sound", o);
    option->BtnVibration = MakeButton(scene, "option.vibration", o);
    option->BtnAutoUse = MakeButton(scene, "option.autouse", o);
    option->BtnClose = MakeButton(scene, "option.close", o);
    option->objBGMON = scene.CreateObject("SoundOn", &option->BtnSound->gameObject());
    option->objVibON = scene.CreateObject("VibrationOn", &option->BtnVibration->gameObject());
    option->objAutoON = scene.CreateObject("AutoUseOn", &option->BtnAutoUse->gameObject());
  }

  void BuildExit() {
    eng::GameObject* o = scene.CreateObject("UIExitGame");
    exitTween = o->AddComponent<GrowShrinkTween>();
    exit = o->AddComponent<UIExitGame>();
    exit->BtnExit = MakeButton(scene, "exit.ok", o);
    exit->BtnCancel = MakeButton(scene, "exit.cancel", o);
  }
};

}  // namespace paneltest
