/*
 * Checks the stack of objects that take the back key: only the top one is told, and removing it
 * uncovers the one below. Recorder components append a name to a vector reached through a
 * file-level pointer, so the tests see who was called and in what order. The fixture makes the
 * manager and two recording objects, and its helpers feed key state and then run a scene frame,
 * because delivery happens inside the frame. The last two tests build their own scenes to check
 * how the manager is found, created and forgotten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BackKeyScript.h"
#include "core/IEscHandler.h"
#include "core/ProgramDefine.h"
#include "core_test_support.h"
#include "engine/Input.h"
#include "engine/Object.h"

namespace {

using eng::GameObject;

// Points at the running fixture's vector, because components are made by AddComponent without
// arguments. It is null outside a BackKeyTest, so the recorders must not be called there.
std::vector<std::string>* g_received = nullptr;

// The label tells two recorders on one object apart; without one the object's name is recorded.
struct EscRecorder : eng::Component, IEscHandler {
  std::string label;
  void OnEscFunc() override { g_received->push_back(label.empty() ? gameObject().name : label); }
};

// A panel that closes itself on the back key, as the pop-up panels do.
struct ClosingPanel : eng::Component, IEscHandler {
  // Takes its own object off the stack while the manager is still delivering the key, so the
  // object below becomes the top in the middle of that press.
  void OnEscFunc() override {
    g_received->push_back(gameObject().name);
    BackKeyScript::GetManager()->Remove(&gameObject());
  }
};

struct NotAHandler : eng::Component {};

class BackKeyTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the scene goes before the environment it was built
  // in.
  coretest::FoundationEnv env;
  eng::Scene scene;
  std::vector<std::string> received;
  BackKeyScript* keys = nullptr;
  GameObject* a = nullptr;
  GameObject* b = nullptr;

  void SetUp() override {
    g_received = &received;
    keys = BackKeyScript::GetManager();
    ASSERT_NE(keys, nullptr);
    a = scene.CreateObject("A");
    a->AddComponent<EscRecorder>();
    b = scene.CreateObject("B");
    b->AddComponent<EscRecorder>();
  }
  void TearDown() override { g_received = nullptr; }

  // One frame; `backHeld` says whether the back key is down during it.
  void Frame(bool backHeld) {
    // The new input frame begins before the key state is fed, and the scene runs last, so that the
    // manager sees this frame's key.
    eng::Input::BeginFrame();
    if (backHeld)
      eng::Input::KeyDown(eng::KeyCode::Back);
    else
      eng::Input::KeyUp(eng::KeyCode::Back);
    scene.Frame(1.0f / 60);
  }
  // The second frame releases the key, so that the next call counts as a new press and not as the
  // same hold.
  void Press() {
    Frame(true);
    Frame(false);
  }
  std::vector<GameObject*> Below() const { return keys->backList; }
};

TEST_F(BackKeyTest, TopReceivesTheKeyAndRemoveUncoversTheOneBelow) {
  keys->SetBack(a, false);
  keys->SetBack(b, false);
  Press();
  EXPECT_EQ(received, (std::vector<std::string>{"B"}));
  keys->Remove(b);
  // The top is kept in nowBackObject and backList has only what lies under it, so with one object
  // stacked the list is empty.
  EXPECT_EQ(keys->nowBackObject, a);
  EXPECT_TRUE(keys->backList.empty());
  Press();
  EXPECT_EQ(received, (std::vector<std::string>{"B", "A"}));
}

TEST_F(BackKeyTest, StackOperations) {
  GameObject* c = scene.CreateObject("C");
  struct Op {
    // SetReset is SetBack with true, which drops the stack before the object goes on top. Operands
    // are pointers to pointers, so that a row can name a, b, c or none; Reset has no operand and
    // never reads it.
    enum Kind { Set, SetReset, Remove, Reset } kind;
    GameObject** obj;
  };
  struct Case {
    const char* what;
    std::vector<Op> ops;
    GameObject** top;  // nullptr: empty
    std::vector<GameObject**> below;
  };
  // Its address stands for "no object", both as the null passed to SetBack and as the expected top
  // of an empty stack. The check dereferences the expected top, so a row must not give a plain
  // nullptr there.
  GameObject* none = nullptr;
  // The lists under the top run from the bottom up. Setting A, B, A gives A over {A, B}; Remove(A)
  // then takes off the top entry alone and leaves B over {A}.
  const Case cases[] = {
      {"set twice pushes nothing", {{Op::Set, &a}, {Op::Set, &a}}, &a, {}},
      {"remove of a non-top changes nothing", {{Op::Set, &a}, {Op::Set, &b}, {Op::Remove, &a}}, &b, {&a}},
      {"the non-top comes back when the top goes",
       {{Op::Set, &a}, {Op::Set, &b}, {Op::Remove, &a}, {Op::Remove, &b}},
       &a,
       {}},
      {"an object may be on the stack twice", {{Op::Set, &a}, {Op::Set, &b}, {Op::Set, &a}}, &a, {&a, &b}},
      {"removing the repeated top uncovers B",
       {{Op::Set, &a}, {Op::Set, &b}, {Op::Set, &a}, {Op::Remove, &a}},
       &b,
       {&a}},
      {"removing the last leaves it empty", {{Op::Set, &a}, {Op::Remove, &a}}, &none, {}},
      {"remove on an empty stack", {{Op::Remove, &a}}, &none, {}},
      {"set with reset starts a new stack", {{Op::Set, &a}, {Op::Set, &b}, {Op::SetReset, &c}}, &c, {}},
      {"set with reset of the current top", {{Op::Set, &a}, {Op::Set, &b}, {Op::SetReset, &b}}, &b, {}},
      {"reset empties", {{Op::Set, &a}, {Op::Set, &b}, {Op::Reset, nullptr}}, &none, {}},
      {"null is never pushed", {{Op::Set, &a}, {Op::Set, &none}}, &a, {}},
  };
  for (const auto& cs : cases) {
    // The rows share one manager, so each has to start from an empty stack.
    keys->Reset();
    for (const auto& op : cs.ops) {
      switch (op.kind) {
        case Op::Set: keys->SetBack(*op.obj, false); break;
        case Op::SetReset: keys->SetBack(*op.obj, true); break;
        case Op::Remove: keys->Remove(*op.obj); break;
        case Op::Reset: keys->Reset(); break;
      }
    }
    EXPECT_EQ(keys->nowBackObject, *cs.top) << cs.what;
    std::vector<GameObject*> below;
    for (auto** p : cs.below) below.push_back(*p);
    EXPECT_EQ(Below(), below) << cs.what;
  }
}

TEST_F(BackKeyTest, HoldingTheKeyGivesOneMessagePerPress) {
  keys->SetBack(a, false);
  for (int i = 0; i < 10; ++i) Frame(true);  // held, with the system's key repeat feeding downs
  EXPECT_EQ(received.size(), 1u);
  // One frame with the key up ends the hold; without it the next down would still belong to the
  // first press.
  Frame(false);
  Frame(true);
  EXPECT_EQ(received.size(), 2u);
}

TEST_F(BackKeyTest, NothingHappensWithAnEmptyStackOrWhileInputIsDisabled) {
  Press();
  EXPECT_TRUE(received.empty());

  keys->SetBack(a, false);
  // The flag is static and not part of the fixture, so the test turns it on again itself below.
  ProgramDefine::InputEnable = false;
  Press();
  EXPECT_TRUE(received.empty());
  // A press made while disabled is not delivered late either.
  Frame(true);
  // The key went down while input was off and is still down, so enabling input makes no new press.
  // A release and another press are needed before A hears anything.
  ProgramDefine::InputEnable = true;
  Frame(true);
  EXPECT_TRUE(received.empty());
  Frame(false);
  Press();
  EXPECT_EQ(received, (std::vector<std::string>{"A"}));
}

TEST_F(BackKeyTest, EveryHandlerOnTheTopObjectRunsAndOthersAreSkipped) {
  GameObject* multi = scene.CreateObject("Multi");
  multi->AddComponent<NotAHandler>();
  // Components that are no handlers stand before and between the two recorders, to show that the
  // search passes over them and calls the handlers in the order they were added.
  multi->AddComponent<EscRecorder>()->label = "first";
  multi->AddComponent<NotAHandler>();
  multi->AddComponent<EscRecorder>()->label = "second";
  GameObject* plain = scene.CreateObject("Plain");
  plain->AddComponent<NotAHandler>();

  keys->SetBack(plain, false);
  Press();
  EXPECT_TRUE(received.empty()) << "an object without a handler is not an error";
  keys->SetBack(multi, false);
  Press();
  EXPECT_EQ(received, (std::vector<std::string>{"first", "second"}));
}

TEST_F(BackKeyTest, PanelClosingItselfTakesOnlyThatPress) {
  GameObject* panel = scene.CreateObject("Panel");
  panel->AddComponent<ClosingPanel>();
  keys->SetBack(a, true);
  keys->SetBack(panel, false);
  // The panel removes itself during this frame, so A is already the top when it ends, yet A must
  // not get the same press.
  Frame(true);
  EXPECT_EQ(received, (std::vector<std::string>{"Panel"}));
  EXPECT_EQ(keys->nowBackObject, a);
  Frame(true);  // still held: the uncovered object gets nothing
  EXPECT_EQ(received.size(), 1u);
  Frame(false);
  Press();
  EXPECT_EQ(received, (std::vector<std::string>{"Panel", "A"}));
}

TEST_F(BackKeyTest, ObjectsDestroyedWhileOnTheStackAreSkipped) {
  keys->SetBack(a, false);
  keys->SetBack(b, false);
  scene.Destroy(b);  // gone without Remove
  // B's entry is still on the stack here. This press drops it and goes on to A, so the key is not
  // lost on a dead object.
  Press();
  EXPECT_EQ(received, (std::vector<std::string>{"A"}));
  EXPECT_EQ(keys->nowBackObject, a);
  scene.Destroy(a);
  Press();
  EXPECT_EQ(received.size(), 1u);
  EXPECT_EQ(keys->nowBackObject, nullptr);
}

TEST_F(BackKeyTest, ManagerSurvivesSceneLoadsAndDropsTheOldScenesObjects) {
  EXPECT_EQ(keys->gameObject().name, "BackKeyScript");
  EXPECT_TRUE(keys->gameObject().isStatic);
  EXPECT_TRUE(keys->gameObject().persistent());
  keys->SetBack(a, false);
  keys->SetBack(b, false);
  eng::Scene::RegisterScene("BackKeyTestNext", [](eng::Scene& s) { s.CreateObject("Fresh"); });
  scene.LoadScene("BackKeyTestNext");
  ASSERT_NE(scene.Find("Fresh"), nullptr);
  // The manager's object is persistent, so the load keeps the same instance and `keys` stays
  // valid, while a and b belonged to the old scene and are not used again.
  EXPECT_EQ(BackKeyScript::Manager, keys);
  EXPECT_EQ(scene.FindObjectOfType<BackKeyScript>(), keys);
  Press();
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(keys->nowBackObject, nullptr);
  EXPECT_TRUE(keys->backList.empty());

  GameObject* fresh = scene.Find("Fresh");
  fresh->AddComponent<EscRecorder>();
  keys->SetBack(fresh, true);
  Press();
  EXPECT_EQ(received, (std::vector<std::string>{"Fresh"}));
}

TEST(BackKeyInit, FindsAnExistingManagerOrCreatesOne) {
  coretest::FoundationEnv env;
  eng::Scene scene;
  // A manager placed in the scene by hand is adopted and made persistent, and a second Init keeps
  // it.
  auto* placed = scene.CreateObject("Keys")->AddComponent<BackKeyScript>();
  BackKeyScript::Init();
  EXPECT_EQ(BackKeyScript::Manager, placed);
  EXPECT_TRUE(placed->gameObject().persistent());
  BackKeyScript::Init();
  EXPECT_EQ(BackKeyScript::Manager, placed);

  // Clears the static pointer so that GetManager has to search again. The placed manager still
  // lives in `scene`, but the search covers the newest scene, finds none there and creates one.
  BackKeyScript::ResetForTests();
  eng::Scene other;  // the newest scene is the current one
  BackKeyScript* made = BackKeyScript::GetManager();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(&made->scene(), &other);
  EXPECT_EQ(made->gameObject().name, "BackKeyScript");
  std::vector<BackKeyScript*> all;
  other.FindObjectsOfType(all);
  EXPECT_EQ(all.size(), 1u);
}

TEST(BackKeyInit, ManagerIsForgottenWhenItsObjectIsDestroyed) {
  coretest::FoundationEnv env;
  eng::Scene scene;
  BackKeyScript* k = BackKeyScript::GetManager();
  ASSERT_NE(k, nullptr);
  // The static pointer has to go with the object, or the next GetManager would hand out a dangling
  // one.
  scene.DestroyImmediate(&k->gameObject());
  EXPECT_EQ(BackKeyScript::Manager, nullptr);
}

}  // namespace
