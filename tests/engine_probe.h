/*
 * Records engine lifecycle callbacks as text, so a test can compare their exact order with an
 * expected list. Each Probe override first writes "label.Callback" to the Journal it shares with
 * the other probes and then runs its optional action, so a callback's own line comes before
 * whatever the action causes. EngineTest owns that journal, resets the static frame time around
 * each test and steps a scene by a fixed dt.
 */
#pragma once
// A component that writes every callback it gets into a shared journal ("a.Awake", "a.Update"),
// with optional per-callback actions, for the engine's lifecycle tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Time.h"

namespace engtest {

struct Journal {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  void Clear() { lines.clear(); }
  // Compares whole lines, so "a.Update" does not count "a.LateUpdate".
  int Count(const std::string& line) const {
    int n = 0;
    for (auto& l : lines) n += l == line;
    return n;
  }
};

class Probe : public eng::Component {
 public:
  Probe(Journal* journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  using Action = std::function<void(Probe&)>;
  Action onAwake, onEnable, onStart, onUpdate, onLate, onDisable, onDestroy;
  int updates = 0;
  int wired = 0;          // set by a builder after AddComponent
  // -1 means Awake has not run; 0 means it ran while wired still had its default value.
  int wiredSeenInAwake = -1;

  const std::string& label() const { return label_; }
  void Note(const std::string& what) { journal_->Add(label_ + "." + what); }

 protected:
  void Awake() override {
    wiredSeenInAwake = wired;
    Note("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override {
    Note("OnEnable");
    if (onEnable) onEnable(*this);
  }
  void Start() override {
    Note("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    ++updates;
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override {
    Note("LateUpdate");
    if (onLate) onLate(*this);
  }
  void OnDisable() override {
    Note("OnDisable");
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }

 private:
  // Not owned: the journal has to outlive the probe, because OnDestroy still writes to it.
  Journal* journal_;
  std::string label_;
};

// Fresh frame time for every test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Time::Reset(); }
  void TearDown() override { eng::Time::Reset(); }

  Probe* AddProbe(eng::GameObject* obj, const std::string& label) { return obj->AddComponent<Probe>(&journal, label); }
  void Frames(eng::Scene& s, int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) s.Frame(dt);
  }

  Journal journal;
};

}  // namespace engtest
