#include "engine/Object.h"

#include <algorithm>
#include <cxxabi.h>
#include <exception>
#include <map>
#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"

namespace eng {

// ---------------- Transform ----------------

Transform* Transform::parent() const { return owner_->parent() ? &owner_->parent()->transform : nullptr; }

Affine2 Transform::WorldMatrix() const {
  Affine2 m = LocalMatrix();
  for (GameObject* p = owner_->parent(); p; p = p->parent()) m = p->transform.LocalMatrix() * m;
  return m;
}

Vec3 Transform::position() const {
  Vec2 p = WorldMatrix().Translation();
  float z = localPosition.z;
  for (GameObject* q = owner_->parent(); q; q = q->parent()) z += q->transform.localPosition.z;
  return {p.x, p.y, z};
}

void Transform::SetPosition(Vec3 world) {
  float pz = 0;
  Vec2 local = world.xy();
  if (GameObject* p = owner_->parent()) {
    local = p->transform.WorldMatrix().Inverse().Apply(world.xy());
    for (GameObject* q = p; q; q = q->parent()) pz += q->transform.localPosition.z;
  }
  localPosition = {local.x, local.y, world.z - pz};
}

float Transform::rotation() const {
  float r = localRotation;
  for (GameObject* p = owner_->parent(); p; p = p->parent()) r += p->transform.localRotation;
  return r;
}

Vec2 Transform::lossyScale() const { return WorldMatrix().Scale(); }

// ---------------- GameObject ----------------

GameObject::GameObject(Scene* scene, std::string objName) : name(std::move(objName)), scene_(scene) {
  transform.owner_ = this;
}

GameObject::~GameObject() = default;

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  Scene::Busy busy(*scene_);
  Component* raw = c.get();
  raw->object_ = this;
  components_.push_back(std::move(c));
  if (destroyed_) {
    // Added while its object is going away (in an OnDestroy): it never comes alive.
    raw->destroyed_ = true;
    return raw;
  }
  scene_->Register(raw);
  if (!scene_->building() && activeInHierarchy_) {
    scene_->DeliverAwake(raw);
    if (raw->enabled_) scene_->DeliverEnable(raw);
  }
  return raw;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  Scene::Busy busy(*scene_);
  activeSelf_ = value;
  RefreshHierarchy();
}

void GameObject::RefreshHierarchy() {
  bool now = activeSelf_ && !destroyed_ && (parent_ ? parent_->activeInHierarchy_ : true);
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    if (now) {
      scene_->startsMayRun_ = true;
      // While building, Awake and OnEnable wait for the end of the build.
      if (!scene_->building()) {
        for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
          Component* c = components_[i].get();
          scene_->DeliverAwake(c);
          if (c->enabled_ && activeInHierarchy_) scene_->DeliverEnable(c);
        }
      }
    } else {
      // Switching off is delivered at once, building or not: only components that got OnEnable
      // get OnDisable, and a component that missed it would never get OnEnable again.
      for (size_t i = 0; i < components_.size(); ++i) scene_->DeliverDisable(components_[i].get());
      scene_->StopRoutinesOfObject(this);
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshHierarchy();
}

void GameObject::SetParent(GameObject* newParent) {
  if (newParent == parent_ || destroyed_ || (newParent && newParent->destroyed_)) return;
  Scene::Busy busy(*scene_);
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  RefreshHierarchy();
}

GameObject* GameObject::FindChild(std::string_view childName) const {
  for (auto* c : children_)
    if (c->name == childName) return c;
  return nullptr;
}

// ---------------- Component ----------------

Component::~Component() = default;

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (!object_) return;
  if (value) object_->scene().startsMayRun_ = true;
  Scene::Busy busy(object_->scene());
  if (!value) {
    object_->scene().DeliverDisable(this);  // at once, also while building (see RefreshHierarchy)
  } else if (!object_->scene().building() && object_->activeInHierarchy()) {
    object_->scene().DeliverAwake(this);
    object_->scene().DeliverEnable(this);
  }
}

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* dem = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string n = (status == 0 && dem) ? dem : mangled;
  std::free(dem);
  if (auto pos = n.rfind("::"); pos != std::string::npos) n = n.substr(pos + 2);
  return n;
}

