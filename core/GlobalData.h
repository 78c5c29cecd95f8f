#pragma once
// The one global object that brings up every global manager, once per run, in a fixed order
// (see GlobalData.cpp). Managers that live in other parts of the game plug their start-up into
// the slots below (SetManagerStartup); a slot nobody filled is skipped.
#include <functional>

#include "engine/Object.h"

class GlobalData : public eng::Component {
 public:
  static inline GlobalData* Manager = nullptr;
  bool bStartup = false;

  // The managers' start-up steps, in the order they run.
  enum class Step {
    SmartPlayerPrefs,
    ProgramDefine,
    BackKeyScript,
    UserInfo,
    LangManager,
    SoundManager,
    GameServicePlatform,
    AdsMgr,
    Count
  };
  using StepFn = std::function<void()>;

  // First call of a run: finds or creates the object and runs Startup. Later calls only
  // re-initialise localisation.
  static void Init();
  void Startup();

  // Fills (or replaces) one start-up slot; an empty function empties it.
  static void SetManagerStartup(Step step, StepFn fn);
  static const StepFn& GetManagerStartup(Step step);
  // Puts every slot back as the program starts: the foundation's own steps filled, the rest empty.
  static void RestoreDefaultStartups();

  // Forgets the instance (its object stays where it is); the slots are kept.
  static void ResetForTests() { Manager = nullptr; }

 protected:
  void OnDestroy() override;

 private:
  static void Run(Step step);
};
