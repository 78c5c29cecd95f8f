#pragma once
// Routes the back key (Escape) to whatever is on top of the screen. The main scene controller is
// the bottom of the stack; each panel pushes itself when it shows and takes itself off when it
// hides. When the back key goes down, every IEscHandler on the top object gets OnEscFunc.
//
// The stack outlives scene loads while the objects on it do not, so each object put on the stack
// carries a small BackKeyWatch component that takes it off again when it is destroyed.
#include <vector>

#include "engine/Object.h"

class BackKeyScript : public eng::Component {
 public:
  static inline BackKeyScript* Manager = nullptr;

  // The receiver of the back key; nullptr when the stack is empty.
  eng::GameObject* nowBackObject = nullptr;
  // The objects below the top, most recent last.
  std::vector<eng::GameObject*> backList;

  BackKeyScript() { backList.reserve(16); }

  // Init() first when needed; all callers go through this.
  static BackKeyScript* GetManager();
  static void Init();
  void Startup();

  void SetBack(eng::GameObject* obj, bool bReset);
  // Puts on `obj` ahead the watch SetBack gives an object (it drops the object from the list when
  // it goes), for an object that first takes the back key during play.
  void Watch(eng::GameObject* obj);
  void Remove(eng::GameObject* obj);
  void Reset();
  // Takes every entry of `obj` off the stack (its object is going away).
  void Forget(eng::GameObject* obj);

  // Forgets the manager (its object stays where it is).
  static void ResetForTests() { Manager = nullptr; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  bool IsLive(const eng::GameObject* obj) const;
  void PopToLiveTop();
};

// Put on every object that enters the back-key stack; takes it off when the object is destroyed.
class BackKeyWatch : public eng::Component {
 protected:
  void OnDestroy() override;
};
