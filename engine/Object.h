#pragma once
// Scene objects and components.
//
// A GameObject has a name, a tag, an active flag, a parent and children, a transform and its
// components. It is active in the hierarchy when it and every parent are active. Components get:
//   Awake      once, the first time their object is active in the hierarchy
//   OnEnable   each time they become enabled and active in the hierarchy
//   Start      once, before their first Update
//   Update     every frame while enabled and active in the hierarchy
//   LateUpdate after the frame's contacts (tweens, particles)
//   OnDisable  each time they stop being enabled and active in the hierarchy
//   OnDestroy  when they or their object are destroyed (only if they were awoken)
//
// One frame (Scene::Frame) runs, in this order:
//   input hooks -> Start of new components -> Update in scene order -> resumed routines and due
//   delayed calls -> trigger contacts -> LateUpdate (tweens, particles) -> destroys and scene load.
// Rendering reads the scene after Frame returns. A frame is one step of the game's logic: the
// window runs them 1/60 s apart whatever the display's rate and draws once per displayed frame
// (engine/FrameLoop.h).
//
// While a scene is being built (Scene::BuildScope, and the builder of LoadScene) no callback runs;
// when the build ends every active object gets Awake and OnEnable in creation order, so builders
// can wire fields after AddComponent as a scene file would.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"

namespace eng {

class GameObject;
class Component;
class Scene;

class Transform {
 public:
  Vec3 localPosition{};
  float localRotation = 0;  // degrees about the axis out of the plane
  Vec3 localScale{1, 1, 1};

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;
  Affine2 LocalMatrix() const { return Affine2::TRS(localPosition.xy(), localRotation, localScale.xy()); }
  Affine2 WorldMatrix() const;
  // World position; z adds up along the parents (used only for drawing order).
  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;  // world rotation in degrees
  Vec2 lossyScale() const;

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

class GameObject {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  bool isStatic = false;
  Transform transform;

  Scene& scene() const { return *scene_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Re-parents keeping the local transform values.
  void SetParent(GameObject* newParent);
  GameObject* FindChild(std::string_view childName) const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool persistent() const { return persistent_; }
  bool destroyed() const { return destroyed_; }

 private:
  friend class Scene;
  GameObject(Scene* scene, std::string objName);
  Component* Attach(std::unique_ptr<Component> c);
  void RefreshHierarchy();

  Scene* scene_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool persistent_ = false;
  bool destroyed_ = false;
};

class Component {
 public:
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const { return object_->transform; }
  Scene& scene() const { return object_->scene(); }
  bool enabled() const { return enabled_; }
  // Switches the per-frame update (and OnEnable/OnDisable) on or off.
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
  bool started() const { return started_; }
  bool awoken() const { return awoken_; }
  // Short type name for logs ("StageMgr").
  std::string TypeName() const;

  // Starts a routine; it runs at once up to its first wait. It is stopped when the object is
  // switched off, the component destroyed, or StopAllRoutines is called.
  void StartRoutine(Routine routine);
  void StopAllRoutines();
  int RunningRoutines() const;

  // Calls `fn` after `delay` seconds of game time; keeps running while the object is switched off
  // and ends with the component. `name` is kept for logs and IsInvoking/CancelInvoke.
  template <class T>
  void Invoke(void (T::*fn)(), float delay, const char* name) {
    T* self = static_cast<T*>(this);
    InvokeFn([self, fn] { (self->*fn)(); }, delay, name);
  }
  void InvokeFn(std::function<void()> fn, float delay, const char* name);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;

 protected:
  Component() = default;
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
};

// A system stepped at a fixed point of the frame (input dispatch, trigger contacts).
class FrameHook {
 public:
  virtual ~FrameHook() = default;
  virtual void Step(Scene& scene) = 0;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene in use; the newest live Scene object.
  static Scene* Current();

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Destroys at the end of the frame (children too); outside a frame at once. The memory is freed
  // once no callback that could still use it is running.
  void Destroy(GameObject* obj);
  void DestroyImmediate(GameObject* obj);
  void DontDestroyOnLoad(GameObject* obj);