void Component::StartRoutine(Routine routine) {
  if (!routine.Valid() || destroyed_ || !object_) return;
  if (!object_->activeInHierarchy()) {
    Log::Warning("Routine not started: " + object_->name + " is inactive");
    return;
  }
  Scene& s = object_->scene();
  Scene::Busy busy(s);
  Routine::Handle h = routine.Release();
  // The slot goes in first so that switching the object off or stopping the component's routines
  // during the first run reaches this routine too.
  const size_t slot = s.routines_.size();
  s.routines_.push_back({this, h, Time::frameCount});
  if (!s.ResumeRoutine(h)) {
    if (s.routines_[slot].handle == h) s.routines_[slot].handle = {};
    s.dirty_ = true;
  }
}

void Component::StopAllRoutines() {
  if (object_) object_->scene().StopRoutinesOf(this);
}

int Component::RunningRoutines() const {
  if (!object_) return 0;
  int n = 0;
  for (auto& r : object_->scene().routines_)
    if (r.owner == this && r.handle) ++n;
  return n;
}

void Component::InvokeFn(std::function<void()> fn, float delay, const char* name) {
  if (!object_ || destroyed_ || !fn) return;
  object_->scene().invokes_.push_back({this, std::move(fn), static_cast<double>(delay), name, Time::frameCount, false});
}

void Component::CancelInvoke() {
  if (!object_) return;
  for (auto& i : object_->scene().invokes_)
    if (i.owner == this) i.dead = true;
  object_->scene().dirty_ = true;
}

void Component::CancelInvoke(std::string_view name) {
  if (!object_) return;
  for (auto& i : object_->scene().invokes_)
    if (i.owner == this && i.name && name == i.name) i.dead = true;
  object_->scene().dirty_ = true;
}

bool Component::IsInvoking(std::string_view name) const {
  if (!object_) return false;
  for (auto& i : object_->scene().invokes_)
    if (i.owner == this && !i.dead && i.name && name == i.name) return true;
  return false;
}

// ---------------- Scene ----------------

namespace {
// Live scenes, oldest first; the newest is the current one.
std::vector<Scene*>& LiveScenes() {
  static std::vector<Scene*> s;
  return s;
}
std::map<std::string, Scene::Builder>& Builders() {
  static std::map<std::string, Scene::Builder> b;
  return b;
}
}  // namespace

Scene::Scene() { LiveScenes().push_back(this); }

Scene::~Scene() {
  // Tear everything down with callbacks, children before their roots are freed.
  ++building_;  // no new awakes while tearing down
  ++busy_;      // and nothing freed under a callback
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (!o->destroyed_ && !o->parent_) DestroyComponentCallbacks(o);
  }
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  invokes_.clear();
  components_.clear();
  toStart_.clear();
  objects_.clear();
  std::erase(LiveScenes(), this);
}

Scene* Scene::Current() { return LiveScenes().empty() ? nullptr : LiveScenes().back(); }

GameObject* Scene::CreateObject(std::string objName, GameObject* parent) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, std::move(objName))));
  GameObject* o = objects_.back().get();
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  }
  o->activeInHierarchy_ = o->activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
  return o;
}

void Scene::Register(Component* c) {
  components_.push_back(c);
  toStart_.push_back(c);
  startsMayRun_ = true;
}

void Scene::DeliverAwake(Component* c) {
  if (c->awoken_ || c->destroyed_) return;
  c->awoken_ = true;
  startsMayRun_ = true;
  c->Awake();
}

void Scene::DeliverEnable(Component* c) {
  if (c->enabledCalled_ || c->destroyed_ || !c->enabled_ || !c->object_->activeInHierarchy()) return;
  c->enabledCalled_ = true;
  c->OnEnable();
}

void Scene::DeliverDisable(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  c->OnDisable();
}

void Scene::FinishBuild() {
  Busy busy(*this);
  // Awake then OnEnable for every active object, in creation order.
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (o->destroyed_ || !o->activeInHierarchy_) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      DeliverAwake(c);
      if (c->enabled_ && o->activeInHierarchy_) DeliverEnable(c);
    }
  }
}

void Scene::DontDestroyOnLoad(GameObject* obj) {
  GameObject* root = obj;
  while (root->parent_) root = root->parent_;
  root->persistent_ = true;
}

void Scene::KillRoutine(Routine::Handle h) {
  // A routine that is running now (it switched its own object off, say) is destroyed only after
  // it suspends; destroying a running coroutine frame is undefined.
  if (std::find(running_.begin(), running_.end(), h) != running_.end())
    killed_.push_back(h);
  else
    h.destroy();
}

bool Scene::TakeKilled(Routine::Handle h) {
  auto it = std::find(killed_.begin(), killed_.end(), h);
  if (it == killed_.end()) return false;
  killed_.erase(it);
  h.destroy();
  return true;
}

