#pragma once
// A component type that exists at most once and is made on first use:
//
//   class WebClient : public csSingleton<WebClient> { ... };
//   WebClient* c = WebClient::InitInstance();   // found in the scene, or created and started
//
// Once the program has begun to quit (csSingletonBase::OnApplicationQuit), no instance is handed
// out any more, so objects torn down during the quit cannot bring one back. Subclasses that
// override OnDestroy call csSingleton<T>::OnDestroy() so the instance is forgotten.
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"

class csSingletonBase : public eng::Component {
 public:
  // The program has begun to quit.
  static inline bool applicationIsQuitting = false;

  // Sets applicationIsQuitting and forgets every instance.
  static void OnApplicationQuit() {
    applicationIsQuitting = true;
    for (auto clear : clearers_) clear();
  }
  // Clears the quitting flag and forgets every instance (tests).
  static void ResetForTests() {
    applicationIsQuitting = false;
    for (auto clear : clearers_) clear();
  }

 protected:
  static void AddClearer(void (*clear)()) { clearers_.push_back(clear); }

 private:
  static inline std::vector<void (*)()> clearers_;
};

template <class T>
class csSingleton : public csSingletonBase {
 public:
  // The instance, found or created (and started) on first use; nullptr once quitting has begun.
  static T* InitInstance() {
    if (applicationIsQuitting) {
      eng::Log::Warning(TypeShortName() +
                        " [Singleton] is already destroyed. Returning null. Please check HasInstance first before "
                        "accessing instance in destructor.");
      return nullptr;
    }
    if (!inst) {
      eng::Scene* scene = eng::Scene::Current();
      if (!scene) {
        eng::Log::Error(TypeShortName() + " [Singleton] no scene to live in");
        return nullptr;
      }
      T* found = scene->FindObjectOfType<T>();
      if (!found) found = scene->CreateObject(TypeShortName())->template AddComponent<T>();
      Track(found);
      found->Startup();
    }
    return inst;
  }
  static bool HasInstance() { return inst != nullptr; }
  static bool IsDestroyed() { return inst == nullptr; }

  bool IsStartup() const { return m_bStartup; }
  // Runs once per instance.
  void Startup() {
    if (m_bStartup) return;
    m_bStartup = true;
    OnStartup();
  }

  // Forgets the instance (without destroying its object).
  static void ClearInstance() { inst = nullptr; }

 protected:
  csSingleton() = default;
  virtual void OnStartup() {}
  void OnDestroy() override {
    if (inst == static_cast<T*>(this)) inst = nullptr;
  }

 private:
  static std::string TypeShortName() {
    int status = 0;
    char* dem = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string n = (status == 0 && dem) ? dem : typeid(T).name();
    std::free(dem);
    if (auto pos = n.rfind("::"); pos != std::string::npos) n = n.substr(pos + 2);
    return n;
  }
  static void Track(T* t) {
    if (!registered_) {
      registered_ = true;
      AddClearer(&csSingleton<T>::ClearInstance);
    }
    inst = t;
  }

  static inline T* inst = nullptr;
  static inline bool registered_ = false;
  bool m_bStartup = false;
};
