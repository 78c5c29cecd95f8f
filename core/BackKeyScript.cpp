/*
 * Sends each press of the back key to the object on top of a stack. The top is held in
 * nowBackObject and the rest in backList, and the methods here keep the list empty whenever there
 * is no top. SetBack pushes and Remove pops, while Forget, called by the watch on a dying object,
 * and PopToLiveTop, called just before delivery, drop objects that are going away.
 */
#include "core/BackKeyScript.h"

#include <algorithm>

#include "core/IEscHandler.h"
#include "core/ProgramDefine.h"
#include "engine/Input.h"
#include "engine/Log.h"

BackKeyScript* BackKeyScript::GetManager() {
  if (!Manager) Init();
  return Manager;
}

// Without a loaded scene Manager stays null, so GetManager can return null too.
void BackKeyScript::Init() {
  if (Manager) return;
  eng::Scene* scene = eng::Scene::Current();
  if (!scene) {
    eng::Log::Error("BackKeyScript: no scene loaded");
    return;
  }
  BackKeyScript* found = scene->FindObjectOfType<BackKeyScript>();
  if (!found) found = scene->CreateObject("BackKeyScript")->AddComponent<BackKeyScript>();
  Manager = found;
  Manager->Startup();
}

void BackKeyScript::Startup() {
  gameObject().isStatic = true;
  scene().DontDestroyOnLoad(&gameObject());
}

// With bReset the stack is emptied even if obj is null. An object already on top is not pushed
// again, but one further down gets a second entry.
void BackKeyScript::SetBack(eng::GameObject* obj, bool bReset) {
  if (bReset) Reset();
  if (!obj || obj == nowBackObject) return;
  Watch(obj);
  if (nowBackObject) backList.push_back(nowBackObject);
  nowBackObject = obj;
}

void BackKeyScript::Watch(eng::GameObject* obj) {
  if (obj && !obj->GetComponent<BackKeyWatch>()) obj->AddComponent<BackKeyWatch>();
}

// Only the top can be popped; a call for an object further down changes nothing.
void BackKeyScript::Remove(eng::GameObject* obj) {
  if (!obj || obj != nowBackObject) return;
  if (backList.empty()) {
    nowBackObject = nullptr;
  } else {
    nowBackObject = backList.back();
    backList.pop_back();
  }
}

void BackKeyScript::Reset() {
  nowBackObject = nullptr;
  backList.clear();
}

void BackKeyScript::Forget(eng::GameObject* obj) {
  if (!obj) return;
  // The list is purged before a new top is taken from it, so obj cannot come back. With A, B below
  // and A on top, only B is left and becomes the top.
  std::erase(backList, obj);
  if (nowBackObject == obj) {
    nowBackObject = nullptr;
    if (!backList.empty()) {
      nowBackObject = backList.back();
      backList.pop_back();
    }
  }
}

// A second guard besides BackKeyWatch: an object destroyed this frame (or one whose watch never
// woke) is dropped before the key is delivered.
bool BackKeyScript::IsLive(const eng::GameObject* obj) const {
  // Only addresses are compared, so a pointer to a freed object is never followed.
  for (const auto& o : scene().objects())
    if (o.get() == obj) return !o->destroyed();
  return false;
}

void BackKeyScript::PopToLiveTop() {
  while (nowBackObject && !IsLive(nowBackObject)) {
    if (backList.empty()) {
      nowBackObject = nullptr;
    } else {
      nowBackObject = backList.back();
      backList.pop_back();
    }
  }
}

void BackKeyScript::Update() {
  if (!ProgramDefine::InputEnable || !eng::Input::GetKeyDown(eng::KeyCode::Back) || !nowBackObject) return;
  PopToLiveTop();
  eng::GameObject* top = nowBackObject;
  if (!top) return;
  // Handlers may change the stack or the object's components; walk by index and stop if the
  // object goes away.
  const auto& comps = top->components();
  for (size_t i = 0; i < comps.size() && !top->destroyed(); ++i)
    if (auto* h = dynamic_cast<IEscHandler*>(comps[i].get())) h->OnEscFunc();
}

void BackKeyScript::OnDestroy() {
  // A second instance going away must not clear the registered one.
  if (Manager == this) Manager = nullptr;
}

void BackKeyWatch::OnDestroy() {
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&gameObject());
}