// Resumes a routine; false when it has ended (finished, stopped meanwhile or failed) and is gone.
bool Scene::ResumeRoutine(Routine::Handle h) {
  running_.push_back(h);
  bool failed = false;
  try {
    Routine::Resume(h);
  } catch (const std::exception& e) {
    failed = true;
    Log::Error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    failed = true;
    Log::Error("Routine failed");
  }
  running_.pop_back();
  if (TakeKilled(h)) return false;
  if (failed || h.done()) {
    h.destroy();
    return false;
  }
  return true;
}

void Scene::StopRoutinesOf(Component* c) {
  for (auto& r : routines_)
    if (r.owner == c && r.handle) {
      KillRoutine(std::exchange(r.handle, {}));
      dirty_ = true;
    }
}

void Scene::StopRoutinesOfObject(GameObject* obj) {
  for (auto& r : routines_)
    if (r.handle && &r.owner->gameObject() == obj) {
      KillRoutine(std::exchange(r.handle, {}));
      dirty_ = true;
    }
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  if (!inFrame_) {
    DestroyImmediate(obj);
    return;
  }
  if (std::find(toDestroy_.begin(), toDestroy_.end(), obj) == toDestroy_.end()) toDestroy_.push_back(obj);
}

void Scene::DestroyImmediate(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  Busy busy(*this);  // frees it when the outermost engine call ends (at once from plain code)
  DestroyComponentCallbacks(obj);
  if (obj->parent_) {
    auto& sib = obj->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
    obj->parent_ = nullptr;
  }
  dirty_ = true;
}

// Marks an object and its children destroyed, running OnDisable and OnDestroy.
void Scene::DestroyComponentCallbacks(GameObject* obj) {
  if (obj->destroyed_) return;
  obj->destroyed_ = true;  // a second Destroy from a callback below is a no-op
  for (size_t i = 0; i < obj->children_.size(); ++i) DestroyComponentCallbacks(obj->children_[i]);
  auto endCallsOf = [this](Component* c) {
    StopRoutinesOf(c);
    for (auto& inv : invokes_)
      if (inv.owner == c) inv.dead = true;
  };
  for (size_t i = 0; i < obj->components_.size(); ++i) DeliverDisable(obj->components_[i].get());
  // From here the object counts as switched off: no routine can start on it.
  obj->activeInHierarchy_ = false;
  for (size_t i = 0; i < obj->components_.size(); ++i) {
    Component* c = obj->components_[i].get();
    endCallsOf(c);
    if (c->awoken_ && !c->destroyed_) c->OnDestroy();
    c->destroyed_ = true;
    endCallsOf(c);  // whatever OnDestroy scheduled on itself
  }
  dirty_ = true;
}

void Scene::Compact() {
  if (!dirty_) return;
  dirty_ = false;
  std::erase_if(routines_, [](const RoutineSlot& r) { return !r.handle; });
  std::erase_if(invokes_, [](const InvokeSlot& i) { return i.dead; });
  std::erase_if(components_, [](Component* c) { return !c || c->destroyed_; });
  std::erase_if(toStart_, [](Component* c) { return c->destroyed_; });
  // Free destroyed objects; their children were destroyed with them.
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

void Scene::RegisterScene(const std::string& sceneName, Builder builder) { Builders()[sceneName] = std::move(builder); }
bool Scene::HasScene(const std::string& sceneName) { return Builders().count(sceneName) > 0; }

void Scene::LoadScene(const std::string& sceneName) {
  if (!HasScene(sceneName)) {
    Log::Error("Scene not found: " + sceneName);
    return;
  }
  pendingLoad_ = sceneName;
  Settle();
}

void Scene::Settle() {
  // The end of the frame, of the outermost callback or of the build settles it instead.
  if (inFrame_ || busy_ > 0 || building_ > 0) return;
  Compact();
  ApplyLoad();
}

void Scene::ApplyLoad() {
  if (pendingLoad_.empty()) return;
  std::string name = std::move(pendingLoad_);
  pendingLoad_.clear();
  {
    Busy busy(*this);
    for (size_t i = 0; i < objects_.size(); ++i) {
      GameObject* o = objects_[i].get();
      if (!o->parent_ && !o->persistent_ && !o->destroyed_) DestroyComponentCallbacks(o);
    }
    toDestroy_.clear();
    pendingLoad_.clear();  // a load asked for by a teardown callback loses to this one
    dirty_ = true;
  }  // frees the old scene's objects
  sceneName_ = name;
  auto builder = Builders()[name];
  BuildScope scope(*this);
  builder(*this);
}

void Scene::CallSoon(std::function<void()> fn, const char* name) {
  if (fn) invokes_.push_back({nullptr, std::move(fn), 0.0, name, Time::frameCount, false});
}

void Scene::AddHook(HookPhase phase, FrameHook* hook) {
  (phase == HookPhase::Input ? inputHooks_ : contactHooks_).push_back(hook);
}
void Scene::RemoveHook(FrameHook* hook) {
  std::erase(inputHooks_, hook);
  std::erase(contactHooks_, hook);
}

GameObject* Scene::Find(std::string_view objectName) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->name == objectName) return o.get();
  return nullptr;
}

