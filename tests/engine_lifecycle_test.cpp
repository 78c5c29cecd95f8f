// Component lifecycle: Awake/OnEnable/Start/Update/OnDisable/OnDestroy, builds, activation and the
// order of one frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Time.h"
#include "tests/engine_probe.h"

using engtest::Probe;
using Lines = std::vector<std::string>;

namespace {

// The journal, AddProbe and Frames come from the base fixture. Probes write their callbacks to the
// journal, so the tests compare whole call sequences, and a missing, extra or misplaced call fails
// them.
class Lifecycle : public engtest::EngineTest {};

TEST_F(Lifecycle, StartRunsOnceBeforeTheFirstUpdate) {
  eng::Scene scene;
  auto* p = AddProbe(scene.CreateObject("a"), "a");
  EXPECT_EQ(journal.lines, (Lines{"a.Awake", "a.OnEnable"}));  // outside a build: at once
  EXPECT_FALSE(p->started());
  Frames(scene, 2);
  EXPECT_EQ(journal.lines, (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                  "a.LateUpdate"}));
}

TEST_F(Lifecycle, StartWaitsUntilTheComponentIsFirstEnabledAndActive) {
  eng::Scene scene;
  eng::GameObject* off = scene.CreateObject("off");
  eng::GameObject* dis = scene.CreateObject("dis");
  Probe *a, *b;
  {
    // Without the build, AddProbe on an active object would deliver Awake and OnEnable at once,
    // before b could be switched off.
    eng::Scene::BuildScope build(scene);
    off->SetActive(false);
    a = AddProbe(off, "a");
    b = AddProbe(dis, "b");
    b->SetEnabled(false);
  }
  EXPECT_EQ(journal.lines, (Lines{"b.Awake"}));  // a was never active; b awoke but is switched off
  Frames(scene, 3);
  EXPECT_EQ(journal.lines, (Lines{"b.Awake"}));
  EXPECT_FALSE(a->started());
  EXPECT_FALSE(b->started());

  journal.Clear();
  off->SetActive(true);
  // b already awoke at the end of the build, so it gets OnEnable alone, while a gets its delayed
  // Awake first. Awake needs an active object; OnEnable also needs an enabled component.
  b->SetEnabled(true);
  EXPECT_EQ(journal.lines, (Lines{"a.Awake", "a.OnEnable", "b.OnEnable"}));
  journal.Clear();
  Frames(scene, 1);
  // Each phase runs over both components before the next begins, so b has started before a's first
  // Update.
  EXPECT_EQ(journal.lines, (Lines{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// A component that awoke and was switched off before its first frame waits, frames on end, and
// starts in the frame after its object (here through its parent) is switched on again.
TEST_F(Lifecycle, AnAwokenComponentSwitchedOffBeforeItsFirstFrameStartsWhenSwitchedOnAgain) {
  eng::Scene scene;
  eng::GameObject* parent = scene.CreateObject("parent");
  eng::GameObject* child = scene.CreateObject("child", parent);
  auto* p = AddProbe(child, "c");
  // The probe has had Awake and OnEnable but no frame yet, so its Start is still owed. That debt
  // must outlast the five idle frames.
  parent->SetActive(false);
  Frames(scene, 5);
  EXPECT_FALSE(p->started());
  journal.Clear();
  parent->SetActive(true);
  Frames(scene, 1);
  EXPECT_EQ(journal.lines, (Lines{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

// Wiring done after AddProbe but inside the build must be visible in Awake; the values 7 and 9 are
// read back at the end to prove it.
TEST_F(Lifecycle, BuildDefersAwakeAndOnEnableToItsEndInCreationOrder) {
  eng::Scene scene;
  {
    eng::Scene::BuildScope outer(scene);
    eng::GameObject* a = scene.CreateObject("a");
    Probe* a1 = AddProbe(a, "a1");
    Probe* a2 = AddProbe(a, "a2");
    a1->wired = 7;  // wired after AddComponent, as a scene file would
    {
      eng::Scene::BuildScope inner(scene);  // nested: only the outermost end delivers
      AddProbe(scene.CreateObject("b", a), "b");
      eng::GameObject* c = scene.CreateObject("c");
      c->SetActive(false);
      AddProbe(c, "c");
    }
    // The inner scope has closed by now, yet nothing has been delivered, because the outer one is
    // still open.
    EXPECT_TRUE(journal.lines.empty());
    AddProbe(scene.CreateObject("d"), "d");
    a2->wired = 9;
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_TRUE(scene.building());
  }
  EXPECT_FALSE(scene.building());
  // Awake and OnEnable come as a pair for each component before the next one wakes. The probe on
  // the inactive object c is left out entirely.
  EXPECT_EQ(journal.lines, (Lines{"a1.Awake", "a1.OnEnable", "a2.Awake", "a2.OnEnable", "b.Awake", "b.OnEnable",
                                  "d.Awake", "d.OnEnable"}));
  auto* a = scene.Find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<Probe*>(a->components()[0].get())->wiredSeenInAwake, 7);
  EXPECT_EQ(static_cast<Probe*>(a->components()[1].get())->wiredSeenInAwake, 9);
}

TEST_F(Lifecycle, NoUpdateWhileSwitchedOffInAnyWay) {
  // Each row pairs a way to switch off with the call that undoes it. The lambdas capture nothing,
  // so they convert to plain function pointers.
  struct Case {
    const char* name;
    void (*off)(eng::GameObject* parent, eng::GameObject* obj, Probe* p);
    void (*on)(eng::GameObject* parent, eng::GameObject* obj, Probe* p);
  };
  const Case cases[] = {
      {"component disabled", [](auto*, auto*, Probe* p) { p->SetEnabled(false); },
       [](auto*, auto*, Probe* p) { p->SetEnabled(true); }},
      {"object inactive", [](auto*, eng::GameObject* o, Probe*) { o->SetActive(false); },
       [](auto*, eng::GameObject* o, Probe*) { o->SetActive(true); }},
      {"parent inactive", [](eng::GameObject* par, auto*, Probe*) { par->SetActive(false); },
       [](eng::GameObject* par, auto*, Probe*) { par->SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Scene scene;
    eng::GameObject* parent = scene.CreateObject("parent");
    eng::GameObject* obj = scene.CreateObject("obj", parent);
    Probe* p = AddProbe(obj, "p");
    Frames(scene, 2);
    // Confirms that Start and two updates are behind us; otherwise the later check for no second
    // Start would prove nothing.
    ASSERT_EQ(p->updates, 2);
    journal.Clear();
    c.off(parent, obj, p);
    EXPECT_FALSE(p->isActiveAndEnabled());
    Frames(scene, 3);
    // Three frames pass, but the single OnDisable from the switch itself is all that may be
    // written.
    EXPECT_EQ(journal.lines, (Lines{"p.OnDisable"}));
    journal.Clear();
    c.on(parent, obj, p);
    Frames(scene, 1);
    EXPECT_EQ(journal.lines, (Lines{"p.OnEnable", "p.Update", "p.LateUpdate"}));  // no second Start
    journal.Clear();
  }
}

TEST_F(Lifecycle, ParentActivationReachesChildrenThatAreActiveThemselves) {
  eng::Scene scene;
  eng::GameObject* root = scene.CreateObject("root");
  eng::GameObject* kid = scene.CreateObject("kid", root);
  eng::GameObject* grandkid = scene.CreateObject("grandkid", kid);
  eng::GameObject* offKid = scene.CreateObject("offKid", root);
  AddProbe(root, "root");
  AddProbe(kid, "kid");
  AddProbe(grandkid, "grandkid");
  // Switched off before its probe is added, so that probe never wakes and stays out of both lists
  // below.
  offKid->SetActive(false);
  AddProbe(offKid, "offKid");
  journal.Clear();

  root->SetActive(false);
  // Parents are told before their children. A child's own flag is untouched, which is why kid
  // still reports activeSelf while activeInHierarchy is false.
  EXPECT_EQ(journal.lines, (Lines{"root.OnDisable", "kid.OnDisable", "grandkid.OnDisable"}));
  EXPECT_TRUE(kid->activeSelf());
  EXPECT_FALSE(kid->activeInHierarchy());
  EXPECT_FALSE(grandkid->activeInHierarchy());

  journal.Clear();
  root->SetActive(true);
  EXPECT_EQ(journal.lines, (Lines{"root.OnEnable", "kid.OnEnable", "grandkid.OnEnable"}));
  EXPECT_FALSE(offKid->activeInHierarchy());

  // Switching off an already switched-off child's parent, or setting the same value again, says nothing.
  journal.Clear();
  kid->SetActive(true);
  // With grandkid off by its own flag, switching kid off must report kid alone, and the repeated
  // call must add nothing.
  grandkid->SetActive(false);
  journal.Clear();
  kid->SetActive(false);
  kid->SetActive(false);
  EXPECT_EQ(journal.lines, (Lines{"kid.OnDisable"}));

  // Moving an object under an inactive parent switches it off; moving it out switches it on.
  journal.Clear();
  eng::GameObject* loose = scene.CreateObject("loose");
  AddProbe(loose, "loose");
  journal.Clear();
  // kid is still inactive from the step above, so the move under it counts as a switch-off. A null
  // parent makes the object a root again, which brings it back.
  loose->SetParent(kid);
  loose->SetParent(nullptr);
  EXPECT_EQ(journal.lines, (Lines{"loose.OnDisable", "loose.OnEnable"}));
}

// Both probes are awake and enabled before the build opens. If the build swallowed their
// OnDisable, they would still count as enabled and the later switch-on would write no OnEnable.
TEST_F(Lifecycle, SwitchingOffDuringABuildIsDeliveredSoTheNextOnEnableCounts) {
  eng::Scene scene;
  eng::GameObject* a = scene.CreateObject("a");
  eng::GameObject* b = scene.CreateObject("b");
  Probe* pa = AddProbe(a, "a");
  AddProbe(b, "b");
  journal.Clear();
  {
    eng::Scene::BuildScope build(scene);
    pa->SetEnabled(false);
    b->SetActive(false);
  }
  EXPECT_EQ(journal.lines, (Lines{"a.OnDisable", "b.OnDisable"}));
  journal.Clear();
  pa->SetEnabled(true);
  b->SetActive(true);
  EXPECT_EQ(journal.lines, (Lines{"a.OnEnable", "b.OnEnable"}));
}

// A destroy requested in mid-frame is put off until after LateUpdate, so objects later in the same
// pass are not freed while the frame still visits them. On removal the child goes before its
// parent, each with OnDisable and then OnDestroy.
TEST_F(Lifecycle, DestroyDuringAFrameWaitsForTheEndOfTheFrame) {
  eng::Scene scene;
  eng::GameObject* killer = scene.CreateObject("killer");
  eng::GameObject* victim = scene.CreateObject("victim");
  eng::GameObject* child = scene.CreateObject("child", victim);
  Probe* k = AddProbe(killer, "k");
  AddProbe(victim, "v");
  AddProbe(child, "c");
  Frames(scene, 1);
  journal.Clear();
  k->onUpdate = [&](Probe&) { scene.Destroy(victim); };
  scene.Frame(0.25f);
  // The victim still gets this frame's Update and LateUpdate, then goes with its child.
  EXPECT_EQ(journal.lines, (Lines{"k.Update", "v.Update", "c.Update", "k.LateUpdate", "v.LateUpdate",
                                  "c.LateUpdate", "c.OnDisable", "c.OnDestroy", "v.OnDisable", "v.OnDestroy"}));
  EXPECT_EQ(scene.objects().size(), 1u);
  EXPECT_EQ(scene.Find("victim"), nullptr);
}

TEST_F(Lifecycle, DestroyOutsideAFrameIsImmediateAndOnlyAwokenComponentsGetOnDestroy) {
  eng::Scene scene;
  eng::GameObject* a = scene.CreateObject("a");
  eng::GameObject* sleeper = scene.CreateObject("sleeper", a);
  // Must come before AddProbe: on an active object outside a build the probe would wake at once
  // and then be owed an OnDestroy.
  sleeper->SetActive(false);
  AddProbe(a, "a");
  AddProbe(sleeper, "s");  // never active: never awoken
  journal.Clear();
  scene.Destroy(a);
  EXPECT_EQ(journal.lines, (Lines{"a.OnDisable", "a.OnDestroy"}));
  // The sleeper is removed along with its parent even though it wrote nothing.
  EXPECT_TRUE(scene.objects().empty());
}

TEST_F(Lifecycle, AnObjectDestroyingItselfInAwakeAtTheEndOfABuildLeavesTheRestIntact) {
  eng::Scene scene;
  {
    eng::Scene::BuildScope build(scene);
    AddProbe(scene.CreateObject("first"), "first");
    Probe* doomed = AddProbe(scene.CreateObject("doomed"), "doomed");
    // Destroys the object while the end of the build is still handing out Awake calls, so the list
    // of objects changes during delivery.
    doomed->onAwake = [&scene](Probe& p) { scene.Destroy(&p.gameObject()); };
    AddProbe(scene.CreateObject("last"), "last");
  }
  // The doomed probe awoke but was never enabled, so it gets OnDestroy without OnEnable or
  // OnDisable, and delivery goes on to the last probe.
  EXPECT_EQ(journal.lines, (Lines{"first.Awake", "first.OnEnable", "doomed.Awake", "doomed.OnDestroy", "last.Awake",
                                  "last.OnEnable"}));
  ASSERT_EQ(scene.objects().size(), 2u);
  EXPECT_EQ(scene.objects()[1]->name, "last");
}

TEST_F(Lifecycle, AComponentAddedDuringUpdateStartsNextFrame) {
  eng::Scene scene;
  eng::GameObject* obj = scene.CreateObject("obj");
  Probe* p = AddProbe(obj, "p");
  Frames(scene, 1);
  journal.Clear();
  // The callback clears itself after one run; otherwise each frame would add another probe.
  p->onUpdate = [this](Probe& self) {
    AddProbe(&self.gameObject(), "late");
    self.onUpdate = nullptr;
  };
  Frames(scene, 2);
  // The late probe wakes inside the running Update but gets neither Update nor LateUpdate in that
  // frame, because it has not started. Its Start opens the next frame, ahead of p's Update.
  EXPECT_EQ(journal.lines, (Lines{"p.Update", "late.Awake", "late.OnEnable", "p.LateUpdate", "late.Start", "p.Update",
                                  "late.Update", "p.LateUpdate", "late.LateUpdate"}));
}

// Writes a fixed label when its phase is reached, which places the hook phases among the component
// callbacks. It borrows the journal, which must outlive it.
class RecordingHook : public eng::FrameHook {
 public:
  RecordingHook(engtest::Journal* j, std::string label) : j_(j), label_(std::move(label)) {}
  void Step(eng::Scene&) override { j_->Add(label_); }

 private:
  engtest::Journal* j_;
  std::string label_;
};

class Scheduler : public Probe {
 public:
  using Probe::Probe;
  // The wait comes before the note, so the note is written when a later frame resumes the routine,
  // not when it is started.
  eng::Routine Tick() {
    co_await eng::NextFrame();
    Note("routine");
  }
  void Called() { Note("invoke"); }
};

TEST_F(Lifecycle, OneFrameRunsItsStepsInTheDocumentedOrder) {
  eng::Scene::RegisterScene("LifecycleOrderNext", [this](eng::Scene& s) { journal.Add("build next"); (void)s; });
  eng::Scene scene;
  RecordingHook input(&journal, "input"), contacts(&journal, "contacts");
  scene.AddHook(eng::Scene::HookPhase::Input, &input);
  scene.AddHook(eng::Scene::HookPhase::Contacts, &contacts);
  eng::GameObject* obj = scene.CreateObject("obj");
  auto* old = obj->AddComponent<Scheduler>(&journal, "old");
  // One frame of warm-up, so the old probe has already started and only the new one still owes a
  // Start in the measured frame.
  Frames(scene, 1, 0.5f);
  old->StartRoutine(old->Tick());
  // The delay equals the step of the measured frame, so the call falls due within it.
  old->Invoke(&Scheduler::Called, 0.5f, "Called");
  AddProbe(obj, "new");
  // Asked for during Update, but the switch must wait until the frame's other steps are done.
  old->onUpdate = [&scene](Probe&) { scene.LoadScene("LifecycleOrderNext"); };
  journal.Clear();

  scene.Frame(0.5f);
  // Starts come before updates, then routines, delayed calls, contacts and LateUpdate. The scene
  // change is last: both components get OnDisable before either gets OnDestroy, unlike a single
  // Destroy, which finishes one component at a time. The next scene is built after that.
  EXPECT_EQ(journal.lines, (Lines{"input", "new.Start", "old.Update", "new.Update", "old.routine", "old.invoke",
                                  "contacts", "old.LateUpdate", "new.LateUpdate", "old.OnDisable", "new.OnDisable",
                                  "old.OnDestroy", "new.OnDestroy", "build next"}));
  // The hooks are declared after the scene and so are destroyed before it; taking them out keeps
  // the scene from holding pointers to dead objects.
  scene.RemoveHook(&input);
  scene.RemoveHook(&contacts);
}

TEST_F(Lifecycle, CurrentSceneIsTheNewestLiveOneWhateverOrderTheyGoIn) {
  auto a = std::make_unique<eng::Scene>();
  auto b = std::make_unique<eng::Scene>();
  auto c = std::make_unique<eng::Scene>();
  EXPECT_EQ(eng::Scene::Current(), c.get());
  // Removes one from the middle, which must not change the current scene but must be forgotten, so
  // that freeing c falls back to a.
  b.reset();
  EXPECT_EQ(eng::Scene::Current(), c.get());
  c.reset();
  EXPECT_EQ(eng::Scene::Current(), a.get());  // not the freed b
  a.reset();
  EXPECT_EQ(eng::Scene::Current(), nullptr);
}

TEST_F(Lifecycle, ComponentsAddedToAnObjectBeingDestroyedNeverComeAlive) {
  eng::Scene scene;
  eng::GameObject* obj = scene.CreateObject("obj");
  Probe* p = AddProbe(obj, "p");
  Probe* added = nullptr;
  // Adds a component while its object is already being taken down, the moment when it could be
  // queued for a wake-up or Start that outlives the object.
  p->onDestroy = [&](Probe& self) { added = AddProbe(&self.gameObject(), "added"); };
  scene.Frame(0.25f);
  journal.Clear();
  eng::Scene other;  // a second live scene must not disturb the first
  scene.Destroy(obj);
  // Proves the callback ran, so the absence of any line from the added probe means it was refused
  // life, not that it was never made.
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(journal.lines, (Lines{"p.OnDisable", "p.OnDestroy"}));
  EXPECT_TRUE(scene.objects().empty());
  scene.Frame(0.25f);  // nothing left that points at the freed object
  EXPECT_EQ(journal.lines.size(), 2u);
}

TEST_F(Lifecycle, FindSkipsInactiveAndDestroyedObjects) {
  eng::Scene scene;
  eng::GameObject* a = scene.CreateObject("same");
  eng::GameObject* b = scene.CreateObject("same");
  AddProbe(a, "a");
  AddProbe(b, "b");
  // With two matches, the one created first wins.
  EXPECT_EQ(scene.Find("same"), a);
  a->SetActive(false);
  EXPECT_EQ(scene.Find("same"), b);
  EXPECT_EQ(&scene.FindObjectOfType<Probe>()->gameObject(), b);
  // Passing true includes inactive objects, so the first one is found again although it is
  // switched off.
  EXPECT_EQ(&scene.FindObjectOfType<Probe>(true)->gameObject(), a);
  std::vector<Probe*> all;
  scene.FindObjectsOfType(all, true);
  EXPECT_EQ(all.size(), 2u);
  scene.Destroy(b);
  // One namesake is inactive and the other destroyed, so nothing is left to find.
  EXPECT_EQ(scene.Find("same"), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<Probe>(), nullptr);
}

}  // namespace