  // Scene loading by name. Builders are registered once for the program.
  using Builder = std::function<void(Scene&)>;
  static void RegisterScene(const std::string& sceneName, Builder builder);
  static bool HasScene(const std::string& sceneName);
  // Takes effect at the end of the current frame; outside a frame at once, or, from a callback the
  // engine runs outside a frame (an Awake at the end of a build), when that engine call returns.
  void LoadScene(const std::string& sceneName);
  bool loadPending() const { return !pendingLoad_.empty(); }
  const std::string& activeSceneName() const { return sceneName_; }

  // Building without callbacks; callbacks run when the outermost scope ends.
  class BuildScope {
   public:
    explicit BuildScope(Scene& s) : s_(s) { ++s_.building_; }
    ~BuildScope() {
      if (--s_.building_ == 0) s_.FinishBuild();
    }

   private:
    Scene& s_;
  };
  bool building() const { return building_ > 0; }

  // One frame with the given real time step (seconds).
  void Frame(float unscaledDt);
  bool inFrame() const { return inFrame_; }

  // Calls `fn` once after this call has returned, with the delayed calls that are due: in the
  // next frame, or in the frame running now if it has not come to them yet. Scaled time does not
  // hold it up; it goes unrun with the scene. For answers that have no component to come from.
  void CallSoon(std::function<void()> fn, const char* name);

  enum class HookPhase { Input, Contacts };
  void AddHook(HookPhase phase, FrameHook* hook);
  void RemoveHook(FrameHook* hook);

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  GameObject* Find(std::string_view objectName) const;  // active objects only
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

 private:
  friend class GameObject;
  friend class Component;
  struct RoutineSlot {
    Component* owner;
    Routine::Handle handle;
    int64_t suspendedFrame;
  };
  struct InvokeSlot {
    Component* owner;
    std::function<void()> fn;
    double remaining;
    const char* name;
    int64_t scheduledFrame;  // the frame it was scheduled in counts no time
    bool dead;
  };
  // Held while engine code runs callbacks outside a frame; freeing destroyed objects and an asked-for
  // scene load wait until the outermost one ends, so no callback returns into a freed object.
  struct Busy {
    explicit Busy(Scene& s) : s_(s) { ++s_.busy_; }
    ~Busy() {
      if (--s_.busy_ == 0) s_.Settle();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    Scene& s_;
  };

  void Register(Component* c);
  void Settle();
  bool ResumeRoutine(Routine::Handle h);
  void KillRoutine(Routine::Handle h);
  bool TakeKilled(Routine::Handle h);
  void FinishBuild();
  void RunAwakeEnable(GameObject* obj);
  void StopRoutinesOf(Component* c);
  void StopRoutinesOfObject(GameObject* obj);
  void DestroyNow(GameObject* obj);
  void DestroyComponentCallbacks(GameObject* obj);
  void RunRoutines();
  void RunInvokes();
  void Compact();
  void ApplyLoad();
  void DeliverAwake(Component* c);
  void DeliverEnable(Component* c);
  void DeliverDisable(Component* c);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // scene order; null for removed
  std::vector<Component*> toStart_;
  // Something happened that may let a waiting component start (one registered, awoken, enabled
  // or switched on): the waiting ones are looked at in the next frame, and only then.
  bool startsMayRun_ = false;
  std::vector<RoutineSlot> routines_;
  std::vector<InvokeSlot> invokes_;
  std::vector<GameObject*> toDestroy_;
  std::vector<FrameHook*> inputHooks_, contactHooks_;
  std::string sceneName_;
  std::string pendingLoad_;
  // Routines being resumed (innermost last) and those of them stopped meanwhile; a running
  // coroutine is destroyed only once it has suspended again.
  std::vector<Routine::Handle> running_, killed_;
  int building_ = 0;
  int busy_ = 0;
  bool inFrame_ = false;
  bool dirty_ = false;
};

// ---- templates ----

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  Attach(std::move(c));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto* ch : children_)
    if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (auto* ch : children_) ch->GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  for (auto& o : objects_) {
    if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    if (auto* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  for (auto& o : objects_) {
    if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    for (auto& c : o->components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
}

}  // namespace eng