void Scene::RunRoutines() {
  const int64_t frame = Time::frameCount;
  const float dt = Time::deltaTime, udt = Time::unscaledDeltaTime;
  // Routines started during this pass are appended and wait for the next frame. Slots are only
  // cleared (never removed) during the pass, so the index stays valid while the vector grows.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    Routine::Handle h = routines_[i].handle;
    if (!h || routines_[i].suspendedFrame >= frame) continue;
    Component* owner = routines_[i].owner;
    if (!owner->gameObject().activeInHierarchy()) continue;
    bool ready = false;
    switch (h.promise().wait) {
      case WaitKind::None:
      case WaitKind::Frame: ready = true; break;
      case WaitKind::Seconds:
        h.promise().remaining -= dt;
        ready = h.promise().remaining <= 0;
        break;
      case WaitKind::UnscaledSeconds:
        h.promise().remaining -= udt;
        ready = h.promise().remaining <= 0;
        break;
      case WaitKind::Until: {
        // The condition is game code: it counts as running so that it cannot free its own frame.
        running_.push_back(h);
        ready = !h.promise().until || h.promise().until();
        running_.pop_back();
        if (TakeKilled(h)) continue;
        break;
      }
    }
    if (!ready) continue;
    h.promise().wait = WaitKind::None;
    h.promise().until = nullptr;
    if (ResumeRoutine(h)) {
      routines_[i].suspendedFrame = frame;
    } else {
      if (routines_[i].handle == h) routines_[i].handle = {};
      dirty_ = true;
    }
  }
}

void Scene::RunInvokes() {
  const int64_t frame = Time::frameCount;
  const float dt = Time::deltaTime;
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].dead) continue;
    // Time counts from the frame after the call was scheduled; a zero delay is due in this pass.
    if (invokes_[i].scheduledFrame != frame) invokes_[i].remaining -= dt;
    if (invokes_[i].remaining > 0) continue;
    invokes_[i].dead = true;
    dirty_ = true;
    auto fn = std::move(invokes_[i].fn);  // the vector may grow inside the call
    fn();
  }
}

void Scene::Frame(float unscaledDt) {
  inFrame_ = true;
  Time::Advance(unscaledDt);
  for (size_t i = 0; i < inputHooks_.size(); ++i) inputHooks_[i]->Step(*this);

  // Start of new components that are enabled and active; the others wait until something that
  // may let them start happens.
  if (!toStart_.empty() && startsMayRun_) {
    startsMayRun_ = false;
    size_t w = 0;
    for (size_t i = 0; i < toStart_.size(); ++i) {
      Component* c = toStart_[i];
      if (c->destroyed_ || c->started_) continue;
      if (c->isActiveAndEnabled() && c->awoken_) {
        c->started_ = true;
        c->Start();
      } else {
        toStart_[w++] = c;
      }
    }
    // The loop also saw components registered during a Start; what waits is now in [0, w).
    toStart_.resize(w);
  }

  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->started_ && !c->destroyed_ && c->enabled_ && c->object_->activeInHierarchy()) c->Update();
  }
  RunRoutines();
  RunInvokes();
  for (size_t i = 0; i < contactHooks_.size(); ++i) contactHooks_[i]->Step(*this);
  const size_t m = components_.size();
  for (size_t i = 0; i < m; ++i) {
    Component* c = components_[i];
    if (c->started_ && !c->destroyed_ && c->enabled_ && c->object_->activeInHierarchy()) c->LateUpdate();
  }

  for (size_t i = 0; i < toDestroy_.size(); ++i) DestroyImmediate(toDestroy_[i]);
  toDestroy_.clear();
  inFrame_ = false;
  Compact();
  ApplyLoad();
}

}  // namespace eng
